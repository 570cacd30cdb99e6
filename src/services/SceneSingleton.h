#pragma once
// A component that exists once and lives on a node of its own that survives scene loads:
//
//     class TimeManager : public SceneSingleton<TimeManager> { ... };
//     TimeManager::Instance().WaitForAction(0.3f, [] { ... });
//
// First access makes a node named after the class with the component on it. A component of the
// class created any other way (placed by a scene builder) becomes the instance when none exists;
// a second one removes itself. Derived classes that override Awake call this Awake first.

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "services/ISingleton.h"

#include <string>
#include <typeinfo>

namespace pv {

namespace detail {
// "pv::TimeManager" -> "TimeManager": the class name without its namespaces.
std::string SingletonNodeName(const std::type_info& type);
void LogSingleton(const std::string& message);
} // namespace detail

template <class T> class SceneSingleton : public Component, public ISingleton {
public:
    static T& Instance() {
        if (T* existing = s_instance.Get()) return *existing;
        Node* node = Node::Create(detail::SingletonNodeName(typeid(T)));
        T* created = node->AddComponent<T>();
        s_instance = created;
        created->Init();
        return *created;
    }

    static bool CheckInstance() { return s_instance.Get() != nullptr; }

    // The creation hook.
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* existing = s_instance.Get();
        if (!existing) {
            s_instance = self;
            GetNode()->DontDestroyOnLoad();
            return;
        }
        if (existing == self) return;
        detail::LogSingleton(GetNode()->Name() + ": a second instance removes itself");
        // Sharing a node with the instance: taking the node down would take the instance too.
        if (existing->GetNode() == GetNode())
            GetNode()->RemoveComponent(this);
        else
            Node::Destroy(GetNode());
    }

    bool IsInited() const override { return m_isInited; }

    void Init() override {
        if (m_isInited || m_initing) return;
        m_initing = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_initing};
        OnInit();
        m_isInited = true;
    }

    void OnInit() override {}

    // Lets the instance go and destroys its node at the end of the frame.
    void Destroy() override {
        if (s_instance.Get() == static_cast<T*>(this)) s_instance = ComponentRef<T>();
        Node::Destroy(GetNode());
    }

private:
    // A weak handle: an instance whose node was destroyed (or whose engine went away) reads as none.
    static inline ComponentRef<T> s_instance;
    bool m_isInited = false;
    bool m_initing = false;
};

} // namespace pv
