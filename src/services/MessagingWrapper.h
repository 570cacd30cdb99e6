#pragma once
// Push messages: once Firebase is ready the wrapper subscribes to incoming messages and
// registration tokens, asks the player for permission to show notifications, and writes what
// arrives to the log. Messages trigger nothing else in the game.
//
//     MessagingWrapper::SetSdk(&pushSdk);              // the composition root
//     MessagingWrapper::Instance().Initialization();   // FirebasePlatform, once Firebase is ready
//     MessagingWrapper::Instance().UnInit();           // FirebasePlatform::Destory

#include "platform/PushSdk.h"
#include "services/Singleton.h"

#include <memory>
#include <string>

namespace pv {

class MessagingWrapper : public Singleton<MessagingWrapper> {
public:
    // Null: no push SDK, Initialization does nothing.
    static void SetSdk(PushSdk* sdk);

    MessagingWrapper() = default;
    ~MessagingWrapper() override;

    void Initialization();
    void UnInit();
    // Logs how an SDK operation ended; true only when it completed.
    bool LogTaskCompletion(const PushTaskResult& task, const std::string& operation);

    virtual void OnMessageReceived(const PushMessage& message);
    // The token is this installation's secret: only its first characters reach the log.
    virtual void OnTokenReceived(const std::string& token);

    bool Subscribed() const { return m_messages != 0 || m_tokens != 0; }

private:
    PushSdk* m_sdk = nullptr;
    PushSubscriptionId m_messages = 0;
    PushSubscriptionId m_tokens = 0;
    // Cleared when the wrapper goes, so a permission answer still queued finds it gone.
    std::shared_ptr<MessagingWrapper*> m_self = std::make_shared<MessagingWrapper*>(this);
};

} // namespace pv
