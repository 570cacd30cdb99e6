// The generated resources as the game finds them in the build tree, and the generator that makes
// them: every key the game loads is there and decodes, the same recipes give the same bytes, tiles
// of one set are told apart, and bad recipes or an unusable folder fail cleanly.

#include "assets/AssetGenerator.h"
#include "assets/TilePainter.h"
#include "backends/sdl/SdlImageDecoder.h"
#include "engine/base/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace pv::assets {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The resources must have been generated in the build tree before these tests run, as most of them
// read the finished files from here.
const fs::path kResources = fs::path(PV_BINARY_DIR) / "resources";
const fs::path kRecipes = fs::path(PV_SOURCE_DIR) / "tools/assets/AssetRecipes.json";

// A file that cannot be opened gives an empty vector and no error, so callers have to notice that
// themselves, by a size check or a failed decode.
Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators take every byte as it is, where formatted reading would skip those
    // that look like white space.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& file) {
    const Bytes b = ReadFile(file);
    return std::string(b.begin(), b.end());
}

std::optional<RgbaImage> Decode(const fs::path& file) {
    return SdlImageDecoder().Decode(ReadFile(file));
}

// The recipes are loaded once, on first use, and shared by the generator tests. If loading fails,
// the test that asked first records the failure, and this and later calls get empty recipes.
const AssetRecipes& Recipes() {
    static const AssetRecipes recipes = [] {
        std::string error;
        auto r = AssetRecipes::Load(kRecipes, error);
        if (!r) ADD_FAILURE() << error;
        return r.value_or(AssetRecipes{});
    }();
    return recipes;
}

// ---- pictures ----

struct PictureCase {
    std::string key;
    // Zero means that the size is not checked, only that the picture decodes.
    int width, height;
};

// Lists 139 pictures: 102 tiles (6 sets of 17 values), 6 themes, 4 rewards, 8 backgrounds and 19
// interface parts. The catalogue test below uses the same list, so a key added here is checked
// both on disk and in the generator.
std::vector<PictureCase> PicturesTheGameLoads() {
    std::vector<PictureCase> cases;
    for (int t = 0; t <= 5; ++t)
        for (int v = 1; v <= 17; ++v)
            cases.push_back({"Textures/CardIcon/" + std::to_string(t) + "/" + std::to_string(v) + ".png",
                             TilePainter::kFacePixels, TilePainter::kFacePixels});
    for (int n = 1; n <= 6; ++n)
        cases.push_back({"Textures/Theme/theme_" + std::to_string(n) + ".png", 256, 256});
    for (const char* name : {"tuihui", "tishi", "zhuanhuan", "jinbi"})
        cases.push_back({std::string("Textures/Reward/") + name + ".png", 256, 256});
    for (int n = 0; n <= 7; ++n)
        cases.push_back({"Textures/Background/bg_" + std::to_string(n) + ".jpg", 1080, 1920});
    for (const char* name :
         {"panel", "button_green", "button_orange", "button_blue", "button_grey", "star_filled", "star_empty",
          "progress_back", "progress_fill", "tray_slot", "hand", "close", "gear", "cart", "menu", "wheel",
          "mask", "white_rounded", "circle"})
        cases.push_back({std::string("Textures/UI/") + name + ".png", 0, 0});
    return cases;
}

TEST(GeneratedResources, EveryPictureTheGameLoadsDecodesAtItsSize) {
    for (const PictureCase& c : PicturesTheGameLoads()) {
        SCOPED_TRACE(c.key);
        const Bytes bytes = ReadFile(kResources / c.key);
        // This has to be an ASSERT, because the lines below index the first two bytes, and a
        // missing file arrives here as an empty vector.
        ASSERT_GT(bytes.size(), 100u);
        if (c.key.ends_with(".jpg")) {
            // Real JPEG bytes: the decoder reads them as such, not as a renamed PNG.
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
        }
        const auto picture = SdlImageDecoder().Decode(bytes);
        ASSERT_TRUE(picture.has_value());
        if (c.width > 0) {
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
        }
    }
}

// A tile is a shape on a transparent ground, opaque where its number sits.
TEST(GeneratedResources, TilesAreShapesOnTransparency) {
    for (int t = 0; t <= 5; ++t) {
        const auto tile = Decode(kResources / ("Textures/CardIcon/" + std::to_string(t) + "/9.png"));
        ASSERT_TRUE(tile.has_value());
        const int side = tile->width;
        // Pixels lie row by row with four bytes each and alpha last. With a side of 100, pixel (2,
        // 1) starts at byte (100 + 2) * 4 = 408 and its alpha is byte 411.
        const auto alpha = [&](int x, int y) {
            return tile->pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                 static_cast<std::size_t>(x)) *
                                    4u +
                                3u];
        };
        // The two upper corners are probed one pixel in from the edges and must be fully
        // transparent.
        EXPECT_EQ(alpha(1, 1), 0) << "set " << t;
        EXPECT_EQ(alpha(side - 2, 1), 0) << "set " << t;
        EXPECT_EQ(alpha(side / 2, side / 2), 255) << "set " << t;
    }
}

// The picture shrunk to 8 x 8 pixel blocks: enough to tell two tiles apart, cheap to compare.
std::vector<int> Thumbnail(const RgbaImage& image) {
    // Each block adds four averages, one per channel, and 64 bytes of at most 255 sum to no more
    // than 16320. A strip at the right or bottom narrower than a block is left out.
    constexpr int kBlock = 8;
    std::vector<int> thumb;
    for (int by = 0; by + kBlock <= image.height; by += kBlock)
        for (int bx = 0; bx + kBlock <= image.width; bx += kBlock)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x)
                        sum +=
                            image
                                .pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                         static_cast<std::size_t>(x)) *
                                            4u +
                                        static_cast<std::size_t>(c)];
                thumb.push_back(sum / (kBlock * kBlock));
            }
    return thumb;
}

// Gives the mean distance per entry on the 0 to 255 scale. Both lists must be equally long and not
// empty, since the first one's size sets the loop and the divisor.
double MeanDifference(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

TEST(GeneratedResources, ValuesOfEverySetArePairwiseDistinct) {
    for (int t = 0; t <= 5; ++t) {
        std::vector<std::vector<int>> tiles;
        for (int v = 1; v <= 17; ++v) {
            const auto tile = Decode(
                kResources / ("Textures/CardIcon/" + std::to_string(t) + "/" + std::to_string(v) + ".png"));
            ASSERT_TRUE(tile.has_value());
            tiles.push_back(Thumbnail(*tile));
        }
        // Starting j after i compares each pair once, which makes 136 pairs for 17 values. The
        // message adds 1 because values start at 1 and indices at 0.
        for (std::size_t i = 0; i < tiles.size(); ++i)
            for (std::size_t j = i + 1; j < tiles.size(); ++j)
                EXPECT_GT(MeanDifference(tiles[i], tiles[j]), 3.0)
                    << "set " << t << ": values " << i + 1 << " and " << j + 1;
    }
}

// Sets are told apart by their outline alone, before any colour.
TEST(GeneratedResources, SetsHaveDifferentOutlines) {
    std::vector<std::vector<bool>> shapes;
    for (int t = 0; t <= 5; ++t) {
        const auto tile = Decode(kResources / ("Textures/CardIcon/" + std::to_string(t) + "/1.png"));
        ASSERT_TRUE(tile.has_value());
        std::vector<bool> inside;
        // Starting at 3 and stepping by 4 visits only the alpha bytes, so colour cannot influence
        // the result. Soft edge pixels with an alpha of 200 or less count as outside.
        for (std::size_t i = 3; i < tile->pixels.size(); i += 4)
            inside.push_back(tile->pixels[i] > 200);
        shapes.push_back(inside);
    }
    for (std::size_t a = 0; a < shapes.size(); ++a)
        for (std::size_t b = a + 1; b < shapes.size(); ++b) {
            std::size_t differ = 0;
            for (std::size_t i = 0; i < shapes[a].size(); ++i)
                differ += shapes[a][i] != shapes[b][i];
            // More than a fiftieth of the pixels must differ: for 10000 pixels that means at least
            // 201. The masks are compared index by index, which relies on equally large tiles.
            EXPECT_GT(differ, shapes[a].size() / 50u) << "sets " << a << " and " << b;
        }
}

TEST(GeneratedResources, NineSliceBordersFitTheirPictures) {
    // With exceptions switched off, broken JSON gives a discarded value, which is not an object,
    // so the next line stops the test.
    const auto slices =
        nlohmann::json::parse(ReadText(kResources / "Textures/UI/NineSlice.json"), nullptr, false);
    ASSERT_TRUE(slices.is_object());
    for (const char* name : {"panel", "button_green", "progress_back", "progress_fill", "white_rounded"})
        EXPECT_TRUE(slices.contains(name)) << name;
    for (const auto& [name, b] : slices.items()) {
        SCOPED_TRACE(name);
        const auto picture = Decode(kResources / ("Textures/UI/" + name + ".png"));
        ASSERT_TRUE(picture.has_value());
        // The comparison is strict so that at least one column is left between the borders to
        // stretch. Borders of 20 and 20 need a picture at least 41 pixels wide.
        EXPECT_LT(b.at("left").get<int>() + b.at("right").get<int>(), picture->width);
        EXPECT_LT(b.at("top").get<int>() + b.at("bottom").get<int>(), picture->height);
    }
}

// ---- sounds ----

struct Wav {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int> samples;
};

// Accepts just the plain layout of a 44-byte header followed by samples up to the end of the file.
// A file with further chunks before the data is turned down, even if a player would take it.
std::optional<Wav> ParseWav(const Bytes& b) {
    // WAV numbers are stored low byte first: the bytes 44 AC read as 0xAC44, which is 44100.
    const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
    const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // The size test comes first because the conditions after it read as far as byte 43, and ||
    // stops at the first one that holds.
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
        return std::nullopt;
    // The RIFF size leaves out its own 8 leading bytes, and format 1 is uncompressed PCM. Finding
    // "data" at 36 also fixes the length of the format block before it.
    if (u32(4) != b.size() - 8 || u16(20) != 1 || std::string(b.begin() + 36, b.begin() + 40) != "data")
        return std::nullopt;
    Wav wav;
    wav.channels = static_cast<int>(u16(22));
    wav.rate = static_cast<int>(u32(24));
    wav.bits = static_cast<int>(u16(34));
    // Bytes per second must equal the rate times the bytes per sample frame: 44100 * 2 = 88200 for
    // 16-bit mono.
    if (u32(40) != b.size() - 44 || u32(28) != u32(24) * u16(32)) return std::nullopt;
    // Takes two bytes per sample whatever the header says, so the caller has to check for 16 bits
    // and one channel. The cast restores the sign: FF FF becomes -1.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(u16(at)));
    return wav;
}

TEST(GeneratedResources, EverySoundIsLoudCleanPcm) {
    for (const char* name :
         {"click", "click_tile", "merge", "dialog_show", "dialog_close", "daily_reward_dialog_show",
          "daily_rewardbox_reward_show", "complete_rewardbox", "luckyplaterotate", "bg_music"}) {
        SCOPED_TRACE(name);
        const auto wav = ParseWav(ReadFile(kResources / (std::string("Sounds/") + name + ".wav")));
        ASSERT_TRUE(wav.has_value());
        EXPECT_EQ(wav->bits, 16);
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->rate, std::string(name) == "bg_music" ? 22050 : 44100);
        ASSERT_FALSE(wav->samples.empty());
        int peak = 0;
        // A double is needed for the sum: squares of samples at 8000 would pass the range of a
        // 32-bit int after 34 of them.
        double energy = 0;
        for (const int s : wav->samples)
            peak = std::max(peak, std::abs(s)), energy += double(s) * s;
        const double rms = std::sqrt(energy / static_cast<double>(wav->samples.size()));
        // The limit stays below 32767, the largest 16-bit sample.
        EXPECT_LT(peak, 32000) << "clipped or at the edge of clipping";
        EXPECT_GT(peak, 8000) << "too quiet to hear";
        EXPECT_GT(rms, 300.0) << "hardly more than silence";
        // No click at the start: every effect begins from silence (the music is a loop, it has no start).
        if (std::string(name) != "bg_music") {
            EXPECT_LT(std::abs(wav->samples.front()), 200);
        }
    }
}

TEST(GeneratedResources, MusicLoopsWithoutASeam) {
    const auto wav = ParseWav(ReadFile(kResources / "Sounds/bg_music.wav"));
    ASSERT_TRUE(wav.has_value());
    // Dividing samples by the rate gives the length only for a single channel, which the test
    // above checks for this file.
    const double seconds = static_cast<double>(wav->samples.size()) / wav->rate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    // The jump from the last sample back to the first is no bigger than the steps inside the music.
    std::vector<int> steps;
    for (std::size_t i = 1; i < wav->samples.size(); ++i)
        steps.push_back(std::abs(wav->samples[i] - wav->samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    // This is the 99th percentile of the sorted steps, so about one step in a hundred may be
    // larger. Using the largest step instead would let one sharp attack in the music excuse a jump
    // at the seam.
    const int typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(wav->samples.front() - wav->samples.back()), typical);
    // It is still playing at the seam, not fading through silence.
    int nearEnd = 0;
    // At 22050 samples a second, 2205 samples are the last tenth of a second.
    for (std::size_t i = wav->samples.size() - 2205; i < wav->samples.size(); ++i)
        nearEnd = std::max(nearEnd, std::abs(wav->samples[i]));
    EXPECT_GT(nearEnd, 1000);
}

// ---- the generator ----

TEST(AssetGenerator, MakesTheSameBytesAsTheBuildDid) {
    // AssetRecipes(...) makes a copy, so the shared recipes stay as loaded. The braces matter:
    // with parentheses C++ would read this line as the declaration of a function.
    const AssetGenerator generator{AssetRecipes(Recipes())};
    for (const char* key : {"Textures/CardIcon/3/7.png", "Textures/Background/bg_2.jpg",
                            "Textures/UI/panel.png", "Textures/Reward/jinbi.png", "Sounds/merge.wav"}) {
        SCOPED_TRACE(key);
        const auto once = generator.Make(key);
        ASSERT_TRUE(once.has_value());
        // Two calls on one generator must agree, which would fail if making a file left state
        // behind that changes the next.
        EXPECT_EQ(*once, generator.Make(key).value());
        EXPECT_TRUE(*once == ReadFile(kResources / key)) << "differs from the build's copy";
    }
    // Sets run from 0 to 5, so set 6 is an unknown key and gives no bytes.
    EXPECT_FALSE(generator.Make("Textures/CardIcon/6/1.png").has_value());
}

TEST(AssetGenerator, CataloguesEveryKeyOnce) {
    const AssetGenerator generator{AssetRecipes(Recipes())};
    std::vector<std::string> paths;
    for (const AssetFile& f : generator.Files())
        paths.push_back(f.path);
    // adjacent_find sees only equal neighbours, so the copy is sorted first to bring duplicates
    // together.
    std::vector<std::string> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (const PictureCase& c : PicturesTheGameLoads())
        EXPECT_THAT(paths, testing::Contains(c.key));
}

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so the
// destructor has to remove it before the lines go away.
class LogLines {
public:
    LogLines() {
        Log::SetSink([this](LogLevel, std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~LogLines() { Log::SetSink({}); }
    std::vector<std::string> Lines() {
        // The lock allows lines to arrive from other threads meanwhile, and returning a copy lets
        // the caller read without holding it.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST(AssetGenerator, WritesASubsetAndRefusesAFolderBlockedByAFile) {
    // The process id keeps test runs at the same time out of each other's folders; leftovers under
    // the same name are cleared next.
    const fs::path root = fs::temp_directory_path() / ("pv-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const AssetGenerator generator{AssetRecipes(Recipes())};
    // The filters are path prefixes. "Sounds/click" therefore brings click_tile.wav along with
    // click.wav, while the final slash in the other one limits it to set 0.
    ASSERT_TRUE(generator.WriteAll(root, 3, {"Textures/CardIcon/0/", "Sounds/click"}));
    EXPECT_EQ(ReadFile(root / "Textures/CardIcon/0/17.png"),
              ReadFile(kResources / "Textures/CardIcon/0/17.png"));
    EXPECT_TRUE(fs::exists(root / "Sounds/click_tile.wav"));
    EXPECT_FALSE(fs::exists(root / "Textures/CardIcon/1"));
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_FALSE(entry.path().string().ends_with(".partial")) << entry.path();

    // A file where the sounds' folder should be: one clear line, false, nothing else touched.
    std::ofstream(root / "Sounds-blocker").put('x');
    // The blocker was closed at the end of the statement above. The folder has to go before the
    // rename, as a file cannot take the name of an existing directory.
    fs::remove_all(root / "Sounds");
    fs::rename(root / "Sounds-blocker", root / "Sounds");
    // Capturing starts only now, so lines logged by the successful run above are not counted.
    LogLines log;
    EXPECT_FALSE(generator.WriteAll(root, 2, {"Sounds/"}));
    // Several sounds fall under this prefix, yet the blocked folder is reported once. The count is
    // taken before the next call, which could log lines of its own.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], testing::HasSubstr("Sounds"));
    // A filter that matches no key is a failure too, not an empty success.
    EXPECT_FALSE(generator.WriteAll(root, 2, {"Nothing/"}));
    fs::remove_all(root);
}

// ---- recipes ----

struct BadRecipe {
    const char* what;
    // Changes the parsed recipes in place; `error` below holds a part of the message expected for
    // that damage.
    std::function<void(nlohmann::json&)> damage;
    const char* error;
};

TEST(AssetRecipes, DamagedRecipesAreRefusedWithWhereAndWhat) {
    const nlohmann::json good = nlohmann::json::parse(ReadText(kRecipes));
    // Each message starts with the path to the bad entry, with indices from 0. Erasing entry 5
    // leaves five tile sets of the six required, and in "A5 G5:1" the first note lacks the colon
    // and beats that the second one has.
    const std::vector<BadRecipe> cases = {
        {"five tile sets", [](auto& j) { j["tileSets"].erase(5); }, "tileSets: must hold 6 to 6 entries"},
        {"unknown shape", [](auto& j) { j["tileSets"][2]["shape"] = "star"; },
         "tileSets[2].shape: \"star\" is not one of"},
        {"short colour", [](auto& j) { j["tileSets"][0]["ramp"][1] = "#12345"; },
         "tileSets[0].ramp[1]: must be a colour"},
        {"too few backgrounds", [](auto& j) { j["backgrounds"] = nlohmann::json::array(); },
         "backgrounds: must hold 6 to 8"},
        {"a sound that would leave its folder",
         [](auto& j) { j["sounds"]["../evil"] = j["sounds"]["click"]; },
         "\"../evil\" is not a plain lower-case name"},
        {"a sound the game plays is missing", [](auto& j) { j["sounds"].erase("merge"); },
         "no recipe for \"merge\""},
        {"unknown note", [](auto& j) { j["sounds"]["click"]["notes"][0]["pitch"] = "H4"; },
         "sounds.click.notes[0].pitch: must be a note"},
        {"unknown voice", [](auto& j) { j["sounds"]["merge"]["notes"][1]["voice"] = "kazoo"; },
         "sounds.merge.notes[1].voice"},
        {"melody note without beats", [](auto& j) { j["music"]["melody"][0] = "A5 G5:1"; },
         "music.melody[0]: \"A5\" must be"},
        {"unknown chord", [](auto& j) { j["music"]["chords"][3] = "Bdim"; },
         "music.chords[3]: is not a chord"},
        {"misspelt key", [](auto& j) { j["sounds"]["merge"]["notes"][0]["lenght"] = 0.3; },
         "sounds.merge.notes[0]: unknown key \"lenght\""},
        {"loudness beyond full scale", [](auto& j) { j["music"]["peak"] = 1.5; },
         "music.peak: must lie between"},
    };
    for (const BadRecipe& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages a fresh copy, so exactly one thing is wrong at a time and the
        // expected message cannot come from an earlier case.
        nlohmann::json damaged = good;
        c.damage(damaged);
        std::string error;
        EXPECT_FALSE(AssetRecipes::Parse(damaged.dump(), error).has_value());
        EXPECT_THAT(error, testing::HasSubstr(c.error));
    }
    std::string error;
    EXPECT_FALSE(AssetRecipes::Parse("{\"tileSets\": [", error).has_value());
    EXPECT_EQ(error, "not valid JSON");
    // The undamaged recipes take the same way through dump() and are accepted, so the refusals
    // above come from the damage and not from writing the JSON out again.
    EXPECT_TRUE(AssetRecipes::Parse(good.dump(), error).has_value()) << error;
}

TEST(AssetRecipes, PitchesAndChords) {
    EXPECT_FLOAT_EQ(ParsePitch("A4").value(), 440.0f);
    // The expected values follow from A4 = 440 Hz in twelve equal steps per octave. C4 lies nine
    // semitones lower: 440 * 2^(-9/12) = 261.63. Bb3 is eleven below and F#5 nine above.
    EXPECT_NEAR(ParsePitch("C4").value(), 261.63f, 0.01f);
    EXPECT_NEAR(ParsePitch("Bb3").value(), 233.08f, 0.01f);
    EXPECT_NEAR(ParsePitch("F#5").value(), 739.99f, 0.01f);
    // In turn: nothing at all, no octave, an octave of two digits, a lower-case letter, an unknown
    // accidental and a trailing space.
    for (const char* bad : {"", "A", "A10", "a4", "Ax4", "A4 "})
        EXPECT_FALSE(ParsePitch(bad).has_value()) << bad;
    // Intervals are semitones above the root: 3 is the minor third, 4 the major third, 7 the fifth
    // and 10 the minor seventh.
    EXPECT_THAT(ParseChord("Dm").value().intervals, testing::ElementsAre(0, 3, 7));
    EXPECT_THAT(ParseChord("G7").value().intervals, testing::ElementsAre(0, 4, 7, 10));
    // A chord's root is placed in octave 2: F2 lies 28 semitones below A4, and 440 * 2^(-28/12) =
    // 87.31.
    EXPECT_NEAR(ParseChord("F").value().rootHz, 87.31f, 0.01f);
    EXPECT_FALSE(ParseChord("Fmaj9").has_value());
}

} // namespace
} // namespace pv::assets
