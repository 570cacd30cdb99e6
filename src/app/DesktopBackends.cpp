// The desktop's side of the composition root: libcurl for the servers, fontconfig and the usual
// font folders for the fonts.

#include "app/HostBackends.h"

#include "backends/curl/AnalyticsCollector.h"
#include "backends/curl/CurlHttpClient.h"
#include "backends/sdl/SdlFontLocator.h"

#include <chrono>

namespace pv::HostBackends {

std::unique_ptr<HttpClient> MakeHttpClient(MainThreadQueue& queue) {
    CurlHttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(5);
    options.totalTimeout = std::chrono::seconds(15);
    options.queue = &queue;
    return std::make_unique<CurlHttpClient>(options);
}

AnalyticsForward MakeAnalyticsForward(const std::string& url) {
    if (url.empty()) return {};
    // Shared by every copy of the forward: the last one to go posts what is left and stops it.
    auto collector = std::make_shared<AnalyticsCollector>(url);
    return
        [collector](std::string_view service, const std::string& line) { collector->Enqueue(service, line); };
}

std::vector<std::string> FindFontFaces(const std::filesystem::path& fontFolder) {
    // Where Debian's fonts-dejavu-core and fonts-wqy-microhei (scripts/bootstrap) put them.
    const std::vector<FontRequest> requests = {
        {"DejaVuSans.ttf", "DejaVu Sans", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
        {"wqy-microhei.ttc", "WenQuanYi Micro Hei", {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"}}};
    std::vector<std::string> faces;
    for (const auto& path : SdlFontLocator(fontFolder).FindFaces(requests))
        faces.push_back(path.string());
    return faces;
}

} // namespace pv::HostBackends
