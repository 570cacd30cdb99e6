#pragma once
// Star thresholds a player can reach. The bot of LevelSimulator plays a level many times, and its
// scores over the games it won set the level's starScore:
//
//   one star     the highest score that 95% of the bot's wins reach: nearly every win earns a star;
//   two stars    the highest score that 70% of its wins reach;
//   three stars  the highest score that 35% of its wins reach;
//   full bar     5% above its best win, so a player who outplays the bot still sees the bar fill.
//
// That gives the bot about two stars a win, from the first level to the deepest, as the first
// levels always gave. Star scores are rounded down to tens (a score the bot made still earns its
// star), the full bar up. Each star asks for at least 2% more than the one below. The bot's scores
// bunch up on small levels, where most deals play out alike; when stars land on one score or
// close by, the higher star keeps its score and the lower ones step below it, so every star is
// still earned by at least its share of wins (and a player a little behind the bot still earns
// one). The entries strictly ascend, and the first is never below 30 points a tile, what a win
// scores before a single merge.
//
//     const auto proposal = StarCalibration::Propose(level);
//     if (!proposal.Stars.empty()) level.starScore = proposal.Stars;

#include "core/GameLevel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::levels {

class StarCalibration {
public:
    // Percent of the bot's wins that earn at least one, two and three stars.
    static constexpr int kOneStarShare = 95;
    static constexpr int kTwoStarShare = 70;
    static constexpr int kThreeStarShare = 35;
    static constexpr int kFullBarPercentAboveBest = 5;
    // Each star asks for at least this much more than the one below.
    static constexpr int kMinStepPercent = 2;
    static constexpr std::int32_t kRounding = 10;
    // Games the bot plays by default: the percentiles of a few hundred wins stay put to within a
    // rounding step or two from one seed to the next, and a deep level plays them in well under
    // a second.
    static constexpr int kDefaultGames = 2000;
    static constexpr int kDefaultSeed = 1;
    // Fewer wins than this say more about luck than about the level.
    static constexpr std::size_t kMinWins = 20;

    struct Proposal {
        int Games = 0;
        std::vector<std::int32_t> Wins;  // the score of every won game, in the order played
        std::vector<std::int32_t> Stars; // empty when the bot won too few games to go by
    };

    // The bot plays `games` seeded deals of `level`, the same deals simulate plays with that seed,
    // and its wins give the thresholds.
    static Proposal Propose(const GameLevel& level, int games = kDefaultGames,
                            std::uint64_t seed = kDefaultSeed);

    // The four thresholds for a level of `cardCount` tiles from the scores of won games, in any
    // order. Empty when there are none.
    static std::vector<std::int32_t> Thresholds(std::vector<std::int32_t> winningScores,
                                                std::int32_t cardCount);

    // The highest score that at least `sharePercent` percent of `sorted` (ascending, not empty)
    // reach: always one of the scores, never one between two.
    static std::int32_t ScoreReachedBy(const std::vector<std::int32_t>& sorted, int sharePercent);

    struct Rewrite {
        std::optional<std::string> Text;
        std::string Error;

        explicit operator bool() const { return Text.has_value(); }
    };

    // `text` (a level file) with the array of its one top-level "starScore" key, in any letter
    // case, replaced by `stars` written as `[a, b, c, d]`. Every other byte stays as it was, so
    // the layout and the key order of a file survive. An error when the key is missing, appears
    // more than once, or holds no array.
    static Rewrite ReplaceStarScore(std::string_view text, const std::vector<std::int32_t>& stars);
};

} // namespace pv::levels
