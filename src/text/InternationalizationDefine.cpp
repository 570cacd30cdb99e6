/*
 * Builds the store address and the sharing text from one application identifier shared by the
 * whole process. The identifier starts at a default and is replaced only by a value that passes a
 * character check. Both texts read it anew on each call, so a change shows in the next one.
 */
#include "text/InternationalizationDefine.h"

#include "engine/base/Log.h"

namespace pv {
namespace {

const Logger log{"InternationalizationDefine"};

// Package identifiers are letters, digits, dots and underscores; anything else would change the
// meaning of the store address it is put into.
bool IsPackageIdentifier(std::string_view id) {
    // An empty string passes this loop, so SetApplicationIdentifier has to turn it away first.
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string& Identifier() {
    // Built on first use, so it is ready even for a call made during static initialisation
    // elsewhere.
    static std::string identifier = InternationalizationDefine::kDefaultApplicationIdentifier;
    return identifier;
}

} // namespace

std::string InternationalizationDefine::ShareApp() {
    return "Plumvale is so amazing! Try it: " + PlayStore();
}

std::string InternationalizationDefine::PlayStore() {
    return kStoreDetailsAddress + Identifier();
}

void InternationalizationDefine::SetApplicationIdentifier(std::string_view identifier) {
    if (identifier.empty()) return;
    if (!IsPackageIdentifier(identifier)) {
        log.Error("'{}' is not a package identifier; the store address keeps {}", identifier.substr(0, 64),
                  Identifier());
        return;
    }
    Identifier() = std::string(identifier);
}

const std::string& InternationalizationDefine::ApplicationIdentifier() {
    return Identifier();
}

} // namespace pv
