// The spin wheel's button on the game screen: its cooldown, kept across restarts under
// "NextTurnTableTime", the countdown in its label, and a spin of its picture every 45 s that
// reminds the player the wheel is ready.
#include "core/GameController.h"

#include "economy/GameDefine.h"
#include "economy/PlayerPrefsUtil.h"
#include "economy/RemoteSettingProvider.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/TimeUtil.h"
#include "ui/UIManager.h"
#include "ui/UIPath.h"

#include <charconv>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"GameController"};

// The attention pulse: a wait, the pulse, and a long rest, 45 s in all.
constexpr float kPulseWait = 5.0f;
// The coroutine doesn't wait for the pulse, so the 1.5 s turn runs inside this rest and 5 + 40
// gives the 45 s period.
constexpr float kPulseRest = 40.0f;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseGrow = 0.3f;
constexpr float kPulseTurns = 720.0f; // two turns, counter-clockwise
constexpr float kPulseTurnSeconds = 1.5f;
constexpr Color kReady = Color::Rgba8(0xFF, 0xFF, 0xFF);
constexpr Color kCooling = Color::Rgba8(0xFF, 0xFF, 0xFF, 0x90);

// The whole text must be a number: "17x", an empty text and a value too big for 64 bits give 0, a
// time long past, which leaves the wheel ready.
std::int64_t ParseTime(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return 0;
    return value;
}

} // namespace

void GameController::SetTurnTableTappable(bool tappable) {
    if (Button* button = TurnTableBtn.Get()) button->SetInteractable(tappable);
    // A cooling wheel is drawn faded, so the countdown under it reads as "not yet".
    if (Image* image = TurnTableImage.Get()) image->SetColor(tappable ? kReady : kCooling);
}

// Rebuilds the wheel's state from the stored end time. The old countdown is stopped first, so two
// coroutines can't write the same label.
void GameController::RefreshTurnTableTime() {
    const std::string stored = PlayerPrefsUtil::GetString(GameDefine::NextTurnTableTime);
    NextTurnTableTime = ParseTime(stored);
    // An empty text means nothing is stored and "0" is a proper time, so neither is logged.
    if (!stored.empty() && NextTurnTableTime == 0 && stored != "0")
        kLog.Debug("the stored wheel cooldown is not a time: the wheel is ready");
    StopCoroutine(m_TurnTableCountdown);
    if (TimeUtil::GetCurrTime() < NextTurnTableTime) {
        SetTurnTableTappable(false);
        m_TurnTableCountdown = StartCoroutine(TurnTableCountdown());
        return;
    }
    if (Text* text = TurnTableText.Get()) text->SetText({});
    SetTurnTableTappable(true);
}

void GameController::OnTurnTableBtnClick() {
    UIManager::Instance().ShowUI(UIPath::TurnTablePanel);
}

// The end is stored as a point in time, not a remainder, so time spent outside the game counts
// too: at 1000 with a count of 300, "1300" is saved.
void GameController::RecvTurnTable(const EventInfo& /*info*/) {
    SetTurnTableTappable(false);
    NextTurnTableTime = TimeUtil::GetCurrTime() + RemoteSettingProvider::TurnTableTimeCount();
    PlayerPrefsUtil::SetString(GameDefine::NextTurnTableTime, std::to_string(NextTurnTableTime));
    StopCoroutine(m_TurnTableCountdown);
    m_TurnTableCountdown = StartCoroutine(TurnTableCountdown());
}

Routine GameController::TurnTableCountdown() {
    const auto ready = [this] {
        if (Text* text = TurnTableText.Get()) text->SetText({});
        SetTurnTableTappable(true);
    };
    if (NextTurnTableTime - TimeUtil::GetCurrTime() < 0) {
        ready();
        co_return;
    }
    for (;;) {
        // Taken from the clock on each pass instead of counted down, so late wake-ups don't add
        // up.
        const std::int64_t t = NextTurnTableTime - TimeUtil::GetCurrTime();
        if (t >= 0)
            if (Text* text = TurnTableText.Get())
                text->SetText(TimeUtil::SecondsToString(static_cast<int>(t)));
        co_await WaitForSeconds(1.0f);
        // This t was read before the wait. Zero is still shown; a negative t leaves the label
        // alone, waits its second and then makes the wheel ready.
        if (t < 0) {
            ready();
            co_return;
        }
    }
}

Routine GameController::TurnTableAttention() {
    for (;;) {
        co_await WaitForSeconds(kPulseWait);
        // Fetched after the wait, so no raw pointer is held while the coroutine is suspended.
        Button* button = TurnTableBtn.Get();
        Image* image = TurnTableImage.Get();
        // A cooling wheel isn't interactable and so gets no pulse.
        if (button && image && button->GetNode()->ActiveInHierarchy() && button->Interactable()) {
            Node* picture = image->GetNode();
            if (m_TurnTablePulse && m_TurnTablePulse->IsActive()) m_TurnTablePulse->Kill(true);
            picture->localRotationZ = 0;
            m_TurnTablePulse = Tweens::Sequence();
            // Growing and turning start together at 0. The shrink goes in at 0.3 s, when the
            // growth ends, so the size is back to 1 at 0.6 s while the turn runs on to 1.5 s.
            m_TurnTablePulse->Insert(0, Tweens::Scale(picture, kPulseScale, kPulseGrow))
                .Insert(0,
                        Tweens::RotateZ(picture, kPulseTurns, kPulseTurnSeconds, RotateMode::FastBeyond360))
                .Insert(kPulseGrow, Tweens::Scale(picture, 1.0f, kPulseGrow));
            m_TurnTablePulse->SetTarget(picture);
        }
        // The rest is taken even when no pulse ran, so a wheel that becomes ready during it waits
        // for the next round.
        co_await WaitForSeconds(kPulseRest);
    }
}

} // namespace pv
