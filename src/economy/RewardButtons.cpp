/*
 * Builds the shared reward buttons from ViewBuilder pieces: a button node, a caption placed on it
 * and, for videos, the mark that WatchVideo gets from AdMark. Each picture name is passed together
 * with its plain colour.
 */
#include "economy/RewardButtons.h"

#include "text/LocalizationKeys.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {
using V = ViewBuilder;
} // namespace

Node* RewardButtons::Collect(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                             const std::shared_ptr<Font>& font, int fontSize, Vec2 captionArea, bool jelly) {
    Node* button = V::MakeButton(name, parent, position, size, "button_green", kGreen);
    V::Localized(V::Label("Text", V::Place("Caption", button, {0, 6}, captionArea), font, fontSize),
                 LocalizationKeys::Collect);
    // The jelly effect is given the same picture and colour as the button above, so a change to
    // one belongs in both.
    if (jelly) V::Jelly(button, "button_green", kGreen);
    return button;
}

Node* RewardButtons::WatchVideo(std::string_view name, Node* parent, Vec2 position, Vec2 size,
                                const std::shared_ptr<Font>& font) {
    Node* button = V::MakeButton(name, parent, position, size, "button_orange", kOrange);
    // Caption and mark are laid out from the width: at 600 the caption area is 440 wide and
    // shifted 40 left, while the mark sits at x 220.
    V::Localized(V::Label("Text", V::Place("Caption", button, {-40, 6}, {size.x - 160, 100}), font, 52),
                 LocalizationKeys::WatchVideo);
    AdMark(button, {size.x / 2 - 80, 0}, 100, font, 36);
    return button;
}

Node* RewardButtons::AdMark(Node* button, Vec2 position, float diameter, const std::shared_ptr<Font>& font,
                            int fontSize) {
    Node* mark = V::Place("AdMark", button, position, {diameter, diameter});
    V::Picture(mark, "button_round_red", kRed);
    // The mark's text is fixed, unlike the captions, which go through a localization key.
    V::Label("Text", V::Place("Caption", mark, {0, 4}, {diameter, diameter}), font, fontSize, "AD");
    return mark;
}

} // namespace pv
