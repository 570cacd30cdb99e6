/*
 * Runs the resource loader against a temporary folder of small files and checks which file a key
 * resolves to, what a failed load answers and logs, and how textures and sounds are cached and
 * delivered. A spy around the folder records the reads, a fake decoder stands for real picture
 * formats, and a log tap counts the lines written. Asynchronous loads are finished by a worker but
 * handed over through the engine's queue, so those tests must have an Engine and run its frames
 * before the callbacks for fresh loads come.
 */
#include "engine/res/Resources.h"

#include "backends/headless/DirectoryResourceFiles.h"
#include "backends/headless/RecordingRenderer.h"
#include "backends/headless/SilentAudioDevice.h"
#include "engine/res/ResourceTestSupport.h"
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace pv;
using pv::test::LogTap;
using pv::test::SilentWav;
using pv::test::TempResourceRoot;

namespace {

// Forwards to the folder and notes which paths were actually opened, so a test can tell which file a
// key resolved to and that a refused key never reached the disk.
class SpyFiles final : public ResourceFiles {
public:
    explicit SpyFiles(const std::filesystem::path& root) : m_files(root) {}
    std::optional<std::vector<std::uint8_t>> Read(std::string_view path) const override {
        // Asynchronous loads read from a worker thread while the test thread asks for the
        // counters, so the lock guards both fields. They are mutable because the interface's reads
        // are const.
        std::lock_guard lock(m_mutex);
        // Counted before the outcome is known, so a probe for a file that does not exist is an
        // access too.
        ++m_accesses;
        auto bytes = m_files.Read(path);
        // A failed read leaves the previous path in place, so LastRead means something only after
        // a load that succeeded.
        if (bytes) m_lastRead = std::string(path);
        return bytes;
    }
    bool Exists(std::string_view path) const override {
        std::lock_guard lock(m_mutex);
        ++m_accesses;
        return m_files.Exists(path);
    }
    std::vector<std::string> List(std::string_view folder) const override { return m_files.List(folder); }

    std::string LastRead() const {
        std::lock_guard lock(m_mutex);
        return m_lastRead;
    }
    int Accesses() const {
        std::lock_guard lock(m_mutex);
        return m_accesses;
    }

private:
    DirectoryResourceFiles m_files;
    mutable std::mutex m_mutex;
    mutable std::string m_lastRead;
    mutable int m_accesses = 0;
};

// Understands one made-up format: "PIC" then width and height digits, e.g. "PIC23" is 2 x 3 pixels
// whose bytes count up from 0.
class FakeDecoder final : public ImageDecoder {
public:
    std::optional<RgbaImage> Decode(std::span<const std::uint8_t> bytes) const override {
        // Counts attempts, including those that end in nullopt, so a test can tell a cached
        // texture from one decoded again.
        ++decodes;
        if (bytes.size() < 5 || bytes[0] != 'P' || bytes[1] != 'I' || bytes[2] != 'C') return std::nullopt;
        RgbaImage image;
        // One digit per side, so sizes run from 0 to 9: "PIC34" gives 3 x 4 pixels, 48 bytes.
        image.width = bytes[3] - '0';
        image.height = bytes[4] - '0';
        image.pixels.resize(static_cast<std::size_t>(image.width * image.height * 4));
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(i);
        return image;
    }
    mutable int decodes = 0;
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.Write("Levels/Level0.json", R"({"id":0})");
        root.Write("Levels/Level-1.txt", "guided");
        root.Write("Data/base.txt", "1|0.5#2|1");
        // Shares its key with base.txt, so "Data/base" has two candidates and the order of
        // extensions decides.
        root.Write("Data/base.csv", "shadowed by .txt");
        root.Write("Notes/readme", "bare");
        root.Write("TipLevel/TipLevel.bytes", "tip bytes");
        root.Write("Localization/Localization.json", "\xEF\xBB\xBF{\"ID\":[]}");
        root.Write("Textures/Reward/jinbi.png", "PIC21");
        root.Write("Textures/CardIcon/0/1.jpeg", "PIC11");
        root.Write("Textures/Background/bg_2.jpg", "PIC34");
        root.Write("Textures/Broken.png", "not a picture");
        root.Write("Sounds/click.wav", SilentWav(0.25));
        root.Write("Sounds/bg_music.ogg", "OggS rest of the stream");
        root.Write("Sounds/broken.mp3", "no sound at all");
        // No renderer or audio device is set here; a test that needs one sets it itself.
        resources.SetImageDecoder(&decoder);
    }

    // The order of these members matters: `files` is built from the root's path, and `resources`
    // from `files`. Destruction runs backwards, so `resources` goes first and the folder is
    // deleted last.
    TempResourceRoot root;
    SpyFiles files{root.Path()};
    FakeDecoder decoder;
    RecordingRenderer renderer; // outlives the textures `resources` uploads to it
    Resources resources{files};
};

struct KeyCase {
    ResourceKind kind;
    const char* key;
    const char* file; // the file the key must resolve to; null: none of this kind
};

TEST_F(ResourcesTest, EachKindPicksItsOwnExtensions) {
    const KeyCase cases[] = {
        {ResourceKind::Text, "Levels/Level0", "Levels/Level0.json"},
        {ResourceKind::Text, "Levels/Level-1", "Levels/Level-1.txt"},
        {ResourceKind::Text, "Data/base", "Data/base.txt"}, // .txt comes before .csv
        {ResourceKind::Text, "Notes/readme", "Notes/readme"},
        {ResourceKind::Text, "TipLevel/TipLevel", "TipLevel/TipLevel.bytes"},
        {ResourceKind::Text, "Sounds/click", nullptr},
        {ResourceKind::Text, "Textures/Reward/jinbi", nullptr},
        {ResourceKind::Bytes, "Sounds/click", "Sounds/click.wav"},
        {ResourceKind::Bytes, "Textures/Background/bg_2.jpg", "Textures/Background/bg_2.jpg"},
        {ResourceKind::Bytes, "Textures/Reward/jinbi", "Textures/Reward/jinbi.png"},
        {ResourceKind::Texture, "Textures/Reward/jinbi", "Textures/Reward/jinbi.png"},
        {ResourceKind::Texture, "Textures/CardIcon/0/1", "Textures/CardIcon/0/1.jpeg"},
        {ResourceKind::Texture, "Textures/Background/bg_2.jpg", "Textures/Background/bg_2.jpg"},
        {ResourceKind::Texture, "Levels/Level0", nullptr},
        {ResourceKind::Texture, "Notes/readme", nullptr}, // a bare name is never a picture
        {ResourceKind::Sound, "Sounds/click", "Sounds/click.wav"},
        {ResourceKind::Sound, "Sounds/bg_music", "Sounds/bg_music.ogg"},
        {ResourceKind::Sound, "Levels/Level0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Keeps the log lines of keys that are meant to fail out of the test output; their number
        // is checked in another test.
        LogTap tap;
        bool found = false;
        switch (c.kind) {
        case ResourceKind::Text:
            found = resources.LoadText(c.key).has_value();
            break;
        case ResourceKind::Bytes:
            found = resources.LoadBytes(c.key).has_value();
            break;
        case ResourceKind::Texture:
            found = resources.LoadTexture(c.key) != nullptr;
            break;
        case ResourceKind::Sound:
            found = resources.LoadSound(c.key) != nullptr;
            break;
        }
        EXPECT_EQ(found, c.file != nullptr);
        // Where no file is expected, LastRead would still hold the path of an earlier case, so it
        // is not compared.
        if (c.file) {
            EXPECT_EQ(files.LastRead(), c.file);
        }
    }
}

TEST_F(ResourcesTest, TextComesBackWithoutByteOrderMark) {
    // The file starts with the three bytes EF BB BF, which must be gone from the text. The second
    // file has no mark and must come back unchanged.
    EXPECT_EQ(resources.LoadText("Localization/Localization"), "{\"ID\":[]}");
    EXPECT_EQ(resources.LoadText("Data/base"), "1|0.5#2|1");
}

TEST_F(ResourcesTest, MissingOrRefusedKeyAnswersNoneWithExactlyOneLogLine) {
    const char* keys[] = {
        "Levels/Level99", "../outside", "/etc/passwd",   "Levels\\Level0", "Levels/./Level0",
        "Levels//Level0", "",           "C:/Windows/win"};
    // Every key is tried as every kind, so the four loading methods have to refuse and report
    // alike. "Levels/Level99" is well formed and simply absent; the others break the rules for a
    // key.
    for (const char* key : keys) {
        for (ResourceKind kind :
             {ResourceKind::Text, ResourceKind::Bytes, ResourceKind::Texture, ResourceKind::Sound}) {
            SCOPED_TRACE(std::string(key) + " kind " + std::to_string(static_cast<int>(kind)));
            LogTap tap;
            // Taken anew for each load, since the lookups for "Levels/Level99" do raise the count.
            const int before = files.Accesses();
            // Starts as true so that the check below passes only if the load really answered none.
            bool found = true;
            switch (kind) {
            case ResourceKind::Text:
                found = resources.LoadText(key).has_value();
                break;
            case ResourceKind::Bytes:
                found = resources.LoadBytes(key).has_value();
                break;
            case ResourceKind::Texture:
                found = resources.LoadTexture(key) != nullptr;
                break;
            case ResourceKind::Sound:
                found = resources.LoadSound(key) != nullptr;
                break;
            }
            EXPECT_FALSE(found);
            const auto lines = tap.Lines();
            // Stops the test here when the count is wrong, because the next checks read lines[0].
            ASSERT_EQ(lines.size(), 1u);
            // A match at position 0 means the line starts with the tag "Resources ". The key must
            // follow exactly as it was given; for the empty key that check holds for any line.
            EXPECT_EQ(lines[0].rfind("Resources ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(key), std::string::npos) << lines[0];
            // A key that is refused must not reach the files at all.
            if (std::string_view(key) != "Levels/Level99") {
                EXPECT_EQ(files.Accesses(), before);
            }
        }
    }
}

TEST_F(ResourcesTest, TexturesAreDecodedUploadedOnceAndCachedByKey) {
    resources.SetRenderer(&renderer);
    TextureHandle first = resources.LoadTexture("Textures/Background/bg_2.jpg");
    TextureHandle again = resources.LoadTexture("Textures/Background/bg_2.jpg");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(decoder.decodes, 1);
    EXPECT_EQ(first->Width(), 3);
    EXPECT_EQ(first->Height(), 4);
    const RgbaImage* uploaded = renderer.TexturePixels(first->Id());
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->width, 3);
    // The fake decoder numbers its bytes from 0, so byte 5 holding 5 shows that the pixels reached
    // the renderer unshifted.
    EXPECT_EQ(uploaded->pixels[5], 5);
    EXPECT_EQ(renderer.TextureCount(), 1u);

    // An undecodable picture is reported and not cached, so a fixed file would load next time.
    LogTap tap;
    EXPECT_EQ(resources.LoadTexture("Textures/Broken"), nullptr);
    EXPECT_EQ(tap.Lines().size(), 1u);
    // Still the one background picture: the failed load left no entry behind.
    EXPECT_EQ(resources.CachedTextureCount(), 1u);

    // Releasing the cache frees the backend textures; handles still held learn they are gone.
    resources.ClearTextureCache();
    EXPECT_EQ(renderer.TextureCount(), 0u);
    EXPECT_EQ(first->Id(), 0u);
    // `first` is still held, so its object is alive and a new texture cannot land at the same
    // address. A different handle therefore proves a fresh load.
    EXPECT_NE(resources.LoadTexture("Textures/Background/bg_2.jpg"), first);
}

TEST_F(ResourcesTest, WithoutDecoderTexturesExistButHaveNoPixels) {
    // A second set over the same files, with neither decoder nor renderer. It must still tell a
    // picture that exists, an empty texture, from one that does not, a null handle.
    Resources bare(files);
    TextureHandle texture = bare.LoadTexture("Textures/Reward/jinbi");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 0);
    EXPECT_EQ(texture->Id(), 0u);
    EXPECT_EQ(bare.LoadTexture("Textures/Reward/tishi"), nullptr);
}

TEST_F(ResourcesTest, SoundsBecomeClipsOfTheAudioDeviceNamedAfterTheKey) {
    SilentAudioDevice device;
    resources.SetAudioDevice(&device);
    SoundHandle click = resources.LoadSound("Sounds/click");
    ASSERT_TRUE(click);
    // The name is the last part of the key, without its folder, and the clip gets the same one.
    EXPECT_EQ(click->name, "click");
    ASSERT_TRUE(click->clip);
    EXPECT_EQ(click->clip->Name(), "click");
    // 0.25 s at 8000 samples per second is 2000 one-byte samples. With the 44-byte header the file
    // has 2044 bytes, and the handle keeps them all.
    EXPECT_NEAR(click->clip->LengthSeconds(), 0.25, 1e-3);
    EXPECT_EQ(click->bytes->size(), SilentWav(0.25).size());

    LogTap tap;
    // The file is found, but its content is no sound: the answer is null, not a handle without a
    // clip.
    EXPECT_EQ(resources.LoadSound("Sounds/broken"), nullptr);
    EXPECT_EQ(tap.Lines().size(), 1u);
}

// A texture asked for again while it is on its way is decoded once, and every asker gets it.
TEST_F(ResourcesTest, ATextureAskedForAgainOnItsWayIsDecodedOnce) {
    Engine engine;
    resources.SetRenderer(&renderer);
    std::vector<TextureHandle> got;
    // All three requests go out before the first Tick, so none of them can have been answered from
    // a delivered texture.
    for (int i = 0; i < 3; ++i)
        resources.LoadTextureAsync("Textures/Background/bg_2.jpg", nullptr,
                                   [&got](TextureHandle texture) { got.push_back(std::move(texture)); });
    // The deadline turns a callback that never comes into a failed check instead of a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        // Ticking lets the engine deliver finished loads; the short sleep leaves the worker time
        // to get on.
        engine.Tick(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(decoder.decodes, 1);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(renderer.TextureCount(), 1u);
    // Once it is in, a new ask is answered from the cache.
    resources.LoadTextureAsync("Textures/Background/bg_2.jpg", nullptr,
                               [&got](TextureHandle texture) { got.push_back(std::move(texture)); });
    // No Tick lies between the request and this check, so a cached texture must reach the callback
    // before LoadTextureAsync returns.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], got[0]);
    EXPECT_EQ(decoder.decodes, 1);
}

TEST_F(ResourcesTest, AsyncSoundArrivesOnTheMainThreadOnALaterFrameInRequestOrder) {
    Engine engine;
    SilentAudioDevice device;
    resources.SetAudioDevice(&device);
    const auto mainThread = std::this_thread::get_id();
    struct Arrival {
        std::string name;
        std::thread::id thread;
        std::uint64_t frame;
        bool hasClip;
    };
    std::vector<Arrival> arrivals;
    // Makes one callback per request. A failed load hands over a null sound without a name, so
    // `expected` labels it, as in "none:missing". It is captured by value because the parameter is
    // gone by the time the callback runs.
    auto record = [&](const char* expected) {
        return [&arrivals, &engine, expected](SoundHandle sound) {
            arrivals.push_back({sound ? sound->name : std::string("none:") + expected,
                                std::this_thread::get_id(), engine.GetClock().FrameCount(),
                                sound && sound->clip});
        };
    };
    LogTap tap;
    resources.LoadSoundAsync("Sounds/bg_music", record("bg_music"));
    resources.LoadSoundAsync("Sounds/missing", record("missing"));
    resources.LoadSoundAsync("Sounds/click", record("click"));
    // Even with all three loaded and handed over, nothing arrives before the next frame starts.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Deliberately runs no frame, so finished loads pile up in the queue. The loop also ends as
    // soon as something arrives too early, which the next check then reports.
    while (engine.Queue().Pending() < 3 && arrivals.empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(arrivals.empty()) << "a load arrived outside a frame";
    ASSERT_GE(engine.Queue().Pending(), 3u) << "the worker did not hand over all three loads";

    // Frames run now, for up to 5 seconds, until the three callbacks have come. The missing sound
    // has to keep its place between the other two.
    ASSERT_TRUE(engine.RunUntil([&] { return arrivals.size() == 3; }, 5.0));
    EXPECT_EQ(arrivals[0].name, "bg_music");
    EXPECT_TRUE(arrivals[0].hasClip);
    EXPECT_EQ(arrivals[1].name, "none:missing");
    EXPECT_EQ(arrivals[2].name, "click");
    for (const auto& a : arrivals) {
        EXPECT_EQ(a.thread, mainThread);
        EXPECT_GE(a.frame, 1u);
    }
    EXPECT_EQ(tap.Lines().size(), 1u); // the missing one
}

TEST(ResourcesCurrentTest, UnsetAnswersNoneAndSetOneServes) {
    // The current set is shared by the whole process, so the test clears it first instead of
    // relying on what ran before.
    Resources::SetCurrent(nullptr);
    {
        LogTap tap;
        // Current() can be called with nothing set: the load answers none.
        EXPECT_FALSE(Resources::Current().LoadText("Levels/Level0"));
    }
    TempResourceRoot root;
    root.Write("Levels/Level0.json", "{}");
    DirectoryResourceFiles files(root.Path());
    {
        // The inner scope destroys this set while it is still the current one, so its destructor
        // has to withdraw it. `files` is declared outside and outlives it.
        Resources resources(files);
        Resources::SetCurrent(&resources);
        EXPECT_EQ(Resources::Current().LoadText("Levels/Level0"), "{}");
    }
    // A destroyed set never stays current.
    EXPECT_EQ(Resources::TryCurrent(), nullptr);
}

} // namespace
