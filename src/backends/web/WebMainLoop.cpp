#include "backends/web/WebMainLoop.h"

#include "engine/base/Log.h"

#include <emscripten.h>

#include <cstdlib>
#include <utility>

namespace pv {
namespace {

const Logger log{"WebMainLoop"};

struct LoopState {
    WebMainLoop::Frame frame;
    double lastMs = 0;
};

void Step(void* arg) {
    auto* state = static_cast<LoopState*>(arg);
    const double now = emscripten_get_now();
    const double seconds = state->lastMs > 0 ? (now - state->lastMs) / 1000.0 : 0.0;
    state->lastMs = now;
    if (!state->frame(seconds)) {
        log.Debug("the game asked to stop; the page stops drawing it");
        emscripten_cancel_main_loop();
    }
}

} // namespace

void WebMainLoop::Run(Frame frame) {
    // Lives as long as the page: the loop may call it on any later animation frame.
    auto* state = new LoopState{std::move(frame)};
    // 0 frames per second: the browser's requestAnimationFrame paces it; the last argument leaves
    // main here for good.
    emscripten_set_main_loop_arg(&Step, state, 0, 1);
    std::abort(); // not reached: the line above does not return
}

} // namespace pv
