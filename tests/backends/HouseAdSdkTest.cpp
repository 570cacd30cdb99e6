// The house-ad service on the engine's hand-stepped clock: loads that report after their time with
// the configured fill, full-screen shows with their close button and reward countdown, taps and
// the back key, and notifications that always come on a later frame.
#include "backends/offline/HouseAdSdk.h"

#include "backends/headless/ScriptedPointer.h"
#include "engine/res/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "support/MemoryResourceFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// One step of the hand-driven clock. The time tolerances of 0.02 below are a little more than
// this, about 0.0167 seconds.
constexpr float kFrame = 1.0f / 60.0f;
const std::string kUnit = "unit";

class HouseAdSdkTest : public ::testing::Test {
protected:
    // Runs after the engine member is built but before a test calls Make, so the service is
    // created with a known screen size and taps land in the same places on each run.
    HouseAdSdkTest() { Screen::SetSize({540, 960}, {540, 960}); }

    // The SDK, initialised, its notifications written to `heard` as "<what> <format>".
    HouseAdSdk& Make(HouseAdOptions options = {}) {
        // The new service is built before the assignment destroys the previous one, so in tests
        // that call Make in a loop both exist for a moment on the same engine. A reference
        // returned by an earlier Make is dead after this line.
        sdk = std::make_unique<HouseAdSdk>(engine, std::move(options));
        AdMediationCallbacks c;
        // The callbacks take a copy of this helper because they outlive Make, where it is a local.
        auto name = [](AdFormat f) {
            return f == AdFormat::Rewarded ? std::string(" rewarded") : " interstitial";
        };
        c.loaded = [=, this](AdFormat f, const AdInfo&) { heard.push_back("loaded" + name(f)); };
        c.loadFailed = [=, this](AdFormat f, const std::string&, int code) {
            heard.push_back("load failed" + name(f) + " " + std::to_string(code));
        };
        c.displayed = [=, this](AdFormat f, const AdInfo& info) {
            heard.push_back("displayed" + name(f) + " " + info.placement);
        };
        c.displayFailed = [=, this](AdFormat f, const AdInfo&, int code) {
            heard.push_back("display failed" + name(f) + " " + std::to_string(code));
        };
        c.clicked = [=, this](AdFormat f, const AdInfo&) { heard.push_back("clicked" + name(f)); };
        c.hidden = [=, this](AdFormat f, const AdInfo&) { heard.push_back("hidden" + name(f)); };
        c.rewarded = [this](const AdInfo&, const AdReward&) { heard.push_back("reward"); };
        sdk->SetCallbacks(std::move(c));
        bool started = false;
        sdk->Initialize("key", [&started] { started = true; });
        EXPECT_FALSE(started); // never inside the call
        // The start notice comes with this tick, while the local flag it writes to through a
        // reference is still in scope.
        engine.Tick(kFrame);
        EXPECT_TRUE(started);
        return *sdk;
    }
    // Loads one advertisement of the kind and waits for it.
    void Loaded(AdFormat format) {
        if (format == AdFormat::Rewarded)
            sdk->LoadRewardedAd(kUnit);
        else
            sdk->LoadInterstitial(kUnit);
        // The load has to report within these 1.6 seconds. Its "loaded" line is then dropped, so a
        // test sees only what its own show causes.
        engine.RunFor(1.6, kFrame);
        heard.clear();
    }
    // An inactive node counts as absent, so nullptr means "not on screen" whether the node is
    // hidden or was never made.
    Node* Overlay(const std::string& path) {
        Node* node = engine.Scenes().PersistentRoot().Find("HouseAd/" + path);
        return node && node->ActiveInHierarchy() ? node : nullptr;
    }
    // Presses the middle of the node through scripted input instead of calling its handler, so
    // whatever lies on top takes the tap. A failed ASSERT leaves only this helper and the test
    // goes on.
    void Tap(const std::string& path) {
        Node* node = Overlay(path);
        ASSERT_NE(node, nullptr) << path;
        ScriptedPointer(engine, kFrame).Tap(node->LocalToWorld(node->LocalRect().Center()));
    }

    // Members are destroyed in reverse order, so the service goes before the engine it was built
    // on.
    Engine engine;
    std::unique_ptr<HouseAdSdk> sdk;
    std::vector<std::string> heard;
};

// What the game's objects hear of application pauses.
class PauseLog : public Component {
public:
    // Repeated calls are kept as they come, so a pause told twice would show as two entries.
    std::vector<bool> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

} // namespace

TEST_F(HouseAdSdkTest, TheGameStandsStillAsAPausedAppWhileACreativeShows) {
    // The engine is shared by both rounds, and so is this object; that is why its log is cleared
    // at the start of each round.
    auto* log = Node::Create("Game")->AddComponent<PauseLog>();
    for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
        SCOPED_TRACE(format == AdFormat::Rewarded ? "rewarded" : "interstitial");
        log->heard.clear();
        HouseAdSdk& ads = Make();
        Loaded(format);
        if (format == AdFormat::Rewarded)
            ads.ShowRewardedAd(kUnit, "Game_Over");
        else
            ads.ShowInterstitial(kUnit, "Level_Complete");
        // No frame has run since the show call, so the pause and its notification must both happen
        // inside that call.
        EXPECT_TRUE(engine.ApplicationPaused());
        EXPECT_EQ(log->heard, std::vector<bool>{true});
        const double gameTime = engine.GetClock().Time();
        // 5.5 seconds outlast both the three-second wait of an interstitial and the five-second
        // countdown of a rewarded advertisement.
        engine.RunFor(5.5, kFrame); // the creative's own countdowns run on real time
        // An exact comparison of doubles holds here because a stopped clock adds nothing at all.
        EXPECT_EQ(engine.GetClock().Time(), gameTime);
        ASSERT_TRUE(ads.Current());
        EXPECT_TRUE(ads.Current()->closable);
        ASSERT_TRUE(ads.Close());
        // Like the pause, the resume takes effect inside the call, before another frame runs.
        EXPECT_FALSE(engine.ApplicationPaused());
        EXPECT_EQ(log->heard, (std::vector<bool>{true, false}));
        EXPECT_EQ(engine.GetClock().TimeScale(), 1.0f);
        engine.RunFor(0.5, kFrame);
        EXPECT_NEAR(engine.GetClock().Time() - gameTime, 0.5, 0.02);
    }
}

// The window (focus, minimise, the page's visibility) and a creative pause the game each for its
// own reason: the game hears "paused" when the first begins and "resumed" only when the last ends,
// and game time stands still for as long as the creative shows, whatever the window does.
TEST_F(HouseAdSdkTest, TheWindowAndACreativePauseTheGameEachForItsOwnReason) {
    // Steps: "blur"/"focus" the window's pause begins/ends, "show"/"close" an interstitial. After
    // each step: what the game heard in it, and whether game time ran in the second after it.
    const struct {
        const char* when;
        std::vector<std::string> steps;
        // Reads as step, colon, what was told, then "runs" or "still". In "blur: still" nothing
        // was told because the game was already paused. In "blur:paused runs" the window's pause
        // is told but does not stop game time; only the creative does that.
        std::string trace;
    } cases[] = {
        {"focus lost and regained before the advertisement",
         {"blur", "focus", "show", "close"},
         "blur:paused runs | focus:resumed runs | show:paused still | close:resumed runs"},
        {"focus lost and regained while it shows",
         {"show", "blur", "focus", "close"},
         "show:paused still | blur: still | focus: still | close:resumed runs"},
        {"focus lost before it, regained while it shows",
         {"blur", "show", "focus", "close"},
         "blur:paused runs | show: still | focus: still | close:resumed runs"},
        {"it closes while the window has no focus",
         {"show", "blur", "close", "focus"},
         "show:paused still | blur: still | close: runs | focus:resumed runs"},
        {"focus lost before it, and still lost when it closes",
         {"blur", "show", "close", "focus"},
         "blur:paused runs | show: still | close: runs | focus:resumed runs"},
        {"focus lost and regained after it",
         {"show", "close", "blur", "focus"},
         "show:paused still | close:resumed runs | blur:paused runs | focus:resumed runs"},
    };
    auto* log = Node::Create("Game")->AddComponent<PauseLog>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        HouseAdSdk& ads = Make();
        Loaded(AdFormat::Interstitial);
        std::string trace;
        bool blurred = false;
        for (const std::string& step : c.steps) {
            // Cleared before the step, so what is told belongs to this step alone.
            log->heard.clear();
            if (step == "blur" || step == "focus") {
                blurred = step == "blur";
                engine.SetApplicationPaused(blurred);
            } else if (step == "show") {
                ads.ShowInterstitial(kUnit, "Level_Complete");
            } else {
                // The creative has to show for three seconds first, and each earlier step has
                // already used one. After "show", "close" about two are still to wait; after
                // "show", "blur", "focus", "close" next to none.
                ASSERT_TRUE(engine.RunUntil([&] { return ads.Current() && ads.Current()->closable; }, 4));
                ASSERT_TRUE(ads.Close());
            }
            // Collected before the following second runs, so a notification has to come during the
            // step to appear in the trace.
            std::string told;
            for (const bool paused : log->heard)
                told += paused ? "paused" : "resumed";
            // Taken after the step, so frames spent waiting for the creative to become closable do
            // not count as time that ran.
            const double gameTime = engine.GetClock().Time();
            engine.RunFor(1.0, kFrame);
            if (!trace.empty()) trace += " | ";
            trace += step + ":" + told + (engine.GetClock().Time() > gameTime ? " runs" : " still");
            // Either reason alone keeps the application paused. When the creative closes with
            // focus still lost, game time runs again but this stays true.
            EXPECT_EQ(engine.ApplicationPaused(), blurred || ads.Current().has_value()) << step;
        }
        EXPECT_EQ(trace, c.trace);
        // The next case uses the same engine and relies on starting without a pause and at normal
        // speed.
        EXPECT_FALSE(engine.ApplicationPaused());
        EXPECT_EQ(engine.GetClock().TimeScale(), 1.0f);
    }
}

// A scale the game sets for itself, before or under a creative (another SDK's screen coming and
// going), neither lets game time run under the creative nor is lost to it: it applies afterwards.
TEST_F(HouseAdSdkTest, TheGamesOwnTimeScaleWaitsUnderACreativeAndAppliesAfterIt) {
    // Each row gives the scale set before the show, the one set while it is up, and the one
    // expected after closing. In {0, 1, 1} the game was stopped, asks for 1 under the creative and
    // gets it once the creative is gone.
    const struct {
        float before;
        float during; // < 0: left alone
        float after;
    } cases[] = {{1, -1, 1}, {0.5f, -1, 0.5f}, {1, 0, 0}, {0, 1, 1}, {1, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.during);
        HouseAdSdk& ads = Make();
        Loaded(AdFormat::Interstitial);
        engine.GetClock().SetTimeScale(c.before);
        ads.ShowInterstitial(kUnit, "Level_Complete");
        if (c.during >= 0) engine.GetClock().SetTimeScale(c.during);
        const double gameTime = engine.GetClock().Time();
        // Longer than the three seconds before closing is allowed. The wait ends even in the row
        // whose own scale is 0, so it does not depend on game time.
        engine.RunFor(3.1, kFrame);
        EXPECT_EQ(engine.GetClock().Time(), gameTime);
        // Reads 0 even in the row that asked for 2: the request is held back, not applied.
        EXPECT_EQ(engine.GetClock().TimeScale(), 0.0f);
        ASSERT_TRUE(ads.Close());
        EXPECT_EQ(engine.GetClock().TimeScale(), c.after);
        engine.RunFor(1.0, kFrame);
        // Game time stood still since the show, so the difference covers only the last second and
        // equals the scale: about 0.5 at half speed, 2 at double.
        EXPECT_NEAR(engine.GetClock().Time() - gameTime, c.after, 0.02);
        // The clock belongs to the shared engine, so a leftover scale would carry into the next
        // case.
        engine.GetClock().SetTimeScale(1);
    }
}

TEST_F(HouseAdSdkTest, LoadsReportAfterTheirTimeAsTheFillSays) {
    struct Case {
        double fill;
        const char* heard;
        bool ready;
    };
    // A fill of 1 or 0 leaves nothing to chance, so the exact outcome can be named.
    for (const Case c :
         {Case{1.0, "loaded interstitial", true}, Case{0.0, "load failed interstitial 204", false}}) {
        SCOPED_TRACE(c.fill);
        heard.clear();
        HouseAdSdk& ads = Make({.fill = c.fill, .loadSeconds = 1.5});
        ads.LoadInterstitial(kUnit);
        // 1.4 seconds fall short of the 1.5 configured, and the further 0.2 pass it. Nothing may
        // be reported or ready in between.
        engine.RunFor(1.4, kFrame);
        EXPECT_TRUE(heard.empty());
        EXPECT_FALSE(ads.IsInterstitialReady(kUnit));
        engine.RunFor(0.2, kFrame);
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
        EXPECT_EQ(ads.IsInterstitialReady(kUnit), c.ready);
        // Readiness is kept apart by format: loading an interstitial under a unit name does not
        // make a rewarded advertisement ready under the same name.
        EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    }
    // Half the loads fill, give or take, with a fill of one half.
    HouseAdSdk& ads = Make({.fill = 0.5, .loadSeconds = 0, .seed = 3});
    int filled = 0;
    // A different unit name for each load keeps an earlier fill from being counted again. With no
    // load time, one tick is enough for the result.
    for (int i = 0; i < 200; ++i) {
        ads.LoadRewardedAd("u" + std::to_string(i));
        engine.Tick(kFrame);
        filled += ads.IsRewardedAdReady("u" + std::to_string(i));
    }
    // About 100 of the 200 are expected with a standard deviation of about 7, so these bounds lie
    // more than four deviations away on both sides.
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
}

TEST_F(HouseAdSdkTest, AnInterstitialCoversEverythingAndClosesOnlyAfterThreeSeconds) {
    // A button of the game underneath, on its own canvas.
    Node* game = Node::Create("GameCanvas");
    game->AddComponent<Canvas>();
    Node* below = Node::Create("Below", game);
    below->sizeDelta = {400, 400};
    // Without the advertisement this button would take the tap, as the end of the test shows;
    // otherwise zero clicks would prove nothing.
    below->AddComponent<Image>()->SetRaycastTarget(true);
    int belowClicks = 0;
    below->AddComponent<Button>()->onClick.AddListener([&] { ++belowClicks; });

    HouseAdSdk& ads = Make();
    Loaded(AdFormat::Interstitial);
    ads.ShowInterstitial(kUnit, "Level_Complete");
    EXPECT_TRUE(heard.empty());                   // reported on the next frame
    EXPECT_FALSE(ads.IsInterstitialReady(kUnit)); // used up
    engine.Tick(kFrame);
    EXPECT_EQ(heard, std::vector<std::string>{"displayed interstitial Level_Complete"});
    ASSERT_TRUE(ads.Current());
    // The seconds are rounded up: after one frame about 2.98 are left, shown as 3.
    EXPECT_EQ(ads.Current()->secondsLeft, 3);
    EXPECT_EQ(Overlay("Close"), nullptr);

    // The game underneath takes no tap, and the back key neither closes the advertisement nor
    // reaches the game.
    ScriptedPointer(engine, kFrame).Tap(below->LocalToWorld(below->LocalRect().Center()));
    ScriptedPointer(engine, kFrame).Back();
    // The service uses up the key press, so a game that polls for it sees nothing.
    EXPECT_FALSE(engine.GetInput().BackKeyDown());
    EXPECT_EQ(belowClicks, 0);
    // Closing from code is bound by the same three seconds as the button.
    EXPECT_FALSE(ads.Close());
    ASSERT_TRUE(ads.Current());
    // The tap landed on the creative.
    EXPECT_EQ(heard.back(), "clicked interstitial");

    engine.RunFor(3, kFrame);
    EXPECT_EQ(ads.Current()->secondsLeft, 0);
    EXPECT_TRUE(ads.Current()->closable);
    heard.clear();
    Tap("Close");
    // The creative is gone as soon as it is tapped, while the "hidden" notice is checked only
    // after another tick.
    EXPECT_FALSE(ads.Current());
    engine.Tick(kFrame);
    EXPECT_EQ(heard, std::vector<std::string>{"hidden interstitial"});
    EXPECT_EQ(Overlay(""), nullptr);
    // The same tap as before now reaches the button, so it was the advertisement that held it
    // back.
    ScriptedPointer(engine, kFrame).Tap(below->LocalToWorld(below->LocalRect().Center()));
    EXPECT_EQ(belowClicks, 1);
}

TEST_F(HouseAdSdkTest, ARewardedAdCountsDownFiveSecondsThenRewardsAndCanBeClosed) {
    HouseAdSdk& ads = Make();
    Loaded(AdFormat::Rewarded);
    ads.ShowRewardedAd(kUnit, "Game_Over");
    engine.Tick(kFrame);
    EXPECT_EQ(ads.Current()->secondsLeft, 5);
    EXPECT_NE(Overlay("Skip"), nullptr);
    EXPECT_EQ(Overlay("Close"), nullptr);
    engine.RunFor(4.8, kFrame);
    // About 4.82 seconds have passed, and the remaining 0.18 are rounded up to 1. The reward has
    // not been given yet.
    EXPECT_EQ(ads.Current()->secondsLeft, 1);
    EXPECT_EQ(heard, std::vector<std::string>{"displayed rewarded Game_Over"});
    engine.RunFor(0.3, kFrame);
    // The reward is due when the countdown ends and does not wait for the player to close. At that
    // point "Skip" gives way to "Close".
    EXPECT_EQ(heard.back(), "reward");
    EXPECT_EQ(Overlay("Skip"), nullptr);
    Tap("Close");
    engine.Tick(kFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"displayed rewarded Game_Over", "reward", "hidden rewarded"}));
}

TEST_F(HouseAdSdkTest, ARewardedAdLeftEarlyIsHiddenWithoutItsReward) {
    // Both ways out must have the same result. Here the back key ends the show early, while an
    // interstitial ignores it during its wait.
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        HouseAdSdk& ads = Make();
        Loaded(AdFormat::Rewarded);
        ads.ShowRewardedAd(kUnit, "Game_Over");
        engine.RunFor(2, kFrame);
        if (backKey)
            ScriptedPointer(engine, kFrame).Back();
        else
            Tap("Skip");
        EXPECT_FALSE(ads.Current());
        // Eight seconds in all, well past the five of the countdown, so a reward still pending
        // after the early exit would turn up here.
        engine.RunFor(6, kFrame);
        EXPECT_EQ(heard, (std::vector<std::string>{"displayed rewarded Game_Over", "hidden rewarded"}));
        heard.clear();
    }
}

TEST_F(HouseAdSdkTest, ShowsThatCannotHappenFailToDisplay) {
    struct Case {
        bool displayFails, load;
        const char* heard;
    };
    for (const Case c : {Case{false, false, "display failed rewarded -24"},
                         Case{true, true, "display failed rewarded -4205"}}) {
        HouseAdSdk& ads = Make({.displayFails = c.displayFails});
        // With an advertisement loaded, the displayFails option is the only thing left that can
        // stop the show. Without one, the missing load is the cause and the code differs.
        if (c.load) Loaded(AdFormat::Rewarded);
        heard.clear();
        ads.ShowRewardedAd(kUnit, "Game_Over");
        // Failures are reported on a later frame too, never inside the show call.
        engine.Tick(kFrame);
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
        EXPECT_FALSE(ads.Current());
        EXPECT_EQ(Overlay(""), nullptr);
    }
    // A second show while one is on screen.
    HouseAdSdk& ads = Make();
    Loaded(AdFormat::Interstitial);
    // Loaded has just cleared the log, so this load's own "loaded rewarded" stays in it and is the
    // first line expected below.
    ads.LoadRewardedAd("other");
    engine.RunFor(1.6, kFrame);
    ads.ShowInterstitial(kUnit, "a");
    // Refused because the first show is still up, although its own advertisement is loaded. The
    // first one is displayed all the same.
    ads.ShowRewardedAd("other", "b");
    engine.Tick(kFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded rewarded", "displayed interstitial a",
                                               "display failed rewarded -23"}));
}

TEST_F(HouseAdSdkTest, ABorderTableOfTheWrongShapeDrawsThePicturesUnsliced) {
    // The nine-slice table is a resource anyone can edit: text where a number belongs.
    test::MemoryResourceFiles files;
    // Three kinds of wrong shape: text and null in place of a number, and a list in place of a
    // named set of borders. None of them may keep the advertisement from showing.
    files.files["Textures/UI/NineSlice.json"] = R"({"white_rounded": {"left": "wide", "top": null},
                                                    "button_orange": [1, 2]})";
    files.files["Textures/UI/white_rounded.png"] = "not decoded here";
    files.files["Textures/UI/button_orange.png"] = "not decoded here";
    Resources resources(files);
    HouseAdOptions options;
    options.resources = &resources;
    HouseAdSdk& ads = Make(std::move(options));
    Loaded(AdFormat::Interstitial);
    ads.ShowInterstitial(kUnit, "Level_Complete");
    engine.Tick(kFrame);
    EXPECT_EQ(heard, std::vector<std::string>{"displayed interstitial Level_Complete"});
}
