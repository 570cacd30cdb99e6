#include "core/FloatVec2.h"

#include <cmath>

namespace pv {

bool FloatVec2::Equals(float x, float y) const {
    const float dx = X - x;
    const float dy = Y - y;
    // NaN compares false, so a broken position never matches anything.
    return std::fabs(static_cast<double>(dx)) < kTolerance && std::fabs(static_cast<double>(dy)) < kTolerance;
}

} // namespace pv
