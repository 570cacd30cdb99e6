#pragma once
// The demo's scroll lists, one at a time behind four tabs, each with a few hundred cells drawn with
// the game's own pictures: a level grid of 600 cells in four columns (the level browser's list),
// a loop list of 400 tile rows, an expanding list of 300 rows whose tips open under them, and 300
// pages of backgrounds that snap after a swipe. A fifth button glides the shown list to an item
// far down (or turns to the next page).
//
//     BuildDemoLists(canvasRoot, font, {0, -490}, [] { PlayClick(); });

#include "engine/base/Math.h"

#include <functional>
#include <memory>

namespace pv {

class Font;
class Node;

// `click` sounds the press of a tab, of the action button and of a row that opens.
void BuildDemoLists(Node* parent, const std::shared_ptr<Font>& font, Vec2 centre,
                    std::function<void()> click);

} // namespace pv
