/*
 * Checks sequences, which place tweens, waits and callbacks on one time line and play them as a
 * single tween. A tween added to a sequence no longer runs on its own but is driven by the
 * sequence, so looping, killing or completing the sequence acts on its contents too. The tests
 * fill a sequence, advance time with Step or RunFor, and compare node values, the callback log or
 * the active state. Filling has to come before the first step, since later additions are refused.
 */
#include "TweenFixture.h"

#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pv;
using pv::test::TweenFixture;

class SequenceTest : public TweenFixture {
protected:
    // Linear easing makes a value proportional to elapsed time, so expected numbers can be worked
    // out by hand. It returns the tween it was given, so the call can be nested inside Append or
    // Join.
    TweenPtr Linear(TweenPtr t) {
        t->SetEase(Ease::Linear);
        return t;
    }
    std::vector<std::string> log;
    // Makes a callback that appends the text to the log. The text is copied but the fixture is
    // held by pointer, so the callback must not run after the test has ended.
    auto Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(SequenceTest, InsertAndJoinPlaceStepsOnOneTimeLine) {
    node->anchoredPosition = {0, 0};
    node->localScale = Vec3::One();
    node->localRotationZ = 0;
    // Append starts at the current end of the time line, Join starts together with the step last
    // appended, and Insert takes a time counted from the start of the sequence.
    auto s = Tweens::Sequence();
    s->Append(Linear(Tweens::AnchorPosX(node, 10.0f, 1.0f)))       // 0 .. 1
        .Join(Linear(Tweens::ScaleX(node, 2.0f, 0.5f)))            // 0 .. 0.5
        .Insert(0.25f, Linear(Tweens::RotateZ(node, 90.0f, 0.5f))) // 0.25 .. 0.75
        .Append(Linear(Tweens::AnchorPosY(node, 10.0f, 0.5f)))     // 1 .. 1.5
        .Join(Linear(Tweens::ScaleY(node, 3.0f, 0.25f)))           // 1 .. 1.25
        .AppendInterval(0.5f)                                      // .. 2
        .AppendCallback(Note("end"));
    EXPECT_FLOAT_EQ(s->Duration(), 2.0f);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1u); // the steps do not run on their own

    struct Sample {
        float at, x, scaleX, rot, y, scaleY;
    };
    // At 0.5 the turn that began at 0.25 is half done, hence 45 degrees. At 1.125 the y move has
    // covered 0.125 / 0.5 of 10, which is 2.5, and the y scale is halfway from 1 to 3.
    const Sample samples[] = {
        {0.25f, 2.5f, 1.5f, 0, 0, 1},  {0.5f, 5.0f, 2.0f, 45, 0, 1},       {0.75f, 7.5f, 2.0f, 90, 0, 1},
        {1.0f, 10.0f, 2.0f, 90, 0, 1}, {1.125f, 10.0f, 2.0f, 90, 2.5f, 2}, {1.5f, 10.0f, 2.0f, 90, 10, 3},
    };
    float now = 0;
    for (const auto& sample : samples) {
        // Step takes a span, not a point in time, so only the gap since the previous sample is
        // passed.
        Step(sample.at - now);
        now = sample.at;
        SCOPED_TRACE(now);
        EXPECT_NEAR(node->anchoredPosition.x, sample.x, 1e-4f);
        EXPECT_NEAR(node->localScale.x, sample.scaleX, 1e-4f);
        EXPECT_NEAR(node->localRotationZ, sample.rot, 1e-3f);
        EXPECT_NEAR(node->anchoredPosition.y, sample.y, 1e-4f);
        EXPECT_NEAR(node->localScale.y, sample.scaleY, 1e-4f);
    }
    EXPECT_TRUE(log.empty());
    // The last sample stood at 1.5, so this reaches 1.99, just before the callback at 2.0, and the
    // next step reaches 2.01.
    Step(0.49f);
    EXPECT_TRUE(log.empty());
    Step(0.02f);
    EXPECT_EQ(log, std::vector<std::string>{"end"});
    EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTest, AnyFrameStepAppliesEveryEndValueAndCallbackInTimeOrder) {
    // Frame-by-frame, a few steps per frame, and everything in one frame must all agree.
    for (float step : {1.0f / 60, 0.15f, 10.0f}) {
        SCOPED_TRACE(step);
        log.clear();
        node->anchoredPosition = {0, 0};
        node->localScale = Vec3::One();
        auto a = Tweens::AnchorPosX(node, 10.0f, 0.2f);
        auto b = Tweens::AnchorPosX(node, 25.0f, 0.2f); // starts where a ended
        auto c = Tweens::ScaleX(node, 4.0f, 0.3f);
        a->OnComplete(Note("a"));
        b->OnStart(Note("b start")).OnComplete(Note("b"));
        c->OnComplete(Note("c"));
        auto s = Tweens::Sequence();
        s->Append(a)
            .AppendCallback(Note("after a"))
            .Append(b)
            .InsertCallback(0.1f, Note("early"))
            .AppendCallback(Note("after b"))
            .Append(c)
            .AppendCallback(Note("last"));
        s->OnComplete(Note("sequence"));
        // The cap turns a sequence that never ends into a failed check instead of a hang. The line
        // lasts 0.7 s, so even steps of 1/60 s need only about 42 rounds.
        for (int i = 0; i < 1000 && s->IsActive(); ++i)
            Step(step);
        EXPECT_EQ(node->anchoredPosition.x, 25.0f);
        EXPECT_EQ(node->localScale.x, 4.0f);
        // The early callback sits at 0.1, inside a, so it precedes a's completion at 0.2 even when
        // one 10 s step covers the whole line. At 0.2 three things fall together and keep the
        // order in which they were added: a completes, its callback runs, b starts.
        const std::vector<std::string> expected = {"early",   "a", "after a", "b start", "b",
                                                   "after b", "c", "last",    "sequence"};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(SequenceTest, LoopsReplayTheWholeTimeLine) {
    // A 0.5 s move 0 -> 10, then a 0.5 s wait, a callback at 0.25; played twice.
    struct Case {
        LoopType type;
        float at1_25, at1_75, end;
    };
    // Yoyo plays the second loop backwards: 0.25 into it the line stands at 0.75, in the wait with
    // x at 10, and 0.75 into it the line stands at 0.25, where x is 5. Restart reads the same
    // times forwards and gives 5, then 10.
    for (const auto& c :
         {Case{LoopType::Restart, 5.0f, 10.0f, 10.0f}, Case{LoopType::Yoyo, 10.0f, 5.0f, 0.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        node->anchoredPosition = {0, 0};
        int calls = 0;
        auto s = Tweens::Sequence();
        s->Append(Linear(Tweens::AnchorPosX(node, 10.0f, 0.5f)))
            .AppendInterval(0.5f)
            .InsertCallback(0.25f, [&] { ++calls; });
        s->SetLoops(2, c.type);
        Step(0.5f);
        EXPECT_EQ(node->anchoredPosition.x, 10.0f);
        Step(0.75f); // 0.25 into the second loop
        EXPECT_NEAR(node->anchoredPosition.x, c.at1_25, 1e-4f);
        Step(0.5f);
        EXPECT_NEAR(node->anchoredPosition.x, c.at1_75, 1e-4f);
        // Goes to 2.75, well past the end at 2.0, so the value must stop at the end of the last
        // loop.
        Step(1.0f);
        EXPECT_EQ(node->anchoredPosition.x, c.end);
        // One call per loop, also when the second loop runs backwards.
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(s->IsActive());
    }
}

TEST_F(SequenceTest, EndlessPulseCompletedByKill) {
    // Wait, grow, shrink, for ever; "end it, completing it" leaves the element at rest.
    node->localScale = Vec3::One();
    auto s = Tweens::Sequence();
    s->AppendInterval(0.5f).Append(Tweens::Scale(node, 1.2f, 0.5f)).Append(Tweens::Scale(node, 1.0f, 0.5f));
    s->SetLoops(-1);
    // A loop lasts 1.5 s, so 3.7 s is two loops and 0.7 s, which is 0.2 s into the growing step.
    engine.RunFor(3.7);
    EXPECT_GT(node->localScale.x, 1.0f);
    EXPECT_TRUE(s->IsPlaying());
    // The argument asks for completion, so the node takes the last value of the time line, 1,
    // instead of staying caught in mid-growth.
    s->Kill(true);
    EXPECT_EQ(node->localScale, Vec3::One());
}

TEST_F(SequenceTest, KillingASequenceKillsWhatItHolds) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        log.clear();
        node->anchoredPosition = {0, 0};
        auto a = Tweens::AnchorPosX(node, 10.0f, 1.0f);
        auto b = Tweens::AnchorPosY(node, 10.0f, 1.0f);
        a->OnKill(Note("a killed")).OnComplete(Note("a"));
        b->OnKill(Note("b killed")).OnComplete(Note("b"));
        auto s = Tweens::Sequence();
        s->Append(a).Append(b).AppendCallback(Note("callback"));
        s->OnComplete(Note("sequence")).OnKill(Note("sequence killed"));
        Step(0.5f);
        s->Kill(complete);
        EXPECT_FALSE(a->IsActive());
        EXPECT_FALSE(b->IsActive());
        // A plain kill runs only the kill callbacks, the contents before the sequence. A
        // completing kill first finishes a and b, then runs the callback and the sequence's own
        // completion, and the kill callbacks come last.
        std::vector<std::string> expected = {"a killed", "b killed", "sequence killed"};
        if (complete)
            expected = {"a", "b", "callback", "sequence", "a killed", "b killed", "sequence killed"};
        EXPECT_EQ(log, expected);
        // b would start at 1 s, so after 0.5 s y is still 0 unless the kill completes it.
        EXPECT_EQ(node->anchoredPosition.y, complete ? 10.0f : 0.0f);
        EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
    }
}

TEST_F(SequenceTest, ACallbackInsideMayKillTheSequence) {
    node->anchoredPosition = {0, 0};
    auto s = Tweens::Sequence();
    auto first = Tweens::AnchorPosX(node, 10.0f, 0.2f);
    first->OnComplete([&] { s->Kill(); });
    s->Append(first).AppendCallback(Note("never")).Append(Tweens::AnchorPosY(node, 10.0f, 0.2f));
    // One step covers the whole line, so the kill arrives in the middle of it, and the callback
    // and y move due later in that same step must not run.
    Step(10.0f);
    EXPECT_FALSE(s->IsActive());
    EXPECT_EQ(node->anchoredPosition.x, 10.0f);
    EXPECT_EQ(node->anchoredPosition.y, 0.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, StoppingOneObjectInsideASequenceLetsTheRestPlayOn) {
    Node* other = Node::Create("Other");
    node->anchoredPosition = other->anchoredPosition = {0, 0};
    auto s = Tweens::Sequence();
    s->Append(Tweens::AnchorPosX(node, 10.0f, 1.0f)).Join(Tweens::AnchorPosX(other, 10.0f, 1.0f));
    Step(0.25f);
    const float stopped = node->anchoredPosition.x;
    // Killing by target also finds a tween held by a sequence, and returns how many it ended.
    EXPECT_EQ(Tweens::Kill(node), 1);
    engine.RunFor(1.0);
    EXPECT_EQ(node->anchoredPosition.x, stopped);
    EXPECT_EQ(other->anchoredPosition.x, 10.0f);
    EXPECT_TRUE(s->IsComplete());
}

TEST_F(SequenceTest, AStepWhoseNodeIsDestroyedDropsOutHarmlessly) {
    Node* doomed = Node::Create("Doomed");
    node->anchoredPosition = {0, 0};
    auto s = Tweens::Sequence();
    s->Append(Tweens::Scale(doomed, 2.0f, 0.5f)).Append(Tweens::AnchorPosX(node, 10.0f, 0.5f));
    // Stops halfway through the first step, so the node goes away while its tween is playing.
    Step(0.25f);
    Node::Destroy(doomed);
    engine.RunFor(1.0);
    EXPECT_EQ(node->anchoredPosition.x, 10.0f);
    EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTest, NestedSequencesAndPrependedTime) {
    node->anchoredPosition = {0, 0};
    auto inner = Tweens::Sequence();
    inner->Append(Linear(Tweens::AnchorPosX(node, 10.0f, 0.5f))).InsertCallback(0.25f, Note("inner"));
    inner->SetLoops(2, LoopType::Yoyo); // there and back: 1 s
    auto outer = Tweens::Sequence();
    // Prepending shifts everything already placed by 0.5 s, the nested sequence and the callback
    // alike.
    outer->Append(inner).AppendCallback(Note("outer")).PrependInterval(0.5f); // inner plays 0.5 .. 1.5
    EXPECT_FLOAT_EQ(outer->Duration(), 1.5f);
    // 0.75 is 0.25 into the nested line, and 0.25 / 0.5 of 10 is 5. The next step reaches 1.25,
    // where 0.25 s of the way back gives 5 again.
    Step(0.75f);
    EXPECT_NEAR(node->anchoredPosition.x, 5.0f, 1e-4f);
    Step(0.5f);
    EXPECT_NEAR(node->anchoredPosition.x, 5.0f, 1e-4f); // on the way back
    Step(0.5f);
    EXPECT_EQ(node->anchoredPosition.x, 0.0f);
    // The inner callback is passed going there and coming back.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner", "outer"}));
}

TEST_F(SequenceTest, ChangesAfterTheStartAreRefusedWithALine) {
    auto s = Tweens::Sequence();
    s->AppendInterval(1.0f);
    Step(0.1f);
    auto late = Tweens::ScaleX(node, 2.0f, 0.1f);
    s->Append(late);
    EXPECT_TRUE(Logged("already started"));
    // The refused tween has not changed the length.
    EXPECT_FLOAT_EQ(s->Duration(), 1.0f);
    Step(0.2f);
    EXPECT_EQ(node->localScale.x, 2.0f); // refused: it plays on its own instead
    s->Append(s);
    // A negative time gets its own message, even though the sequence has also started already.
    s->Insert(-1.0f, Tweens::ScaleY(node, 2.0f, 0.1f));
    EXPECT_TRUE(Logged("bad time"));
}

TEST_F(SequenceTest, AHugeFrameOverATinyEndlessLoopDoesNotHang) {
    int calls = 0;
    auto tiny = Tweens::Sequence();
    tiny->AppendInterval(0.001f).AppendCallback([&] { ++calls; });
    tiny->SetLoops(-1);
    auto empty = Tweens::Sequence();
    // A callback takes no time, so a loop here has length zero and an endless repeat would never
    // use up a step.
    empty->AppendCallback([&] { ++calls; });
    empty->SetLoops(-1);
    Step(1.0f);
    Step(1000.0f); // a million loops in one frame
    // The 1 s step alone spans about 1000 loops of 1 ms. The upper bound shows that the million
    // loops of the huge step are not all played, yet the sequence keeps playing afterwards.
    EXPECT_GT(calls, 1000);
    EXPECT_LT(calls, 5000);
    EXPECT_TRUE(tiny->IsPlaying());
    EXPECT_FALSE(empty->IsActive()); // nothing to loop over: done at once
}
