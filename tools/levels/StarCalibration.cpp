#include "StarCalibration.h"

#include "LevelSimulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace pv::levels {
namespace {

std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// Division that rounds toward minus infinity, so a star pushed below zero still steps down.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

std::int64_t RoundDown(std::int64_t value) {
    return FloorDiv(value, StarCalibration::kRounding) * StarCalibration::kRounding;
}

std::int64_t RoundUp(std::int64_t value) {
    return RoundDown(value + StarCalibration::kRounding - 1);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool SameKey(std::string_view key, std::string_view wanted) {
    if (key.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) !=
            std::tolower(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

// The index just past the string that opens at `open` (a quote), or npos when it never closes.
std::size_t StringEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return std::string_view::npos;
}

// The index of the bracket that closes the array opening at `open`, or npos.
std::size_t ArrayEnd(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = StringEnd(text, i);
            if (i == std::string_view::npos) return i;
            --i;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return c == ']' ? i : std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::int32_t StarCalibration::ScoreReachedBy(const std::vector<std::int32_t>& sorted, int sharePercent) {
    const auto n = static_cast<std::int64_t>(sorted.size());
    // The top `reaching` scores make up the share, rounded up to a whole game.
    const std::int64_t reaching = std::clamp<std::int64_t>((sharePercent * n + 99) / 100, 1, n);
    return sorted[static_cast<std::size_t>(n - reaching)];
}

std::vector<std::int32_t> StarCalibration::Thresholds(std::vector<std::int32_t> winningScores,
                                                      std::int32_t cardCount) {
    if (winningScores.empty()) return {};
    std::sort(winningScores.begin(), winningScores.end());
    const std::int64_t best = winningScores.back();
    std::int64_t entries[4] = {
        RoundDown(ScoreReachedBy(winningScores, kOneStarShare)),
        RoundDown(ScoreReachedBy(winningScores, kTwoStarShare)),
        RoundDown(ScoreReachedBy(winningScores, kThreeStarShare)),
        RoundUp(best + best * kFullBarPercentAboveBest / 100),
    };
    // Each lower star stands at least the gap below the one above it, in hundredths of a point
    // so the rounding to tens only ever widens the gap.
    const std::int64_t gapHundredths = entries[3] * kMinGapPercentOfFullBar;
    const auto below = [&](std::int64_t above) {
        return RoundDown(FloorDiv(above * 100 - gapHundredths, 100));
    };
    entries[1] = std::min(entries[1], below(entries[2]));
    // The floor of 30 a tile lifts the first star only as far as the gap leaves room.
    const std::int64_t tileFloor = RoundUp(std::max<std::int64_t>(cardCount, 1) * 30);
    entries[0] = std::min(std::max(entries[0], tileFloor), below(entries[1]));
    // Too little room for both gaps: keep the stars positive and strictly ascending.
    entries[0] = std::max<std::int64_t>(entries[0], kRounding);
    for (std::size_t i = 1; i < 4; ++i)
        entries[i] = std::max(entries[i], entries[i - 1] + kRounding);
    std::vector<std::int32_t> stars;
    for (std::int64_t entry : entries)
        stars.push_back(Clamp32(entry));
    return stars;
}

StarCalibration::Proposal StarCalibration::Propose(const GameLevel& level, int games, std::uint64_t seed) {
    Proposal proposal;
    proposal.Games = LevelSimulator(level).Run(games, seed, &proposal.Wins).Games;
    if (proposal.Wins.size() >= kMinWins) proposal.Stars = Thresholds(proposal.Wins, level.cardCount);
    return proposal;
}

StarCalibration::Rewrite StarCalibration::ReplaceStarScore(std::string_view text,
                                                           const std::vector<std::int32_t>& stars) {
    constexpr std::string_view kKey = "starScore";
    std::size_t arrayOpen = std::string_view::npos;
    std::size_t arrayClose = std::string_view::npos;
    int found = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '[') {
            ++depth;
            continue;
        }
        if (c == '}' || c == ']') {
            --depth;
            continue;
        }
        if (c != '"') continue;
        const std::size_t end = StringEnd(text, i);
        if (end == std::string_view::npos) return {std::nullopt, "a string in the file never closes"};
        const std::string_view name = text.substr(i + 1, end - i - 2);
        std::size_t next = end;
        while (next < text.size() && IsSpace(text[next]))
            ++next;
        i = end - 1;
        // Only a key of the level object itself, not a string somewhere inside a value.
        if (depth != 1 || next >= text.size() || text[next] != ':' || !SameKey(name, kKey)) continue;
        ++found;
        std::size_t value = next + 1;
        while (value < text.size() && IsSpace(text[value]))
            ++value;
        if (value >= text.size() || text[value] != '[') return {std::nullopt, "starScore holds no array"};
        arrayOpen = value;
        arrayClose = ArrayEnd(text, value);
        if (arrayClose == std::string_view::npos) return {std::nullopt, "the starScore array never closes"};
    }
    if (found == 0) return {std::nullopt, "the file has no starScore key"};
    if (found > 1)
        return {std::nullopt,
                fmt::format("the file has {} starScore keys; keep one before rewriting", found)};

    std::string out(text.substr(0, arrayOpen));
    out += '[';
    for (std::size_t i = 0; i < stars.size(); ++i)
        out += fmt::format("{}{}", i ? ", " : "", stars[i]);
    out += ']';
    out += text.substr(arrayClose + 1);
    return {std::move(out), {}};
}

} // namespace pv::levels
