#pragma once
// The advertisements of the game through an ad-mediation SDK: it starts the SDK, keeps one
// interstitial and one rewarded advertisement loaded (retrying failed loads after 2, 4, ... 64 s
// of game time), shows them, and turns the SDK's notifications into the game's advertising
// events, shown counters, analytics and attribution events.
//
// Nothing loads, shows or reports ready before the SDK says it is initialised. Every handler runs on
// the main thread: the SDK reports there.

#include "services/AdsImpl.h"

#include <functional>
#include <string>

namespace pv {

class AdMediationSdk;
class AttributionSdk;
struct AdInfo;
struct AdReward;
enum class AdFormat;

// The build settings of the mediation account; never logged.
struct AdUnitSettings {
    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
};

class ALAdsImpl : public AdsImpl {
public:
    // The delay before the next load after `attempt` failed loads in a row: 2^min(6, attempt) s.
    static float RetryDelay(int attempt);
    // Game seconds between an interstitial's hidden notification and its close handler.
    static constexpr float kDismissDelay = 1.0f;

    // `sdk` may be null (nothing ever becomes ready); `attribution` may be null (no attribution
    // events). Both must outlive the component.
    ALAdsImpl(AdMediationSdk* sdk, AdUnitSettings settings, AttributionSdk* attribution = nullptr);

    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    std::function<void(bool)> adRewardCallback;
    // Told of every rewarded load (true) and failed load (false) when set.
    std::function<void(bool)> rewardAdLoadedCallback;
    std::function<void()> adCloseCallback;
    std::function<void()> InterstitialAdDismissCallback;

    void Init() override;
    void OnConsentUpdate(bool status) override;
    void RequestRewardedVideo() override;
    bool IsRewardedAvailable() const override;
    void ShowRewardedVideo(const std::string& placement, std::function<void(bool)> rewardCallback,
                           std::function<void()> closeCallback) override;
    void RequestInterstitial() override;
    bool IsInterstitialReady() const override;
    bool ShowInterstitial(const std::string& Placement, std::function<void()> closeHandler) override;
    void ShowBanner(bool show) override;
    void RemoveBanner() override;
    // Subscribes to the banner's notifications and puts an invisible-backed banner at the bottom.
    void InitializeBannerAds();

    bool SdkInitialized() const { return m_initialized; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSdkInitialized();
    void OnLoaded(AdFormat format);
    void OnLoadFailed(AdFormat format, int errorCode);
    void OnDisplayFailed(AdFormat format, int errorCode);
    void OnDisplayed(AdFormat format);
    void OnClicked(AdFormat format);
    void OnHidden(AdFormat format);
    void OnReward();
    void RetryLater(bool interstitial, int attempt);
    void SendAttribution(bool click) const;

    AdMediationSdk* m_sdk;
    AttributionSdk* m_attribution;
    std::string m_sdkKey;
    bool m_initialized = false;
    bool m_interstitialHandlersOn = false;
    bool m_rewardedHandlersOn = false;
    bool m_bannerHandlersOn = false;
};

} // namespace pv
