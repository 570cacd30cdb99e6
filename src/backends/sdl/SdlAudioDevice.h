#pragma once
// Sound through SDL_mixer. Every player owns one mixing channel; clips are decoded into memory
// (WAV, OGG and MP3; the game's music is short enough for that). Without a usable sound output
// the device runs SDL's silent "dummy" output instead, so players keep time and report their
// state exactly as with sound; only if even that fails does everything play as a no-op.
//
//   SdlAudioDevice audio;                 // never throws, never aborts
//   auto click = audio.LoadClip("click", bytes);
//   auto player = audio.CreatePlayer(AudioPlayerRole::Effect);
//   player->SetClip(click); player->Play();

#include "platform/AudioDevice.h"

#include <string>
#include <vector>

namespace pv {

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::shared_ptr<SoundClip> LoadClip(std::string_view name, std::span<const std::uint8_t> bytes) override;
    std::unique_ptr<AudioPlayer> CreatePlayer(AudioPlayerRole role) override;
    // True only with real sound output (not the silent stand-in).
    bool IsOpen() const override { return m_open; }

    // The mixer runs (with sound or silently); players then keep real time.
    bool Mixing() const { return m_mixing; }
    const std::string& DriverName() const { return m_driver; }

    // Channel book-keeping for the players.
    int AcquireChannel();
    void ReleaseChannel(int channel);
    // Output sample format, for the fade-in effect.
    int Frequency() const { return m_frequency; }
    int OutputChannels() const { return m_outputChannels; }
    unsigned short Format() const { return m_format; }

private:
    bool OpenMixer();

    bool m_open = false;
    bool m_mixing = false;
    bool m_audioInit = false;
    std::string m_driver;
    int m_frequency = 0;
    int m_outputChannels = 0;
    unsigned short m_format = 0;
    int m_channelCount = 0;
    std::vector<int> m_freeChannels;
};

} // namespace pv
