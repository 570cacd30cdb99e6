/*
 * Reads push messages from a JSON file once, at construction, and hands them to subscribers
 * through posted calls rather than inside the subscribing call. Parse turns the text into messages
 * or rejects it whole, and the result waits in m_pending until Deliver finds at least one
 * listener. Posted calls hold only a weak_ptr to m_self and check it when they run, so they do
 * nothing once the SDK is destroyed.
 */
#include "backends/offline/FilePushSdk.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <utility>

namespace pv {
namespace {

constexpr Logger kLog{"FilePushSdk"};
// A list of a few messages; anything bigger is not one.
constexpr std::size_t kMaxFileBytes = 1 << 20;

using nlohmann::ordered_json;

// A missing key reads as empty text, but a value that is not a string makes get throw, which
// rejects the whole file in Parse.
std::string Text(const ordered_json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::string() : it->get<std::string>();
}

PushMessage ReadMessage(const ordered_json& item) {
    PushMessage message;
    if (!item.is_object()) throw std::invalid_argument("a message is not an object");
    message.from = Text(item, "from");
    message.link = Text(item, "link");
    if (const auto it = item.find("notification"); it != item.end()) {
        if (!it->is_object()) throw std::invalid_argument("a notification is not an object");
        PushNotification notification;
        notification.title = Text(*it, "title");
        notification.body = Text(*it, "body");
        if (it->contains("androidChannelId")) notification.androidChannelId = Text(*it, "androidChannelId");
        message.notification = std::move(notification);
    }
    if (const auto it = item.find("data"); it != item.end()) {
        if (!it->is_object()) throw std::invalid_argument("data is not an object");
        for (const auto& [key, value] : it->items())
            message.data.emplace_back(key, value.get<std::string>());
    }
    return message;
}

std::string FreshToken() {
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string token;
    for (int i = 0; i < 32; ++i)
        token += "0123456789abcdef"[digit(random)];
    return token;
}

} // namespace

FilePushSdk::FilePushSdk(const std::filesystem::path& messagesFile, MainThreadQueue::Poster poster)
    : m_token(FreshToken()), m_poster(std::move(poster)), m_self(std::make_shared<FilePushSdk*>(this)) {
    if (messagesFile.empty()) return;
    std::ifstream in(messagesFile, std::ios::binary);
    if (!in) {
        kLog.Error("push messages file {} cannot be read; no messages", messagesFile.string());
        return;
    }
    std::string text;
    char buffer[4096];
    // The last read usually comes up short and fails the stream, so gcount tells whether bytes
    // still arrived: a file of 5000 bytes comes as 4096 and then 904.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each chunk, so an oversized file is given up at most one chunk past the
        // limit; exactly 1048576 bytes still pass.
        if (text.size() > kMaxFileBytes) {
            kLog.Error("push messages file {} is over {} bytes; no messages", messagesFile.string(),
                       kMaxFileBytes);
            return;
        }
    }
    if (auto messages = Parse(text, messagesFile.string())) m_pending = std::move(*messages);
}

// The weak pointers of queued calls expire by themselves; clearing the pointer also covers a call
// that has already locked m_self and keeps it alive.
FilePushSdk::~FilePushSdk() {
    *m_self = nullptr;
}

std::optional<std::vector<PushMessage>> FilePushSdk::Parse(const std::string& text,
                                                           const std::string& source) {
    try {
        const ordered_json list = ordered_json::parse(text);
        if (!list.is_array()) throw std::invalid_argument("not a list");
        std::vector<PushMessage> messages;
        // One bad item throws out of the loop, so a list is taken complete or not at all.
        for (const ordered_json& item : list)
            messages.push_back(ReadMessage(item));
        return messages;
    } catch (const std::exception& error) {
        kLog.Error("push messages file {} is not a list of messages ({}); no messages", source, error.what());
        return std::nullopt;
    }
}

PushSubscriptionId
FilePushSdk::SubscribeTokenReceived(std::function<void(const std::string& token)> listener) {
    const PushSubscriptionId id = m_next++;
    m_tokenListeners.emplace(id, std::move(listener));
    std::weak_ptr<FilePushSdk*> self = m_self;
    m_poster.Post([self, id] {
        const auto alive = self.lock();
        if (!alive || !*alive) return;
        FilePushSdk& sdk = **alive;
        // Looked up again when the call runs, so a listener unsubscribed in the meantime gets no
        // token.
        const auto it = sdk.m_tokenListeners.find(id);
        if (it == sdk.m_tokenListeners.end()) return;
        const auto deliver = it->second; // a listener may unsubscribe itself
        deliver(sdk.m_token);
    });
    return id;
}

PushSubscriptionId FilePushSdk::SubscribeMessageReceived(std::function<void(const PushMessage&)> listener) {
    const PushSubscriptionId id = m_next++;
    m_messageListeners.emplace(id, std::move(listener));
    std::weak_ptr<FilePushSdk*> self = m_self;
    m_poster.Post([self] {
        const auto alive = self.lock();
        if (alive && *alive) (*alive)->Deliver();
    });
    return id;
}

// Every message subscription posts one call of this. If two listeners subscribe before the first
// call runs, that call serves both and the second finds nothing pending. Without a listener the
// messages stay for a later subscriber.
void FilePushSdk::Deliver() {
    if (m_messageListeners.empty()) return;
    const std::vector<PushMessage> messages = std::exchange(m_pending, {});
    for (const PushMessage& message : messages) {
        // A listener may subscribe or unsubscribe while it runs, so the loop walks a copy and
        // checks each id against the live map. The copy is made per message, so a listener added
        // during one message gets the next.
        const auto listeners = m_messageListeners;
        for (const auto& [id, listener] : listeners)
            if (m_messageListeners.count(id)) listener(message);
    }
}

void FilePushSdk::Unsubscribe(PushSubscriptionId subscription) {
    // Both kinds of listener draw their ids from m_next, so an id is in one map at most and
    // erasing it from both is harmless.
    m_tokenListeners.erase(subscription);
    m_messageListeners.erase(subscription);
}

void FilePushSdk::RequestPermission(std::function<void(const PushTaskResult&)> done) {
    std::weak_ptr<FilePushSdk*> self = m_self;
    m_poster.Post([self, done = std::move(done)] {
        const auto alive = self.lock();
        if (alive && *alive && done) done(PushTaskResult{});
    });
}

} // namespace pv
