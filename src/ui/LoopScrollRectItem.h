#pragma once
// A cell of the loop scroll list: the list places it and asks it to show an item; the cell class of
// a window that uses the list overrides RefreshItem to draw that item.

#include "engine/scene/Component.h"

namespace pv {

class LoopScrollRectItem : public Component {
public:
    // The cell's size as its window sees it; the list measures its template instead.
    float Width = 0;
    float Height = 0;

    // Shows item `Idx`. Nothing here: a recycled cell keeps what it showed until its class redraws it.
    virtual void RefreshItem(int /*Idx*/) {}
};

} // namespace pv
