#pragma once
// The run-wide component of the start-up scene. It sets the frame pacing, keeps the first-launch
// record, answers the back key and shows the short message toasts; when the application ends it
// closes the level database. Its object survives every scene load, and the scene switches run on
// it (GameSceneManager).
//
//     GameManager::Instance()->ShowMessage(text);     // a toast over everything, gone in 1.4 s
//     if (GameManager::Instance()->IsGuide) ...       // the first launch plays the guided level

#include "engine/base/DateTime.h"
#include "engine/scene/Component.h"

#include <string>

namespace pv {

class HostFacilities;

class GameManager : public Component {
public:
    static constexpr int kTargetFrameRate = 60;
    // What the first-launch record keeps as the balance version of the install.
    static constexpr int kFirstInstallBalanceVersion = 1;

    // `host` (not owned, may be null in tests that need no host) paces the frames, names the
    // application's version and quits; it must outlive this component.
    explicit GameManager(HostFacilities* host = nullptr) : m_host(host) {}

    // The live instance, or null before one is made (and after it is gone).
    static GameManager* Instance();

    // True on the first launch of the game on this device; the guided first level runs while set.
    bool IsGuide = false;
    // IsGuide of the live instance; false without one.
    static bool GuideRunning() {
        const GameManager* manager = Instance();
        return manager && manager->IsGuide;
    }

    // Writes the first-launch record when there is none yet (and only then sets IsGuide).
    void Init();
    void Init(DateTime utcNow);
    // Whether today (UTC) is the calendar day of the first launch. Also true when the record is
    // missing or damaged, so a player is never offered a daily gift on the day they came.
    bool IsFirstDayLogin() const;
    bool IsFirstDayLogin(DateTime utcNow) const;
    // A short toast with the text: it floats up, fades and goes by itself after 1.4 s. Toasts are not
    // windows; several may show at once and the back key passes them by. A toast still showing the
    // same text gives way to the new one.
    void ShowMessage(std::string Str);
    // The toast with the localized text of `key` (the key itself when the table has none), from
    // the live instance; nothing without one.
    static void ShowLocalizedMessage(const char* key);

    HostFacilities* Host() const { return m_host; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnBackKey();

    HostFacilities* m_host;
    static inline ComponentRef<GameManager> s_instance;
};

} // namespace pv
