/*
 * Stands between the game and AudioManager: it checks the music and effect switches, remembers the
 * selected track and passes requests on. Without a manager nothing sounds, but the selection is
 * still kept.
 */
#include "audio/AudioModule.h"

#include "audio/AudioManager.h"
#include "audio/SettingModule.h"
#include "engine/base/Log.h"

namespace pv {
namespace {
constexpr Logger kLog{"AudioModule"};
} // namespace

void AudioModule::PlayBackgroundMusic(std::string_view AudioName) {
    // The selected name outlives a stop, so asking for the same track again does nothing; the
    // overload without a name restarts it.
    if (AudioName.empty() || AudioName == m_CurSelectBackgroundName) return;
    StopBackgroundMusic();
    // Stored before the switch is checked, so a track chosen while music is off can be started
    // later by the other overload.
    m_CurSelectBackgroundName = std::string(AudioName);
    if (!SettingModule::Instance().AudioMusicState()) return;
    if (AudioManager* manager = AudioManager::Instance()) manager->PlayBackgroundMusic(AudioName, true);
}

void AudioModule::PlayBackgroundMusic() {
    if (m_CurSelectBackgroundName.empty() || !SettingModule::Instance().AudioMusicState()) return;
    if (AudioManager* manager = AudioManager::Instance())
        manager->PlayBackgroundMusic(m_CurSelectBackgroundName, false);
}

void AudioModule::StopBackgroundMusic() {
    if (AudioManager* manager = AudioManager::Instance()) manager->StopBackgroundMusic();
}

void AudioModule::PauseBackgroundMusic() {
    if (AudioManager* manager = AudioManager::Instance()) manager->PauseBackgroundMusic();
}

void AudioModule::PlayAudioEffect(std::string_view AudioName) {
    if (AudioName.empty() || !SettingModule::Instance().AudioEffectState()) return;
    kLog.Debug("effect {}", AudioName);
    // Dropping the oldest name first keeps the list within kRecent.
    if (m_recent.size() >= kRecent) m_recent.pop_front();
    m_recent.emplace_back(AudioName);
    if (AudioManager* manager = AudioManager::Instance()) manager->PlayAudioEffect(AudioName);
}

void AudioModule::StopAudioEffect() {
    if (AudioManager* manager = AudioManager::Instance()) manager->StopAudioEffect();
}

} // namespace pv
