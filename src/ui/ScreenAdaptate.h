#pragma once
// On screens of an unusual shape the canvas follows the side that keeps everything on screen: a
// screen narrower than the reference shape (a tall phone) follows the height, a wider one the width.

#include "engine/scene/Component.h"

namespace pv {

class ScreenAdaptate : public Component {
public:
    void Start() override { AutoSetAdaptate(); }
    void AutoSetAdaptate();
};

} // namespace pv
