/*
 * Builds the node tree of the result screen and plays the opening of its star gift. Build makes
 * one root with a backdrop and a panel, fills the panel with a win page and a loss page that both
 * start switched off, and attaches CompletePanel once the named parts exist. The page builders
 * share the layout constants and take the names the panel searches for from Part. The second half
 * moves the gift: GiftAnimator shakes the box, and GiftEffect runs the glow or the sparkles. Each
 * opening first calls Rest, which kills running tweens and restores the idle look, so a replay
 * starts from a known state.
 */
#include "economy/CompletePanelView.h"

#include "economy/CompletePanel.h"
#include "economy/DataManager.h"
#include "economy/RewardButtons.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Text.h"
#include "text/LocalizationKeys.h"
#include "ui/ColorGradualChange.h"
#include "ui/SparkleBurst.h"
#include "ui/ViewBuilder.h"

#include <cmath>
#include <string>

namespace pv {
namespace {

constexpr Logger kLog{"CompletePanelView"};
using P = CompletePanelView::Part;
using V = ViewBuilder;

// Layout, in units of the 1080 x 1920 reference screen, origin at the panel's centre, y up.
constexpr Vec2 kPanel{0, 20};
// Half the height is 560, the y of kHeader, so the ribbon is centred on the panel's top edge.
// Change the two together.
constexpr Vec2 kPanelSize{900, 1120};
constexpr Vec2 kHeader{0, 560};
constexpr Vec2 kHeaderSize{820, 170};
constexpr Vec2 kHeaderTitle{0, 6};
constexpr Vec2 kStars{0, 330};
constexpr float kSideStar = 190;
constexpr float kMiddleStar = 240;
// The side stars reach inward to 225 - 190 / 2 = 130 and the middle star outward to 240 / 2 = 120,
// which leaves a gap of 10 units.
constexpr float kSideStarX = 225;
constexpr float kSideStarY = -20;
constexpr float kMiddleStarY = 20;
constexpr Vec2 kCoins{0, 140};
constexpr Vec2 kCash{0, 30};
constexpr Vec2 kSlider{-30, -90};
constexpr Vec2 kSliderSize{600, 56};
constexpr float kGiftSize = 130;
constexpr Vec2 kNext{0, -300};
constexpr Vec2 kNextSize{620, 150};
constexpr Vec2 kReplay{0, -450};
constexpr Vec2 kReplaySize{420, 110};
constexpr Vec2 kFailIcon{0, 300};
constexpr Vec2 kReviveOffer{0, 90};
constexpr Vec2 kRevive{0, -130};
constexpr Vec2 kReviveSize{620, 170};
constexpr Vec2 kFailRetry{0, -350};
constexpr Vec2 kFailRetrySize{460, 130};
constexpr int kSparkles = 8;

// The alpha 0xC0 is 192 of 255, so about a quarter of the board still shows through.
constexpr Color kBackdrop = Color::Rgba8(0x10, 0x06, 0x16, 0xC0);
constexpr Color kPanelColor = Color::Rgba8(0xFB, 0xF3, 0xE8);
constexpr Color kRibbon = Color::Rgba8(0x8E, 0x4F, 0xB0);
constexpr Color kInk = Color::Rgba8(0x5A, 0x3A, 0x22);
constexpr Color kSoftInk = Color::Rgba8(0x8A, 0x6A, 0x52);
constexpr Color kGold = Color::Rgba8(0xF2, 0xB8, 0x2E);
constexpr Color kEmptyStar = Color::Rgba8(0xC8, 0xB8, 0xA4);
constexpr Color kBarBack = Color::Rgba8(0x4A, 0x2A, 0x58);
constexpr Color kFill = Color::Rgba8(0x4C, 0xC2, 0x5A);
constexpr Color kGreen = Color::Rgba8(0x3F, 0xB5, 0x4A);
constexpr Color kBlue = Color::Rgba8(0x3C, 0x8D, 0xDE);
constexpr Color kOrange = Color::Rgba8(0xF0, 0x8A, 0x24);
constexpr Color kPlum = Color::Rgba8(0x8E, 0x4F, 0xB0);
constexpr Color kGlow = Color::Rgba8(0xFF, 0xC2, 0x30);
constexpr Color kSparkle = Color::Rgba8(0xFF, 0xA8, 0x1C);

// A picture kept in its proportions, from the catalogue's reward pictures.
Image* SpriteIcon(std::string_view name, Node* parent, std::shared_ptr<const Sprite> sprite, Vec2 size,
                  Vec2 position, Color fallback) {
    Node* node = V::Place(name, parent, position, size);
    // A null or missing sprite gives a plain patch in the fallback colour, so the caller gets an
    // image either way.
    if (!sprite || sprite->IsMissing()) return V::Paint(node, fallback);
    auto* image = node->AddComponent<Image>();
    image->SetSprite(std::move(sprite));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return image;
}

void Header(Node* page, const std::shared_ptr<Font>& font, const char* key) {
    Node* ribbon = V::Place("Header", page, kHeader, kHeaderSize);
    V::Picture(ribbon, "panel_header", kRibbon);
    // The title box is 580 x 130, which leaves 120 units of ribbon free on each side.
    Node* title = V::Place("Title", ribbon, kHeaderTitle, {kHeaderSize.x - 240, kHeaderSize.y - 40});
    Text* text = V::Label("Text", title, font, 58);
    V::Localized(text, key);
    // A warm shine across the middle of every letter.
    text->GetNode()->AddComponent<ColorGradualChange>()->color = Color::Rgba8(0xFF, 0xE3, 0x8A);
}

void BuildStars(Node* page) {
    const Vec2 places[] = {{-kSideStarX, kSideStarY}, {0, kMiddleStarY}, {kSideStarX, kSideStarY}};
    const float sizes[] = {kSideStar, kMiddleStar, kSideStar};
    // The empty stars stay behind, so a play with fewer stars shows what it missed.
    Node* backs = V::Place("EmptyStars", page, kStars, {700, 280});
    // Made after the empty stars, so it is drawn over them. Only the filled stars may be children
    // of this node, because the panel takes its children in order as the star images.
    Node* list = V::Place(P::StarList, page, kStars, {700, 280});
    for (int i = 0; i < 3; ++i) {
        V::Picture(V::Place("Star" + std::to_string(i), backs, places[i], {sizes[i], sizes[i]}), "star_empty",
                   kEmptyStar);
        // Same place and size as the empty star, so a shown star covers it exactly. These are also
        // the resting poses every drop ends on.
        Node* star = V::Place("Star" + std::to_string(i), list, places[i], {sizes[i], sizes[i]});
        V::Picture(star, "star_filled", kGold);
        star->SetActive(false);
    }
}

void BuildCoins(Node* page, const std::shared_ptr<Font>& font) {
    Node* coins = V::Place(P::AddCoinObj, page, kCoins, {340, 110});
    DataManager* catalogue = DataManager::Instance();
    // Without a catalogue the sprite is null and SpriteIcon paints a gold patch instead.
    SpriteIcon("Coin", coins, catalogue ? catalogue->GetPropSprite(3) : nullptr, {100, 100}, {-90, 0}, kGold);
    Node* amount = V::Place("Amount", coins, {60, 0}, {200, 100});
    Text* text = V::Label(P::AddCountText, amount, font, 66, "+0", kInk);
    // The amount box begins at 60 - 200 / 2 = -40, just where the coin's box ends (-90 + 100 / 2).
    // Aligned left, the number stays beside the coin and grows to the right.
    text->SetAlignment(TextAnchor::MiddleLeft);
}

void BuildCash(Node* page, const std::shared_ptr<Font>& font) {
    Node* cash = V::Place(P::BalanceObj, page, kCash, {320, 92});
    V::Picture(cash, "button_green", kGreen);
    Node* sign = V::Place("Dollar", cash, {-112, 4}, {70, 70});
    V::Picture(sign, "button_round_orange", kOrange);
    V::Label("Sign", sign, font, 44, "$");
    V::Label(P::BalanceText, V::Place("Amount", cash, {40, 4}, {220, 80}), font, 48, "+0");
    // Off from the start, unlike the coin group, because a win may have no cash bonus.
    cash->SetActive(false);
}

void BuildSparkles(Node* gift) {
    // A node without size at the gift's centre, the point from which the sparkles fly. GiftEffect
    // treats each child of this node as a sparkle, so put nothing else under it.
    Node* burst = V::Place(P::GiftParticle, gift, {}, {0, 0});
    burst->AddComponent<GiftEffect>()->Style = GiftEffect::Kind::Sparkles;
    // Loose sparks thrown up and falling round the ring.
    SparkleBurst::Configure(*burst->AddComponent<ParticleEmitter>(), 28);
    for (int i = 0; i < kSparkles; ++i) {
        // Even sparkles are 56 wide and odd ones 40. GiftEffect::Play splits them by the same
        // parity, so the larger ones also fly further.
        Node* sparkle = V::Place("Sparkle" + std::to_string(i), burst, {}, {i % 2 == 0 ? 56.0f : 40.0f, 0});
        sparkle->sizeDelta.y = sparkle->sizeDelta.x;
        V::Picture(sparkle, "sparkle", kSparkle, i % 2 == 0 ? kSparkle : kGlow);
        // Must start inactive: an active child makes GiftEffect::IsPlaying answer true.
        sparkle->SetActive(false);
    }
}

void BuildSlider(Node* page, const std::shared_ptr<Font>& font) {
    Node* slider = V::Place(P::SliderObj, page, kSlider, kSliderSize);
    V::Picture(slider, "progress_back", kBarBack, kBarBack);
    // The fill is 586 x 40, which leaves a rim of 7 units at the sides and 8 above and below.
    Node* fillNode = V::Place(P::FillImage, slider, {}, {kSliderSize.x - 14, kSliderSize.y - 16});
    auto* fill = fillNode->AddComponent<Image>();
    fill->SetRaycastTarget(false);
    if (auto sprite = V::FindSprite("progress_fill"))
        fill->SetSprite(std::move(sprite));
    else
        fill->SetColor(kFill);
    // The bar is cropped from the left, not stretched: an amount of 0.4 shows the left 40 percent
    // of the picture.
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    fill->SetFillAmount(0);
    // The 15 is written out here; it has to match CompletePanel::MaxSliderNum.
    V::Label(P::GiftProgress, V::Place("Progress", slider, {0, 2}, kSliderSize), font, 38, "0/15");
    V::Localized(V::Label("Text", V::Place("Caption", slider, {30, -62}, {760, 50}), font, 32, "", kSoftInk),
                 LocalizationKeys::StarGift);
    slider->SetActive(false);
}

// The gift at the slider's end: a glow behind a box with a star, and the sparkles of its opening.
void BuildGift(Node* page) {
    // Derived from the slider so that both move together: x is -30 + 300 + 20 = 290, which puts
    // the box over the slider's right end.
    const Vec2 place{kSlider.x + kSliderSize.x / 2 + 20, kSlider.y + 6};
    Node* gift = V::Place(P::GiftObj, page, place, {kGiftSize, kGiftSize});
    Node* light = V::Place(P::GiftLightParticle, gift, {}, {kGiftSize * 2.4f, kGiftSize * 2.4f});
    // Hidden by alpha and not by switching the node off, since the Light effect works through
    // alpha alone and never activates its node.
    V::Picture(light, "glow", kGlow, kGlow)->SetAlpha(0);
    light->AddComponent<GiftEffect>()->Style = GiftEffect::Kind::Light;
    Node* box = V::Place(P::GiftAnimator, gift, {}, {kGiftSize, kGiftSize});
    V::Picture(box, "button_round_plum", kPlum);
    V::Icon("Star", box, "star_filled", {kGiftSize * 0.66f, kGiftSize * 0.66f}, {0, 6}, kGold);
    // Sits on the box, not on the whole gift, so the shake turns the box and its star while the
    // glow and the sparkles beside it keep still.
    box->AddComponent<GiftAnimator>();
    BuildSparkles(gift);
    gift->SetActive(false);
}

void BuildWinPage(Node* panel, const std::shared_ptr<Font>& font) {
    Node* page = V::Stretched(P::SuccessObj, panel);
    Header(page, font, LocalizationKeys::LevelComplete);
    BuildStars(page);
    BuildCoins(page, font);
    BuildCash(page, font);
    BuildSlider(page, font);
    // After the slider, so that the box is drawn over the bar's end.
    BuildGift(page);
    Node* next = V::MakeButton(P::NextLevel, page, kNext, kNextSize, "button_green", kGreen);
    V::Localized(V::Label(P::NextLevelText, V::Place("Caption", next, {0, 6}, kNextSize), font, 56),
                 LocalizationKeys::NextLevel);
    V::Jelly(next, "button_green", kGreen); // the button to press next
    Node* replay = V::MakeButton(P::SuccessRetry, page, kReplay, kReplaySize, "button_blue", kBlue);
    V::Localized(V::Label("Text", V::Place("Caption", replay, {0, 5}, kReplaySize), font, 44),
                 LocalizationKeys::Retry);
    page->SetActive(false);
}

void BuildLossPage(Node* panel, const std::shared_ptr<Font>& font) {
    Node* page = V::Stretched(P::FailObj, panel);
    Header(page, font, LocalizationKeys::LevelFailed);
    V::Picture(V::Place("Icon", page, kFailIcon, {230, 230}), "star_empty", kEmptyStar);
    V::Localized(V::Label("Text", V::Place("Offer", page, kReviveOffer, {720, 160}), font, 46, "", kInk,
                          /*wrap=*/true),
                 LocalizationKeys::ReviveOffer);

    Node* revive = V::MakeButton(P::Retrieve, page, kRevive, kReviveSize, "button_orange", kOrange);
    V::Localized(V::Label("Text", V::Place("Caption", revive, {0, 26}, {kReviveSize.x, 70}), font, 58),
                 LocalizationKeys::Revive);
    V::Localized(V::Label("Text", V::Place("Video", revive, {0, -34}, {kReviveSize.x, 44}), font, 32),
                 LocalizationKeys::WatchVideo);
    // Marks the revive as the one that plays an advertisement.
    RewardButtons::AdMark(revive, {kReviveSize.x / 2 - 20, kReviveSize.y / 2 - 10}, 92, font, 34);
    V::Jelly(revive, "button_orange", kOrange);

    Node* retry = V::MakeButton(P::FailRetry, page, kFailRetry, kFailRetrySize, "button_blue", kBlue);
    V::Localized(V::Label("Text", V::Place("Caption", retry, {0, 5}, kFailRetrySize), font, 48),
                 LocalizationKeys::TryAgain);
    page->SetActive(false);
}

} // namespace

// The root comes back active, with only the two pages switched off; hiding the whole screen is
// left to the CompletePanel component.
Node* CompletePanelView::Build(Node* parent, const std::shared_ptr<Font>& font) {
    Node* root = Node::Create(Name, parent);
    root->StretchToParent();

    // The board below must not feel a finger while the result is up.
    V::Backdrop(P::Backdrop, root, kBackdrop);

    // Made after the backdrop, so it lies above it and its buttons get their touches first.
    Node* panel = V::Place(P::Panel, root, kPanel, kPanelSize);
    V::Picture(panel, "panel", kPanelColor, ViewBuilder::kWhite, /*raycast=*/true);
    BuildWinPage(panel, font);
    BuildLossPage(panel, font);

    // Last, so it finds every part it looks for.
    root->AddComponent<CompletePanel>();
    return root;
}

// --- the gift's opening ---------------------------------------------------------------------------

namespace {
constexpr float kPunchScale = 1.4f;
constexpr float kPunchTime = 0.12f;
constexpr float kShakeAngle = 14.0f;
// Seconds for a swing of kShakeAngle. The swing from 14 to -14 degrees is twice as wide and gets
// two steps, the one from -14 to 7 gets one and a half, so the speed stays even until the slower
// return to 0.
constexpr float kShakeStep = 0.06f;
constexpr float kOpenScale = 1.15f;
constexpr float kSettleTime = 0.3f;

// On the glow's timeline alpha rises until 0.15 s, the size grows until 0.7 s, and alpha falls
// from 0.45 to 0.9 s while the turn lasts the full 0.9 s. Keep kLightOutAt at or above kLightIn,
// or the two fades overlap and fight over the alpha.
constexpr float kLightIn = 0.15f;
constexpr float kLightSwell = 0.7f;
constexpr float kLightFrom = 0.5f;
constexpr float kLightTo = 1.5f;
constexpr float kLightOutAt = 0.45f;
constexpr float kLightOut = 0.45f;
constexpr float kLightTurn = 60.0f;

constexpr float kSparkleFlight = 0.6f;
constexpr float kSparkleRadius = 150.0f;
constexpr float kSparkleSpread = 45.0f;
constexpr float kSparkleFadeAt = 0.3f;
constexpr float kPi = 3.14159265f;
} // namespace

// An unknown trigger returns before Rest, so it does not disturb an opening that is already
// running.
void GiftAnimator::SetTrigger(std::string_view name) {
    if (name != Go) {
        kLog.Debug("gift box: no animation for the trigger '{}'", name);
        return;
    }
    Node* box = GetNode();
    Rest();
    auto open = Tweens::Sequence();
    // The steps run one after another: 0.12 + 0.06 + 0.12 + 0.09 + 0.06 + 0.3 = 0.75 s. OutBack
    // overshoots, so the box shrinks from 1.4 to slightly under 1.15 before it settles there, and
    // it keeps that size until Rest.
    open->Append(Tweens::Scale(box, kPunchScale, kPunchTime))
        .Append(Tweens::RotateZ(box, kShakeAngle, kShakeStep))
        .Append(Tweens::RotateZ(box, -kShakeAngle, kShakeStep * 2))
        .Append(Tweens::RotateZ(box, kShakeAngle / 2, kShakeStep * 1.5f))
        .Append(Tweens::RotateZ(box, 0, kShakeStep))
        .Append(Tweens::Scale(box, kOpenScale, kSettleTime)->SetEase(Ease::OutBack).shared_from_this());
    // Ties the whole sequence to the box, which is how the Kill in Rest finds it.
    open->SetTarget(box);
}

void GiftAnimator::Rest() {
    Node* box = GetNode();
    // Kill before the reset, or a tween still running would overwrite the restored values at its
    // next step.
    Tweens::Kill(box);
    box->localScale = {1, 1, 1};
    box->localRotationZ = 0;
}

void GiftEffect::Play() {
    Rest();
    Node* node = GetNode();
    if (Style == Kind::Light) {
        Image* glow = node->GetComponent<Image>();
        if (!glow) return;
        node->localScale = {kLightFrom, kLightFrom, 1};
        auto swell = Tweens::Sequence();
        // Fade, growth and turn start together; the fade-out is inserted at its own time. The glow
        // ends invisible but still enlarged and turned, which the next Rest puts right.
        swell->Append(Tweens::Fade(glow, 1.0f, kLightIn))
            .Join(Tweens::Scale(node, kLightTo, kLightSwell)->SetEase(Ease::OutCubic).shared_from_this())
            .Join(Tweens::RotateZ(node, kLightTurn, kLightOutAt + kLightOut, RotateMode::FastBeyond360)
                      ->SetEase(Ease::Linear)
                      .shared_from_this())
            .Insert(kLightOutAt, Tweens::Fade(glow, 0.0f, kLightOut));
        swell->SetTarget(node);
        return;
    }
    if (auto* sparks = node->GetComponent<ParticleEmitter>()) sparks->Play();
    const auto count = static_cast<float>(node->ChildCount());
    for (std::size_t i = 0; i < node->ChildCount(); ++i) {
        Node* sparkle = node->Child(i);
        Image* picture = sparkle->GetComponent<Image>();
        // Round the box, every other one a little further and a little later.
        const float angle = (static_cast<float>(i) / count) * 2 * kPi + kPi / 8;
        // With eight sparkles, number 0 leaves at 22.5 degrees and flies 195 units, number 1 at
        // 67.5 degrees and flies 150.
        const float radius = kSparkleRadius + (i % 2 == 0 ? kSparkleSpread : 0.0f);
        const Vec3 to{std::cos(angle) * radius, std::sin(angle) * radius, 0};
        const float delay = i % 2 == 0 ? 0.0f : 0.06f;
        // The last flight left the sparkle out on the ring, small and transparent, so place, size
        // and alpha are all set anew.
        sparkle->anchoredPosition = {};
        sparkle->localScale = {0.3f, 0.3f, 1};
        if (picture) picture->SetAlpha(1);
        sparkle->SetActive(true);
        const NodeRef ref(sparkle);
        auto fly = Tweens::Sequence();
        // Insert counts from the start of the sequence, so each inserted tween adds the delay
        // itself to keep in step with the appended move. The sparkle grows for 0.3 s, then shrinks
        // and fades for the other 0.3 s; a late one ends at 0.66 s.
        fly->AppendInterval(delay)
            .Append(
                Tweens::LocalMove(sparkle, to, kSparkleFlight)->SetEase(Ease::OutCubic).shared_from_this())
            .Insert(delay, Tweens::Scale(sparkle, 1.0f, kSparkleFadeAt))
            .Insert(delay + kSparkleFadeAt, Tweens::Scale(sparkle, 0.2f, kSparkleFlight - kSparkleFadeAt))
            .Insert(delay, Tweens::RotateZ(sparkle, 180, kSparkleFlight, RotateMode::FastBeyond360));
        if (picture)
            fly->Insert(delay + kSparkleFadeAt, Tweens::Fade(picture, 0.0f, kSparkleFlight - kSparkleFadeAt));
        // Switching the sparkle off at the end of its flight is what lets IsPlaying turn false.
        // The callback holds a NodeRef because the node may be gone by then.
        fly->AppendCallback([ref] {
            if (Node* n = ref.Get()) n->SetActive(false);
        });
        // The target is the burst node, not the sparkle, so one Kill in Rest stops every flight.
        fly->SetTarget(node);
    }
}

void GiftEffect::Rest() {
    Node* node = GetNode();
    Tweens::Kill(node);
    if (Style == Kind::Light) {
        node->localScale = {1, 1, 1};
        node->localRotationZ = 0;
        if (Image* glow = node->GetComponent<Image>()) glow->SetAlpha(0);
        return;
    }
    if (auto* sparks = node->GetComponent<ParticleEmitter>()) sparks->Clear();
    for (std::size_t i = 0; i < node->ChildCount(); ++i) {
        Node* sparkle = node->Child(i);
        Tweens::Kill(sparkle);
        // Done here as well as in the flight's last callback, because a flight that was cut short
        // does not get that far.
        sparkle->SetActive(false);
    }
}

bool GiftEffect::IsPlaying() const {
    Node* node = GetNode();
    if (Style == Kind::Light) {
        const Image* glow = node->GetComponent<Image>();
        // No flag is kept: the glow counts as playing while any of it is visible.
        return glow && glow->Alpha() > 0;
    }
    // The emitter's sparks and the tweened sparkles end independently, so the burst is over only
    // when both are done.
    if (const auto* sparks = node->GetComponent<ParticleEmitter>(); sparks && sparks->IsAlive()) return true;
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
        if (node->Child(i)->ActiveSelf()) return true;
    return false;
}

} // namespace pv
