/*
 * Checks small helpers for nodes, callables and colours, then two shake animations run on a real
 * engine. The fixture owns the engine and one node, and gathers error lines through a log sink.
 * The shake tests step the engine a millisecond at a time, record the animated value after each
 * frame and reduce the samples to their turning points, which are compared with swing targets
 * worked out by hand. A completion callback sets the flag that ends the sampling.
 */
#include "services/ExtensionMethod.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "services/Delegate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace pv;

namespace {

// Small steps put a sample close to each peak, which the 0.01 tolerance on the turning points
// depends on.
constexpr float kFine = 1.0f / 1000.0f;

// The values at which a sampled motion turns round: the targets of a shake's swings.
std::vector<float> TurningPoints(const std::vector<float>& samples) {
    std::vector<float> turns;
    // The first and last samples lack a neighbour on one side and are left out. Writing i + 1 <
    // size() also avoids the unsigned wrap that size() - 1 would give on an empty vector.
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const float before = samples[i] - samples[i - 1];
        const float after = samples[i + 1] - samples[i];
        // A turn is a change of sign between two neighbouring differences: 100, 120, 90 gives +20
        // then -30, so 120 is kept. A flat step has difference zero and counts as neither
        // direction.
        if ((before > 0 && after < 0) || (before < 0 && after > 0)) turns.push_back(samples[i]);
    }
    return turns;
}

class ExtensionMethodTest : public ::testing::Test {
protected:
    ExtensionMethodTest() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    // The sink holds this, so it is replaced here, while errors still exists; members are
    // destroyed only after this body.
    ~ExtensionMethodTest() override { Log::SetSink({}); }

    // Runs until done or the limit, sampling a value after every frame.
    std::vector<float> Sample(const std::function<float()>& value, const bool& done, double limit) {
        // The starting value is the first sample, so a peak right after the start still has a left
        // neighbour. The done parameter is a reference to the caller's flag; a copy would stay
        // false and every run would last until the limit.
        std::vector<float> samples{value()};
        engine.RunUntil(
            [&] {
                samples.push_back(value());
                return done;
            },
            limit, kFine);
        return samples;
    }

    std::vector<std::string> errors;
    Engine engine;
    Node* node = Node::Create("Shaken");
};

struct Toggle : Component {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

} // namespace

TEST_F(ExtensionMethodTest, SafeSetActiveChangesOnlyWhatDiffers) {
    auto* toggle = node->AddComponent<Toggle>();
    // The calls true, false, false end with one enable and one disable in total, so the repeated
    // false does not reach the component a second time.
    ExtensionMethod::SafeSetActive(node, true);
    ExtensionMethod::SafeSetActive(node, false);
    ExtensionMethod::SafeSetActive(node, false);
    EXPECT_FALSE(node->ActiveSelf());
    EXPECT_EQ(toggle->enables, 1);
    EXPECT_EQ(toggle->disables, 1);
    ExtensionMethod::SafeSetActive(nullptr, true); // harmless
}

// The first three calls pass an unset std::function, a null function pointer and an empty
// Delegate, and add nothing to the log. The others forward their arguments: 1 + 2 + 3 + 4 is
// logged as "10".
TEST_F(ExtensionMethodTest, SafeInvokeCallsOnlyWhatIsSet) {
    std::vector<std::string> calls;
    std::function<void()> none;
    std::function<void(int, const std::string&)> two = [&](int n, const std::string& s) {
        calls.push_back(s + std::to_string(n));
    };
    Delegate<void(int, int, int, int)> four = [&](int a, int b, int c, int d) {
        calls.push_back(std::to_string(a + b + c + d));
    };
    void (*nullFunction)(int) = nullptr;

    ExtensionMethod::SafeInvoke(none);
    ExtensionMethod::SafeInvoke(nullFunction, 1);
    ExtensionMethod::SafeInvoke(Delegate<void()>());
    ExtensionMethod::SafeInvoke(two, 2, "two");
    ExtensionMethod::SafeInvoke(four, 1, 2, 3, 4);
    ExtensionMethod::SafeInvoke([&](char c) { calls.push_back(std::string(1, c)); }, 'x');
    EXPECT_EQ(calls, (std::vector<std::string>{"two2", "10", "x"}));
}

TEST_F(ExtensionMethodTest, IsSameColorJustUnderOneEightBitStep) {
    const Color base{0.5f, 0.25f, 0.75f, 1.0f};
    struct Case {
        Color other;
        bool same;
    };
    // The results fit a straight-line distance over the four channels, with a limit of 1/255,
    // about 0.00392. A difference of 0.0019 on each channel gives the root of 4 × 0.0019², which
    // is 0.0038 and still the same; 0.002 on each gives 0.004 and is not.
    const Case cases[] = {
        {base, true},
        {{0.5038f, 0.25f, 0.75f, 1.0f}, true},            // 0.0038 on red
        {{0.5f, 0.25f, 0.75f, 0.9962f}, true},            // 0.0038 on alpha
        {{0.5040f, 0.25f, 0.75f, 1.0f}, false},           // 0.0040 on red
        {{0.5f + 1 / 255.0f, 0.25f, 0.75f, 1.0f}, false}, // one 8-bit step
        {{0.5019f, 0.2519f, 0.7519f, 0.9981f}, true},     // 0.0019 on every channel: 0.0038 apart
        {{0.502f, 0.252f, 0.752f, 0.998f}, false},        // 0.002 on every channel: 0.004 apart
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ExtensionMethod::IsSameColor(base, cases[i].other), cases[i].same) << "case " << i;
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(ExtensionMethod::IsSameColor(cases[i].other, base), cases[i].same) << "case " << i;
    }
}

TEST_F(ExtensionMethodTest, ShakeLocalPosXSwingsHalvingAroundTheStartAndComesHome) {
    node->SetLocalPosition({100, 40, 0});
    bool done = false;
    double doneAt = 0;
    const double start = engine.GetClock().Time();
    auto sequence = ExtensionMethod::DoShakeLocalPosX(node, 0.6f, 20, 0.5f, [&] {
        done = true;
        doneAt = engine.GetClock().Time() - start;
    });
    ASSERT_TRUE(sequence);
    const auto samples = Sample([&] { return node->LocalPosition().x; }, done, 2.0);

    ASSERT_TRUE(done);
    // Offsets from 100 start at the range, 20, then halve and change side: +20, -10, +5, -2.5,
    // +1.25, -0.625. The way home from the last one ends the motion without turning, so it adds no
    // seventh entry.
    const std::vector<float> expected{120, 90, 105, 97.5f, 101.25f, 99.375f};
    const auto turns = TurningPoints(samples);
    ASSERT_EQ(turns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(turns[i], expected[i], 0.01f) << "swing " << i;
    EXPECT_FLOAT_EQ(node->LocalPosition().x, 100);
    EXPECT_FLOAT_EQ(node->LocalPosition().y, 40);
    // The 0.6 covers the whole shake and not one swing. The tolerance is five frames of a
    // millisecond.
    EXPECT_NEAR(doneAt, 0.6, 0.005);
}

TEST_F(ExtensionMethodTest, ShakeScaleMirrorsAroundOneAndWaitsForPlayWhenAsked) {
    node->localScale = {2, 2, 1};
    bool done = false;
    auto sequence = ExtensionMethod::DoShakeScale(
        node, 0.4f, 1.25f, 0.1f, [&] { done = true; }, false);
    // The final false leaves the sequence unplayed, so a full second, longer than the 0.4 of the
    // shake, changes nothing.
    engine.RunFor(1.0);
    EXPECT_FALSE(done); // not played
    EXPECT_EQ(node->localScale, (Vec3{2, 2, 1}));

    sequence->Play();
    const auto samples = Sample([&] { return node->localScale.x; }, done, 2.0);
    ASSERT_TRUE(done);
    // Here weaken is subtracted from the distance to 1, and the side flips each time: +0.25,
    // -0.15, +0.05. The factors multiply the node's own starting scale of 2.
    const std::vector<float> expected{2.5f, 1.7f, 2.1f}; // factors 1.25, 0.85, 1.05 of 2
    const auto turns = TurningPoints(samples);
    ASSERT_EQ(turns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(turns[i], expected[i], 0.01f) << "step " << i;
    EXPECT_EQ(node->localScale, (Vec3{2, 2, 1}));
}

TEST_F(ExtensionMethodTest, ShakesRejectArgumentsThatWouldNeverEndButStillComplete) {
    struct Case {
        const char* what;
        std::function<SequencePtr(std::function<void()>)> make;
    };
    Node* n = node;
    // Sideways, weaken is a factor, so 1 would keep the swing at 20 for ever. For the scale it is
    // subtracted: 0 never shrinks the swing, a negative value makes it grow, and taking 1e-3 from
    // 1e6 would need about a billion steps.
    const Case cases[] = {
        {"sideways weaken 1",
         [n](auto done) { return ExtensionMethod::DoShakeLocalPosX(n, 1, 20, 1, done); }},
        {"sideways weaken 0",
         [n](auto done) { return ExtensionMethod::DoShakeLocalPosX(n, 1, 20, 0, done); }},
        {"sideways NaN range",
         [n](auto done) { return ExtensionMethod::DoShakeLocalPosX(n, 1, std::nanf(""), 0.5f, done); }},
        {"sideways no node",
         [](auto done) { return ExtensionMethod::DoShakeLocalPosX(nullptr, 1, 20, 0.5f, done); }},
        {"scale weaken 0",
         [n](auto done) { return ExtensionMethod::DoShakeScale(n, 1, 1.5f, 0, done, true); }},
        {"scale weaken negative",
         [n](auto done) { return ExtensionMethod::DoShakeScale(n, 1, 1.5f, -0.1f, done, true); }},
        {"scale tiny weaken",
         [n](auto done) { return ExtensionMethod::DoShakeScale(n, 1, 1e6f, 1e-3f, done, true); }},
    };
    for (const Case& c : cases) {
        errors.clear();
        bool done = false;
        node->SetLocalPosition({3, 0, 0});
        node->localScale = {1, 1, 1};
        auto sequence = c.make([&] { done = true; });
        ASSERT_TRUE(sequence) << c.what;
        EXPECT_EQ(errors.size(), 1u) << c.what;
        // Each shake was asked to last 1 second, yet done must be set after 0.1: a rejected shake
        // completes without sitting out its duration. Callers that wait for the callback are
        // therefore not left hanging.
        engine.RunFor(0.1);
        EXPECT_TRUE(done) << c.what;
        EXPECT_FLOAT_EQ(node->LocalPosition().x, 3) << c.what;
        EXPECT_EQ(node->localScale, (Vec3{1, 1, 1})) << c.what;
    }
}
