#pragma once
// Finding the named parts of a screen made from a template, and showing or hiding parts that may
// be missing (a restyled template may leave one out; the screen then does without it).
//
//     using SceneParts::FindPart;
//     ComponentRef<Button> next = FindPart<Button>(root, "NextLevel");
//     SceneParts::SetActive(next, false);
//     SceneParts::Connect(next, this, &CompletePanel::OnNextLevelClick);

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "services/ExtensionMethod.h"

#include <string_view>

namespace pv::SceneParts {

// The first node of that name in the subtree, the root included, depth first; null when none.
inline Node* FindNamed(Node* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->Name() == name) return root;
    for (const auto& child : root->Children())
        if (Node* found = FindNamed(child.get(), name)) return found;
    return nullptr;
}

// The component T of the first node of that name; empty when the node or the component is missing.
template <class T> ComponentRef<T> FindPart(Node* root, std::string_view name) {
    Node* node = FindNamed(root, name);
    return ComponentRef<T>(node ? node->GetComponent<T>() : nullptr);
}

inline void SetActive(Node* node, bool active) {
    if (node) ExtensionMethod::SafeSetActive(node, active);
}

inline void SetActive(const NodeRef& ref, bool active) {
    SetActive(ref.Get(), active);
}

template <class T> void SetActive(const ComponentRef<T>& ref, bool active) {
    if (T* c = ref.Get()) SetActive(c->GetNode(), active);
}

// Every click of the button runs `handler` on `owner` for as long as the owner lives; a missing
// button connects nothing.
template <class B, class T> void Connect(const ComponentRef<B>& button, T* owner, void (T::*handler)()) {
    B* clicked = button.Get();
    if (!clicked || !owner) return;
    clicked->onClick.AddListener([self = ComponentRef<T>(owner), handler] {
        if (T* o = self.Get()) (o->*handler)();
    });
}

} // namespace pv::SceneParts
