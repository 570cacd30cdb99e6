#include "backends/web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>

// clang-format off
EM_JS(void, pv_web_showed_scene, (const char* scene), {
    if (Module.plumvalePage) Module.plumvalePage.showedScene(UTF8ToString(scene));
});
// clang-format on

namespace pv {

void WebPage::Prepare() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    // The game takes fingers and the mouse apart; a touch must not arrive a second time as a click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

void WebPage::ShowedScene(const std::string& scene) {
    static std::string last;
    static bool first = true;
    if (!first && scene == last) return;
    first = false;
    last = scene;
    pv_web_showed_scene(scene.c_str());
}

} // namespace pv
