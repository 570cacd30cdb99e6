#include "economy/CompletePanelView.h"

#include "economy/CompletePanel.h"
#include "engine/scene/Node.h"

namespace pv {

Node* CompletePanelView::Build(Node* parent, const std::shared_ptr<Font>& /*font*/) {
    Node* panel = Node::Create(Name, parent);
    panel->StretchToParent();
    panel->AddComponent<CompletePanel>();
    return panel;
}

} // namespace pv
