#pragma once
// The catalogue of generated resources and the machinery that writes them. Every picture and sound
// the game loads by key is one entry: its path under the resource root (extension included, the way
// the resource loader finds it) and a function that makes its bytes from the recipes.
//
//     AssetGenerator generator(std::move(recipes));
//     if (!generator.WriteAll(buildDir / "resources", 2)) return 1;
//
// Files are independent, so workers make them in any order and the bytes never depend on it.

#include "assets/AssetRecipes.h"
#include "platform/RgbaImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::assets {

struct AssetFile {
    std::string path; // relative to the resource root: "Textures/CardIcon/0/1.png"
    std::function<std::vector<std::uint8_t>()> make;
    std::function<RgbaImage()> picture; // the pixels before encoding; empty for sounds and data
};

class AssetGenerator {
public:
    explicit AssetGenerator(AssetRecipes recipes);
    // The entries' functions refer to this generator's recipes.
    AssetGenerator(const AssetGenerator&) = delete;
    AssetGenerator& operator=(const AssetGenerator&) = delete;

    const std::vector<AssetFile>& Files() const { return m_files; }
    const AssetRecipes& Recipes() const { return m_recipes; }

    // The bytes of one entry, or none for a path that is not in the catalogue.
    std::optional<std::vector<std::uint8_t>> Make(std::string_view path) const;

    // Makes the entries whose paths start with one of `prefixes` (every entry when it is empty) under
    // `root`, on `threads` workers. Each file is written beside its place and renamed into it, so a
    // reader never sees half a file, and a file that already holds the same bytes is left alone.
    // False, after one log line per failure, when anything could not be made or written; the
    // other files are still written.
    bool WriteAll(const std::filesystem::path& root, int threads,
                  const std::vector<std::string>& prefixes = {}) const;

    // Every picture whose path starts with one of `prefixes`, shrunk into cells of `cell` pixels on a
    // grey-and-white checkerboard, `columns` to a row, in catalogue order: the art review at a glance.
    RgbaImage ContactSheet(const std::vector<std::string>& prefixes, int cell, int columns) const;

private:
    void Catalogue();
    void Add(std::string path, std::function<std::vector<std::uint8_t>()> make);
    void AddPicture(std::string path, std::function<RgbaImage()> picture);
    std::vector<const AssetFile*> Select(const std::vector<std::string>& prefixes) const;

    AssetRecipes m_recipes;
    std::vector<AssetFile> m_files;
};

} // namespace pv::assets
