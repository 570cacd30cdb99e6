#pragma once
// A callback that knows who it is, so it can be found again and taken out of a list:
//
//     auto a = EventDelegateCallback::Of(this, &ThemeItem::OnThemeRefresh);
//     auto b = EventDelegateCallback::Of(this, &ThemeItem::OnThemeRefresh);
//     a == b;   // same owner, same method
//
// Identity: an owner and its method (made separately, still equal); a free function by its
// address; any other callable (a lambda) by the delegate made from it, shared by its copies.
// A delegate of a component does nothing once the component is destroyed, so a listener that
// forgot to unregister cannot be called through a dangling pointer.

#include "engine/base/Log.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace pv {

template <class Signature> class Delegate;

template <class... Args> class Delegate<void(Args...)> {
public:
    using Function = void (*)(Args...);

    Delegate() = default;
    Delegate(std::nullptr_t) {}   // NOLINT: "no callback" reads naturally as nullptr
    Delegate(Function function) { // NOLINT: a free function is a callback as it stands
        if (!function) return;
        m_kind = Kind::Function;
        StoreBytes(function);
        m_call = function;
    }
    // Any other callable gets an identity of its own.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>> &&
                                                std::is_invocable_v<F&, Args...>>>
    Delegate(F&& callable) : m_call(std::forward<F>(callable)) { // NOLINT: lambdas convert
        if (!m_call) return;
        m_kind = Kind::Callable;
        m_uniqueId = ++s_nextId;
    }

    template <class C, class M> static Delegate Of(C* owner, void (M::*method)(Args...)) {
        return Bind(owner, method);
    }
    template <class C, class M> static Delegate Of(C* owner, void (M::*method)(Args...) const) {
        return Bind(owner, method);
    }

    explicit operator bool() const { return m_kind != Kind::Empty; }

    void operator()(Args... args) const {
        if (m_call) m_call(std::forward<Args>(args)...);
    }

    bool operator==(const Delegate& o) const {
        if (m_kind != o.m_kind) return false;
        switch (m_kind) {
        case Kind::Empty:
            return true;
        case Kind::Callable:
            return m_uniqueId == o.m_uniqueId;
        case Kind::Method:
            if (m_owner != o.m_owner || !(*m_methodType == *o.m_methodType)) return false;
            [[fallthrough]];
        case Kind::Function:
            return m_size == o.m_size && std::memcmp(m_method.data(), o.m_method.data(), m_size) == 0;
        }
        return false;
    }
    bool operator!=(const Delegate& o) const { return !(*this == o); }

    // The object the method is called on (null for free functions and lambdas).
    const void* Owner() const { return m_owner; }

private:
    enum class Kind : std::uint8_t { Empty, Method, Function, Callable };

    template <class P> void StoreBytes(P pointer) {
        static_assert(sizeof(P) <= sizeof(m_method), "member pointer larger than expected");
        std::memcpy(m_method.data(), &pointer, sizeof(P));
        m_size = sizeof(P);
    }

    template <class C> static const void* IdentityOf(C* owner) {
        // The whole object, whichever base the caller happened to hold it by.
        if constexpr (std::is_polymorphic_v<C>)
            return dynamic_cast<const void*>(owner);
        else
            return static_cast<const void*>(owner);
    }

    template <class C, class Method> static Delegate Bind(C* owner, Method method) {
        if (!owner || !method) return {};
        Delegate d;
        d.m_kind = Kind::Method;
        d.m_owner = IdentityOf(owner);
        d.m_methodType = &typeid(Method);
        d.StoreBytes(method);
        if constexpr (std::is_base_of_v<Component, C>) {
            // Made before the component is owned (in its constructor) there is nothing to track.
            std::weak_ptr<const Component> weak = static_cast<const Component*>(owner)->weak_from_this();
            const bool tracked = !weak.expired();
            d.m_call = [owner, method, weak, tracked](Args... args) {
                if (tracked) {
                    auto alive = weak.lock();
                    if (!alive || alive->IsDestroyed()) {
                        constexpr Logger log{"Delegate"};
                        log.Debug("callback of a destroyed component skipped");
                        return;
                    }
                }
                (owner->*method)(std::forward<Args>(args)...);
            };
        } else {
            d.m_call = [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); };
        }
        return d;
    }

    static inline std::uint64_t s_nextId = 0;

    std::function<void(Args...)> m_call;
    Kind m_kind = Kind::Empty;
    const void* m_owner = nullptr;
    const std::type_info* m_methodType = nullptr;
    std::array<unsigned char, 32> m_method{};
    std::size_t m_size = 0;
    std::uint64_t m_uniqueId = 0;
};

} // namespace pv
