#include "shell/ShellScenes.h"

#include "audio/AudioManager.h"
#include "core/RoundedImage.h"
#include "economy/DataManager.h"
#include "engine/render/Font.h"
#include "engine/res/Templates.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/GameManager.h"
#include "shell/GameSceneManager.h"
#include "shell/LoadPanel.h"
#include "shell/MessagePanel.h"
#include "text/LocalizationKeys.h"
#include "ui/ScreenAdaptate.h"
#include "ui/ViewBuilder.h"

namespace pv {
namespace {

// The loading screen's layout, in canvas units of the 1080 x 1920 portrait.
constexpr Color kBackdrop = Color::Rgba8(0x5B, 0x2A, 0x4E); // plum, until the picture is drawn over it
constexpr Color kTitleColor = Color::Rgba8(0xFF, 0xF4, 0xE2);
constexpr Color kTrackColor = Color::Rgba8(0x1C, 0x10, 0x1A, 0x99);
constexpr Color kBarColor = Color::Rgba8(0xF5, 0xB9, 0x4A);
constexpr Vec2 kTitlePosition{0, 260};
constexpr Vec2 kTitleSize{900, 200};
constexpr int kTitleFontSize = 120;
constexpr Vec2 kTrackPosition{0, -620};
constexpr Vec2 kLoadingTextPosition{0, -540};
constexpr Vec2 kLoadingTextSize{760, 70};
constexpr int kLoadingFontSize = 44;
constexpr Vec2 kTrackSize{760, 56};
constexpr float kTrackInset = 8.0f;
constexpr float kTrackRadius = 28.0f;
constexpr int kBackdropSortingOrder = -1;

void BuildLoading(Scene&, const ShellAssets& assets) {
    Node* managerNode = Node::Create("GameManager");
    managerNode->AddComponent<GameManager>(&assets.host);
    // The catalogue and the sound players are made with the first scene and kept for the run.
    if (!DataManager::Instance()) Node::Create("DataManager")->AddComponent<DataManager>();
    if (!AudioManager::Instance()) Node::Create("AudioManager")->AddComponent<AudioManager>();

    Node* root = Node::Create("LoadPanel");
    // The title and the bar always show whole, with the window's spare room beside or above them.
    root->AddComponent<Canvas>()->SetScaleMode(CanvasScaleMode::Fit);
    auto* panel = root->AddComponent<LoadPanel>();

    // The picture behind them covers the whole window whatever its shape: a canvas of its own,
    // drawn first, whose ScreenAdaptate follows the side that leaves no bars.
    Node* backdrop = Node::Create("LoadBackground");
    backdrop->AddComponent<Canvas>()->SetSortingOrder(kBackdropSortingOrder);
    backdrop->AddComponent<ScreenAdaptate>();
    Node* backgroundNode = Node::Create("ThemeBackground", backdrop);
    backgroundNode->StretchToParent();
    auto* background = backgroundNode->AddComponent<Image>();
    background->SetColor(kBackdrop);
    background->SetRaycastTarget(false);

    auto* title = ViewBuilder::Place("Title", root, kTitlePosition, kTitleSize)->AddComponent<Text>();
    title->SetFont(assets.font);
    title->SetFontSize(kTitleFontSize);
    title->SetColor(kTitleColor);
    title->SetAlignment(TextAnchor::MiddleCenter);
    title->SetRaycastTarget(false);
    title->SetText("Plumvale");

    // Filled on its first frame, after the panel's own has chosen the language.
    ViewBuilder::Localized(
        ViewBuilder::Label("LoadingText",
                           ViewBuilder::Place("Loading", root, kLoadingTextPosition, kLoadingTextSize),
                           assets.font, kLoadingFontSize, "", kTitleColor),
        LocalizationKeys::Loading);

    Node* trackNode = ViewBuilder::Place("Slider", root, kTrackPosition, kTrackSize);
    auto* track = trackNode->AddComponent<RoundedImage>();
    track->SetColor(kTrackColor);
    track->SetCornerRadius(kTrackRadius);
    track->SetRaycastTarget(false);

    Node* barNode = Node::Create("SliderImage", trackNode);
    barNode->StretchToParent();
    barNode->sizeDelta = {-2 * kTrackInset, -2 * kTrackInset};
    auto* bar = barNode->AddComponent<Image>();
    bar->SetColor(kBarColor);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillOrigin(static_cast<int>(Image::OriginHorizontal::Left));
    bar->SetFillAmount(0);
    bar->SetRaycastTarget(false);

    panel->SliderImage = bar;
    panel->ThemeBackground = background;
}

} // namespace

void RegisterShellScenes(SceneManager& scenes, Templates& templates, const ShellAssets& assets) {
    scenes.Register(GameSceneManager::LoadingScene, [assets](Scene& scene) { BuildLoading(scene, assets); });
    MessagePanel::Register(templates, assets.font);
}

} // namespace pv
