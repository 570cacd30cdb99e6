#pragma once
// The privacy-consent dialog: the request text, a tick box for personalised advertisements (empty
// when the dialog opens) and a confirm button that stores the tick as the player's consent.

#include "engine/scene/Component.h"
#include "ui/UIBase.h"

#include <memory>

namespace pv {

class Button;
class Font;
class Templates;

class GDPRDialog : public UIBase {
public:
    static constexpr const char* Path = "GDPRDialog";

    // Set by the template.
    ComponentRef<Button> ConfirmButton, ChangeConsentButton;
    NodeRef FillObj;

    void Start() override;

    static void Register(Templates& templates, std::shared_ptr<Font> font);
};

} // namespace pv
