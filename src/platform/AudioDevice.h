#pragma once
// Sound output. Clips are decoded once from the bytes of a sound file; players play one clip at a
// time, the way the game's music player and its four effect players work.
//
// A player's playing state is false while it is paused, after Stop, and after a clip that does not
// loop has reached its end. Volume runs from 0 to 1 and may change while the clip plays (the game
// fades music in by stepping it from a tween). Players must not outlive the device that made them.
//
// Threads: LoadClip may run on a worker thread (sounds are loaded without blocking frames); every
// other operation is main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class SoundClip {
public:
    virtual ~SoundClip() = default;

    // The name the clip was loaded under ("click", "bg_music").
    virtual const std::string& Name() const = 0;
    // Length in seconds; 0 when the format does not tell.
    virtual double LengthSeconds() const = 0;
};

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Takes the clip for the next Play; the current sound stops. Null leaves the player without a clip.
    virtual void SetClip(std::shared_ptr<SoundClip> clip) = 0;
    virtual const std::shared_ptr<SoundClip>& Clip() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual bool Loop() const = 0;
    // Clamped to 0..1.
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;

    // From the start of the clip (also when paused or already playing). Without a clip: nothing.
    virtual void Play() = 0;
    // Like Play, with the volume rising from 0 to Volume() over `seconds`.
    virtual void PlayWithFadeIn(float seconds) = 0;
    // Pause holds the position of a playing clip; Resume carries on from a paused one. Otherwise
    // neither does anything.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsPaused() const = 0;
};

// A hint for the backend: music is long and loops, so it may be streamed rather than mixed from memory.
enum class AudioPlayerRole { Effect, Music };

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // Decodes a WAV, OGG or MP3 file; none when the bytes are no sound this device can play.
    virtual std::shared_ptr<SoundClip> LoadClip(std::string_view name,
                                                std::span<const std::uint8_t> bytes) = 0;
    // The same from bytes the clip may hold on to: a device that streams long sounds (music) reads
    // them while they play instead of keeping them decoded. Null bytes: none.
    virtual std::shared_ptr<SoundClip> LoadClipFrom(std::string_view name,
                                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
        return bytes ? LoadClip(name, *bytes) : nullptr;
    }
    virtual std::unique_ptr<AudioPlayer> CreatePlayer(AudioPlayerRole role) = 0;
    // False when the output could not be opened and everything plays silently.
    virtual bool IsOpen() const = 0;
};

} // namespace pv
