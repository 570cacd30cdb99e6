/*
 * Turns level numbers and a seed into checked level files, either one on the output stream or a
 * folder of them. Both commands go through one helper, which generates the layout, takes its stars
 * from the bot's wins, writes it as JSON and checks that text. The helper answers with a single
 * string: empty for success, starting with "note: " for a usable level with a remark, anything
 * else for a failure. Both commands tell a remark from a failure by that prefix alone.
 */
#include "LevelCommands.h"
#include "LevelGenerator.h"
#include "StarCalibration.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace pv::levels {
namespace {

// Far beyond any level the curve plans; an index this big is a typing slip.
constexpr int kMaxIndex = 9999;
constexpr int kDefaultSeed = 1;

// Level `index` as its file: the generator's layout with the stars the bot's wins give it, and
// never one the check would turn away. An error text instead.
std::string MakeLevelFile(int index, std::uint64_t seed, std::string& text) {
    const auto made = LevelGenerator::Generate(index, seed);
    if (!made) return made.Error;
    GameLevel level = *made.Level;
    std::string note;
    // Without proposed stars the level keeps the thresholds the generator put in, and the run goes
    // on with a remark instead of failing.
    if (auto proposal = StarCalibration::Propose(level); !proposal.Stars.empty())
        level.starScore = std::move(proposal.Stars);
    else
        note = fmt::format("the bot won {} of {} games, too few to set the stars by; they keep the computed "
                           "thresholds",
                           proposal.Wins.size(), proposal.Games);
    text = LevelGenerator::ToJson(level);
    // The check reads the finished text, so it judges exactly what gets written. The name matters
    // too, since it decides whether the guided first level's fixed values apply.
    if (const std::string problem = CheckLevelText(text, fmt::format("Level{}.json", index));
        !problem.empty())
        return fmt::format("level {} came out unfit: {}", index, problem);
    // Both callers match this prefix, so it must change in all three places together, and no error
    // text may begin with it.
    return note.empty() ? std::string() : "note: " + note;
}

} // namespace

int RunGenerate(const Args& args, std::ostream& out, std::ostream& err) {
    std::optional<int> index;
    int seed = kDefaultSeed;
    // Options come in name and value pairs, hence the step of two; a repeated option overrides the
    // earlier one.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        // -1 stands for a missing or unreadable number: neither option takes it.
        const int value = i + 1 < args.size() ? ParseInt(args[i + 1]).value_or(-1) : -1;
        std::string problem;
        if (args[i] == "--index") {
            if (value >= 0 && value <= kMaxIndex)
                index = value;
            else
                problem = fmt::format("--index needs a level number from 0 to {}", kMaxIndex);
        } else if (args[i] == "--seed") {
            if (value >= 0)
                seed = value;
            else
                problem = "--seed needs a whole number of 0 or more";
        } else {
            problem = fmt::format("unknown option '{}'", args[i]);
        }
        if (!problem.empty()) return BadUsage(err, "generate", problem);
    }
    // Level 0 is valid, so an empty optional, not a zero, marks a missing index.
    if (!index) return BadUsage(err, "generate", "--index is required");
    std::string text;
    const std::string problem = MakeLevelFile(*index, static_cast<std::uint64_t>(seed), text);
    if (problem.rfind("note: ", 0) == 0) {
        // Six is the length of "note: ". The remark goes to `err` so that `out` carries nothing
        // but the JSON.
        err << "generate: " << problem.substr(6) << '\n';
    } else if (!problem.empty()) {
        err << "generate: " << problem << '\n';
        return 2;
    }
    out << text;
    return 0;
}

} // namespace pv::levels

namespace pv::levels {

int RunGenerateAll(const Args& args, std::ostream& out, std::ostream& err) {
    constexpr int kMaxCount = 100000;
    std::filesystem::path folder;
    int count = 1000;
    int seed = kDefaultSeed;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const bool hasValue = i + 1 < args.size();
        const int value = hasValue ? ParseInt(args[i + 1]).value_or(-1) : -1;
        if (args[i] == "--out" && hasValue && !args[i + 1].empty()) {
            folder = args[i + 1];
        } else if (args[i] == "--count" && value >= 1 && value <= kMaxCount) {
            count = value;
        } else if (args[i] == "--seed" && value >= 0) {
            // A known name gets here only when its value was refused above: "--count 0" fails the
            // range test and ends in this complaint.
            seed = value;
        } else if (args[i] == "--out" || args[i] == "--count" || args[i] == "--seed") {
            return BadUsage(err, "generate-all",
                            args[i] + (args[i] == "--out"     ? " needs a folder"
                                       : args[i] == "--count" ? " needs a number of levels from 1 to 100000"
                                                              : " needs a whole number of 0 or more"));
        } else {
            return BadUsage(err, "generate-all", "unknown option '" + args[i] + "'");
        }
    }
    if (folder.empty()) return BadUsage(err, "generate-all", "--out is required");
    std::error_code ec;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        err << "generate-all: cannot make " << folder.string() << ": " << ec.message() << '\n';
        return 2;
    }
    // Both lists get their full size before the parallel run. Each index then writes only its own
    // slots, so no lock is needed as long as nothing resizes them.
    std::vector<std::string> texts(static_cast<std::size_t>(count));
    std::vector<std::string> problems(static_cast<std::size_t>(count));
    ForEachInParallel(count, [&](int index) {
        const auto at = static_cast<std::size_t>(index);
        problems[at] = MakeLevelFile(index, static_cast<std::uint64_t>(seed), texts[at]);
    });
    int code = 0;
    // Writing waits until all levels are made, which keeps files and messages in index order. One
    // bad level turns the exit code to 2 but does not stop the rest.
    for (int index = 0; index < count; ++index) {
        const auto at = static_cast<std::size_t>(index);
        const bool failed = !problems[at].empty() && problems[at].rfind("note: ", 0) != 0;
        if (!problems[at].empty()) err << "generate-all: level " << index << ": " << problems[at] << '\n';
        if (failed) {
            code = 2;
            continue;
        }
        const std::filesystem::path path = folder / fmt::format("Level{}.json", index);
        // Binary mode keeps the line ends as "\n" on every platform.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << texts[at];
        if (!file) {
            err << "generate-all: cannot write " << path.string() << '\n';
            code = 2;
        }
    }
    out << "generate-all: " << count << " levels in " << folder.string() << (code ? ", some failed" : "")
        << '\n';
    return code;
}

} // namespace pv::levels
