/*
 * Checks the easing curves by the properties they share and against a few worked values. A table
 * groups the in, out and in-out curve of each family. One test walks all of these curves plus the
 * linear one, and another compares the three curves of a family with each other, so a family added
 * to the table is covered by both without further code.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pv;

namespace {

struct Family {
    // Used only to label failures.
    const char* name;
    Ease in, out, inOut;
};

const std::vector<Family> kFamilies = {
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

// Linear plus three curves for each of the ten families, 31 in all.
std::vector<Ease> AllEases() {
    std::vector<Ease> all{Ease::Linear};
    for (const auto& f : kFamilies)
        all.insert(all.end(), {f.in, f.out, f.inOut});
    return all;
}

} // namespace

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndGetsThereContinuously) {
    for (Ease e : AllEases()) {
        SCOPED_TRACE(static_cast<int>(e));
        // The ends are compared exactly, so a rounding error left by a curve's formula would fail
        // here.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // The ends are not just pinned: the curve itself arrives there.
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
        // A float just below 1 has steps of about 6e-8, so 1 - 1e-6 is a distinct value and does
        // not round to 1.
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
        // Out of range is clamped.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    }
}

TEST(EaseTest, OutMirrorsInAndInOutJoinsThemAtHalfway) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.name);
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            // An out curve is the in curve turned half round: OutQuad at 0.25 is 1 - 0.75 * 0.75 =
            // 0.4375.
            EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-4f) << t;
            // Each half runs at double speed and half height. For Quad, 0.25 gives 0.5 * 0.5 / 2 =
            // 0.125, and 0.75 gives 0.5 + 0.75 / 2 = 0.875.
            const float half = t < 0.5f ? Evaluate(f.in, 2 * t) / 2 : 0.5f + Evaluate(f.out, 2 * t - 1) / 2;
            // Back and Elastic use a wider curve for InOut, so only the halfway point holds for them.
            if (f.in != Ease::InBack && f.in != Ease::InElastic) {
                EXPECT_NEAR(Evaluate(f.inOut, t), half, 1e-4f) << t;
            }
        }
        EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InExpo at 0.5 is 2^(5 - 10) = 0.03125, which happens to equal InQuint's 0.5^5. InBack dips
    // below zero: 2.70158 * 0.125 - 1.70158 * 0.25 = -0.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InQuint, 0.5f, 0.03125f},    {Ease::InSine, 0.5f, 0.29289322f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutCirc, 0.5f, 0.8660254f},  {Ease::InBack, 0.5f, -0.0876975f}, // overshoot 1.70158
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutElastic, 0.1f, 1.25f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
}
