#pragma once
// Sound through SDL_mixer. Every player owns one mixing channel; clips are decoded into memory
// (WAV, OGG and MP3), except long ones (the music), which stream from their file's bytes as they play;
// SDL_mixer streams one sound at a time, so a player that starts a long clip stops the one another
// player was streaming. Without a usable sound output
// the device runs SDL's silent "dummy" output instead, so players keep time and report their
// state exactly as with sound; only if even that fails does everything play as a no-op.
//
//   SdlAudioDevice audio;                 // never throws, never aborts
//   auto click = audio.LoadClip("click", bytes);
//   auto player = audio.CreatePlayer(AudioPlayerRole::Effect);
//   player->SetClip(click); player->Play();

#include "platform/AudioDevice.h"

#include <cstddef>
#include <memory>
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
    // A file of kStreamFileBytes or more that would decode to kStreamDecodedBytes or more is
    // streamed: the clip keeps the bytes, not the decoded sound.
    std::shared_ptr<SoundClip> LoadClipFrom(std::string_view name,
                                            std::shared_ptr<const std::vector<std::uint8_t>> bytes) override;
    static constexpr std::size_t kStreamFileBytes = 256 * 1024;
    static constexpr std::size_t kStreamDecodedBytes = 4 * 1024 * 1024;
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
    // The player whose clip streams now, or null.
    const void* StreamOwner() const { return m_streamOwner; }
    void SetStreamOwner(const void* player) { m_streamOwner = player; }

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
    const void* m_streamOwner = nullptr;
};

} // namespace pv
