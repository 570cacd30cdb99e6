#pragma once
// The game's one way to make a sound: by clip name. It checks the player's switches, remembers the
// selected music track and hands the rest to the AudioManager; while there is no AudioManager no
// sound is touched, though a music selection is still kept.
//
//     AudioModule::Instance().PlayAudioEffect("click");
//     AudioModule::Instance().PlayBackgroundMusic("bg_music"); // fades in, once per run
//
// It also keeps the names of the latest effects let through by the effect switch, so a headless
// run can tell which sounds the play asked for.

#include "services/Singleton.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace pv {

class AudioModule : public Singleton<AudioModule> {
public:
    // Selects a track and starts it with a fade-in. The track already selected, or an empty name:
    // nothing. With the music switch off the track is selected and stays silent.
    void PlayBackgroundMusic(std::string_view AudioName);
    // The selected track again, without a fade-in, when the music switch is on.
    void PlayBackgroundMusic();
    void StopBackgroundMusic();
    void PauseBackgroundMusic();

    // Plays a sound effect once, when the name is not empty and the effect switch is on.
    void PlayAudioEffect(std::string_view AudioName);
    // The button click every window and the game screen play.
    void PlayClick() { PlayAudioEffect("click"); }
    void StopAudioEffect();

    const std::string& CurSelectBackgroundName() const { return m_CurSelectBackgroundName; }

    // The latest effects let through, oldest first (at most kRecent of them).
    const std::deque<std::string>& RecentEffects() const { return m_recent; }
    void ClearRecentEffects() { m_recent.clear(); }

    static constexpr std::size_t kRecent = 64;

private:
    std::string m_CurSelectBackgroundName;
    std::deque<std::string> m_recent;
};

} // namespace pv
