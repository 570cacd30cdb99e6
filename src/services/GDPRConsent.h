#pragma once
// The player's privacy consent for advertising. One listener hears every change (the game screen
// passes it on to advertising). Request asks the consent-configuration server, once per
// installation, whether this player must be asked; when so it opens the consent dialog.
//
//     GDPRConsent::SetServer("https://consent.example.org");   // asks .../getconfig/pubvendors
//
// Without a server nothing is sent and the question stays open for a later start.

#include "services/WebRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

class GDPRConsent {
public:
    static constexpr const char* kPath = "/getconfig/pubvendors";
    static constexpr const char* kUnknownStateKey = "GDPRUnknowState";
    static constexpr const char* kDialog = "GDPRDialog";

    static GDPRConsent& Instance();

    // The server's base address (the composition root); empty: the service is off.
    static void SetServer(std::string baseUrl);

    // Stored under "gdpr": 1 given (also when absent), 0 refused.
    bool ConsentState() const;
    // Stores the answer, then tells the listener.
    void SetConsentState(bool state);
    // Replaces the listener.
    void RegistConsentChangeCallback(std::function<void(bool)> OnConsentChanged);
    void Request();
    // Drops the request in flight, if any; its answer is never heard.
    void Abandon() { m_request.reset(); }

    // Whether the server's answer places the player in the EEA or nowhere known: the text after
    // "is_request_in_eea_or_unknown": (white space skipped) starts with true.
    static bool AsksConsent(std::string_view response);

    // The request in flight, or none.
    const WebRequest* Pending() const { return m_request.get(); }

private:
    std::function<void(bool)> m_OnConsentChanged;
    std::unique_ptr<WebRequest> m_request;
};

} // namespace pv
