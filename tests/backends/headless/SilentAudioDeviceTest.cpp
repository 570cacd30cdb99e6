/*
 * Exercises an audio device that plays nothing but keeps the state and a journal of what its
 * players were told. Clips are accepted or refused by their bytes, then given to players, whose
 * calls land in one event list shared by the device. Nothing ends with time here: FinishOneShots
 * has to be called to end the clips that do not loop.
 */
#include "backends/headless/SilentAudioDevice.h"

#include "engine/res/ResourceTestSupport.h"

#include <gtest/gtest.h>

using namespace pv;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(SilentAudioDeviceTest, RecognisesSoundFilesAndRefusesOtherBytes) {
    SilentAudioDevice device;
    auto wav = device.LoadClip("click", Bytes(pv::test::SilentWav(1.5)));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->Name(), "click");
    EXPECT_NEAR(wav->LengthSeconds(), 1.5, 1e-3);
    // The opening bytes alone are enough to be taken as sound; nothing here could be decoded.
    EXPECT_TRUE(device.LoadClip("music", Bytes("OggS....")));
    EXPECT_TRUE(device.LoadClip("mp3", Bytes("ID3\x04")));
    EXPECT_FALSE(device.LoadClip("text", Bytes("{\"not\": \"sound\"}")));
    EXPECT_FALSE(device.LoadClip("empty", {}));
    // A header that claims more data than the file holds still gives a bounded length.
    std::string truncated = pv::test::SilentWav(2.0).substr(0, 44 + 800);
    // The 800 bytes left after the 44-byte header last 0.1 s, at 8000 bytes per second, while the
    // header still claims 2 s.
    auto cut = device.LoadClip("cut", Bytes(truncated));
    ASSERT_TRUE(cut);
    EXPECT_NEAR(cut->LengthSeconds(), 0.1, 1e-3);
}

TEST(SilentAudioDeviceTest, WritesDownWhatWasHeardAndThePlayingState) {
    SilentAudioDevice device;
    auto click = device.LoadClip("click", Bytes(pv::test::SilentWav(0.1)));
    auto music = device.LoadClip("bg_music", Bytes("OggS"));
    auto musicPlayer = device.CreatePlayer(AudioPlayerRole::Music);
    auto effect = device.CreatePlayer(AudioPlayerRole::Effect);

    // The call is still journalled as event 0, though nothing is heard; the event numbers below
    // depend on that.
    effect->Play(); // no clip: silence
    EXPECT_FALSE(effect->IsPlaying());
    musicPlayer->SetClip(music);
    musicPlayer->SetLoop(true);
    musicPlayer->SetVolume(0);
    musicPlayer->PlayWithFadeIn(5);
    effect->SetClip(click);
    effect->Play();
    musicPlayer->Pause();
    EXPECT_FALSE(musicPlayer->IsPlaying());
    EXPECT_TRUE(musicPlayer->IsPaused());
    // Volumes are held to at most 1, and the journal gets the held value too, as event 8 shows.
    musicPlayer->SetVolume(1.7f);
    EXPECT_EQ(musicPlayer->Volume(), 1.0f);
    musicPlayer->Resume();
    EXPECT_TRUE(musicPlayer->IsPlaying());

    device.FinishOneShots();
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_TRUE(musicPlayer->IsPlaying()); // loops never end on their own

    // The music counts as heard although it started at volume 0, the effect's first Play does not
    // because it had no clip, and resuming adds no second entry.
    EXPECT_EQ(device.Heard(), (std::vector<std::string>{"bg_music", "click"}));
    const auto events = device.Events();
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[4].action, AudioAction::PlayWithFadeIn);
    // Players are numbered in the order they were created: the music player is 0, the effect 1.
    EXPECT_EQ(events[4].player, 0);
    EXPECT_EQ(events[4].role, AudioPlayerRole::Music);
    EXPECT_EQ(events[4].value, 5.0f);
    EXPECT_EQ(events[8].action, AudioAction::SetVolume);
    EXPECT_EQ(events[8].value, 1.0f);
    EXPECT_EQ(events[10].action, AudioAction::Finished);
    EXPECT_EQ(events[10].clip, "click");
    EXPECT_EQ(events[10].player, 1);
}

} // namespace
