/*
 * Maps names to recipes and keeps at most one built sequence current, which Play replaces, Stop
 * clears and Playing reports only while it is active and not complete.
 */
#include "engine/tween/ClipPlayer.h"

#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"ClipPlayer"};
} // namespace

void ClipPlayer::AddClip(std::string name, Clip clip) {
    m_clips[std::move(name)] = std::move(clip);
}

bool ClipPlayer::HasClip(std::string_view name) const {
    return m_clips.find(name) != m_clips.end();
}

bool ClipPlayer::Play(std::string_view name) {
    const auto it = m_clips.find(name);
    if (it == m_clips.end() || !it->second) {
        kLog.Debug("{}: no clip named '{}'", GetNode()->Name(), name);
        return false;
    }
    // Stopping comes before the recipe runs, so the new sequence is built from the values the old
    // clip left; a recipe that returns null therefore leaves nothing playing.
    Stop();
    m_current = it->second(GetNode());
    if (!m_current) return false;
    m_current->SetTarget(GetNode());
    m_currentName = it->first;
    return true;
}

std::string ClipPlayer::Playing() const {
    return m_current && m_current->IsActive() && !m_current->IsComplete() ? m_currentName : std::string();
}

void ClipPlayer::Stop(bool complete) {
    if (m_current && m_current->IsActive()) m_current->Kill(complete);
    m_current.reset();
    m_currentName.clear();
}

void ClipPlayer::OnDestroy() {
    Stop();
}

} // namespace pv
