/*
 * Runs the messaging wrapper on an SDK that takes its messages from a JSON file, and compares the
 * exact log lines that result. The SDK reads the file when it is built and hands its deliveries to
 * a main-thread queue; draining the queue brings them to the wrapper, which logs them. The wrapper
 * is a singleton with a settable SDK pointer, so a test sets the pointer before initialising and
 * clears it before the SDK goes out of scope. Further tests cover unreadable files and the logging
 * of finished tasks.
 */
#include "services/MessagingWrapper.h"

#include "backends/TempFolder.h"
#include "backends/offline/FilePushSdk.h"
#include "engine/base/Log.h"
#include "engine/time/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace pv {
namespace {

// Every line written while it lives, prefix and all.
class AllLines {
public:
    // The sink keeps a pointer to this object, so it must stay where it was built. The destructor
    // takes the sink out before lines is destroyed.
    AllLines() {
        Log::SetSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~AllLines() { Log::SetSink({}); }
    std::vector<std::string> lines;
};

struct PushCase {
    const char* name;
    std::optional<std::string> file;   // nullopt: the services file names none
    std::vector<std::string> expected; // the lines, in order
};

class MessagingWrapperTest : public ::testing::TestWithParam<PushCase> {};

TEST_P(MessagingWrapperTest, LogsWhatArrivesAndNeverTheToken) {
    const PushCase& c = GetParam();
    test::TempFolder folder;
    std::filesystem::path path;
    if (c.file) {
        path = folder.Path() / "push.json";
        std::ofstream(path) << *c.file;
    }
    // The queue and the log are declared outside the block below, so both outlive the SDK, and
    // lines written during the wrapper's teardown are captured too.
    MainThreadQueue queue;
    AllLines log;
    {
        FilePushSdk sdk(path, queue.GetPoster());
        // Must come before Initialization, which subscribes through this SDK. The wrapper is given
        // only a pointer; sdk stays owned by this block.
        MessagingWrapper::SetSdk(&sdk);
        MessagingWrapper::Instance().Initialization();
        EXPECT_TRUE(MessagingWrapper::Instance().Subscribed());
        // Initialization only gets the deliveries queued. They run here, on the thread that
        // drains.
        queue.Drain();
        // A second run of the queue brings nothing twice.
        queue.Drain();
        EXPECT_EQ(sdk.PendingMessages(), 0u);
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find(sdk.Token()), std::string::npos) << line;
        EXPECT_NE(sdk.Token().size(), 0u);
        // The order matters: the wrapper unsubscribes while the SDK is alive, the instance goes
        // next, and the pointer is cleared last, before sdk is destroyed at the end of the block.
        MessagingWrapper::Instance().UnInit();
        EXPECT_FALSE(MessagingWrapper::Instance().Subscribed());
        MessagingWrapper::Instance().Destroy();
        MessagingWrapper::SetSdk(nullptr);
    }
    std::vector<std::string> messages;
    // Token lines are folded into a placeholder so that the expected lists need no token text.
    // Calling rfind with position 0 matches only at the start of a line.
    for (const std::string& line : log.lines) {
        // The token line shows four characters and an ellipsis; the rest of the line is fixed.
        if (line.rfind("MessagingWrapper MessagingWrapper Received Registration Token: ", 0) == 0) {
            // size() counts bytes, so the ellipsis is measured as a string and not taken as one
            // character; in UTF-8 it occupies three bytes.
            EXPECT_EQ(line.size(),
                      std::string("MessagingWrapper MessagingWrapper Received Registration Token: ").size() +
                          4 + std::string("…").size())
                << line;
            messages.push_back("<token>");
            continue;
        }
        messages.push_back(line);
    }
    EXPECT_EQ(messages, c.expected);
}

// The name appears twice at the start of these lines. Entries listed under "data:" carry it once,
// followed by their indentation.
const std::string kInit = "MessagingWrapper MessagingWrapper Firebase Messaging Initialized";
const std::string kGranted = "MessagingWrapper MessagingWrapper RequestPermissionAsync completed";

// Messages from the file are logged before the token, and the permission result comes last. A
// field that is absent gives no line, so the empty third item yields only its header, whereas an
// empty body that is present still gives "body: ". Data entries keep the file's order, zeta before
// alpha. The case names become part of the gtest names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, MessagingWrapperTest,
    ::testing::Values(
        PushCase{"NoFile", std::nullopt, {kInit, "<token>", kGranted}},
        PushCase{"TwoMessages",
                 R"([{"from": "/topics/news", "link": "https://example.org/e",
                      "notification": {"title": "Fresh puzzles", "body": "Ten new levels", "androidChannelId": "news"},
                      "data": {"zeta": "1", "alpha": "2"}},
                     {"notification": {"title": "Hi", "body": ""}}, {}])",
                 {kInit, "MessagingWrapper MessagingWrapper Received a new message",
                  "MessagingWrapper MessagingWrapper title: Fresh puzzles",
                  "MessagingWrapper MessagingWrapper body: Ten new levels",
                  "MessagingWrapper MessagingWrapper android channel_id: news",
                  "MessagingWrapper MessagingWrapper from: /topics/news",
                  "MessagingWrapper MessagingWrapper link: https://example.org/e",
                  "MessagingWrapper MessagingWrapper data:", "MessagingWrapper   zeta: 1",
                  "MessagingWrapper   alpha: 2", "MessagingWrapper MessagingWrapper Received a new message",
                  "MessagingWrapper MessagingWrapper title: Hi", "MessagingWrapper MessagingWrapper body: ",
                  "MessagingWrapper MessagingWrapper Received a new message", "<token>", kGranted}}),
    [](const auto& param) { return std::string(param.param.name); });

struct BadFileCase {
    const char* name;
    const char* text;
};

class MalformedPushFileTest : public ::testing::TestWithParam<BadFileCase> {};

// The complaint is checked before anyone subscribes, which shows that the constructor itself reads
// and judges the file. Subscribing and draining afterwards must then bring nothing.
TEST_P(MalformedPushFileTest, OneLineAndNothingDelivered) {
    test::TempFolder folder;
    const auto path = folder.Path() / "push.json";
    std::ofstream(path) << GetParam().text;
    MainThreadQueue queue;
    AllLines log;
    FilePushSdk sdk(path, queue.GetPoster());
    // ASSERT rather than EXPECT, because the next line indexes the first entry.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("push messages file"), std::string::npos) << log.lines[0];
    int delivered = 0;
    sdk.SubscribeMessageReceived([&](const PushMessage&) { ++delivered; });
    queue.Drain();
    EXPECT_EQ(delivered, 0);
}

// One bad item rejects the whole file: in NumberValue the first item, {}, is acceptable on its
// own, yet it is not delivered either. The other cases cover broken syntax, a top level that is
// not a list, and values of the wrong type.
INSTANTIATE_TEST_SUITE_P(Files, MalformedPushFileTest,
                         ::testing::Values(BadFileCase{"NotJson", "[{\"from\": "},
                                           BadFileCase{"NotAList", "{}"},
                                           BadFileCase{"NumberTitle", R"([{"notification": {"title": 3}}])"},
                                           BadFileCase{"ListData", R"([{"data": ["a"]}])"},
                                           BadFileCase{"NumberValue", R"([{}, {"data": {"k": 1}}])"},
                                           BadFileCase{"StringItem", R"(["hello"])"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FilePushSdkTest, MissingFileSaysSo) {
    MainThreadQueue queue;
    AllLines log;
    FilePushSdk sdk("/nonexistent/push.json", queue.GetPoster());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("cannot be read"), std::string::npos);
}

struct TaskCase {
    const char* name;
    PushTaskResult task;
    bool completed;
    std::vector<std::string> expected;
};

class LogTaskCompletionTest : public ::testing::TestWithParam<TaskCase> {};

TEST_P(LogTaskCompletionTest, SaysHowItEnded) {
    AllLines log;
    const bool completed = MessagingWrapper::Instance().LogTaskCompletion(GetParam().task, "Op");
    // Leaves no instance behind for the next case. The log is compared afterwards, so Destroy must
    // not write a line of its own.
    MessagingWrapper::Instance().Destroy();
    EXPECT_EQ(completed, GetParam().completed);
    EXPECT_EQ(log.lines, GetParam().expected);
}

using S = PushTaskResult::Status;
// Only Completed returns true. A fault logs a heading and then one line per error in order: with a
// code it reads "Error.InvalidRecipient: no such device", and with an empty code just the message.
INSTANTIATE_TEST_SUITE_P(
    Tasks, LogTaskCompletionTest,
    ::testing::Values(
        TaskCase{"Completed", {S::Completed, {}}, true, {"MessagingWrapper MessagingWrapper Op completed"}},
        TaskCase{"Canceled", {S::Canceled, {}}, false, {"MessagingWrapper MessagingWrapper Op canceled."}},
        TaskCase{"Faulted",
                 {S::Faulted, {{"InvalidRecipient", "no such device"}, {"", "socket closed"}}},
                 false,
                 {"MessagingWrapper MessagingWrapper Op encounted an error.",
                  "MessagingWrapper Error.InvalidRecipient: no such device",
                  "MessagingWrapper socket closed"}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace pv
