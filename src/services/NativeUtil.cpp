/*
 * Hands the game's outward actions to the platform: web pages, the store and the mail draft go
 * through Open to the host, and shares go to the share sheet. When the host or the sheet is
 * absent, the action is logged as an error and dropped, and the caller gets no result. The sheet
 * is held as a plain pointer and is not owned here.
 */
#include "services/NativeUtil.h"

#include "economy/GameDefine.h"
#include "engine/base/Log.h"
#include "platform/HostFacilities.h"
#include "platform/ShareSheet.h"
#include "services/Util.h"
#include "text/InternationalizationDefine.h"

#include <fmt/format.h>

namespace pv {
namespace {

constexpr Logger kLog{"NativeUtil"};
ShareSheet* g_sheet = nullptr;

void Open(const std::string& url) {
    if (HostFacilities* host = Util::Host())
        host->OpenUrl(url);
    else
        kLog.Error("no host to open an address with");
}

void Share(ShareRequest request) {
    if (!g_sheet) {
        kLog.Error("no share sheet on this host");
        return;
    }
    g_sheet->Share(request);
}

// Percent-encodes everything outside the unreserved characters, so the subject reaches the mail
// program as one query value.
std::string Escape(std::string_view text) {
    std::string out;
    // Works on bytes, unsigned so that values from 0x80 up format as two hex digits: a space
    // becomes %20, and "é" in UTF-8 becomes %C3%A9.
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            out += static_cast<char>(c);
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

} // namespace

void NativeUtil::SetShareSheet(ShareSheet* sheet) {
    g_sheet = sheet;
}

void NativeUtil::PrivacyPolicy() {
    Open(GameDefine::PrivacyUrl);
}

void NativeUtil::TermsOfUse() {
    Open(GameDefine::TermsUrl);
}

std::string NativeUtil::FeedbackMailto() {
    // Only the subject is escaped; the address goes in as it stands.
    return fmt::format("mailto:{0}?subject={1}", FeedbackAddress, Escape(FeedbackSubject));
}

void NativeUtil::SendEmail() {
    Open(FeedbackMailto());
}

void NativeUtil::GotoStore() {
    Open(InternationalizationDefine::PlayStore());
}

void NativeUtil::ShareApp() {
    Share({ShareTitle, InternationalizationDefine::ShareApp(), "", ""});
}

void NativeUtil::ShareScreenShot() {
    // Same field order as in ShareApp: the text stays empty and the fourth field takes the
    // screenshot's path.
    Share({ShareTitle, "", "", GameDefine::AskScreenShot().string()});
}

void NativeUtil::ApplicationExit() {
    if (HostFacilities* host = Util::Host())
        host->Quit();
    else
        kLog.Error("no host to quit");
}

} // namespace pv
