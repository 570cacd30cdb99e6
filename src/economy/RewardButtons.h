#pragma once
// The buttons the reward windows share: the green Collect button, the orange Watch Video button
// with its red "AD" mark, and the mark alone for a button that says more than "Watch Video".
// Sizes and positions in reference units, as ViewBuilder takes them.
//
//     RewardButtons::Collect(P::CollectBtn, content, {0, -330}, {600, 160}, font, 56, {520, 100});
//     RewardButtons::WatchVideo(P::WatchAdBtn, content, {0, -330}, {600, 160}, font);

#include "engine/base/Math.h"

#include <memory>
#include <string_view>

namespace pv {

class Font;
class Node;

struct RewardButtons {
    // The plain colours of the buttons where their pictures are missing.
    static constexpr Color kGreen = Color::Rgba8(0x3F, 0xB5, 0x4A);
    static constexpr Color kOrange = Color::Rgba8(0xF0, 0x8A, 0x24);
    static constexpr Color kRed = Color::Rgba8(0xD8, 0x3A, 0x3A);

    // "Collect" in `fontSize` over `captionArea`; it wobbles like a jelly (the button to press
    // next) unless `jelly` is false.
    static Node* Collect(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                         const std::shared_ptr<Font>& font, int fontSize, Vec2 captionArea,
                         bool jelly = true);
    // "Watch Video" with the "AD" mark at its right end.
    static Node* WatchVideo(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                            const std::shared_ptr<Font>& font);
    // The red round "AD" mark of a button that plays an advertisement, `diameter` wide at `position`
    // on the button.
    static Node* AdMark(Node* button, Vec2 position, float diameter, const std::shared_ptr<Font>& font,
                        int fontSize);
};

} // namespace pv
