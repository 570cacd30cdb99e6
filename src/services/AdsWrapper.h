#pragma once
// The game's one door to advertisements. It lives for the whole run on a kept object: when it is
// made it learns the player's advertising identifier and starts the mediation implementation
// (ALAdsImpl) on the same object.
//
//     if (AdsWrapper* ads = AdsWrapper::Instance(); ads && ads->IsRewardAdReady())
//         ads->ShowVideo([](bool rewarded) { if (rewarded) Grant(); }, nullptr, "Game_Over");
//
// Until the mediation SDK has started nothing is ready: an interstitial answers "not shown" at
// once (its close handler still runs), and a rewarded advertisement is not offered.

#include "engine/scene/Component.h"
#include "services/ALAdsImpl.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pv {

class AdMediationSdk;
class AttributionSdk;
class HostFacilities;

class AdsWrapper : public Component {
public:
    // The preference that keeps the advertising identifier (or the device's, when the system has none).
    static constexpr const char* AD_ID = "AD_ID";

    // Everything may be null: without an SDK nothing is ever ready, without a host the advertising
    // identifier stays unknown. What is given must outlive the component.
    explicit AdsWrapper(AdMediationSdk* sdk = nullptr, HostFacilities* host = nullptr,
                        AdUnitSettings units = {}, AttributionSdk* attribution = nullptr);

    // The live facade, or null before one is made (and after it is gone).
    static AdsWrapper* Instance();

    // Interstitials (and banners) are never shown while set; rewarded ones still are.
    bool IsRemoveAd = false;
    // Advertising identifiers of the test devices; one of them switches on the new balance screen.
    std::vector<std::string> WhiteList{"5d0c3e9a-7f41-4b2e-9a86-1c2f7e4b8d03"};

    // The stored identifier; none while the system has not answered yet (it is asked once per
    // installation, and its answer, or the device's own id, is kept under AD_ID).
    std::optional<std::string> GetAdvertiserId();
    // Starts the implementation.
    void Init();
    // The player's privacy consent, for the advertising service.
    void OnConsentUpdate(bool state);

    // Shows an interstitial when one can be shown; otherwise logs, runs `closeHandler` at once (when
    // set) and answers false.
    bool ShowInter(const std::string& Placement, const std::function<void()>& closeHandler);
    // Asks for the next interstitial to be loaded.
    void RequestInterstitial();
    bool IsInterstitialAdReady() const;
    // Shows a rewarded advertisement when one is ready; otherwise does nothing at all (neither
    // handler runs): callers ask IsRewardAdReady first and tell the player themselves.
    void ShowVideo(const std::function<void(bool)>& rewardHandler, const std::function<void()>& closeHandler,
                   const std::string& placement);
    bool IsRewardAdReady() const;
    void ShowBanner(bool show);
    void RemoveAds();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnAdvertisingId(const std::string& id, bool trackingEnabled, const std::string& error);
    AdsImpl* Impl() const { return m_impl.Get(); }

    bool Enable = true;
    AdMediationSdk* m_sdk;
    HostFacilities* m_host;
    AdUnitSettings m_units;
    AttributionSdk* m_attribution;
    ComponentRef<AdsImpl> m_impl;
    static inline ComponentRef<AdsWrapper> s_instance;
};

// What a log line may show of an identifier: its first four characters and an ellipsis.
std::string MaskedId(const std::string& id);

} // namespace pv
