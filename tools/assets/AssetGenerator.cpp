/*
 * Turns the recipes into a catalogue of resource files, each a path with a function that makes its
 * bytes and, for pictures, one that paints the image. The constructor fills the catalogue without
 * painting anything; the work happens when Make, ContactSheet or WriteAll calls those functions.
 * WriteAll goes through Select, path checks and folder creation on one thread, then lets a pool of
 * workers make the files and replace those whose bytes changed. The stored functions refer back to
 * the recipes held by the generator, so it must stay in place, with its recipe lists unaltered, as
 * long as they may be called.
 */
#include "assets/AssetGenerator.h"

#include "assets/AdCreativePainter.h"
#include "assets/BackgroundPainter.h"
#include "assets/IconPainter.h"
#include "assets/PngWriter.h"
#include "assets/SoundSynth.h"
#include "assets/TilePainter.h"
#include "assets/WavWriter.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

namespace pv::assets {
namespace {

const Logger log{"AssetGenerator"};

// Compares sizes first, so a file of another length is told apart without reading it. A missing
// file gives an error here and counts as different, which makes the caller write it.
bool SameBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) != bytes.size() || ec) return false;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses round the first iterator make this a variable; without them the line
    // would declare a function.
    const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
    return old == bytes;
}

// Writes to a sibling file and renames it over the target, so a write that fails halfway leaves
// the old target as it was. On failure the partial file is removed and the reason goes into
// `error`, which is untouched on success.
bool WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
               std::string& error) {
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so the stream is tested only afterwards; a full
        // disk may show up no earlier than here.
        out.close();
        if (!out) {
            error = "cannot write " + partial.string();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        error = "cannot replace " + file.string() + ": " + ec.message();
        // The message above has already been built from `ec`, so it can be reused here for a
        // result nobody reads.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

// Catalogue paths are built here from fixed patterns and checked names, but a path that could leave
// the root is refused all the same.
bool StaysInside(const std::string& path) {
    // Judges the text alone, without looking at the disk. Normalising comes first so that inner
    // dots are resolved: "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is
    // refused.
    const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    return !path.empty() && p.is_relative() && !p.empty() && *p.begin() != "..";
}

} // namespace

// The recipes must be in the member before the catalogue is built, because the makers keep
// references into m_recipes and not into the argument.
AssetGenerator::AssetGenerator(AssetRecipes recipes) : m_recipes(std::move(recipes)) {
    Catalogue();
}

// The empty third field marks a file that has no picture, and ContactSheet leaves such files out.
void AssetGenerator::Add(std::string path, std::function<std::vector<std::uint8_t>()> make) {
    m_files.push_back({std::move(path), std::move(make), {}});
}

void AssetGenerator::AddPicture(std::string path, std::function<RgbaImage()> picture) {
    // Captures a copy, so that the original can still be moved into the entry's picture field on
    // the next line.
    auto make = [picture] { return PngWriter::Encode(picture()); };
    m_files.push_back({std::move(path), std::move(make), std::move(picture)});
}

// Order matters here: Make returns the first entry with a matching path, and the contact sheet
// shows pictures in this order.
void AssetGenerator::Catalogue() {
    const AssetRecipes& r = m_recipes;
    for (std::size_t t = 0; t < r.tileSets.size(); ++t) {
        const TileSetRecipe& set = r.tileSets[t];
        // Sets are numbered from 0 in these folders but tile values from 1, so the first tile of
        // the first set is Textures/CardIcon/0/1.png.
        for (int v = 1; v <= TilePainter::kValues; ++v)
            AddPicture("Textures/CardIcon/" + std::to_string(t) + "/" + std::to_string(v) + ".png",
                       [&set, v] { return TilePainter(set, v).Picture(); });
        // The theme list numbers its previews from 1.
        AddPicture("Textures/Theme/theme_" + std::to_string(t + 1) + ".png",
                   [&set] { return TilePainter::Preview(set); });
        AddPicture("Textures/UI/mask_" + std::to_string(t) + ".png",
                   [&set] { return TilePainter::Mask(set.shape); });
    }
    for (std::size_t n = 0; n < r.backgrounds.size(); ++n) {
        const BackgroundRecipe& bg = r.backgrounds[n];
        Add("Textures/Background/bg_" + std::to_string(n) + ".jpg",
            [&bg] { return BackgroundPainter(bg).Jpeg(); });
        // Must directly follow its Add, since back() is the entry just appended. The picture is
        // given separately because AddPicture would encode the file as PNG.
        m_files.back().picture = [&bg] { return BackgroundPainter(bg).Render().ToRgba(); };
    }
    // The house advertisements: each shows another tile set on another background.
    if (!r.tileSets.empty() && !r.backgrounds.empty())
        for (int n = 0; n < AdCreativePainter::kCount; ++n) {
            // Both picks wrap round their lists. With 3 tile sets and 5 backgrounds, the four
            // creatives take sets 0, 1, 2, 0 and backgrounds 1, 4, 2, 0.
            const TileSetRecipe& set = r.tileSets[static_cast<std::size_t>(n) % r.tileSets.size()];
            const BackgroundRecipe& bg =
                r.backgrounds[static_cast<std::size_t>(n * 3 + 1) % r.backgrounds.size()];
            Add("Textures/Ads/house_" + std::to_string(n) + ".jpg",
                [&set, &bg] { return AdCreativePainter(set, bg).Jpeg(); });
            m_files.back().picture = [&set, &bg] { return AdCreativePainter(set, bg).Picture(); };
        }
    // The name is captured by value, as the list being looped over may be gone by the time the
    // picture is painted.
    for (const std::string& name : IconPainter::RewardNames())
        AddPicture("Textures/Reward/" + name + ".png",
                   [this, name] { return IconPainter(m_recipes.ui).Reward(name); });
    for (const std::string& name : IconPainter(r.ui).UiNames())
        AddPicture("Textures/UI/" + name + ".png",
                   [this, name] { return IconPainter(m_recipes.ui).Ui(name); });
    Add("Textures/UI/NineSlice.json", [this] {
        const std::string text = IconPainter(m_recipes.ui).NineSliceJson();
        return std::vector<std::uint8_t>(text.begin(), text.end());
    });
    // The reference must be to the recipe inside m_recipes; a loop variable held by value would be
    // dead when the maker runs.
    for (const SoundRecipe& sound : r.sounds)
        Add("Sounds/" + sound.name + ".wav", [&sound] {
            return WavWriter::Encode(SoundSynth::Render(sound, SoundSynth::kEffectRate),
                                     SoundSynth::kEffectRate, 1);
        });
    Add("Sounds/" + r.music.name + ".wav", [this] {
        return WavWriter::Encode(SoundSynth::RenderMusic(m_recipes.music), m_recipes.music.sampleRate, 1);
    });
}

// Makes the bytes afresh on each call. An unknown path gives nullopt, which differs from a known
// file whose maker returned no bytes.
std::optional<std::vector<std::uint8_t>> AssetGenerator::Make(std::string_view path) const {
    for (const AssetFile& file : m_files)
        if (file.path == path) return file.make();
    return std::nullopt;
}

// The pointers lead into m_files and hold only while no entry is added. An empty prefix list
// selects the whole catalogue.
std::vector<const AssetFile*> AssetGenerator::Select(const std::vector<std::string>& prefixes) const {
    std::vector<const AssetFile*> chosen;
    for (const AssetFile& file : m_files) {
        const bool wanted =
            prefixes.empty() || std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
                // This is a plain text match, not one by folder: "Textures/UI/mask_1" takes
                // mask_1.png and would take mask_10.png too.
                return file.path.compare(0, p.size(), p) == 0;
            });
        if (wanted) chosen.push_back(&file);
    }
    return chosen;
}

RgbaImage AssetGenerator::ContactSheet(const std::vector<std::string>& prefixes, int cell,
                                       int columns) const {
    std::vector<const AssetFile*> pictures;
    for (const AssetFile* file : Select(prefixes))
        if (file->picture) pictures.push_back(file);
    if (pictures.empty() || cell < 8 || columns < 1) return {};
    // Rounds up so a part-filled last row still counts: 10 pictures in 4 columns give 13 / 4 = 3
    // rows.
    const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    const int gap = 4, stride = cell + gap;
    RgbaImage sheet;
    // The extra gap closes the far edge. With 4 columns of 96-pixel cells the stride is 100 and
    // the width 404.
    sheet.width = columns * stride + gap;
    sheet.height = rows * stride + gap;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4u,
                        0);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            // An opaque checkerboard of 12-pixel squares, so that the transparent parts of a
            // picture can be seen.
            const std::uint8_t v = ((x / 12 + y / 12) % 2) ? 200 : 235;
            std::uint8_t* px =
                &sheet.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(sheet.width) +
                               static_cast<std::size_t>(x)) *
                              4u];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const RgbaImage picture = pictures[i]->picture();
        // A picture that cannot be used leaves its cell as bare board; the others keep their
        // places.
        if (!picture.Valid()) continue;
        const int ox = gap + static_cast<int>(i % static_cast<std::size_t>(columns)) * stride;
        const int oy = gap + static_cast<int>(i / static_cast<std::size_t>(columns)) * stride;
        // Box-filter every cell pixel from the source pixels it covers, blended over the board.
        const float scale = std::max(
            static_cast<float>(std::max(picture.width, picture.height)) / static_cast<float>(cell), 1.0f);
        // The longer side decides the scale, which is never below 1, so small pictures are not
        // enlarged. A 512 x 256 picture in a 128-pixel cell has scale 4 and is drawn 128 x 64,
        // from the cell's top left corner.
        const int w = static_cast<int>(static_cast<float>(picture.width) / scale);
        const int h = static_cast<int>(static_cast<float>(picture.height) / scale);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Each span ends where the next begins, so no source column is skipped or counted
                // twice: at scale 2.5 the first three cover columns 0-1, 2-4 and 5-6. The max
                // keeps at least one column in each.
                const int x0 = static_cast<int>(static_cast<float>(x) * scale),
                          x1 = std::max(x0 + 1, static_cast<int>(static_cast<float>(x + 1) * scale));
                const int y0 = static_cast<int>(static_cast<float>(y) * scale),
                          y1 = std::max(y0 + 1, static_cast<int>(static_cast<float>(y + 1) * scale));
                float sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int sy = y0; sy < std::min(y1, picture.height); ++sy)
                    for (int sx = x0; sx < std::min(x1, picture.width); ++sx, ++n) {
                        const std::uint8_t* s = &picture.pixels[(static_cast<std::size_t>(sy) *
                                                                     static_cast<std::size_t>(picture.width) +
                                                                 static_cast<std::size_t>(sx)) *
                                                                4u];
                        // Colour is weighted by alpha, so the hidden colour of transparent pixels
                        // does not bleed into the edges.
                        const float a = static_cast<float>(s[3]) / 255.0f;
                        for (int k = 0; k < 3; ++k)
                            sum[k] += static_cast<float>(s[k]) * a;
                        sum[3] += a;
                    }
                if (n == 0) continue;
                std::uint8_t* d =
                    &sheet.pixels[(static_cast<std::size_t>(oy + y) * static_cast<std::size_t>(sheet.width) +
                                   static_cast<std::size_t>(ox + x)) *
                                  4u];
                // The colour sums already carry their alpha, so only the board is scaled by what
                // is left. One opaque white and one clear pixel over a board of 200 give 127.5 +
                // 100, rounded to 228.
                const float a = sum[3] / static_cast<float>(n);
                for (int k = 0; k < 3; ++k)
                    d[k] = static_cast<std::uint8_t>(
                        std::lround(sum[k] / static_cast<float>(n) + static_cast<float>(d[k]) * (1.0f - a)));
            }
    }
    return sheet;
}

// Returns true only if every chosen file was made and is now on disk with the right bytes. An
// unfit path or folder stops the run before any file is written, while a single file that fails is
// logged and the rest go on.
bool AssetGenerator::WriteAll(const std::filesystem::path& root, int threads,
                              const std::vector<std::string>& prefixes) const {
    std::vector<const AssetFile*> chosen = Select(prefixes);
    // The big pictures and the music first, so no worker is left with one at the end.
    std::stable_partition(chosen.begin(), chosen.end(), [&](const AssetFile* f) {
        return f->path.find(".jpg") != std::string::npos ||
               f->path == "Sounds/" + m_recipes.music.name + ".wav";
    });
    if (chosen.empty()) {
        log.Error("nothing in the catalogue matches the paths asked for");
        return false;
    }

    std::atomic<bool> ok{true};
    // Folders first, on one thread, so workers only ever write files.
    std::set<std::filesystem::path> folders;
    for (const AssetFile* file : chosen) {
        // All paths are checked before the first folder is made, so a refusal leaves the disk
        // untouched.
        if (!StaysInside(file->path)) {
            log.Error("refusing {}: it would leave the resource root", file->path);
            return false;
        }
        folders.insert((root / file->path).parent_path());
    }
    for (const auto& folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec || !std::filesystem::is_directory(folder)) {
            log.Error("cannot make the folder {}: {}", folder.string(),
                      ec ? ec.message() : "a file is in the way");
            return false;
        }
    }

    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The shared counter hands each index to one worker, so no two write the same entry.
        // Makers run side by side on several threads and must therefore only read the recipes.
        for (std::size_t i = next++; i < chosen.size(); i = next++) {
            const AssetFile& file = *chosen[i];
            const std::vector<std::uint8_t> bytes = file.make();
            if (bytes.empty()) {
                log.Error("could not make {}", file.path);
                ok = false;
                continue;
            }
            const std::filesystem::path target = root / file.path;
            // Leaves an unchanged file alone, which also keeps its modification time.
            if (SameBytes(target, bytes)) continue;
            std::string error;
            if (!WriteFile(target, bytes, error)) {
                log.Error("{}", error);
                ok = false;
            }
        }
    };
    // Zero or a negative count still gives one worker, and more than 64 are cut to 64.
    const int workers = std::clamp(threads, 1, 64);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 4 workers mean 3 new threads. Each thread
    // gets a copy of the lambda, but its references lead to the same counter and flag.
    for (int i = 1; i < workers; ++i)
        pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must be joined before `ok` is
    // read and the locals go away.
    for (std::thread& t : pool)
        t.join();
    return ok;
}

} // namespace pv::assets
