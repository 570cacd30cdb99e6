/*
 * Checks delayed calls and repeating timers by ticking an engine through known amounts of time.
 * Delayed calls follow game time or count frame ends, and are cancelled through a handle. Timers
 * follow real time and are identified by their callback, so starting or clearing one depends on
 * callback equality. Timers are handled in a pass once per frame, and several tests pin down what
 * changes within a pass and what waits for its end.
 */
#include "services/TimeManager.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Timer tests step by a quarter second so periods of half a second land exactly on frames.
constexpr float kQuarter = 0.25f;

struct Ticker {
    int fired = 0;
    void Tick() { ++fired; }
    // Builds a new callback on each call; all from one Ticker compare equal, which is what lets
    // Clear find a timer started earlier.
    TimerCallback Callback() { return TimerCallback::Of(this, &Ticker::Tick); }
};

class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Scenes().Register("Game", [](Scene&) {});
        engine.Scenes().Register("Home", [](Scene&) {});
        engine.Scenes().LoadScene("Game");
    }
    void Quarters(int count) {
        for (int i = 0; i < count; ++i)
            engine.Tick(kQuarter);
    }

    // Declared before time so that the engine exists when Instance() is first called.
    Engine engine;
    TimeManager& time = TimeManager::Instance();
};

} // namespace

TEST_F(TimeManagerTest, WaitForActionWaitsAtLeastOneFrameOnGameTime) {
    int ran = 0;
    time.WaitForAction(0, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    engine.Tick(kFrame);
    EXPECT_EQ(ran, 1);

    time.WaitForAction(0.5f, [&] { ++ran; });
    engine.GetClock().SetTimeScale(0);
    engine.RunFor(2.0);
    EXPECT_EQ(ran, 1); // game time stood still
    engine.GetClock().SetTimeScale(1);
    // Game time reaches 0.45 here, short of the 0.5 delay, and 0.55 after the next run. The two
    // seconds at scale zero add nothing.
    engine.RunFor(0.45);
    EXPECT_EQ(ran, 1);
    engine.RunFor(0.1);
    EXPECT_EQ(ran, 2);
    engine.RunFor(1.0);
    EXPECT_EQ(ran, 2); // once only
}

TEST_F(TimeManagerTest, DelayedCallsOutliveASceneLoad) {
    int ran = 0;
    time.WaitForAction(0.5f, [&] { ++ran; });
    engine.Scenes().LoadScene("Home");
    engine.RunFor(0.6);
    EXPECT_EQ(ran, 1);
}

TEST_F(TimeManagerTest, StopWaitCancelsAndClearsTheHandle) {
    int ran = 0;
    auto handle = time.WaitForAction(0.2f, [&] { ++ran; });
    auto frames = time.WaitForFrameAction(1, [&] { ++ran; });
    EXPECT_TRUE(handle.IsRunning());
    // StopWait resets the caller's handle as well as cancelling, so the same handle can be passed
    // again without effect.
    time.StopWait(handle);
    time.StopWait(frames);
    EXPECT_FALSE(handle.IsValid());
    engine.RunFor(0.5);
    EXPECT_EQ(ran, 0);

    TimeManager::WaitHandle none;
    time.StopWait(none); // nothing to stop
    auto done = time.WaitForAction(0, [&] { ++ran; });
    engine.Tick(kFrame);
    time.StopWait(done); // already ran
    EXPECT_EQ(ran, 1);
}

TEST_F(TimeManagerTest, WaitForFrameActionCountsFrameEnds) {
    int now = 0;
    // A count of zero runs the action before returning, so there is nothing left to cancel and the
    // handle is invalid.
    EXPECT_FALSE(time.WaitForFrameAction(0, [&] { ++now; }).IsValid());
    EXPECT_EQ(now, 1); // inside the call

    int second = 0;
    time.WaitForFrameAction(2, [&] { ++second; });
    engine.Tick(kFrame);
    EXPECT_EQ(second, 0);
    engine.Tick(kFrame);
    EXPECT_EQ(second, 1);
    engine.RunFor(0.2);
    EXPECT_EQ(second, 1);
}

TEST_F(TimeManagerTest, TimersFireTheirCountOnRealTime) {
    struct Case {
        int num;
        int firedAfterTenPeriods;
        bool stillRunning;
    };
    // A count of zero or below means no limit. The 1 + 1 + 18 quarters make 5 seconds, or ten
    // periods of 0.5; a timer that has used up its count leaves the list.
    const Case cases[] = {{3, 3, false}, {1, 1, false}, {0, 10, true}, {-1, 10, true}};
    for (const Case& c : cases) {
        Ticker ticker;
        // An unlimited timer from the previous case still points at that case's ticker, which is
        // gone by now. It has to be cleared before the next tick.
        time.ClearAll();
        engine.GetClock().SetTimeScale(0); // timers do not care
        time.StartTimer(0.5f, ticker.Callback(), c.num);
        Quarters(1);
        EXPECT_EQ(ticker.fired, 0) << "num " << c.num;
        Quarters(1);
        EXPECT_EQ(ticker.fired, 1) << "num " << c.num;
        Quarters(18);
        EXPECT_EQ(ticker.fired, c.firedAfterTenPeriods) << "num " << c.num;
        EXPECT_EQ(time.Items().size(), c.stillRunning ? 1u : 0u) << "num " << c.num;
    }
    time.ClearAll();
}

TEST_F(TimeManagerTest, ClearTakesTheTimerOutAfterItsLastDueFiring) {
    Ticker ticker;
    time.StartTimer(0.5f, ticker.Callback(), 0);
    Quarters(1);
    // Clear only marks the timer. It stays listed until the next pass, where it is due at 0.5 and
    // fires one last time before it leaves.
    time.Clear(TimerCallback::Of(&ticker, &Ticker::Tick)); // made afresh
    EXPECT_EQ(time.Items().size(), 1u);                    // leaves at the end of the pass
    Quarters(1);
    EXPECT_EQ(ticker.fired, 1); // was due in that pass
    EXPECT_TRUE(time.Items().empty());
    Quarters(8);
    EXPECT_EQ(ticker.fired, 1);

    Ticker unknown;
    time.Clear(unknown.Callback()); // no such timer
    time.Clear(TimerCallback());
}

TEST_F(TimeManagerTest, ASecondStartWithTheSameCallbackKeepsTheFirstTimer) {
    Ticker ticker;
    time.StartTimer(0.5f, ticker.Callback(), 0);
    time.StartTimer(0.25f, ticker.Callback(), 1);
    // The temporary Ticker dies at the end of this statement. That does no harm only because a
    // period of zero is refused and the callback is never kept.
    time.StartTimer(0, Ticker{}.Callback(), 0); // no period
    time.StartTimer(1, TimerCallback(), 0);     // no callback
    ASSERT_EQ(time.Items().size(), 1u);
    Quarters(8);
    // Eight quarters are 2 seconds, so four firings show the first timer's period of 0.5 and its
    // unlimited count; the second start would have fired once.
    EXPECT_EQ(ticker.fired, 4);
    time.ClearAll();
}

TEST_F(TimeManagerTest, ClearThenStartRestartsTheTimer) {
    Ticker ticker;
    time.StartTimer(0.5f, ticker.Callback(), 0);
    time.Clear(ticker.Callback());
    // A timer already marked by Clear does not block a new start with the same callback, unlike a
    // running one. After the pass one item is left, with the new period.
    time.StartTimer(1.0f, ticker.Callback(), 0);
    Quarters(1);
    ASSERT_EQ(time.Items().size(), 1u);
    EXPECT_FLOAT_EQ(time.Items()[0]->intervalTime, 1.0f);
    time.ClearAll();
}

TEST_F(TimeManagerTest, ALateFrameFiresOnceAndShiftsLaterFirings) {
    Ticker ticker;
    time.StartTimer(0.5f, ticker.Callback(), 0);
    // The next firing is counted from this frame, at 1.75 + 0.5 = 2.25. Had the original schedule
    // been kept, the tick that reaches 2.0 would fire.
    engine.Tick(1.75f); // three and a half periods in one frame
    EXPECT_EQ(ticker.fired, 1);
    Quarters(1);
    EXPECT_EQ(ticker.fired, 1);
    Quarters(1);
    EXPECT_EQ(ticker.fired, 2); // half a second after the late frame
    time.ClearAll();
}

TEST_F(TimeManagerTest, ACallbackMayStartClearOrEmptyTimersDuringThePass) {
    Ticker spawned;
    int emptied = 0;
    TimerCallback spawner = [&] { time.StartTimer(0.5f, spawned.Callback(), 1); };
    TimerCallback emptier = [&] {
        ++emptied;
        time.ClearAll();
    };
    time.StartTimer(0.5f, spawner, 1);
    Quarters(2);
    ASSERT_EQ(time.Items().size(), 1u); // the spawner left after its one firing
    Quarters(2);
    EXPECT_EQ(spawned.fired, 1);

    // Started first, so it takes its turn first. Both timers are due in the same pass, and
    // ClearAll removes the second before it is reached, which leaves its count at 1.
    time.StartTimer(0.5f, emptier, 0);
    time.StartTimer(0.5f, spawned.Callback(), 0);
    Quarters(4);
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(spawned.fired, 1); // gone before its turn in that pass
    EXPECT_TRUE(time.Items().empty());
}
