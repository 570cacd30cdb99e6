// The browser's side of the composition root: no network stack of the game's own (the bundled,
// offline services stand in) and the fonts from the page's data only.

#include "app/HostBackends.h"

#include "engine/base/Log.h"
#include "platform/HttpClient.h"

#include <system_error>

namespace pv::HostBackends {
namespace {

const Logger log{"WebBackends"};

} // namespace

std::unique_ptr<HttpClient> MakeHttpClient(MainThreadQueue&) {
    return nullptr;
}

AnalyticsForward MakeAnalyticsForward(const std::string& url) {
    if (!url.empty()) log.Error("the page sends no analytics to a collecting server; the local records stay");
    return {};
}

std::vector<std::string> FindFontFaces(const std::filesystem::path& fontFolder) {
    // The page carries the Latin face and the Chinese one, the latter cut to the characters the
    // game's texts use where the build could (wqy-microhei.ttf), else whole (wqy-microhei.ttc).
    const char* const chain[][2] = {{"DejaVuSans.ttf", ""}, {"wqy-microhei.ttf", "wqy-microhei.ttc"}};
    std::vector<std::string> faces;
    for (const auto& names : chain) {
        bool found = false;
        for (const char* name : names) {
            std::error_code ec;
            if (*name && std::filesystem::is_regular_file(fontFolder / name, ec)) {
                faces.push_back((fontFolder / name).string());
                found = true;
                break;
            }
        }
        if (!found) log.Error("the page's data has no font {}; its characters will be missing", names[0]);
    }
    return faces;
}

} // namespace pv::HostBackends
