#pragma once
// What the advertising facade needs from whichever mediation service shows the advertisements.
// The one concrete implementation (ALAdsImpl) sets Instance when it is created.

#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace pv {

class AdsImpl : public Component {
public:
    // The live implementation, or null.
    static AdsImpl* Instance() { return s_instance.Get(); }

    virtual void Init() = 0;
    // The player's advertising consent, handed to the service as its user-consent flag.
    virtual void OnConsentUpdate(bool status) = 0;
    virtual void RequestRewardedVideo() = 0;
    virtual bool IsRewardedAvailable() const = 0;
    virtual void ShowRewardedVideo(const std::string& placement, std::function<void(bool)> rewardCallback,
                                   std::function<void()> closeCallback) = 0;
    virtual void RequestInterstitial() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual bool ShowInterstitial(const std::string& Placement, std::function<void()> closeHandler) = 0;
    virtual void ShowBanner(bool show) = 0;
    virtual void RemoveBanner() = 0;

    void OnDestroy() override {
        if (s_instance.Get() == this) s_instance = ComponentRef<AdsImpl>();
    }

protected:
    static inline ComponentRef<AdsImpl> s_instance;
};

} // namespace pv
