#pragma once
// Remotely tuned game balance: when interstitials start and how often they come, whether the spin
// wheel and the daily gift are on, the wheel's cooldown and the knobs of difficulty adjustment.
//
// The component asks the remote-settings service for fresh values once, when it starts, and copies
// every value it brings into the preference store. The static getters read the store on every call,
// so the game always plays with the last successful fetch, or with the built-in defaults before the
// first one. A fetch that fails (no network, a broken answer) stores nothing; its one log line says
// why.
//
// Two sets of defaults exist on purpose: before any fetch the wheel is off and interstitials start
// at level 1 after every completion; after a fetch from a service that lacks these keys the wheel
// is on and both interstitial values are 0.

#include "engine/scene/Component.h"
#include "platform/RemoteSettingsService.h"

namespace pv {

class RemoteSettingProvider : public Component {
public:
    // The service must outlive the component (both last for the whole run).
    explicit RemoteSettingProvider(RemoteSettingsService& service);

    void Start() override;
    void OnDestroy() override;

    // Copies every tuned value the service holds into the preference store.
    void RemoteSettingsUpdated();

    // Interstitials are shown from "InterstitalAdStartLevel" on (default 1).
    static bool IsInterstitialVisible(int level);
    // Level completions per interstitial (default 1).
    static int InterstitialStep();
    // Spin wheel button shown (default off).
    static bool TurnTableState();
    // Daily gift offered (default off).
    static bool DailyReardSate();
    // Seconds the spin wheel rests after a spin (default 600).
    static int TurnTableTimeCount();
    // Failure-rate limits of the three difficulty steps (defaults 0.3, 0.3, 0.4).
    static float FailRate4();
    static float FailRate5();
    static float FailRate6();
    // Levels of the three difficulty steps (defaults 10, 50, 90).
    static int LevelUp5();
    static int LevelUp6();
    static int LevelUp7();
    // Levels by which a difficulty step is postponed (default 3).
    static int LevelUpDelayStep();
    // Recent levels the failure rate looks at (default 15).
    static int FailRateLevelCount();

private:
    void OnCompleted(const RemoteSettingsCompletion& completion) const;

    RemoteSettingsService& m_service;
    RemoteSettingsListenerId m_updatedListener = 0;
    RemoteSettingsListenerId m_completedListener = 0;
};

} // namespace pv
