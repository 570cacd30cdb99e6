#include "LevelShape.h"

#include <algorithm>
#include <cmath>

namespace pv::levels {
namespace {

constexpr float kPi = 3.14159265f;

float Sq(float x) {
    return x * x;
}

// Angle from straight up, 0..pi, the same for both halves.
float AngleFromUp(float u, float v) {
    return std::atan2(std::fabs(u), v);
}

bool Diamond(float u, float v, float) {
    return std::fabs(u) + std::fabs(v) <= 1.0f;
}

// Apex up; the base is the whole width.
bool Pyramid(float u, float v, float) {
    return v >= -1.0f && v <= 1.0f && std::fabs(u) <= (1.0f - v) * 0.5f + 0.06f;
}

bool Rings(float u, float v, float) {
    const float r = std::sqrt(u * u + v * v);
    return r <= 1.0f && r >= 0.42f;
}

bool Heart(float u, float v, float) {
    // The classic heart curve, scaled so its lobes touch the sides and its point the bottom.
    const float x = 1.15f * u;
    const float y = 1.12f * v + 0.12f;
    return std::pow(x * x + y * y - 1.0f, 3.0f) - x * x * y * y * y <= 0.0f;
}

// Five round petals, one pointing up; the top layers keep only the flower's heart.
bool Blossom(float u, float v, float t) {
    const float r = std::sqrt(u * u + v * v);
    if (t > 0.7f) return r <= 0.6f;
    return r <= 0.75f + 0.25f * std::cos(5.0f * AngleFromUp(u, v));
}

// A deck on two piers with an arch between them; the railings on top run along the deck only.
bool Bridge(float u, float v, float t) {
    const float x = std::fabs(u);
    if (x > 1.0f || v > 0.6f || v < -1.0f) return false;
    if (t > 0.5f && v < 0.0f) return false;
    return Sq(x / 0.56f) + Sq((v + 1.0f) / 1.1f) >= 1.0f;
}

// A tall keep between two lower towers on a common wall.
bool Towers(float u, float v, float) {
    const float x = std::fabs(u);
    if (x > 1.0f || v < -1.0f || v > 1.0f) return false;
    if (v <= -0.55f) return true;
    if (x <= 0.26f) return true;
    return std::fabs(x - 0.74f) <= 0.26f && v <= 0.45f;
}

bool Cross(float u, float v, float) {
    const float x = std::fabs(u);
    const float y = std::fabs(v);
    return x <= 1.0f && y <= 1.0f && (x <= 0.36f || y <= 0.32f);
}

// Two wings a side on a slim body.
bool Butterfly(float u, float v, float) {
    const float x = std::fabs(u);
    if (x <= 0.14f && std::fabs(v) <= 0.85f) return true;
    const bool upper = Sq((x - 0.52f) / 0.48f) + Sq((v - 0.3f) / 0.62f) <= 1.0f;
    const bool lower = Sq((x - 0.42f) / 0.4f) + Sq((v + 0.52f) / 0.46f) <= 1.0f;
    return upper || lower;
}

bool Hourglass(float u, float v, float) {
    return std::fabs(v) <= 1.0f && std::fabs(u) <= 0.28f + 0.72f * std::fabs(v);
}

// A band with three points, the middle one the tallest.
bool Crown(float u, float v, float) {
    const float x = std::fabs(u);
    if (x > 0.95f || v < -1.0f) return false;
    if (v <= -0.25f) return true;
    const float middle = 1.25f * std::max(0.0f, 1.0f - x / 0.34f);
    const float side = 1.0f * std::max(0.0f, 1.0f - std::fabs(x - 0.72f) / 0.3f);
    return v <= -0.25f + std::max(middle, side);
}

// Five points, one straight up.
bool Star(float u, float v, float) {
    const float r = std::sqrt(u * u + v * v);
    const float c = std::fabs(std::cos(2.5f * AngleFromUp(u, v)));
    return r <= 0.45f + 0.55f * c * c * c;
}

// A square frame; its corners rise into four posts.
bool Frame(float u, float v, float t) {
    const float m = std::max(std::fabs(u), std::fabs(v));
    if (m > 1.0f || m < 0.4f) return false;
    return t <= 0.5f || (std::fabs(u) >= 0.5f && std::fabs(v) >= 0.5f);
}

// A cap on a stem.
bool Mushroom(float u, float v, float) {
    const float x = std::fabs(u);
    if (v >= -0.1f) return Sq(x) + Sq((v + 0.1f) / 1.1f) <= 1.0f;
    return x <= 0.34f && v >= -1.0f;
}

bool Arrow(float u, float v, float) {
    const float x = std::fabs(u);
    if (v > 1.0f || v < -1.0f) return false;
    if (v >= 0.0f) return x <= 1.0f - v;
    return x <= 0.32f;
}

// Flared at the mouth, narrow at the crown, on a wide rim.
bool Bell(float u, float v, float) {
    const float x = std::fabs(u);
    if (v < -1.0f || v > 1.0f) return false;
    if (v <= -0.78f) return x <= 1.0f;
    return x <= 0.32f + 0.58f * std::pow((1.0f - v) * 0.5f, 1.4f);
}

// A round body with a cap above and a tassel below.
bool Lantern(float u, float v, float) {
    const float x = std::fabs(u);
    if (std::fabs(v) > 1.0f) return false;
    if (std::fabs(v) >= 0.78f) return x <= 0.3f;
    return Sq(x) + Sq(v / 0.8f) <= 1.0f;
}

// Three tiers of branches on a short trunk.
bool Tree(float u, float v, float) {
    const float x = std::fabs(u);
    if (v < -1.0f || v > 1.0f) return false;
    if (v < -0.62f) return x <= 0.2f;
    static constexpr float kBase[3] = {-0.62f, -0.08f, 0.42f};
    static constexpr float kWidth[3] = {1.0f, 0.8f, 0.58f};
    constexpr float kTier = 0.62f;
    for (int i = 0; i < 3; ++i) {
        const float top = kBase[i] + kTier;
        if (v >= kBase[i] && v <= top && x <= kWidth[i] * (top - v) / kTier + 0.05f) return true;
    }
    return false;
}

// An eye: a lens of tiles with its pupil heaped in the middle.
bool Lens(float u, float v, float t) {
    const float x = std::fabs(u);
    if (x > 1.0f) return false;
    if (t > 0.5f) return Sq(u) + Sq(v) <= 0.3f;
    return std::fabs(v) <= 0.95f * (1.0f - x * x);
}

// A fan opening upwards from its handle.
bool Fan(float u, float v, float) {
    const float x = std::fabs(u);
    const float dy = v + 1.0f;
    const float r = std::sqrt(x * x + dy * dy);
    if (r > 2.0f || r < 0.55f) return x <= 0.2f && v <= -0.45f;
    return std::atan2(x, dy) <= kPi * 0.3f;
}

const std::vector<LevelShape> kShapes = {
    {"diamond", 1.05f, 0.3f, false, Diamond},
    {"heart", 0.95f, 0.25f, true, Heart},
    {"pyramid", 0.9f, 0.2f, false, Pyramid},
    {"cross", 1.05f, 0.2f, false, Cross},
    {"rings", 1.0f, 0.1f, true, Rings},
    {"blossom", 1.0f, 0.2f, true, Blossom},
    {"hourglass", 1.15f, 0.2f, false, Hourglass},
    {"bridge", 0.75f, 0.1f, false, Bridge},
    {"butterfly", 0.9f, 0.15f, true, Butterfly},
    {"towers", 1.15f, 0.1f, false, Towers},
    {"lens", 0.7f, 0.15f, true, Lens},
    {"tree", 1.2f, 0.15f, false, Tree},
    {"crown", 0.85f, 0.15f, false, Crown},
    {"star", 1.0f, 0.2f, true, Star},
    {"frame", 1.1f, 0.1f, false, Frame},
    {"mushroom", 1.0f, 0.2f, true, Mushroom},
    {"arrow", 1.2f, 0.2f, false, Arrow},
    {"bell", 1.05f, 0.2f, true, Bell},
    {"lantern", 1.2f, 0.2f, true, Lantern},
    {"fan", 0.8f, 0.15f, true, Fan},
};

} // namespace

const std::vector<LevelShape>& LevelShapes() {
    return kShapes;
}

const LevelShape* FindLevelShape(std::string_view name) {
    for (const auto& shape : kShapes)
        if (shape.Name == name) return &shape;
    return nullptr;
}

} // namespace pv::levels
