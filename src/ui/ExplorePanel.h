#pragma once
// The level browser, reached from the settings window: the first thousand levels on a recycling
// grid that opens at the player's current level, the player's total stars, and a button that
// glides back to the current level over a second.

#include "engine/scene/Component.h"
#include "ui/UIBase.h"

#include <memory>

namespace pv {

class Button;
class CircularScrollRect;
class Font;
class Templates;
class Text;

class ExplorePanel : public UIBase {
public:
    static constexpr int kLevelCount = 1000;
    static constexpr float kJumpSeconds = 1.0f;

    // Set by the template.
    ComponentRef<Button> BackBtn, ExactBtn;
    ComponentRef<CircularScrollRect> LoopScrollRect;
    ComponentRef<Text> TotalStarNum;
    int CurLevel = 0;

    void Start() override;

    static void Register(Templates& templates, std::shared_ptr<Font> font);
};

} // namespace pv
