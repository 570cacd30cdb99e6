#pragma once
// A tween made of tweens and callbacks laid out on one time line:
//
//     auto s = Tweens::Sequence();
//     s->Append(Tweens::Scale(node, 1.2f, 0.3f))          // 0.0 .. 0.3
//         .Join(Tweens::Fade(group, 1.0f, 0.1f))          // 0.0 .. 0.1, with the scale
//         .AppendInterval(0.5f)                           // 0.3 .. 0.8
//         .AppendCallback([] { ... })                     // at 0.8
//         .Insert(0.2f, Tweens::RotateZ(node, 90, 0.4f)); // 0.2 .. 0.6
//
// The sequence owns what it holds and plays it: the tweens inside are not updated on their own,
// their own delays and loops play inside their slot, and endless loops inside are cut to one.
// A long frame that jumps past several steps still applies every end value and runs every
// callback, in time order (ties in the order they were added). Looping restarts the whole time
// line (or plays it backwards, for Yoyo). Sequences ease linearly unless told otherwise.
// Steps can be added until the sequence starts playing; killing it kills what it holds.

#include "engine/tween/Tween.h"

#include <cstdint>
#include <vector>

namespace pv {

class Sequence;
using SequencePtr = std::shared_ptr<Sequence>;

class Sequence final : public Tween {
public:
    Sequence();
    ~Sequence() override;

    // At the end of the time line.
    Sequence& Append(const TweenPtr& tween);
    // At the start, pushing everything else later.
    Sequence& Prepend(const TweenPtr& tween);
    // With the start of the tween added last (appended, prepended, inserted or joined).
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float at, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback callback);
    Sequence& InsertCallback(float at, TweenCallback callback);

    // Tweens and callbacks held.
    std::size_t Count() const { return m_items.size(); }

protected:
    bool Render(std::int64_t prevLoop, double prevLocal, std::int64_t loop, double local, bool first,
                bool fire) override;
    void Rewind() override;
    void Killed() override;
    bool IsSequence() const override { return true; }

private:
    friend class TweenManager;

    struct Item {
        double at = 0;   // start on the time line
        double full = 0; // length of the tween's slot (0 for a callback)
        TweenPtr tween;
        TweenCallback callback;
    };
    struct Step {
        double key;         // when on the time line this step's effect lands
        std::uint32_t item; // index in m_items: ties go in the order steps were added
        double target;      // the tween's own position to go to
    };

    bool CanChange(const char* what) const;
    bool Adopt(const TweenPtr& tween, const char* what);
    void AddTween(double at, const TweenPtr& tween);
    void AddCallback(double at, TweenCallback callback);
    void Shift(double by);
    double TimelineAt(std::int64_t loop, double local) const;
    // Walks the time line from `from` to `to` (either way). `inclusive`: also what sits exactly at
    // `from` (a loop beginning afresh).
    void Move(double from, double to, bool inclusive, bool fire);
    void SortSteps(bool ascending);
    void RewindChildren();
    void FinishChildren();

    std::vector<Item> m_items;
    std::vector<Step> m_steps; // scratch, reused every frame
    double m_lastStart = 0;
};

} // namespace pv
