#pragma once
// The prop and coin pictures (Textures/Reward/) and the interface pictures (Textures/UI/): buttons,
// panels, stars, bars, the tray, the tutorial hand and the small icons, all in one sticker style:
// a gradient face, a dark outline, a soft drop shadow and a touch of gloss.
//
// Pictures meant to be stretched (buttons, panels, bars, the tray) keep their corners inside fixed
// borders; NineSliceJson() lists those borders, in pixels of the picture, as Textures/UI/NineSlice.json:
//     {"panel": {"left": 56, "right": 56, "top": 56, "bottom": 56}, ...}

#include "assets/AssetRecipes.h"
#include "assets/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace pv::assets {

class IconPainter {
public:
    explicit IconPainter(const UiRecipe& ui);

    // "tuihui" (undo), "tishi" (hint), "zhuanhuan" (shuffle), "jinbi" (coin): 256 x 256 each.
    static const std::vector<std::string>& RewardNames();
    // An empty picture for a name that is not a reward.
    RgbaImage Reward(const std::string& name) const;

    std::vector<std::string> UiNames() const;
    // An empty picture for a name that is not in UiNames().
    RgbaImage Ui(const std::string& name) const;
    std::string NineSliceJson() const;

private:
    struct Borders {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    struct Entry {
        std::string name;
        int width = 0, height = 0;
        std::function<void(Paint&, Vec2, float)> shade; // adds the picture at p to the paint
        bool sliced = false;
        Borders borders;
    };
    std::vector<Entry> Entries() const;

    const UiRecipe& m_ui;
};

} // namespace pv::assets
