#pragma once
// A mediation SDK that needs no network: it serves the game's own house advertisements. A load
// takes `loadSeconds` of real time and fills with the share `fill`; a show lays a full-screen
// creative over everything the renderer draws (a root canvas above every window and toast).
//
//     HouseAdSdk ads(engine, {.fill = 1.0, .font = font, .text = lookUp});
//     ads.SetCallbacks(callbacks);
//     ads.Initialize(key, [] { ... });            // answers on a later frame
//
// An interstitial shows its close button after 3 s; a rewarded advertisement counts down 5 s,
// reports the reward and then shows its close button; skipping it before (its skip button or the
// back key) reports hidden without a reward. A tap on the creative reports clicked. While a
// creative covers the screen the game stands still, as a phone pauses an app under a full-screen
// advertisement: the application is paused for the advertisement's sake and game time stops
// (delayed calls, timed sequences and tweens wait), both until the advertisement is closed; the
// window's own pause (focus, minimise) comes and goes beside it without ending it. Every
// notification runs on the main thread, on a later frame than the call that caused it, the way a
// vendor's SDK reports. Its clock is the engine's real time, so a paused game does not stop it.

#include "engine/scene/Node.h"
#include "platform/AdMediationSdk.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace pv {

class Engine;
class Font;
class Resources;

struct HouseAdOptions {
    double fill = 1.0;        // 0..1
    double loadSeconds = 1.5; // real seconds a load takes
    bool displayFails = false;
    double interstitialCloseSeconds = 3;
    double rewardSeconds = 5;
    std::uint64_t seed = 1; // draws of the fill
    std::shared_ptr<Font> font = {};
    // The player's text for a key of the table (HouseAdSdk::k*); unset or none: the English one.
    std::function<std::optional<std::string>(std::string_view key)> text = {};
    // Where the creatives are loaded from; null: Resources::TryCurrent().
    Resources* resources = nullptr;
};

class HouseAdSdk final : public AdMediationSdk {
public:
    // Error codes as the vendor numbers them.
    static constexpr int kNoFill = 204;
    static constexpr int kAlreadyShowing = -23;
    static constexpr int kNotReady = -24;
    static constexpr int kDisplayFailed = -4205;
    static constexpr int kCreatives = 4;
    // Drawn above every other root canvas.
    static constexpr int kSortingOrder = 30000;
    static constexpr const char* kNetworkName = "Plumvale House";

    // Keys of the localization table the overlay shows.
    static constexpr const char* kBadge = "HOUSE_AD_BADGE";
    static constexpr const char* kCloseIn = "HOUSE_AD_CLOSE_IN";   // {0}: seconds
    static constexpr const char* kRewardIn = "HOUSE_AD_REWARD_IN"; // {0}: seconds
    static constexpr const char* kRewarded = "HOUSE_AD_REWARDED";
    static constexpr const char* kSkip = "HOUSE_AD_SKIP";
    static constexpr const char* kPlayNow = "HOUSE_AD_PLAY_NOW";
    static constexpr const char* kTitles[kCreatives] = {"HOUSE_AD_TITLE_1", "HOUSE_AD_TITLE_2",
                                                        "HOUSE_AD_TITLE_3", "HOUSE_AD_TITLE_4"};

    // `engine` must outlive the SDK's use; the SDK may outlive the engine's scene objects.
    HouseAdSdk(Engine& engine, HouseAdOptions options);
    ~HouseAdSdk() override;
    HouseAdSdk(const HouseAdSdk&) = delete;
    HouseAdSdk& operator=(const HouseAdSdk&) = delete;

    void SetCallbacks(AdMediationCallbacks callbacks) override;
    void SetVerboseLogging(bool verbose) override { m_verbose = verbose; }
    void Initialize(const std::string& sdkKey, std::function<void()> initialized) override;
    bool IsInitialized() const override { return m_initialized; }
    void SetHasUserConsent(bool consent) override { m_consent = consent; }
    void SetIsAgeRestrictedUser(bool restricted) override { m_ageRestricted = restricted; }
    void SetDoNotSell(bool doNotSell) override { m_doNotSell = doNotSell; }
    // A desktop has no advertising identifier.
    std::string AdvertisingId() const override { return {}; }

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId, const std::string& placement) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement) override;

    // House banners are not made; a banner load fails with no fill.
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void DestroyBanner(const std::string&) override {}

    // What is on screen now.
    struct Showing {
        AdFormat format = AdFormat::Interstitial;
        int secondsLeft = 0;   // until the close button (interstitial) or the reward (rewarded)
        bool closable = false; // the close button shows
        bool rewarded = false; // the reward was reported
        std::string placement;
    };
    std::optional<Showing> Current() const;
    bool HasUserConsent() const { return m_consent; }

    // The overlay's own buttons (and the QA driver) use these.
    void ClickCreative();
    // Closes the advertisement as its close or skip button does; false when none shows.
    bool Close();
    // Advances loads, countdowns and the overlay; the SDK's own kept object calls it every frame.
    void Tick();

private:
    enum class UnitState { Idle, Loading, Ready };
    struct Unit {
        AdFormat format = AdFormat::Interstitial;
        UnitState state = UnitState::Idle;
        double due = 0;
    };
    struct Show {
        AdFormat format;
        std::string adUnitId;
        std::string placement;
        double started = 0;
        bool rewarded = false;
        int shownSeconds = -1; // the countdown figure on screen
        int creative = 0;
    };

    double Now() const;
    // Pauses the game under a creative (true) and lets it go on when the creative goes (false).
    void HoldGame(bool hold);
    std::string Text(std::string_view key) const;
    void Load(AdFormat format, const std::string& adUnitId);
    void PrefetchPictures();
    static std::string CreativeKey(int creative);
    bool IsReady(const std::string& adUnitId, AdFormat format) const;
    void StartShow(AdFormat format, const std::string& adUnitId, const std::string& placement);
    AdInfo InfoOf(const std::string& adUnitId, const std::string& placement) const;
    // Runs `deliver` on a later frame unless the SDK is gone by then.
    void Post(std::function<void(HouseAdSdk&)> deliver);
    void EnsureClockObject();
    void BuildOverlay();
    void RefreshOverlay();
    void DropOverlay();
    bool TakeBackKey();

    Engine& m_engine;
    HouseAdOptions m_options;
    AdMediationCallbacks m_callbacks;
    std::map<std::string, Unit> m_units;
    std::optional<Show> m_show;
    std::mt19937_64 m_random;
    int m_nextCreative = 0;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_verbose = false;
    bool m_consent = false;
    bool m_ageRestricted = false;
    bool m_doNotSell = false;
    // Scene objects: the per-frame clock (kept for the run) and the overlay of the current show.
    NodeRef m_clockNode;
    NodeRef m_overlayNode;
    bool m_holding = false; // a creative pauses the game
    // Lets posts and the clock object tell whether the SDK still exists.
    std::shared_ptr<HouseAdSdk*> m_self;
};

} // namespace pv
