// The composition root's preference store: every key listed with its value, and repeated reads
// answered without asking the database again.
#include "app/TrackedPreferenceStore.h"
#include "backends/LogCapture.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/PlayerPrefsUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace pv;

namespace {

// Counts what reaches the store underneath, and can refuse writes.
class CountingStore final : public PreferenceStore {
public:
    // Existence checks count as reads too, so a test that sees the count stand still also knows
    // that HasKey was answered without coming here.
    bool HasKey(std::string_view key) const override {
        ++reads;
        return inner.HasKey(key);
    }
    int GetInt(std::string_view key, int defaultValue) const override {
        ++reads;
        return inner.GetInt(key, defaultValue);
    }
    // While refuse is set, && stops before inner is called: the caller gets false and inner keeps
    // its old value. The other writes and both deletes work the same way, and none of them raises
    // the read count.
    bool SetInt(std::string_view key, int value) override { return !refuse && inner.SetInt(key, value); }
    float GetFloat(std::string_view key, float defaultValue) const override {
        ++reads;
        return inner.GetFloat(key, defaultValue);
    }
    bool SetFloat(std::string_view key, float value) override {
        return !refuse && inner.SetFloat(key, value);
    }
    std::string GetString(std::string_view key, std::string_view defaultValue) const override {
        ++reads;
        return inner.GetString(key, defaultValue);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        return !refuse && inner.SetString(key, value);
    }
    bool DeleteKey(std::string_view key) override { return !refuse && inner.DeleteKey(key); }
    bool DeleteAll() override { return !refuse && inner.DeleteAll(); }

    // Public so that tests can seed and inspect stored values directly, past both the read count
    // and the refusal.
    MemoryPreferenceStore inner;
    mutable int reads = 0;
    bool refuse = false;
};

// Theme goes into inner before the tracked store is built, so the store meets it as a value that
// was already there, under a key it was told to expect as an Int.
struct Fixture {
    Fixture() {
        auto owned = std::make_unique<CountingStore>();
        // Taken before ownership moves into the tracked store. The pointer owns nothing and is
        // valid only as long as store lives.
        counting = owned.get();
        counting->inner.SetInt("Theme", 3);
        store = std::make_unique<TrackedPreferenceStore>(
            std::move(owned), std::map<std::string, PrefType>{{"Theme", PrefType::Int}});
    }
    CountingStore* counting = nullptr;
    std::unique_ptr<TrackedPreferenceStore> store;
};

// What the store holds under "CurrentLevel", whatever its type.
std::tuple<int, float, std::string> Raw(const PreferenceStore& store) {
    // Asking all three getters catches a change of type as well as of value. The defaults differ
    // from what the cases below store, so a fallback can be told from a real answer.
    return {store.GetInt("CurrentLevel", -7), store.GetFloat("CurrentLevel", -7.0f),
            store.GetString("CurrentLevel", "?")};
}

} // namespace

TEST(TrackedPreferenceStore, RepeatedReadsAskTheStoreOnce) {
    Fixture f;
    EXPECT_EQ(f.store->GetInt("Theme", 0), 3);
    EXPECT_EQ(f.store->GetString("Missing", "none"), "none");
    // Taken after the first reads instead of being a fixed number, so the cost of a first lookup
    // is left open. The 200 calls below (50 rounds of four) must add nothing, even for the missing
    // key: absence is remembered too.
    const int afterFirst = f.counting->reads;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(f.store->GetInt("Theme", 0), 3);
        EXPECT_TRUE(f.store->HasKey("Theme"));
        EXPECT_EQ(f.store->GetString("Missing", "none"), "none");
        EXPECT_FALSE(f.store->HasKey("Missing"));
    }
    EXPECT_EQ(f.counting->reads, afterFirst);
}

TEST(TrackedPreferenceStore, WritesAndDeletesAreSeenAtOnceAndRefusalsAskAgain) {
    Fixture f;
    ASSERT_TRUE(f.store->SetFloat("Volume", 0.5f));
    ASSERT_TRUE(f.store->SetString("Name", "plum"));
    EXPECT_FLOAT_EQ(f.store->GetFloat("Volume", 1.0f), 0.5f);
    EXPECT_EQ(f.store->GetString("Name"), "plum");

    ASSERT_TRUE(f.store->DeleteKey("Name"));
    EXPECT_EQ(f.store->GetString("Name", "gone"), "gone");
    EXPECT_FALSE(f.store->HasKey("Name"));

    // A refused delete of everything leaves everything, and the next read asks the store.
    f.counting->refuse = true;
    const int before = f.counting->reads;
    EXPECT_FALSE(f.store->DeleteAll());
    EXPECT_EQ(f.store->GetInt("Theme", 0), 3);
    EXPECT_GT(f.counting->reads, before);

    // A value read as another type than it was written as is the store's answer, not a guess.
    f.counting->refuse = false;
    ASSERT_TRUE(f.store->SetString("Mixed", "7"));
    // Compared with inner's own answer, so the rule for reading the text "7" as an int stays with
    // the store underneath and isn't repeated here.
    EXPECT_EQ(f.store->GetInt("Mixed", -1), f.counting->inner.GetInt("Mixed", -1));
    EXPECT_EQ(f.store->GetString("Mixed"), "7");

    // The snapshot holds typed values: std::get<float> throws if Volume is listed as another type,
    // and at() throws if it isn't listed.
    const auto listed = f.store->Snapshot();
    EXPECT_EQ(std::get<float>(listed.at("Volume")), 0.5f);
    EXPECT_EQ(listed.count("Name"), 0u);
    ASSERT_TRUE(f.store->DeleteAll());
    EXPECT_EQ(f.store->GetInt("Theme", -1), -1);
    EXPECT_TRUE(f.store->Snapshot().empty());
}

TEST(TrackedPreferenceStore, AValueOfAnotherTypeIsReportedOnceAndKeptUntilTheGameWritesTheKey) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> store; // what the file holds under "CurrentLevel"
        std::function<void()> read;                  // how the game reads it
    };
    // Each read must give the caller's default and no conversion: 3.5 read as an int yields 0, not
    // 3, and a stored 3 read as a float yields 0.3, not 3.0.
    const Case cases[] = {
        {"text read as a level", [](PreferenceStore& s) { s.SetString("CurrentLevel", "abc"); },
         [] { EXPECT_EQ(PlayerPrefsUtil::GetInt("CurrentLevel", 0), 0); }},
        {"number read as a level", [](PreferenceStore& s) { s.SetFloat("CurrentLevel", 3.5f); },
         [] { EXPECT_EQ(PlayerPrefsUtil::GetInt("CurrentLevel", 0), 0); }},
        {"number read as text", [](PreferenceStore& s) { s.SetInt("CurrentLevel", 3); },
         [] { EXPECT_EQ(PlayerPrefsUtil::GetString("CurrentLevel", ""), ""); }},
        {"whole number read as a rate", [](PreferenceStore& s) { s.SetInt("CurrentLevel", 3); },
         [] { EXPECT_EQ(PlayerPrefsUtil::GetFloat("CurrentLevel", 0.3f), 0.3f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<MemoryPreferenceStore>();
        // Refers to the store that is about to be moved into the tracked one, so the test can
        // still look at what is really held underneath.
        MemoryPreferenceStore& file = *owned;
        c.store(file);
        const auto held = Raw(file);
        TrackedPreferenceStore store(std::move(owned), {});
        // The cases read through PlayerPrefsUtil's static functions, so the store under test has
        // to be set there before c.read() runs.
        PlayerPrefsUtil::SetStore(&store);
        test::LogCapture log;
        for (int i = 0; i < 3; ++i)
            c.read();
        ASSERT_EQ(log.Errors().size(), 1u) << "one line, however often it is read";
        EXPECT_NE(log.Errors()[0].find("CurrentLevel"), std::string::npos) << log.Errors()[0];
        EXPECT_TRUE(store.HasKey("CurrentLevel"));

        // Reading changed nothing; the game's own write replaces it, and then it reads back.
        EXPECT_EQ(Raw(file), held);
        ASSERT_TRUE(PlayerPrefsUtil::SetInt("CurrentLevel", 4));
        EXPECT_EQ(PlayerPrefsUtil::GetInt("CurrentLevel", 0), 4);
        // Asks the store underneath as well, since the read above could be answered from memory
        // alone.
        EXPECT_EQ(file.GetInt("CurrentLevel", 0), 4);
        EXPECT_EQ(log.Errors().size(), 1u);
        // The store is local to this pass of the loop, so it is detached before it is destroyed.
        PlayerPrefsUtil::SetStore(nullptr);
    }
}

TEST(TrackedPreferenceStore, RefusedWritesAreKeptAndWrittenWithTheFirstWriteTheStoreTakes) {
    Fixture f;
    std::vector<bool> told;
    f.store->SetSavingListener([&told](bool failing) { told.push_back(failing); });
    test::LogCapture log;

    f.counting->refuse = true; // the disk is full
    EXPECT_FALSE(f.store->SetInt("Theme", 5));
    EXPECT_FALSE(f.store->SetString("LevelHistoryStr", "{}"));
    EXPECT_FALSE(f.store->DeleteKey("Gone"));
    EXPECT_EQ(f.store->GetInt("Theme", 0), 5) << "the game plays on with what it wrote";
    EXPECT_EQ(f.store->GetString("LevelHistoryStr"), "{}");
    // The two views now differ: the game reads 5, while the store underneath still holds 3.
    EXPECT_EQ(f.counting->inner.GetInt("Theme", 0), 3);
    EXPECT_TRUE(f.store->Failing());
    EXPECT_EQ(told, std::vector<bool>{true}) << "told once while it lasts";
    EXPECT_EQ(log.Errors().size(), 1u);

    f.counting->refuse = false; // room again: the next write takes everything held back with it
    // Writing an unrelated key is enough: Theme becomes 5 underneath and the history text arrives,
    // though neither is set again.
    ASSERT_TRUE(f.store->SetInt("CurStarNum", 2));
    EXPECT_EQ(f.counting->inner.GetInt("Theme", 0), 5);
    EXPECT_EQ(f.counting->inner.GetString("LevelHistoryStr", "none"), "{}");
    EXPECT_EQ(f.counting->inner.GetInt("CurStarNum", 0), 2);
    EXPECT_FALSE(f.store->Failing());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    // A NaN is refused for good, not held back, and is no sign of a full disk.
    EXPECT_FALSE(f.store->SetFloat("FailRate4", std::nanf("")));
    // The refusal switch is off here, so the full disk plays no part. The missing key shows that
    // the NaN wasn't kept in memory, unlike the refused Theme value above.
    EXPECT_FALSE(f.store->HasKey("FailRate4"));
    EXPECT_FALSE(f.store->Failing());
}
