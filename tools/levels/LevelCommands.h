#pragma once
// The commands of plumvale-levels, one function each. Every command writes its answer to `out`,
// its complaints to `err`, and returns the process exit code: 0 done, 1 a checked file failed,
// 2 bad usage or nothing could be made.

#include "core/GameLevel.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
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

void PrintUsage(std::ostream& err);

// A whole decimal int, optional sign, nothing else around it.
std::optional<int> ParseInt(std::string_view text);

// The problems a designer must fix before a level file ships; empty when the file is fine.
// `fileName` decides whether the file is the guided first level, whose values are fixed.
std::string CheckLevelText(std::string_view text, std::string_view fileName);

// The level in the file at `path` if the bot can play it: readable, of a level file's size,
// passing the check, and not the guided level. With `text`, the file's text is kept there too.
GameLevelResult ReadPlayableLevel(const std::string& path, std::string* text = nullptr);

} // namespace pv::levels
