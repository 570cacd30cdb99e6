#pragma once
// Contact between two interface elements: a circle or a rectangle (turned and scaled with its node)
// in canvas space. An area that watches a tag is told when an active area of that tag starts and
// stops touching it; the test runs in LateUpdate, so it sees the places this frame's tweens left.
// No physics: nothing is pushed apart, areas only report.
//
//     auto* needle = tip->AddComponent<OverlapArea>();
//     needle->SetBox({24, 40});
//     needle->Watch("LuckyPlateAudio");
//     needle->onEnter = [](OverlapArea& peg) { PlayTick(); };
//     peg->AddComponent<OverlapArea>()->SetCircle(10);   // peg's node tagged "LuckyPlateAudio"

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace pv {

class OverlapArea : public Component {
public:
    enum class Shape { Rect, Circle };

    // The node's own rect (the default).
    void UseNodeRect() {
        m_shape = Shape::Rect;
        m_size = {};
    }
    // A rectangle of `size` (local units) centred on the node's rect centre.
    void SetBox(Vec2 size) {
        m_shape = Shape::Rect;
        m_size = size;
    }
    // A circle of `radius` (local units) centred on the node's rect centre.
    void SetCircle(float radius) {
        m_shape = Shape::Circle;
        m_radius = radius;
    }
    Shape GetShape() const { return m_shape; }

    // Areas on nodes of this tag are tested against this one; empty: this area only is touched.
    void Watch(std::string tag) { m_watch = std::move(tag); }
    std::function<void(OverlapArea& other)> onEnter;
    std::function<void(OverlapArea& other)> onExit;

    // Whether the two areas touch now, in canvas space (edges that meet count).
    bool Overlaps(const OverlapArea& other) const;
    // The areas this one watches and touches since the last test.
    std::size_t TouchingCount() const { return m_touching.size(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    struct Outline {
        bool circle = false;
        Vec2 centre;
        float radius = 0;
        Vec2 corners[4];
    };
    Outline WorldOutline() const;
    void Leave();

    Shape m_shape = Shape::Rect;
    Vec2 m_size{};
    float m_radius = 0;
    std::string m_watch;
    std::vector<ComponentRef<OverlapArea>> m_touching;
};

} // namespace pv
