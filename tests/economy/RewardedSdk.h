#pragma once
// A mediation SDK for the reward windows' tests: its rewarded advertisement is ready when the test
// says so, and it tells the game what the test tells it to.
#include "platform/AdMediationSdk.h"

#include <functional>
#include <string>
#include <vector>

namespace pv::test {

class RewardedSdk final : public AdMediationSdk {
public:
    void SetCallbacks(AdMediationCallbacks c) override { callbacks = std::move(c); }
    void SetVerboseLogging(bool) override {}
    void Initialize(const std::string&, std::function<void()> done) override {
        initialized = std::move(done);
    }
    bool IsInitialized() const override { return started; }
    void SetHasUserConsent(bool) override {}
    void SetIsAgeRestrictedUser(bool) override {}
    void SetDoNotSell(bool) override {}
    std::string AdvertisingId() const override { return {}; }
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) const override { return false; }
    void ShowInterstitial(const std::string&, const std::string&) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) const override { return ready; }
    void ShowRewardedAd(const std::string&, const std::string& placement) override {
        shown.push_back(placement);
    }
    void CreateBanner(const std::string&, BannerPosition) override {}
    void SetBannerBackgroundColor(const std::string&, float, float, float, float) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void DestroyBanner(const std::string&) override {}

    void Start() {
        started = true;
        if (initialized) initialized();
    }
    // The advertisement shown last ends, watched to its reward or closed before.
    void Finish(bool rewarded) {
        const AdInfo info{"", "house", shown.empty() ? std::string() : shown.back(), 0};
        if (rewarded && callbacks.rewarded) callbacks.rewarded(info, {"coins", 1});
        if (callbacks.hidden) callbacks.hidden(AdFormat::Rewarded, info);
    }

    AdMediationCallbacks callbacks;
    std::function<void()> initialized;
    std::vector<std::string> shown;
    bool started = false;
    bool ready = false;
};

} // namespace pv::test
