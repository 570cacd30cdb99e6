#pragma once
// The how-to-play window: the demo board and tray playing by themselves (TipController), the
// rules in a few words and a close button. The back key closes it too.

#include "ui/UIBase.h"

namespace pv {

class Button;

class TipsPanel : public UIBase {
public:
    ComponentRef<Button> CloseBtn;

    void Start() override;
};

} // namespace pv
