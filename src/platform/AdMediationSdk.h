#pragma once
// An ad-mediation SDK in the shape of AppLovin MAX: initialise with the SDK key, then load and show
// interstitial and rewarded ads per ad unit; the SDK reports what happened through callbacks.
//
// Nothing loads or shows before the initialised callback. Every callback runs on the main thread
// (a backend whose vendor reports elsewhere posts through the engine's MainThreadQueue), never
// inside the call that caused it. Placements are only passed along for the vendor's reports.

#include <functional>
#include <string>

namespace pv {

enum class AdFormat { Interstitial, Rewarded, Banner };

// What the SDK tells about the ad a callback is about.
struct AdInfo {
    std::string adUnitId;
    std::string networkName; // the network that filled the ad
    std::string placement;   // as given to Show*, empty before a show
    double revenue = 0;      // in US dollars; only meaningful for revenue-paid
};

struct AdReward {
    std::string label;
    int amount = 0;
};

struct AdMediationCallbacks {
    std::function<void(AdFormat, const AdInfo&)> loaded;
    std::function<void(AdFormat, const std::string& adUnitId, int errorCode)> loadFailed;
    std::function<void(AdFormat, const AdInfo&)> displayed;
    std::function<void(AdFormat, const AdInfo&, int errorCode)> displayFailed;
    std::function<void(AdFormat, const AdInfo&)> clicked;
    std::function<void(AdFormat, const AdInfo&)> hidden;
    std::function<void(AdFormat, const AdInfo&)> revenuePaid;
    std::function<void(const AdInfo&, const AdReward&)> rewarded;
};

enum class BannerPosition { TopCenter, BottomCenter };

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    // Replaces every callback at once; unset ones are simply not called.
    virtual void SetCallbacks(AdMediationCallbacks callbacks) = 0;
    virtual void SetVerboseLogging(bool verbose) = 0;
    // Starts initialisation; `initialized` runs once it is done.
    virtual void Initialize(const std::string& sdkKey, std::function<void()> initialized) = 0;
    virtual bool IsInitialized() const = 0;

    // Privacy flags, forwarded to every network.
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    // The advertising id the SDK uses for this device; empty while unknown or when tracking is limited.
    virtual std::string AdvertisingId() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) = 0;

    // Banners report loaded, load failed and clicked with AdFormat::Banner.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    // Red, green, blue, alpha in 0..1; alpha 0 leaves the game visible behind the banner.
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b,
                                          float a) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;
};

} // namespace pv
