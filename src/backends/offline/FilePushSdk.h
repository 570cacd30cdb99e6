#pragma once
// The desktop's push SDK: no messaging service reaches a desktop, so the messages come from a
// small JSON file (the services file's `pushMessages`), a list such as
//
//     [{"from": "/topics/news", "link": "https://example.org/event",
//       "notification": {"title": "Fresh puzzles", "body": "Ten new levels", "androidChannelId": "news"},
//       "data": {"campaign": "spring"}}]
//
// Every field is optional. Messages wait until someone subscribes to them and then arrive, once,
// on the main thread; a new token arrives the same way for each token listener. Permission is
// granted at once. A file that cannot be read or is not such a list gives one log line and no
// messages.

#include "engine/time/MainThreadQueue.h"
#include "platform/PushSdk.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class FilePushSdk final : public PushSdk {
public:
    // An empty path: no messages, nothing logged.
    FilePushSdk(const std::filesystem::path& messagesFile, MainThreadQueue::Poster poster);
    ~FilePushSdk() override;

    // The messages of a file's text; nullopt (and one log line naming `source`) when it is not a
    // list of messages.
    static std::optional<std::vector<PushMessage>> Parse(const std::string& text, const std::string& source);

    PushSubscriptionId
    SubscribeTokenReceived(std::function<void(const std::string& token)> listener) override;
    PushSubscriptionId SubscribeMessageReceived(std::function<void(const PushMessage&)> listener) override;
    void Unsubscribe(PushSubscriptionId subscription) override;
    void RequestPermission(std::function<void(const PushTaskResult&)> done) override;

    // This run's registration token (made fresh at start).
    const std::string& Token() const { return m_token; }
    std::size_t PendingMessages() const { return m_pending.size(); }

private:
    void Deliver();

    std::string m_token;
    std::vector<PushMessage> m_pending;
    MainThreadQueue::Poster m_poster;
    PushSubscriptionId m_next = 1;
    std::map<PushSubscriptionId, std::function<void(const std::string&)>> m_tokenListeners;
    std::map<PushSubscriptionId, std::function<void(const PushMessage&)>> m_messageListeners;
    // Cleared at destruction, so a delivery still queued finds the SDK gone.
    std::shared_ptr<FilePushSdk*> m_self;
};

} // namespace pv
