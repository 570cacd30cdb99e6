#include "backends/sdl/SdlAudioDevice.h"

#include "backends/sdl/SdlMixer.h"
#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace pv {
namespace {

// SDL_mixer's functions; only reached once the device mixes, which it does only with them loaded.
const SdlMixer& Mixer() {
    return *SdlMixer::Get();
}

const Logger log{"SdlAudioDevice"};

class SdlSoundClip final : public SoundClip {
public:
    SdlSoundClip(std::string name, Mix_Chunk* chunk, double length)
        : m_name(std::move(name)), m_chunk(chunk), m_length(length) {}
    // A streamed clip: `music` reads `bytes` while it plays.
    SdlSoundClip(std::string name, Mix_Music* music, std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                 double length)
        : m_name(std::move(name)), m_chunk(nullptr), m_length(length), m_music(music),
          m_bytes(std::move(bytes)) {}
    ~SdlSoundClip() override {
        if (m_chunk) Mixer().FreeChunk(m_chunk);
        // Before the bytes it reads go (it halts first when it is playing).
        if (m_music) Mixer().FreeMusic(m_music);
    }
    SdlSoundClip(const SdlSoundClip&) = delete;
    SdlSoundClip& operator=(const SdlSoundClip&) = delete;

    const std::string& Name() const override { return m_name; }
    double LengthSeconds() const override { return m_length; }
    // Null when the device plays nothing at all, or when the clip is streamed.
    Mix_Chunk* Chunk() const { return m_chunk; }
    // Null unless the clip is streamed.
    Mix_Music* Music() const { return m_music; }

private:
    std::string m_name;
    Mix_Chunk* m_chunk;
    double m_length;
    Mix_Music* m_music = nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> m_bytes;
};

// A gain ramp from 0 to 1 applied on the mixing thread, so the player's own volume stays what the
// game last set, also while a fade-in runs.
struct FadeState {
    std::atomic<long long> framesDone{0};
    std::atomic<long long> framesTotal{0};
    int channels = 2;
    unsigned short format = AUDIO_S16SYS;
};

void FadeEffect(int /*channel*/, void* stream, int length, void* data) {
    auto* fade = static_cast<FadeState*>(data);
    const long long total = fade->framesTotal.load();
    long long done = fade->framesDone.load();
    if (total <= 0 || done >= total) return;
    const int channels = std::max(1, fade->channels);
    if (fade->format == AUDIO_S16SYS) {
        auto* samples = static_cast<Sint16*>(stream);
        const int frames = length / static_cast<int>(sizeof(Sint16)) / channels;
        for (int f = 0; f < frames && done < total; ++f, ++done) {
            const float gain = static_cast<float>(done) / static_cast<float>(total);
            for (int c = 0; c < channels; ++c) {
                Sint16& s = samples[f * channels + c];
                s = static_cast<Sint16>(static_cast<float>(s) * gain);
            }
        }
    } else if (fade->format == AUDIO_F32SYS) {
        auto* samples = static_cast<float*>(stream);
        const int frames = length / static_cast<int>(sizeof(float)) / channels;
        for (int f = 0; f < frames && done < total; ++f, ++done) {
            const float gain = static_cast<float>(done) / static_cast<float>(total);
            for (int c = 0; c < channels; ++c)
                samples[f * channels + c] *= gain;
        }
    } else {
        done = total; // a format we do not ramp: play at full volume rather than not at all
    }
    fade->framesDone.store(done);
}

class SdlAudioPlayer final : public AudioPlayer {
public:
    explicit SdlAudioPlayer(SdlAudioDevice& device) : m_device(device), m_channel(device.AcquireChannel()) {
        m_fade.channels = device.OutputChannels();
        m_fade.format = device.Format();
        if (m_channel >= 0) Mixer().Volume(m_channel, MIX_MAX_VOLUME);
    }
    ~SdlAudioPlayer() override {
        Halt();
        if (m_channel >= 0) m_device.ReleaseChannel(m_channel);
    }
    SdlAudioPlayer(const SdlAudioPlayer&) = delete;
    SdlAudioPlayer& operator=(const SdlAudioPlayer&) = delete;

    void SetClip(std::shared_ptr<SoundClip> clip) override {
        Halt();
        m_clip = std::move(clip);
    }
    const std::shared_ptr<SoundClip>& Clip() const override { return m_clip; }
    void SetLoop(bool loop) override { m_loop = loop; }
    bool Loop() const override { return m_loop; }
    void SetVolume(float volume) override {
        m_volume = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
        const int level = static_cast<int>(std::lround(m_volume * MIX_MAX_VOLUME));
        if (m_channel >= 0) Mixer().Volume(m_channel, level);
        if (Streaming()) Mixer().VolumeMusic(level);
    }
    float Volume() const override { return m_volume; }

    void Play() override { Start(0); }
    void PlayWithFadeIn(float seconds) override { Start(seconds); }
    void Pause() override {
        if (!IsPlaying()) return;
        m_paused = true;
        if (Streaming())
            Mixer().PauseMusic();
        else if (m_channel >= 0)
            Mixer().Pause(m_channel);
    }
    void Resume() override {
        if (!m_paused) return;
        m_paused = false;
        if (Streaming())
            Mixer().ResumeMusic();
        else if (m_channel >= 0)
            Mixer().Resume(m_channel);
    }
    void Stop() override { Halt(); }
    bool IsPlaying() const override {
        if (!m_started || m_paused) return false;
        auto* clip = dynamic_cast<SdlSoundClip*>(m_clip.get());
        // Another player's stream took the music over: this one has stopped.
        if (clip && clip->Music()) return Streaming() && Mixer().PlayingMusic() != 0;
        // Without any mixer only a looping clip can be said to go on.
        if (m_channel < 0 || !clip || !clip->Chunk()) return m_loop;
        return Mixer().Playing(m_channel) != 0;
    }
    bool IsPaused() const override { return m_started && m_paused; }

private:
    void Start(float fadeSeconds) {
        Halt();
        auto* clip = dynamic_cast<SdlSoundClip*>(m_clip.get());
        if (!clip) return;
        m_started = true;
        m_paused = false;
        if (clip->Music()) {
            StartStream(*clip, fadeSeconds);
            return;
        }
        if (m_channel < 0 || !clip->Chunk()) return;
        SetVolume(m_volume);
        if (fadeSeconds > 0 && std::isfinite(fadeSeconds)) {
            m_fade.framesDone = 0;
            m_fade.framesTotal =
                static_cast<long long>(static_cast<double>(fadeSeconds) * m_device.Frequency());
            Mixer().RegisterEffect(m_channel, FadeEffect, nullptr, &m_fade);
        }
        if (Mixer().PlayChannel(m_channel, clip->Chunk(), m_loop ? -1 : 0) < 0) {
            log.Error("cannot play '{}': {}", clip->Name(), Mix_GetError());
            Mixer().UnregisterAllEffects(m_channel);
            m_started = false;
        }
    }
    // SDL_mixer streams one music at a time: the player that starts one takes the stream over.
    void StartStream(SdlSoundClip& clip, float fadeSeconds) {
        m_device.SetStreamOwner(this);
        SetVolume(m_volume);
        const int loops = m_loop ? -1 : 0;
        const int fadeMs = fadeSeconds > 0 && std::isfinite(fadeSeconds)
                               ? static_cast<int>(std::min(600.0f, fadeSeconds) * 1000.0f)
                               : 0;
        const int rc = fadeMs > 0 ? Mixer().FadeInMusic(clip.Music(), loops, fadeMs)
                                  : Mixer().PlayMusic(clip.Music(), loops);
        if (rc != 0) {
            log.Error("cannot play '{}': {}", clip.Name(), Mix_GetError());
            m_device.SetStreamOwner(nullptr);
            m_started = false;
        }
    }
    bool Streaming() const { return m_device.StreamOwner() == this; }
    void Halt() {
        if (m_channel >= 0) {
            Mixer().HaltChannel(m_channel);
            Mixer().UnregisterAllEffects(m_channel);
        }
        if (Streaming()) {
            Mixer().HaltMusic();
            m_device.SetStreamOwner(nullptr);
        }
        m_started = false;
        m_paused = false;
    }

    SdlAudioDevice& m_device;
    int m_channel;
    std::shared_ptr<SoundClip> m_clip;
    bool m_loop = false;
    float m_volume = 1;
    bool m_started = false;
    bool m_paused = false;
    FadeState m_fade;
};

int BytesPerSample(unsigned short format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

// ALSA without a card prints a screenful of complaints before it fails; when the kernel has no sound
// card at all, only the sound servers are worth asking.
bool NoSoundCard() {
#ifdef __linux__
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return !std::getline(cards, first) || first.find("no soundcards") != std::string::npos;
#else
    return false;
#endif
}

// SDL keeps a buffer per thread (its error text) that only the threads it started give back: the
// game's sound loader thread gives its own back when it ends.
std::atomic<SDL_threadID> g_mainThread{0};

void ReleaseSdlBufferAtThreadExit() {
    struct Release {
        ~Release() { SDL_TLSCleanup(); }
    };
    if (SDL_ThreadID() == g_mainThread.load()) return;
    thread_local Release release;
}

} // namespace

SdlAudioDevice::SdlAudioDevice() {
    g_mainThread = SDL_ThreadID();
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const bool skipAlsa = (!chosen || !*chosen) && NoSoundCard();
    if (skipAlsa) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
    const bool opened = OpenMixer();
    if (skipAlsa) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (opened) {
        m_open = true;
        log.Debug("sound output '{}' at {} Hz, {} channels", m_driver, m_frequency, m_outputChannels);
        return;
    }
    const std::string reason = Mix_GetError();
    // No sound card (or no sound server): keep the game's timing honest with silent output.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool silent = OpenMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (silent)
        log.Error("no sound output ({}); playing silently", reason);
    else
        log.Error("no sound output ({}), not even silent; sounds are skipped", reason);
}

bool SdlAudioDevice::OpenMixer() {
    if (std::string why; !SdlMixer::Get(&why)) {
        Mix_SetError("%s", why.c_str());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Mix_SetError("%s", SDL_GetError());
        return false;
    }
    if (Mixer().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        const std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        Mix_SetError("%s", reason.c_str());
        return false;
    }
    m_audioInit = true;
    m_mixing = true;
    Uint16 format = 0;
    Mixer().QuerySpec(&m_frequency, &format, &m_outputChannels);
    m_format = format;
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driver = driver ? driver : "";
    m_channelCount = Mixer().AllocateChannels(0);
    for (int c = m_channelCount - 1; c >= 0; --c)
        m_freeChannels.push_back(c);
    return true;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!m_mixing) return;
    Mixer().HaltMusic();
    Mixer().HaltChannel(-1);
    Mixer().CloseAudio();
    if (m_audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioDevice::AcquireChannel() {
    if (!m_mixing) return -1;
    if (m_freeChannels.empty()) {
        const int grown = Mixer().AllocateChannels(m_channelCount + 8);
        for (int c = grown - 1; c >= m_channelCount; --c)
            m_freeChannels.push_back(c);
        m_channelCount = grown;
        if (m_freeChannels.empty()) return -1;
    }
    const int channel = m_freeChannels.back();
    m_freeChannels.pop_back();
    return channel;
}

void SdlAudioDevice::ReleaseChannel(int channel) {
    if (channel >= 0) m_freeChannels.push_back(channel);
}

std::shared_ptr<SoundClip> SdlAudioDevice::LoadClip(std::string_view name,
                                                    std::span<const std::uint8_t> bytes) {
    return LoadClipFrom(name, std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()));
}

std::shared_ptr<SoundClip>
SdlAudioDevice::LoadClipFrom(std::string_view name, std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT32_MAX)) {
        log.Error("sound '{}': no bytes to decode", name);
        return nullptr;
    }
    if (!m_mixing) return std::make_shared<SdlSoundClip>(std::string(name), nullptr, 0.0);
    ReleaseSdlBufferAtThreadExit();
    const double bytesPerSecond = static_cast<double>(m_frequency) * std::max(1, m_outputChannels) *
                                  std::max(1, BytesPerSample(m_format));
    // A long sound is streamed from its file's bytes as it plays: decoded whole at the output's rate
    // the game's music would take some 30 MB.
    if (bytes->size() >= kStreamFileBytes) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (Mix_Music* music = rw ? Mixer().LoadMUS_RW(rw, 1) : nullptr) {
            const double length = Mixer().MusicDuration(music);
            if (length * bytesPerSecond >= static_cast<double>(kStreamDecodedBytes))
                return std::make_shared<SdlSoundClip>(std::string(name), music, std::move(bytes),
                                                      std::max(0.0, length));
            Mixer().FreeMusic(music); // short after all: mixed from memory like the rest
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    // The stream is closed here: SDL_mixer 2.6 leaves it open when it fails to recognise the bytes.
    Mix_Chunk* chunk = rw ? Mixer().LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        log.Error("sound '{}' could not be decoded: {}", name, Mix_GetError());
        return nullptr;
    }
    return std::make_shared<SdlSoundClip>(std::string(name), chunk,
                                          bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0.0);
}

std::unique_ptr<AudioPlayer> SdlAudioDevice::CreatePlayer(AudioPlayerRole /*role*/) {
    return std::make_unique<SdlAudioPlayer>(*this);
}

} // namespace pv
