#pragma once
// A scene object: name, tag, active flags, a parent and ordered children (sibling index = draw
// order, last child on top), a rect transform and components.
//
// Rect transform: the node's rect is placed in its parent's rect by anchors (fractions of the
// parent's size, min and max) and a pivot (a fraction of the node's own size). `anchoredPosition`
// is the pivot's offset from the anchor reference point; `sizeDelta` is the size beyond the
// anchors' span (the plain size when both anchors coincide). Local coordinates of a node are
// measured from its pivot, y upwards.
//
// Nodes are owned by their parent (root nodes by their scene). Hold a NodeRef for anything that
// may outlive the node: it reports a destroyed node instead of dangling.

#include "engine/base/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pv {

class Component;
class Engine;
class Node;

class NodeRef {
public:
    NodeRef() = default;
    NodeRef(Node* node); // NOLINT: taking a handle of a node is the natural conversion
    Node* Get() const;
    Node* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const NodeRef& o) const { return Get() == o.Get(); }
    bool IsDestroyed() const { return Get() == nullptr; }

private:
    std::weak_ptr<Node> m_node;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    // Makes a node under `parent`, or a root of the active scene when parent is null.
    static Node* Create(std::string name, Node* parent = nullptr);
    // Destroys the node and its subtree at the end of the frame. Null or already destroyed: no-op.
    static void Destroy(Node* node);

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity ---
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    std::uint64_t Id() const { return m_id; }

    // --- activity ---
    void SetActive(bool active);
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Marked for destruction at the end of this frame (or already torn down).
    bool IsDestroying() const { return m_destroying; }

    // --- hierarchy ---
    Node* Parent() const;
    // Re-parents, keeping local values (like worldPositionStays = false). Null: to the scene root.
    void SetParent(Node* parent);
    // Re-parents keeping the world position.
    void SetParentKeepWorld(Node* parent);
    std::size_t ChildCount() const { return m_children.size(); }
    Node* Child(std::size_t index) const;
    const std::vector<std::shared_ptr<Node>>& Children() const { return m_children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // "a/b/c" relative to this node; empty path answers this node; null when missing.
    Node* Find(std::string_view path) const;
    bool IsChildOf(const Node* ancestor) const;
    // Keeps the node across scene loads (roots only; a child is moved to the root first).
    void DontDestroyOnLoad();

    // --- rect transform ---
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};
    Vec3 localScale{1, 1, 1};
    float localRotationZ = 0; // degrees, counter-clockwise
    float localZ = 0;

    // The node's rect in its own local space (from the pivot).
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // Sets the size by changing sizeDelta with the current anchors.
    void SetSize(Vec2 size);
    // Pivot position in the parent's local space.
    Vec3 LocalPosition() const;
    void SetLocalPosition(Vec3 p);
    Affine2D LocalMatrix() const;
    Affine2D WorldMatrix() const;
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec2 WorldToLocal(Vec2 world) const;
    Vec2 LocalToWorld(Vec2 local) const;
    // Point (world space) inside the rect; a node scaled to nothing contains no point.
    bool ContainsWorldPoint(Vec2 world) const;
    // Stretches to fill the parent: anchors 0..1, zero offsets.
    void StretchToParent();

    // --- pointer ---
    // Takes part in pointer ray casts (graphics switch this on).
    bool raycastTarget = false;

    // --- components ---
    template <class T, class... Args> T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (auto t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->Parent())
            if (auto t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = true) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        for (auto& c : m_components)
            if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& child : m_children)
            child->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_components; }
    // Removes one component at the end of the frame.
    void RemoveComponent(Component* component);

private:
    friend class Engine;
    friend class Scene;
    explicit Node(std::string name);
    static std::shared_ptr<Node> MakeShared(std::string name);

    void Attach(std::shared_ptr<Component> component);
    void AttachTo(Node* parent, int index);
    void Detach();
    void RefreshActiveInHierarchy(bool parentActive);
    Rect ParentRect() const;
    bool IsHiddenRoot() const { return m_hiddenRoot; }

    std::string m_name;
    std::string m_tag = "Untagged";
    std::uint64_t m_id = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_destroying = false;
    bool m_hiddenRoot = false; // the invisible root a scene keeps its top-level nodes under
    Node* m_parent = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    std::vector<std::shared_ptr<Component>> m_components;
};

} // namespace pv
