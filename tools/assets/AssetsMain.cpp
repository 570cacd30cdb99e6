// plumvale-assets: paints the tiles, backgrounds, props and interface pictures and synthesises the
// sounds into the build tree's resource root. The build runs it; an artist may run it by hand:
//
//     plumvale-assets --out build/dev/resources [--recipes tools/assets/AssetRecipes.json]
//                     [--jobs 4] [--only Textures/CardIcon/2/] [--stamp file] [--list]
//                     [--sheet review.png [--cell 120] [--columns 17]]   (a contact sheet of the
//                     chosen pictures instead, for the art review)
//
// Exit codes: 0 everything written, 1 something could not be made or written, 2 bad usage or
// unreadable recipes (nothing is written then).

#include "assets/AssetGenerator.h"
#include "assets/PngWriter.h"
#include "engine/base/Log.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

#ifndef PV_ASSET_RECIPES
// Used only when the build does not define the macro. The path is relative, so such a program
// finds its recipes only when started from the folder above tools, or with --recipes.
#define PV_ASSET_RECIPES "tools/assets/AssetRecipes.json"
#endif

namespace {

const pv::Logger logger{"plumvale-assets"};

// Accepts a value only if it uses up the whole text. "12x", "4.5", "+5" and the empty string give
// none, and so does a number too large for int.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Printed exactly as it stands, line breaks and indents included. The defaults and limits in it
// are typed by hand, so a change to those in main has to be repeated here.
constexpr const char* kHelp = R"(usage: plumvale-assets --out DIR [options]

Paints the tile sets, backgrounds, prop and interface pictures and synthesises the sounds from the
recipes into DIR (the build does this into build/<preset>/resources). Exit codes: 0 everything
written, 1 something could not be made or written, 2 bad usage or unreadable recipes (nothing is
written then).

options:
  --out DIR         the resource root to write into (Textures/..., Sounds/...)
  --recipes FILE    the recipes to paint from (default tools/assets/AssetRecipes.json)
  --jobs N          painters working at once, 1 to 64 (default the cores, at most 8)
  --only PREFIX     only the resources whose path starts with PREFIX; may be given again
  --stamp FILE      written after a complete run, so the build knows the root is whole
  --list            print the path of every resource the recipes make, and write nothing
  --sheet FILE      a contact sheet of the chosen pictures as one PNG instead, for the art review
  --cell N          the sheet's cell size in pixels, 1 to 4096 (default 120)
  --columns N       the sheet's columns, 1 to 4096 (default 17)
  --help            show this

examples:
  plumvale-assets --out /tmp/resources --only Textures/CardIcon/2/
  plumvale-assets --sheet /tmp/tiles.png --only Textures/CardIcon/
)";

// Returns the exit code for bad usage, so main can log and leave in one statement. The view may
// point at a temporary string, which lives until the call has finished.
int Usage(std::string_view problem) {
    logger.Error(
        "{}; usage: plumvale-assets --out DIR [--recipes FILE] [--jobs N] [--only PREFIX]... [--stamp FILE] "
        "[--list] [--sheet FILE]; --help explains them",
        problem);
    return 2;
}

} // namespace

// Reads the arguments, loads the recipes, then does one of three jobs, tried in this order: list,
// contact sheet, resources. With --list a --sheet is therefore ignored. Loading comes before any
// output, which is how unreadable recipes end with nothing written.
int main(int argc, char** argv) {
    std::filesystem::path out, stamp, sheet;
    std::filesystem::path recipesFile = PV_ASSET_RECIPES;
    std::vector<std::string> only;
    bool list = false;
    int cell = 120, columns = 17;
    // hardware_concurrency may return 0 when the count is unknown, and the outer max turns that
    // into one worker. Sixteen cores give 8, four give 4.
    int jobs = static_cast<int>(std::max(1u, std::min(std::thread::hardware_concurrency(), 8u)));
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Guards each argv[++i] below. Whatever comes next is taken as the value, even if it
        // starts with dashes.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--recipes" && hasValue) {
            recipesFile = argv[++i];
        } else if (arg == "--sheet" && hasValue) {
            sheet = argv[++i];
        } else if (arg == "--stamp" && hasValue) {
            stamp = argv[++i];
        } else if (arg == "--only" && hasValue) {
            // Collects prefixes across repeated options; with none given the list stays empty,
            // which selects every entry.
            only.emplace_back(argv[++i]);
        } else if ((arg == "--jobs" || arg == "--cell" || arg == "--columns") && hasValue) {
            // The three numeric options share this branch and differ only in their upper limit.
            // The nested conditional at its end names a variable, not a copy, so the assignment
            // lands in jobs, cell or columns.
            const auto number = Number(argv[++i]);
            const bool isJobs = arg == "--jobs";
            if (!number || *number < 1 || *number > (isJobs ? 64 : 4096))
                return Usage(std::string(arg) +
                             (isJobs ? " takes a number from 1 to 64" : " takes a number from 1 to 4096"));
            (isJobs ? jobs : arg == "--cell" ? cell : columns) = *number;
        } else {
            // Reached by an unknown argument, but also by a known option that came last, because a
            // false hasValue makes it fall through the branches above. A new option with a value
            // needs adding here too, or its missing value is reported as an unknown argument.
            const bool known = arg == "--out" || arg == "--recipes" || arg == "--sheet" || arg == "--stamp" ||
                               arg == "--only" || arg == "--jobs" || arg == "--cell" || arg == "--columns";
            return Usage(known ? std::string(arg) + " needs a value after it"
                               : "unknown argument \"" + std::string(arg) + "\"");
        }
    }
    // Only writing the resources needs the folder; a list or a contact sheet does without.
    if (out.empty() && !list && sheet.empty()) return Usage("no --out folder");

    std::string error;
    auto recipes = pv::assets::AssetRecipes::Load(recipesFile, error);
    if (!recipes) {
        logger.Error("cannot use the recipes: {}", error);
        return 2;
    }
    // The recipes are moved into the generator, so the optional's content must not be used after
    // this line.
    const pv::assets::AssetGenerator generator(std::move(*recipes));
    // Prints the whole catalogue; the --only prefixes are not applied to it.
    if (list) {
        for (const auto& file : generator.Files())
            std::cout << file.path << "\n";
        return 0;
    }

    if (!sheet.empty()) {
        const auto picture = generator.ContactSheet(only, cell, columns);
        const auto bytes = pv::assets::PngWriter::Encode(picture);
        std::ofstream file(sheet, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // An empty encoding has to be tested separately, since writing zero bytes would leave the
        // stream in a good state.
        if (bytes.empty() || !file) {
            logger.Error("cannot write the contact sheet {}", sheet.string());
            return 1;
        }
        return 0;
    }

    // A steady clock, so the measured time is right even if the system time is changed during the
    // run.
    const auto started = std::chrono::steady_clock::now();
    // Leaving here on failure also skips the stamp. Writing it any earlier would mark a root with
    // missing files as whole.
    if (!generator.WriteAll(out, jobs, only)) return 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!stamp.empty()) {
        std::ofstream file(stamp, std::ios::trunc);
        file << generator.Files().size() << " resources from " << recipesFile.filename().string() << "\n";
        if (!file) {
            logger.Error("cannot write the stamp {}", stamp.string());
            return 1;
        }
    }
    logger.Debug("resources ready in {} after {:.2f} s on {} workers", out.string(), seconds, jobs);
    return 0;
}
