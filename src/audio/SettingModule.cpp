/*
 * Keeps two on/off switches in memory and mirrors each change into the preference store. A change
 * reaches memory first, then the store; a music change finally starts or pauses the selected
 * track.
 */
#include "audio/SettingModule.h"

#include "audio/AudioModule.h"
#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"SettingModule"};

void Store(const char* key, bool state) {
    // The switch still holds for this run; only the next launch would forget it.
    if (!PlayerPrefsUtil::SetBool(key, state)) kLog.Error("{} = {} could not be stored", key, state ? 1 : 0);
}
} // namespace

void SettingModule::OnInit() {
    m_AudioEffectState = PlayerPrefsUtil::GetBool(GameDefine::AudioEffectState, true);
    m_AudioMusicState = PlayerPrefsUtil::GetBool(GameDefine::AudioMusicState, true);
}

void SettingModule::SetAudioEffectState(bool State) {
    m_AudioEffectState = State;
    Store(GameDefine::AudioEffectState, State);
}

void SettingModule::SetAudioMusicState(bool State) {
    // Set before PlayBackgroundMusic is called: that call is declared to play when the music
    // switch is on, so called earlier it would meet the old state.
    m_AudioMusicState = State;
    Store(GameDefine::AudioMusicState, State);
    if (State)
        AudioModule::Instance().PlayBackgroundMusic();
    else
        AudioModule::Instance().PauseBackgroundMusic();
}

} // namespace pv
