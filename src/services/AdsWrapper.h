#pragma once
// The game's one door to advertisements. No advertising service is wired in yet, so nothing is
// ever ready: an interstitial answers "not shown" at once (its close handler still runs, as it
// would for a real miss), and a rewarded advertisement is never offered.
//
//     if (AdsWrapper* ads = AdsWrapper::Instance()) ads->ShowInter("Level_Complete", nullptr);

#include "engine/scene/Component.h"

#include <functional>
#include <string>

namespace pv {

class AdsWrapper : public Component {
public:
    // The live facade, or null before one is made (and after it is gone).
    static AdsWrapper* Instance();

    // Interstitials (and banners) are never shown while set; rewarded ones still are.
    bool IsRemoveAd = false;

    // Shows an interstitial when one is ready; otherwise logs, runs `closeHandler` at once (when
    // set) and answers false.
    bool ShowInter(const std::string& Placement, const std::function<void()>& closeHandler);
    // Asks for the next interstitial to be loaded.
    void RequestInterstitial();
    bool IsInterstitialAdReady() const { return false; }
    bool IsRewardAdReady() const { return false; }
    // Shows a rewarded advertisement when one is ready; otherwise does nothing at all (neither
    // handler runs): callers ask IsRewardAdReady first and tell the player themselves.
    void ShowVideo(const std::function<void(bool)>& rewardHandler, const std::function<void()>& closeHandler,
                   const std::string& placement);
    // The player's privacy consent, for the advertising service.
    void OnConsentUpdate(bool state);

    void Awake() override;
    void OnDestroy() override;

private:
    static inline ComponentRef<AdsWrapper> s_instance;
};

} // namespace pv
