#pragma once
// A frame counter for test builds and QA: once a second it shows how many frames the last second
// had, as "frame rate: N".

#include "engine/scene/Component.h"

#include <string>

namespace pv {

class Text;

class FrameRateShow : public Component {
public:
    std::string label;
    int count = 0;
    ComponentRef<Text> text;

    void Start() override;

private:
    Routine Count();
};

} // namespace pv
