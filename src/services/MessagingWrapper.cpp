/*
 * Subscribes to the push SDK and logs what it delivers. The current SDK is kept apart from m_sdk,
 * the one this wrapper subscribed to; UnInit compares the two before it unsubscribes. The
 * subscription handlers capture `this`, so they must be removed before the wrapper goes. The
 * permission answer cannot be withdrawn that way and therefore reaches the wrapper through the
 * weak m_self.
 */
#include "services/MessagingWrapper.h"

#include "engine/base/Log.h"

namespace pv {
namespace {

constexpr Logger kLog{"MessagingWrapper"};

// Returns a reference to the pointer itself, so SetSdk can assign through it; the pointer is null
// until then.
PushSdk*& CurrentSdk() {
    static PushSdk* sdk = nullptr;
    return sdk;
}

std::string Shortened(const std::string& id) {
    return id.size() <= 4 ? id : id.substr(0, 4) + "…";
}

} // namespace

void MessagingWrapper::SetSdk(PushSdk* sdk) {
    CurrentSdk() = sdk;
}

MessagingWrapper::~MessagingWrapper() {
    // The SDK's listeners point at this wrapper.
    UnInit();
    *m_self = nullptr;
}

void MessagingWrapper::Initialization() {
    PushSdk* sdk = CurrentSdk();
    if (!sdk) return;
    // A repeated call drops the earlier subscriptions first; otherwise each message would be
    // logged twice.
    if (m_sdk) UnInit();
    m_sdk = sdk;
    m_messages =
        sdk->SubscribeMessageReceived([this](const PushMessage& message) { OnMessageReceived(message); });
    m_tokens = sdk->SubscribeTokenReceived([this](const std::string& token) { OnTokenReceived(token); });
    kLog.Debug("MessagingWrapper Firebase Messaging Initialized");
    std::weak_ptr<MessagingWrapper*> self = m_self;
    sdk->RequestPermission([self](const PushTaskResult& task) {
        // Two tests: lock fails once m_self has been released, and the inner pointer is null once
        // the destructor has run.
        const auto alive = self.lock();
        if (alive && *alive) (*alive)->LogTaskCompletion(task, "RequestPermissionAsync");
    });
}

void MessagingWrapper::UnInit() {
    // The SDK may have gone with the run; its subscriptions went with it.
    if (m_sdk && m_sdk == CurrentSdk()) {
        // Reached only while the SDK subscribed to is still the current one. After SetSdk with
        // null or another SDK, the ids are merely forgotten.
        m_sdk->Unsubscribe(m_messages);
        m_sdk->Unsubscribe(m_tokens);
    }
    // Clearing the state lets UnInit run again without effect, as happens when the destructor
    // follows an explicit call.
    m_sdk = nullptr;
    m_messages = 0;
    m_tokens = 0;
}

bool MessagingWrapper::LogTaskCompletion(const PushTaskResult& task, const std::string& operation) {
    switch (task.status) {
    case PushTaskResult::Status::Canceled:
        kLog.Debug("MessagingWrapper {} canceled.", operation);
        return false;
    case PushTaskResult::Status::Faulted:
        kLog.Error("MessagingWrapper {} encounted an error.", operation);
        for (const PushTaskResult::Error& error : task.errors) {
            // Code "X" with message "no network" logs "Error.X: no network"; without a code the
            // message stands alone.
            const std::string prefix =
                error.messagingErrorCode.empty() ? std::string() : "Error." + error.messagingErrorCode + ": ";
            kLog.Error("{}{}", prefix, error.message);
        }
        return false;
    case PushTaskResult::Status::Completed:
        kLog.Debug("MessagingWrapper {} completed", operation);
        return true;
    }
    // Reached only by a status outside the three cases, which counts as not completed.
    return false;
}

void MessagingWrapper::OnMessageReceived(const PushMessage& message) {
    kLog.Debug("MessagingWrapper Received a new message");
    if (message.notification) {
        kLog.Debug("MessagingWrapper title: {}", message.notification->title);
        kLog.Debug("MessagingWrapper body: {}", message.notification->body);
        if (message.notification->androidChannelId)
            kLog.Debug("MessagingWrapper android channel_id: {}", *message.notification->androidChannelId);
    }
    if (!message.from.empty()) kLog.Debug("MessagingWrapper from: {}", message.from);
    if (!message.link.empty()) kLog.Debug("MessagingWrapper link: {}", message.link);
    if (!message.data.empty()) {
        kLog.Debug("MessagingWrapper data:");
        for (const auto& [key, value] : message.data)
            kLog.Debug("  {}: {}", key, value);
    }
}

void MessagingWrapper::OnTokenReceived(const std::string& token) {
    kLog.Debug("MessagingWrapper Received Registration Token: {}", Shortened(token));
}

} // namespace pv
