#pragma once
// Star thresholds a player can reach. The bot of LevelSimulator plays a level many times, and its
// scores over the games it won set the level's starScore:
//
//   one star     the highest score that 95% of the bot's wins reach: nearly every win earns a star;
//   two stars    the highest score that 70% of its wins reach;
//   three stars  the highest score that 35% of its wins reach;
//   full bar     5% above its best win, so a player who outplays the bot still sees the bar fill.
//
// Star scores are rounded down to tens (a score the bot made still earns its star), the full bar
// up. With the steps below the bot earns about 2.4 stars a win on most levels, three on the
// smallest, whose deals all score alike.
//
// The game draws each star's marker on the progress bar at its score's share of the full bar,
// and a marker is 12% of the bar wide. The bot's scores bunch up on small levels, where most
// deals play out alike, and stars a few percent apart would stand on one another and come all
// at once. So each star asks for at least 12% of the full bar more than the one below: three
// stars keep their score, two stars and then one star step down as far as that takes. Stepping
// down only lets more wins earn a star, so every star is still earned by at least its share.
//
// A first star below 30 points a tile comes with any win, as no win scores less; the first star
// is lifted to that floor as far as the 12% below two stars allows. Where the bot's wins hardly
// rise above the floor the markers matter more, and the first star steps below it: every win
// then earns one. Only a three-star score under a quarter of the full bar leaves too little room
// for both steps; the stars then stay strictly ascending and positive, closer than 12%.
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
    // Each star asks for at least this share of the full bar more than the one below: the
    // width of a star's marker on the bar, so two markers never overlap.
    static constexpr int kMinGapPercentOfFullBar = 12;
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
