#pragma once
// A developer's switch between the two languages the table carries; it starts in Chinese so that a
// build showing it is obviously not the English one. The template binds the buttons' clicks to
// OnClickEnglishBtn and OnClickChineseBtn. Texts already shown change when their keys are set again.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace pv {

class TestLocalization : public Component {
public:
    ComponentRef<Button> mEnglishBtn;
    ComponentRef<Button> mChineseBtn;

    void Start() override;

    void OnClickChineseBtn();
    void OnClickEnglishBtn();
};

} // namespace pv
