#pragma once
// The wheel's pointer: while the wheel turns, every peg (an area tagged "LuckyPlateAudio") that
// touches its tip plays a tick and knocks the needle aside for a moment.

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

namespace pv {

class OverlapArea;

class TurntableNeedle : public Component {
public:
    static constexpr const char* PegTag = "LuckyPlateAudio";

    // Whether passing pegs make a sound (only while the wheel spins).
    bool IsCanAudio = false;
    void SetAudioState(bool State) { IsCanAudio = State; }
    // Ticks played since the window opened.
    int Ticks() const { return m_ticks; }

    // The tip's area; made in Awake on the node named "Tip" (or on the needle itself).
    void Awake() override;
    void OnDestroy() override;

private:
    void OnPeg();
    TweenPtr m_kick;
    int m_ticks = 0;
};

} // namespace pv
