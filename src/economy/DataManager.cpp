#include "economy/DataManager.h"

#include "economy/CashTable.h"
#include "economy/PlayerDataModule.h"
#include "engine/base/Log.h"
#include "engine/render/ImageScale.h"
#include "engine/ui/Screen.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace pv {
namespace {

constexpr Logger kLog{"DataManager"};

using Json = nlohmann::json;

// Loaded as soon as the catalogue starts: the music that plays from the first level on.
constexpr std::array<const char*, 1> kPreloadAudio{"bg_music"};

std::optional<float> Number(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

// Each reader answers the reason it refused, or empty when the part is sound.
std::string ReadCardList(const Json& list, TipLevel& out) {
    if (!list.is_array()) return "CardList is not a list of layers";
    for (std::size_t l = 0; l < list.size(); ++l) {
        const Json& layer = list[l];
        if (!layer.is_array()) return fmt::format("CardList[{}] is not a list of tiles", l);
        auto& tiles = out.CardList.emplace_back();
        for (std::size_t t = 0; t < layer.size(); ++t) {
            const Json& tile = layer[t];
            if (!tile.is_array() || tile.size() != 3)
                return fmt::format("CardList[{}][{}] is not [x, y, value]", l, t);
            std::array<float, 3> numbers{};
            for (std::size_t i = 0; i < 3; ++i) {
                const auto n = Number(tile[i]);
                if (!n) return fmt::format("CardList[{}][{}][{}] is not a finite number", l, t, i);
                numbers[i] = *n;
            }
            // A tile shows 2 to the power of its value, and values start at 1.
            if (numbers[2] < 1.0f ||
                numbers[2] >= static_cast<float>(std::numeric_limits<std::int32_t>::max()))
                return fmt::format("CardList[{}][{}] has value {}, not a tile value", l, t, numbers[2]);
            tiles.push_back(numbers);
        }
    }
    return {};
}

std::string ReadPlayStepList(const Json& list, TipLevel& out) {
    if (!list.is_array()) return "PlayStepList is not a list of positions";
    for (std::size_t s = 0; s < list.size(); ++s) {
        const Json& step = list[s];
        if (!step.is_object()) return fmt::format("PlayStepList[{}] is not an object", s);
        const auto x = step.find("X");
        const auto y = step.find("Y");
        const auto fx = x != step.end() ? Number(*x) : std::nullopt;
        const auto fy = y != step.end() ? Number(*y) : std::nullopt;
        if (!fx || !fy) return fmt::format("PlayStepList[{}] needs numbers X and Y", s);
        out.PlayStepList.emplace_back(*fx, *fy);
    }
    return {};
}

} // namespace

// Any error of the JSON library is a malformed script, whichever exception it comes as.
std::optional<TipLevel> TipLevel::FromJson(std::string_view text, std::string* error) try {
    const auto fail = [error](std::string reason) -> std::optional<TipLevel> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return fail("not JSON");
    if (!root.is_object()) return fail("not a JSON object");
    const auto cards = root.find("CardList");
    const auto steps = root.find("PlayStepList");
    if (cards == root.end()) return fail("no CardList");
    if (steps == root.end()) return fail("no PlayStepList");
    TipLevel level;
    if (std::string reason = ReadCardList(*cards, level); !reason.empty()) return fail(std::move(reason));
    if (std::string reason = ReadPlayStepList(*steps, level); !reason.empty()) return fail(std::move(reason));
    return level;
} catch (const Json::exception& e) {
    if (error) *error = fmt::format("not JSON (error {})", e.id);
    return std::nullopt;
}

DataManager* DataManager::Instance() {
    return s_instance.Get();
}

std::string DataManager::CardIconKey(std::int32_t theme, std::int32_t value) {
    return fmt::format("Textures/CardIcon/{}/{}", theme, value);
}

std::string DataManager::PropSpriteKey(std::int32_t Icon) {
    const char* name = "tuihui"; // undo, and whatever kind this build does not know
    switch (Icon) {
    case 1:
        name = "tishi";
        break;
    case 2:
        name = "zhuanhuan";
        break;
    case 3:
        name = "jinbi";
        break;
    default:
        break;
    }
    return fmt::format("Textures/Reward/{}", name);
}

std::string DataManager::BackgroundKey(std::int32_t Index) {
    return fmt::format("Textures/Background/bg_{}.jpg", Index);
}

std::string DataManager::AudioClipKey(std::string_view AudioClipName) {
    return fmt::format("Sounds/{}", AudioClipName);
}

void DataManager::Awake() {
    s_instance = this;
    // Made with the start-up scene and used by every scene after it.
    GetNode()->DontDestroyOnLoad();
}

void DataManager::Start() {
    Resources* resources = Resources::TryCurrent();
    if (!resources) {
        // Loading from nowhere would only blank the pictures already handed in.
        kLog.Error("no resources are set up: tile pictures and music are not loaded");
        return;
    }
    // The music first: the loader works in the order asked, and the music plays from the first level.
    StartCoroutine(LoadAudioClipASync());
    LoadCardIcons(*resources);
    PreloadInterface(*resources);
}

void DataManager::PreloadInterface(Resources& resources) {
    // Without an atlas every picture is its own texture, loaded when asked (tests, tools).
    if (!s_atlas) return;
    if (!m_NineSliceRead) LoadNineSlice(resources);
    const ComponentRef<DataManager> self(this);
    const auto preload = [&](std::string name, std::string key, int longest) {
        ++m_PendingUiSprites;
        resources.LoadImageAsync(
            key,
            [longest](RgbaImage image) {
                return longest > 0 ? ImageScale::ShrinkToFit(image, longest) : image;
            },
            [self, name, key](std::optional<RgbaImage> image) {
                if (DataManager* catalogue = self.Get())
                    catalogue->ReceivePreloaded(name, key, std::move(image));
            });
    };
    for (const std::string& file : resources.List("Textures/UI")) {
        const auto dot = file.rfind('.');
        if (dot == std::string::npos || file.compare(dot, std::string::npos, ".png") != 0) continue;
        std::string name = file.substr(0, dot);
        if (m_UiSprites.count(name)) continue;
        // The darkening over covered tiles is packed at the tiles' own size (GetCardMaskSprite).
        const int longest = name.rfind("mask", 0) == 0 ? kTileFacePixels : 0;
        std::string key = UiSpriteKey(name);
        preload(std::move(name), std::move(key), longest);
    }
    // The reward pictures are found by key (GetPropSprite), not by an interface name.
    for (std::int32_t icon = 0; icon < 4; ++icon)
        preload({}, PropSpriteKey(icon), 0);
}

void DataManager::ReceivePreloaded(const std::string& name, const std::string& key,
                                   std::optional<RgbaImage> image) {
    --m_PendingUiSprites;
    if (image) {
        m_PreloadBatch.push_back({name, key, std::make_shared<const RgbaImage>(std::move(*image))});
    } else if (!name.empty()) {
        // A missing picture is remembered too (the loader has said so once).
        m_UiSprites.emplace(name, nullptr);
    }
    if (m_PendingUiSprites > 0) return;
    PackPreloaded();
    NotePreloadProgress();
}

void DataManager::PackPreloaded() {
    Resources* resources = Resources::TryCurrent();
    std::vector<PreloadedPicture> batch = std::move(m_PreloadBatch);
    m_PreloadBatch.clear();
    if (!resources || !s_atlas) return;
    // Asked for in the meantime (and loaded at once then): those stay.
    batch.erase(std::remove_if(batch.begin(), batch.end(),
                               [this](const PreloadedPicture& p) {
                                   return p.name.empty() ? s_atlas->Find(p.key) != nullptr
                                                         : m_UiSprites.count(p.name) > 0;
                               }),
                batch.end());
    std::vector<TextureAtlas::Picture> pictures;
    for (const PreloadedPicture& p : batch) {
        const auto border = p.name.empty() ? m_NineSlice.end() : m_NineSlice.find(p.name);
        pictures.push_back({p.key, p.image, border != m_NineSlice.end() ? border->second : SpriteBorder{}});
    }
    // All at once: the atlas page grows once for the lot instead of every few pictures. Their pixels
    // follow over the next frames (the atlas's steps); the game scene waits for the last of them.
    const auto packed = s_atlas->AddAll(pictures);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // No room in a page: the picture gets a texture of its own.
        auto sprite =
            packed[i] ? packed[i] : PackSprite(*resources, batch[i].key, *batch[i].image, pictures[i].border);
        if (!batch[i].name.empty()) m_UiSprites.emplace(batch[i].name, std::move(sprite));
    }
    m_WritingPreloaded = true;
    s_atlas->WhenWritten([self = ComponentRef<DataManager>(this)] {
        DataManager* catalogue = self.Get();
        if (!catalogue) return;
        catalogue->m_WritingPreloaded = false;
        catalogue->NotePreloadProgress();
    });
}

void DataManager::Prefetch(const std::vector<std::string>& keys, int longest) {
    Resources* resources = Resources::TryCurrent();
    if (!resources || !s_atlas) return;
    const ComponentRef<DataManager> self(this);
    for (const std::string& key : keys) {
        if (s_atlas->Find(key) ||
            std::find(m_Prefetching.begin(), m_Prefetching.end(), key) != m_Prefetching.end())
            continue;
        m_Prefetching.push_back(key);
        resources->LoadImageAsync(
            key,
            [longest](RgbaImage image) {
                return longest > 0 ? ImageScale::ShrinkToFit(image, longest) : image;
            },
            [self, key](std::optional<RgbaImage> image) {
                DataManager* catalogue = self.Get();
                if (!catalogue) return;
                auto& waiting = catalogue->m_Prefetching;
                waiting.erase(std::remove(waiting.begin(), waiting.end(), key), waiting.end());
                if (image && s_atlas && !s_atlas->Find(key)) s_atlas->Add(key, *image);
                catalogue->NotePreloadProgress();
            });
    }
}

bool DataManager::Preloaded() const {
    if (m_PendingUiSprites > 0 || m_WritingPreloaded || !m_Prefetching.empty() ||
        !m_PendingBackgrounds.empty())
        return false;
    return !m_PendingThemes.count(PlayerDataModule::Instance().CurrentTheme());
}

void DataManager::WhenPreloaded(std::function<void()> done) {
    if (!done) return;
    if (Preloaded()) {
        done();
        return;
    }
    m_PreloadWaiters.push_back(std::move(done));
}

void DataManager::NotePreloadProgress() {
    if (m_PreloadWaiters.empty() || !Preloaded()) return;
    auto waiters = std::move(m_PreloadWaiters);
    m_PreloadWaiters.clear();
    for (auto& waiter : waiters)
        waiter();
}

void DataManager::OnDestroy() {
    if (s_instance.Get() == this) s_instance = ComponentRef<DataManager>();
}

void DataManager::LoadCardIcons(Resources& resources) {
    CardIconDict.clear();
    m_PendingThemes.clear();
    m_LoadedThemes.clear();
    m_ShownTheme = m_WantedTheme = -1;
    for (std::int32_t theme = 0; theme < kThemeCount; ++theme)
        CardIconDict[theme].assign(static_cast<std::size_t>(kCardIconCount), nullptr);
    if (!s_atlas) {
        // Each picture its own texture (tests, tools): nothing to decode ahead, so all at once.
        for (std::int32_t theme = 0; theme < kThemeCount; ++theme)
            LoadThemeNow(resources, theme);
        return;
    }
    // Only the player's set: the others would take some 1.1 MiB of atlas each for nothing until
    // the player picks one in the theme window.
    LoadThemeAsync(resources, std::clamp(PlayerDataModule::Instance().CurrentTheme(), 0, kThemeCount - 1));
}

void DataManager::LoadThemeAsync(Resources& resources, std::int32_t theme) {
    if (m_LoadedThemes.count(theme) || m_PendingThemes.count(theme)) return;
    // Decoded and shrunk on the loader's thread; packed here as they come.
    const ComponentRef<DataManager> self(this);
    m_PendingThemes[theme] = kCardIconCount;
    for (std::int32_t value = 1; value <= kCardIconCount; ++value)
        resources.LoadImageAsync(
            CardIconKey(theme, value),
            [](RgbaImage image) { return ImageScale::ShrinkToFit(image, kTileFacePixels); },
            [self, theme, value](std::optional<RgbaImage> image) {
                if (DataManager* catalogue = self.Get()) catalogue->ReceiveCardIcon(theme, value, image);
            });
}

void DataManager::LoadThemeNow(Resources& resources, std::int32_t theme) {
    auto& icons = CardIconDict[theme];
    icons.resize(static_cast<std::size_t>(kCardIconCount));
    for (std::int32_t value = 1; value <= kCardIconCount; ++value) {
        auto& slot = icons[static_cast<std::size_t>(value) - 1];
        if (slot) continue;
        slot = LoadSprite(resources, CardIconKey(theme, value), {}, kTileFacePixels);
    }
    m_PendingThemes.erase(theme);
    m_LoadedThemes[theme] = true;
    ReportMissingIcons(theme);
}

void DataManager::ReceiveCardIcon(std::int32_t theme, std::int32_t value,
                                  const std::optional<RgbaImage>& image) {
    const auto pending = m_PendingThemes.find(theme);
    // The set was loaded at once in the meantime (or the catalogue started over): nothing to add.
    if (pending == m_PendingThemes.end()) return;
    auto& slot = CardIconDict[theme][static_cast<std::size_t>(value) - 1];
    const std::string key = CardIconKey(theme, value);
    if (image && s_atlas) slot = s_atlas->Add(key, *image);
    if (--pending->second > 0) return;
    m_PendingThemes.erase(pending);
    m_LoadedThemes[theme] = true;
    ReportMissingIcons(theme);
    ThemeArrived(theme);
    NotePreloadProgress();
}

void DataManager::ThemeArrived(std::int32_t theme) {
    if (theme != m_WantedTheme) return;
    m_WantedTheme = -1;
    // Picked in the meantime for another set: that one's arrival will tell the tiles.
    PlayerDataModule& player = PlayerDataModule::Instance();
    if (player.CurrentTheme() == theme) PlayerDataModule::SafeInvoke(player.SetThemeChange, theme);
}

void DataManager::ReportMissingIcons(std::int32_t theme) const {
    const auto& icons = CardIconDict.at(theme);
    const auto missing = std::count(icons.begin(), icons.end(), nullptr);
    if (missing) kLog.Error("{} of {} pictures of tile set {} are missing", missing, icons.size(), theme);
}

bool DataManager::ThemeLoaded(std::int32_t theme) const {
    return m_LoadedThemes.count(theme) != 0;
}

std::shared_ptr<const Sprite> DataManager::CardIcon(std::int32_t theme, std::int32_t value) {
    if (theme >= 0 && theme < kThemeCount && !m_LoadedThemes.count(theme))
        if (Resources* resources = Resources::TryCurrent()) LoadThemeNow(*resources, theme);
    const auto icons = CardIconDict.find(theme);
    if (icons == CardIconDict.end() || value < 1 || static_cast<std::size_t>(value) > icons->second.size())
        return nullptr;
    return icons->second[static_cast<std::size_t>(value) - 1];
}

std::shared_ptr<const Sprite> DataManager::TileFace(std::int32_t theme, std::int32_t value) {
    Resources* resources = Resources::TryCurrent();
    const bool known = theme >= 0 && theme < kThemeCount;
    if (known && !m_LoadedThemes.count(theme) && resources && s_atlas && m_ShownTheme >= 0 &&
        m_LoadedThemes.count(m_ShownTheme)) {
        // Seventeen pictures to decode: on the loader's thread, while the tiles keep their faces.
        LoadThemeAsync(*resources, theme);
        m_WantedTheme = theme;
        return CardIcon(m_ShownTheme, value);
    }
    auto face = CardIcon(theme, value);
    if (known && m_LoadedThemes.count(theme)) m_ShownTheme = theme;
    return face;
}

std::shared_ptr<const Sprite> DataManager::LoadSprite(Resources& resources, const std::string& key,
                                                      SpriteBorder border, int longest) {
    if (s_atlas) {
        if (auto packed = s_atlas->Find(key)) return packed;
        auto image = resources.LoadImage(key);
        // Missing or undecodable: the loader has said so once; reading it again would say it twice.
        if (!image) return nullptr;
        if (longest > 0) *image = ImageScale::ShrinkToFit(*image, longest);
        return PackSprite(resources, key, *image, border);
    }
    TextureHandle texture = resources.LoadTexture(key);
    if (!texture) return nullptr;
    return WithBorder(Sprite::FromTexture(std::move(texture), key), border);
}

std::shared_ptr<const Sprite> DataManager::PackSprite(Resources& resources, const std::string& key,
                                                      const RgbaImage& image, SpriteBorder border) {
    if (s_atlas)
        if (auto packed = s_atlas->Add(key, image, border)) return packed;
    // No room in a page (the atlas said why): the picture gets a texture of its own.
    TextureHandle texture = resources.MakeTexture(key, image);
    if (!texture) return nullptr;
    return WithBorder(Sprite::FromTexture(std::move(texture), key), border);
}

std::shared_ptr<const Sprite> DataManager::WithBorder(std::shared_ptr<const Sprite> picture,
                                                      SpriteBorder border) {
    if (!picture || !border.Any()) return picture;
    return Sprite::Create(picture->name, picture->texture, picture->textureSize, picture->rect, border,
                          picture->owner);
}

void DataManager::LoadNineSlice(Resources& resources) {
    m_NineSliceRead = true;
    if (const auto text = resources.LoadText(kNineSliceKey)) m_NineSlice = ParseNineSlice(*text);
}

std::map<std::string, SpriteBorder, std::less<>> DataManager::ParseNineSlice(std::string_view text) try {
    std::map<std::string, SpriteBorder, std::less<>> table;
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!root.is_object()) {
        kLog.Error("'{}' is not a JSON object: pictures are drawn unsliced", kNineSliceKey);
        return table;
    }
    for (const auto& [name, edges] : root.items()) {
        SpriteBorder border;
        bool sound = edges.is_object();
        for (const auto& [field, value] :
             {std::pair{"left", &border.left}, std::pair{"right", &border.right},
              std::pair{"top", &border.top}, std::pair{"bottom", &border.bottom}}) {
            const auto it = sound ? edges.find(field) : edges.end();
            const auto n = it != edges.end() ? Number(*it) : std::nullopt;
            if (!n || *n < 0) {
                sound = false;
                break;
            }
            *value = *n;
        }
        if (sound)
            table.emplace(name, border);
        else
            kLog.Error("'{}': the border of '{}' is not four numbers of 0 or more; drawn unsliced",
                       kNineSliceKey, name);
    }
    return table;
} catch (const Json::exception& e) {
    // Half a table is no table: every picture is drawn unsliced.
    kLog.Error("'{}' is not valid JSON (error {}): pictures are drawn unsliced", kNineSliceKey, e.id);
    return {};
}

std::shared_ptr<const Sprite> DataManager::GetUiSprite(std::string_view name) {
    return UiSprite(name, 0);
}

std::shared_ptr<const Sprite> DataManager::UiSprite(std::string_view name, int longest) {
    if (const auto it = m_UiSprites.find(name); it != m_UiSprites.end()) return it->second;
    Resources* resources = Resources::TryCurrent();
    if (!resources) return nullptr;
    if (!m_NineSliceRead) LoadNineSlice(*resources);
    const auto border = m_NineSlice.find(name);
    auto picture = LoadSprite(*resources, UiSpriteKey(name),
                              border != m_NineSlice.end() ? border->second : SpriteBorder{}, longest);
    // A missing picture is remembered too: the screen asks for it again at every rebuild.
    m_UiSprites.emplace(std::string(name), picture);
    return picture;
}

std::shared_ptr<const Sprite> DataManager::GetCardMaskSprite(std::int32_t themeId) {
    if (auto shaped = UiSprite(fmt::format("mask_{}", themeId), kTileFacePixels)) return shaped;
    return UiSprite("mask", kTileFacePixels);
}

std::shared_ptr<const Sprite> DataManager::GetPicture(const std::string& key, int longest) {
    Resources* resources = Resources::TryCurrent();
    return resources ? LoadSprite(*resources, key, {}, longest) : nullptr;
}

std::string DataManager::UiSpriteKey(std::string_view name) {
    return fmt::format("Textures/UI/{}", name);
}

std::shared_ptr<const Sprite> DataManager::GetPropSprite(std::int32_t Icon) const {
    const std::string key = PropSpriteKey(Icon);
    if (auto picture = LoadSprite(Resources::Current(), key)) return picture;
    return Sprite::Missing(key);
}

std::shared_ptr<const Sprite> DataManager::GetBackgroundSprite(std::int32_t Index) {
    if (const auto it = BackGroundDic.find(Index); it != BackGroundDic.end()) return it->second;
    const std::string key = BackgroundKey(Index);
    TextureHandle texture = Resources::Current().LoadTexture(key);
    if (!texture) return nullptr;
    auto picture = Sprite::FromTexture(std::move(texture), key);
    BackGroundDic.emplace(Index, picture);
    return picture;
}

void DataManager::LoadBackgroundAsync(std::int32_t Index,
                                      std::function<void(std::shared_ptr<const Sprite>)> done) {
    if (const auto it = BackGroundDic.find(Index); it != BackGroundDic.end()) {
        if (done) done(it->second);
        return;
    }
    auto& waiting = m_PendingBackgrounds[Index];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1) return; // on its way already
    Resources* resources = Resources::TryCurrent();
    if (!resources) {
        m_PendingBackgrounds.erase(Index);
        kLog.Error("no resources are set up: background {} is not loaded", Index);
        return;
    }
    // A picture larger than the window shows no more; at the window's size it costs a quarter of
    // the memory on a 540 x 960 window.
    const Vec2 pixels = Screen::PixelSize();
    const int longest = static_cast<int>(std::max(pixels.x, pixels.y));
    const ComponentRef<DataManager> self(this);
    const std::string key = BackgroundKey(Index);
    resources->LoadTextureAsync(
        key,
        [longest](RgbaImage image) { return longest > 0 ? ImageScale::ShrinkToFit(image, longest) : image; },
        [self, Index, key](TextureHandle texture) {
            DataManager* catalogue = self.Get();
            if (!catalogue) return;
            std::shared_ptr<const Sprite> picture;
            if (const auto it = catalogue->BackGroundDic.find(Index); it != catalogue->BackGroundDic.end())
                picture = it->second; // loaded at once in the meantime
            else if (texture)
                picture =
                    catalogue->BackGroundDic.emplace(Index, Sprite::FromTexture(std::move(texture), key))
                        .first->second;
            auto callbacks = std::move(catalogue->m_PendingBackgrounds[Index]);
            catalogue->m_PendingBackgrounds.erase(Index);
            for (auto& callback : callbacks)
                if (callback) callback(picture);
        });
}

SoundHandle DataManager::GetAudioClip(std::string_view AudioClipName) {
    if (AudioClipName.empty()) return nullptr;
    if (const auto it = AudioDic.find(AudioClipName); it != AudioDic.end()) return it->second;
    SoundHandle sound = Resources::Current().LoadSound(AudioClipKey(AudioClipName));
    // Kept under the clip's own name; a missing clip is not remembered, so it is looked for again.
    if (sound) AudioDic.try_emplace(sound->name, sound);
    return sound;
}

Routine DataManager::LoadAudioClipASync() {
    Resources* resources = Resources::TryCurrent();
    if (!resources) co_return;
    auto pending = std::make_shared<std::size_t>(kPreloadAudio.size());
    const ComponentRef<DataManager> self(this);
    for (const char* name : kPreloadAudio)
        resources->LoadSoundAsync(AudioClipKey(name), [self, pending](SoundHandle sound) {
            --*pending;
            DataManager* catalogue = self.Get();
            // A clip asked for in the meantime is already kept; that one stays.
            if (catalogue && sound) catalogue->AudioDic.try_emplace(sound->name, std::move(sound));
        });
    // The frame holds the counter; the predicate only looks at it. (g++ 12 destroys a capture with a
    // destructor twice when it sits in an awaited temporary.)
    const std::size_t* left = pending.get();
    co_await WaitUntil([left] { return *left == 0; });
}

std::optional<TipLevel> DataManager::GetTipLevelData() const {
    // A missing script is reported by the loader itself.
    const auto text = Resources::Current().LoadText(kTipLevelKey);
    if (!text) return std::nullopt;
    std::string reason;
    auto level = TipLevel::FromJson(*text, &reason);
    if (!level) kLog.Error("how-to-play script '{}' is damaged: {}", kTipLevelKey, reason);
    return level;
}

// --- the cash table -------------------------------------------------------------------------------

bool DataManager::UpdateCashConfig(int version) {
    return CashTable::Instance().UpdateCashConfig(version);
}

bool DataManager::InitCash(std::string_view cash) {
    return CashTable::Instance().InitCash(cash);
}

Decimal DataManager::GetLevelCash(std::int32_t LevelNum) {
    for (const auto& [key, amount] : CashTable::Instance().cashData)
        if (key == LevelNum) return amount;
    return Decimal();
}

std::pair<std::int32_t, Decimal> DataManager::NextCash(std::int32_t level) {
    for (const auto& entry : CashTable::Instance().cashData)
        if (entry.first >= level) return entry;
    return {20000, Decimal()};
}

} // namespace pv
