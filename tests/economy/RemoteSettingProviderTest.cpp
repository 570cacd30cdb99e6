// Remote tuning as the game sees it: the provider started on a node, the tuning server behind a
// scripted HTTP client, the values read back through the getters.

#include "economy/RemoteSettingProvider.h"

#include "backends/ScriptedHttpClient.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/offline/BundledRemoteSettings.h"
#include "backends/offline/HttpRemoteSettings.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/res/Resources.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace pv;

namespace {

using P = RemoteSettingProvider;
// Every getter's answer, bools as 0 or 1.
using Answers = std::map<std::string, double>;

// The getters are static, so a test may ask them before a provider exists. Levels 0, 1, 4 and 5
// sit on either side of the two start levels used below, 1 and 5. The maps are compared exactly,
// which is why expected rates are written as 0.3f: a plain 0.3 is a different double from the
// widened float.
Answers Getters() {
    return {
        {"IsInterstitialVisible(0)", P::IsInterstitialVisible(0)},
        {"IsInterstitialVisible(1)", P::IsInterstitialVisible(1)},
        {"IsInterstitialVisible(4)", P::IsInterstitialVisible(4)},
        {"IsInterstitialVisible(5)", P::IsInterstitialVisible(5)},
        {"InterstitialStep", P::InterstitialStep()},
        {"TurnTableState", P::TurnTableState()},
        {"DailyReardSate", P::DailyReardSate()},
        {"TurnTableTimeCount", P::TurnTableTimeCount()},
        {"FailRate4", P::FailRate4()},
        {"FailRate5", P::FailRate5()},
        {"FailRate6", P::FailRate6()},
        {"LevelUp5", P::LevelUp5()},
        {"LevelUp6", P::LevelUp6()},
        {"LevelUp7", P::LevelUp7()},
        {"LevelUpDelayStep", P::LevelUpDelayStep()},
        {"FailRateLevelCount", P::FailRateLevelCount()},
    };
}

// A first launch, and every launch until a fetch succeeds.
const Answers kNeverFetched = {
    {"IsInterstitialVisible(0)", 0},
    {"IsInterstitialVisible(1)", 1},
    {"IsInterstitialVisible(4)", 1},
    {"IsInterstitialVisible(5)", 1},
    {"InterstitialStep", 1},
    {"TurnTableState", 0},
    {"DailyReardSate", 0},
    {"TurnTableTimeCount", 600},
    {"FailRate4", 0.3f},
    {"FailRate5", 0.3f},
    {"FailRate6", 0.4f},
    {"LevelUp5", 10},
    {"LevelUp6", 50},
    {"LevelUp7", 90},
    {"LevelUpDelayStep", 3},
    {"FailRateLevelCount", 15},
};

// Thirteen stored keys stand behind the sixteen answers, because the four visibility questions all
// depend on the one start level.
const char* const kTunedKeys[] = {
    GameDefine::InterstitalAdStartLevel,
    GameDefine::InterstitalAdStep,
    GameDefine::TurnTableState,
    GameDefine::DailyRewardState,
    GameDefine::TurnTableTimeCount,
    GameDefine::FailRate4,
    GameDefine::FailRate5,
    GameDefine::FailRate6,
    GameDefine::LevelUp5,
    GameDefine::LevelUp6,
    GameDefine::LevelUp7,
    GameDefine::LevelUpDelayStep,
    GameDefine::FailRateLevelCount,
};

// The third field is the transport error text, empty here because the server did answer.
HttpResponse Ok(std::string text) {
    return HttpResponse{200, std::move(text), {}};
}

// Each test gets its own HTTP script, service, preferences and engine. The preference store and
// the log sink are process-wide hooks, so they have to be attached and released around every test.
class RemoteSettingProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefsUtil::SetStore(&prefs);
        // The line arrives as a view, so it is copied into a string before it is kept.
        Log::SetSink([this](LogLevel level, std::string_view line) {
            lines.push_back({level, std::string(line)});
        });
    }
    // Both hooks lead to members of this fixture and must be cleared before those members are
    // destroyed. The engine is torn down after this, so whatever it logs then no longer reaches
    // the recorded lines.
    void TearDown() override {
        Log::SetSink({});
        PlayerPrefsUtil::SetStore(nullptr);
    }

    // Puts the provider on its node and runs the frame in which it starts.
    Node* StartProvider(RemoteSettingsService& settings) {
        Node* node = Node::Create("RemoteSettingProvider");
        node->AddComponent<RemoteSettingProvider>(settings);
        // The component starts inside this frame, not when it is added, so the request goes out
        // only here.
        engine.Tick(1.0f / 60);
        return node;
    }

    // The provider's lines since the last call, without its prefix.
    std::vector<std::string> ProviderLines(LogLevel level) {
        // Reading does not empty the record: two calls in a row return the same lines. A test that
        // wants only later ones calls lines.clear() first.
        std::vector<std::string> out;
        constexpr std::string_view kPrefix = "RemoteSettingProvider ";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; a line that merely mentions the provider further on is left out.
        for (const auto& [lineLevel, text] : lines)
            if (lineLevel == level && text.rfind(kPrefix, 0) == 0) out.push_back(text.substr(kPrefix.size()));
        return out;
    }

    // Members are built in this order and destroyed in reverse, so the client must stay above the
    // service that is constructed from it.
    test::ScriptedHttpClient http;
    HttpRemoteSettings service{http, "https://tuning.plumvale.test/settings.json"};
    MemoryPreferenceStore prefs;
    std::vector<std::pair<LogLevel, std::string>> lines;
    Engine engine; // last: its tear-down still reaches the service
};

// Asks three times, before the provider exists, while the request is open and after it has failed,
// and expects the same defaults throughout. The store must stay empty, which shows that the
// defaults come from the getters and are not written by a failed fetch.
TEST_F(RemoteSettingProviderTest, FirstLaunchWithoutNetworkPlaysWithTheGetterDefaults) {
    EXPECT_EQ(Getters(), kNeverFetched);
    StartProvider(service);
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(ProviderLines(LogLevel::Debug), (std::vector<std::string>{"Start ForceUpdate"}));
    http.Answer(HttpResponse{0, {}, "Could not resolve host: tuning.plumvale.test"});
    EXPECT_EQ(Getters(), kNeverFetched);
    EXPECT_EQ(prefs.Size(), 0u);
}

// An empty object with status 200 is a successful fetch, so a value is stored for each key. Three
// of these fetch defaults differ from what the getters say on their own: level 0 now shows
// interstitials, the step is 0 instead of 1, and the turntable is on.
TEST_F(RemoteSettingProviderTest, FetchLackingEveryKeyStoresTheFetchDefaults) {
    StartProvider(service);
    // Drops the line logged at the start, so that the list checked below begins with the update.
    lines.clear();
    http.Answer(Ok("{}"));

    Answers expected = kNeverFetched;
    expected["IsInterstitialVisible(0)"] = 1;
    expected["InterstitialStep"] = 0;
    expected["TurnTableState"] = 1;
    EXPECT_EQ(Getters(), expected);
    for (const char* key : kTunedKeys)
        EXPECT_TRUE(prefs.HasKey(key)) << key;
    // The failure rates are kept as floats, the rest as ints.
    EXPECT_FLOAT_EQ(prefs.GetFloat(GameDefine::FailRate6, -1.0f), 0.4f);
    // The entry holds a float, so reading it as an int yields the -1 passed as fallback.
    EXPECT_EQ(prefs.GetInt(GameDefine::FailRate6, -1), -1);
    EXPECT_EQ(prefs.GetInt(GameDefine::TurnTableTimeCount, -1), 600);

    // The five logged values are what the service holds, and it holds none of them; nothing held
    // before and nothing now counts as unchanged.
    EXPECT_EQ(ProviderLines(LogLevel::Debug),
              (std::vector<std::string>{"RemoteSettingsUpdated", "InterstitalAdStartLevel 0",
                                        "InterstitalAdStep 0", "TurnTableState 0", "DailyRewardState 0",
                                        "TurnTableTimeCount 0", "RemoteSettings.Completed True False 200"}));
    EXPECT_TRUE(ProviderLines(LogLevel::Error).empty());
}

// Each value sent differs from the fetch default stored in the test above, so none of the answers
// can come from a default by accident.
TEST_F(RemoteSettingProviderTest, FetchedValuesReachEveryGetter) {
    StartProvider(service);
    lines.clear();
    http.Answer(Ok(R"({"InterstitalAdStartLevel": 5, "InterstitalAdStep": 3, "TurnTableState": 0,
                       "DailyRewardState": 1, "TurnTableTimeCount": 120, "FailRate4": 0.5, "FailRate5": 0.6,
                       "FailRate6": 0.7, "LevelUp5": 20, "LevelUp6": 60, "LevelUp7": 100,
                       "LevelUpDelayStep": 5, "FailRateLevelCount": 30, "SomethingNew": "ignored"})"));
    // With start level 5, levels 0, 1 and 4 show no interstitial and level 5 does: the start level
    // itself is included.
    const Answers expected = {
        {"IsInterstitialVisible(0)", 0},
        {"IsInterstitialVisible(1)", 0},
        {"IsInterstitialVisible(4)", 0},
        {"IsInterstitialVisible(5)", 1},
        {"InterstitialStep", 3},
        {"TurnTableState", 0},
        {"DailyReardSate", 1},
        {"TurnTableTimeCount", 120},
        {"FailRate4", 0.5f},
        {"FailRate5", 0.6f},
        {"FailRate6", 0.7f},
        {"LevelUp5", 20},
        {"LevelUp6", 60},
        {"LevelUp7", 100},
        {"LevelUpDelayStep", 5},
        {"FailRateLevelCount", 30},
    };
    EXPECT_EQ(Getters(), expected);
    EXPECT_FALSE(prefs.HasKey("SomethingNew"));
    const auto debug = ProviderLines(LogLevel::Debug);
    // One update line, five values and the completion line. The count is asserted first because
    // the checks below index into the list.
    ASSERT_EQ(debug.size(), 7u);
    EXPECT_EQ(debug[1], "InterstitalAdStartLevel 5");
    EXPECT_EQ(debug[3], "TurnTableState 0");
    EXPECT_EQ(debug[5], "TurnTableTimeCount 120");
}

// Covers a fetch that fails without any answer, on parsing, on the shape of the JSON and on the
// status. The 500 case carries a valid empty object, so only its status can make it fail.
TEST_F(RemoteSettingProviderTest, FailedFetchStoresNothingAndSaysWhyOnce) {
    struct Case {
        const char* name;
        HttpResponse response;
        const char* line; // how the one error line begins
        const char* reason;
    };
    const Case cases[] = {
        {"unreachable",
         {0, {}, "Couldn't connect to server"},
         "RemoteSettings.Completed False False 0",
         "Couldn't connect to server"},
        {"malformed JSON", Ok(R"({"TurnTableState": 0, "DailyRewardState")"),
         "RemoteSettings.Completed False False 200", "malformed JSON"},
        {"not an object", Ok(R"(["TurnTableState", 0])"), "RemoteSettings.Completed False False 200",
         "expected a JSON object"},
        {"server error", {500, "{}", {}}, "RemoteSettings.Completed False False 500", "HTTP 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What an earlier launch fetched.
        prefs.DeleteAll();
        // Both seeds differ from the getter defaults of 0 and 600, so reading them back proves
        // that the stored values survived the failure.
        prefs.SetInt(GameDefine::TurnTableState, 1);
        prefs.SetInt(GameDefine::TurnTableTimeCount, 300);
        Node* node = StartProvider(service);
        // Clearing after the start removes its debug line; otherwise the check for no debug lines
        // would fail.
        lines.clear();
        http.Answer(c.response);

        EXPECT_EQ(prefs.Size(), 2u);
        EXPECT_TRUE(P::TurnTableState());
        EXPECT_EQ(P::TurnTableTimeCount(), 300);
        // This key was not seeded, so the answer is the getter's own default.
        EXPECT_FALSE(P::DailyReardSate());
        EXPECT_TRUE(ProviderLines(LogLevel::Debug).empty()) << "no update may be reported";
        const auto errors = ProviderLines(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind(c.line, 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        // Each case starts a new provider on the same service. One still listening from an earlier
        // case would log the next failure as well and break the count of one error line.
        Node::Destroy(node);
        engine.Tick(1.0f / 60);
    }
}

// A second of frames must not cause another request. The provider is then destroyed while its
// request is still open, and the late answer may neither store nor log anything.
TEST_F(RemoteSettingProviderTest, FetchesOnceAndStopsListeningWhenDestroyed) {
    Node* node = StartProvider(service);
    engine.RunFor(1.0);
    EXPECT_EQ(http.requests.size(), 1u);
    Node::Destroy(node);
    engine.Tick(1.0f / 60);
    lines.clear();
    http.Answer(Ok(R"({"TurnTableState": 1})"));
    EXPECT_EQ(prefs.Size(), 0u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(RemoteSettingProviderTest, StoreThatRefusesWritesIsReportedInOneLine) {
    StartProvider(service);
    // Set after the start, so that the writes refused are those made when the answer arrives.
    prefs.SetFailWrites(true);
    lines.clear();
    http.Answer(Ok(R"({"TurnTableState": 1})"));
    EXPECT_FALSE(P::TurnTableState());
    const auto errors = ProviderLines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The two names looked for are the first and last of kTunedKeys, both within the single error
    // line.
    EXPECT_NE(errors[0].find("could not store InterstitalAdStartLevel, "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("FailRateLevelCount"), std::string::npos) << errors[0];
}

TEST_F(RemoteSettingProviderTest, OfflineBuildShowsTheWheelAndTheDailyGift) {
    // Resources reads through the files and the bundled service through the resources, so the
    // three are declared in that order.
    DirectoryResourceFiles files(std::string(PV_SOURCE_DIR) + "/assets");
    Resources resources(files);
    BundledRemoteSettings bundled(resources);
    Node* node = StartProvider(bundled);
    EXPECT_FALSE(P::TurnTableState()) << "the answer comes on a later frame";
    engine.Tick(1.0f / 60);
    EXPECT_TRUE(P::TurnTableState());
    EXPECT_TRUE(P::DailyReardSate());
    EXPECT_TRUE(P::IsInterstitialVisible(0));
    EXPECT_EQ(P::TurnTableTimeCount(), 600);
    EXPECT_EQ(ProviderLines(LogLevel::Debug).back(), "RemoteSettings.Completed True True 200");
    // The bundled service is local to this test and dies before the fixture's engine, so the
    // provider using it has to be gone before the test returns.
    Node::Destroy(node);
    engine.Tick(1.0f / 60);
}

} // namespace
