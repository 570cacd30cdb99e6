/*
 * Stands in for real sound output by keeping play state in flags and appending an event for each
 * player command. Player methods go through Record, which takes the device's mutex and copies the
 * player's index, role and clip name, so the log stays readable after a player is gone. Players
 * hold a reference to the device and unregister through Forget when destroyed, so the device must
 * outlive them. Clip loading only checks signatures and, for WAV, works out a length from the
 * chunk headers.
 */
#include "backends/headless/SilentAudioDevice.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstring>

namespace pv {
namespace {

constexpr Logger kLog{"SilentAudioDevice"};

// Builds the value low byte first whatever the host's byte order. The caller guarantees four
// readable bytes, and the casts keep a high top byte from being shifted into an int's sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A range reaching past the end answers false, so callers may probe input of any length.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* magic) {
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// Seconds of sound in a RIFF/WAVE file: the data chunk's size over the format's bytes per second.
// Chunk sizes come from the file, so every step is bounded by what is really there.
double WavLength(std::span<const std::uint8_t> bytes) {
    std::uint32_t byteRate = 0;
    // Skips "RIFF", the four-byte size and "WAVE"; the first chunk header follows.
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = Le32(bytes.data() + at + 4);
        // The byte rate sits 8 bytes into the format body, after the 8-byte chunk header. Both the
        // declared size and the bytes present must cover the 16-byte basic format.
        if (StartsWith(bytes, at, "fmt ") && size >= 16 && at + 8 + 16 <= bytes.size())
            byteRate = Le32(bytes.data() + at + 8 + 8);
        if (StartsWith(bytes, at, "data")) {
            const std::size_t available = bytes.size() - (at + 8);
            // A declared size larger than the file counts only the bytes present. 88200 bytes at
            // 44100 bytes per second give 2.0 seconds; without an earlier usable format chunk the
            // answer is 0.
            const std::size_t dataSize = std::min<std::size_t>(size, available);
            return byteRate ? static_cast<double>(dataSize) / byteRate : 0.0;
        }
        if (size > bytes.size() - (at + 8)) break;
        // A 5-byte chunk advances by 8 + 5 + 1 = 14. The check above bounds the size, so this
        // passes the end by one padding byte at most, and the loop condition then stops the walk.
        at += 8 + size + (size & 1u); // chunks are padded to even sizes
    }
    return 0.0;
}

enum class SoundFormat { None, Wav, Ogg, Mp3 };

SoundFormat Recognise(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) return SoundFormat::Wav;
    if (StartsWith(bytes, 0, "OggS")) return SoundFormat::Ogg;
    if (StartsWith(bytes, 0, "ID3")) return SoundFormat::Mp3;
    // An MP3 without an ID3 tag starts with a frame sync of eleven set bits: 0xFF, then the top
    // three bits of the next byte, as in 0xFF 0xFB.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) return SoundFormat::Mp3;
    return SoundFormat::None;
}

class SilentClip final : public SoundClip {
public:
    SilentClip(std::string name, double length) : m_name(std::move(name)), m_length(length) {}
    const std::string& Name() const override { return m_name; }
    double LengthSeconds() const override { return m_length; }

private:
    std::string m_name;
    double m_length;
};

} // namespace

class SilentAudioDevice::Player final : public AudioPlayer {
public:
    Player(SilentAudioDevice& device, int index, AudioPlayerRole role)
        : m_device(device), m_index(index), m_role(role) {}
    ~Player() override { m_device.Forget(this); }

    void SetClip(std::shared_ptr<SoundClip> clip) override {
        // A new clip does not inherit the play state; it stays silent until the next Play. The
        // swap comes before Record so that the event names the new clip.
        m_playing = m_paused = false;
        m_clip = std::move(clip);
        m_device.Record(*this, AudioAction::SetClip);
    }
    const std::shared_ptr<SoundClip>& Clip() const override { return m_clip; }
    void SetLoop(bool loop) override {
        m_loop = loop;
        m_device.Record(*this, AudioAction::SetLoop, loop ? 1.0f : 0.0f);
    }
    bool Loop() const override { return m_loop; }
    void SetVolume(float volume) override {
        // The event carries the clamped volume, so a request for 1.7 is logged as 1.
        m_volume = std::clamp(volume, 0.0f, 1.0f);
        m_device.Record(*this, AudioAction::SetVolume, m_volume);
    }
    float Volume() const override { return m_volume; }
    void Play() override { Start(AudioAction::Play, 0); }
    void PlayWithFadeIn(float seconds) override { Start(AudioAction::PlayWithFadeIn, seconds); }
    void Pause() override {
        // The call is logged even when it changes nothing. Only a playing player becomes paused,
        // so Resume cannot start one that was stopped or never played.
        m_device.Record(*this, AudioAction::Pause);
        if (!m_playing) return;
        m_playing = false;
        m_paused = true;
    }
    void Resume() override {
        m_device.Record(*this, AudioAction::Resume);
        if (!m_paused) return;
        m_paused = false;
        m_playing = true;
    }
    void Stop() override {
        m_device.Record(*this, AudioAction::Stop);
        m_playing = m_paused = false;
    }
    bool IsPlaying() const override { return m_playing; }
    bool IsPaused() const override { return m_paused; }

    // The device's lock is held by the caller.
    bool FinishIfOneShot() {
        // Paused players have m_playing false, so they are left alone just like looping ones.
        if (!m_playing || m_loop) return false;
        m_playing = false;
        return true;
    }

    int Index() const { return m_index; }
    AudioPlayerRole Role() const { return m_role; }

private:
    void Start(AudioAction action, float seconds) {
        // Logged before the clip check: playing without a clip leaves an event with an empty name,
        // which Heard skips, and the state stays as it was.
        m_device.Record(*this, action, seconds);
        if (!m_clip) return;
        m_playing = true;
        m_paused = false;
    }

    SilentAudioDevice& m_device;
    int m_index;
    AudioPlayerRole m_role;
    std::shared_ptr<SoundClip> m_clip;
    bool m_loop = false;
    float m_volume = 1;
    bool m_playing = false;
    bool m_paused = false;
};

SilentAudioDevice::~SilentAudioDevice() {
    std::lock_guard lock(m_mutex);
    if (!m_players.empty()) kLog.Error("{} players outlive their device", m_players.size());
}

std::shared_ptr<SoundClip> SilentAudioDevice::LoadClip(std::string_view name,
                                                       std::span<const std::uint8_t> bytes) {
    const SoundFormat format = Recognise(bytes);
    if (format == SoundFormat::None) return nullptr;
    // Ogg and MP3 clips load with length 0, since only WAV headers are parsed.
    const double length = format == SoundFormat::Wav ? WavLength(bytes) : 0.0;
    {
        // Guards just the counter; the parsing above works on the caller's bytes without holding
        // up other threads.
        std::lock_guard lock(m_mutex);
        ++m_loadedClips;
    }
    return std::make_shared<SilentClip>(std::string(name), length);
}

std::unique_ptr<AudioPlayer> SilentAudioDevice::CreatePlayer(AudioPlayerRole role) {
    std::lock_guard lock(m_mutex);
    // Forget never lowers the counter, so an index is not reused and events of destroyed players
    // stay unambiguous.
    auto player = std::make_unique<Player>(*this, m_nextPlayer++, role);
    m_players.push_back(player.get());
    return player;
}

void SilentAudioDevice::Record(const Player& player, AudioAction action, float value) {
    // Record locks for itself and the mutex is not recursive, so no caller may already hold it.
    std::lock_guard lock(m_mutex);
    AudioEvent e;
    e.player = player.Index();
    e.role = player.Role();
    e.action = action;
    e.clip = player.Clip() ? player.Clip()->Name() : std::string();
    e.value = value;
    m_events.push_back(std::move(e));
}

void SilentAudioDevice::Forget(Player* player) {
    std::lock_guard lock(m_mutex);
    m_players.erase(std::remove(m_players.begin(), m_players.end(), player), m_players.end());
}

std::vector<AudioEvent> SilentAudioDevice::Events() const {
    // The copy is made under the lock, so the caller can walk it while more events are recorded.
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> SilentAudioDevice::Heard() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> heard;
    for (const auto& e : m_events)
        if ((e.action == AudioAction::Play || e.action == AudioAction::PlayWithFadeIn) && !e.clip.empty())
            heard.push_back(e.clip);
    return heard;
}

void SilentAudioDevice::ClearEvents() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

void SilentAudioDevice::FinishOneShots() {
    // Held over the whole pass so the player list cannot change. That is why events are appended
    // here directly: calling Record would lock the mutex a second time.
    std::lock_guard lock(m_mutex);
    for (Player* p : m_players)
        if (p->FinishIfOneShot()) {
            AudioEvent e;
            e.player = p->Index();
            e.role = p->Role();
            e.action = AudioAction::Finished;
            e.clip = p->Clip() ? p->Clip()->Name() : std::string();
            m_events.push_back(std::move(e));
        }
}

std::size_t SilentAudioDevice::LoadedClipCount() const {
    std::lock_guard lock(m_mutex);
    return m_loadedClips;
}

} // namespace pv
