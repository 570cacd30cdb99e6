// The asset catalogue over a temporary resource folder with tiny fixture files.

#include "economy/DataManager.h"

#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/MemoryPreferenceStore.h"
#include "backends/headless/RecordingRenderer.h"
#include "backends/headless/SilentAudioDevice.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/render/TextureAtlas.h"
#include "engine/res/ResourceTestSupport.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace pv;
using namespace pv::test;

namespace {

// Reads every picture as 2 x 2 and counts how often it was asked to.
class CountingDecoder final : public ImageDecoder {
public:
    std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) const override {
        ++decodes;
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
        RgbaImage image;
        image.width = image.height = 2;
        image.pixels.assign(16, 0xFF);
        return image;
    }
    mutable int decodes = 0;
};

// The start of a JPEG file: enough for a decoder to know it.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "fixture";

class DataManagerTest : public ::testing::Test {
protected:
    DataManagerTest() {
        resources.SetAudioDevice(&device);
        Resources::SetCurrent(&resources);
    }
    ~DataManagerTest() override {
        DataManager::SetAtlas(nullptr);
        Resources::SetCurrent(nullptr);
    }

    // The catalogue, with its first frame run.
    DataManager* Boot() {
        engine = std::make_unique<Engine>();
        catalogue = Node::Create("DataManager")->AddComponent<DataManager>();
        engine->Tick(1.0f / 60.0f);
        return catalogue;
    }
    // Frames until `done` holds, waiting in real time for the loader's worker thread.
    bool RunUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            engine->Tick(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    int CatalogueLines() const {
        const auto lines = log.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("DataManager ", 0) == 0;
        }));
    }

    // Torn down bottom up: the loader's worker stops before the engine whose queue it posts to.
    SilentAudioDevice device;
    // Outlives the loader: its worker may still be decoding loads nobody waits for any more.
    CountingDecoder decoder;
    std::unique_ptr<Engine> engine;
    TempResourceRoot root;
    DirectoryResourceFiles files{root.Path()};
    Resources resources{files};
    LogTap log;
    DataManager* catalogue = nullptr;
};

TEST_F(DataManagerTest, TileIconsPerThemeInValueOrderWithMissingOnesEmpty) {
    for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
        for (int value = 1; value <= DataManager::kCardIconCount; ++value)
            if (!(theme == 4 && value == 9))
                root.Write(DataManager::CardIconKey(theme, value) + ".png", "png");
    engine = std::make_unique<Engine>();
    catalogue = Node::Create("DataManager")->AddComponent<DataManager>();
    catalogue->CardIconDict[9].push_back(nullptr); // left from before: the first frame starts afresh
    engine->Tick(1.0f / 60.0f);

    ASSERT_EQ(catalogue->CardIconDict.size(), 6u);
    for (const auto& [theme, icons] : catalogue->CardIconDict) {
        ASSERT_EQ(icons.size(), 17u) << "theme " << theme;
        for (int value = 1; value <= 17; ++value) {
            const auto& icon = icons[static_cast<std::size_t>(value) - 1];
            if (theme == 4 && value == 9) {
                EXPECT_EQ(icon, nullptr) << "a missing picture leaves the number alone";
                continue;
            }
            ASSERT_NE(icon, nullptr) << theme << "/" << value;
            EXPECT_EQ(icon->name, "Textures/CardIcon/" + std::to_string(theme) + "/" + std::to_string(value));
        }
    }
}

// With an atlas the player's set comes from the loader's thread over later frames, packed as it
// arrives; another set asked for is loaded there and then, and a set nobody asks for never is.
TEST_F(DataManagerTest, WithAnAtlasTilePicturesArriveInTheBackgroundAndAnEarlyAskLoadsThemAtOnce) {
    for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
        for (int value = 1; value <= DataManager::kCardIconCount; ++value)
            if (!(theme == 2 && value == 5))
                root.Write(DataManager::CardIconKey(theme, value) + ".png", kJpeg);
    resources.SetImageDecoder(&decoder);
    TextureAtlas atlas;
    DataManager::SetAtlas(&atlas);
    Boot();

    // Asked for on the first frame, before the loader could have answered: there at once.
    const auto early = catalogue->CardIcon(5, 17);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early, atlas.Find(DataManager::CardIconKey(5, 17)));

    const auto complete = [this] {
        for (const int theme : {0, 5})
            for (int value = 1; value <= DataManager::kCardIconCount; ++value)
                if (!catalogue->CardIconDict[theme][static_cast<std::size_t>(value) - 1]) return false;
        return true;
    };
    EXPECT_TRUE(RunUntil(complete));
    for (int theme = 1; theme <= 4; ++theme) {
        EXPECT_FALSE(catalogue->ThemeLoaded(theme)) << theme;
        EXPECT_EQ(atlas.Find(DataManager::CardIconKey(theme, 1)), nullptr)
            << theme << ": nobody asked for it";
    }
    EXPECT_EQ(catalogue->CardIcon(2, 5), nullptr) << "a missing picture leaves the number alone";
    EXPECT_EQ(catalogue->CardIcon(0, 3), atlas.Find(DataManager::CardIconKey(0, 3)));
    EXPECT_EQ(catalogue->CardIcon(0, 0), nullptr);
    EXPECT_EQ(catalogue->CardIcon(0, 18), nullptr);
    // Nothing packed twice: the set loaded early is not added again when its loads come back.
    EXPECT_EQ(early, atlas.Find(DataManager::CardIconKey(5, 17)));
    EXPECT_TRUE(RunUntil([this] { return CatalogueLines() > 0; })) << "the missing picture is reported";
    engine.reset(); // the catalogue's pictures go before the atlas they point into
}

// A set picked in the theme window is decoded off the main thread while the board's tiles keep the
// faces they show; once it is in, the tiles are told again, unless the player has moved on.
TEST_F(DataManagerTest, APickedTileSetLoadsInTheBackgroundWhileTheBoardKeepsItsFaces) {
    struct Listener {
        std::vector<int> told;
        void SetThemeChange(int theme) { told.push_back(theme); }
    } tiles;
    for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
        for (int value = 1; value <= DataManager::kCardIconCount; ++value)
            root.Write(DataManager::CardIconKey(theme, value) + ".png", kJpeg);
    resources.SetImageDecoder(&decoder);
    MemoryPreferenceStore prefs;
    PlayerPrefsUtil::SetStore(&prefs);
    PlayerDataModule& player = PlayerDataModule::Instance();
    player.SetCurrentTheme(2);
    TextureAtlas atlas;
    DataManager::SetAtlas(&atlas);
    Boot();
    ASSERT_TRUE(RunUntil([this] { return catalogue->ThemeLoaded(2); }));
    for (int theme = 0; theme < DataManager::kThemeCount; ++theme)
        EXPECT_EQ(catalogue->ThemeLoaded(theme), theme == 2) << "only the player's set is loaded: " << theme;
    const auto face = [&atlas](int theme, int value) {
        return atlas.Find(DataManager::CardIconKey(theme, value));
    };
    EXPECT_EQ(catalogue->TileFace(2, 4), face(2, 4));
    player.SetThemeChange.Add(SetCountChange::Of(&tiles, &Listener::SetThemeChange));

    player.SetCurrentTheme(4);
    EXPECT_EQ(catalogue->TileFace(4, 4), face(2, 4)) << "the shown set stands in";
    EXPECT_EQ(face(4, 4), nullptr) << "nothing decoded on the main thread";
    ASSERT_TRUE(RunUntil([this] { return catalogue->ThemeLoaded(4); }));
    EXPECT_EQ(tiles.told, (std::vector<int>{4, 4})) << "the tiles are told again once the set is in";
    EXPECT_EQ(catalogue->TileFace(4, 4), face(4, 4));

    // Picked and left again before it arrives: the tiles are not sent back to it.
    player.SetCurrentTheme(1);
    EXPECT_EQ(catalogue->TileFace(1, 7), face(4, 7));
    player.SetCurrentTheme(4);
    EXPECT_EQ(catalogue->TileFace(4, 7), face(4, 7));
    ASSERT_TRUE(RunUntil([this] { return catalogue->ThemeLoaded(1); }));
    EXPECT_EQ(tiles.told, (std::vector<int>{4, 4, 1, 4}));
    EXPECT_EQ(catalogue->TileFace(1, 7), face(1, 7)) << "asked for again, the arrived set shows";

    player.SetThemeChange.Remove(SetCountChange::Of(&tiles, &Listener::SetThemeChange));
    engine.reset();
    PlayerPrefsUtil::SetStore(nullptr);
}

// The loading screen holds the game scene back until the interface pictures are in; the atlas
// writes them into its page over several frames, and the wait ends only with the last row written.
TEST_F(DataManagerTest, TheWaitForTheInterfacePicturesEndsOnlyOnceTheAtlasHasWrittenThem) {
    const std::vector<std::string> names{"panel", "button", "close", "mask"};
    for (const std::string& name : names)
        root.Write(DataManager::UiSpriteKey(name) + ".png", kJpeg);
    for (int icon = 0; icon < 4; ++icon)
        root.Write(DataManager::PropSpriteKey(icon) + ".png", kJpeg);
    resources.SetImageDecoder(&decoder);
    RecordingRenderer renderer;
    TextureAtlas atlas(&renderer, 256);
    atlas.SetStepBytes(1); // a row a frame
    DataManager::SetAtlas(&atlas);
    Boot();
    engine->AddFrameHook([&atlas] { atlas.WriteStep(); });
    bool ready = false, writingWhenReady = true;
    int framesWriting = 0;
    catalogue->WhenPreloaded([&] {
        ready = true;
        writingWhenReady = atlas.Writing();
    });
    ASSERT_TRUE(RunUntil([&] {
        framesWriting += atlas.Writing();
        return ready;
    }));
    EXPECT_FALSE(writingWhenReady);
    EXPECT_GT(framesWriting, 8) << "the pictures were written over several frames, and waited for";
    for (const std::string& name : names) {
        const auto sprite = catalogue->GetUiSprite(name);
        ASSERT_TRUE(sprite) << name;
        const RgbaImage* page = renderer.TexturePixels(sprite->texture);
        ASSERT_TRUE(page) << name;
        for (const int d : {0, 1}) {
            const int x = static_cast<int>(sprite->rect.x) + d, y = static_cast<int>(sprite->rect.y) + d;
            EXPECT_EQ(page->pixels[static_cast<std::size_t>((y * page->width + x) * 4)], 0xFF) << name;
        }
    }
    engine.reset(); // the catalogue's pictures go before the atlas they point into
}

TEST_F(DataManagerTest, PropPictureByRewardKindWithUndoForAnyOther) {
    for (const char* name : {"tuihui", "tishi", "zhuanhuan", "jinbi"})
        root.Write(std::string("Textures/Reward/") + name + ".png", "png");
    Boot();
    const struct {
        std::int32_t icon;
        const char* name;
    } cases[] = {{0, "tuihui"}, {1, "tishi"},  {2, "zhuanhuan"}, {3, "jinbi"},
                 {4, "tuihui"}, {7, "tuihui"}, {-1, "tuihui"}};
    for (const auto& c : cases) {
        const auto picture = catalogue->GetPropSprite(c.icon);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name, std::string("Textures/Reward/") + c.name) << c.icon;
        EXPECT_NE(picture->owner, nullptr) << c.icon << ": the picture was found";
    }
    EXPECT_EQ(catalogue->GetPropSprite(7)->owner, catalogue->GetPropSprite(0)->owner) << "the same texture";
}

TEST_F(DataManagerTest, BackgroundIsDecodedOnceAndKept) {
    resources.SetImageDecoder(&decoder);
    root.Write("Textures/Background/bg_2.jpg", kJpeg);
    Boot();
    decoder.decodes = 0;

    const auto first = catalogue->GetBackgroundSprite(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "Textures/Background/bg_2.jpg");
    EXPECT_EQ(first->textureSize, (PixelSize{2, 2}));
    EXPECT_EQ(first->rect, (Rect{0, 0, 2, 2})) << "the whole picture";
    // Even with the loader's own texture cache emptied, the catalogue does not decode again.
    resources.ClearTextureCache();
    EXPECT_EQ(catalogue->GetBackgroundSprite(2), first);
    EXPECT_EQ(decoder.decodes, 1);
    resources.SetImageDecoder(nullptr);
}

TEST_F(DataManagerTest, MissingBackgroundIsNotKeptAndIsFoundOnceItExists) {
    resources.SetImageDecoder(&decoder);
    Boot();
    EXPECT_EQ(catalogue->GetBackgroundSprite(5), nullptr);
    EXPECT_TRUE(catalogue->BackGroundDic.empty());
    root.Write("Textures/Background/bg_5.jpg", kJpeg);
    EXPECT_NE(catalogue->GetBackgroundSprite(5), nullptr);
    resources.SetImageDecoder(nullptr);
}

TEST_F(DataManagerTest, MissingSoundAnswersNoneEveryTimeUntilItExists) {
    Boot();
    EXPECT_EQ(catalogue->GetAudioClip("win"), nullptr);
    EXPECT_EQ(catalogue->GetAudioClip("win"), nullptr);
    EXPECT_EQ(catalogue->AudioDic.count("win"), 0u);

    root.Write("Sounds/win.wav", SilentWav(0.1));
    const SoundHandle found = catalogue->GetAudioClip("win");
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->clip, nullptr);
    EXPECT_EQ(found->clip->Name(), "win");
    const std::size_t loads = device.LoadedClipCount();
    EXPECT_EQ(catalogue->GetAudioClip("win"), found) << "kept once found";
    EXPECT_EQ(device.LoadedClipCount(), loads);
}

TEST_F(DataManagerTest, SoundNamesThatLeaveTheSoundFolderAreRefused) {
    root.Write("secret.wav", SilentWav(0.1));
    Boot();
    for (const char* name : {"../secret", "/etc/passwd", "a\\b", ""})
        EXPECT_EQ(catalogue->GetAudioClip(name), nullptr) << name;
    EXPECT_TRUE(catalogue->AudioDic.empty());
}

TEST_F(DataManagerTest, MusicIsPreloadedWithoutBlockingTheFirstFrame) {
    root.Write("Sounds/bg_music.wav", SilentWav(0.5));
    Boot();
    ASSERT_TRUE(RunUntil([&] { return catalogue->AudioDic.count("bg_music") == 1; }));
    EXPECT_EQ(device.LoadedClipCount(), 1u);
    const SoundHandle kept = catalogue->AudioDic["bg_music"];
    EXPECT_EQ(catalogue->GetAudioClip("bg_music"), kept);
    EXPECT_EQ(device.LoadedClipCount(), 1u) << "served from the preload";
}

TEST_F(DataManagerTest, PreloadArrivingAfterAnEarlyRequestKeepsTheEarlyClip) {
    root.Write("Sounds/bg_music.wav", SilentWav(0.5));
    Boot();
    // The preload is on its way; its result can arrive at the next frame at the earliest.
    const SoundHandle early = catalogue->GetAudioClip("bg_music");
    ASSERT_NE(early, nullptr);
    ASSERT_TRUE(RunUntil([&] { return device.LoadedClipCount() == 2; }));
    engine->Tick(1.0f / 60.0f);
    engine->Tick(1.0f / 60.0f);
    EXPECT_EQ(catalogue->AudioDic.size(), 1u);
    EXPECT_EQ(catalogue->AudioDic["bg_music"], early);
}

TEST_F(DataManagerTest, HowToPlayScriptIsParsedAfreshEachTime) {
    root.Write("TipLevel/TipLevel.json", R"({"CardList": [[[0, 0, 1], [1.5, -0.5, 2.9]], [[0.5, 0, 3]]],
                                            "PlayStepList": [{"X": 0.5, "Y": 0}, {"X": 0, "Y": 0}],
                                            "Note": "skipped"})");
    Boot();
    auto script = catalogue->GetTipLevelData();
    ASSERT_TRUE(script);
    ASSERT_EQ(script->CardList.size(), 2u);
    ASSERT_EQ(script->CardList[0].size(), 2u);
    EXPECT_EQ(script->CardList[0][1], (std::array<float, 3>{1.5f, -0.5f, 2.9f}));
    EXPECT_EQ(script->CardList[1][0], (std::array<float, 3>{0.5f, 0, 3}));
    ASSERT_EQ(script->PlayStepList.size(), 2u);
    EXPECT_TRUE(script->PlayStepList[0].Equals(0.5f, 0));

    script->CardList.clear();
    EXPECT_EQ(catalogue->GetTipLevelData()->CardList.size(), 2u);
}

TEST_F(DataManagerTest, DamagedHowToPlayScriptGivesNoneAndOneLine) {
    const char* damaged[] = {
        "",
        "{\"CardList\": [[[0, 0, 1]]",
        "[]",
        R"({"PlayStepList": []})",
        R"({"CardList": []})",
        R"({"CardList": [[[0, 0]]], "PlayStepList": []})",
        R"({"CardList": [[[0, "0", 1]]], "PlayStepList": []})",
        R"({"CardList": [[[0, 0, 0]]], "PlayStepList": []})",
        R"({"CardList": [[[0, 0, 1e300]]], "PlayStepList": []})",
        R"({"CardList": [[0, 0, 1]], "PlayStepList": []})",
        R"({"CardList": [], "PlayStepList": [{"X": 1}]})",
        R"({"CardList": [], "PlayStepList": [[1, 2]]})",
    };
    Boot();
    for (const char* text : damaged) {
        root.Write("TipLevel/TipLevel.json", text);
        log.Clear();
        EXPECT_FALSE(catalogue->GetTipLevelData()) << text;
        EXPECT_EQ(CatalogueLines(), 1) << text;
    }
}

TEST_F(DataManagerTest, MissingHowToPlayScriptGivesNone) {
    Boot();
    EXPECT_FALSE(catalogue->GetTipLevelData());
}

} // namespace
