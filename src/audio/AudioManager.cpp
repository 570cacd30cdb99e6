/*
 * Owns the music player and a ring of effect players, and ties them to advertisements, application
 * pauses and the music setting. Awake publishes the instance and subscribes to the advertisement
 * events; Start makes the players once a device has been set, and OnDestroy undoes both. Music
 * requests look up a clip and then start it directly or through a coroutine that fades it in with
 * a tween. Pausing holds music and effects alike, while the automatic resume brings back music
 * only.
 */
#include "audio/AudioManager.h"

#include "audio/AudioModule.h"
#include "audio/SettingModule.h"
#include "economy/DataManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "services/EventManager.h"
#include "services/EventName.h"

#include <array>

namespace pv {
namespace {

constexpr Logger kLog{"AudioManager"};

// An advertisement covers the game: the music holds its breath until it is gone.
constexpr std::array<const char*, 2> kPauseEvents{EventName::ADS_INTERSTITAL_OPEN,
                                                  EventName::ADS_REWARD_OPEN};
// A failed show ends an advertisement just as a close does. Without these events, one that opened
// and then failed would leave m_adOpen set, and the music would stay paused when the application
// resumes.
constexpr std::array<const char*, 4> kResumeEvents{
    EventName::ADS_INTERSTITAL_CLOSE, EventName::ADS_INTERSTITAL_SHOW_FAIL, EventName::ADS_REWARD_CLOSE,
    EventName::ADS_REWARD_SHOW_FAIL};

// Also accepts a null player, so an advertisement that opens before Start has made the players
// does no harm.
bool HasClip(const AudioPlayer* player) {
    return player && player->Clip();
}

} // namespace

AudioManager* AudioManager::Instance() {
    return s_instance.Get();
}

void AudioManager::SetDevice(AudioDevice* device) {
    s_device = device;
}

AudioDevice* AudioManager::Device() {
    return s_device;
}

const AudioPlayer* AudioManager::EffectAudioSource(int index) const {
    // The sign is checked before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<std::size_t>(index) >= m_EffectAudioSourceList.size()) return nullptr;
    return m_EffectAudioSourceList[static_cast<std::size_t>(index)].get();
}

void AudioManager::Awake() {
    s_instance = this;
    GetNode()->DontDestroyOnLoad();
    EventManager& events = EventManager::Instance();
    for (const char* name : kPauseEvents)
        events.RegisterEvent(name, EventDelegateCallback::Of(this, &AudioManager::OnAdOpen));
    for (const char* name : kResumeEvents)
        events.RegisterEvent(name, EventDelegateCallback::Of(this, &AudioManager::OnAdClose));
}

void AudioManager::Start() {
    if (!s_device) {
        kLog.Error("no audio device is set: music and effects stay silent");
        return;
    }
    m_BackgroundAudioSource = s_device->CreatePlayer(AudioPlayerRole::Music);
    for (int i = 0; i < MaxEffectAudioNum; ++i)
        m_EffectAudioSourceList.push_back(s_device->CreatePlayer(AudioPlayerRole::Effect));
    // Set only once all the effect players exist; PlayAudioEffect relies on it to index the list
    // without a check of its own.
    IsInit = true;

    // A track chosen before the players existed would otherwise never start: asking for the
    // selected track again does nothing.
    const std::string& selected = AudioModule::Instance().CurSelectBackgroundName();
    if (!selected.empty() && SettingModule::Instance().AudioMusicState()) PlayBackgroundMusic(selected, true);
}

void AudioManager::OnDestroy() {
    // The callbacks must be removed with the same names and methods that Awake registered, or the
    // event manager would keep callbacks bound to a destroyed component.
    if (EventManager::CheckInstance()) {
        EventManager& events = EventManager::Instance();
        for (const char* name : kPauseEvents)
            events.RemoveEvent(name, EventDelegateCallback::Of(this, &AudioManager::OnAdOpen));
        for (const char* name : kResumeEvents)
            events.RemoveEvent(name, EventDelegateCallback::Of(this, &AudioManager::OnAdClose));
    }
    // The fade's tween works on a raw pointer to the music player, so it has to end before that
    // player is released below.
    KillFade();
    // Players must not outlive their device, which the composition root may take down next.
    for (auto& player : m_EffectAudioSourceList)
        player->Stop();
    if (m_BackgroundAudioSource) m_BackgroundAudioSource->Stop();
    m_EffectAudioSourceList.clear();
    m_BackgroundAudioSource.reset();
    IsInit = false;
    // A newer manager may have taken the slot in its own Awake; clearing it unconditionally would
    // hide that one.
    if (s_instance.Get() == this) s_instance = ComponentRef<AudioManager>();
}

void AudioManager::OnApplicationPause(bool paused) {
    if (!IsInit) return;
    // The mirror of OnAdClose: whichever of the pause and the advertisement ends last brings the
    // music back. If the application returns while m_adOpen is set, nothing resumes here, and the
    // close event does it later.
    if (paused)
        Pause();
    else if (!m_adOpen)
        Resume();
}

void AudioManager::OnAdOpen(const EventInfo&) {
    m_adOpen = true;
    Pause();
}

// An advertisement closed in a window without focus (or a minimised one) leaves the music for the
// application's own resume: nothing sounds from a window the player has left.
void AudioManager::OnAdClose(const EventInfo&) {
    m_adOpen = false;
    const Engine* engine = Engine::TryCurrent();
    if (!engine || !engine->ApplicationPaused()) Resume();
}

void AudioManager::Pause() {
    PauseBackgroundMusic();
    PauseAudioEffect();
}

void AudioManager::Resume() {
    ResumeBackgroundMusic();
}

std::shared_ptr<SoundClip> AudioManager::ClipOf(std::string_view AudioName) const {
    DataManager* catalogue = DataManager::Instance();
    if (!catalogue) {
        kLog.Error("no asset catalogue to find '{}' in", AudioName);
        return nullptr;
    }
    const SoundHandle sound = catalogue->GetAudioClip(AudioName);
    return sound ? sound->clip : nullptr;
}

void AudioManager::StartMusic(const std::shared_ptr<SoundClip>& clip) {
    // Callers must have checked that the music player exists; it is dereferenced here without a
    // test.
    AudioPlayer& music = *m_BackgroundAudioSource;
    // The same track keeps going: handing a player its own clip again would start it over.
    if (music.Clip() != clip) music.SetClip(clip);
    music.SetLoop(true);
    if (music.IsPlaying())
        music.Resume();
    else
        music.Play();
}

void AudioManager::PlayBackgroundMusic(std::string_view AudioName, bool delay) {
    if (!m_BackgroundAudioSource || AudioName.empty()) return;
    std::shared_ptr<SoundClip> clip = ClipOf(AudioName);
    if (!clip) return;
    if (!delay) {
        StartMusic(clip);
        return;
    }
    // Ends an earlier fade, whether still waiting or already rising, so that two fades never drive
    // the volume of the one player.
    KillFade();
    m_fadeRoutine = StartCoroutine(FadeInMusic(std::move(clip)));
}

// The clip is taken by value because the coroutine outlives the call that started it and needs its
// own share across the wait.
Routine AudioManager::FadeInMusic(std::shared_ptr<SoundClip> clip) {
    co_await WaitForEndOfFrame();
    // The player is looked up again after the wait, as it may have been released in the meantime.
    if (!m_BackgroundAudioSource) co_return;
    AudioPlayer* music = m_BackgroundAudioSource.get();
    // Silenced before the start, so the track isn't heard at the old volume before the tween
    // begins.
    music->SetVolume(0);
    StartMusic(clip);
    m_fade = Tweens::Volume(music, 1.0f, kFadeInSeconds);
}

void AudioManager::KillFade() {
    // A fade has two stages, the coroutine waiting for the end of the frame and then the tween,
    // and a kill may come in either, so both are stopped and both handles emptied.
    if (m_fadeRoutine) StopCoroutine(m_fadeRoutine);
    m_fadeRoutine = RoutineHandle();
    if (m_fade) m_fade->Kill();
    m_fade.reset();
}

void AudioManager::StopBackgroundMusic() {
    if (HasClip(m_BackgroundAudioSource.get()) && m_BackgroundAudioSource->IsPlaying())
        m_BackgroundAudioSource->Stop();
}

void AudioManager::PauseBackgroundMusic() {
    if (HasClip(m_BackgroundAudioSource.get()) && m_BackgroundAudioSource->IsPlaying())
        m_BackgroundAudioSource->Pause();
}

void AudioManager::ResumeBackgroundMusic() {
    // The switch is read at the moment of resuming, so music turned off during a pause stays
    // quiet.
    if (SettingModule::Instance().AudioMusicState() && HasClip(m_BackgroundAudioSource.get()))
        m_BackgroundAudioSource->Resume();
}

void AudioManager::PlayAudioEffect(std::string_view AudioName) {
    if (AudioName.empty() || !IsInit) return;
    std::shared_ptr<SoundClip> clip = ClipOf(AudioName);
    if (!clip) return;
    // The index moves only once a clip is found, so an unknown name uses up no player. From its
    // initial 0 the effects go to players 1, 2, 3, 0 and then 1 again, and a fifth effect cuts off
    // the first if that is still sounding.
    m_CurrentIndex = (m_CurrentIndex + 1) % MaxEffectAudioNum;
    AudioPlayer& player = *m_EffectAudioSourceList[static_cast<std::size_t>(m_CurrentIndex)];
    if (player.IsPlaying()) player.Stop();
    player.SetClip(std::move(clip));
    player.SetLoop(false);
    player.Play();
}

void AudioManager::StopAudioEffect() {
    for (auto& player : m_EffectAudioSourceList)
        if (player->Clip() && player->IsPlaying()) player->Stop();
}

// Effects held by an advertisement are not brought back after it: a click heard seconds after the
// tap that made it would only confuse. They wait, paused, until their player is needed again.
void AudioManager::PauseAudioEffect() {
    for (auto& player : m_EffectAudioSourceList)
        if (player->Clip() && player->IsPlaying()) player->Pause();
}

void AudioManager::ResumeAudioEffect() {
    for (auto& player : m_EffectAudioSourceList)
        if (player->IsPaused()) player->Resume();
}

} // namespace pv
