#include "services/AdsWrapper.h"

#include "engine/base/Log.h"
#include "services/ExtensionMethod.h"

namespace pv {
namespace {
constexpr Logger kLog{"AdsWrapper"};
} // namespace

AdsWrapper* AdsWrapper::Instance() {
    return s_instance.Get();
}

void AdsWrapper::Awake() {
    s_instance = this;
    GetNode()->DontDestroyOnLoad();
}

void AdsWrapper::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<AdsWrapper>();
}

bool AdsWrapper::ShowInter(const std::string& Placement, const std::function<void()>& closeHandler) {
    kLog.Debug("No Ads ({})", Placement);
    ExtensionMethod::SafeInvoke(closeHandler);
    return false;
}

void AdsWrapper::RequestInterstitial() {
    if (IsRemoveAd) return;
    kLog.Debug("RequestInterstitial: no advertising service to load from");
}

void AdsWrapper::ShowVideo(const std::function<void(bool)>& /*rewardHandler*/,
                           const std::function<void()>& /*closeHandler*/, const std::string& placement) {
    kLog.Debug("ShowVideo {}: no rewarded advertisement ready", placement);
}

void AdsWrapper::OnConsentUpdate(bool state) {
    kLog.Debug("consent {}: no advertising service to pass it to", state ? "True" : "False");
}

} // namespace pv
