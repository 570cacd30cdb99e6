#pragma once
// Behaviour attached to a node. Life cycle, driven by the engine (see Engine.h for the frame order):
//   Awake      once, when the component is added to an active node (else when the node first
//              becomes active in the hierarchy);
//   OnEnable   each time it becomes active and enabled;
//   Start      once, before its first Update;
//   Update / LateUpdate   every frame while active and enabled;
//   OnDisable  each time it stops being active and enabled (also before destruction);
//   OnDestroy  once, when its node (or the component itself) is destroyed at the end of a frame;
//   OnApplicationPause(paused)  when the application is paused or resumed.
// Routines (StartCoroutine) belong to the component: they end when it is destroyed or when its node
// stops being active in the hierarchy, not when only the component is disabled.
// Pointer events reach the first node, from the hit node upwards, that has a component listening
// for that event; every listening component of that node receives it.

#include "engine/base/Math.h"
#include "engine/scene/Node.h"
#include "engine/time/Routine.h"

#include <cstdint>
#include <memory>

namespace pv {

enum class PointerEventType : std::uint32_t {
    Down = 1u << 0,
    Up = 1u << 1,
    Enter = 1u << 2,
    Exit = 1u << 3,
    Click = 1u << 4,
    BeginDrag = 1u << 5,
    Drag = 1u << 6,
    EndDrag = 1u << 7,
    Scroll = 1u << 8,
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;        // canvas / world units
    Vec2 screenPosition;  // window pixels
    Vec2 delta;           // movement since the last event, world units
    Vec2 pressPosition;   // where the press began, world units
    Vec2 scrollDelta;
    bool dragging = false;
    double pressTime = 0; // real time of the press
    NodeRef pointerPress; // node that received the press
    NodeRef pointerEnter; // node currently under the pointer
    NodeRef pointerDrag;  // node that receives drag events
    bool used = false;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* GetNode() const { return m_node; }
    Node* node() const { return m_node; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return m_destroyed; }

    // Timed sequences owned by this component: they end with it.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // --- pointer events ---
    bool ListensTo(PointerEventType type) const {
        return (m_pointerMask & static_cast<std::uint32_t>(type)) != 0;
    }
    virtual void OnPointerDown(PointerEventData&) {}
    virtual void OnPointerUp(PointerEventData&) {}
    virtual void OnPointerEnter(PointerEventData&) {}
    virtual void OnPointerExit(PointerEventData&) {}
    virtual void OnPointerClick(PointerEventData&) {}
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData&) {}
    virtual void OnEndDrag(PointerEventData&) {}
    virtual void OnScroll(PointerEventData&) {}
    // A component may keep pointer rays from reaching its node's subtree (an opacity group that does
    // not block rays, a clipping mask the point lies outside of).
    virtual bool AllowsRaycast(Vec2 /*worldPoint*/) const { return true; }

protected:
    // Declares which pointer events this component wants, e.g. in its constructor.
    void ListenPointer(PointerEventType type) { m_pointerMask |= static_cast<std::uint32_t>(type); }
    void ListenPointer(std::initializer_list<PointerEventType> types) {
        for (auto t : types) ListenPointer(t);
    }

private:
    friend class Engine;
    friend class Node;
    Node* m_node = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false; // OnEnable ran and OnDisable has not yet
    bool m_destroyed = false;
    bool m_removing = false;
    std::uint32_t m_pointerMask = 0;
    std::uint64_t m_order = 0; // creation order: the order of Update calls
};

// A weak handle to a component of type T.
template <class T> class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(T* c) { // NOLINT: a handle of a component is the natural conversion
        if (c) m_ref = std::static_pointer_cast<T>(c->shared_from_this());
    }
    T* Get() const {
        auto p = m_ref.lock();
        return p && !p->IsDestroyed() ? p.get() : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::weak_ptr<T> m_ref;
};

// The node a handled component sits on, or null once the component is gone.
template <class T> Node* NodeOf(const ComponentRef<T>& ref) {
    T* c = ref.Get();
    return c ? c->GetNode() : nullptr;
}

} // namespace pv
