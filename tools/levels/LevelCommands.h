#pragma once
// The commands of plumvale-levels, one function each. Every command writes its answer to `out`,
// its complaints to `err`, and returns the process exit code: 0 done, 1 a checked file failed,
// 2 bad usage or nothing could be made.

#include "core/GameLevel.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::levels {

using Args = std::vector<std::string>;

int RunPool(const Args& args, std::ostream& out, std::ostream& err);
int RunCheck(const Args& args, std::ostream& out, std::ostream& err);
int RunLabel(const Args& args, std::ostream& out, std::ostream& err);
int RunStars(const Args& args, std::ostream& out, std::ostream& err);
int RunGenerate(const Args& args, std::ostream& out, std::ostream& err);
int RunSimulate(const Args& args, std::ostream& out, std::ostream& err);
int RunCalibrate(const Args& args, std::ostream& out, std::ostream& err);
int RunGenerateAll(const Args& args, std::ostream& out, std::ostream& err);
int RunReport(const Args& args, std::ostream& out, std::ostream& err);
int RunSplitTable(const Args& args, std::ostream& out, std::ostream& err);

// Runs `work(i)` for i from 0 to count - 1 on every core; each i exactly once.
void ForEachInParallel(int count, const std::function<void(int)>& work);

// Every command with what it does and its options, for --help.
void PrintHelp(std::ostream& out);
// One line naming what was wrong with the command line of `command` (empty before a command is
// known), one pointing at --help; answers 2, the exit code of bad usage.
int BadUsage(std::ostream& err, std::string_view command, std::string_view problem);

// A whole decimal int, optional sign, nothing else around it.
std::optional<int> ParseInt(std::string_view text);

// The options of the commands that play levels with the bot: level files, `--games N`
// (1..100000), `--seed S` (0 or more) and the flags in `flags` (each set when given). False, after
// a complaint and the usage on `err`, on a bad value or when no file is named.
struct BotRunOptions {
    std::vector<std::string> files;
    int games = 0;
    int seed = 0;
};
bool ParseBotRunOptions(const Args& args, const char* command, BotRunOptions& options, std::ostream& err,
                        const std::vector<std::pair<std::string, bool*>>& flags = {});

// The problems a designer must fix before a level file ships; empty when the file is fine.
// `fileName` decides whether the file is the guided first level, whose values are fixed.
std::string CheckLevelText(std::string_view text, std::string_view fileName);

// The level in the file at `path` if the bot can play it: readable, of a level file's size,
// passing the check, and not the guided level. With `text`, the file's text is kept there too.
GameLevelResult ReadPlayableLevel(const std::string& path, std::string* text = nullptr);

} // namespace pv::levels
