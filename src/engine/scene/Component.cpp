/*
 * Pairs OnEnable with OnDisable as a component is switched on and off, and hands its routines to
 * the current engine under the component's own pointer, the key StopAllCoroutines later stops them
 * by.
 */
#include "engine/scene/Component.h"

#include "engine/base/Log.h"
#include "engine/scene/Engine.h"

namespace pv {
namespace {
constexpr Logger kLog{"Component"};
} // namespace

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The new value is already stored, so a switch made on an inactive node is kept though no
    // callback runs.
    if (m_destroyed || !m_node || !m_node->ActiveInHierarchy()) return;
    if (enabled && !m_enabledCalled) {
        // Set before the callback, so SetEnabled(false) called inside OnEnable still reaches
        // OnDisable.
        m_enabledCalled = true;
        OnEnable();
    } else if (!enabled && m_enabledCalled) {
        m_enabledCalled = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_node && m_node->ActiveInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (m_destroyed) {
        kLog.Debug("StartCoroutine on a destroyed component ignored");
        return {};
    }
    // A component without a node passes this check, and its routine starts.
    if (m_node && !m_node->ActiveInHierarchy()) {
        // Like the host this game was designed on: an inactive object cannot run timed sequences.
        kLog.Debug("StartCoroutine on inactive node '{}' ignored", m_node->Name());
        return {};
    }
    return Engine::Current().Coroutines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) { Engine::Current().Coroutines().Stop(handle); }

void Component::StopAllCoroutines() { Engine::Current().Coroutines().StopAll(this); }

} // namespace pv
