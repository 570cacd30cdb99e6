#pragma once
// An audio device that makes no sound and writes down what would have been heard: every play,
// pause, resume, stop, clip, loop and volume call of every player, with the clip's name, so a test
// can assert "click played on the second effect player" or "the music faded in".
//
// Clips are "decoded" by recognising the file's signature (RIFF/WAVE, Ogg, MP3); other bytes answer
// none, as a real device would. A WAV clip knows its length. Sounds never end on their own: a test
// ends the one-shot sounds with FinishOneShots.

#include "platform/AudioDevice.h"

#include <mutex>
#include <string>
#include <vector>

namespace pv {

enum class AudioAction { SetClip, SetLoop, SetVolume, Play, PlayWithFadeIn, Pause, Resume, Stop, Finished };

struct AudioEvent {
    int player = 0; // in creation order, from 0
    AudioPlayerRole role = AudioPlayerRole::Effect;
    AudioAction action = AudioAction::Play;
    std::string clip; // the player's clip name at the time; empty without a clip
    float value = 0;  // SetVolume: the volume; SetLoop: 1 or 0; PlayWithFadeIn: the seconds
};

class SilentAudioDevice final : public AudioDevice {
public:
    SilentAudioDevice() = default;
    ~SilentAudioDevice() override;

    std::shared_ptr<SoundClip> LoadClip(std::string_view name, std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<AudioPlayer> CreatePlayer(AudioPlayerRole role) override;
    bool IsOpen() const override { return true; }

    std::vector<AudioEvent> Events() const;
    // Clip names of every Play and PlayWithFadeIn that had a clip, in order: what the player heard.
    std::vector<std::string> Heard() const;
    void ClearEvents();
    // Every playing player whose clip does not loop reaches the end of it.
    void FinishOneShots();
    std::size_t LoadedClipCount() const;

private:
    class Player;
    friend class Player;
    void Record(const Player& player, AudioAction action, float value = 0);
    void Forget(Player* player);

    mutable std::mutex m_mutex; // clips may load on a worker thread
    std::vector<AudioEvent> m_events;
    std::vector<Player*> m_players;
    int m_nextPlayer = 0;
    std::size_t m_loadedClips = 0;
};

} // namespace pv
