/*
 * Makes a new label node that borrows the font, size, alignment and colour of the model's first
 * text instead of cloning the model.
 */
#include "ui/FloatingLabel.h"

#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <vector>

namespace pv {

FloatingLabel FloatingLabel::Make(const std::string& name, Node* parent, const Node& model, Vec3 at,
                                  const std::string& text) {
    std::vector<Text*> looks;
    // Passing true takes in inactive children, so a model kept hidden still lends its look.
    model.GetComponentsInChildren(looks, true);
    if (looks.empty() || !parent) return {};
    const Text* look = looks.front();

    FloatingLabel label;
    label.node = Node::Create(name, parent);
    label.node->sizeDelta = model.sizeDelta;
    label.node->SetLocalPosition(at);
    label.fade = label.node->AddComponent<CanvasGroup>();
    label.fade->SetBlocksRaycasts(false);
    auto* shown = label.node->AddComponent<Text>();
    shown->SetRaycastTarget(false);
    shown->SetFont(look->GetFont());
    shown->SetFontSize(look->FontSize());
    shown->SetAlignment(look->Alignment());
    // Text wider than the model's box runs past its edges instead of wrapping.
    shown->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    shown->SetColor(look->GetColor());
    shown->SetText(text);
    return label;
}

} // namespace pv
