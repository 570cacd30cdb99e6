/*
 * Keeps a tree of named nodes, with each node's active state, rectangle and components. A parent
 * owns its children through shared pointers, while m_parent is a plain pointer back, so moving a
 * node means holding a reference across the change. Changes of activity run down the tree through
 * RefreshActiveInHierarchy, which fires the component callbacks; positions and sizes are computed
 * up the tree on each request and are not cached. Hidden roots sit on top: they own the top-level
 * nodes but take no part in transforms.
 */
#include "engine/scene/Node.h"

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"

#include <algorithm>

namespace pv {
namespace {
constexpr Logger kLog{"Node"};
} // namespace

// --- NodeRef -----------------------------------------------------------------------------------

NodeRef::NodeRef(Node* node) {
    if (node) m_node = node->weak_from_this();
}

// The result is a plain pointer that keeps nothing alive; a caller that may drop the owner must
// take its own shared pointer, as ProcessDestroys does.
Node* NodeRef::Get() const {
    auto p = m_node.lock();
    return p ? p.get() : nullptr;
}

// --- construction and destruction ---------------------------------------------------------------

Node::Node(std::string name) : m_name(std::move(name)) {
    if (Engine* e = Engine::TryCurrent()) m_id = e->NextNodeId();
}

Node::~Node() = default;

std::shared_ptr<Node> Node::MakeShared(std::string name) {
    return std::shared_ptr<Node>(new Node(std::move(name)));
}

// The parent's child list holds the owning pointer; the caller gets a plain one. With no parent
// given, the node goes to the active scene, which needs a running engine.
Node* Node::Create(std::string name, Node* parent) {
    auto node = MakeShared(std::move(name));
    Node* raw = node.get();
    Node* target = parent ? parent : &Engine::Current().Scenes().ActiveScene().Root();
    if (target->m_destroying) kLog.Debug("Create: parent '{}' is being destroyed", target->m_name);
    target->m_children.push_back(std::move(node));
    raw->m_parent = target;
    raw->m_activeInHierarchy = target->m_activeInHierarchy;
    return raw;
}

void Node::Destroy(Node* node) {
    if (!node) {
        kLog.Debug("Destroy(null) ignored");
        return;
    }
    if (node->m_destroying) return;
    if (node->m_hiddenRoot) {
        kLog.Debug("Destroy of a scene root ignored");
        return;
    }
    Engine::Current().QueueDestroy(node);
}

// --- activity ----------------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    RefreshActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
}

// Callbacks fire only if the combined state changes: activating a parent leaves a child with
// m_activeSelf false as it was. Awake runs once, on the first activation, and m_enabledCalled
// keeps OnEnable and OnDisable in pairs.
void Node::RefreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && m_activeSelf;
    const bool changed = now != m_activeInHierarchy;
    m_activeInHierarchy = now;
    if (changed) {
        // Copy: a callback may add components to this node.
        auto components = m_components;
        for (auto& c : components) {
            if (c->m_destroyed || c->m_removing) continue;
            if (now) {
                if (!c->m_awoken) {
                    c->m_awoken = true;
                    c->Awake();
                }
                // m_activeInHierarchy is read again because Awake may have deactivated this node.
                if (c->m_enabled && !c->m_enabledCalled && m_activeInHierarchy) {
                    c->m_enabledCalled = true;
                    c->OnEnable();
                }
            } else {
                if (c->m_enabledCalled) {
                    c->m_enabledCalled = false;
                    c->OnDisable();
                }
                // A node that goes inactive ends the timed sequences of its components.
                if (Engine* e = Engine::TryCurrent()) e->Coroutines().StopAll(c.get());
            }
        }
    }
    auto children = m_children;
    // A callback may have moved a child elsewhere, and then this node's state no longer applies to
    // it.
    for (auto& child : children)
        if (child->m_parent == this) child->RefreshActiveInHierarchy(m_activeInHierarchy);
}

// --- hierarchy ---------------------------------------------------------------------------------

Node* Node::Parent() const { return m_parent && !m_parent->m_hiddenRoot ? m_parent : nullptr; }

Node* Node::Child(std::size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

// The erase can release the last owner, so the caller must hold a shared pointer to this node. The
// active state is left as it was; AttachTo refreshes it.
void Node::Detach() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    if (it != siblings.end()) siblings.erase(it);
    m_parent = nullptr;
}

void Node::AttachTo(Node* parent, int index) {
    auto self = shared_from_this();
    Detach();
    auto& siblings = parent->m_children;
    if (index < 0 || static_cast<std::size_t>(index) > siblings.size()) index = static_cast<int>(siblings.size());
    siblings.insert(siblings.begin() + index, self);
    m_parent = parent;
    RefreshActiveInHierarchy(parent->m_activeInHierarchy);
}

void Node::SetParent(Node* parent) {
    if (m_hiddenRoot) return;
    Node* target = parent;
    if (!target) {
        // Back to the top level of whichever scene the node lives in now.
        Node* root = m_parent;
        while (root && !root->m_hiddenRoot)
            root = root->m_parent;
        target = root ? root : &Engine::Current().Scenes().ActiveScene().Root();
    }
    // Refused because a loop in the tree would make walks up m_parent endless.
    if (target == this || target->IsChildOf(this)) {
        kLog.Debug("SetParent: '{}' cannot become a child of its own subtree", m_name);
        return;
    }
    if (target == m_parent) return;
    AttachTo(target, -1);
}

// SetParent keeps the anchored values, so a node can shift under its new parent; here the world
// position is put back. Rotation and scale stay local and may look different.
void Node::SetParentKeepWorld(Node* parent) {
    const Vec3 world = WorldPosition();
    SetParent(parent);
    SetWorldPosition(world);
}

int Node::SiblingIndex() const {
    if (!m_parent) return 0;
    auto& siblings = m_parent->m_children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

// The index counts places after the node is taken out: moving B to 2 in A, B, C, D gives A, C, B,
// D. SetAsLastSibling would pass 4 there, which is clamped to 3.
void Node::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    const int current = SiblingIndex();
    auto self = siblings[static_cast<std::size_t>(current)];
    siblings.erase(siblings.begin() + current);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, self);
}

void Node::SetAsLastSibling() { SetSiblingIndex(m_parent ? static_cast<int>(m_parent->m_children.size()) : 0); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

// Empty parts are skipped, so "a//b" equals "a/b", and an empty path returns this node. The first
// child with a matching name is taken without backtracking: if it lacks the next part, a later
// sibling of the same name is not tried.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& child : current->m_children)
            if (child->m_name == part) {
                next = child.get();
                break;
            }
        current = next;
    }
    return const_cast<Node*>(current);
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = m_parent; n; n = n->m_parent)
        if (n == ancestor) return true;
    return false;
}

void Node::DontDestroyOnLoad() {
    Engine& engine = Engine::Current();
    Node& persistent = engine.Scenes().PersistentRoot();
    if (m_parent == &persistent) return;
    AttachTo(&persistent, -1);
}

// --- rect transform ----------------------------------------------------------------------------

Rect Node::ParentRect() const {
    if (!m_parent || m_parent->m_hiddenRoot) return {};
    return m_parent->LocalRect();
}

// The origin is the pivot. With a 200 by 100 parent, anchors (0,0) and (1,1) and a sizeDelta of
// (-20,-10), the size is 180 by 90, and a pivot of (0.5,0.5) puts the corner at (-90,-45).
Rect Node::LocalRect() const {
    const Rect p = ParentRect();
    const Vec2 span = Vec2::Scale(anchorMax - anchorMin, p.Size());
    const Vec2 size = span + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void Node::SetSize(Vec2 size) {
    const Rect p = ParentRect();
    sizeDelta = size - Vec2::Scale(anchorMax - anchorMin, p.Size());
}

// Measured from the parent's pivot. If a 200 by 100 parent has its pivot at the centre, anchors
// both at (1,1) give the reference point (100,50), and an anchoredPosition of (-10,-5) leads to
// (90,45).
Vec3 Node::LocalPosition() const {
    const Rect p = ParentRect();
    const Vec2 aMin = p.Min() + Vec2::Scale(anchorMin, p.Size());
    const Vec2 aMax = p.Min() + Vec2::Scale(anchorMax, p.Size());
    const Vec2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    const Vec2 pos = ref + anchoredPosition;
    return {pos.x, pos.y, localZ};
}

void Node::SetLocalPosition(Vec3 target) {
    const Vec3 now = LocalPosition();
    anchoredPosition += Vec2{target.x - now.x, target.y - now.y};
    localZ = target.z;
}

Affine2D Node::LocalMatrix() const {
    const Vec3 p = LocalPosition();
    return Affine2D::TRS({p.x, p.y}, localRotationZ, {localScale.x, localScale.y});
}

// Parents multiply from the left, so a point passes through this node's transform first and the
// outermost one last.
Affine2D Node::WorldMatrix() const {
    Affine2D m = LocalMatrix();
    for (const Node* n = m_parent; n && !n->m_hiddenRoot; n = n->m_parent)
        m = n->LocalMatrix() * m;
    return m;
}

Vec3 Node::WorldPosition() const {
    const Vec2 p = WorldMatrix().Apply({0, 0});
    float z = localZ;
    for (const Node* n = m_parent; n && !n->m_hiddenRoot; n = n->m_parent)
        z += n->localZ;
    return {p.x, p.y, z};
}

void Node::SetWorldPosition(Vec3 world) {
    Affine2D parentWorld;
    float parentZ = 0;
    if (Node* p = Parent()) {
        parentWorld = p->WorldMatrix();
        parentZ = p->WorldPosition().z;
    }
    // A parent scaled to zero has no inverse, so the position stays unchanged.
    if (parentWorld.Determinant() == 0.0f) {
        kLog.Debug("SetWorldPosition: parent of '{}' is scaled to nothing", m_name);
        return;
    }
    const Vec2 local = parentWorld.Inverse().Apply({world.x, world.y});
    SetLocalPosition({local.x, local.y, world.z - parentZ});
}

Vec2 Node::WorldToLocal(Vec2 world) const {
    const Affine2D m = WorldMatrix();
    if (m.Determinant() == 0.0f) return {};
    return m.Inverse().Apply(world);
}

Vec2 Node::LocalToWorld(Vec2 local) const { return WorldMatrix().Apply(local); }

bool Node::ContainsWorldPoint(Vec2 world) const {
    const Affine2D m = WorldMatrix();
    // A node scaled to nothing contains no point, whereas WorldToLocal answers with a default
    // vector in that case.
    if (m.Determinant() == 0.0f) return false;
    return LocalRect().Contains(m.Inverse().Apply(world));
}

// Zero sizeDelta between anchors at opposite corners makes the rectangle match the parent's for
// any pivot; rotation and scale are left alone.
void Node::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

// --- components --------------------------------------------------------------------------------

void Node::Attach(std::shared_ptr<Component> component) {
    Component* c = component.get();
    c->m_node = this;
    m_components.push_back(component);
    if (Engine* e = Engine::TryCurrent()) e->RegisterComponent(component);
    // On a node being destroyed the component is not awoken here, and TearDownComponent calls
    // OnDestroy only after an Awake.
    if (m_destroying) return;
    if (m_activeInHierarchy) {
        c->m_awoken = true;
        c->Awake();
        if (c->m_enabled && !c->m_enabledCalled && m_activeInHierarchy && !c->m_removing) {
            c->m_enabledCalled = true;
            c->OnEnable();
        }
    }
}

// A component of another node is ignored. An accepted one stays in m_components until
// ProcessDestroys has torn it down.
void Node::RemoveComponent(Component* component) {
    if (!component || component->m_node != this) return;
    Engine::Current().QueueRemoveComponent(component);
}

} // namespace pv
