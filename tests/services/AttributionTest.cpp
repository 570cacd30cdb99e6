/*
 * Checks what an attribution text turns into: a stored record, Firebase user properties, events, a
 * balance switch and one post to the server. It also covers the retry of that post, the half-hour
 * session report and the consent request. Fakes stand in for the attribution SDK, the native
 * bridge and HTTP; requests pile up in a list until the test answers them by index, so each
 * attempt can be observed. SetUp installs the fakes before the first singleton is made, and
 * TearDown destroys the singletons before removing them.
 */
#include "services/KochavaAttributionHandler.h"

#include "backends/headless/HeadlessHost.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "platform/AttributionSdk.h"
#include "platform/NativeBridge.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/GDPRConsent.h"
#include "services/SessionManager.h"
#include "services/SessionRequest.h"
#include "services/Util.h"
#include "services/WebRequest.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace pv;

namespace {

class FakeAttributionSdk final : public AttributionSdk {
public:
    // The listener is dropped, so nothing arrives by itself; the tests set the text and call the
    // handler directly.
    void SetAttributionListener(std::function<void(const std::string&)>) override {}
    void Start(const std::string&) override {}
    std::string Attribution() const override { return text; }
    // Differs from the host's "headless-device" on purpose of comparison: the stored ad id is
    // expected to be the host's.
    std::string DeviceId() const override { return "sdk-device"; }
    void SendEvent(AttributionEvent event) override { events.push_back(event); }

    std::string text;
    std::vector<AttributionEvent> events;
};

// Supplies the country when the attribution text has none, as in the "unity" case, whose record
// expects "FR".
class FixedBridge final : public NativeBridge {
public:
    std::string GetCountry() override { return "FR"; }
};

// Only the user properties are of interest here; events are read from the manager's list.
class PropertySdk final : public AnalyticsSdk {
public:
    void Initialize(std::string_view, std::function<void(bool, const std::string&)> done) override {
        done(true, "Available");
    }
    bool IsReady() const override { return true; }
    void SetCollectionEnabled(bool) override {}
    void LogEvent(std::string_view, const AnalyticsParameters&) override {}
    void LogStandardEvent(AnalyticsStandardEvent, std::string_view) override {}
    void SetUserProperty(std::string_view name, std::string_view value) override {
        // A later value for the same name replaces the earlier one, so the map holds the final
        // state and not the sequence.
        properties[std::string(name)] = std::string(value);
    }
    void SetUserId(std::string_view) override {}
    void FetchDeferredDeepLink(std::function<void(const std::string&, const std::string&)> done) override {
        done("", "");
    }
    void SetGameVisibilityListener(std::function<void(bool)>) override {}

    std::map<std::string, std::string> properties;
};

// Every request answered by hand, in order.
class HandHttpClient final : public HttpClient {
public:
    struct Request {
        std::string url;
        // Empty for a Get, which is how a test tells the two kinds of request apart.
        std::optional<HttpForm> form;
        HttpCallback done;
    };
    // The id is the list size after adding, so the first request gets 1 and ids are one higher
    // than the index that Answer takes.
    HttpRequestId Get(const std::string& url, HttpCallback done) override {
        requests.push_back({url, std::nullopt, std::move(done)});
        return requests.size();
    }
    HttpRequestId PostForm(const std::string& url, const HttpForm& form, HttpCallback done) override {
        requests.push_back({url, form, std::move(done)});
        return requests.size();
    }
    void Cancel(HttpRequestId id) override { cancelled.push_back(id); }
    // Takes a list index, not a request id, and runs the callback before returning. An index with
    // no request throws out_of_range from at().
    void Answer(std::size_t index, int status, std::string text) {
        HttpResponse response;
        response.status = status;
        response.text = std::move(text);
        requests.at(index).done(response);
    }
    std::vector<Request> requests;
    std::vector<HttpRequestId> cancelled;
};

class AttributionTest : public ::testing::Test {
protected:
    // Only the Firebase slot is filled, so the properties seen come from a single adapter.
    void SetUp() override {
        PlayerPrefsUtil::SetStore(&prefs);
        Util::SetHost(&host);
        AnalyticsManager::SetServices({nullptr, nullptr, nullptr, &firebase, &host});
        KochavaAttributionHandler::SetSdk(&sdk);
        SessionManager::SetNativeBridge(&bridge);
        WebRequest::SetClient(&http);
        SessionRequest::SetServer("https://attr.example.org/");
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
        // This first Instance() starts the manager; its start-up events are dropped so that
        // Events() begins empty.
        AnalyticsManager::Instance().ClearRecentEvents();
        EventManager::Instance().RegisterEvent(EventName::UI_BALANCE_REFRESH,
                                               [this](const EventInfo&) { ++balanceRefreshes; });
    }
    // Singletons go while the store, client and SDK are still installed, then one frame runs, then
    // the settings are reset. The consent object is abandoned instead of destroyed.
    void TearDown() override {
        if (SessionRequest::CheckInstance()) SessionRequest::Instance().Destroy();
        GDPRConsent::Instance().Abandon();
        GDPRConsent::SetServer({});
        if (PlayerDataModule::CheckInstance()) PlayerDataModule::Instance().Destroy();
        if (AnalyticsManager::CheckInstance()) AnalyticsManager::Instance().Destroy();
        if (EventManager::CheckInstance()) EventManager::Instance().Destroy();
        engine.Tick(0.01f);
        // The session test installs a clock that refers to one of its local variables, so it must
        // not stay for the next test.
        SessionManager::SetClock(nullptr);
        Log::SetSink({});
        WebRequest::SetClient(nullptr);
        SessionRequest::SetServer({});
        SessionManager::SetNativeBridge(nullptr);
        KochavaAttributionHandler::SetSdk(nullptr);
        AnalyticsManager::SetServices({});
        Util::SetHost(nullptr);
        PlayerPrefsUtil::SetStore(nullptr);
    }

    // Flattens an event to its name, then the bare single parameter, then the named ones.
    // "CampaignLevel 12" therefore has a single parameter, while "Campaign param=unity" has one
    // named "param".
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& e : AnalyticsManager::Instance().RecentEvents()) {
            std::string text = e.Name;
            if (e.Param) text += " " + *e.Param;
            for (const auto& [k, v] : e.Params)
                text += " " + k + "=" + AnalyticsValueText(v);
            names.push_back(text);
        }
        return names;
    }

    // Declared first and so destroyed last, after the stores and fakes below.
    Engine engine;
    MemoryPreferenceStore prefs;
    HeadlessHost host;
    PropertySdk firebase;
    FakeAttributionSdk sdk;
    FixedBridge bridge;
    HandHttpClient http;
    std::vector<std::string> lines;
    int balanceRefreshes = 0;
};

// Same order as the record column of the cases below, matched by index; change both together.
const char* const kRecordKeys[] = {
    SessionManager::SessionInstallNetwork,  SessionManager::SessionInstallSite,
    SessionManager::SessionCountry,         SessionManager::SessionKoCompaign,
    SessionManager::SessionInstallCreative, SessionManager::SessionCampaignIdOrAdId};

// Runs each text through the handler on emptied preferences and compares the record, properties
// and events in full, so an unexpected extra property or event fails as well.
TEST_F(AttributionTest, AttributionTextsGiveTheirRecordPropertiesAndEvents) {
    struct Case {
        const char* name;
        std::string text;
        // network, site, country, campaign, creative, campaign id; empty list: nothing stored
        std::vector<std::string> record;
        std::map<std::string, std::string> properties;
        std::vector<std::string> events;
        // When true, ShowNewBalance is stored as 1, ShowBalance as 0, and the balance refresh is
        // raised once. When false, the ShowNewBalance key must not exist at all.
        bool newBalance;
    };
    // The number is the player level set in the loop before the handler runs.
    const std::string level = "CampaignLevel 12";
    // The record keeps site_id as received, while the property may be reshaped: "s1" becomes
    // InstallSite "FB-s1", and a nested campaign_name "Winter" becomes "Google-Winter". Google
    // without that name yields "Google-Campaign" and no install_site in the event. The campaign id
    // takes ad_id 7 over adgroup_id "g" and falls back to the latter. With two codes,
    // "VELTRANOX-AC VELTRANOX-GG" gives GG, so "earlier" is not about the position in the text.
    const std::vector<Case> cases = {
        {"organic",
         R"({"date":"2026-01-02 03:04:05","country":"DE"})",
         {"Organic", "Organic", "DE", "Organic", "Organic", ""},
         {{"CampaignFrom", "Organic"},
          {"kochava_campaign", "Organic"},
          {"install_network", "Organic"},
          {"install_creative", "Organic"},
          {"install_site", "Organic"}},
         {},
         false},
        {"facebook with a campaign code",
         R"({"network":"facebook","campaign":"VELTRANOX-FB spring","site_id":"s1","creative_id":"c1","country":"US"})",
         {"facebook", "s1", "US", "VELTRANOX-FB spring", "c1", ""},
         {{"kochava_campaign", "VELTRANOX-FB spring"},
          {"install_network", "facebook"},
          {"install_creative", "c1"},
          {"InstallSite", "FB-s1"}},
         {"Campaign param=VELTRANOX-FB install_site=s1 install_network=facebook "
          "kochava_campaign=VELTRANOX-FB "
          "spring install_creative=c1",
          level},
         true},
        {"attributed, no campaign code: the network stands in",
         R"({"network":"unity","site_id":"x","campaign":"c","creative_id":"k","ad_id":7,"adgroup_id":"g"})",
         {"unity", "x", "FR", "c", "k", "7"},
         {{"kochava_campaign", "c"},
          {"install_network", "unity"},
          {"install_creative", "k"},
          {"install_site", "x"}},
         {"Campaign param=unity install_site=x install_network=unity kochava_campaign=c install_creative=k",
          level},
         false},
        {"google without a campaign name",
         R"({"network":"google","site_id":"plain","country":"US"})",
         {"google", "plain", "US", "Organic", "Organic", ""},
         {{"kochava_campaign", "Organic"},
          {"install_network", "google"},
          {"install_creative", "Organic"},
          {"install_site", "Google-Campaign"}},
         {"Campaign param=google install_network=google kochava_campaign=Organic install_creative=Organic",
          level},
         false},
        {"google with a campaign name; the earlier code of two wins",
         R"({"network":"google","site_id":"{\"campaign_name\":\"Winter\"}","campaign":"VELTRANOX-AC VELTRANOX-GG",)"
         R"("adgroup_id":"g","country":"US"})",
         {"google", R"({"campaign_name":"Winter"})", "US", "VELTRANOX-AC VELTRANOX-GG", "Organic", "g"},
         {{"kochava_campaign", "VELTRANOX-AC VELTRANOX-GG"},
          {"install_network", "google"},
          {"install_creative", "Organic"},
          {"install_site", "Google-Winter"}},
         {"Campaign param=VELTRANOX-GG install_site=Google-Winter install_network=google "
          "kochava_campaign=VELTRANOX-AC VELTRANOX-GG install_creative=Organic",
          level},
         true},
        {"not a JSON object", "[1,2]", {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one fixture, so each starts from empty stores. Destroying SessionRequest
        // matters because a new instance is what posts; the level is set after DeleteAll so that
        // it is not wiped with the rest.
        prefs.DeleteAll();
        firebase.properties.clear();
        AnalyticsManager::Instance().ClearRecentEvents();
        http.requests.clear();
        if (SessionRequest::CheckInstance()) SessionRequest::Instance().Destroy();
        balanceRefreshes = 0;
        PlayerDataModule::Instance().SetCurrentLevel(12);
        sdk.text = c.text;

        // The argument plays no part: the expected values come from the text the SDK returns.
        KochavaAttributionHandler::OnAttribution("ignored");

        EXPECT_EQ(PlayerPrefsUtil::GetString(SessionManager::SessionAdId), "headless-device");
        EXPECT_EQ(PlayerPrefsUtil::GetString(SessionManager::SessionPlatform), "Linux");
        // A text that is not an object still stores the ad id and platform above, but no record,
        // no AttrCache mark and no post.
        if (c.record.empty()) {
            for (const char* key : kRecordKeys)
                EXPECT_FALSE(PlayerPrefsUtil::Exists(key)) << key;
            EXPECT_FALSE(PlayerPrefsUtil::Exists(SessionManager::AttrCache));
            EXPECT_TRUE(http.requests.empty());
        } else {
            for (std::size_t i = 0; i < c.record.size(); ++i)
                EXPECT_EQ(PlayerPrefsUtil::GetString(kRecordKeys[i]), c.record[i]) << kRecordKeys[i];
            EXPECT_EQ(PlayerPrefsUtil::GetInt(SessionManager::AttrCache), 1);
            ASSERT_EQ(http.requests.size(), 1u);
            EXPECT_EQ(http.requests[0].url, "https://attr.example.org/r/attr/");
        }
        EXPECT_EQ(firebase.properties, c.properties);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(PlayerPrefsUtil::Exists("ShowNewBalance"), c.newBalance);
        if (c.newBalance) {
            EXPECT_EQ(PlayerPrefsUtil::GetInt("ShowNewBalance"), 1);
            // The default of 5 tells a stored 0 from a missing key.
            EXPECT_EQ(PlayerPrefsUtil::GetInt("ShowBalance", 5), 0);
        }
        EXPECT_EQ(balanceRefreshes, c.newBalance ? 1 : 0);
        // The lines pile up over the cases, so each text is also looked for in the earlier output.
        for (const auto& line : lines)
            EXPECT_EQ(line.find(c.text), std::string::npos)
                << "the attribution text reached the log: " << line;
    }
}

// Unlike a malformed text, an empty one does not even store the ad id, and creating SessionRequest
// afterwards posts nothing.
TEST_F(AttributionTest, NoAttributionStoresAndSendsNothing) {
    sdk.text.clear();
    KochavaAttributionHandler::OnAttribution("");
    SessionRequest::Instance();
    EXPECT_FALSE(PlayerPrefsUtil::Exists(SessionManager::SessionAdId));
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(Events().empty());
}

// A post counts as accepted only when status 200 comes with a non-empty body. A failed status
// leads to one more attempt; an empty 200 is final, without retry and without setting LogInstall.
TEST_F(AttributionTest, InstallPostIsAcceptedOnlyWithAnAnswerAndRetriedOnce) {
    sdk.text = R"({"network":"unity"})";
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> answers; // one per attempt
        int logInstall;
        // Null means no particular line is expected.
        const char* logLine;
    };
    // Longer than the 260 characters allowed per log line below, so logging it whole would fail
    // the check.
    const std::string longAnswer(300, 'x');
    const Case cases[] = {
        {"accepted", {{200, "ok"}}, 1, "NetMoudle LogInstall : ok"},
        {"empty answer changes nothing", {{200, ""}}, 0, nullptr},
        {"fails once, then accepted", {{500, "busy"}, {200, "ok"}}, 1, "NetMoudle LogInstall : ok"},
        {"fails twice: the error path", {{500, "busy"}, {503, "down"}}, 0, "NetError LogInstall : down"},
        {"a long answer is cut in the log", {{200, longAnswer}}, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        http.requests.clear();
        lines.clear();
        if (SessionRequest::CheckInstance()) SessionRequest::Instance().Destroy();
        SessionRequest& request = SessionRequest::Instance(); // stores the record, posts
        ASSERT_EQ(http.requests.size(), 1u);
        ASSERT_TRUE(http.requests[0].form);
        std::vector<std::string> names;
        for (const auto& [k, v] : *http.requests[0].form)
            names.push_back(k);
        // The order is checked too, and the next lines read fields by position: 1 is sid and 3 is
        // attr, which carries the attribution text unchanged.
        EXPECT_EQ(names, (std::vector<std::string>{"adid", "sid", "platform", "attr"}));
        EXPECT_EQ(http.requests[0].form->at(1).second, "com.plumvale.game");
        EXPECT_EQ(http.requests[0].form->at(3).second, sdk.text);
        // Checks before each answer that exactly one new request exists. For "fails once" the 500
        // at index 0 must bring up request 2, which then gets the 200; a third would fail the
        // count after the loop.
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            ASSERT_EQ(http.requests.size(), i + 1) << "attempt " << i;
            http.Answer(i, c.answers[i].first, c.answers[i].second);
        }
        EXPECT_EQ(http.requests.size(), c.answers.size()) << "no further attempt";
        // Nothing may remain pending after the last answer, whether it was a success or the second
        // failure.
        EXPECT_EQ(request.Pending(), nullptr);
        EXPECT_EQ(PlayerPrefsUtil::GetInt(SessionManager::LogInstall), c.logInstall);
        bool found = c.logLine == nullptr;
        for (const auto& line : lines) {
            if (c.logLine && line.find(c.logLine) != std::string::npos) found = true;
            EXPECT_LT(line.size(), 260u) << line;
        }
        EXPECT_TRUE(found) << c.logLine;
    }
    // Accepted once: a later start posts nothing.
    prefs.SetInt(SessionManager::LogInstall, 1);
    http.requests.clear();
    SessionRequest::Instance().Destroy();
    SessionRequest::Instance();
    EXPECT_TRUE(http.requests.empty());
}

// Time between a resume and the next pause is one stretch; a long enough one sends
// HalfHourDuration and an Achievement to the attribution SDK. The limit is not a plain "over
// 1800": 1800.4 s reports nothing, 1800.5 s does.
TEST_F(AttributionTest, LongStretchBoundaryAndAdvertisementPauses) {
    DateTime now = DateTime::FromUnixSeconds(1'800'000'000);
    // The clock reads the local variable by reference, so assigning to it moves time for the
    // session.
    SessionManager::SetClock([&now] { return now; });
    Node* node = Node::Create("SessionManager");
    SessionManager* session = node->AddComponent<SessionManager>();
    const auto halfHours = [&] {
        int n = 0;
        for (const auto& e : AnalyticsManager::Instance().RecentEvents())
            n += e.Name == "HalfHourDuration";
        return n;
    };
    struct Case {
        const char* name;
        double seconds;
        bool advertisement;
        int reported;
    };
    const Case cases[] = {
        {"1800.4 s", 1800.4, false, 0},
        {"1800.5 s", 1800.5, false, 1},
        {"an hour behind an advertisement", 3600, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsManager::Instance().ClearRecentEvents();
        sdk.events.clear();
        session->OnApplicationPause(false); // resume: the stretch starts
        // Set after the resume, because a resume clears the flag; set earlier it would be lost and
        // the hour would be reported.
        if (c.advertisement) session->adShow = true;
        // Adds the seconds as ticks, which keeps the fraction that separates 1800.4 from 1800.5.
        now = DateTime::FromTicks(now.Ticks() +
                                  static_cast<std::int64_t>(c.seconds * DateTime::kTicksPerSecond));
        session->OnApplicationPause(true);
        EXPECT_EQ(halfHours(), c.reported);
        // Expects as many Achievement entries as reports, so an empty list for 0.
        EXPECT_EQ(sdk.events, std::vector<AttributionEvent>(static_cast<std::size_t>(c.reported),
                                                            AttributionEvent::Achievement));
        session->OnApplicationPause(false);
        EXPECT_FALSE(session->adShow);
    }
    // The test made this node itself, and TearDown does not know of it.
    Node::Destroy(node);
}

// The answer is not read as strict JSON: "truex" still counts as true, and blanks or tabs after
// the colon are skipped. A space before the colon, a cut-off text or a missing key means no
// consent is asked for.
TEST_F(AttributionTest, ConsentAnswerTexts) {
    struct Case {
        const char* text;
        bool asks;
    };
    const Case cases[] = {
        {R"({"is_request_in_eea_or_unknown": true})", true},
        {R"({"is_request_in_eea_or_unknown":	 truex})", true},
        {R"({"is_request_in_eea_or_unknown": false})", false},
        {R"({"is_request_in_eea_or_unknown":)", false},
        {R"({"is_request_in_eea_or_unknown" : true})", false}, // no colon right after the quote
        {R"({"other": true})", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GDPRConsent::AsksConsent(c.text), c.asks) << c.text;
}

// The question stays open while the stored state is 1 or absent. Only an answer closes it, and one
// that says false closes it too.
TEST_F(AttributionTest, ConsentRequestKeepsTheQuestionOpenUntilAnswered) {
    GDPRConsent::SetServer("https://consent.example.org");
    GDPRConsent& consent = GDPRConsent::Instance();
    // Fails twice: asked again at the next start.
    consent.Request();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, "https://consent.example.org/getconfig/pubvendors");
    EXPECT_FALSE(http.requests[0].form);
    // Neither status 0 nor 500 counts as an answer. The first failure triggers the second attempt,
    // the second ends the request, and both together give a single GDPRRequestFail event.
    http.Answer(0, 0, "");
    http.Answer(1, 500, "");
    EXPECT_EQ(http.requests.size(), 2u);
    // The default of 1 makes an absent key read as still open, so this holds whether or not the
    // failure wrote anything.
    EXPECT_EQ(PlayerPrefsUtil::GetInt(GDPRConsent::kUnknownStateKey, 1), 1);
    EXPECT_EQ(Events(), std::vector<std::string>{"GDPRRequestFail"});
    // Answered: never asked again.
    AnalyticsManager::Instance().ClearRecentEvents();
    consent.Request();
    ASSERT_EQ(http.requests.size(), 3u);
    // Index 2, because the two failed attempts stay in the list. The event's parameter carries the
    // parsed answer, here "False".
    http.Answer(2, 200, R"({"is_request_in_eea_or_unknown": false})");
    EXPECT_EQ(PlayerPrefsUtil::GetInt(GDPRConsent::kUnknownStateKey, 1), 0);
    EXPECT_EQ(Events(), std::vector<std::string>{"GDPRRequestSuccess False"});
    // With the state now 0, a further call must leave the count at 3.
    consent.Request();
    EXPECT_EQ(http.requests.size(), 3u);
}

} // namespace
