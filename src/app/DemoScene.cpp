/*
 * Puts the demo together from shapes and a click sound computed in code: a canvas with tiles, a
 * dial, a button with its toast, and the scroll lists. RegisterDemoScene draws the shapes into the
 * atlas and registers Build as the scene's builder. Children made later lie over earlier ones, so
 * the order in Build matters. DemoController, on the canvas root, then handles the clicks, the
 * toast, the percentage read from the dial's fill, and the back key.
 */
#include "app/DemoScene.h"

#include "app/DemoLists.h"
#include "economy/DataManager.h"

#include "engine/base/Random.h"
#include "engine/render/Font.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "platform/AudioDevice.h"
#include "platform/HostFacilities.h"
#include "ui/FrameRateShow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pv {
namespace {

Color Hex(unsigned rgb, float alpha = 1) {
    Color c = Color::Rgba8((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    c.a = alpha;
    return c;
}

// A white picture whose alpha is the coverage of a rounded rectangle (a disc when the radius is half
// the size), with a soft one-pixel edge.
RgbaImage RoundedSquare(int size, float radius) {
    RgbaImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size) * 4u)};
    const float half = static_cast<float>(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // How far the pixel's centre lies beyond the inner square on whose corners the arcs
            // are centred; abs folds the four corners into one. At size 96 and radius 30 that
            // square reaches 18 from the middle, so x = 95 gives 47.5 - 18 = 29.5.
            const float px = std::abs(static_cast<float>(x) + 0.5f - half) - (half - radius);
            const float py = std::abs(static_cast<float>(y) + 0.5f - half) - (half - radius);
            const float outside =
                std::hypot(std::max(px, 0.0f), std::max(py, 0.0f)) + std::min(std::max(px, py), 0.0f);
            // Fades over one pixel, with 0.5 right on the outline. On the middle row x = 95 gives
            // 30 - 29.5 + 0.5 = 1; in the very corner the distance is about 41.7 and the result is
            // cut to 0.
            const float coverage = std::clamp(radius - outside + 0.5f, 0.0f, 1.0f);
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                             static_cast<std::size_t>(x)) *
                                            4u];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    return image;
}

Node* Place(const char* name, Node* parent, Vec2 position, Vec2 size) {
    Node* node = Node::Create(name, parent);
    node->anchoredPosition = position;
    node->sizeDelta = size;
    return node;
}

Image* Paint(Node* node, const std::shared_ptr<const Sprite>& sprite, Color color, bool sliced = true) {
    auto* image = node->AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetColor(color);
    // Slicing keeps the corners of the rounded picture at their own size; the discs are painted
    // with `sliced` off and drawn whole.
    if (sliced && sprite) image->SetType(Image::Type::Sliced);
    return image;
}

Text* Label(Node* parent, const std::shared_ptr<Font>& font, int size, const std::string& text, Color color,
            TextAnchor align = TextAnchor::MiddleCenter) {
    Node* node = Node::Create("Label", parent);
    node->StretchToParent();
    auto* label = node->AddComponent<Text>();
    label->SetFont(font);
    label->SetFontSize(size);
    label->SetAlignment(align);
    label->SetColor(color);
    label->SetText(text);
    label->SetRaycastTarget(false);
    return label;
}

// A short wooden "tock": a falling tone with a fast decay, as a 16-bit mono WAV file.
std::vector<std::uint8_t> ClickWav() {
    constexpr unsigned kRate = 22050, kSamples = kRate / 16;
    std::vector<std::uint8_t> wav;
    wav.reserve(44 + kSamples * 2);
    // WAV numbers are little-endian: 22050, or 0x5622, goes out in four bytes as 22 56 00 00.
    auto put = [&wav](unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    };
    auto tag = [&wav](const char* text) {
        for (; *text; ++text)
            wav.push_back(static_cast<std::uint8_t>(*text));
    };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36 bytes of header, then
    // 1378 * 2 = 2756 of samples.
    put(36 + kSamples * 2, 4);
    tag("WAVEfmt ");
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    tag("data");
    put(kSamples * 2, 4);
    double phase = 0;
    for (unsigned i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The tone falls from 900 Hz to 400 Hz over the sixteenth of a second. Adding up the phase
        // step by step keeps the wave unbroken while the pitch changes.
        phase += 2 * 3.14159265358979 * (900 - 500 * t * 16) / kRate;
        // The peak of 12000 is well inside 16 bits, and the decay brings it down to about 2% by
        // the end, exp(-3.75), so little is left to cut off.
        const double sample = std::sin(phase) * std::exp(-t * 60) * 12000;
        // Going through int keeps the sign, and the mask leaves the low 16 bits: -1 is written as
        // 0xFFFF.
        put(static_cast<unsigned>(static_cast<int>(sample)) & 0xFFFF, 2);
    }
    return wav;
}

// Tile faces by the power of two they show, as the board colours them.
Color TileColor(int exponent) {
    static const unsigned palette[] = {0xF7E9D7, 0xF6D7A7, 0xF4B183, 0xF28C6A, 0xEE6C63, 0xE84A5F,
                                       0xC2427A, 0x9C4F96, 0x7468B0, 0x4F86C6, 0x3FA7B8, 0x46B88F};
    // Exponents start at 1, which takes the first colour; 13 would take it again. An exponent of 0
    // would index before the table.
    return Hex(palette[(exponent - 1) % 12]);
}

// The scene's own behaviour: the toast after a click, the back key, and the fill percentage.
class DemoController : public Component {
public:
    DemoController(HostFacilities& host, AudioDevice& audio, CanvasGroup* toast, Text* toastText, Image* fill,
                   Text* fillText)
        : m_host(host), m_toast(toast), m_toastText(toastText), m_fill(fill), m_fillText(fillText) {
        m_click = audio.CreatePlayer(AudioPlayerRole::Effect);
        m_click->SetClip(audio.LoadClip("click", ClickWav()));
    }

    void Click() { m_click->Play(); }

    void ShowToast() {
        Click();
        ++m_clicks;
        m_toastText->SetText(
            m_clicks == 1
                ? std::string("Clicked once  <color=#FFC83D>点击了一次</color>")
                : fmt::format("Clicked {} times  <color=#FFC83D>点击了{}次</color>", m_clicks, m_clicks));
        // A press may come while an earlier toast is still showing. The fades are tied to the
        // CanvasGroup and the pop to its node, so both targets are cleared before new tweens
        // begin.
        Tweens::Kill(m_toast);
        Tweens::Kill(m_toast->GetNode());
        m_toast->GetNode()->localScale = {0.85f, 0.85f, 1};
        auto pop = Tweens::Scale(m_toast->GetNode(), 1.0f, 0.25f);
        pop->SetEase(Ease::OutBack);
        auto show = Tweens::Sequence();
        show->Append(Tweens::Fade(m_toast, 1.0f, 0.18f))
            .Join(pop)
            .AppendInterval(1.4f)
            .Append(Tweens::Fade(m_toast, 0.0f, 0.35f));
        // Ties the whole sequence to the CanvasGroup, so that Kill(m_toast), here and in Update,
        // can stop it.
        show->SetTarget(m_toast);
    }

    void Update() override {
        const int percent = static_cast<int>(std::lround(m_fill->FillAmount() * 100));
        // The text is written only when the rounded number changes; m_shownPercent starts at -1,
        // so the first frame writes it.
        if (percent != m_shownPercent) m_fillText->SetText(fmt::format("{}%", percent));
        m_shownPercent = percent;
        if (!Engine::Current().GetInput().BackKeyDown()) return;
        // The back key closes what is open first; with nothing open it leaves the demo.
        if (m_toast->Alpha() > 0) {
            // A fade still running would raise the alpha again after it is set to 0.
            Tweens::Kill(m_toast);
            Tweens::Kill(m_toast->GetNode());
            m_toast->SetAlpha(0);
            return;
        }
        m_host.Quit();
    }

private:
    HostFacilities& m_host;
    CanvasGroup* m_toast;
    Text* m_toastText;
    Image* m_fill;
    Text* m_fillText;
    std::unique_ptr<AudioPlayer> m_click;
    int m_clicks = 0;
    int m_shownPercent = -1;
};

struct DemoSprites {
    std::shared_ptr<const Sprite> rounded;
    std::shared_ptr<const Sprite> disc;
};

void BuildTiles(Node* canvas, const DemoSceneAssets& assets, const DemoSprites& sprites) {
    constexpr int kTiles = 5;
    constexpr float kSize = 176, kGap = 24;
    for (int i = 0; i < kTiles; ++i) {
        const int exponent = assets.random.Range(1, 12);
        // Centres the row on 0: five tiles 200 apart stand at -400, -200, 0, 200 and 400.
        const float x = (static_cast<float>(i) - (kTiles - 1) / 2.0f) * (kSize + kGap);
        Node* tile = Place("Tile", canvas, {x, 470}, {kSize, kSize});
        Paint(tile, sprites.rounded, TileColor(exponent));
        // Longer numbers get smaller type: exponent 7 gives 128 at size 62, exponent 10 gives 1024
        // at size 50. The two palest tiles, 2 and 4, take dark ink.
        const int value = 1 << exponent;
        Label(tile, assets.font,
              value >= 1000  ? 50
              : value >= 100 ? 62
                             : 76,
              std::to_string(value), exponent <= 2 ? Hex(0x5B4636) : Hex(0xFFFFFF));
        // Each tile comes in from above or from a side, overshoots its place a little and settles.
        const int side = assets.random.Range(0, 3);
        const Vec2 from = side == 0 ? Vec2{x, 1250}
                                    : Vec2{side == 1 ? -900.0f : 900.0f, assets.random.Range(200.0f, 800.0f)};
        // From turns the tween round: it starts at `from` and ends at the place set above. Delays
        // grow by 0.09 s a tile, from 0.1 to 0.46 s.
        Tweens::AnchorPos(tile, from, 0.75f)
            ->From()
            .SetEase(Ease::OutBack)
            .SetDelay(0.1f + 0.09f * static_cast<float>(i));
    }
}

void Build(Scene&, const DemoSceneAssets& assets, const DemoSprites& sprites) {
    Node* root = Node::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetScaleMode(CanvasScaleMode::Fit);

    Node* background = Node::Create("Background", root);
    background->StretchToParent();
    background->AddComponent<Image>()->SetColor(Hex(0x2A1E3F));

    Node* title = Place("Title", root, {0, 790}, {1040, 130});
    Label(title, assets.font, 96, "Plumvale <color=#FFC83D>李谷</color>", Hex(0xFFFFFF));
    Node* subtitle = Place("Subtitle", root, {0, 680}, {1040, 70});
    Label(subtitle, assets.font, 42, "Merge equal tiles  <color=#9FE3C1>合并相同的方块</color>",
          Hex(0xD9C8F0));

    // How smoothly the toolkit draws all this, once a second.
    Node* rate = Place("FrameRate", root, {0, 905}, {600, 40});
    rate->AddComponent<FrameRateShow>()->text = Label(rate, assets.font, 30, "", Hex(0x9F8FC0));

    BuildTiles(root, assets, sprites);

    // A radial fill sweeping round and back, over a dim track.
    Node* dial = Place("Dial", root, {-250, 180}, {280, 280});
    Paint(dial, sprites.disc, Hex(0x3E2F5B), false);
    Node* sweep = Place("Sweep", dial, {0, 0}, {280, 280});
    Image* fill = Paint(sweep, sprites.disc, Hex(0x7BD88F), false);
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Radial360);
    fill->SetFillOrigin(static_cast<int>(Image::Origin360::Top));
    fill->SetFillClockwise(true);
    fill->SetFillAmount(0);
    // Painted in the background's colour, it turns the discs into a ring (280 - 190) / 2 = 45
    // wide.
    Node* hole = Place("Hole", dial, {0, 0}, {190, 190});
    Paint(hole, sprites.disc, Hex(0x2A1E3F), false);
    Text* percent = Label(hole, assets.font, 56, "0%", Hex(0xFFFFFF));
    // Runs without end, 2.4 s each way; DemoController::Update reads the same fill for the
    // percentage in the middle.
    Tweens::FillAmount(fill, 1.0f, 2.4f)->SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    // The button and its toast.
    Node* buttonNode = Place("Button", root, {250, 180}, {440, 150});
    Paint(buttonNode, sprites.rounded, Hex(0xFF7A59));
    auto* button = buttonNode->AddComponent<Button>();
    Label(buttonNode, assets.font, 54, "Tap me  点我", Hex(0xFFFFFF));

    Node* toastNode = Place("Toast", root, {0, -880}, {760, 110});
    Paint(toastNode, sprites.rounded, Hex(0x000000, 0.8f));
    auto* toast = toastNode->AddComponent<CanvasGroup>();
    // Hidden by alpha alone, which is also what Update tests to know whether a toast is open.
    toast->SetAlpha(0);
    toast->SetBlocksRaycasts(false); // a toast never takes a touch meant for what lies below
    Text* toastText = Label(toastNode, assets.font, 44, "", Hex(0xFFFFFF));

    auto* controller =
        root->AddComponent<DemoController>(assets.host, assets.audio, toast, toastText, fill, percent);
    button->onClick.AddListener([controller] { controller->ShowToast(); });

    // The lists draw with the game's own pictures, which the catalogue hands out; the toast stays on
    // top of them.
    Node::Create("DataManager")->AddComponent<DataManager>();
    BuildDemoLists(root, assets.font, {0, -490}, [controller] { controller->Click(); });
    // Has to follow BuildDemoLists, whose panel would otherwise be the later child and cover the
    // toast.
    toastNode->SetAsLastSibling();
}

} // namespace

void RegisterDemoScene(SceneManager& scenes, const DemoSceneAssets& assets) {
    // Pictures are drawn once and packed into the atlas, so the whole scene batches into few draws.
    DemoSprites sprites;
    // The 34-pixel borders hold the whole 30-pixel corner with its soft edge, leaving 96 - 68 = 28
    // pixels in the middle to stretch.
    sprites.rounded = assets.atlas.Add("demo/rounded", RoundedSquare(96, 30), SpriteBorder{34, 34, 34, 34});
    sprites.disc = assets.atlas.Add("demo/disc", RoundedSquare(256, 128));
    // The builder keeps its own copies of the assets and sprites, since the local `sprites` is
    // gone once this function returns.
    scenes.Register(kDemoScene, [assets, sprites](Scene& scene) { Build(scene, assets, sprites); });
}

} // namespace pv
