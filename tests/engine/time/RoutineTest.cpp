/*
 * Checks coroutines owned by a component, and the queue that carries work from other threads to
 * the main one. A routine runs at once up to its first wait and is resumed by later frames when
 * that wait is over; stopping it, destroying its node or deactivating the node ends it at the wait
 * where it stands. The fixture supplies the engine, a way to make an owner and a list in which the
 * bodies note their progress. Some tests also count shared_ptr owners, to see that an ended
 * routine or a dropped task has released what it held.
 */
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;

namespace {

// Has no hooks of its own; it only gives the tests something to start routines on.
struct Host : Component {};

class RoutineTest : public ::testing::Test {
protected:
    Host* MakeHost() { return Node::Create("host")->AddComponent<Host>(); }
    Engine engine;
    std::vector<std::string> steps;
};

constexpr float kFrame = 1.0f / 60.0f;

} // namespace

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOnGameTime) {
    Host* host = MakeHost();
    // The lambda is kept in a named variable because a coroutine lambda does not copy its captures
    // into the coroutine frame. If the closure were destroyed while the routine is suspended, the
    // next use of this would read a dead object.
    auto body = [this]() -> Routine {
        steps.push_back("begin");
        co_await WaitForSeconds(0.5f);
        steps.push_back("after 0.5");
    };
    auto handle = host->StartCoroutine(body());
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(handle.IsRunning());
    // 0.45 s falls short of the 0.5 s wait; the further 0.1 s makes 0.55 s and passes it.
    engine.RunFor(0.45);
    EXPECT_EQ(steps.size(), 1u);
    engine.RunFor(0.1);
    EXPECT_EQ(steps.back(), "after 0.5");
    EXPECT_FALSE(handle.IsRunning());
    host->StopCoroutine(handle); // stopping an ended routine is harmless
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsTheRoutineWithoutAnotherStep) {
    Host* host = MakeHost();
    auto witness = std::make_shared<int>(0);
    // The pointer is a parameter, not a capture, because parameters are moved or copied into the
    // coroutine frame and live exactly as long as it does.
    auto body = [this](std::shared_ptr<int> local) -> Routine {
        for (int i = 0;; ++i) {
            steps.push_back("step");
            co_await NextFrame();
            ++*local;
        }
    };
    auto handle = host->StartCoroutine(body(witness));
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    // One increment per tick, since starting the routine only ran it up to its first wait.
    EXPECT_EQ(*witness, 2);
    Node::Destroy(host->GetNode());
    engine.Tick(kFrame);
    engine.Tick(kFrame);
    EXPECT_EQ(*witness, 2);
    EXPECT_FALSE(handle.IsRunning());
    // The coroutine frame is gone: its copy of the shared pointer was released.
    EXPECT_EQ(witness.use_count(), 1);
}

TEST_F(RoutineTest, StoppingEndsAtTheSuspensionPointAndTwiceIsHarmless) {
    Host* host = MakeHost();
    auto body = [this]() -> Routine {
        steps.push_back("a");
        co_await NextFrame();
        steps.push_back("b");
    };
    auto handle = host->StartCoroutine(body());
    host->StopCoroutine(handle);
    host->StopCoroutine(handle);
    engine.RunFor(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"a"}));
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeWaitsButNotRealTimeOnes) {
    Host* host = MakeHost();
    auto scaled = [this]() -> Routine {
        co_await WaitForSeconds(0.1f);
        steps.push_back("scaled");
    };
    auto unscaled = [this]() -> Routine {
        co_await WaitForSecondsRealtime(0.1f);
        steps.push_back("unscaled");
    };
    engine.GetClock().SetTimeScale(0);
    host->StartCoroutine(scaled());
    host->StartCoroutine(unscaled());
    // A full second of real time ends the 0.1 s realtime wait, while the scaled wait has not used
    // up any of its time.
    engine.RunFor(1.0);
    EXPECT_EQ(steps, (std::vector<std::string>{"unscaled"}));
    engine.GetClock().SetTimeScale(1);
    engine.RunFor(0.2);
    EXPECT_EQ(steps, (std::vector<std::string>{"unscaled", "scaled"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToItsEndFirst) {
    Host* host = MakeHost();
    bool gate = false;
    auto child = [this, &gate]() -> Routine {
        steps.push_back("child begins");
        // The predicate reads gate by reference, so the test can open it from outside while the
        // child is suspended.
        co_await WaitUntil([&gate] { return gate; });
        steps.push_back("child ends");
    };
    auto instant = [this]() -> Routine {
        steps.push_back("instant");
        // Without a co_return or co_await in its body the lambda would not be a coroutine.
        co_return;
    };
    auto parent = [&]() -> Routine {
        co_await instant();
        co_await child();
        steps.push_back("parent resumes");
    };
    auto handle = host->StartCoroutine(parent());
    engine.RunFor(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"instant", "child begins"}));
    gate = true;
    // One tick covers both the child's last step and the parent's resumption, so the return from
    // an awaited routine costs no extra frame.
    engine.Tick(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"instant", "child begins", "child ends", "parent resumes"}));
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, StoppingAParentStopsTheRoutineItAwaits) {
    Host* host = MakeHost();
    auto child = [this]() -> Routine {
        co_await WaitForSeconds(0.05f);
        steps.push_back("child");
    };
    auto parent = [&]() -> Routine { co_await child(); };
    auto handle = host->StartCoroutine(parent());
    host->StopCoroutine(handle);
    engine.RunFor(0.2);
    EXPECT_TRUE(steps.empty());
    // Zero also shows that the awaited child was not left behind in the scheduler.
    EXPECT_EQ(engine.Coroutines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingTheNodeEndsItsRoutines) {
    Host* host = MakeHost();
    auto body = [this]() -> Routine {
        co_await NextFrame();
        steps.push_back("ran");
    };
    host->StartCoroutine(body());
    host->GetNode()->SetActive(false);
    engine.RunFor(0.1);
    EXPECT_TRUE(steps.empty());
    // An inactive node cannot start one either.
    EXPECT_FALSE(host->StartCoroutine(body()).IsRunning());
}

TEST(MainThreadQueueTest, WorkerResultsRunOnTheNextFrame) {
    Engine engine;
    int value = 0;
    std::thread worker([&engine, &value] { engine.Queue().Post([&value] { value = 42; }); });
    // Joining first guarantees that the task is queued by now, so the value of 0 shows that
    // posting does not run it.
    worker.join();
    EXPECT_EQ(value, 0);
    engine.Tick(kFrame);
    EXPECT_EQ(value, 42);
}

TEST(MainThreadQueueTest, APostAfterTheQueueIsGoneIsDroppedNotDelivered) {
    // Declared outside the block so that it outlives its queue; Post then reports the loss by
    // returning false.
    MainThreadQueue::Poster poster;
    auto witness = std::make_shared<int>(0);
    {
        MainThreadQueue queue;
        poster = queue.GetPoster();
        EXPECT_TRUE(poster.Post([witness] { ++*witness; }));
    } // queued but never drained: dropped with the queue
    EXPECT_FALSE(poster.Post([witness] { ++*witness; }));
    EXPECT_EQ(*witness, 0);
    EXPECT_EQ(witness.use_count(), 1); // neither task is still held anywhere
}

TEST_F(RoutineTest, ANamedPredicateMayHoldOwningCaptures) {
    // The form the engine asks for when a predicate owns something (see WaitUntil).
    Host* host = MakeHost();
    auto flag = std::make_shared<bool>(false);
    auto body = [this](std::shared_ptr<bool> shared) -> Routine {
        // The predicate is a local of the coroutine, so the pointer it holds stays alive in the
        // frame across the wait and is released with it. The final count of 1 is the test's own
        // pointer.
        auto ready = [shared] { return *shared; };
        co_await WaitUntil(ready);
        steps.push_back("ready");
    };
    host->StartCoroutine(body(flag));
    engine.RunFor(0.1);
    EXPECT_TRUE(steps.empty());
    *flag = true;
    engine.Tick(kFrame);
    EXPECT_EQ(steps, (std::vector<std::string>{"ready"}));
    EXPECT_EQ(flag.use_count(), 1);
}
