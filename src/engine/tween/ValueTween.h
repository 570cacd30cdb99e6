#pragma once
// A tween of one value reached through an accessor: a small struct with `V Get() const` and
// `void Set(V) const` (and, for angles, `void Resolve(V& start, V& end, bool from) const` to pick
// the way round). The accessor is built once when the tween is made; a frame costs one Set.
// The tween's target check runs before every Get and Set, so an accessor may hold a raw pointer
// to a node or component target.

#include "engine/base/Math.h"
#include "engine/tween/Tween.h"

#include <utility>

namespace pv {

inline float TweenLerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 TweenLerp(Vec2 a, Vec2 b, float t) {
    return Vec2::Lerp(a, b, t);
}
inline Vec3 TweenLerp(Vec3 a, Vec3 b, float t) {
    return Vec3::Lerp(a, b, t);
}
inline Color TweenLerp(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}

inline float TweenAdd(float a, float b) {
    return a + b;
}
inline Vec2 TweenAdd(Vec2 a, Vec2 b) {
    return a + b;
}
inline Vec3 TweenAdd(Vec3 a, Vec3 b) {
    return a + b;
}
inline Color TweenAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

template <class V, class Access> class ValueTween final : public Tween {
public:
    ValueTween(Access access, V given, float duration)
        : Tween(duration), m_access(std::move(access)), m_given(given), m_start(given), m_end(given) {}

    V StartValue() const { return m_start; }
    V EndValue() const { return m_end; }

protected:
    bool Startup() override {
        m_start = m_access.Get();
        m_end = IsRelative() ? TweenAdd(m_start, m_given) : m_given;
        Resolve(false);
        return true;
    }

    bool Apply(float progress) override {
        m_access.Set(TweenLerp(m_start, m_end, Eased(progress)));
        return true;
    }

    bool MakeFrom() override {
        m_end = m_access.Get();
        StartFromGiven();
        return true;
    }

    void RelativeChanged() override { StartFromGiven(); }

private:
    void StartFromGiven() {
        m_start = IsRelative() ? TweenAdd(m_end, m_given) : m_given;
        Resolve(true);
        m_access.Set(m_start);
    }

    void Resolve(bool from) {
        if constexpr (requires(const Access& a, V& s, V& e) { a.Resolve(s, e, true); })
            m_access.Resolve(m_start, m_end, from);
    }

    Access m_access;
    V m_given; // as the caller gave it: the end, the start of a "from" tween, or an offset
    V m_start;
    V m_end;
};

} // namespace pv
