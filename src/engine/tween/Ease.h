#pragma once
// Easing curves (Robert Penner's set). Every curve maps 0 to 0 and 1 to 1; Back and Elastic
// overshoot on the way. Tweens use OutQuad unless told otherwise.

namespace pv {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of `t` (0..1; values outside are clamped).
float Evaluate(Ease ease, float t);

} // namespace pv
