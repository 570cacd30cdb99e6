/*
 * Counts frames until at least one second of unscaled time has passed, shows the count and starts
 * again from zero.
 */
#include "ui/FrameRateShow.h"

#include "engine/scene/Engine.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace pv {

void FrameRateShow::Start() {
    StartCoroutine(Count());
}

Routine FrameRateShow::Count() {
    for (;;) {
        float elapsed = 0;
        while (elapsed < 1.0f) {
            co_await WaitForEndOfFrame();
            Engine* engine = Engine::TryCurrent();
            // Without an engine one frame counts as a full second, which ends the inner loop.
            elapsed += engine ? engine->GetClock().UnscaledDeltaTime() : 1.0f;
            ++count;
        }
        label = fmt::format("frame rate: {}", count);
        if (Text* shown = text.Get()) shown->SetText(label);
        count = 0;
    }
}

} // namespace pv
