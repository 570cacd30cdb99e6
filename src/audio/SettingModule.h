#pragma once
// The player's two sound switches, music and sound effects. Both are read once, on first use, and
// written to the preference store at every change ("1" or "0"; a switch never stored is on).
//
//     if (SettingModule::Instance().AudioEffectState()) ...
//     SettingModule::Instance().SetAudioMusicState(false); // also pauses the music

#include "services/Singleton.h"

namespace pv {

class SettingModule : public Singleton<SettingModule> {
public:
    void OnInit() override;

    bool AudioEffectState() const { return m_AudioEffectState; }
    bool AudioMusicState() const { return m_AudioMusicState; }

    // What is already sounding carries on; only later effects follow the switch.
    void SetAudioEffectState(bool State);
    // Switching on starts the selected track at once (no fade-in); switching off pauses it.
    void SetAudioMusicState(bool State);

private:
    bool m_AudioEffectState = true;
    bool m_AudioMusicState = true;
};

} // namespace pv
