/*
 * Joins the filled parts of a share request into one text, puts it on the clipboard through SDL,
 * and reports the outcome to the callback.
 */
#include "backends/sdl/SdlClipboardShareSheet.h"

#include "engine/base/Log.h"

#include <SDL.h>

namespace pv {
namespace {
constexpr Logger kLog{"SdlClipboardShareSheet"};
} // namespace

SdlClipboardShareSheet::SdlClipboardShareSheet(std::function<void(bool copied)> copied)
    : m_copied(std::move(copied)) {}

std::string SdlClipboardShareSheet::ClipboardText(const ShareRequest& request) {
    std::string text;
    for (const std::string* piece : {&request.text, &request.url, &request.filePath}) {
        if (piece->empty()) continue;
        // The break goes before every piece but the first one kept, so an empty address between
        // text and file leaves no blank line.
        if (!text.empty()) text += '\n';
        text += *piece;
    }
    return text;
}

void SdlClipboardShareSheet::Share(const ShareRequest& request) {
    const std::string text = ClipboardText(request);
    bool copied = false;
    if (text.empty())
        kLog.Error("nothing to share");
    else if (SDL_SetClipboardText(text.c_str()) != 0)
        kLog.Error("the clipboard refused the text to share: {}", SDL_GetError());
    else
        copied = true;
    // Runs after failures too, with false; the test is needed because calling an empty
    // std::function throws.
    if (m_copied) m_copied(copied);
}

} // namespace pv
