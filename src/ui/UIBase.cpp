#include "ui/UIBase.h"

#include "audio/AudioModule.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

#include <string_view>
#include <utility>

namespace pv {
namespace {

constexpr Logger kLog{"UIBase"};

// Where a dropping window waits above the screen: beyond the top of the 1920-unit canvas.
constexpr Vec3 kDropStart{0, 2000, 0};
constexpr Vec3 kHome{0, 0, 0};
constexpr float kDropSeconds = 1.0f;
// A growing window starts at a third of its size.
constexpr float kLargenStart = 0.3f;
constexpr float kLargenSeconds = 0.3f;
constexpr float kLargenFadeInSeconds = 0.1f;
// On the way out the fade waits until the shrink is nearly done.
constexpr float kLargenFadeOutAt = 0.2f;
constexpr float kLargenFadeOutSeconds = 0.1f;
constexpr float kSpreadSeconds = 0.3f;
constexpr float kFadeSeconds = 0.4f;

constexpr std::string_view kShowSound = "dialog_show";
constexpr std::string_view kCloseSound = "dialog_close";

// Every window sound leaves through here. The audio front checks the player's sound switch.
void PlayWindowSound(std::string_view name) {
    AudioModule::Instance().PlayAudioEffect(name);
}

bool Animates(PanelShowType type) {
    switch (type) {
    case PanelShowType::InOutBack:
    case PanelShowType::Largen:
    case PanelShowType::Spread:
    case PanelShowType::Fade:
        return true;
    case PanelShowType::None:
        break;
    }
    return false;
}

TweenPtr Eased(TweenPtr tween, Ease ease) {
    tween->SetEase(ease);
    return tween;
}

} // namespace

void UIBase::Show(std::string Path, const UIParams* Parm) {
    if (m_closing) {
        kLog.Debug("'{}' is closing; Show ignored", PanelPath);
        return;
    }
    if (Parm) OnShow(*Parm);
    // The window may have closed itself from OnShow; then there is nothing left to show.
    if (m_closing) return;
    PlayWindowSound(kShowSound);
    PanelPath = std::move(Path);
    GetNode()->SetActive(true);

    Node* content = m_Content.Get();
    if (!content) {
        DoShow();
        return;
    }
    CanvasGroup* group = EnsureGroup();
    // The hooks run only while the window is still there.
    const ComponentRef<UIBase> self{this};
    auto over = [self] {
        if (UIBase* window = self.Get()) window->DoShow();
    };

    switch (ShowType) {
    case PanelShowType::InOutBack:
        content->SetLocalPosition(kDropStart);
        m_showTween = Eased(Tweens::LocalMove(content, kHome, kDropSeconds), Ease::InOutBack);
        break;
    case PanelShowType::Largen: {
        content->localScale = {kLargenStart, kLargenStart, kLargenStart};
        group->SetAlpha(0);
        auto sequence = Tweens::Sequence();
        sequence->Append(Eased(Tweens::Scale(content, 1.0f, kLargenSeconds), Ease::OutBack))
            .Insert(0, Tweens::Fade(group, 1.0f, kLargenFadeInSeconds));
        sequence->SetTarget(this);
        m_showTween = sequence;
        break;
    }
    case PanelShowType::Spread:
        content->localScale = {0, 1, 1};
        m_showTween = Eased(Tweens::ScaleX(content, 1.0f, kSpreadSeconds), Ease::OutBack);
        break;
    case PanelShowType::Fade:
        group->SetAlpha(0);
        m_showTween = Tweens::Fade(group, 1.0f, kFadeSeconds);
        break;
    case PanelShowType::None:
        break;
    }
    if (!m_showTween) {
        DoShow();
        return;
    }
    m_showTween->OnComplete(std::move(over));
}

void UIBase::Close() {
    if (m_closing) return;
    m_closing = true;
    // A window closed while still coming in turns round from where it is; both animations at once
    // would fight over the same values, and it never finished showing.
    if (m_showTween) {
        m_showTween->Kill(false);
        m_showTween.reset();
    }

    Node* content = m_Content.Get();
    if (!content || !Animates(ShowType)) {
        DoClose();
        return;
    }
    PlayWindowSound(kCloseSound);
    CanvasGroup* group = EnsureGroup();
    auto sequence = Tweens::Sequence();
    AppendClose(*sequence, *content, *group);
    // Bound to the window: when it is destroyed some other way, the animation goes with it.
    sequence->SetTarget(this);
    const ComponentRef<UIBase> self{this};
    sequence->OnComplete([self] {
        if (UIBase* window = self.Get()) window->DoClose();
    });
    m_closeTween = sequence;
    OnClose(*sequence);
}

void UIBase::StopAnimations() {
    for (TweenPtr* tween : {&m_showTween, &m_closeTween}) {
        if (!*tween) continue;
        (*tween)->Kill(false);
        tween->reset();
    }
}

void UIBase::AppendClose(Sequence& sequence, Node& content, CanvasGroup& group) const {
    switch (ShowType) {
    case PanelShowType::InOutBack:
        sequence.Append(Eased(Tweens::LocalMove(&content, kDropStart, kDropSeconds), Ease::InOutBack));
        break;
    case PanelShowType::Largen:
        sequence.Append(Eased(Tweens::Scale(&content, kLargenStart, kLargenSeconds), Ease::InBack))
            .Insert(kLargenFadeOutAt, Tweens::Fade(&group, 0.0f, kLargenFadeOutSeconds));
        break;
    case PanelShowType::Spread:
        sequence.Append(Eased(Tweens::ScaleX(&content, 0.0f, kSpreadSeconds), Ease::InBack));
        break;
    case PanelShowType::Fade:
        sequence.Append(Eased(Tweens::Fade(&group, 0.0f, kFadeSeconds), Ease::InBack));
        break;
    case PanelShowType::None:
        break;
    }
}

void UIBase::DoShow() {
    m_showTween.reset();
    OnShowOver();
}

void UIBase::DoClose() {
    m_closeTween.reset();
    OnCloseOver();
    Node::Destroy(GetNode());
}

CanvasGroup* UIBase::EnsureGroup() {
    Node* node = GetNode();
    if (auto* group = node->GetComponent<CanvasGroup>()) return group;
    return node->AddComponent<CanvasGroup>();
}

} // namespace pv
