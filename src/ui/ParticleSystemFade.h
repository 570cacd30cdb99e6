#pragma once
// Fades every graphic under its node (texts, images, particle emitters) to one opacity: a burst of
// sparkles and its glow go out together.

#include "engine/scene/Component.h"

namespace pv {

class ParticleSystemFade : public Component {
public:
    // Cross-fades the alpha of every graphic on this node and its active children to `endValue`
    // over `time` seconds of game time.
    void FadeOut(float endValue, float time);
};

} // namespace pv
