#pragma once
// The asset catalogue of the run: turns names and numbers into the pictures, sounds and scripts
// shipped with the game. Made with the start-up scene and kept across scene changes.
//
// On its first frame it starts loading the music, the tile pictures of the player's tile set and
// every interface and reward picture in the background (with an atlas; without one every picture is
// loaded when asked), so no frame waits for a decode: the loading screen holds the game scene back
// until they are in (WhenPreloaded). Another set is loaded when it is first asked for: the board's
// tiles (TileFace) keep the faces they show while it comes from the loader, then are told to show
// it. Background pictures are decoded the first time they are asked for and kept; sound clips are
// kept once found, and a clip that is missing is looked for again at every request.
//
//     auto& icons = DataManager::Instance()->CardIconDict[theme];    // entry v - 1 shows value v
//     auto clip = DataManager::Instance()->GetAudioClip("click");    // null when there is none
//     auto menu = DataManager::Instance()->GetUiSprite("menu");      // Textures/UI/menu, in the atlas
//
// With an atlas set (the composition root does it once), tile faces and interface pictures are
// packed into its pages, so a screen full of tiles draws in a handful of calls; without one (tests,
// tools) every picture is its own texture.

#include "core/FloatVec2.h"
#include "engine/base/Decimal.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureAtlas.h"
#include "engine/res/Resources.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv {

// The script of the how-to-play demo: a small board and the taps that clear it.
struct TipLevel {
    // Layers bottom first; a tile is [x, y, value] in tile units, the value as the script writes it
    // (the demo truncates it to a whole number).
    std::vector<std::vector<std::array<float, 3>>> CardList;
    // The scripted taps, in order.
    std::vector<FloatVec2> PlayStepList;

    // {"CardList": [[[x, y, value], ...], ...], "PlayStepList": [{"X": x, "Y": y}, ...]}. Both lists
    // must be there; other keys are skipped. Anything else gives none and the reason in `error`.
    static std::optional<TipLevel> FromJson(std::string_view text, std::string* error = nullptr);
};

class DataManager : public Component {
public:
    // The live instance, or null before one is made (and after it is gone).
    static DataManager* Instance();

    static constexpr std::int32_t kThemeCount = 6;
    static constexpr std::int32_t kCardIconCount = 17;
    // Tiles are drawn about 114 units wide on a 1080-unit screen: faces packed at this size keep
    // every tile set, the interface pictures and the glyphs in one atlas page (one draw call).
    static constexpr int kTileFacePixels = 128;

    // Theme id -> the pictures of values 1 to 17 (entry v - 1 shows value v). A picture that is not
    // among the resources is null, and the tile shows its number alone.
    std::map<std::int32_t, std::vector<std::shared_ptr<const Sprite>>> CardIconDict;
    // Clip name -> the sound loaded under it.
    std::map<std::string, SoundHandle, std::less<>> AudioDic;
    // Background index -> its decoded picture.
    std::map<std::int32_t, std::shared_ptr<const Sprite>> BackGroundDic;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The picture of value `value` in tile set `theme` (entry value - 1 of its list), null when there
    // is none. A set not loaded yet, or still on its way from the loader, is loaded at once.
    std::shared_ptr<const Sprite> CardIcon(std::int32_t theme, std::int32_t value);
    // The same for a tile on the board, which must not hold up a frame: a set that is not there yet
    // is loaded in the background and the faces of the set shown so far stand in (when none has
    // been shown, the set is loaded at once). When it has arrived and is still the player's
    // (PlayerDataModule::CurrentTheme), SetThemeChange is raised again, so the tiles show it.
    std::shared_ptr<const Sprite> TileFace(std::int32_t theme, std::int32_t value);
    // Whether every picture of the set has been packed (or found missing).
    bool ThemeLoaded(std::int32_t theme) const;
    // The picture of a reward kind (0 undo, 1 hint, 2 shuffle, 3 coin); any other number gets the
    // undo picture. A missing picture is drawn as the placeholder.
    std::shared_ptr<const Sprite> GetPropSprite(std::int32_t Icon) const;
    // Background `Index`, decoded the first time and then kept. Null when there is no such picture
    // (nothing is kept then, and the caller keeps what it shows).
    std::shared_ptr<const Sprite> GetBackgroundSprite(std::int32_t Index);
    // The same picture decoded off the main thread at the size of the screen, for a screen that can
    // show its plain backdrop first; `done` runs on the main thread (at once when it is loaded
    // already) with the sprite or null.
    void LoadBackgroundAsync(std::int32_t Index, std::function<void(std::shared_ptr<const Sprite>)> done);
    // A picture of the interface by its file name under Textures/UI ("menu", "star_filled",
    // "button_orange"), with the nine-slice border Textures/UI/NineSlice gives it. Packed once and
    // kept; null when there is no such picture (the caller then draws a plain colour).
    std::shared_ptr<const Sprite> GetUiSprite(std::string_view name);
    // The darkening laid over a covered tile of that tile set, cut to the set's shape.
    std::shared_ptr<const Sprite> GetCardMaskSprite(std::int32_t themeId);
    // Any picture of the resource files by its key ("Textures/Theme/theme_1"), shrunk to at most
    // `longest` pixels on its longer side when packed; null when there is none. Not kept here: the
    // atlas keeps what it packed.
    static std::shared_ptr<const Sprite> GetPicture(const std::string& key, int longest = 0);
    // The sound of that clip name, or null when there is none.
    SoundHandle GetAudioClip(std::string_view AudioClipName);
    // Loads the clips the first minutes need without blocking; ends when they have arrived.
    Routine LoadAudioClipASync();
    // Whether the pictures the game screen shows on its first frame are in (and written into the
    // atlas's page): the interface and reward pictures, the chosen tile set and the loading
    // background. Always with no atlas.
    bool Preloaded() const;
    // Runs `done` once Preloaded() holds: at once when it does, else on the frame the last of those
    // pictures arrives.
    void WhenPreloaded(std::function<void()> done);
    // Decodes these pictures (resource keys, each shrunk to at most `longest` pixels when that is
    // more than 0) on the loader's threads and packs them as they come, for a window about to be
    // opened; GetPicture then finds them packed. Keys packed already or on their way are skipped.
    void Prefetch(const std::vector<std::string>& keys, int longest = 0);
    // The how-to-play script, read afresh at every call; none when it is missing or damaged.
    std::optional<TipLevel> GetTipLevelData() const;

    // --- the cash table (the one way in to it; the table itself lives for the whole run) ---
    // Loads version `version` of "Data/base" (negative: the last) and keeps it as the player's.
    static bool UpdateCashConfig(int version);
    // Reads one version's text "key|amount|key|amount..." as the table in use.
    static bool InitCash(std::string_view cash);
    // The amount of the table reward numbered `LevelNum`; 0 when the table has none.
    static Decimal GetLevelCash(std::int32_t LevelNum);
    // The first reward, in table order, numbered `level` or more; (20000, 0) when there is none.
    static std::pair<std::int32_t, Decimal> NextCash(std::int32_t level);

    // The resource keys the catalogue reads.
    static std::string CardIconKey(std::int32_t theme, std::int32_t value);
    static std::string PropSpriteKey(std::int32_t Icon);
    static std::string BackgroundKey(std::int32_t Index);
    static std::string AudioClipKey(std::string_view AudioClipName);
    static std::string UiSpriteKey(std::string_view name);
    static constexpr const char* kTipLevelKey = "TipLevel/TipLevel";
    static constexpr const char* kNineSliceKey = "Textures/UI/NineSlice";
    // The nine-slice table's text: picture name -> border, for every entry of four numbers of 0 or
    // more (others are left out with one log line each); empty when the text is no JSON object.
    static std::map<std::string, SpriteBorder, std::less<>> ParseNineSlice(std::string_view text);

    // The atlas pictures are packed into; null (the default) keeps each picture its own texture.
    // Set before the catalogue starts; the atlas must outlive every scene.
    static void SetAtlas(TextureAtlas* atlas) { s_atlas = atlas; }

private:
    void LoadCardIcons(Resources& resources);
    void LoadThemeAsync(Resources& resources, std::int32_t theme);
    void LoadThemeNow(Resources& resources, std::int32_t theme);
    void ThemeArrived(std::int32_t theme);
    void ReceiveCardIcon(std::int32_t theme, std::int32_t value, const std::optional<RgbaImage>& image);
    void ReportMissingIcons(std::int32_t theme) const;
    // The picture under `key` as a sprite: packed into the atlas when there is one and it decodes,
    // else its own texture; null when it is missing.
    // `longest` > 0 shrinks a packed picture to at most that many pixels on its longer side.
    static std::shared_ptr<const Sprite> LoadSprite(Resources& resources, const std::string& key,
                                                    SpriteBorder border = {}, int longest = 0);
    // A decoded picture as a sprite: packed into the atlas, or its own texture when it has no room.
    static std::shared_ptr<const Sprite> PackSprite(Resources& resources, const std::string& key,
                                                    const RgbaImage& image, SpriteBorder border = {});
    static std::shared_ptr<const Sprite> WithBorder(std::shared_ptr<const Sprite> picture,
                                                    SpriteBorder border);
    std::shared_ptr<const Sprite> UiSprite(std::string_view name, int longest);
    void LoadNineSlice(Resources& resources);
    void PreloadInterface(Resources& resources);
    // A preloaded picture has arrived: `name` is its interface name (empty for a reward picture).
    void ReceivePreloaded(const std::string& name, const std::string& key, std::optional<RgbaImage> image);
    void PackPreloaded();
    void NotePreloadProgress();

    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> m_UiSprites;
    // Backgrounds on their way from the loader, with whoever waits for them.
    std::map<std::int32_t, std::vector<std::function<void(std::shared_ptr<const Sprite>)>>>
        m_PendingBackgrounds;
    std::map<std::string, SpriteBorder, std::less<>> m_NineSlice;
    bool m_NineSliceRead = false;
    // Tile set -> pictures still to come from the loader.
    std::map<std::int32_t, std::int32_t> m_PendingThemes;
    // Sets whose pictures are all in CardIconDict (or known missing).
    std::map<std::int32_t, bool> m_LoadedThemes;
    // The set the board's tiles show (-1: none yet), and the one they wait for.
    std::int32_t m_ShownTheme = -1;
    std::int32_t m_WantedTheme = -1;
    // Interface and reward pictures still on their way from the loader, and who waits for all of them.
    std::int32_t m_PendingUiSprites = 0;
    std::vector<std::function<void()>> m_PreloadWaiters;
    // Preloaded pictures decoded so far, packed together when the last one is in.
    struct PreloadedPicture {
        std::string name;
        std::string key;
        std::shared_ptr<const RgbaImage> image;
    };
    // Packed, but the atlas writes their pixels over the next frames: not ready to be shown yet.
    bool m_WritingPreloaded = false;
    std::vector<PreloadedPicture> m_PreloadBatch;
    // Keys of Prefetch on their way.
    std::vector<std::string> m_Prefetching;
    static inline TextureAtlas* s_atlas = nullptr;

    static inline ComponentRef<DataManager> s_instance;
};

} // namespace pv
