// The advertising facade and its mediation implementation against a scripted SDK: start-up, the
// load retries on the game clock, the delayed close, the remove-ads switch, the advertising id.
#include "services/AdsWrapper.h"

#include "backends/headless/HeadlessHost.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/GameDefine.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "platform/AdMediationSdk.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Time advances in steps of about 0.017 s, so a delay can be met only to within a frame; the time
// checks below leave room for that.
constexpr float kFrame = 1.0f / 60.0f;

// Loads and shows are written down; the test decides what the SDK reports, and when.
class ScriptedSdk final : public AdMediationSdk {
public:
    // Kept so that a test can call them itself, playing the part of an SDK that reports a load, a
    // display or a close.
    void SetCallbacks(AdMediationCallbacks c) override { callbacks = std::move(c); }
    void SetVerboseLogging(bool) override {}
    // Start-up is left pending: the handler is stored and runs when the test calls Start(), which
    // lets a test look at the wrapper before and after.
    void Initialize(const std::string&, std::function<void()> done) override {
        initialized = std::move(done);
    }
    bool IsInitialized() const override { return started; }
    void SetHasUserConsent(bool c) override { consent = c; }
    void SetIsAgeRestrictedUser(bool) override {}
    void SetDoNotSell(bool) override {}
    std::string AdvertisingId() const override { return {}; }
    void LoadInterstitial(const std::string& unit) override { loads.push_back({unit, Now()}); }
    bool IsInterstitialReady(const std::string&) const override { return interstitialReady; }
    void ShowInterstitial(const std::string&, const std::string& placement) override {
        shows.push_back(placement);
    }
    void LoadRewardedAd(const std::string& unit) override { loads.push_back({unit, Now()}); }
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void ShowRewardedAd(const std::string&, const std::string& placement) override {
        shows.push_back(placement);
    }
    void CreateBanner(const std::string&, BannerPosition) override {}
    void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void DestroyBanner(const std::string&) override {}

    // The flag is set before the handler runs, so a handler that asks IsInitialized() gets true. A
    // wrapper must have been made with this SDK first, since calling an empty std::function
    // throws.
    void Start() {
        started = true;
        initialized();
    }
    // Game time of the current engine, which stands still at time scale 0; the retry test measures
    // its delays with it.
    static double Now() { return Engine::Current().GetClock().Time(); }

    // Both kinds of ad go into the same list and are told apart by their unit.
    struct Load {
        std::string unit;
        double at;
    };
    AdMediationCallbacks callbacks;
    std::function<void()> initialized;
    std::vector<Load> loads;
    // Holds placements, not units: what a show call was made for.
    std::vector<std::string> shows;
    // Loading does not change the readiness flags; a test sets them by hand to say what the SDK
    // has in stock.
    bool started = false, interstitialReady = false, rewardedReady = false, consent = false;
};

const AdUnitSettings kUnits{"key", "inter-unit", "reward-unit", ""};

class AdsWrapperTest : public ::testing::Test {
protected:
    // Prepares what a wrapper needs before one is made: a running scene for its node, and the
    // store in which it keeps the advertising id.
    AdsWrapperTest() {
        engine.Scenes().Register("Game", [](Scene&) {});
        engine.Scenes().LoadScene("Game");
        engine.Tick(kFrame);
        PlayerPrefsUtil::SetStore(&prefs);
        // The handlers capture `name` by value because they run long after the loop variable is
        // gone. They write to one list, so tests can check the order of events as well as their
        // number.
        for (const char* name :
             {EventName::ADS_VIDEO_LOAD_READY, EventName::ADS_INTERSTITAL_LOAD_READY,
              EventName::ADS_INTERSTITAL_LOAD_FAIL, EventName::ADS_INTERSTITAL_SHOW_FAIL,
              EventName::ADS_INTERSTITAL_OPEN, EventName::ADS_INTERSTITAL_CLOSE, EventName::ADS_REWARD_OPEN,
              EventName::ADS_REWARD_CLOSE, EventName::ADS_REWARD_SHOW_FAIL})
            EventManager::Instance().RegisterEvent(
                name, [this, name](const EventInfo&) { events.push_back(name); });
        // The line arrives as a view, so it is copied into a string to be read after the call.
        Log::SetSink([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    // The sink and the event handlers hold `this` and are registered outside the fixture, so they
    // must be removed before its members go. The player data is destroyed only if it exists, and
    // the store is detached last, while `prefs` is still alive.
    ~AdsWrapperTest() override {
        Log::SetSink({});
        EventManager::Instance().RemoveAllEvent();
        if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
        PlayerPrefsUtil::SetStore(nullptr);
    }
    // The node holds the component; `ads` and the returned reference merely point to it and must
    // not be used once the node has been destroyed. Passing nullptr makes a wrapper without
    // mediation, as the advertising id tests do.
    AdsWrapper& Make(AdMediationSdk* with) {
        ads = Node::Create("AdsWrapper")->AddComponent<AdsWrapper>(with, &host, kUnits);
        return *ads;
    }
    // The facade with its SDK started and nothing loaded yet.
    AdsWrapper& Started() {
        // Starting with nothing ready asks for ads by itself, so the loads and events of the start
        // are cleared and a test counts from zero.
        AdsWrapper& made = Make(&sdk);
        sdk.Start();
        sdk.loads.clear();
        events.clear();
        return made;
    }
    void RunFor(double seconds) { engine.RunFor(seconds, kFrame); }
    // Compares whole lines, so a change in the wording of a log message fails the tests that look
    // for it.
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    // What the game is given outlives the game's objects.
    MemoryPreferenceStore prefs;
    HeadlessHost host;
    ScriptedSdk sdk;
    // Declared after the store, the host and the SDK: members are destroyed in reverse order, so
    // the engine goes before the things its nodes point to.
    Engine engine;
    AdsWrapper* ads = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> log;
};

AdInfo Info() {
    return AdInfo{"unit", "net", "", 0};
}

} // namespace

TEST_F(AdsWrapperTest, NothingIsReadyOrShownBeforeTheSdkHasStarted) {
    AdsWrapper& wrapper = Make(&sdk);
    // The SDK claims to have both kinds ready, so the refusals below can come only from its not
    // having started.
    sdk.interstitialReady = sdk.rewardedReady = true;
    EXPECT_FALSE(wrapper.IsInterstitialAdReady());
    EXPECT_FALSE(wrapper.IsRewardAdReady());
    int closed = 0;
    // A refused show answers false and runs the close handler at once, so a caller that continues
    // from that handler is not left waiting.
    EXPECT_FALSE(wrapper.ShowInter("Level_Complete", [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
    wrapper.RequestInterstitial();
    EXPECT_TRUE(sdk.loads.empty());
    EXPECT_TRUE(sdk.shows.empty());
    // Started: one of each kind is asked for at once, and readiness is the SDK's.
    sdk.Start();
    ASSERT_EQ(sdk.loads.size(), 0u); // both are ready already: nothing to load
    // With nothing ready the same request now leads to a load, and for the interstitial alone.
    sdk.interstitialReady = sdk.rewardedReady = false;
    wrapper.RequestInterstitial();
    ASSERT_EQ(sdk.loads.size(), 1u);
    EXPECT_EQ(sdk.loads[0].unit, "inter-unit");
    // The two flags now differ, so an answer taken from the wrong kind would show.
    sdk.rewardedReady = true;
    EXPECT_TRUE(wrapper.IsRewardAdReady());
    EXPECT_FALSE(wrapper.IsInterstitialAdReady());
}

TEST_F(AdsWrapperTest, FailedLoadsAreRetriedAfterTwoToSixtyFourSecondsOfGameTime) {
    Started();
    // Game time, not real time: a stopped game does not retry.
    const double delays[] = {2, 4, 8, 16, 32, 64, 64, 64};
    // The nth failure in a row waits 2 to the power of min(n, 6) seconds: the third waits 8, the
    // sixth 64, and the seventh 64 again instead of 128.
    for (const double delay : delays) {
        const double failedAt = ScriptedSdk::Now();
        sdk.callbacks.loadFailed(AdFormat::Interstitial, "inter-unit", 204);
        // A hundred seconds with the game stopped is longer than the longest delay, so a retry
        // counted in real time would appear in the loads.
        engine.GetClock().SetTimeScale(0);
        RunFor(100);
        engine.GetClock().SetTimeScale(1);
        ASSERT_TRUE(sdk.loads.empty());
        // Brackets the retry: for a delay of 8 s there is nothing at 7.9 s, and one load by 8.1 s.
        RunFor(delay - 0.1);
        EXPECT_TRUE(sdk.loads.empty()) << "after " << delay;
        RunFor(0.2);
        ASSERT_EQ(sdk.loads.size(), 1u) << "after " << delay;
        EXPECT_NEAR(sdk.loads[0].at - failedAt, delay, 0.05);
        // Only the list is cleared. No load has been reported as successful, so the next failure
        // continues the sequence.
        sdk.loads.clear();
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), EventName::ADS_INTERSTITAL_LOAD_FAIL), 8);
    // One load brings the sequence back to 2 s, for each kind on its own.
    sdk.callbacks.loaded(AdFormat::Interstitial, Info());
    // After the success the interstitial waits 2 s again and not 64. The rewarded ad also waits 2
    // s on its first failure, untouched by the eight interstitial ones, so 2.1 s is enough for
    // both.
    sdk.callbacks.loadFailed(AdFormat::Interstitial, "inter-unit", 204);
    sdk.callbacks.loadFailed(AdFormat::Rewarded, "reward-unit", 204);
    RunFor(2.1);
    ASSERT_EQ(sdk.loads.size(), 2u);
    EXPECT_EQ(sdk.loads[0].unit, "inter-unit");
    EXPECT_EQ(sdk.loads[1].unit, "reward-unit");
    EXPECT_TRUE(Logged("ALAdsImpl OnInterstitialFailedEvent : 204"));
    EXPECT_TRUE(Logged("ALAdsImpl OnRewardedAdFailedEvent : 204"));
}

TEST_F(AdsWrapperTest, AnInterstitialsCloseHandlerRunsOneSecondAfterItIsHidden) {
    AdsWrapper& wrapper = Started();
    sdk.interstitialReady = true;
    int closed = 0;
    EXPECT_TRUE(wrapper.ShowInter("Level_Complete", [&] { ++closed; }));
    EXPECT_EQ(sdk.shows, std::vector<std::string>{"Level_Complete"});
    // The shown ad is used up. A ready one would not be asked for again, so without this the load
    // after closing would not happen.
    sdk.interstitialReady = false;
    sdk.callbacks.displayed(AdFormat::Interstitial, Info());
    EXPECT_EQ(PlayerDataModule::Instance().ShowInterstitialAdNum(), 1);
    sdk.callbacks.hidden(AdFormat::Interstitial, Info());
    // The whole list is compared, so an extra event would fail the test as well as a missing one.
    EXPECT_EQ(events,
              (std::vector<std::string>{EventName::ADS_INTERSTITAL_OPEN, EventName::ADS_INTERSTITAL_CLOSE}));
    ASSERT_EQ(sdk.loads.size(), 1u); // the next one is asked for at once
    EXPECT_EQ(closed, 0);
    // The handler has not run at 0.9 s and has run exactly once by 1.1 s, which brackets the
    // one-second delay.
    RunFor(0.9);
    EXPECT_EQ(closed, 0);
    RunFor(0.2);
    EXPECT_EQ(closed, 1);
    // Only the last entry is examined, since the fixture does not clear this manager between
    // tests.
    const auto& recent = AnalyticsManager::Instance().RecentEvents();
    ASSERT_FALSE(recent.empty());
    EXPECT_EQ(recent.back().Name, "AdView");
}

TEST_F(AdsWrapperTest, RemoveAdStopsInterstitialsButNotRewardedOnes) {
    AdsWrapper& wrapper = Started();
    wrapper.IsRemoveAd = true;
    // Both kinds are ready, so the switch alone can be what stops the interstitial.
    sdk.interstitialReady = sdk.rewardedReady = true;
    int closed = 0;
    EXPECT_FALSE(wrapper.ShowInter("Level_Complete", [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Logged("AdsWrapper No Ads (Level_Complete)"));
    wrapper.RequestInterstitial();
    EXPECT_TRUE(sdk.loads.empty());
    bool rewarded = false;
    // No close handler is given here; the reward has to come through without one.
    wrapper.ShowVideo([&](bool r) { rewarded = r; }, nullptr, "Game_Over");
    EXPECT_EQ(sdk.shows, std::vector<std::string>{"Game_Over"});
    sdk.callbacks.displayed(AdFormat::Rewarded, Info());
    // The reward handler runs within this callback: no time passes before the check.
    sdk.callbacks.rewarded(Info(), AdReward{"coin", 1});
    EXPECT_TRUE(rewarded);
    EXPECT_EQ(PlayerDataModule::Instance().ShowVideoAdNum(), 1);
}

TEST_F(AdsWrapperTest, ShowVideoWithNothingAvailableCallsNeitherHandler) {
    // Not started, and started with nothing loaded: the same silence.
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start);
        // A new wrapper registers its own callbacks and start handler with the SDK, replacing
        // those of the previous pass.
        AdsWrapper& wrapper = Make(&sdk);
        if (start) sdk.Start();
        int calls = 0;
        // Both handlers raise the same counter, so zero means that neither ran.
        wrapper.ShowVideo([&](bool) { ++calls; }, [&] { ++calls; }, "Game_Over");
        // Longer than the one-second delay of an interstitial's close, so a handler that was
        // merely late would be caught.
        RunFor(2);
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(sdk.shows.empty());
        // The wrapper is destroyed and a frame is run, so the next pass does not begin with two of
        // them.
        Node::Destroy(wrapper.GetNode());
        engine.Tick(kFrame);
    }
}

TEST_F(AdsWrapperTest, ARewardedAdClosedOrFailingRunsTheRightHandlers) {
    AdsWrapper& wrapper = Started();
    sdk.rewardedReady = true;
    std::vector<std::string> calls;
    wrapper.ShowVideo([&](bool r) { calls.push_back(r ? "reward" : "no reward"); },
                      [&] { calls.push_back("close"); }, "Game_Over");
    // Closed before the reward: only the close handler.
    sdk.callbacks.hidden(AdFormat::Rewarded, Info());
    // No time has passed since the ad was hidden: a rewarded ad's close handler runs at once,
    // unlike an interstitial's. The reward handler is not called with false either.
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_EQ(events.back(), EventName::ADS_REWARD_CLOSE);
    // Failing to display: no handler, the show-fail event, and a fresh load.
    sdk.loads.clear();
    // As with the interstitial, a fresh load needs the SDK to have nothing ready.
    sdk.rewardedReady = false;
    sdk.callbacks.displayFailed(AdFormat::Rewarded, Info(), -4205);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(events.back(), EventName::ADS_REWARD_SHOW_FAIL);
    EXPECT_EQ(sdk.loads.size(), 1u);
    sdk.callbacks.clicked(AdFormat::Rewarded, Info());
    EXPECT_EQ(AnalyticsManager::Instance().RecentEvents().back().Name, "AdClick");
}

TEST_F(AdsWrapperTest, AnEmptyAdvertisingIdIsReplacedByTheDevicesOnceAndKept) {
    // The system has no advertising id to give, so the device's own id is the one to be stored.
    host.advertisingId = "";
    host.adTrackingEnabled = false;
    host.deviceUniqueId = "9f3b2c1e-0d4a-4e6b-8c7d-112233445566";
    AdsWrapper& first = Make(nullptr);
    EXPECT_EQ(first.GetAdvertiserId(), std::nullopt); // asked again: still unanswered
    // The answer arrives with this frame; until then the wrapper had no id to return.
    engine.Tick(kFrame);
    EXPECT_EQ(PlayerPrefsUtil::GetString(AdsWrapper::AD_ID), host.deviceUniqueId);
    // The log names identifiers by their first four characters only.
    EXPECT_TRUE(Logged("AdsWrapper deviceId 9f3b\u2026"));
    // "0d4a" is the second group of the device id, so a line that spelled out the full id would be
    // found here.
    for (const std::string& line : log)
        EXPECT_EQ(line.find("0d4a"), std::string::npos) << line;
    const int asked = host.advertisingIdRequests;

    // The next start takes the kept id and asks the system nothing.
    Node::Destroy(first.GetNode());
    engine.Tick(kFrame);
    // The id was kept in the preferences, which outlive the first wrapper, so this one can answer
    // without waiting for a frame.
    AdsWrapper& second = Make(nullptr);
    EXPECT_EQ(second.GetAdvertiserId(), host.deviceUniqueId);
    EXPECT_EQ(host.advertisingIdRequests, asked);
}

TEST_F(AdsWrapperTest, ATestDevicesAdvertisingIdSwitchesOnTheNewBalance) {
    // Set before the wrapper is made, so that this is the id it receives.
    host.advertisingId = "5d0c3e9a-7f41-4b2e-9a86-1c2f7e4b8d03";
    Make(nullptr);
    engine.Tick(kFrame);
    EXPECT_EQ(PlayerPrefsUtil::GetString(AdsWrapper::AD_ID), host.advertisingId);
    // The switch is read back from the stored preferences, not from the wrapper.
    EXPECT_EQ(PlayerPrefsUtil::GetInt(GameDefine::ShowNewBalance), 1);
}

// An empty id stays empty, without an ellipsis. One shorter than four characters is shown whole
// but still gets the mark, so "ab" becomes "ab" followed by the ellipsis.
TEST(MaskedIdTest, ShowsTheFirstFourCharactersOnly) {
    EXPECT_EQ(MaskedId(""), "");
    EXPECT_EQ(MaskedId("ab"), "ab\u2026");
    EXPECT_EQ(MaskedId("0c271fb4-7ace"), "0c27\u2026");
}
