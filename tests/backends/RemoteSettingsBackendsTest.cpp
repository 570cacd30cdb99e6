// The remote-settings backends (the bundled file, the tuning server through a scripted HttpClient)
// and the libcurl client against a real server on the loopback address.

#include "backends/curl/CurlHttpClient.h"
#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/offline/BundledRemoteSettings.h"
#include "backends/offline/HttpRemoteSettings.h"
#include "engine/res/Resources.h"
#include "engine/time/MainThreadQueue.h"

#include "backends/LogCapture.h"
#include "backends/ScriptedHttpClient.h"
#include "backends/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace pv;

namespace {

// What one fetch told its listeners, in the order they were told.
struct Heard {
    std::vector<std::string> order;
    std::vector<RemoteSettingsCompletion> completions;

    // The listeners keep this object's address, so it must stay in place for as long as the
    // service can still answer.
    void Listen(RemoteSettingsService& service) {
        service.AddUpdatedListener([this] { order.emplace_back("updated"); });
        service.AddCompletedListener([this](const RemoteSettingsCompletion& c) {
            order.emplace_back("completed");
            completions.push_back(c);
        });
    }
};

using test::ScriptedHttpClient;

constexpr const char* kUrl = "https://tuning.plumvale.test/settings.json";

// A successful answer: status 200, the given body and an empty error text.
HttpResponse Ok(std::string text) {
    return HttpResponse{200, std::move(text), {}};
}

TEST(HttpRemoteSettings, ReadsEachValueOnlyAsItsOwnType) {
    ScriptedHttpClient http;
    HttpRemoteSettings settings(http, kUrl);
    Heard heard;
    heard.Listen(settings);
    settings.ForceUpdate();
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].url, kUrl);
    // The scripted client holds the request until Answer is called, so the test decides when the
    // fetch ends.
    EXPECT_TRUE(heard.order.empty()) << "nothing may be heard before the answer";

    http.Answer(Ok(R"({"int": 7, "negative": -3, "huge": 3000000000, "whole": 600.0, "half": 0.5,
                       "on": true, "text": "12", "list": [1], "nothing": null})"));
    EXPECT_EQ(heard.order, (std::vector<std::string>{"updated", "completed"}));
    ASSERT_EQ(heard.completions.size(), 1u);
    EXPECT_TRUE(heard.completions[0].updatedFromServer);
    EXPECT_TRUE(heard.completions[0].settingsChanged);
    EXPECT_EQ(heard.completions[0].serverResponse, 200);
    EXPECT_EQ(heard.completions[0].failure, "");

    struct Case {
        const char* key;
        bool present;
        int asInt;     // read with default -1
        float asFloat; // read with default -1
    };
    // 3000000000 is above INT_MAX (2147483647), so GetInt gives its default while GetFloat gives
    // 3e9. 600.0 has no fraction and reads as the int 600, but 0.5 does not read as an int. Lists
    // and nulls are not kept, so HasKey is false for them.
    const Case cases[] = {
        {"int", true, 7, 7.0f},       {"negative", true, -3, -3.0f}, {"huge", true, -1, 3e9f},
        {"whole", true, 600, 600.0f}, {"half", true, -1, 0.5f},      {"on", true, -1, -1.0f},
        {"text", true, -1, -1.0f},    {"list", false, -1, -1.0f},    {"nothing", false, -1, -1.0f},
        {"absent", false, -1, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings.HasKey(c.key), c.present);
        EXPECT_EQ(settings.GetInt(c.key, -1), c.asInt);
        EXPECT_FLOAT_EQ(settings.GetFloat(c.key, -1.0f), c.asFloat);
    }
    EXPECT_EQ(settings.GetInt("absent"), 0) << "without a default a missing key reads 0";
    EXPECT_TRUE(settings.GetBool("on"));
    // Asking with both defaults shows that the default itself comes back; a number converted to a
    // bool would answer the same both times.
    EXPECT_TRUE(settings.GetBool("int", true)) << "a number is no bool";
    EXPECT_FALSE(settings.GetBool("int", false));
    EXPECT_EQ(settings.GetString("text"), "12");
    EXPECT_EQ(settings.GetString("int", "none"), "none");

    // The same answer again changes nothing, and the service says so.
    settings.ForceUpdate();
    // The keys "list" and "nothing" are left out here; they were not kept the first time either,
    // so the values held compare equal.
    http.Answer(Ok(R"({"int": 7, "negative": -3, "huge": 3000000000, "whole": 600.0, "half": 0.5,
                       "on": true, "text": "12"})"));
    ASSERT_EQ(heard.completions.size(), 2u);
    EXPECT_FALSE(heard.completions[1].settingsChanged);
}

TEST(HttpRemoteSettings, FailedFetchKeepsTheValuesHeldAndSaysWhy) {
    struct Case {
        const char* name;
        HttpResponse response;
        int serverResponse;
        const char* reason;
    };
    // The 503 body is a valid object with TurnTableState 0, and the last case puts a good
    // TurnTableState 0 ahead of the bad number. The value 1 must survive both, so neither an error
    // body nor part of a broken answer may be applied.
    const Case cases[] = {
        {"unreachable", {0, {}, "Couldn't connect to server"}, 0, "unreachable: Couldn't connect to server"},
        {"error status", {503, R"({"TurnTableState": 0})", {}}, 503, "HTTP 503"},
        {"malformed", Ok(R"({"TurnTableState": 1,)"), 200, "malformed JSON"},
        {"not an object", Ok("[1, 2]"), 200, "expected a JSON object"},
        {"empty body", Ok(""), 200, "malformed JSON"},
        // A number no double holds is the parser's out_of_range, not its parse_error.
        {"number out of range", Ok(R"({"FailRate4": 1e999})"), 200, "malformed JSON"},
        {"negative number out of range", Ok(R"({"TurnTableState": 0, "LevelUp5": -1e400})"), 200,
         "malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHttpClient http;
        HttpRemoteSettings settings(http, kUrl);
        settings.ForceUpdate();
        // Gives the service a value to keep. The listeners are added only afterwards, so they hear
        // the failing fetch and not this one.
        http.Answer(Ok(R"({"TurnTableState": 1})"));

        Heard heard;
        heard.Listen(settings);
        settings.ForceUpdate();
        http.Answer(c.response);
        // A failed fetch reports its completion but no update.
        EXPECT_EQ(heard.order, (std::vector<std::string>{"completed"}));
        ASSERT_EQ(heard.completions.size(), 1u);
        EXPECT_FALSE(heard.completions[0].updatedFromServer);
        EXPECT_FALSE(heard.completions[0].settingsChanged);
        EXPECT_EQ(heard.completions[0].serverResponse, c.serverResponse);
        EXPECT_NE(heard.completions[0].failure.find(c.reason), std::string::npos)
            << heard.completions[0].failure;
        EXPECT_EQ(settings.GetInt("TurnTableState"), 1);
        EXPECT_FALSE(settings.Fetching()) << "a failed fetch must not block the next one";
    }
}

TEST(HttpRemoteSettings, MalformedAnswerIsNotQuotedInTheReason) {
    ScriptedHttpClient http;
    HttpRemoteSettings settings(http, kUrl);
    Heard heard;
    heard.Listen(settings);
    settings.ForceUpdate();
    // Parsing stops at the bare word nope, the piece a parser's own message would tend to quote;
    // the key stands for content that must not reach a log through the failure text.
    http.Answer(Ok(R"({"secret-token-abc": nope})"));
    ASSERT_EQ(heard.completions.size(), 1u);
    EXPECT_EQ(heard.completions[0].failure.find("nope"), std::string::npos) << heard.completions[0].failure;
    EXPECT_EQ(heard.completions[0].failure.find("secret"), std::string::npos);
}

TEST(HttpRemoteSettings, OneFetchAtATimeAndNoneOutlivesTheService) {
    ScriptedHttpClient http;
    {
        HttpRemoteSettings settings(http, kUrl);
        settings.ForceUpdate();
        // A second call while the first request is still open sends nothing, hence the single
        // request counted below.
        settings.ForceUpdate();
        EXPECT_EQ(http.requests.size(), 1u);
    }
    // Destroying the service cancels its open request, so the client has no callback left that
    // leads to a dead object.
    EXPECT_EQ(http.cancelled, (std::vector<HttpRequestId>{http.requests.at(0).id}));
}

TEST(HttpRemoteSettings, RemovedListenerIsNotCalled) {
    ScriptedHttpClient http;
    HttpRemoteSettings settings(http, kUrl);
    int updates = 0;
    int completions = 0;
    const auto updated = settings.AddUpdatedListener([&] { ++updates; });
    const auto completed =
        settings.AddCompletedListener([&](const RemoteSettingsCompletion&) { ++completions; });
    // Both kinds of listener are removed through the same method, by the handle their Add method
    // returned.
    settings.RemoveListener(updated);
    settings.RemoveListener(completed);
    settings.ForceUpdate();
    http.Answer(Ok(R"({"a": 1})"));
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completions, 0);
    // The values are taken over whether or not anyone listens.
    EXPECT_EQ(settings.GetInt("a"), 1);
}

TEST(HttpRemoteSettings, AddressThatIsNotHttpsIsRefusedOnALaterFrame) {
    for (const char* url :
         {"http://tuning.plumvale.test/settings.json", "file:///etc/passwd", "", "https://"}) {
        SCOPED_TRACE(url);
        ScriptedHttpClient http;
        MainThreadQueue queue;
        HttpRemoteSettings settings(http, url, &queue);
        Heard heard;
        heard.Listen(settings);
        settings.ForceUpdate();
        EXPECT_TRUE(http.requests.empty());
        EXPECT_TRUE(heard.order.empty());
        // The refusal is posted to the queue and not reported inside ForceUpdate, so callers meet
        // a bad address in the same order as a real answer: call first, completion later.
        queue.Drain();
        ASSERT_EQ(heard.completions.size(), 1u);
        EXPECT_NE(heard.completions[0].failure.find("https"), std::string::npos);
        EXPECT_EQ(heard.order, (std::vector<std::string>{"completed"}));
    }
    // The scheme's case does not matter.
    ScriptedHttpClient http;
    HttpRemoteSettings settings(http, "HTTPS://tuning.plumvale.test/s");
    settings.ForceUpdate();
    EXPECT_EQ(http.requests.size(), 1u);
}

// --- the bundled file ---

struct BundledCase {
    const char* key;
    int asInt; // read with default -7: the failure rates are no whole numbers
    float asFloat;
};

TEST(BundledRemoteSettings, ShippedFileTurnsTheWheelAndTheGiftOnAndHoldsEveryTunedKey) {
    // Reads the assets of the source tree, so a change to a tuned value in the shipped settings
    // has to be made in the table below too.
    DirectoryResourceFiles files(std::filesystem::path(PV_SOURCE_DIR) / "assets");
    Resources resources(files);
    MainThreadQueue queue;
    BundledRemoteSettings settings(resources, &queue);
    Heard heard;
    heard.Listen(settings);
    settings.ForceUpdate();
    EXPECT_TRUE(heard.order.empty()) << "the answer comes on a later frame";
    queue.Drain();
    EXPECT_EQ(heard.order, (std::vector<std::string>{"updated", "completed"}));
    ASSERT_EQ(heard.completions.size(), 1u);
    EXPECT_TRUE(heard.completions[0].updatedFromServer);
    // No server is asked, yet the bundled answer reports 200, so a listener can treat both
    // services alike.
    EXPECT_EQ(heard.completions[0].serverResponse, 200);

    // -7 is none of the shipped values, so a key that is missing can't pass for one that holds 0.
    // The failure rates expect -7 from GetInt because 0.3 and 0.4 are not whole.
    const BundledCase cases[] = {
        {"InterstitalAdStartLevel", 0, 0},
        {"InterstitalAdStep", 0, 0},
        {"TurnTableState", 1, 1},
        {"DailyRewardState", 1, 1},
        {"TurnTableTimeCount", 600, 600},
        {"FailRate4", -7, 0.3f},
        {"FailRate5", -7, 0.3f},
        {"FailRate6", -7, 0.4f},
        {"LevelUp5", 10, 10},
        {"LevelUp6", 50, 50},
        {"LevelUp7", 90, 90},
        {"LevelUpDelayStep", 3, 3},
        {"FailRateLevelCount", 15, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(settings.HasKey(c.key));
        EXPECT_EQ(settings.GetInt(c.key, -7), c.asInt);
        EXPECT_FLOAT_EQ(settings.GetFloat(c.key, -7.0f), c.asFloat);
    }
}

TEST(BundledRemoteSettings, MissingOrMalformedFileChangesNothingAndSaysWhy) {
    struct Case {
        const char* name;
        // No value means that no file is written at all, which is a different case from a file
        // with bad content.
        std::optional<std::string> content;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "missing"},
        {"malformed", std::string(R"({"TurnTableState": )"), "malformed JSON"},
        {"not an object", std::string("\"on\""), "expected a JSON object"},
        {"number out of range", std::string(R"({"TurnTableState": 1, "FailRate4": 1e999})"),
         "malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder root;
        std::filesystem::create_directories(root.Path() / "config");
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the settings are fetched.
        if (c.content) std::ofstream(root.Path() / "config" / "remote-settings.json") << *c.content;
        DirectoryResourceFiles files(root.Path());
        Resources resources(files);
        MainThreadQueue queue;
        BundledRemoteSettings settings(resources, &queue);
        Heard heard;
        heard.Listen(settings);
        test::LogCapture quiet; // the missing resource writes its own line
        settings.ForceUpdate();
        queue.Drain();
        EXPECT_EQ(heard.order, (std::vector<std::string>{"completed"}));
        ASSERT_EQ(heard.completions.size(), 1u);
        EXPECT_FALSE(heard.completions[0].updatedFromServer);
        EXPECT_NE(heard.completions[0].failure.find(c.reason), std::string::npos)
            << heard.completions[0].failure;
        // The out-of-range case has a good TurnTableState before the bad number, so this also
        // shows that a broken file is not applied in part.
        EXPECT_FALSE(settings.HasKey("TurnTableState"));
    }
}

TEST(BundledRemoteSettings, DestroyedBeforeTheAnswerAnswersNobody) {
    DirectoryResourceFiles files(std::filesystem::path(PV_SOURCE_DIR) / "assets");
    Resources resources(files);
    MainThreadQueue queue;
    int heard = 0;
    {
        // The inner scope ends the service while its answer is still queued. The queue lives
        // outside it, so the Drain below runs what was posted after the service is gone.
        BundledRemoteSettings settings(resources, &queue);
        settings.AddCompletedListener([&](const RemoteSettingsCompletion&) { ++heard; });
        settings.ForceUpdate();
    }
    queue.Drain();
    EXPECT_EQ(heard, 0);
}

// --- the libcurl client against a loopback server ---

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Registers every route before the serving thread starts, and binds the port on the test's own
    // thread so that Url knows the number before a test body runs.
    void SetUp() override {
        m_server.Get("/settings", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"TurnTableState": 1})", "application/json");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        m_server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            // Echo what the server decoded, so the test sees the fields as a real server would.
            std::string echo = req.get_header_value("Content-Type") + "\n";
            for (const char* name : {"adid", "attr", "empty"})
                echo += std::string(name) + "=" + req.get_param_value(name) + "\n";
            res.set_content(echo, "text/plain");
        });
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(m_slowMutex);
            // Holds the answer until Release, or for three seconds at most so that a forgotten
            // request can't block the server for good. That is well beyond the 300 ms limit the
            // timeout test sets.
            m_slowReleased.wait_for(lock, std::chrono::seconds(3), [this] { return m_release; });
            res.set_content("late", "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    // Release comes first so that a handler waiting in /slow wakes at once and doesn't hold up the
    // shutdown. GoogleTest runs TearDown even when SetUp failed, so the thread may never have
    // started; hence the joinable check.
    void TearDown() override {
        Release();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    void Release() {
        {
            std::lock_guard lock(m_slowMutex);
            // Set under the mutex so that a handler between testing the flag and going to sleep
            // can't miss the wake-up. The flag stays set, so a later /slow request returns at
            // once.
            m_release = true;
        }
        m_slowReleased.notify_all();
    }

    // The frame loop's part: runs what the worker posted until `done` holds (bounded).
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Callbacks run here, on the test's thread, so they can write to the test's locals
            // without a lock.
            queue.Drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Running out of time gives false, so the caller's ASSERT fails instead of the test
        // hanging.
        return false;
    }

    // Waits, without running it, for a result the worker hands to the main thread (bounded).
    bool WaitUntilPosted() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Watches the queue without draining it, so the callback stays pending for the caller to
        // cancel. Whatever is already in the queue also ends the wait, so it has to be empty
        // beforehand.
        while (queue.Pending() == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    CurlHttpClientOptions Options() {
        CurlHttpClientOptions options;
        options.queue = &queue;
        options.connectTimeout = std::chrono::milliseconds(2000);
        // Shorter than the ten seconds PumpUntil waits, so a request that times out still delivers
        // its failure within the pump.
        options.totalTimeout = std::chrono::milliseconds(5000);
        return options;
    }

    // Clients keep a pointer to this queue; they are locals of the test bodies and so are gone
    // before the fixture destroys it.
    MainThreadQueue queue;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_slowMutex;
    std::condition_variable m_slowReleased;
    // Guarded by m_slowMutex, as server threads read it while the test's thread sets it.
    bool m_release = false;
};

TEST_F(CurlHttpClientTest, GetAnswersOnTheMainThreadLater) {
    CurlHttpClient http(Options());
    std::optional<HttpResponse> got;
    std::thread::id ranOn;
    const auto id = http.Get(Url("/settings"), [&](const HttpResponse& r) {
        got = r;
        ranOn = std::this_thread::get_id();
    });
    EXPECT_NE(id, 0u);
    // Holds however fast the server is: a finished result waits in the queue until PumpUntil
    // drains it.
    EXPECT_FALSE(got) << "never inside Get";
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(got->Succeeded());
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->text, R"({"TurnTableState": 1})");
}

TEST_F(CurlHttpClientTest, ErrorStatusCarriesItsBodyAndCountsAsFailure) {
    CurlHttpClient http(Options());
    std::optional<HttpResponse> got;
    http.Get(Url("/missing"), [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->status, 404);
    EXPECT_EQ(got->text, "no such page");
    // The error text is for requests that got no usable answer. An HTTP error status is a complete
    // answer, so it keeps its body and leaves the error empty, yet does not count as success.
    EXPECT_TRUE(got->error.empty());
    EXPECT_FALSE(got->Succeeded());
}

TEST_F(CurlHttpClientTest, FormPostArrivesDecodedAsTheServerReadsIt) {
    CurlHttpClient http(Options());
    std::optional<HttpResponse> got;
    // The values contain the characters that form encoding itself uses: an unescaped & or = would
    // split the field, and a bare + would arrive as a space. The empty field must still be sent.
    const HttpForm form = {{"adid", "a b&c=d+e%"}, {"attr", "caf\xC3\xA9 \xE2\x9C\x93"}, {"empty", ""}};
    http.PostForm(Url("/form"), form, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->Succeeded()) << got->error;
    EXPECT_EQ(got->text, "application/x-www-form-urlencoded\n"
                         "adid=a b&c=d+e%\n"
                         "attr=caf\xC3\xA9 \xE2\x9C\x93\n"
                         "empty=\n");
    // A space becomes %20 and not +, while ~ . - and _ go through unescaped.
    EXPECT_EQ(CurlHttpClient::EncodeForm({{"a b", "1&2"}, {"k", "~.-_"}}), "a%20b=1%262&k=~.-_");
}

TEST_F(CurlHttpClientTest, FailuresAnswerWithAReasonAndNoStatus) {
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        httplib::Server probe;
        closedPort = probe.bind_to_any_port("127.0.0.1");
    }
    ASSERT_GT(closedPort, 0);
    auto options = Options();
    // Far below the three seconds /slow may take, so that request ends by timeout while the server
    // is still holding it.
    options.totalTimeout = std::chrono::milliseconds(300);
    CurlHttpClient http(options);
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/settings", // refused
        Url("/slow"),                                                   // too slow
        "file:///etc/hostname",                                         // not a web address
        "not a url",
    };
    // One slot for each address, since the answers may come in any order; each callback copies its
    // index i.
    std::vector<std::optional<HttpResponse>> got(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i)
        http.Get(urls[i], [&got, i](const HttpResponse& r) { got[i] = r; });
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& g : got)
            if (!g) return false;
        return true;
    }));
    for (std::size_t i = 0; i < urls.size(); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(got[i]->status, 0);
        EXPECT_FALSE(got[i]->error.empty());
        EXPECT_TRUE(got[i]->text.empty());
        EXPECT_FALSE(got[i]->Succeeded());
    }
    // Index 1 is the /slow address, so this check depends on the order of the list above.
    EXPECT_NE(got[1]->error.find("Timeout"), std::string::npos) << got[1]->error;
}

TEST_F(CurlHttpClientTest, OversizedAnswerIsCutOffAsAFailure) {
    auto options = Options();
    // The body of /settings is 21 bytes, so it passes the limit; the part already received must
    // not be handed over as text.
    options.maxResponseBytes = 8;
    CurlHttpClient http(options);
    std::optional<HttpResponse> got;
    http.Get(Url("/settings"), [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->Succeeded());
    EXPECT_TRUE(got->text.empty());
    EXPECT_NE(got->error.find("larger than 8 bytes"), std::string::npos) << got->error;
}

// A self-signed certificate for the address 127.0.0.1, made afresh for each run.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() {
        // The key length is a variadic argument that OpenSSL reads as a size_t, so a plain int
        // literal would not match.
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(2048));
        cert = X509_new();
        // Leaves signed_ false, which Valid reports; the destructor's free functions accept null.
        if (!key || !cert) return;
        // The version field counts from zero, so 2 means X.509 version 3, which the extensions
        // below need.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Offsets in seconds from now: valid from a minute ago, so a small clock difference
        // doesn't matter, until an hour ahead.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        // This is the certificate's own name object and not a copy, so the entry added next goes
        // straight into the certificate.
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which is what makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        // The first extension ties the certificate to the IP address that clients compare with the
        // host in the URL; the second marks it as an authority, so the same file can serve as the
        // CA bundle.
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(cert, extension, -1);
            // X509_add_ext stores a copy, so this one still has to be freed here.
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers all the fields set above; a later change
        // would make it invalid.
        signed_ = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    // The object owns two raw pointers, so a copy would free them twice.
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;
    ~SelfSignedCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    bool Valid() const { return signed_; }
    void WritePem(const std::filesystem::path& file) const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The bytes belong to the memory BIO, so they are written out before BIO_free.
        std::ofstream(file, std::ios::binary).write(data, size);
        BIO_free(bio);
    }

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

private:
    bool signed_ = false;
};

TEST_F(CurlHttpClientTest, HttpsTrustsOnlyVerifiedCertificatesForTheirOwnHost) {
    SelfSignedCertificate identity;
    ASSERT_TRUE(identity.Valid());
    // The server gets the raw certificate and key, so identity is declared first and outlives it.
    httplib::SSLServer server(identity.cert, identity.key);
    ASSERT_TRUE(server.is_valid());
    server.Get("/settings", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    test::TempFolder folder;
    const auto caFile = folder.Path() / "ca.pem";
    identity.WritePem(caFile);

    struct Case {
        const char* name;
        bool trusted;
        std::string host;
        bool succeeds;
    };
    const Case cases[] = {
        {"unknown issuer", false, "127.0.0.1", false},
        {"trusted issuer", true, "127.0.0.1", true},
        {"trusted issuer, other host name", true, "localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto options = Options();
        if (c.trusted) options.caBundle = caFile.string();
        CurlHttpClient http(options);
        std::optional<HttpResponse> got;
        http.Get("https://" + c.host + ":" + std::to_string(port) + "/settings",
                 [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->Succeeded(), c.succeeds) << got->error;
        // The error text must be empty exactly when the request succeeds, so a rejected
        // certificate always comes with a reason.
        EXPECT_EQ(got->error.empty(), c.succeeds) << got->error;
    }
    // listen_after_bind returns only once the server is stopped, so the join has to come second.
    server.stop();
    serving.join();
}

TEST_F(CurlHttpClientTest, CancelledOrOrphanedRequestsNeverCallBack) {
    int calls = 0;
    auto count = [&](const HttpResponse&) { ++calls; };
    auto http = std::make_unique<CurlHttpClient>(Options());
    // Cancelled while the server still works on it.
    http->Cancel(http->Get(Url("/slow"), count));
    // Cancelled after its answer was handed to the main thread but before that ran.
    const auto fast = http->Get(Url("/settings"), count);
    ASSERT_TRUE(WaitUntilPosted());
    // The result is already queued, so stopping the transfer is not enough: the queued entry
    // itself must find out that its request was cancelled.
    http->Cancel(fast);
    queue.Drain();
    // Its client is gone before its answer runs.
    http->Get(Url("/settings"), count);
    // The Drain above emptied the queue, so what is pending now is the answer to this last
    // request.
    ASSERT_TRUE(WaitUntilPosted());
    // Destroys the client with its answer still queued; the Drain that follows must neither call
    // back nor touch the dead client.
    http.reset();
    queue.Drain();
    EXPECT_EQ(calls, 0);
}

} // namespace
