#pragma once
// The darkening over a covered tile, cut to the shape of the tile set in use (round, hexagonal,
// shield...), so a covered tile looks dimmed rather than boxed in. Sits on the tile's mask, which
// is shown only while the tile is covered: it takes the current set's shape each time it is shown
// and follows a change of set while it is shown.

#include "engine/scene/Component.h"

#include <cstdint>

namespace pv {

class Image;

class CardShade : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    // Gives the mask the shape of tile set `themeId`; without such a picture it keeps the one it has.
    void SetThemeChange(std::int32_t themeId);
};

} // namespace pv
