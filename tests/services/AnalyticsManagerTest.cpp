/*
 * Checks how AnalyticsManager passes events, user properties, the user id and deep links on to its
 * services, plus the URL splitter and the event name table it uses. Four fakes write into one
 * shared journal, so a single comparison covers what was sent, to whom and in which order. The
 * fixture installs the preferences, log sink and services but does not start the manager. A test
 * adjusts the fakes first and then calls Restart, which leaves only the new start's lines in the
 * journal.
 */
#include "services/AnalyticsManager.h"

#include "backends/headless/HeadlessHost.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "services/FacebookPlatform.h"
#include "services/Util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace pv;

namespace {

// One service: writes what it receives into the shared journal as "<service> <event> {k=v:type}".
class FakeSdk final : public AnalyticsSdk {
public:
    FakeSdk(std::string name, std::vector<std::string>& journal)
        : m_name(std::move(name)), m_journal(journal) {}

    bool answersAtOnce = true; // false: Initialize waits for Answer()
    bool throws = false;       // every operation that sends throws
    std::string deepLink;
    std::function<void(bool)> visibility;

    // Sets the flag before running the callback, so code that asks IsReady from inside the
    // callback sees the new state. With no Initialize waiting, only the flag changes.
    void Answer(bool ready) {
        m_ready = ready;
        if (m_pending) m_pending(ready, ready ? "Available" : "UnavailableOther");
    }

    void Initialize(std::string_view, std::function<void(bool, const std::string&)> done) override {
        if (answersAtOnce) {
            m_ready = true;
            done(true, "Available");
        } else {
            m_pending = std::move(done);
        }
    }
    bool IsReady() const override { return m_ready; }
    void SetCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
        Note(std::string(name) + Describe(parameters));
    }
    void LogStandardEvent(AnalyticsStandardEvent event, std::string_view parameter) override {
        Note("standard" + std::to_string(static_cast<int>(event)) + " " + std::string(parameter));
    }
    void SetUserProperty(std::string_view name, std::string_view value) override {
        Note("property " + std::string(name) + "=" + std::string(value));
    }
    void SetUserId(std::string_view id) override { Note("userId " + std::string(id)); }
    // Answers inside the call, with the same text for both arguments, so a link has to be in
    // deepLink before the manager starts.
    void FetchDeferredDeepLink(std::function<void(const std::string&, const std::string&)> done) override {
        done(deepLink, deepLink);
    }
    void SetGameVisibilityListener(std::function<void(bool)> listener) override {
        visibility = std::move(listener);
    }

private:
    // Each pair adds a trailing space and the last one is overwritten by the closing brace: "
    // {level=4:int star=2:int " ends as " {level=4:int star=2:int}". Empty parameters return
    // early, since otherwise the brace would overwrite the opening one.
    static std::string Describe(const AnalyticsParameters& parameters) {
        if (parameters.empty()) return "";
        std::string text = " {";
        for (const auto& [key, value] : parameters) {
            // The tag tells apart values that print alike: an integer 4 and the string "4" give
            // the same text, but 4:int and 4:text.
            const char* type = std::holds_alternative<std::string>(value)    ? "text"
                               : std::holds_alternative<std::int64_t>(value) ? "int"
                               : std::holds_alternative<bool>(value)         ? "bool"
                                                                             : "double";
            text += key + "=" + AnalyticsValueText(value) + ":" + type + " ";
        }
        text.back() = '}';
        return text;
    }
    // Throws before writing, so a failed send leaves no line in the journal. Initialize and
    // IsReady do not pass through here and keep working while throws is set.
    void Note(const std::string& what) {
        if (throws) throw std::runtime_error(m_name + " is down");
        m_journal.push_back(m_name + " " + what);
    }

    std::string m_name;
    std::vector<std::string>& m_journal;
    bool m_ready = false;
    std::function<void(bool, const std::string&)> m_pending;
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    // The fakes go in as engine, Flurry, Facebook, Firebase, which is also the order the tests
    // expect in the journal.
    void SetUp() override {
        PlayerPrefsUtil::SetStore(&prefs);
        Log::SetSink([this](LogLevel level, std::string_view line) {
            // Errors land in both lists. The view is copied into a string because the text behind
            // it need not outlive the call.
            if (level == LogLevel::Error) errors.emplace_back(line);
            lines.emplace_back(line);
        });
        host.deviceUniqueId = "abc";
        AnalyticsManager::SetServices({&engineSdk, &flurry, &facebook, &firebase, &host});
    }
    // The manager goes first and gets a frame while its services, log sink and store are still
    // installed; only then are they taken away. CheckInstance is asked first because Instance()
    // would create a manager just to destroy it.
    void TearDown() override {
        if (AnalyticsManager::CheckInstance()) AnalyticsManager::Instance().Destroy();
        engine.Tick(0.01f);
        AnalyticsManager::SetServices({});
        Log::SetSink({});
        PlayerPrefsUtil::SetStore(nullptr);
    }
    // A fresh start of the game on the same preferences.
    AnalyticsManager& Restart() {
        if (AnalyticsManager::CheckInstance()) AnalyticsManager::Instance().Destroy();
        engine.Tick(0.01f);
        // Cleared between the old manager's end and the new one's start, so start-up events such
        // as FirstOpen stay visible. The errors and lines lists are not cleared and run on across
        // restarts.
        journal.clear();
        return AnalyticsManager::Instance();
    }

    // Members are destroyed in reverse order, so the engine goes last. The journal has to stay
    // above the fakes, which hold a reference to it.
    Engine engine;
    MemoryPreferenceStore prefs;
    HeadlessHost host;
    std::vector<std::string> journal;
    std::vector<std::string> errors;
    std::vector<std::string> lines; // every level
    FakeSdk engineSdk{"engine", journal}, flurry{"flurry", journal}, facebook{"facebook", journal},
        firebase{"firebase", journal};
};

} // namespace

// Flurry starts to throw only after Restart, so the start itself runs with four working services.
// The expected lists then lack a Flurry line, while Facebook and Firebase, which come after it,
// must still be served.
TEST_F(AnalyticsManagerTest, EveryFormReachesTheAdaptersInOrderPastOneThatThrows) {
    AnalyticsManager& analytics = Restart();
    flurry.throws = true;
    struct Case {
        std::function<void()> send;
        std::vector<std::string> received;
        bool flurryTakesPart = true; // Flurry has no achievements or retention events
    };
    // A single string parameter travels under the key "param". Firebase gets numbers and booleans
    // as text, so level=4:int for the engine is level=4:text there. The engine's service has no
    // line for user properties, achievements or the retention event.
    const std::vector<Case> cases = {
        {[&] { analytics.SendEvent(AnalyticsEvents::GuideEnd); },
         {"engine GuideEnd", "facebook GuideEnd", "firebase GuideEnd"}},
        {[&] { analytics.SendEvent(AnalyticsEvents::LoadLevel, "12"); },
         {"engine LoadLevel {param=12:text}", "facebook LoadLevel {param=12:text}",
          "firebase LoadLevel {param=12:text}"}},
        {[&] {
             analytics.SendEvent(
                 AnalyticsEvents::ShowSuccessPanel,
                 AnalyticsParams{{"level", std::int64_t{4}}, {"star", std::int64_t{2}}, {"ad", true}});
         },
         {"engine ShowSuccessPanel {level=4:int star=2:int ad=True:bool}",
          "facebook ShowSuccessPanel {level=4:int star=2:int ad=True:bool}",
          "firebase ShowSuccessPanel {level=4:text star=2:text ad=True:text}"}},
        {[&] {
             // This form names the event by a string instead of an enumerator.
             analytics.SendEvent(std::string("Custom"), AnalyticsParams{{"k", 2.5}});
         },
         {"engine Custom {k=2.5:double}", "facebook Custom {k=2.5:double}", "firebase Custom {k=2.5:text}"}},
        {[&] { analytics.UserProperty(AnalyticsEvents::CampaignFrom, "Organic"); },
         {"facebook property CampaignFrom=Organic", "firebase property CampaignFrom=Organic"}},
        {[&] { analytics.SendUnlockAchievementEvent("ten"); },
         {"facebook fb_mobile_achievement_unlocked {fb_description=ten:text}", "firebase standard0 ten"},
         false},
        {[&] { analytics.SendOneDayRetain(); }, {"facebook fb_mobile_search"}, false},
    };
    for (const Case& c : cases) {
        journal.clear();
        errors.clear();
        c.send();
        EXPECT_EQ(journal, c.received);
        // Flurry would throw if it were called here, so an empty error list proves it was left
        // out, not that it failed quietly.
        if (!c.flurryTakesPart) {
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << "the one failing adapter says so once";
        EXPECT_NE(errors[0].find("flurry is down"), std::string::npos) << errors[0];
    }
    // The same adapter, working again, gets the next event with its parameters as text.
    flurry.throws = false;
    // Index 1 is the second service in line, after the engine's at index 0. The recent-events list
    // keeps the single parameter in its own field, here "13".
    journal.clear();
    analytics.SendEvent(AnalyticsEvents::LoadLevel, "13");
    EXPECT_EQ(journal[1], "flurry LoadLevel {param=13:text}");
    EXPECT_EQ(analytics.RecentEvents().back(), (AnalyticsManager::SentEvent{"LoadLevel", "13"}));
}

// Facebook and Firebase hold back their Initialize answer, so on the first start FirstOpen reaches
// only the other two. The stored flag is set to 1 all the same.
TEST_F(AnalyticsManagerTest, FirstOpenOncePerInstallAndAdaptersNotReadyDropEvents) {
    facebook.answersAtOnce = false;
    firebase.answersAtOnce = false;
    AnalyticsManager& first = Restart();
    EXPECT_EQ(journal, (std::vector<std::string>{"engine FirstOpen", "flurry FirstOpen"}));
    EXPECT_EQ(prefs.GetInt(AnalyticsManager::FirstOpenKey, 0), 1);

    journal.clear();
    first.SendEvent(AnalyticsEvents::TipButtonClick);
    EXPECT_EQ(journal, (std::vector<std::string>{"engine TipButtonClick", "flurry TipButtonClick"}));

    facebook.Answer(true);
    firebase.Answer(true);
    // Cleared after the answers, so whatever the two adapters write on becoming ready does not
    // count; the comparison covers the next event alone.
    journal.clear();
    first.SendEvent(AnalyticsEvents::TipButtonClick);
    EXPECT_EQ(journal, (std::vector<std::string>{"engine TipButtonClick", "flurry TipButtonClick",
                                                 "facebook TipButtonClick", "firebase TipButtonClick"}));

    // All four now answer at once, so a missing FirstOpen can only come from the stored flag, not
    // from an adapter that is not ready.
    facebook.answersAtOnce = firebase.answersAtOnce = true;
    Restart();
    for (const std::string& line : journal)
        EXPECT_EQ(line.find("FirstOpen"), std::string::npos) << line;
}

// The id is the digest of the device id "abc" from SetUp, stored under "UserID" and handed to
// Firebase during the start.
TEST_F(AnalyticsManagerTest, UserIdIsTheDeviceDigestMadeOncePerInstall) {
    AnalyticsManager& analytics = Restart();
    const std::string id = Util::Get16Md5Str("abc");
    EXPECT_EQ(analytics.AnalyticsUserId(), id);
    EXPECT_EQ(prefs.GetString("UserID", ""), id);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "firebase userId " + id), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "firebase property sign_up_method=Google"),
              journal.end());

    // A digest made again would now differ, so getting the old id back shows that the stored one
    // is used.
    host.deviceUniqueId = "another device";
    EXPECT_EQ(Restart().AnalyticsUserId(), id) << "kept, not made again";
    // Guards the loop, which would pass on an empty list. The lines cover both starts.
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(id), std::string::npos) << "the id stays out of the log: " << line;
}

// Answer(false) runs the waiting callback but leaves IsReady false, so Firebase gets neither the
// event nor the property.
TEST_F(AnalyticsManagerTest, FailedDependencyCheckLeavesFirebaseSilent) {
    firebase.answersAtOnce = false;
    AnalyticsManager& analytics = Restart();
    firebase.Answer(false);
    journal.clear();
    analytics.SendEvent(AnalyticsEvents::GuideStep1);
    analytics.UserProperty(AnalyticsEvents::install_site, "x");
    EXPECT_EQ(journal, (std::vector<std::string>{"engine GuideStep1", "flurry GuideStep1",
                                                 "facebook GuideStep1", "flurry property install_site=x",
                                                 "facebook property install_site=x"}));
    // The message comes from the failed answer, and the later sends must add no error after it,
    // since the last entry is read. The assertion stops the test before back() on an empty list.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Could not resolve all Firebase dependencies: UnavailableOther"),
              std::string::npos);
}

TEST_F(AnalyticsManagerTest, DeepLinkQueryIsReportedToEveryAdapter) {
    facebook.deepLink = "plumvale://open?campaign=winter&src=ad";
    Restart();
    const std::string expected = "FacebookDeepLink {campaign=winter:text src=ad:text}";
    // Reported while the adapters start: the engine's service, Flurry and Facebook already listen.
    const auto& recent = AnalyticsManager::Instance().RecentEvents();
    // The query arrives as two named parameters and the single-parameter field stays empty. The
    // search below does not depend on where the event sits among the other start-up events.
    const AnalyticsManager::SentEvent link{
        "FacebookDeepLink", std::nullopt, {{"campaign", "winter"}, {"src", "ad"}}};
    EXPECT_NE(std::find(recent.begin(), recent.end(), link), recent.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "facebook " + expected), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "engine " + expected), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "flurry " + expected), journal.end());
}

// The listener has to be registered although Facebook never answered Initialize. Hiding the game
// sets the time scale to 0, showing it again restores 1.
TEST_F(AnalyticsManagerTest, FacebookScreensHoldGameTime) {
    facebook.answersAtOnce = false;
    Restart();
    ASSERT_TRUE(facebook.visibility);
    facebook.visibility(false);
    EXPECT_EQ(engine.GetClock().TimeScale(), 0.0f);
    facebook.visibility(true);
    EXPECT_EQ(engine.GetClock().TimeScale(), 1.0f);
}

TEST(FacebookPlatform, UrlParameters) {
    struct Case {
        std::string url;
        AnalyticsParams parameters;
    };
    // A piece without exactly one "=" is dropped: "b" and "a=1=2" vanish, while "b=" stays with an
    // empty value. Escapes such as %20 are not decoded. A second "?" or a repeated key empties the
    // whole result, not just that piece.
    const std::vector<Case> cases = {
        {"https://x.example/p?a=1&b&c=3", {{"a", "1"}, {"c", "3"}}},
        {"https://x.example/p?a=%20x&b=2", {{"a", "%20x"}, {"b", "2"}}},
        {"https://x.example/p", {}},
        {"https://x.example/p?a=1?b=2", {}},
        {"https://x.example/p?a=1=2&b=", {{"b", ""}}},
        {"https://x.example/p?a=1&a=2", {}},
        {"https://x.example/p?", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FacebookPlatform::GetUrlParameters(c.url), c.parameters) << c.url;
}

TEST(AnalyticsEvents, NamesAreTheMembersOwnAtTheirNumbers) {
    // The table pins names to numbers, so moving an enumerator breaks it. Numbers outside the
    // range, 79 and -1, must give an empty string and not null. The spelling is part of the
    // expected text.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "kochava_campaign"},
        {7, "InstallSite"},
        {15, "FirstOpen"},
        {40, "LoadLevel"},
        {70, "CampaignFrom"},
        {71, "TurnTable_Show"},
        {77, "Click_DailyReard_Collect"},
        {78, "Click_DailyReard_Gift"},
        {79, ""},
        {-1, ""},
    };
    for (const auto& [number, name] : cases)
        EXPECT_STREQ(AnalyticsEventName(static_cast<AnalyticsEvents>(number)), name.c_str()) << number;
    EXPECT_STREQ(AnalyticsEventName(AnalyticsEvents::Click_DailyReard_Gift), "Click_DailyReard_Gift");
}
