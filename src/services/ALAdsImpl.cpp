/*
 * Loads, shows and reports interstitial, rewarded and banner ads through a mediation SDK. Init
 * starts the SDK, whose completion runs OnSdkInitialized; that installs the callbacks and requests
 * the first interstitial and rewarded ad, while banners wait for InitializeBannerAds. Until then
 * m_initialized is false and requests, shows and banner calls return early. SDK notifications
 * arrive in the On... handlers, which raise game events, send analytics and attribution, and run
 * the callback kept from the latest show. Closing an ad, or failing to display it, requests the
 * next one; a failed load is retried after a growing delay.
 */
#include "services/ALAdsImpl.h"
#include "services/SessionManager.h"

#include "economy/PlayerDataModule.h"
#include "engine/base/Log.h"
#include "platform/AdMediationSdk.h"
#include "platform/AttributionSdk.h"
#include "services/AnalyticsManager.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/ExtensionMethod.h"
#include "services/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pv {
namespace {
constexpr Logger kLog{"ALAdsImpl"};

void Raise(const char* event) {
    EventManager::Instance().TriggerEvent(event);
}

void Analytics(AnalyticsEvents event) {
    AnalyticsManager::Instance().SendEvent(event);
}

} // namespace

// Doubles the wait with each failed load in a row, and the clamp stops the growth: attempt 1 gives
// 2, attempt 3 gives 8, attempt 6 and anything above give 64. A negative attempt counts as 0 and
// gives 1.
float ALAdsImpl::RetryDelay(int attempt) {
    return std::pow(2.0f, static_cast<float>(std::clamp(attempt, 0, 6)));
}

// Either pointer may be null: without an SDK no ads run, without attribution SendAttribution does
// nothing. Nothing is started here; the SDK is first called in Init or OnConsentUpdate.
ALAdsImpl::ALAdsImpl(AdMediationSdk* sdk, AdUnitSettings settings, AttributionSdk* attribution)
    : interstitialAdUnitId(std::move(settings.interstitialAdUnitId)),
      rewardedAdUnitId(std::move(settings.rewardedAdUnitId)),
      bannerAdUnitId(std::move(settings.bannerAdUnitId)), m_sdk(sdk), m_attribution(attribution),
      m_sdkKey(std::move(settings.sdkKey)) {}

void ALAdsImpl::Awake() {
    s_instance = this;
    GetNode()->DontDestroyOnLoad();
}

void ALAdsImpl::OnDestroy() {
    // The SDK may outlive this component: it must not call into it any more.
    if (m_sdk) m_sdk->SetCallbacks({});
    AdsImpl::OnDestroy();
}

void ALAdsImpl::Init() {
    if (!m_sdk) {
        kLog.Debug("Init: no mediation SDK in this build; no advertisements");
        return;
    }
    m_sdk->SetVerboseLogging(true);
    // The SDK may answer after this component is gone, so the callback holds a ComponentRef
    // instead of `this` and does nothing when Get() answers null. The other deferred callbacks
    // below follow the same pattern.
    const ComponentRef<ALAdsImpl> self(this);
    m_sdk->Initialize(m_sdkKey, [self] {
        if (ALAdsImpl* impl = self.Get()) impl->OnSdkInitialized();
    });
}

void ALAdsImpl::OnSdkInitialized() {
    // A repeated notification must not install the callbacks again or start a second pair of
    // loads.
    if (m_initialized) return;
    m_initialized = true;
    const ComponentRef<ALAdsImpl> self(this);
    AdMediationCallbacks callbacks;
    callbacks.loaded = [self](AdFormat format, const AdInfo&) {
        if (ALAdsImpl* impl = self.Get()) impl->OnLoaded(format);
    };
    callbacks.loadFailed = [self](AdFormat format, const std::string&, int code) {
        if (ALAdsImpl* impl = self.Get()) impl->OnLoadFailed(format, code);
    };
    callbacks.displayFailed = [self](AdFormat format, const AdInfo&, int code) {
        if (ALAdsImpl* impl = self.Get()) impl->OnDisplayFailed(format, code);
    };
    callbacks.displayed = [self](AdFormat format, const AdInfo&) {
        if (ALAdsImpl* impl = self.Get()) impl->OnDisplayed(format);
    };
    callbacks.clicked = [self](AdFormat format, const AdInfo&) {
        if (ALAdsImpl* impl = self.Get()) impl->OnClicked(format);
    };
    callbacks.hidden = [self](AdFormat format, const AdInfo&) {
        if (ALAdsImpl* impl = self.Get()) impl->OnHidden(format);
    };
    callbacks.rewarded = [self](const AdInfo&, const AdReward&) {
        if (ALAdsImpl* impl = self.Get()) impl->OnReward();
    };
    // The callbacks go in before the first requests, and each format's flag is set before its own
    // request. The handlers ignore a format whose flag is off, so a result that came during the
    // request would otherwise be dropped.
    m_sdk->SetCallbacks(std::move(callbacks));
    m_interstitialHandlersOn = true;
    RequestInterstitial();
    m_rewardedHandlersOn = true;
    RequestRewardedVideo();
}

// A call before the SDK has initialized is dropped, not queued, so the caller has to repeat it
// later. The flag is set before the banner is created so that its first load result is logged.
void ALAdsImpl::InitializeBannerAds() {
    if (!m_initialized) return;
    m_bannerHandlersOn = true;
    m_sdk->CreateBanner(bannerAdUnitId, BannerPosition::BottomCenter);
    m_sdk->SetBannerBackgroundColor(bannerAdUnitId, 0, 0, 0, 0);
}

void ALAdsImpl::OnConsentUpdate(bool status) {
    // Needs only the SDK, not m_initialized, so consent can be passed on before Init as well.
    if (m_sdk) m_sdk->SetHasUserConsent(status);
}

// --- requests and readiness ---------------------------------------------------------------------

void ALAdsImpl::RequestInterstitial() {
    if (!m_initialized) return;
    // An ad that is already loaded is kept: no new load starts, and no load event is raised from
    // here.
    if (m_sdk->IsInterstitialReady(interstitialAdUnitId)) {
        kLog.Debug("Interstitial ready");
        return;
    }
    kLog.Debug("RequestInterstitial");
    m_sdk->LoadInterstitial(interstitialAdUnitId);
}

void ALAdsImpl::RequestRewardedVideo() {
    if (!m_initialized) return;
    if (m_sdk->IsRewardedAdReady(rewardedAdUnitId)) {
        kLog.Debug("rewarded video ready");
        return;
    }
    kLog.Debug("RequestRewardedVideo");
    m_sdk->LoadRewardedAd(rewardedAdUnitId);
}

bool ALAdsImpl::IsInterstitialReady() const {
    // m_initialized is set only in OnSdkInitialized, which Init hooks to the SDK, so testing it
    // first also keeps a null m_sdk from being used.
    return m_initialized && m_sdk->IsInterstitialReady(interstitialAdUnitId);
}

bool ALAdsImpl::IsRewardedAvailable() const {
    return m_initialized && m_sdk->IsRewardedAdReady(rewardedAdUnitId);
}

void ALAdsImpl::RetryLater(bool interstitial, int attempt) {
    const ComponentRef<ALAdsImpl> self(this);
    // When the wait ends the request checks readiness again, so an ad loaded in the meantime is
    // not requested twice.
    TimeManager::Instance().WaitForAction(RetryDelay(attempt), [self, interstitial] {
        ALAdsImpl* impl = self.Get();
        if (!impl) return;
        if (interstitial)
            impl->RequestInterstitial();
        else
            impl->RequestRewardedVideo();
    });
}

// --- shows ----------------------------------------------------------------------------------------

bool ALAdsImpl::ShowInterstitial(const std::string& Placement, std::function<void()> closeHandler) {
    if (!m_initialized) return false;
    if (!m_sdk->IsInterstitialReady(interstitialAdUnitId)) {
        kLog.Debug("Interstital not ready");
        // The close handler runs at once here, before false is returned, so a caller that waits
        // for it can go on. The early return above also answers false but does not run the
        // handler.
        ExtensionMethod::SafeInvoke(closeHandler);
        return false;
    }
    kLog.Debug("ShowInterstitial");
    InterstitialAdDismissCallback = std::move(closeHandler);
    // Set before the show call, because OnDisplayFailed clears it: a failure reported from inside
    // that call would otherwise be overwritten with true.
    if (SessionManager* session = SessionManager::Instance()) session->adShow = true;
    m_sdk->ShowInterstitial(interstitialAdUnitId, Placement);
    return true;
}

void ALAdsImpl::ShowRewardedVideo(const std::string& placement, std::function<void(bool)> rewardCallback,
                                  std::function<void()> closeCallback) {
    if (!m_initialized) return;
    if (!m_sdk->IsRewardedAdReady(rewardedAdUnitId)) {
        kLog.Debug("ShowRewardedVideo not available ");
        return;
    }
    kLog.Debug("ShowRewardedVideo");
    // Both callbacks are replaced on each show, also by empty ones, so a handler of an earlier
    // show cannot run for this one. When the show is refused above, the kept ones stay as they
    // were.
    adRewardCallback = std::move(rewardCallback);
    adCloseCallback = std::move(closeCallback);
    if (SessionManager* session = SessionManager::Instance()) session->adShow = true;
    m_sdk->ShowRewardedAd(rewardedAdUnitId, placement);
}

void ALAdsImpl::ShowBanner(bool show) {
    if (!m_initialized) return;
    if (show)
        m_sdk->ShowBanner(bannerAdUnitId);
    else
        m_sdk->HideBanner(bannerAdUnitId);
}

void ALAdsImpl::RemoveBanner() {
    if (!m_initialized) return;
    m_sdk->DestroyBanner(bannerAdUnitId);
}

// --- notifications --------------------------------------------------------------------------------

void ALAdsImpl::OnLoaded(AdFormat format) {
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("OnInterstitialLoadedEvent");
        // A success ends the run of failures, so the next failed load waits 2 again instead of
        // continuing from the last delay.
        interstitialRetryAttempt = 0;
        Raise(EventName::ADS_INTERSTITAL_LOAD_READY);
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        rewardedRetryAttempt = 0;
        // The callback is kept after the call, so it hears the result of each later rewarded load
        // too, including automatic reloads and retries.
        ExtensionMethod::SafeInvoke(rewardAdLoadedCallback, true);
        Raise(EventName::ADS_VIDEO_LOAD_READY);
        kLog.Debug("OnRewardedAdLoadedEvent");
    } else if (format == AdFormat::Banner && m_bannerHandlersOn) {
        kLog.Debug("OnBannerAdLoadedEvent");
    }
}

void ALAdsImpl::OnLoadFailed(AdFormat format, int errorCode) {
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("OnInterstitialFailedEvent : {}", errorCode);
        // The counter is raised before use, so the first failure passes attempt 1 and waits 2, the
        // second waits 4, and from the sixth on the wait stays at 64.
        RetryLater(true, ++interstitialRetryAttempt);
        Raise(EventName::ADS_INTERSTITAL_LOAD_FAIL);
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        RetryLater(false, ++rewardedRetryAttempt);
        ExtensionMethod::SafeInvoke(rewardAdLoadedCallback, false);
        kLog.Debug("OnRewardedAdFailedEvent : {}", errorCode);
    } else if (format == AdFormat::Banner && m_bannerHandlersOn) {
        kLog.Debug("OnBannerAdLoadFailedEvent : {}", errorCode);
    }
}

void ALAdsImpl::OnDisplayFailed(AdFormat format, int errorCode) {
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("InterstitialFailedToDisplayEvent : {}", errorCode);
        if (SessionManager* session = SessionManager::Instance()) session->adShow = false;
        Raise(EventName::ADS_INTERSTITAL_SHOW_FAIL);
        // A failed display requests the next ad at once and leaves the retry counter alone; only
        // failed loads are delayed.
        RequestInterstitial();
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        RequestRewardedVideo();
        kLog.Debug("OnRewardedAdFailedToDisplayEvent : {}", errorCode);
        Raise(EventName::ADS_REWARD_SHOW_FAIL);
        if (SessionManager* session = SessionManager::Instance()) session->adShow = false;
    }
}

void ALAdsImpl::OnDisplayed(AdFormat format) {
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("OnInterstitialDisplayedEvent");
        Raise(EventName::ADS_INTERSTITAL_OPEN);
        // Counted when the SDK reports the ad on screen, not when the show is asked for, so failed
        // displays do not add to the player's total.
        player.SetShowInterstitialAdNum(player.ShowInterstitialAdNum() + 1);
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        kLog.Debug("OnRewardedAdDisplayedEvent");
        Raise(EventName::ADS_REWARD_OPEN);
        player.SetShowVideoAdNum(player.ShowVideoAdNum() + 1);
    }
}

void ALAdsImpl::OnClicked(AdFormat format) {
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("OnInterstitialClickedEvent");
        Analytics(AnalyticsEvents::AdClick);
        SendAttribution(true);
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        SendAttribution(true);
        Analytics(AnalyticsEvents::AdClick);
    } else if (format == AdFormat::Banner && m_bannerHandlersOn) {
        // Banner clicks are only logged; they send neither analytics nor attribution.
        kLog.Debug("OnBannerAdClickedEvent");
    }
}

void ALAdsImpl::OnHidden(AdFormat format) {
    if (format == AdFormat::Interstitial && m_interstitialHandlersOn) {
        kLog.Debug("OnInterstitialDismissedEvent");
        // The close handler of the latest show, a second of game time later: the game comes back
        // from the advertisement before it moves on.
        const ComponentRef<ALAdsImpl> self(this);
        TimeManager::Instance().WaitForAction(kDismissDelay, [self] {
            ALAdsImpl* impl = self.Get();
            if (!impl) return;
            // A copy: the handler may start the next show, which replaces the kept one.
            const auto handler = impl->InterstitialAdDismissCallback;
            ExtensionMethod::SafeInvoke(handler);
        });
        Raise(EventName::ADS_INTERSTITAL_CLOSE);
        // The next interstitial starts loading right away, while the close handler still waits for
        // its delay.
        RequestInterstitial();
        SendAttribution(false);
        Analytics(AnalyticsEvents::AdView);
    } else if (format == AdFormat::Rewarded && m_rewardedHandlersOn) {
        RequestRewardedVideo();
        kLog.Debug("OnRewardedAdDismissedEvent");
        SendAttribution(false);
        Analytics(AnalyticsEvents::AdView);
        Raise(EventName::ADS_REWARD_CLOSE);
        // Copied for the same reason as above: a handler that starts the next show assigns
        // adCloseCallback, which would replace the function while it is running. Unlike the
        // interstitial's, this handler runs without a delay.
        const auto handler = adCloseCallback;
        ExtensionMethod::SafeInvoke(handler);
    }
}

void ALAdsImpl::OnReward() {
    if (!m_rewardedHandlersOn) return;
    kLog.Debug("OnRewardedAdReceivedRewardEvent");
    // Only an earned reward gets here, so the callback is never run with false; an ad closed
    // without a reward runs just the close callback in OnHidden.
    const auto handler = adRewardCallback;
    ExtensionMethod::SafeInvoke(handler, true);
}

void ALAdsImpl::SendAttribution(bool click) const {
    if (m_attribution) m_attribution->SendEvent(click ? AttributionEvent::AdClick : AttributionEvent::AdView);
}

} // namespace pv
