/*
 * Checks the tween system by creating tweens through the Tweens factories, advancing the fixture's
 * engine by known amounts and comparing the animated property with a value worked out by hand.
 * Tests that need a predictable midway value set a linear ease; the others rely on the default one
 * or only check a range. Exact comparisons are used for end values, near comparisons for values on
 * the way. Later tests cover lifetimes: targets destroyed in flight, callbacks that kill or create
 * tweens, and a coroutine resumed by a tween's end. Callbacks capture locals by reference, so
 * those locals have to outlive the stepping.
 */
#include "TweenFixture.h"

#include "engine/scene/Component.h"
#include "engine/time/Clock.h"
#include "engine/tween/TweenAwait.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace pv;
using pv::test::TweenFixture;

namespace {

// A stand-in for the image/text/group components: anything with an alpha.
class Faded : public Component {
public:
    float Alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a; }

private:
    float m_alpha = 1;
};

// Anything with a volume, like a sound player.
struct Player {
    float volume = 0;
    float Volume() const { return volume; }
    void SetVolume(float v) { volume = v; }
};

// A routine owner that waits for a tween and notes when it went on.
class Waiter : public Component {
public:
    void Wait(TweenPtr t) { StartCoroutine(Run(std::move(t))); }
    bool resumed = false;

private:
    // The pointer is taken by value, so the coroutine frame keeps its own reference to the tween
    // while it is suspended, after Wait has returned.
    Routine Run(TweenPtr t) {
        co_await WaitFor(t);
        resumed = true;
    }
};

} // namespace

class TweenTest : public TweenFixture {};

TEST_F(TweenTest, MovesWithTheDefaultEaseAndLandsExactlyOnTheEnd) {
    node->SetLocalPosition({0, 0, 0});
    auto t = Tweens::LocalMove(node, {100, -50, 0}, 1.0f);
    EXPECT_EQ(t->GetEase(), Ease::OutQuad);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);
    Step(0.5f);
    EXPECT_NEAR(node->LocalPosition().x, 75.0f, 1e-3f); // OutQuad(0.5) = 0.75
    EXPECT_NEAR(node->LocalPosition().y, -37.5f, 1e-3f);
    EXPECT_TRUE(t->IsPlaying());
    // The total is now 1.2 s for a 1 s tween. The overshoot must not carry the node past the end,
    // which is why the next check is for exact equality.
    Step(0.7f);
    EXPECT_EQ(node->LocalPosition(), (Vec3{100, -50, 0}));
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsActive()); // auto-killed
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
    // Both kinds of kill share the same expectations except where the value ends: without
    // completing it stays at the midway scale, with completing it jumps to 3. OnKill runs once
    // either way, while OnComplete runs only for the completing kill.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        node->localScale = Vec3::One();
        int completed = 0, killed = 0;
        auto t = Tweens::Scale(node, 3.0f, 1.0f);
        t->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
        Step(0.25f);
        const float midway = node->localScale.x;
        t->Kill(complete);
        t->Kill(complete); // a second kill changes nothing
        EXPECT_FALSE(t->IsActive());
        EXPECT_EQ(completed, complete ? 1 : 0);
        EXPECT_EQ(killed, 1);
        EXPECT_EQ(node->localScale.x, complete ? 3.0f : midway);
        Step(1.0f);
        EXPECT_EQ(node->localScale.x, complete ? 3.0f : midway); // nothing moves after a kill
        EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, LoopsRestartAndYoyoCountAndEndValues) {
    struct Case {
        int loops;
        LoopType type;
        float valueAt1_25; // seconds into a 1 s linear 0 -> 10 tween
        float end;
    };
    // At 1.25 s one leg is done and the second is a quarter through. Restart begins again from 0
    // and gives 2.5; Yoyo runs backwards from 10 and gives 7.5. An even number of Yoyo legs ends
    // at the start value, an odd number at the target.
    const Case cases[] = {
        {3, LoopType::Restart, 2.5f, 10.0f},
        {2, LoopType::Yoyo, 7.5f, 0.0f},  // there and back: two legs
        {3, LoopType::Yoyo, 7.5f, 10.0f}, // there, back, there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loops);
        node->anchoredPosition = {0, 0};
        int completed = 0;
        auto t = Tweens::AnchorPosX(node, 10.0f, 1.0f);
        t->SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetAutoKill(false).OnComplete([&] {
            ++completed;
        });
        Step(1.25f);
        EXPECT_NEAR(node->anchoredPosition.x, c.valueAt1_25, 1e-4f);
        EXPECT_EQ(t->CompletedLoops(), 1);
        // Adds 2.5 s, for 3.75 s in total, which is longer than the three loops of the longest
        // case. Elapsed must therefore stop at the loop count times one second instead of
        // following the clock.
        Steps(10, 0.25f);
        EXPECT_EQ(node->anchoredPosition.x, c.end);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(t->CompletedLoops(), c.loops);
        EXPECT_TRUE(t->IsComplete());
        EXPECT_TRUE(t->IsActive()); // auto-kill off
        EXPECT_NEAR(t->Elapsed(), static_cast<float>(c.loops), 1e-5f);
        // With auto-kill off, a finished tween stays active, so it is ended by hand before the
        // next case animates the same property.
        t->Kill();
    }
}

TEST_F(TweenTest, EndlessLoopsKeepGoingAndCompleteFinishesTheCurrentLoop) {
    node->localScale = Vec3::One();
    int completed = 0;
    auto t = Tweens::ScaleX(node, 2.0f, 1.0f);
    t->SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    // Forty quarter seconds are ten one-second legs, an even number, so the scale is back at 1 and
    // the next leg goes forward.
    Steps(40, 0.25f); // ten legs
    EXPECT_TRUE(t->IsPlaying());
    Step(1.5f);                                   // into the way back of the sixth round trip
    EXPECT_NEAR(node->localScale.x, 1.5f, 1e-4f); // 11.5 legs: half way back
    // An endless tween has no last loop to jump to, so completing it finishes the leg in progress.
    // That leg runs from 2 back to 1, hence the end value of 1 and not 2.
    t->Kill(true);
    EXPECT_EQ(node->localScale.x, 1.0f); // the end of the way back
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DelayWaitsBeforeReadingTheStartValue) {
    node->localRotationZ = 0;
    bool started = false;
    auto t = Tweens::RotateZ(node, 90, 1.0f);
    t->SetDelay(0.5f).SetEase(Ease::Linear).OnStart([&] { started = true; });
    Step(0.25f);
    node->localRotationZ = 30; // changed during the delay: the tween starts from here
    // The second quarter second uses up the 0.5 s delay exactly. That is enough for OnStart to run
    // and for the start value of 30 to be read.
    Step(0.25f);
    EXPECT_TRUE(started);
    // Half of the 1 s duration gives 30 + (90 - 30) x 0.5 = 60. Elapsed counts from the end of the
    // delay, so it reads 0.5 although a full second has been stepped.
    Step(0.5f);
    EXPECT_NEAR(node->localRotationZ, 60.0f, 1e-3f);
    EXPECT_NEAR(t->Elapsed(), 0.5f, 1e-5f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesGameTimeTweensButNotUnscaledOnes) {
    Node* other = Node::Create("Unscaled");
    node->localScale = other->localScale = Vec3::One();
    auto scaled = Tweens::Scale(node, 2.0f, 1.0f);
    auto unscaled = Tweens::Scale(other, 2.0f, 1.0f);
    // Moves this tween onto real time, so the clock's time scale no longer affects it.
    unscaled->SetUpdate(true);
    engine.GetClock().SetTimeScale(0);
    // Thirty frames are half a second of real time. With the default OutQuad ease the unscaled
    // tween is about 75% along, near 1.75, while the other has received no game time at all.
    Steps(30, 1.0f / 60);
    EXPECT_EQ(node->localScale.x, 1.0f);
    EXPECT_GT(other->localScale.x, 1.5f);
    engine.RunFor(1.0);
    EXPECT_EQ(other->localScale.x, 2.0f);
    EXPECT_TRUE(scaled->IsPlaying());
    EXPECT_EQ(node->localScale.x, 1.0f);
    engine.GetClock().SetTimeScale(2);
    // At time scale 2, half a real second supplies the whole second of game time that the frozen
    // tween still needs.
    engine.RunFor(0.5);
    EXPECT_EQ(node->localScale.x, 2.0f);
}

TEST_F(TweenTest, FromStartsAtTheGivenValueAndEndsWhereTheElementWas) {
    struct Case {
        bool relative;
        float from;
    };
    // From makes the given value the start and the node's present place, 50, the end. An absolute
    // 80 starts at 80; a relative 80 starts at 50 + 80 = 130.
    for (const auto& c : {Case{false, 80}, Case{true, 130}}) {
        SCOPED_TRACE(c.relative);
        node->SetLocalPosition({0, 50, 0});
        auto t = Tweens::LocalMoveY(node, 80.0f, 0.5f);
        t->SetDelay(0.2f);
        // Relative is chosen before From, because From moves the node immediately and needs to
        // know how to read the value.
        if (c.relative) t->SetRelative();
        t->From();
        // Displaced at once, so it does not flash at its place during the delay.
        EXPECT_EQ(node->LocalPosition().y, c.from);
        Step(0.1f);
        EXPECT_EQ(node->LocalPosition().y, c.from);
        // At 0.45 s in total, 0.25 s of the 0.5 s movement has passed after the 0.2 s delay, so
        // the node is strictly between both ends.
        Step(0.35f);
        EXPECT_LT(node->LocalPosition().y, c.from);
        EXPECT_GT(node->LocalPosition().y, 50.0f);
        Step(0.5f);
        EXPECT_EQ(node->LocalPosition().y, 50.0f);
    }
}

TEST_F(TweenTest, RotateZBeyond360TurnsTheWholeWayAndFastTakesTheShortWay) {
    struct Case {
        RotateMode mode;
        float start, to;
        float firstValue; // where the turn is read from: the start between 0 and 360
        bool clockwise;
    };
    // The start is shifted by whole turns so that the tween can end on the exact target. For
    // example, -1600 + 5 x 360 = 200, and 200 down to -1440 is 1640 degrees. In Fast mode, 10 to
    // 350 is read as 370 down to 350, a turn of 20 degrees.
    const Case cases[] = {
        // Wound up by an earlier spin: read as 200, then more than four turns clockwise.
        {RotateMode::FastBeyond360, -1600, -1440, 200, true},
        {RotateMode::FastBeyond360, 0, 720, 0, false},
        // 350 to 10 the short way is 20 degrees counter-clockwise, ending exactly at 10.
        {RotateMode::Fast, 350, 10, -10, false},
        {RotateMode::Fast, 10, 350, 370, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        node->localRotationZ = c.start;
        Tweens::RotateZ(node, c.to, 1.0f, c.mode)->SetEase(Ease::Linear);
        // A frame of zero length makes the tween read and write its start value without advancing,
        // which exposes the shifted angle.
        Step(0);
        EXPECT_NEAR(node->localRotationZ, c.firstValue, 1e-3f);
        float last = node->localRotationZ;
        for (int i = 0; i < 10; ++i) {
            Step(0.1f);
            const float now = node->localRotationZ;
            EXPECT_TRUE(c.clockwise ? now < last : now > last) << now;
            last = now;
        }
        EXPECT_EQ(node->localRotationZ, c.to);
    }
}

TEST_F(TweenTest, ANodeDestroyedMidFlightStopsItsTweensHarmlessly) {
    Node* child = Node::Create("Child", node);
    int completed = 0, killed = 0;
    auto move = Tweens::LocalMoveX(child, 500.0f, 1.0f);
    move->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    // A tween on the node through a generic accessor, bound to it by target only.
    auto generic = Tweens::To([child] { return child->sizeDelta.x; },
                              [child](float v) { child->sizeDelta.x = v; }, 10.0f, 1.0f, child);
    Step(0.25f);
    // Destroying the parent has to stop the tweens bound to its child as well. They are killed
    // without completing, so OnKill runs and OnComplete does not.
    Node::Destroy(node); // takes the child with it at the end of the frame
    Step(0.25f);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(generic->IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    Steps(10, 0.25f); // ASan watches that nothing touches the freed nodes
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, DestroyingTheTargetInsideOnCompleteIsSafe) {
    bool killedRan = false;
    Node* victim = Node::Create("Victim");
    auto t = Tweens::Scale(victim, 0.0f, 0.2f);
    t->OnComplete([victim] { Node::Destroy(victim); }).OnKill([&] { killedRan = true; });
    // A second tween on the same node is still running when the node goes.
    auto later = Tweens::LocalMoveX(victim, 100.0f, 1.0f);
    // Twenty steps add up to one second, the full length of the second tween. Had it survived the
    // node's destruction it could have finished, so finding it inactive but not complete shows
    // that it was stopped.
    Steps(20, 0.05f);
    EXPECT_TRUE(killedRan);
    EXPECT_FALSE(later->IsActive());
    EXPECT_FALSE(later->IsComplete());
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweens) {
    node->localScale = Vec3::One();
    Node* other = Node::Create("Other");
    TweenPtr victim = Tweens::LocalMoveX(other, 100.0f, 1.0f);
    TweenPtr follower;
    int updates = 0;
    auto t = Tweens::ScaleX(node, 2.0f, 0.5f);
    t->OnUpdate([&] {
        // On the second update the callback kills another tween, kills its own and adds a new one,
        // all while the manager is in the middle of a frame. The third step must not call it
        // again, so the count stays at 2.
        if (++updates == 2) {
            victim->Kill();
            // Kills itself from its own callback, and makes a new tween while doing so.
            t->Kill();
            follower = Tweens::ScaleY(node, 3.0f, 0.1f);
        }
    });
    Steps(3, 0.1f);
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(victim->IsActive());
    ASSERT_TRUE(follower);
    Step(0.1f);
    EXPECT_EQ(node->localScale.y, 3.0f);
}

TEST_F(TweenTest, ACallbackMayDropTheLastReferenceToItsTween) {
    TweenPtr held = Tweens::ScaleX(node, 2.0f, 0.5f);
    // The callback captures the pointer by reference and clears it while the tween is still
    // running its own kill, so the tween has to stay alive until the callback returns.
    held->OnKill([&held] { held.reset(); });
    std::weak_ptr<Tween> watch = held;
    engine.Tweens().KillTarget(node);
    EXPECT_FALSE(held);
    // Expiry is checked only after another frame, which leaves the manager that long to let go of
    // its own reference.
    Step(0.1f);
    EXPECT_TRUE(watch.expired());
}

TEST_F(TweenTest, KillTargetStopsOnlyThatObjectsTweens) {
    Node* other = Node::Create("Other");
    auto a = Tweens::LocalMoveX(node, 10.0f, 1.0f);
    auto b = Tweens::ScaleX(node, 2.0f, 1.0f);
    auto c = Tweens::ScaleX(other, 2.0f, 1.0f);
    Step(0.1f);
    // The return value is the number of tweens stopped: the move and the scale on this node.
    // Asking again finds none, and a null target matches nothing, so the tween on the other node
    // keeps running.
    EXPECT_EQ(Tweens::Kill(node, true), 2);
    EXPECT_EQ(node->localScale.x, 2.0f);
    EXPECT_EQ(node->LocalPosition().x, 10.0f);
    EXPECT_TRUE(a->IsComplete());
    EXPECT_TRUE(c->IsPlaying());
    EXPECT_EQ(Tweens::Kill(node), 0);
    EXPECT_EQ(engine.Tweens().KillTarget(nullptr), 0);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    auto t = Tweens::AnchorPosY(node, 100.0f, 1.0f);
    t->SetEase(Ease::Linear);
    Step(0.25f);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    // A full second passes while paused, enough to finish the tween if time still counted. The
    // value stays at 25, and a quarter second after Play it is 50.
    Steps(4, 0.25f);
    EXPECT_NEAR(node->anchoredPosition.y, 25.0f, 1e-4f);
    t->Play();
    Step(0.25f);
    EXPECT_NEAR(node->anchoredPosition.y, 50.0f, 1e-4f);
}

TEST_F(TweenTest, ComponentTargetsDieWithTheirComponent) {
    auto* faded = node->AddComponent<Faded>();
    int completed = 0;
    auto t = Tweens::Fade(faded, 0.0f, 1.0f);
    t->OnComplete([&] { ++completed; });
    Step(0.5f);
    EXPECT_LT(faded->Alpha(), 1.0f);
    // Only the component goes while its node stays, so the tween has to be tied to the component
    // itself. It stops without completing.
    node->RemoveComponent(faded);
    Steps(4, 0.25f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, ComponentFactoriesDriveTheirProperty) {
    auto* group = node->AddComponent<CanvasGroup>();
    auto* image = Node::Create("Bar", node)->AddComponent<Image>();
    auto* tint = Node::Create("Tint", node)->AddComponent<Graphic>();
    Player player;
    group->SetAlpha(0);
    image->SetFillAmount(0);
    tint->SetColor(Color::Black());
    Tweens::Fade(group, 1.0f, 0.5f);
    Tweens::FillAmount(image, 0.6f, 0.5f);
    Tweens::Color(tint, Color{1, 0.5f, 0, 1}, 0.5f);
    // Ten times longer than the others, so it is still running when they end: 0.5 s of 5 s is a
    // tenth of the way to 1.
    Tweens::Volume(&player, 1.0f, 5.0f)->SetEase(Ease::Linear);
    engine.RunFor(0.5);
    EXPECT_EQ(group->Alpha(), 1.0f);
    EXPECT_EQ(image->FillAmount(), 0.6f);
    EXPECT_EQ(tint->GetColor(), (Color{1, 0.5f, 0, 1}));
    EXPECT_NEAR(player.volume, 0.1f, 1e-4f);
    // A target that is not a component is stopped by its address.
    EXPECT_EQ(Tweens::Kill(&player), 1);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, BadArgumentsGiveADeadTweenAndOneLine) {
    Faded* none = nullptr;
    auto a = Tweens::Fade(none, 0.0f, 1.0f);
    auto b = Tweens::LocalMove(nullptr, {1, 1, 1}, 1.0f);
    auto c = Tweens::To(
        std::function<float()>{}, [](float) {}, 1.0f, 1.0f);
    // A refused tween is still a real object, never null, so callers can chain settings without
    // checking. Its OnComplete must not run, neither while chaining nor in the later step.
    for (const auto& t : {a, b, c}) {
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->IsActive());
        t->SetEase(Ease::InBack).SetLoops(3).OnComplete([] { FAIL(); }); // chaining stays harmless
    }
    EXPECT_TRUE(Logged("Fade"));
    EXPECT_TRUE(Logged("LocalMove"));
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
    Step(1.0f);
}

TEST_F(TweenTest, JumpHopsAndLandsOnTheTarget) {
    node->SetLocalPosition({0, 0, 0});
    auto t = Tweens::Jump(node, {100, 0, 0}, 40.0f, 2, 1.0f);
    t->SetEase(Ease::Linear);
    Step(0.25f); // the top of the first hop
    EXPECT_NEAR(node->LocalPosition().x, 25.0f, 1e-3f);
    EXPECT_NEAR(node->LocalPosition().y, 40.0f, 1e-3f);
    Step(0.25f); // touching down between the hops
    EXPECT_NEAR(node->LocalPosition().y, 0.0f, 1e-3f);
    // Each of the two hops takes 0.5 s, so 0.625 s is a quarter into the second. The hop is a
    // parabola: 40 x 4 x 0.25 x 0.75 = 30.
    Step(0.125f);
    EXPECT_NEAR(node->LocalPosition().y, 30.0f, 1e-3f);
    Step(0.5f);
    EXPECT_EQ(node->LocalPosition(), (Vec3{100, 0, 0}));
}

TEST_F(TweenTest, ShakesMoveAroundAndComeBackToTheStart) {
    node->localScale = {1, 1, 1};
    node->anchoredPosition = {20, 30};
    auto scale = Tweens::ShakeScale(node, 0.5f, Vec3{0.3f, 0.3f, 0});
    auto pos = Tweens::ShakeAnchorPos(node, 0.5f, Vec2{10, 10});
    float maxScale = 0, maxOffset = 0;
    // Thirty frames cover the 0.5 s shake. The limits inside the loop cap the offset per axis at
    // the given strength, and the maxima afterwards prove that something moved at all.
    for (int i = 0; i < 30; ++i) {
        Step(1.0f / 60);
        maxScale =
            std::max(maxScale, std::abs(node->localScale.x - 1.0f) + std::abs(node->localScale.y - 1.0f));
        maxOffset = std::max(maxOffset, (node->anchoredPosition - Vec2{20, 30}).Length());
        EXPECT_LE(std::abs(node->localScale.x - 1.0f), 0.3f + 1e-4f);
        EXPECT_LE(std::abs(node->anchoredPosition.y - 30.0f), 10.0f + 1e-4f);
    }
    EXPECT_GT(maxScale, 0.05f);
    EXPECT_GT(maxOffset, 2.0f);
    // Goes clearly past the end, so rounding in the summed frame times cannot leave a shake
    // unfinished. Both properties must return to their exact starting values.
    Step(0.1f);
    EXPECT_EQ(node->localScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(node->anchoredPosition, (Vec2{20, 30}));
    EXPECT_FALSE(scale->IsActive());
    EXPECT_FALSE(pos->IsActive());
}

TEST_F(TweenTest, ARoutineAwaitsATween) {
    auto* waiter = node->AddComponent<Waiter>();
    Node* other = Node::Create("Other");
    auto t = Tweens::ScaleX(other, 2.0f, 0.5f);
    waiter->Wait(t);
    engine.RunFor(0.4);
    EXPECT_FALSE(waiter->resumed);
    engine.RunFor(0.2);
    EXPECT_TRUE(waiter->resumed);

    // A killed tween ends the wait too.
    auto* second = node->AddComponent<Waiter>();
    auto long_ = Tweens::ScaleY(other, 2.0f, 10.0f);
    second->Wait(long_);
    Step(0.1f);
    long_->Kill();
    Step(0.1f);
    EXPECT_TRUE(second->resumed);
}

TEST_F(TweenTest, RestartReplaysFromTheCapturedStart) {
    node->anchoredPosition = {0, 0};
    int completed = 0;
    auto t = Tweens::AnchorPosX(node, 10.0f, 0.5f);
    t->SetAutoKill(false).OnComplete([&] { ++completed; });
    engine.RunFor(1.0);
    EXPECT_EQ(node->anchoredPosition.x, 10.0f);
    // Restart writes the captured start value at once, before any further frame. It also lets
    // OnComplete run again, which is why the count ends at 2.
    t->Restart();
    EXPECT_EQ(node->anchoredPosition.x, 0.0f);
    engine.RunFor(1.0);
    EXPECT_EQ(node->anchoredPosition.x, 10.0f);
    EXPECT_EQ(completed, 2);
}
