#pragma once
// A push-messaging SDK in the shape of Firebase Cloud Messaging: subscriptions to incoming messages
// and registration tokens, and the request for the player's permission to show notifications.
// Listeners and completions run on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pv {

struct PushNotification {
    std::string title;
    std::string body;
    std::optional<std::string> androidChannelId; // only when the message has Android parameters
};

struct PushMessage {
    std::string from; // the sender; may be empty
    std::optional<PushNotification> notification;
    std::string link; // empty when the message has none
    std::vector<std::pair<std::string, std::string>> data;
};

// How an asynchronous SDK operation ended.
struct PushTaskResult {
    enum class Status { Completed, Canceled, Faulted };
    struct Error {
        // The name of the messaging error code when the error comes from the SDK itself, else empty.
        std::string messagingErrorCode;
        std::string message;
    };

    Status status = Status::Completed;
    std::vector<Error> errors; // every inner error, flattened; empty unless Faulted
};

// 0 is "no subscription".
using PushSubscriptionId = std::uint64_t;

class PushSdk {
public:
    virtual ~PushSdk() = default;

    // The token is a secret of this installation: log that it came, never the token itself.
    virtual PushSubscriptionId
    SubscribeTokenReceived(std::function<void(const std::string& token)> listener) = 0;
    virtual PushSubscriptionId SubscribeMessageReceived(std::function<void(const PushMessage&)> listener) = 0;
    // Unknown or 0: no-op.
    virtual void Unsubscribe(PushSubscriptionId subscription) = 0;
    virtual void RequestPermission(std::function<void(const PushTaskResult&)> done) = 0;
};

} // namespace pv
