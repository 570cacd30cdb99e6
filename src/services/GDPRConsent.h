#pragma once
// The player's privacy consent for advertising. One listener hears every change (the game screen
// passes it on to advertising). Asking the vendor's consent service whether the player must be
// asked is not wired in yet: Request only says so in the log.

#include <functional>

namespace pv {

class GDPRConsent {
public:
    static GDPRConsent& Instance();

    // Stored under "gdpr": 1 given (also when absent), 0 refused.
    bool ConsentState() const;
    // Stores the answer, then tells the listener.
    void SetConsentState(bool state);
    // Replaces the listener.
    void RegistConsentChangeCallback(std::function<void(bool)> OnConsentChanged);
    void Request();

private:
    std::function<void(bool)> m_OnConsentChanged;
};

} // namespace pv
