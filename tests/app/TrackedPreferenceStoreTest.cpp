// The composition root's preference store: every key listed with its value, and repeated reads
// answered without asking the database again.
#include "app/TrackedPreferenceStore.h"
#include "backends/headless/MemoryPreferenceStore.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

// Counts what reaches the store underneath, and can refuse writes.
class CountingStore final : public PreferenceStore {
public:
    bool HasKey(std::string_view key) const override {
        ++reads;
        return inner.HasKey(key);
    }
    int GetInt(std::string_view key, int defaultValue) const override {
        ++reads;
        return inner.GetInt(key, defaultValue);
    }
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

    MemoryPreferenceStore inner;
    mutable int reads = 0;
    bool refuse = false;
};

struct Fixture {
    Fixture() {
        auto owned = std::make_unique<CountingStore>();
        counting = owned.get();
        counting->inner.SetInt("Theme", 3);
        store = std::make_unique<TrackedPreferenceStore>(
            std::move(owned), std::map<std::string, PrefType>{{"Theme", PrefType::Int}});
    }
    CountingStore* counting = nullptr;
    std::unique_ptr<TrackedPreferenceStore> store;
};

} // namespace

TEST(TrackedPreferenceStore, RepeatedReadsAskTheStoreOnce) {
    Fixture f;
    EXPECT_EQ(f.store->GetInt("Theme", 0), 3);
    EXPECT_EQ(f.store->GetString("Missing", "none"), "none");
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

    // A refused write keeps the old value, and the next read asks the store what it holds.
    f.counting->refuse = true;
    EXPECT_FALSE(f.store->SetInt("Theme", 5));
    const int before = f.counting->reads;
    EXPECT_EQ(f.store->GetInt("Theme", 0), 3);
    EXPECT_GT(f.counting->reads, before);
    EXPECT_FALSE(f.store->DeleteAll());
    EXPECT_EQ(f.store->GetInt("Theme", 0), 3);

    // A value read as another type than it was written as is the store's answer, not a guess.
    f.counting->refuse = false;
    ASSERT_TRUE(f.store->SetString("Mixed", "7"));
    EXPECT_EQ(f.store->GetInt("Mixed", -1), f.counting->inner.GetInt("Mixed", -1));
    EXPECT_EQ(f.store->GetString("Mixed"), "7");

    const auto listed = f.store->Snapshot();
    EXPECT_EQ(std::get<float>(listed.at("Volume")), 0.5f);
    EXPECT_EQ(listed.count("Name"), 0u);
    ASSERT_TRUE(f.store->DeleteAll());
    EXPECT_EQ(f.store->GetInt("Theme", -1), -1);
    EXPECT_TRUE(f.store->Snapshot().empty());
}
