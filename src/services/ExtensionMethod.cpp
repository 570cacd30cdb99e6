#include "services/ExtensionMethod.h"

#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"

#include <cmath>

namespace pv {
namespace {
constexpr Logger kLog{"ExtensionMethod"};

// More swings than any shake the eye could follow: arguments that ask for more are a mistake, and
// some (a weaken of 1 or more sideways) would never stop adding swings.
constexpr double kMaxShakeSteps = 1000;

bool Finite(float v) {
    return std::isfinite(v);
}

// What a rejected shake gives back: no movement, but the caller's completion still runs, so a flow
// waiting on it is not left hanging.
SequencePtr Motionless(std::function<void()> onComplete, bool play) {
    SequencePtr sequence = Tweens::Sequence();
    sequence->Pause();
    sequence->OnComplete(std::move(onComplete));
    if (play) sequence->Play();
    return sequence;
}

// Steps of a shake from its swing count: a count below 0 (a range already within the end bound)
// plays as a single out-and-back.
float StepOf(float duration, double swings) {
    const double n = swings > 0 ? swings : 0;
    return static_cast<float>(static_cast<double>(duration) / (n + 1));
}
} // namespace

void ExtensionMethod::SafeSetActive(Node* node, bool active) {
    if (!node) {
        kLog.Debug("SafeSetActive on no node ignored");
        return;
    }
    if (node->ActiveSelf() != active) node->SetActive(active);
}

SequencePtr ExtensionMethod::DoShakeLocalPosX(Node* transform, float duration, float range, float weaken,
                                              std::function<void()> onComplete) {
    if (!transform || !Finite(duration) || !Finite(range) || !(weaken > 0 && weaken < 1)) {
        kLog.Error(
            "DoShakeLocalPosX rejected: node {}, duration {}, range {}, weaken {} (needs 0 < weaken < 1)",
            transform ? "set" : "missing", duration, range, weaken);
        return Motionless(std::move(onComplete), true);
    }
    const double swings = std::ceil(std::log(std::fabs(static_cast<double>(range))) / std::log(1.0 / weaken));
    if (swings > kMaxShakeSteps) {
        kLog.Error("DoShakeLocalPosX rejected: range {} with weaken {} needs {} swings", range, weaken,
                   swings);
        return Motionless(std::move(onComplete), true);
    }
    duration = duration < 0 ? 0 : duration;
    const float x0 = transform->LocalPosition().x;
    const float step = StepOf(duration, swings);

    SequencePtr sequence = Tweens::Sequence();
    sequence->Pause();
    sequence->Append(Tweens::LocalMoveX(transform, x0 + range, step / 2));
    for (float r = range; std::fabs(r) > 1;) {
        r = -(r * weaken);
        sequence->Append(Tweens::LocalMoveX(transform, x0 + r, step));
    }
    sequence->Append(Tweens::LocalMoveX(transform, x0, step / 2));
    sequence->OnComplete(std::move(onComplete));
    sequence->Play();
    return sequence;
}

SequencePtr ExtensionMethod::DoShakeScale(Node* transform, float duration, float range, float weaken,
                                          std::function<void()> onComplete, bool needPlay) {
    if (!transform || !Finite(duration) || !Finite(range) || !(weaken > 0) || !Finite(weaken)) {
        kLog.Error("DoShakeScale rejected: node {}, duration {}, range {}, weaken {} (needs weaken > 0)",
                   transform ? "set" : "missing", duration, range, weaken);
        return Motionless(std::move(onComplete), needPlay);
    }
    // Measured from 1 either way, so a pulse that starts by shrinking (range < 1) is timed alike.
    const double steps = std::ceil(std::fabs(static_cast<double>(range) - 1) / weaken);
    if (steps > kMaxShakeSteps) {
        kLog.Error("DoShakeScale rejected: range {} with weaken {} needs {} steps", range, weaken, steps);
        return Motionless(std::move(onComplete), needPlay);
    }
    duration = duration < 0 ? 0 : duration;
    const Vec3 s0 = transform->localScale;
    const float step = StepOf(duration, steps);

    SequencePtr sequence = Tweens::Sequence();
    sequence->Pause();
    sequence->Append(Tweens::Scale(transform, s0 * range, step / 2));
    for (float r = range; std::fabs(1 - r) >= weaken;) {
        const float m = 2 - r;
        r = m < 1 ? m + weaken : m - weaken;
        sequence->Append(Tweens::Scale(transform, s0 * r, step));
    }
    sequence->Append(Tweens::Scale(transform, s0, step / 2));
    sequence->OnComplete(std::move(onComplete));
    if (needPlay) sequence->Play();
    return sequence;
}

bool ExtensionMethod::IsSameColor(const Color& color, const Color& otherColor) {
    const double dr = static_cast<double>(color.r) - otherColor.r;
    const double dg = static_cast<double>(color.g) - otherColor.g;
    const double db = static_cast<double>(color.b) - otherColor.b;
    const double da = static_cast<double>(color.a) - otherColor.a;
    return std::sqrt(dr * dr + dg * dg + db * db + da * da) < 0.0039;
}

} // namespace pv
