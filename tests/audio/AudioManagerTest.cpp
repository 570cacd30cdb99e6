// Music and effects as the player hears them: switches, the players used in turn, the fade-in, and
// the pauses around advertisements and application pause.

#include "AudioFixture.h"

#include "services/EventName.h"

#include <algorithm>
#include <utility>

using namespace pv;
using namespace pv::test;

namespace {

// Four effect players are used in a ring, so five sounds started without a frame between them make
// the fifth one reuse a player that is still sounding.
TEST_F(AudioTest, EffectsTakeThePlayersInTurnAndTheFifthCutsOffTheFirst) {
    Boot();
    const std::vector<std::string> names{"click", "click_tile", "merge", "dialog_show", "dialog_close"};
    for (const auto& name : names)
        Audio().PlayAudioEffect(name);

    std::vector<std::pair<int, std::string>> plays;
    // Only Play events are kept, so the Stop that cuts off the first click does not disturb the
    // comparison of order.
    for (const auto& e : device.Events())
        if (e.action == AudioAction::Play) plays.emplace_back(e.player, e.clip);
    // The index moves on before it is used: from 0 the five effects land on 1, 2, 3, 0 and 1. The
    // device counts the music player first, so its own numbers for them are 2, 3, 4, 1 and 2.
    const std::vector<std::pair<int, std::string>> expected{{DevicePlayerOfEffect(1), "click"},
                                                            {DevicePlayerOfEffect(2), "click_tile"},
                                                            {DevicePlayerOfEffect(3), "merge"},
                                                            {DevicePlayerOfEffect(0), "dialog_show"},
                                                            {DevicePlayerOfEffect(1), "dialog_close"}};
    EXPECT_EQ(plays, expected);
    EXPECT_EQ(manager->CurrentIndex(), 1);
    EXPECT_EQ(CountOf(DevicePlayerOfEffect(1), AudioAction::Stop), 1) << "the first click was cut off";
    EXPECT_EQ(Effect(1).Clip()->Name(), "dialog_close");
    EXPECT_FALSE(Effect(1).Loop());

    // A player whose sound has ended takes the next one without being stopped first.
    device.FinishOneShots();
    device.ClearEvents();
    // The index goes from 1 to 2, the player that had click_tile. That sound has ended, so a Stop
    // here would be a needless call to the device.
    Audio().PlayAudioEffect("merge");
    EXPECT_EQ(CountOf(DevicePlayerOfEffect(2), AudioAction::Stop), 0);
    EXPECT_EQ(device.Heard(), std::vector<std::string>{"merge"});
}

TEST_F(AudioTest, SwitchedOffEffectsPlayNothingAndWhatSoundsCarriesOn) {
    Boot();
    Audio().PlayAudioEffect("click");
    Settings().SetAudioEffectState(false);
    EXPECT_EQ(store.GetString(GameDefine::AudioEffectState), "0");
    EXPECT_TRUE(Effect(1).IsPlaying()) << "switching off does not cut what already sounds";

    // The click from before the switch is wiped from both records, so whatever turns up below was
    // caused by the calls made while effects are off.
    device.ClearEvents();
    Audio().ClearRecentEffects();
    for (const char* name : {"click", "dialog_show", "dialog_close", "merge"})
        Audio().PlayAudioEffect(name);
    EXPECT_TRUE(device.Heard().empty());
    EXPECT_TRUE(Audio().RecentEffects().empty());

    Settings().SetAudioEffectState(true);
    EXPECT_EQ(store.GetString(GameDefine::AudioEffectState), "1");
    Audio().PlayAudioEffect("click");
    // Exactly one click: the four effects asked for while the switch was off are dropped, not held
    // back and played late.
    EXPECT_EQ(device.Heard(), std::vector<std::string>{"click"});
}

TEST_F(AudioTest, SwitchesAreReadFromTheStoreOnFirstUseAndAnAbsentOneIsOn) {
    const struct {
        const char* stored; // null: never stored
        bool on;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        // The setting module keeps the switches once it has read them, so each case needs a new
        // instance to read the store again.
        ForgetAudioSingletons();
        store.DeleteAll();
        if (c.stored) {
            store.SetString(GameDefine::AudioEffectState, c.stored);
            store.SetString(GameDefine::AudioMusicState, c.stored);
        }
        EXPECT_EQ(Settings().AudioEffectState(), c.on) << (c.stored ? c.stored : "absent");
        EXPECT_EQ(Settings().AudioMusicState(), c.on) << (c.stored ? c.stored : "absent");
        // Read once: a later change in the store is not the player's switch.
        store.SetString(GameDefine::AudioMusicState, c.on ? "0" : "1");
        EXPECT_EQ(Settings().AudioMusicState(), c.on);
    }
}

TEST_F(AudioTest, MusicFadesInOverFiveSecondsOncePerRun) {
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    // The call only selects the track. The player has no clip until a frame has run, which is why
    // the next line ticks once before looking at it.
    EXPECT_EQ(Music().Clip(), nullptr) << "the track starts at the end of the frame";
    engine->Tick(kFrame);
    ASSERT_NE(Music().Clip(), nullptr);
    EXPECT_EQ(Music().Clip()->Name(), "bg_music");
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Music().Loop());
    EXPECT_EQ(Music().Volume(), 0.0f);

    // The fade is sampled 2.5, 4.9 and 5.05 s after the start. Halfway the volume must already be
    // above one half, where an even ramp would be at about 0.5; it must still be short of 1 just
    // before five seconds and exactly 1 just after.
    RunFor(2.5);
    EXPECT_GT(Music().Volume(), 0.5f);
    EXPECT_LT(Music().Volume(), 0.95f);
    RunFor(2.4);
    EXPECT_LT(Music().Volume(), 1.0f);
    RunFor(0.15);
    EXPECT_EQ(Music().Volume(), 1.0f);

    // The selected track again: nothing at all.
    device.ClearEvents();
    Audio().PlayBackgroundMusic("bg_music");
    // The start of a track waits for the end of a frame, so a few frames must pass before an empty
    // event list proves that nothing was restarted.
    RunFor(0.1);
    EXPECT_TRUE(device.Events().empty());
}

TEST_F(AudioTest, MusicSwitchedOffAtStartIsSelectedSilentlyAndStartsAtOnceWhenOn) {
    // This has to be stored before the switch is first used, because later changes in the store
    // are not read.
    store.SetString(GameDefine::AudioMusicState, "0");
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    // The choice is remembered although the device gets no call for the music player; switching on
    // later relies on that name.
    EXPECT_EQ(Audio().CurSelectBackgroundName(), "bg_music");
    EXPECT_TRUE(EventsOf(kMusicPlayer).empty());

    Settings().SetAudioMusicState(true);
    EXPECT_EQ(store.GetString(GameDefine::AudioMusicState), "1");
    EXPECT_TRUE(Music().IsPlaying()) << "at once, not at the end of the frame";
    EXPECT_EQ(Music().Volume(), 1.0f);
    // A fade would show up as SetVolume events, so their absence, with the volume at 1, tells an
    // immediate start from a fade that has finished.
    EXPECT_EQ(CountOf(kMusicPlayer, AudioAction::SetVolume), 0) << "no fade-in";
}

TEST_F(AudioTest, SwitchingMusicOffPausesItAndOnStartsTheSameClip) {
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(1);
    const auto clip = Music().Clip();

    Settings().SetAudioMusicState(false);
    EXPECT_EQ(store.GetString(GameDefine::AudioMusicState), "0");
    EXPECT_TRUE(Music().IsPaused());

    device.ClearEvents();
    Settings().SetAudioMusicState(true);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_EQ(Music().Clip(), clip);
    ASSERT_FALSE(EventsOf(kMusicPlayer).empty());
    // The last event must be Play and not Resume: the switch starts the clip again, unlike the end
    // of an advertisement, which continues a paused one.
    EXPECT_EQ(EventsOf(kMusicPlayer).back().action, AudioAction::Play);
}

// A failed show must release the sound just as a close does, or the music would stay paused after
// an advertisement that never appeared.
TEST_F(AudioTest, AdvertisementsPauseTheMusicAndItComesBackAfterThem) {
    const std::pair<const char*, const char*> ads[] = {
        {EventName::ADS_INTERSTITAL_OPEN, EventName::ADS_INTERSTITAL_CLOSE},
        {EventName::ADS_INTERSTITAL_OPEN, EventName::ADS_INTERSTITAL_SHOW_FAIL},
        {EventName::ADS_REWARD_OPEN, EventName::ADS_REWARD_CLOSE},
        {EventName::ADS_REWARD_OPEN, EventName::ADS_REWARD_SHOW_FAIL},
    };
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    for (const auto& [open, close] : ads) {
        // Each round starts a new click on the next player, so an effect is sounding when the
        // advertisement opens. No frame runs inside the loop, so the pause and the return must
        // happen within TriggerEvent itself.
        Audio().PlayAudioEffect("click");
        EventManager::Instance().TriggerEvent(open);
        EXPECT_TRUE(Music().IsPaused()) << open;
        EXPECT_FALSE(Effect(manager->CurrentIndex()).IsPlaying()) << "effects hold too";
        EventManager::Instance().TriggerEvent(close);
        EXPECT_TRUE(Music().IsPlaying()) << close;
        EXPECT_FALSE(Effect(manager->CurrentIndex()).IsPlaying()) << "a stale click stays silent";
    }
}

TEST_F(AudioTest, MusicSwitchedOffDuringAnAdvertisementStaysPausedAfterIt) {
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    EventManager::Instance().TriggerEvent(EventName::ADS_REWARD_OPEN);
    Settings().SetAudioMusicState(false);
    EventManager::Instance().TriggerEvent(EventName::ADS_REWARD_CLOSE);
    EXPECT_FALSE(Music().IsPlaying());
    // The events are never cleared in this test, so the count covers the whole run: not even a
    // brief resume before another pause would pass.
    EXPECT_EQ(CountOf(kMusicPlayer, AudioAction::Resume), 0);
}

TEST_F(AudioTest, ApplicationPauseHoldsTheSoundAndResumeFollowsTheMusicSwitch) {
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    Audio().PlayAudioEffect("merge");

    engine->SetApplicationPaused(true);
    EXPECT_TRUE(Music().IsPaused());
    EXPECT_FALSE(Effect(1).IsPlaying());
    engine->SetApplicationPaused(false);
    EXPECT_TRUE(Music().IsPlaying());

    // The switch changes while the application is paused, so resuming must look at its present
    // state and not at whether music was playing when the pause began.
    engine->SetApplicationPaused(true);
    Settings().SetAudioMusicState(false);
    engine->SetApplicationPaused(false);
    EXPECT_FALSE(Music().IsPlaying());
}

// The music waits for both the application and the advertisement: it comes back only when the
// application is not paused and no advertisement is open, in whichever order they end.
TEST_F(AudioTest, MusicComesBackOnlyWhenNeitherThePauseNorTheAdvertisementHoldsIt) {
    // Steps: "pause"/"resume" the application, "open"/"close" an interstitial.
    const std::vector<std::vector<std::string>> orders{
        {"pause", "open", "close", "resume"}, {"open", "pause", "close", "resume"},
        {"pause", "open", "resume", "close"}, {"open", "pause", "resume", "close"},
        {"open", "close", "pause", "resume"}, {"pause", "resume", "open", "close"},
    };
    // One run serves all the orders, because each of them ends with the application resumed and
    // the advertisement closed, which leaves the music playing for the next.
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    for (const auto& order : orders) {
        std::string steps;
        for (const std::string& step : order)
            steps += step + " ";
        SCOPED_TRACE(steps);
        // These two flags model the two holds separately; a single shared flag would let the end
        // of either one release the music.
        bool paused = false, open = false;
        for (const std::string& step : order) {
            if (step == "pause" || step == "resume") {
                paused = step == "pause";
                engine->SetApplicationPaused(paused);
            } else {
                open = step == "open";
                EventManager::Instance().TriggerEvent(open ? EventName::ADS_INTERSTITAL_OPEN
                                                           : EventName::ADS_INTERSTITAL_CLOSE);
            }
            // Checked after each step, without a frame between. For "pause open close resume" the
            // music must be silent three times and then play; for "open close pause resume" it
            // goes silent, playing, silent, playing.
            EXPECT_EQ(Music().IsPlaying(), !paused && !open) << "after " << step;
        }
    }
}

TEST_F(AudioTest, SoundsWithoutAClipDoNothing) {
    Boot();
    Audio().PlayAudioEffect("fanfare");
    // The manager is called directly here, with both values of its flag, so that neither way of
    // starting music touches the player when the clip is not found.
    manager->PlayBackgroundMusic("fanfare", false);
    manager->PlayBackgroundMusic("fanfare", true);
    RunFor(0.1);
    EXPECT_TRUE(device.Events().empty());
    // The clip has to be looked up before the index moves on; otherwise an unknown name would use
    // up a turn and could cut off a sound.
    EXPECT_EQ(manager->CurrentIndex(), 0) << "no player was used up";
}

TEST_F(AudioTest, TrackChosenBeforeThePlayersExistStartsWhenTheyAreMade) {
    Audio().PlayBackgroundMusic("bg_music"); // no AudioManager yet
    Boot();
    engine->Tick(kFrame);
    ASSERT_NE(Music().Clip(), nullptr);
    EXPECT_EQ(Music().Clip()->Name(), "bg_music");
    EXPECT_TRUE(Music().IsPlaying());
    RunFor(5.1);
    EXPECT_EQ(Music().Volume(), 1.0f);
}

TEST_F(AudioTest, WithoutADeviceEverythingStaysSilent) {
    // The fixture has already set a device, so it is taken away before Boot creates the manager.
    AudioManager::SetDevice(nullptr);
    Boot();
    EXPECT_FALSE(manager->Initialized());
    Audio().PlayBackgroundMusic("bg_music");
    Audio().PlayAudioEffect("click");
    EventManager::Instance().TriggerEvent(EventName::ADS_INTERSTITAL_OPEN);
    EventManager::Instance().TriggerEvent(EventName::ADS_INTERSTITAL_CLOSE);
    engine->SetApplicationPaused(true);
    engine->SetApplicationPaused(false);
    RunFor(0.1);
    EXPECT_TRUE(device.Events().empty());
    const auto lines = log.Lines();
    // Music, effects, advertisements and pauses were all tried above, yet just one line starting
    // with "AudioManager " may be logged, not one for each call.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("AudioManager ", 0) == 0; }),
              1);
}

TEST_F(AudioTest, AGoneAudioManagerLeavesTheEventBusAndTheGamePlaysOnSilently) {
    Boot();
    Audio().PlayBackgroundMusic("bg_music");
    RunFor(0.5);
    Node::Destroy(manager->GetNode());
    engine->Tick(kFrame);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    // A callback left on the bus would be called for a manager that is gone, so every
    // advertisement event it listens to must be back to zero.
    for (const char* name : {EventName::ADS_INTERSTITAL_OPEN, EventName::ADS_INTERSTITAL_CLOSE,
                             EventName::ADS_INTERSTITAL_SHOW_FAIL, EventName::ADS_REWARD_OPEN,
                             EventName::ADS_REWARD_CLOSE, EventName::ADS_REWARD_SHOW_FAIL})
        EXPECT_EQ(EventManager::Instance().CallbackCount(name), 0u) << name;

    // Events from the teardown are dropped first. The audio and setting modules outlive the
    // manager, and their calls must do nothing when there is none.
    device.ClearEvents();
    Audio().PlayAudioEffect("click");
    Settings().SetAudioMusicState(false);
    Settings().SetAudioMusicState(true);
    EXPECT_TRUE(device.Events().empty());
}

} // namespace
