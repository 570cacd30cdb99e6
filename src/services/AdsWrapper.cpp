/*
 * Passes the game's advertising requests on to the implementation component, after checking the
 * switches held here and whether an advertisement is ready. Awake registers the facade, looks up
 * or requests the advertising identifier, then creates the implementation on the same node. That
 * implementation is held by reference and may be absent, so each request checks for it first. The
 * identifier's answer arrives through a callback and is kept in the preferences, where later runs
 * find it.
 */
#include "services/AdsWrapper.h"

#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "platform/HostFacilities.h"
#include "services/ExtensionMethod.h"

#include <algorithm>
#include <utility>

namespace pv {
namespace {
constexpr Logger kLog{"AdsWrapper"};
} // namespace

std::string MaskedId(const std::string& id) {
    if (id.empty()) return id;
    // Identifiers are plain ASCII; a stray byte still never splits a character.
    std::size_t end = 0;
    // Each round takes one lead byte and then its continuation bytes (those of the form 10xxxxxx),
    // so the cut falls between characters. "abcdefgh" gives "abcd" and the ellipsis; "ab" keeps
    // both letters and still gets the ellipsis.
    for (int n = 0; n < 4 && end < id.size(); ++n) {
        ++end;
        while (end < id.size() && (static_cast<unsigned char>(id[end]) & 0xC0) == 0x80)
            ++end;
    }
    return id.substr(0, end) + "\u2026";
}

AdsWrapper::AdsWrapper(AdMediationSdk* sdk, HostFacilities* host, AdUnitSettings units,
                       AttributionSdk* attribution)
    : m_sdk(sdk), m_host(host), m_units(std::move(units)), m_attribution(attribution) {}

AdsWrapper* AdsWrapper::Instance() {
    return s_instance.Get();
}

void AdsWrapper::Awake() {
    GetNode()->DontDestroyOnLoad();
    s_instance = this;
    GetAdvertiserId();
    Init();
}

void AdsWrapper::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<AdsWrapper>();
}

void AdsWrapper::Init() {
    // While an implementation is alive a repeated call does nothing, so the node never gets a
    // second one from here.
    if (!Enable || Impl()) return;
    auto* impl = GetNode()->AddComponent<ALAdsImpl>(m_sdk, m_units, m_attribution);
    // Stored before its Init runs, so Impl() already answers if anything called from there comes
    // back to the facade.
    m_impl = impl;
    impl->Init();
}

// --- advertising identifier -----------------------------------------------------------------------

std::optional<std::string> AdsWrapper::GetAdvertiserId() {
    if (PlayerPrefsUtil::Exists(AD_ID)) return PlayerPrefsUtil::GetString(AD_ID);
    if (!m_host) return std::nullopt;
    // The answer may come after this component is gone, so the callback holds a reference it can
    // test instead of a bare this.
    const ComponentRef<AdsWrapper> self(this);
    HostFacilities* host = m_host;
    const bool asked = host->RequestAdvertisingId(
        [self](const std::string& id, bool trackingEnabled, const std::string& error) {
            if (AdsWrapper* ads = self.Get()) ads->OnAdvertisingId(id, trackingEnabled, error);
        });
    // A host that cannot tell will never answer: the device's own identifier stands in, as it does
    // for an empty answer.
    if (!asked) OnAdvertisingId({}, false, "no advertising identifier on this system");
    return std::nullopt;
}

void AdsWrapper::OnAdvertisingId(const std::string& id, bool trackingEnabled, const std::string& error) {
    // The first answer wins: a later one neither replaces the stored identifier nor reaches the
    // test-device check below.
    if (PlayerPrefsUtil::Exists(AD_ID)) return; // answered already
    kLog.Debug("advertisingId {} {} {}", MaskedId(id), trackingEnabled ? "True" : "False", error);
    const std::string stored = id.empty() && m_host ? m_host->DeviceUniqueId() : id;
    PlayerPrefsUtil::SetString(AD_ID, stored);
    kLog.Debug("deviceId {}", MaskedId(stored));
    // Compares the system's own answer, not the stored value, so a device identifier standing in
    // for an empty answer never switches the balance screen on.
    if (!id.empty() && std::find(WhiteList.begin(), WhiteList.end(), id) != WhiteList.end())
        PlayerDataModule::Instance().SetShowNewBalance(true);
}

// --- advertisements -------------------------------------------------------------------------------

void AdsWrapper::OnConsentUpdate(bool state) {
    if (!Enable) return;
    if (AdsImpl* impl = Impl()) impl->OnConsentUpdate(state);
}

bool AdsWrapper::ShowInter(const std::string& Placement, const std::function<void()>& closeHandler) {
    AdsImpl* impl = Impl();
    if (!IsRemoveAd && Enable && impl && impl->IsInterstitialReady())
        return impl->ShowInterstitial(Placement, closeHandler);
    kLog.Debug("No Ads ({})", Placement);
    // On this path the handler has already run when false is returned, so a caller must not run it
    // again.
    ExtensionMethod::SafeInvoke(closeHandler);
    return false;
}

void AdsWrapper::RequestInterstitial() {
    if (IsRemoveAd) return;
    if (AdsImpl* impl = Impl()) impl->RequestInterstitial();
}

bool AdsWrapper::IsInterstitialAdReady() const {
    const AdsImpl* impl = Impl();
    return Enable && impl && impl->IsInterstitialReady();
}

void AdsWrapper::ShowVideo(const std::function<void(bool)>& rewardHandler,
                           const std::function<void()>& closeHandler, const std::string& placement) {
    AdsImpl* impl = Impl();
    if (!Enable || !impl || !impl->IsRewardedAvailable()) return;
    impl->ShowRewardedVideo(placement, rewardHandler, closeHandler);
}

bool AdsWrapper::IsRewardAdReady() const {
    const AdsImpl* impl = Impl();
    return Enable && impl && impl->IsRewardedAvailable();
}

void AdsWrapper::ShowBanner(bool show) {
    if (IsRemoveAd) return;
    kLog.Debug("ShowBanner {}", show ? "True" : "False");
    if (AdsImpl* impl = Impl()) impl->ShowBanner(show);
}

// Takes down the banner only. IsRemoveAd is left as it is, and that flag is what stops
// interstitials and later ShowBanner calls.
void AdsWrapper::RemoveAds() {
    kLog.Debug("RemoveAds Banner");
    if (AdsImpl* impl = Impl()) impl->RemoveBanner();
}

} // namespace pv
