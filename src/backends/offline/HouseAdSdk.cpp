/*
 * Simulates an advertisement network inside the game: loads that finish after a delay, full-screen
 * creatives with a countdown, and the callbacks that report them. Each ad unit goes from Idle to
 * Loading to Ready, and a show puts it back to Idle and fills m_show, which exists only while a
 * creative is up. A component on a kept node calls Tick every frame; Tick settles due loads,
 * grants the reward and refreshes the overlay. Posted calls, buttons and the back key reach the
 * SDK through a weak_ptr to m_self, so they do nothing once it is gone. Initialize must have been
 * answered before a load is accepted.
 */
#include "backends/offline/HouseAdSdk.h"

#include "engine/base/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/res/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/ScreenCover.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace pv {
namespace {

constexpr Logger kLog{"HouseAdSdk"};
// Slack in seconds for comparing clock times, so a rounding error cannot hold a countdown or a
// load back for one more frame.
constexpr double kEpsilon = 1e-6;

// The English texts, for a run without a localization table.
std::string EnglishText(std::string_view key) {
    // The views point at string constants, so they stay valid for the whole run. A key missing
    // here comes back as its own text.
    static const std::map<std::string_view, std::string_view> texts{
        {HouseAdSdk::kBadge, "Ad"},
        {HouseAdSdk::kCloseIn, "Close in {0}"},
        {HouseAdSdk::kRewardIn, "Reward in {0}"},
        {HouseAdSdk::kRewarded, "Reward earned!"},
        {HouseAdSdk::kSkip, "Skip"},
        {HouseAdSdk::kPlayNow, "Play free now"},
        {HouseAdSdk::kTitles[0], "Collect every tile set in Plumvale!"},
        {HouseAdSdk::kTitles[1], "Merge your way past 2048!"},
        {HouseAdSdk::kTitles[2], "Calm backgrounds for every mood"},
        {HouseAdSdk::kTitles[3], "Daily gifts and a lucky wheel await"},
    };
    const auto it = texts.find(key);
    return it == texts.end() ? std::string(key) : std::string(it->second);
}

// Replaces the first {0} only: "Close in {0}" with 3 gives "Close in 3". A translation without the
// placeholder is shown unchanged.
std::string WithNumber(std::string text, int number) {
    const auto at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
    return text;
}

const char* FormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::Banner:
        return "banner";
    }
    return "interstitial";
}

// Drives the SDK's loads and countdowns once a frame, for as long as both exist.
class HouseAdClock final : public Component {
public:
    explicit HouseAdClock(std::weak_ptr<HouseAdSdk*> sdk) : m_sdk(std::move(sdk)) {}
    void Update() override {
        if (auto sdk = m_sdk.lock()) (*sdk)->Tick();
    }

private:
    std::weak_ptr<HouseAdSdk*> m_sdk;
};

Node* Place(const char* name, Node* parent, Vec2 position, Vec2 size) {
    Node* node = Node::Create(name, parent);
    node->anchoredPosition = position;
    node->sizeDelta = size;
    return node;
}

// Without a sprite the image stays a plain area of `color`; with one, `color` tints the picture.
Image* Fill(Node* node, Color color, bool raycast, std::shared_ptr<const Sprite> sprite = nullptr) {
    auto* image = node->AddComponent<Image>();
    if (sprite) {
        image->SetSprite(std::move(sprite));
        image->SetType(Image::Type::Sliced);
    }
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

// The interface picture `name` with its nine-slice border from Textures/UI/NineSlice, or null.
std::shared_ptr<const Sprite> SlicedPicture(Resources* resources, const nlohmann::json& borders,
                                            const std::string& name) {
    const std::string key = "Textures/UI/" + name;
    TextureHandle texture = resources ? resources->LoadTexture(key) : nullptr;
    // A null result is an expected answer: Fill then draws a flat colour instead.
    if (!texture) return nullptr;
    Sprite sprite = *Sprite::FromTexture(std::move(texture), key);
    const auto border = borders.find(name);
    // The table is a resource: an edge that is not a number of 0 or more leaves the picture unsliced.
    const auto edge = [&border](const char* side) -> std::optional<float> {
        const auto it = border->find(side);
        if (it == border->end() || !it->is_number()) return std::nullopt;
        const double value = it->get<double>();
        // Written as a negated range test so that a value which fails every comparison is refused
        // too.
        if (!(value >= 0 && value <= 4096)) return std::nullopt;
        return static_cast<float>(value);
    };
    // `edge` reads through `border`, so it may run only after this check. The border is taken with
    // all four edges or not at all.
    if (border != borders.end() && border->is_object()) {
        const auto left = edge("left"), bottom = edge("bottom"), right = edge("right"), top = edge("top");
        if (left && bottom && right && top) sprite.border = {*left, *bottom, *right, *top};
    }
    return std::make_shared<const Sprite>(std::move(sprite));
}

// The label fills its parent, so the parent's place and size decide where the text stands. It
// takes no taps, which leaves them to the button or picture it lies on.
Text* Label(const char* name, Node* parent, const std::shared_ptr<Font>& font, int size, std::string text,
            bool wrap = false) {
    Node* node = Node::Create(name, parent);
    node->StretchToParent();
    auto* label = node->AddComponent<Text>();
    label->SetRaycastTarget(false);
    label->SetFont(font);
    label->SetFontSize(size);
    label->SetAlignment(TextAnchor::MiddleCenter);
    label->SetHorizontalOverflow(wrap ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
    label->SetColor(Color::Rgba8(0xFF, 0xFF, 0xFF));
    label->SetText(std::move(text));
    return label;
}

} // namespace

// m_random takes its seed from m_options, because `options` has been moved from by then; m_options
// must therefore stay declared before m_random.
HouseAdSdk::HouseAdSdk(Engine& engine, HouseAdOptions options)
    : m_engine(engine), m_options(std::move(options)), m_random(m_options.seed),
      m_self(std::make_shared<HouseAdSdk*>(this)) {
    // A fill that is not finite becomes 1, and others are brought into range: 1.7 gives 1 and -0.2
    // gives 0.
    m_options.fill = std::clamp(std::isfinite(m_options.fill) ? m_options.fill : 1.0, 0.0, 1.0);
    // The negated test catches NaN as well as negative times; both mean a load that is due at the
    // next Tick.
    if (!(m_options.loadSeconds >= 0)) m_options.loadSeconds = 0;
}

// The engine may be gone already: its scene objects find the SDK gone through the shared pointer.
HouseAdSdk::~HouseAdSdk() = default;

void HouseAdSdk::SetCallbacks(AdMediationCallbacks callbacks) {
    m_callbacks = std::move(callbacks);
}

double HouseAdSdk::Now() const {
    return m_engine.GetClock().RealTime();
}

std::string HouseAdSdk::Text(std::string_view key) const {
    // The caller's lookup goes first, and the English table answers only when there is no lookup
    // or it has no text for the key.
    if (m_options.text)
        if (auto text = m_options.text(key)) return *text;
    return EnglishText(key);
}

void HouseAdSdk::Post(std::function<void(HouseAdSdk&)> deliver) {
    m_engine.Queue().Post([weak = std::weak_ptr<HouseAdSdk*>(m_self), deliver = std::move(deliver)] {
        if (auto sdk = weak.lock()) deliver(**sdk);
    });
}

// Called before loads and shows as well as at start, because this node's component is what calls
// Tick here; without it no load would fall due and no countdown would move.
void HouseAdSdk::EnsureClockObject() {
    if (m_clockNode) return;
    Node* node = Node::Create("HouseAdSdk");
    node->DontDestroyOnLoad();
    node->AddComponent<HouseAdClock>(std::weak_ptr<HouseAdSdk*>(m_self));
    m_clockNode = node;
}

void HouseAdSdk::Initialize(const std::string& /*sdkKey*/, std::function<void()> initialized) {
    EnsureClockObject();
    // Only the first call is answered; a repeated one, before or after the answer, returns without
    // using its callback.
    if (m_initialized || m_initializing) return;
    m_initializing = true;
    // m_initialized turns true in the posted call, just before the callback runs, so the callback
    // can already start loads while one made earlier is refused.
    Post([initialized = std::move(initialized)](HouseAdSdk& sdk) {
        sdk.m_initializing = false;
        sdk.m_initialized = true;
        kLog.Debug("initialised: house advertisements, fill {:.0f} %, loads of {} s",
                   sdk.m_options.fill * 100, sdk.m_options.loadSeconds);
        if (initialized) initialized();
    });
}

AdInfo HouseAdSdk::InfoOf(const std::string& adUnitId, const std::string& placement) const {
    return AdInfo{adUnitId, kNetworkName, placement, 0.0};
}

// --- loads ----------------------------------------------------------------------------------------

void HouseAdSdk::Load(AdFormat format, const std::string& adUnitId) {
    if (!m_initialized) {
        kLog.Debug("{} load refused: not initialised", FormatName(format));
        return;
    }
    EnsureClockObject();
    Unit& unit = m_units[adUnitId];
    unit.format = format;
    // A load already under way, or an advertisement waiting to be shown, is not asked again.
    if (unit.state != UnitState::Idle) return;
    unit.state = UnitState::Loading;
    // Tick compares this with the real-time clock: a load asked for at 10.0 s with loadSeconds 1.5
    // is due at 11.5 s.
    unit.due = Now() + m_options.loadSeconds;
    if (m_verbose) kLog.Debug("loading: {}", FormatName(format));
    PrefetchPictures();
}

void HouseAdSdk::PrefetchPictures() {
    // Decoded off the main thread while the advertisement loads, so showing it decodes nothing: the
    // creative of the next show and the interface pictures of the overlay, each into the loader's
    // texture cache. One creative only (2 MiB as a texture): the game loads again after every show,
    // which decodes the one after it.
    Resources* resources = m_options.resources ? m_options.resources : Resources::TryCurrent();
    if (!resources) return;
    // These are the pictures BuildOverlay loads, and m_nextCreative is the one StartShow will
    // take. A picture added to the overlay belongs here too, or the show has to decode it.
    const std::vector<std::string> keys{"Textures/UI/white_rounded", "Textures/UI/button_orange",
                                        "Textures/UI/close", CreativeKey(m_nextCreative)};
    for (const std::string& key : keys)
        resources->LoadTextureAsync(key, nullptr, nullptr);
}

// The pictures count from 0 and the title keys from 1: creative 0 uses house_0 and kTitles[0],
// which is HOUSE_AD_TITLE_1.
std::string HouseAdSdk::CreativeKey(int creative) {
    return "Textures/Ads/house_" + std::to_string(creative);
}

void HouseAdSdk::LoadInterstitial(const std::string& adUnitId) {
    Load(AdFormat::Interstitial, adUnitId);
}

void HouseAdSdk::LoadRewardedAd(const std::string& adUnitId) {
    Load(AdFormat::Rewarded, adUnitId);
}

// Uses find, so asking about an unknown unit adds no entry. The format must match as well: a unit
// loaded as rewarded is not ready as an interstitial.
bool HouseAdSdk::IsReady(const std::string& adUnitId, AdFormat format) const {
    const auto it = m_units.find(adUnitId);
    return m_initialized && it != m_units.end() && it->second.format == format &&
           it->second.state == UnitState::Ready;
}

bool HouseAdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    return IsReady(adUnitId, AdFormat::Interstitial);
}

bool HouseAdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    return IsReady(adUnitId, AdFormat::Rewarded);
}

void HouseAdSdk::CreateBanner(const std::string& adUnitId, BannerPosition /*position*/) {
    // The refusal is posted rather than called here, so the caller has returned from CreateBanner
    // before it hears of it.
    Post([adUnitId](HouseAdSdk& sdk) {
        if (const auto& failed = sdk.m_callbacks.loadFailed) failed(AdFormat::Banner, adUnitId, kNoFill);
    });
}

// --- shows ----------------------------------------------------------------------------------------

void HouseAdSdk::ShowInterstitial(const std::string& adUnitId, const std::string& placement) {
    StartShow(AdFormat::Interstitial, adUnitId, placement);
}

void HouseAdSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
    StartShow(AdFormat::Rewarded, adUnitId, placement);
}

// The order of the checks decides what a failed show costs. A refusal because another creative is
// up, or because nothing is ready, leaves the unit as it was; a simulated display failure comes
// after the unit was set to Idle and uses the advertisement up. Every failure is reported through
// displayFailed.
void HouseAdSdk::StartShow(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    const AdInfo info = InfoOf(adUnitId, placement);
    auto fail = [this, format, info](int code) {
        kLog.Debug("{} not shown (error {})", FormatName(format), code);
        Post([format, info, code](HouseAdSdk& sdk) {
            if (const auto& failed = sdk.m_callbacks.displayFailed) failed(format, info, code);
        });
    };
    if (m_show) return fail(kAlreadyShowing);
    if (!IsReady(adUnitId, format)) return fail(kNotReady);
    // A shown (or failed) advertisement is used up; the game loads the next one.
    m_units[adUnitId].state = UnitState::Idle;
    if (m_options.displayFails) return fail(kDisplayFailed);

    // The -1 stands for no figure on screen yet, which makes the first RefreshOverlay write the
    // label whatever the countdown says.
    m_show = Show{format, adUnitId, placement, Now(), false, -1, m_nextCreative};
    // Moves on only after the show has taken its creative, giving 0, 1, 2, 3 and then 0 again.
    m_nextCreative = (m_nextCreative + 1) % kCreatives;
    EnsureClockObject();
    // Needs m_show to be filled already: the creative, its title and the skip button depend on it.
    BuildOverlay();
    HoldGame(true);
    // Must follow BuildOverlay, which starts with DropOverlay and so clears any back key taker set
    // before it.
    m_engine.GetInput().SetBackKeyTaker([weak = std::weak_ptr<HouseAdSdk*>(m_self)] {
        auto sdk = weak.lock();
        return sdk && (*sdk)->TakeBackKey();
    });
    if (m_verbose) kLog.Debug("showing: {} ({})", FormatName(format), placement);
    Post([format, info](HouseAdSdk& sdk) {
        if (const auto& displayed = sdk.m_callbacks.displayed) displayed(format, info);
    });
}

// Works the state out from the clock at each call and changes nothing, so the overlay, Close and
// outside callers get the same answer.
std::optional<HouseAdSdk::Showing> HouseAdSdk::Current() const {
    if (!m_show) return std::nullopt;
    const double elapsed = Now() - m_show->started;
    Showing showing;
    showing.format = m_show->format;
    showing.placement = m_show->placement;
    showing.rewarded = m_show->rewarded;
    if (m_show->format == AdFormat::Rewarded) {
        // Follows the flag set by Tick, not the time, so the advertisement does not count as
        // finished before its reward is given.
        showing.closable = m_show->rewarded;
        // Rounds up, so a started second counts as a whole one: with 5 s to the reward and 3.2 s
        // gone, 1.8 s are left and 2 is shown. The slack keeps a remainder of 3.0000001 at 3
        // instead of 4.
        showing.secondsLeft =
            m_show->rewarded
                ? 0
                : std::max(0, static_cast<int>(std::ceil(m_options.rewardSeconds - elapsed - kEpsilon)));
    } else {
        const double left = m_options.interstitialCloseSeconds - elapsed;
        // With the default of 3 s, 0.5 s in leaves 2.5 s, shown as 3 and not closable; at 3 s
        // nothing is left and the advertisement may be closed.
        showing.closable = left <= kEpsilon;
        showing.secondsLeft = std::max(0, static_cast<int>(std::ceil(left - kEpsilon)));
    }
    return showing;
}

// Only reports the tap; the creative stays up and its countdown goes on. Format and info are
// copied because the show may be closed before the posted call runs.
void HouseAdSdk::ClickCreative() {
    if (!m_show) return;
    const AdFormat format = m_show->format;
    const AdInfo info = InfoOf(m_show->adUnitId, m_show->placement);
    Post([format, info](HouseAdSdk& sdk) {
        if (const auto& clicked = sdk.m_callbacks.clicked) clicked(format, info);
    });
}

bool HouseAdSdk::Close() {
    const auto showing = Current();
    if (!showing) return false;
    // An interstitial can be left only once its close button shows; a rewarded one at any time,
    // without its reward before the countdown is over.
    if (showing->format == AdFormat::Interstitial && !showing->closable) return false;
    // Copied before the reset below, since the posted notification needs them after m_show is
    // gone.
    const AdFormat format = m_show->format;
    const AdInfo info = InfoOf(m_show->adUnitId, m_show->placement);
    if (format == AdFormat::Rewarded && !m_show->rewarded) kLog.Debug("rewarded advertisement skipped");
    // With m_show empty, the game released and the overlay dropped before hidden is posted, that
    // callback can start another show at once.
    m_show.reset();
    DropOverlay();
    HoldGame(false);
    Post([format, info](HouseAdSdk& sdk) {
        if (const auto& hidden = sdk.m_callbacks.hidden) hidden(format, info);
    });
    return true;
}

void HouseAdSdk::HoldGame(bool hold) {
    // Repeated calls with the same value do nothing, so the engine hears of each change just once.
    if (hold == m_holding) return;
    m_holding = hold;
    // Its own reason: the window's focus coming and going under the creative neither resumes the
    // game nor lets game time run, and a creative closed in a window without focus leaves the game
    // paused for the window's sake.
    m_engine.SetApplicationPaused(Engine::PauseReason::FullScreenAd, hold);
}

// The return value tells whether the key was used. It is true even when Close refuses: one second
// into an interstitial the key is swallowed and the creative stays, while a rewarded advertisement
// closes without its reward.
bool HouseAdSdk::TakeBackKey() {
    if (!m_show) return false;
    // On screen the advertisement owns the back key; it closes it when it may be closed.
    Close();
    return true;
}

void HouseAdSdk::Tick() {
    const double now = Now();
    // Loads that are due; their notifications go through the main-thread queue like every other.
    std::vector<std::pair<std::string, Unit>> done;
    for (auto& [id, unit] : m_units) {
        // Units that are idle or ready are passed over, so a ready advertisement waits without a
        // time limit until it is shown.
        if (unit.state != UnitState::Loading || now + kEpsilon < unit.due) continue;
        // The draw lies from 0 up to but not including 1, so a fill of 1 succeeds every time and a
        // fill of 0 never does. It is made when the load falls due, one for each load, so the seed
        // and the order of loads fix the results.
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(m_random);
        // A load without fill goes back to Idle, which lets the next Load for the unit start over.
        unit.state = draw < m_options.fill ? UnitState::Ready : UnitState::Idle;
        done.emplace_back(id, unit);
    }
    for (const auto& [id, unit] : done) {
        const AdFormat format = unit.format;
        if (unit.state == UnitState::Ready) {
            // The placement is empty because it is only named when the advertisement is shown.
            Post([format, info = InfoOf(id, {})](HouseAdSdk& sdk) {
                if (const auto loaded = sdk.m_callbacks.loaded) loaded(format, info);
            });
        } else {
            if (m_verbose) kLog.Debug("{} load: no fill", FormatName(format));
            Post([format, unitId = id](HouseAdSdk& sdk) {
                if (const auto failed = sdk.m_callbacks.loadFailed) failed(format, unitId, kNoFill);
            });
        }
    }
    if (!m_show) return;
    if (m_show->format == AdFormat::Rewarded && !m_show->rewarded &&
        now - m_show->started + kEpsilon >= m_options.rewardSeconds) {
        // Set before the callback, so the reward is given once per show and a callback that calls
        // Close leaves an advertisement that counts as earned.
        m_show->rewarded = true;
        const AdInfo info = InfoOf(m_show->adUnitId, m_show->placement);
        if (const auto rewarded = m_callbacks.rewarded) rewarded(info, AdReward{"reward", 1});
    }
    // Also safe to reach when the reward callback has just closed the show: Current then gives
    // nothing and the refresh returns.
    RefreshOverlay();
}

// --- the overlay ----------------------------------------------------------------------------------

void HouseAdSdk::BuildOverlay() {
    // Removes what an earlier show may have left, so there is one overlay at most.
    DropOverlay();
    Node* root = Node::Create("HouseAd");
    root->DontDestroyOnLoad();
    auto* canvas = root->AddComponent<Canvas>();
    // The creative and its buttons show whole on any window shape; the backdrop fills the bars.
    canvas->SetScaleMode(CanvasScaleMode::Fit);
    canvas->SetClipsToCanvas(false);
    canvas->SetSortingOrder(kSortingOrder);
    m_overlayNode = root;
    const std::shared_ptr<Font>& font = m_options.font;
    const std::weak_ptr<HouseAdSdk*> weak(m_self);

    // Everything below the advertisement is out of reach while it shows.
    Node* backdrop = Node::Create("Backdrop", root);
    backdrop->StretchToParent();
    backdrop->AddComponent<ScreenCover>();
    Fill(backdrop, Color::Rgba8(0x0B, 0x07, 0x12), true);

    Node* creative = Node::Create("Creative", root);
    creative->StretchToParent();
    auto* picture = creative->AddComponent<Image>();
    picture->SetRaycastTarget(true);
    Resources* resources = m_options.resources ? m_options.resources : Resources::TryCurrent();
    const std::string key = CreativeKey(m_show->creative);
    TextureHandle texture = resources ? resources->LoadTexture(key) : nullptr;
    // Without the picture the creative becomes a flat colour, and the title, the buttons and the
    // tap on it work as usual.
    if (texture) {
        picture->SetSprite(Sprite::FromTexture(std::move(texture), key));
        picture->SetPreserveAspect(true);
    } else {
        picture->SetColor(Color::Rgba8(0x5B, 0x2A, 0x6E));
    }
    creative->AddComponent<Button>()->onClick.AddListener([weak] {
        if (auto sdk = weak.lock()) (*sdk)->ClickCreative();
    });

    // Rounded pills and the game's own orange button where the pictures are there.
    nlohmann::json borders = nlohmann::json::object();
    if (auto text = resources ? resources->LoadText("Textures/UI/NineSlice") : std::nullopt) {
        // Parsing without exceptions gives a discarded value for bad text. That and any other
        // non-object become an empty object, because SlicedPicture looks names up in it.
        borders = nlohmann::json::parse(*text, nullptr, false);
        if (!borders.is_object()) borders = nlohmann::json::object();
    }
    const auto pill = SlicedPicture(resources, borders, "white_rounded");
    const Color shade = Color::Rgba8(0x00, 0x00, 0x00, 0x99);

    // Title and play button are children of the creative and take no taps themselves, so tapping
    // either counts as a tap on the creative.
    Node* title = Place("Title", creative, {0, -600}, {940, 220});
    Label("Text", title, font, 68, Text(kTitles[m_show->creative]), true);
    Node* play = Place("PlayNow", creative, {0, -790}, {600, 150});
    const auto orange = SlicedPicture(resources, borders, "button_orange");
    // White leaves the orange picture its own colours; without the picture the area itself is
    // painted orange.
    Fill(play, orange ? Color::Rgba8(0xFF, 0xFF, 0xFF) : Color::Rgba8(0xF2, 0x9B, 0x38), false, orange);
    Label("Text", play, font, 52, Text(kPlayNow));

    Node* badge = Place("Badge", root, {-454, 888}, {136, 68});
    Fill(badge, shade, false, pill);
    Label("Text", badge, font, 36, Text(kBadge));

    // RefreshOverlay finds the parts by name ("Timer/Text", "Close", "Skip"), so renaming a node
    // here means changing it there too. The label starts empty and is filled at the end of this
    // function.
    Node* timer = Place("Timer", root, {96, 888}, {440, 84});
    Fill(timer, shade, false, pill);
    Label("Text", timer, font, 40, {});

    auto closeButton = [&](const char* name, Vec2 position, Vec2 size) {
        Node* node = Place(name, root, position, size);
        Fill(node, Color::Rgba8(0x00, 0x00, 0x00, 0xB3), true, pill);
        node->AddComponent<Button>()->onClick.AddListener([weak] {
            if (auto sdk = weak.lock()) (*sdk)->Close();
        });
        // Starts hidden; RefreshOverlay alone decides when a button appears.
        node->SetActive(false);
        return node;
    };
    Node* close = closeButton("Close", {452, 888}, {112, 112});
    std::shared_ptr<const Sprite> cross;
    if (TextureHandle icon = resources ? resources->LoadTexture("Textures/UI/close") : nullptr)
        cross = Sprite::FromTexture(std::move(icon), "Textures/UI/close");
    Node* crossNode = Place("Icon", close, {0, 0}, {96, 96});
    if (cross) {
        // The picture is a round button of its own; the square behind it only takes the tap.
        close->GetComponent<Image>()->SetColor(Color::Rgba8(0, 0, 0, 0));
        auto* image = crossNode->AddComponent<Image>();
        image->SetSprite(std::move(cross));
        image->SetPreserveAspect(true);
        image->SetRaycastTarget(false);
    } else {
        Label("Text", crossNode, font, 56, "X");
    }
    // Only a rewarded advertisement has this button. It calls the same Close as the other one,
    // which gives no reward while the countdown runs.
    if (m_show->format == AdFormat::Rewarded) {
        Node* skip = closeButton("Skip", {420, 888}, {176, 84});
        Label("Text", skip, font, 38, Text(kSkip));
    }
    RefreshOverlay();
}

void HouseAdSdk::RefreshOverlay() {
    Node* root = m_overlayNode.Get();
    const auto showing = Current();
    if (!root || !showing || !m_show) return;
    const bool rewarded = showing->format == AdFormat::Rewarded;
    // Labels change only when their figure does: a frame that changes nothing draws nothing new.
    const int figure = showing->closable ? 0 : showing->secondsLeft;
    if (figure != m_show->shownSeconds || (m_show->shownSeconds < 0)) {
        m_show->shownSeconds = figure;
        // pv::Text names the label component, because plain Text inside this class is the member
        // function that looks up a key.
        if (Node* label = root->Find("Timer/Text"))
            if (auto* text = label->GetComponent<pv::Text>())
                text->SetText(showing->closable ? (rewarded ? Text(kRewarded) : std::string())
                                                : WithNumber(Text(rewarded ? kRewardIn : kCloseIn), figure));
        // Once closable, an interstitial has nothing left to count and hides the timer; a rewarded
        // advertisement keeps it to show that the reward is earned.
        if (Node* timer = root->Find("Timer")) timer->SetActive(!showing->closable || rewarded);
    }
    if (Node* close = root->Find("Close"); close && close->ActiveSelf() != showing->closable)
        close->SetActive(showing->closable);
    // The opposite of the close button: skip shows until the reward and close after it, never
    // both. An interstitial has no such node, so nothing happens here.
    if (Node* skip = root->Find("Skip"); skip && skip->ActiveSelf() == showing->closable)
        skip->SetActive(!showing->closable);
}

// May be called with no overlay up. Clearing the back key taker gives the key back to the game, so
// whoever builds an overlay has to set the taker afterwards.
void HouseAdSdk::DropOverlay() {
    if (Node* root = m_overlayNode.Get()) Node::Destroy(root);
    m_overlayNode = NodeRef();
    m_engine.GetInput().SetBackKeyTaker({});
}

} // namespace pv
