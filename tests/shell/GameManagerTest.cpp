#include "ShellFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "services/EventName.h"
#include "shell/MessagePanel.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pv::test {
namespace {

DateTime At(int year, int month, int day, int hour = 0, int minute = 0) {
    return *DateTime::FromCivil(year, month, day, hour, minute);
}

using GameManagerTest = ShellTest;

TEST_F(GameManagerTest, StartsKeptAcrossLoadsAtSixtyFramesWithoutVSync) {
    StartGame();
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(host.targetFrameRate, 60);
    EXPECT_EQ(host.vSyncCount, 0);
    EXPECT_EQ(engine->Scenes().PersistentRoot().Find("GameManager"), Manager()->GetNode());
}

TEST_F(GameManagerTest, FirstLaunchIsRecordedOnceAndOnlyItPlaysTheGuide) {
    host.appVersion = "1.4.2";
    StartGame();
    ASSERT_TRUE(Manager()->IsGuide);
    const std::string firstOpen = PlayerPrefsUtil::GetString(GameDefine::AppFirstOpen);
    // The 64-bit date value: ticks since 0001-01-01 with bit 62 marking a UTC time.
    const std::int64_t binary = std::stoll(firstOpen);
    EXPECT_EQ(static_cast<std::uint64_t>(binary) >> 62, 1u);
    const auto moment = DateTime::FromBinary(binary);
    ASSERT_TRUE(moment.has_value());
    EXPECT_LE(DateTime::UtcNow().ToUnixSeconds() - moment->ToUnixSeconds(), 5);
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::AppFirstInstallVersion), "1.4.2");
    EXPECT_EQ(PlayerPrefsUtil::GetInt(GameDefine::AppFirstInstallBalanceVersion), 1);

    // A later launch writes none of the three, whatever they hold by then.
    host.appVersion = "2.0.0";
    PlayerPrefsUtil::SetInt(GameDefine::AppFirstInstallBalanceVersion, 2);
    Relaunch();
    StartGame();
    EXPECT_FALSE(Manager()->IsGuide);
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::AppFirstOpen), firstOpen);
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::AppFirstInstallVersion), "1.4.2");
    EXPECT_EQ(PlayerPrefsUtil::GetInt(GameDefine::AppFirstInstallBalanceVersion), 2);
}

TEST_F(GameManagerTest, FirstOpenIsTheDecimalTextOfTheUtcDateValue) {
    StartGame();
    PlayerPrefsUtil::SetString(GameDefine::AppFirstOpen, "");
    Manager()->Init(At(2001, 1, 1));
    // 631139040000000000 ticks, plus 2^62.
    EXPECT_EQ(PlayerPrefsUtil::GetString(GameDefine::AppFirstOpen), "5242825058427387904");
}

TEST_F(GameManagerTest, FirstDayIsTheCalendarDayOfTheFirstLaunch) {
    StartGame();
    PlayerPrefsUtil::SetString(GameDefine::AppFirstOpen, "");
    Manager()->Init(At(2025, 12, 31, 23, 30));
    struct Case {
        const char* when;
        DateTime now;
        bool firstDay;
    };
    const Case cases[] = {
        {"same day, later", At(2025, 12, 31, 23, 59), true},
        {"same day, earlier", At(2025, 12, 31, 0, 0), true},
        {"next day, new year", At(2026, 1, 1, 0, 10), false},
        {"day before", At(2025, 12, 30, 12, 0), false},
        // Day 365 again, but a year on: no longer the first day.
        {"a year later", At(2026, 12, 31, 23, 30), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Manager()->IsFirstDayLogin(c.now), c.firstDay) << c.when;
}

TEST_F(GameManagerTest, MissingOrDamagedRecordCountsAsTheFirstDay) {
    StartGame();
    struct Case {
        const char* stored;
        int errorLines;
    };
    const Case cases[] = {{"", 0},
                          {"yesterday", 1},
                          {"12345678901234567890123", 1},
                          {"42 ", 1},
                          {"-1", 1}}; // -1 sets both kind bits and every tick bit: no date
    for (const auto& c : cases) {
        PlayerPrefsUtil::SetString(GameDefine::AppFirstOpen, c.stored);
        errors.clear();
        EXPECT_TRUE(Manager()->IsFirstDayLogin(At(2030, 6, 1))) << "'" << c.stored << "'";
        // Only the record's own complaint: the loader threads may report a missing picture of
        // this bare test game at any moment.
        const auto said = std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
            return line.find("first-launch record") != std::string::npos;
        });
        EXPECT_EQ(said, c.errorLines) << "'" << c.stored << "'";
    }
}

TEST_F(GameManagerTest, BackKeyActsOnTheLastWindowOnly) {
    AddWindow("Prefabs/KeepPanel", WindowEscapeType::None);
    AddWindow("Prefabs/ClosePanel", WindowEscapeType::Close);
    StartGame();
    const int* escapes = Listen(EventName::UI_EVENT_BACK_ESCAPE);
    UIManager& windows = UIManager::Instance();

    // A window that keeps itself open stops the key, even with a closable one below it.
    windows.ShowUI("Prefabs/ClosePanel");
    windows.ShowUI("Prefabs/KeepPanel");
    PressBack();
    EXPECT_EQ(LastSound(), "click");
    EXPECT_NE(windows.GetUI("Prefabs/KeepPanel"), nullptr);
    EXPECT_NE(windows.GetUI("Prefabs/ClosePanel"), nullptr);
    EXPECT_EQ(*escapes, 0);
    EXPECT_FALSE(host.quitRequested);

    windows.CloseUI("Prefabs/KeepPanel");
    PressBack();
    EXPECT_EQ(windows.GetUI("Prefabs/ClosePanel"), nullptr);
    EXPECT_EQ(windows.GetLastOpenUI(), nullptr);
    EXPECT_EQ(*escapes, 0);
}

TEST_F(GameManagerTest, BackKeyWithNoWindowRaisesEscapeOutsideLoadingAndHome) {
    StartGame();
    const int* escapes = Listen(EventName::UI_EVENT_BACK_ESCAPE);

    // The loading screen is the first scene, which is never recorded as the current one.
    PressBack();
    EXPECT_EQ(*escapes, 1);
    EXPECT_FALSE(host.quitRequested);

    Scenes().LoadScene(GameSceneManager::GameScene, nullptr);
    RunFor(0.1);
    PressBack();
    EXPECT_EQ(*escapes, 2);
    EXPECT_FALSE(host.quitRequested);
    EXPECT_EQ(LastSound(), "click");

    // Recorded by name, the loading scene quits like the home scene.
    for (const char* scene : {GameSceneManager::HomeScene, GameSceneManager::LoadingScene}) {
        host.quitRequested = false;
        RunFor(GameSceneManager::kSettleSeconds);
        Scenes().LoadScene(scene, nullptr);
        RunFor(0.1);
        ASSERT_EQ(Scenes().GetCurrentSceneName(), scene);
        PressBack();
        EXPECT_EQ(*escapes, 2) << scene;
        EXPECT_TRUE(host.quitRequested) << scene;
    }
}

// A window on its way out is no longer the last one open: a second press right after the first
// closes the window below it while the first is still fading.
TEST_F(GameManagerTest, BackKeyPassesOverAWindowAnimatingOut) {
    AddWindow("Prefabs/LowerPanel", WindowEscapeType::Close, PanelShowType::Fade);
    AddWindow("Prefabs/UpperPanel", WindowEscapeType::Close, PanelShowType::Fade);
    StartGame();
    const int* escapes = Listen(EventName::UI_EVENT_BACK_ESCAPE);
    UIManager& windows = UIManager::Instance();
    windows.ShowUI("Prefabs/LowerPanel");
    windows.ShowUI("Prefabs/UpperPanel");
    RunFor(0.5);
    const NodeRef upper = windows.GetUI("Prefabs/UpperPanel")->GetNode();
    const NodeRef lower = windows.GetUI("Prefabs/LowerPanel")->GetNode();
    AudioModule::Instance().ClearRecentEffects();

    PressBack();
    EXPECT_EQ(windows.GetUI("Prefabs/UpperPanel"), nullptr);
    EXPECT_NE(windows.GetUI("Prefabs/LowerPanel"), nullptr);
    PressBack();
    EXPECT_EQ(windows.GetUI("Prefabs/LowerPanel"), nullptr);
    EXPECT_FALSE(upper.IsDestroyed());
    EXPECT_FALSE(lower.IsDestroyed());
    const auto& sounds = AudioModule::Instance().RecentEffects();
    EXPECT_EQ(std::vector<std::string>(sounds.begin(), sounds.end()),
              (std::vector<std::string>{"click", "dialog_close", "click", "dialog_close"}));
    EXPECT_EQ(*escapes, 0);

    RunFor(0.5);
    EXPECT_TRUE(upper.IsDestroyed());
    EXPECT_TRUE(lower.IsDestroyed());
    PressBack();
    EXPECT_EQ(*escapes, 1);
}

TEST_F(GameManagerTest, AFrameWithoutTheBackKeyDoesNothing) {
    StartGame();
    const int* escapes = Listen(EventName::UI_EVENT_BACK_ESCAPE);
    AudioModule::Instance().ClearRecentEffects();
    RunFor(0.5);
    EXPECT_EQ(*escapes, 0);
    EXPECT_TRUE(AudioModule::Instance().RecentEffects().empty());
}

struct ToastView {
    float y;
    float alpha;
    std::string text;
};

std::vector<MessagePanel*> Toasts(Engine& engine) {
    std::vector<MessagePanel*> found;
    engine.Scenes().ActiveScene().Root().GetComponentsInChildren(found);
    std::vector<MessagePanel*> live;
    for (auto* t : found)
        if (!t->GetNode()->IsDestroying()) live.push_back(t);
    return live;
}

ToastView View(MessagePanel* toast) {
    return {toast->Group->GetNode()->LocalPosition().y, toast->Group->Alpha(), toast->MessageText->GetText()};
}

TEST_F(GameManagerTest, TwoToastsEachRunOnTheirOwnTimer) {
    StartGame();
    const int* escapes = Listen(EventName::UI_EVENT_BACK_ESCAPE);
    Manager()->ShowMessage("first");
    RunFor(0.5);
    Manager()->ShowMessage("second");
    ASSERT_EQ(Toasts(*engine).size(), 2u);

    // Toasts are no windows: the back key finds nothing open.
    PressBack();
    EXPECT_EQ(*escapes, 1);
    EXPECT_EQ(Toasts(*engine).size(), 2u);

    RunFor(0.8); // the first is 1.3 s old: at the top and faded to 0.4
    auto toasts = Toasts(*engine);
    ASSERT_EQ(toasts.size(), 2u);
    const ToastView first = View(toasts[0]);
    const ToastView second = View(toasts[1]);
    EXPECT_EQ(first.text, "first");
    EXPECT_NEAR(first.y, MessagePanel::kRiseTo, 6.0f);
    EXPECT_NEAR(first.alpha, 0.4f, 0.02f);
    EXPECT_EQ(second.text, "second");
    // Linear rise: 0.8 s of 1.3 s.
    EXPECT_NEAR(second.y, MessagePanel::kBandBottom + MessagePanel::kRise * 0.8f / 1.3f, 8.0f);
    EXPECT_GT(second.alpha, 0.45f);

    RunFor(0.2); // 1.5 s and 1.0 s
    toasts = Toasts(*engine);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(View(toasts[0]).text, "second");

    RunFor(0.5);
    EXPECT_TRUE(Toasts(*engine).empty());
}

// A second tap on the same shop button says the same thing again: the new toast takes the old
// one's place instead of being drawn over it a little lower, and runs its own full time.
TEST_F(GameManagerTest, AToastOfATextAlreadyShowingTakesItsPlace) {
    StartGame();
    Manager()->ShowMessage("again");
    Manager()->ShowMessage("other");
    RunFor(0.5);
    Manager()->ShowMessage("again");
    auto toasts = Toasts(*engine);
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(View(toasts[0]).text, "other");
    EXPECT_EQ(View(toasts[1]).text, "again");
    EXPECT_NEAR(View(toasts[1]).y, MessagePanel::kBandBottom, 1.0f);

    RunFor(1.2); // 1.7 s after the first "again", 1.2 s after the second
    toasts = Toasts(*engine);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(View(toasts[0]).text, "again");

    RunFor(0.3);
    EXPECT_TRUE(Toasts(*engine).empty());
}

TEST_F(GameManagerTest, ToastWithoutItsTemplateLogsAndShowsNothing) {
    StartGame();
    templates.Unregister(MessagePanel::Path);
    Manager()->ShowMessage("lost");
    Frame();
    EXPECT_TRUE(Toasts(*engine).empty());
    EXPECT_GE(CountLines(MessagePanel::Path), 1);
}

TEST_F(GameManagerTest, TheEndOfTheRunClosesTheLevelDatabase) {
    StartGame();
    DBManager::Instance().OpenDB();
    ASSERT_TRUE(DBManager::Instance().IsOpen());
    EndRun();
    EXPECT_FALSE(DBManager::Instance().IsOpen());
}

} // namespace
} // namespace pv::test
