#pragma once
// A plain object that exists once for the whole run, made on first use:
//
//     class EventManager : public Singleton<EventManager> { ... };
//     EventManager::Instance().TriggerEvent(...);
//
// The instance is stored before Init runs, so OnInit may read Instance and gets the same object
// without starting a second set-up.

#include "services/ISingleton.h"

#include <memory>

namespace pv {

template <class T> class Singleton : public ISingleton {
public:
    static T& Instance() {
        if (!s_instance) s_instance = std::make_unique<T>();
        T& instance = *s_instance;
        instance.Init();
        return instance;
    }

    static bool CheckInstance() { return s_instance != nullptr; }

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

    // Lets the instance go; the next Instance makes a fresh one. The object is deleted here, so
    // the caller must not touch it afterwards.
    void Destroy() override {
        if (s_instance.get() != this) return;
        std::unique_ptr<T> gone = std::move(s_instance);
    }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> s_instance;
    bool m_isInited = false;
    bool m_initing = false;
};

} // namespace pv
