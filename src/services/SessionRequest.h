#pragma once
// Posts the install attribution to the game's attribution server until the server has accepted it
// ("LogInstall" = 1). First access (SessionManager's first frame) stores the install record when it
// is not stored yet and posts it. Without a configured server nothing is sent.
//
//     SessionRequest::SetServer("https://attr.example.org");   // posts go to .../r/attr/

#include "services/Singleton.h"
#include "services/WebRequest.h"

#include <memory>
#include <string>

namespace pv {

class SessionRequest : public Singleton<SessionRequest> {
public:
    static constexpr const char* kPath = "/r/attr/";

    // The server's base address (the composition root); empty: the service is off.
    static void SetServer(std::string baseUrl);
    static const std::string& Server();

    void OnInit() override;
    void LogInstall();

    // The post in flight, or none.
    const WebRequest* Pending() const { return m_request.get(); }

private:
    std::unique_ptr<WebRequest> m_request;
};

// What a log line may show of a server's answer: at most its first 200 characters.
std::string ResponseForLog(const std::string& text);

} // namespace pv
