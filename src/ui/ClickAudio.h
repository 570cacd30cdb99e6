#pragma once
// Plays a sound effect when its node is clicked (through AudioModule, so the player's sound switch
// is obeyed). Buttons whose handlers play no sound of their own carry one, before their Button.

#include "engine/scene/Component.h"

#include <string>

namespace pv {

class ClickAudio : public Component {
public:
    ClickAudio();

    std::string ClickName = "click";
    bool playAudio = true;

    void OnPointerClick(PointerEventData& data) override;
};

} // namespace pv
