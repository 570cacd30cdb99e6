/*
 * Turns a peg's overlap with the needle's tip into a tick sound and a short kick. Awake hooks the
 * tip's area to OnPeg, which ignores pegs until IsCanAudio is set. The running kick stays in
 * m_kick so that OnDestroy can stop it.
 */
#include "economy/TurntableNeedle.h"

#include "audio/AudioModule.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/OverlapArea.h"

namespace pv {
namespace {

// A touched needle leans against the wheel's clockwise turn and springs back.
constexpr float kKickAngle = -14.0f;
constexpr float kKickSeconds = 0.06f;

} // namespace

void TurntableNeedle::Awake() {
    Node* tip = GetNode()->Find("Tip");
    if (!tip) tip = GetNode();
    OverlapArea* area = tip->GetComponent<OverlapArea>();
    if (!area) area = tip->AddComponent<OverlapArea>();
    area->Watch(PegTag);
    // The callback holds a reference it can test, not a bare this.
    const ComponentRef<TurntableNeedle> self(this);
    area->onEnter = [self](OverlapArea&) {
        if (TurntableNeedle* needle = self.Get()) needle->OnPeg();
    };
}

void TurntableNeedle::OnPeg() {
    if (!IsCanAudio) return;
    ++m_ticks;
    AudioModule::Instance().PlayAudioEffect("luckyplaterotate");
    // A peg arriving within the 0.18 s kick still ticks but doesn't restart it.
    if (m_kick && m_kick->IsActive()) return;
    Node* node = GetNode();
    auto kick = Tweens::Sequence();
    kick->Append(Tweens::RotateZ(node, kKickAngle, kKickSeconds))
        .Append(Tweens::RotateZ(node, 0, kKickSeconds * 2)->SetEase(Ease::OutBack).shared_from_this());
    kick->SetTarget(node);
    m_kick = kick;
}

void TurntableNeedle::OnDestroy() {
    if (m_kick && m_kick->IsActive()) m_kick->Kill();
    m_kick.reset();
}

} // namespace pv
