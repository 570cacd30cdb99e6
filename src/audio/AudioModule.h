#pragma once
// The game's one way to make a sound: by clip name. Until the audio player is wired in, an effect
// is written to the log and kept in a short list of the latest names, so a headless run can tell
// which sounds the play asked for.

#include "services/Singleton.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace pv {

class AudioModule : public Singleton<AudioModule> {
public:
    // Plays a sound effect once. An empty name plays nothing.
    void PlayAudioEffect(std::string_view AudioName);

    // The latest effects asked for, oldest first (at most kRecent of them).
    const std::deque<std::string>& RecentEffects() const { return m_recent; }
    void ClearRecentEffects() { m_recent.clear(); }

    static constexpr std::size_t kRecent = 64;

private:
    std::deque<std::string> m_recent;
};

} // namespace pv
