#pragma once
// The sound players of the run: one for music and four for effects, used in turn. Made in a scene
// and kept across scene loads; the rest of the game reaches it through AudioModule.
//
// Music pauses while an advertisement is on screen and while the application is paused, and comes
// back once neither holds it (in whichever order they end) unless the player has switched music
// off in the meantime.
//
// The sound output is chosen by the composition root and handed over once, before the first frame:
//
//     AudioManager::SetDevice(&device);                       // SDL's, or the silent one
//     Node::Create("AudioManager")->AddComponent<AudioManager>();
//
// Without a device the players are never made and everything stays silent (one log line).

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "platform/AudioDevice.h"
#include "services/EventInfo.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pv {

class AudioManager : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static AudioManager* Instance();

    // Not owned; must outlive every AudioManager. Players made earlier keep the device they came from.
    static void SetDevice(AudioDevice* device);
    static AudioDevice* Device();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // With `delay` the track starts at the end of the frame from silence and rises to full volume
    // over kFadeInSeconds; without, it plays at the volume the player has.
    void PlayBackgroundMusic(std::string_view AudioName, bool delay);
    void StopBackgroundMusic();
    void PauseBackgroundMusic();
    // Only while the music switch is on.
    void ResumeBackgroundMusic();

    // On the effect player after the one used last; a player still sounding is cut off.
    void PlayAudioEffect(std::string_view AudioName);
    void StopAudioEffect();
    void PauseAudioEffect();
    void ResumeAudioEffect();

    bool Initialized() const { return IsInit; }
    const AudioPlayer* BackgroundAudioSource() const { return m_BackgroundAudioSource.get(); }
    const AudioPlayer* EffectAudioSource(int index) const;
    int CurrentIndex() const { return m_CurrentIndex; }

    static constexpr int MaxEffectAudioNum = 4;
    static constexpr float kFadeInSeconds = 5.0f;

private:
    void OnAdOpen(const EventInfo& info);
    void OnAdClose(const EventInfo& info);
    void Pause();
    void Resume();
    void KillFade();
    Routine FadeInMusic(std::shared_ptr<SoundClip> clip);
    // Gives the music player the clip, looping, and keeps it going or starts it.
    void StartMusic(const std::shared_ptr<SoundClip>& clip);
    std::shared_ptr<SoundClip> ClipOf(std::string_view AudioName) const;

    std::vector<std::unique_ptr<AudioPlayer>> m_EffectAudioSourceList;
    std::unique_ptr<AudioPlayer> m_BackgroundAudioSource;
    int m_CurrentIndex = 0;
    bool IsInit = false;
    bool m_adOpen = false; // between an advertisement's open and its close or failed show

    RoutineHandle m_fadeRoutine;
    TweenPtr m_fade;

    static inline ComponentRef<AudioManager> s_instance;
    static inline AudioDevice* s_device = nullptr;
};

} // namespace pv
