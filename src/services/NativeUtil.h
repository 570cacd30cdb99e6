#pragma once
// Calls out to the host system: the maker's pages in the browser, the feedback mail, the store page,
// the share sheet and quitting. Addresses go to HostFacilities::OpenUrl (never through a shell); the
// host refuses anything that is not a web or mail address. Nothing is reported back to the game.
//
//     NativeUtil::PrivacyPolicy();    // the settings window's privacy link

#include <string>

namespace pv {

class ShareSheet;

class NativeUtil {
public:
    static constexpr const char* FeedbackAddress = "feedback@plumvale.example";
    static constexpr const char* FeedbackSubject = "[USERFEED] Orvendel Game";
    static constexpr const char* ShareTitle = "Share";

    // The system's share sheet, set once by the composition root; null: sharing does nothing.
    static void SetShareSheet(ShareSheet* sheet);

    static void PrivacyPolicy();
    static void TermsOfUse();
    // "mailto:<address>?subject=<subject>", the subject percent-encoded.
    static void SendEmail();
    static std::string FeedbackMailto();
    static void GotoStore();
    static void ShareApp();
    // The picture at GameDefine::AskScreenShot().
    static void ShareScreenShot();
    static void ApplicationExit();
};

} // namespace pv
