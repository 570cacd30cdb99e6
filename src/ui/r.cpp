/*
 * Adds speed times the frame's seconds to each flagged axis; opposite flags on one axis cancel
 * out, and without a current engine nothing turns.
 */
#include "ui/r.h"

#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

namespace pv {

void r::Update() {
    Engine* engine = Engine::TryCurrent();
    const float step = speed * (engine ? engine->GetClock().DeltaTime() : 0.0f);
    if (step == 0) return;
    Node* node = GetNode();
    if (ForwardX) m_x += step;
    if (ForwardY) m_y += step;
    if (ForwardZ) node->localRotationZ += step;
    if (ReverseX) m_x -= step;
    if (ReverseY) m_y -= step;
    if (ReverseZ) node->localRotationZ -= step;
}

} // namespace pv
