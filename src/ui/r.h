#pragma once
// A constant spin: the loading ring and the glow behind a prize turn by `speed` degrees a second
// about the axes whose flags are set. The interface draws in the plane, so only the z axis shows;
// turns about x and y are kept for templates that set them.

#include "engine/scene/Component.h"

namespace pv {

class r : public Component {
public:
    float speed = 0;
    bool ForwardX = false, ForwardY = false, ForwardZ = false;
    bool ReverseX = false, ReverseY = false, ReverseZ = false;

    // Degrees turned so far about x and y (z is the node's own rotation).
    float AngleX() const { return m_x; }
    float AngleY() const { return m_y; }

    void Update() override;

private:
    float m_x = 0, m_y = 0;
};

} // namespace pv
