/*
 * Runs the SDL audio device against tones generated in memory, so no sound files or speakers are
 * needed. Clips are loaded from WAV bytes, set on players, and followed through play, pause,
 * resume and stop. Short clips are mixed side by side, while long ones compete for a single music
 * stream, which makes the state of one player depend on what another does. SDL consumes the sound
 * in real time, so one test has to wait for a clip to end.
 */
#include "backends/sdl/SdlAudioDevice.h"

#include "backends/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace pv {
namespace {

// WAV numbers are little-endian, low byte first: 22050 is 0x5622 and is written as 22 56.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 16-bit mono PCM WAV file of a 440 Hz tone.
std::vector<std::uint8_t> ToneWav(double seconds, unsigned rate = 22050) {
    // For 0.1 s at the default rate this is 2205 samples, or 4410 bytes of sound.
    const unsigned samples = static_cast<unsigned>(seconds * rate);
    std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes, so 36 of the 44 header bytes are counted,
    // plus two bytes per sample.
    Put32(out, 36 + samples * 2);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Length of the format fields that follow, up to the "data" tag.
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, rate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // one channel of 16 bits and must change together with it.
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, samples * 2);
    // A peak of 8000 stays well inside the signed 16-bit range. Negative samples go through int
    // first, so their low 16 bits are the two's complement form a WAV holds: -1 becomes FF FF.
    for (unsigned i = 0; i < samples; ++i)
        Put16(out, static_cast<unsigned>(static_cast<int>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))) &
                       0xFFFF);
    return out;
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    // Must be set before a device is opened, since SDL picks its driver then. The last argument 0
    // leaves a driver already chosen in the environment alone.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

TEST_F(SdlAudioDeviceTest, PlaysPausesAndStopsAGeneratedWav) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.IsOpen()) << "driver " << audio.DriverName();
    const auto clip = audio.LoadClip("tone", ToneWav(2.0));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_NEAR(clip->LengthSeconds(), 2.0, 0.05);

    auto player = audio.CreatePlayer(AudioPlayerRole::Effect);
    player->Play(); // no clip yet: nothing
    EXPECT_FALSE(player->IsPlaying());
    player->SetClip(clip);
    player->SetVolume(1.5f);
    EXPECT_EQ(player->Volume(), 1.0f);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    player->Pause();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->IsPaused());
    player->Resume();
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->IsPaused());
    player->Resume(); // a stopped player stays stopped
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(SdlAudioDeviceTest, AShortClipEndsAndALoopGoesOn) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.Mixing());
    const auto blip = audio.LoadClip("blip", ToneWav(0.1));
    ASSERT_NE(blip, nullptr);
    auto once = audio.CreatePlayer(AudioPlayerRole::Effect);
    auto looped = audio.CreatePlayer(AudioPlayerRole::Music);
    once->SetClip(blip);
    looped->SetClip(blip);
    looped->SetLoop(true);
    once->Play();
    looped->PlayWithFadeIn(0.5f);
    // The clip lasts 0.1 s, but the mixer works on its own time, so the end is polled for. The
    // limit of 5 s turns a clip that does not end into a failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (once->IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(looped->Volume(), 1.0f); // the fade does not take over the player's volume
}

// Music-length clips stream from their bytes; SDL_mixer streams one at a time, so a second player
// starting one stops the first, while a short clip on a channel plays beside them.
TEST_F(SdlAudioDeviceTest, LongClipsStreamOneAtATime) {
    SdlAudioDevice audio;
    ASSERT_TRUE(audio.Mixing());
    const auto wav = ToneWav(30.0);
    // Guards the whole test: 30 s is 44 + 661500 * 2 = 1323044 bytes, and below the streaming
    // limit the clips would not compete for the stream.
    ASSERT_GE(wav.size(), SdlAudioDevice::kStreamFileBytes);
    // One clip is loaded from shared bytes and the other from a plain vector, so both ways of
    // loading are covered.
    const auto music = audio.LoadClipFrom("music", std::make_shared<const std::vector<std::uint8_t>>(wav));
    const auto other = audio.LoadClip("other", wav);
    // Two seconds are long enough for the effect to be still playing at the last check.
    const auto blip = audio.LoadClip("blip", ToneWav(2.0));
    ASSERT_NE(music, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NEAR(music->LengthSeconds(), 30.0, 0.05);

    auto first = audio.CreatePlayer(AudioPlayerRole::Music);
    auto second = audio.CreatePlayer(AudioPlayerRole::Music);
    auto effect = audio.CreatePlayer(AudioPlayerRole::Effect);
    first->SetClip(music);
    first->SetLoop(true);
    first->PlayWithFadeIn(0.5f);
    EXPECT_TRUE(first->IsPlaying());
    first->Pause();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(first->IsPaused());
    first->Resume();
    EXPECT_TRUE(first->IsPlaying());
    effect->SetClip(blip);
    effect->Play();
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_TRUE(first->IsPlaying()) << "a clip mixed from memory leaves the stream alone";

    second->SetClip(other);
    second->Play();
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_FALSE(first->IsPlaying()) << "the stream went to the second player";
    // The first player no longer owns the stream, so its Stop must not reach through to the sound
    // that replaced its own.
    first->Stop(); // stops nothing of the second's
    EXPECT_TRUE(second->IsPlaying());
    second->Stop();
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_TRUE(effect->IsPlaying());
}

TEST_F(SdlAudioDeviceTest, UndecodableSoundGivesNoneAndOneLine) {
    SdlAudioDevice audio;
    // Created before the load so that the error line is caught.
    test::LogCapture log;
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'};
    EXPECT_EQ(audio.LoadClip("junk", junk), nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
}

} // namespace
} // namespace pv
