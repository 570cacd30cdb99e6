#pragma once
// What every tile shows: its value as a number and as the picture of the current tile theme.
// Board and tray tiles (Card) and the how-to-play demo tiles build on it.

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cstdint>

namespace pv {

class CardBase : public Component {
public:
    std::int32_t Value = 0;
    // Parts of the tile template, set by its builder.
    ComponentRef<Text> m_Text;
    ComponentRef<Image> m_Icon;
    ComponentRef<Image> m_ImageBackground;

    // Shows `value`: the picture of the current theme and the label.
    virtual void Init(std::int32_t value);
    // One value up, as a merge raises a tile.
    void AddLevel();
    // Shows the picture of `themeId` for the tile's value; without one the picture is hidden and
    // the label alone tells the value.
    void SetThemeChange(std::int32_t themeId);

    // A tile follows the player's theme from its creation to its end.
    void Awake() override;
    void OnDestroy() override;
};

} // namespace pv
