#pragma once
// A tile position in tile units, used as a key to find tiles on the board. Level files and
// tweens produce positions with float noise, so equality is "within a millionth of a tile".

namespace pv {

class FloatVec2 {
public:
    float X = 0.0f;
    float Y = 0.0f;

    FloatVec2() = default;
    FloatVec2(float x, float y) : X(x), Y(y) {}

    // Each difference is taken in float (as the positions are stored) and compared with the bound
    // in double, so a float step of 1e-6f still counts as the same place.
    bool Equals(const FloatVec2& other) const { return Equals(other.X, other.Y); }
    bool Equals(float x, float y) const;

    static constexpr double kTolerance = 1e-6;
};

} // namespace pv
