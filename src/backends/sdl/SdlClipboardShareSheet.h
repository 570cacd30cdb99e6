#pragma once
// The desktop's share sheet: a desktop has no system sheet, so the text to share (or the path of the
// picture) goes to the clipboard, ready to paste into a mail or a chat, and the game is told so it
// can say where the text went.
//
//     SdlClipboardShareSheet sheet([](bool copied) { if (copied) ShowToast(...); });

#include "platform/ShareSheet.h"

#include <functional>
#include <string>

namespace pv {

class SdlClipboardShareSheet final : public ShareSheet {
public:
    // `copied` hears, on the calling (main) thread, whether the clipboard took the text.
    explicit SdlClipboardShareSheet(std::function<void(bool copied)> copied = {});

    void Share(const ShareRequest& request) override;

    // What a request puts on the clipboard: its text, its address and its file, one per line.
    static std::string ClipboardText(const ShareRequest& request);

private:
    std::function<void(bool)> m_copied;
};

} // namespace pv
