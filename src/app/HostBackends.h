#pragma once
// The few parts of the composition root that depend on what the platform can offer. The desktop
// talks to servers through libcurl and asks fontconfig for fonts; the browser has neither: it runs on
// the bundled, offline services and finds its fonts in the page's data. Each platform's build links
// one definition of these (DesktopBackends.cpp or WebBackends.cpp).
//
//     auto http = HostBackends::MakeHttpClient(engine.Queue());   // null: no servers this run
//     analytics.SetForward(HostBackends::MakeAnalyticsForward(services.analyticsCollector));

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class HttpClient;
class MainThreadQueue;

namespace HostBackends {

// Hands one analytics line of the named service on; empty when there is nowhere to send it. The
// function owns what sends, so the sender lives as long as its last copy.
using AnalyticsForward = std::function<void(std::string_view service, const std::string& line)>;

// The client for the attribution and consent servers, answering on `queue`; null where the
// platform has no way to reach them (requests then answer with an error at once).
std::unique_ptr<HttpClient> MakeHttpClient(MainThreadQueue& queue);

// Posts every analytics line to the collecting server at `url` too; empty for an empty address or
// where the platform cannot (one log line says so).
AnalyticsForward MakeAnalyticsForward(const std::string& url);

// The font files of the game's fallback chain (Latin, then Chinese), in that order: from the
// game's own fonts folder (may be empty) and, where there is one, the system.
std::vector<std::string> FindFontFaces(const std::filesystem::path& fontFolder);

} // namespace HostBackends
} // namespace pv
