/*
 * Shares by putting text on the SDL clipboard and telling a callback whether anything was copied.
 * Each case seeds the clipboard, shares one request, and then compares both the clipboard and the
 * answers received. A request with nothing to share must leave the clipboard as it was and still
 * answer, with false.
 */
#include "backends/sdl/SdlClipboardShareSheet.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pv {

TEST(SdlClipboardShareSheet, PutsTheShareOnTheClipboardAndSaysSo) {
    // The clipboard belongs to SDL's video part, so that has to be started, here without a
    // display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::vector<bool> heard;
    SdlClipboardShareSheet sheet([&](bool copied) { heard.push_back(copied); });

    struct Case {
        ShareRequest request;
        std::optional<std::string> clipboard; // none: nothing is copied
    };
    const std::vector<Case> cases = {
        {{"Share", "Plumvale is so amazing! Try it: https://x/y", "", ""},
         "Plumvale is so amazing! Try it: https://x/y"},
        {{"Share", "", "", "/data/Texture/Screenshot.jpg"}, "/data/Texture/Screenshot.jpg"},
        {{"Share", "Look", "https://plumvale.example/get", ""}, "Look\nhttps://plumvale.example/get"},
        {{"Share", "", "", ""}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A known text makes "nothing copied" visible: the clipboard must still read "before".
        SDL_SetClipboardText("before");
        heard.clear();
        sheet.Share(c.request);
        char* now = SDL_GetClipboardText();
        const std::string text = now ? now : "";
        // SDL hands over ownership of the text, so it is copied into a string first and then freed
        // with SDL's own function.
        SDL_free(now);
        EXPECT_EQ(text, c.clipboard.value_or("before"));
        // Comparing the whole list also catches a second call of the callback.
        EXPECT_EQ(heard, std::vector<bool>{c.clipboard.has_value()});
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace pv
