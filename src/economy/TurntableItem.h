#pragma once
// The label of one wheel sector: "+{count}" under its prize picture. The cash sector shows its
// dollar picture and "+${count}" to players who see the cash balance, else the coin picture and
// "+100" (the coins it would pay).

#include "economy/TurntableItemData.h"
#include "engine/scene/Component.h"

namespace pv {

class Image;
class Text;

class TurntableItem : public Component {
public:
    // Set by the template.
    TurntableItemData Data;
    ComponentRef<Image> IconImage;
    ComponentRef<Image> MoneyImage2;
    ComponentRef<Text> CountText;

    void Start() override;
};

} // namespace pv
