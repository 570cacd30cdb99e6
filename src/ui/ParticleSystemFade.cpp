/*
 * Starts one tween per active graphic under the node, all with the same end value and duration, so
 * they finish together.
 */
#include "ui/ParticleSystemFade.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace pv {
namespace {
constexpr Logger kLog{"ParticleSystemFade"};
} // namespace

void ParticleSystemFade::FadeOut(float endValue, float time) {
    std::vector<Graphic*> graphics;
    GetNode()->GetComponentsInChildren(graphics, /*includeInactive=*/false);
    for (Graphic* graphic : graphics) {
        // A graphic switched off itself or through a parent keeps its alpha.
        if (!graphic->GetNode()->ActiveInHierarchy()) continue;
        Tweens::Fade(graphic, endValue, time);
        kLog.Debug("1111");
    }
}

} // namespace pv
