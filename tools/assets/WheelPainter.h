#pragma once
// The spin wheel's pictures (Textures/UI/): the plate with its eight coloured sectors and gold rim,
// the rim pegs, the red needle, the gold hub, the green spin disc, the rays behind a prize, the
// dollar note of the cash sector and the small video badge of the advertisement buttons. Each is a
// shader over the picture's pixels (y down), in the sticker style of the other interface pictures.

#include "assets/AssetRecipes.h"
#include "assets/Canvas.h"

#include <functional>

namespace pv::assets {

using WheelShader = std::function<void(Paint&, Vec2, float)>;

struct WheelPainter {
    static constexpr int kPlate = 512;
    // Sector i is centred `90 + 45 i` degrees counter-clockwise from the right: sector 0 on top.
    static WheelShader Plate(const UiRecipe& ui);
    static WheelShader Peg(const UiRecipe& ui);    // 48 x 48
    static WheelShader Needle(const UiRecipe& ui); // 96 x 132, tip down
    static WheelShader Hub(const UiRecipe& ui);    // 192 x 192
    static WheelShader Spin(const UiRecipe& ui);   // 160 x 160
    static WheelShader Rays(const UiRecipe& ui);   // 256 x 256
    static WheelShader Cash(const UiRecipe& ui);   // 160 x 112
    static WheelShader Video(const UiRecipe& ui);  // 96 x 96
};

} // namespace pv::assets
