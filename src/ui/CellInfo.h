#pragma once
// The records of the recycling lists: which way a list scrolls, and one entry per item of the list
// shown (where its cell sits inside the content, which cell shows it now, which item it is).

#include "engine/base/Math.h"
#include "engine/scene/Node.h"

namespace pv {

enum class e_Direction { Horizontal = 0, Vertical = 1 };

struct CellInfo {
    // The cell's anchored position inside the content (from the content's top-left corner, y up).
    Vec3 pos;
    // The cell showing the item; none while the item is out of view.
    NodeRef obj;
    int Index = 0;
};

} // namespace pv
