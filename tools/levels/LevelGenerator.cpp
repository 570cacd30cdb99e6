#include "LevelGenerator.h"

#include "LevelShape.h"
#include "LevelSimulator.h"

#include "core/CardController.h"
#include "core/DifficultyRules.h"
#include "engine/base/Random.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>

namespace pv::levels {
namespace {

// Positions are kept in half tiles, so the grid is exact and mirroring is a sign change.
struct Half {
    int x = 0;
    int y = 0;
};
using Layer = std::vector<Half>;
using Layout = std::vector<Layer>;

// The board in half tiles.
constexpr int kHalfX = static_cast<int>(LevelGenerator::kMaxX * 2);
constexpr int kHalfY = static_cast<int>(LevelGenerator::kMaxY * 2);

// The largest level: beyond this the tiles of a deep stack no longer read at a glance.
constexpr int kLastTiles = 168;
// The fewest tiles a level past the first ten has.
constexpr int kMinWideTiles = 30;
// The first ten levels teach the game: the bot wins nearly every deal.
constexpr int kEarlyLevels = 10;
// From the run that ends on the hard level 90 (shown as 90) on, the curve stays in its band.
constexpr int kBandFrom = 82;
// Games the bot plays on each candidate layout; enough to tell 60% from 50%, quick to run.
constexpr int kTrialGames = 300;
// The nearest few layouts are played again on this many fresh deals before one is kept.
constexpr int kCheckGames = 1500;
constexpr std::size_t kChecked = 4;
// Searches for one level before the nearest is kept.
constexpr int kAttempts = 4;
// A layout whose trial comes this near the planned rate ends the search.
constexpr double kCloseEnough = 0.025;

// How each layer is staggered over the one below, in half tiles; the list repeats upwards. Every
// step moves half a tile across, up or both, never straight on top of the layer below.
constexpr Half kStaggers[][4] = {
    {{0, 0}, {1, 1}, {0, 0}, {1, 1}}, // diagonal: each layer narrower and lower than the last
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, // a turn: across, up, back, down
    {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, // the same turn the other way
    {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, // across only: columns keep their height
    {{0, 0}, {0, 1}, {0, 0}, {0, 1}}, // up only: rows keep their width
};
constexpr int kStaggerCount = static_cast<int>(std::size(kStaggers));

int Mod2(int n) {
    return ((n % 2) + 2) % 2;
}

bool Touches(const Half& a, const Half& b) {
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

std::size_t CountTiles(const Layout& layout) {
    std::size_t count = 0;
    for (const auto& layer : layout)
        count += layer.size();
    return count;
}

// The half-tile squares a layer covers. A tile centred on (hx, hy) covers the four squares whose
// lower left corners are (hx - 1 .. hx, hy - 1 .. hy).
class Cells {
public:
    void Cover(const Half& tile) {
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                m_cells[Index(tile.x + dx, tile.y + dy)] = 1;
    }
    // How many of the tile's four squares would rest on this layer.
    int Carries(const Half& tile) const {
        int carried = 0;
        for (int dx = -1; dx <= 0; ++dx)
            for (int dy = -1; dy <= 0; ++dy)
                carried += m_cells[Index(tile.x + dx, tile.y + dy)];
        return carried;
    }

private:
    static constexpr int kWide = 2 * kHalfX + 2;
    static constexpr int kTall = 2 * kHalfY + 2;
    static std::size_t Index(int cx, int cy) {
        return static_cast<std::size_t>((cy + kHalfY + 1) * kWide + (cx + kHalfX + 1));
    }
    std::array<std::uint8_t, static_cast<std::size_t>(kWide* kTall)> m_cells{};
};

struct Variant {
    float aspect = 1.0f; // height over width of the outline's box
    int stagger = 0;
    // Upper tiles may stand half off the layer below (two of their four squares on it) instead of
    // wholly on it, and the outline does not narrow. Such stacks keep their width as they rise
    // and bury more of their ground.
    bool overhang = false;
    // Half tiles each layer's outline moves sideways over the one below: a stack that leans to
    // one side instead of standing mirrored (0 stands straight).
    int lean = 0;
};

// Drops a layer's outermost tiles, each with its mirror image, until it holds at most `size`.
void Narrow(Layer& layer, std::size_t size) {
    while (layer.size() > size) {
        const auto outermost = std::max_element(layer.begin(), layer.end(), [](const Half& a, const Half& b) {
            const int ra = a.x * a.x + a.y * a.y;
            const int rb = b.x * b.x + b.y * b.y;
            // Among equals the lowest row on the right goes first, so the choice never depends
            // on the order the tiles were laid in.
            if (ra != rb) return ra < rb;
            if (a.y != b.y) return a.y > b.y;
            return a.x < b.x;
        });
        const Half tile = *outermost;
        layer.erase(
            std::remove_if(layer.begin(), layer.end(),
                           [&](const Half& h) { return h.y == tile.y && std::abs(h.x) == std::abs(tile.x); }),
            layer.end());
    }
}

// The outline at `scale` (1 spans the board's width), each layer on its staggered grid. An upper
// tile is kept only where it rests on the layer below: wholly, so the stack narrows as it rises,
// or at least half when the variant lets tiles overhang.
Layout Build(const LevelShape& shape, int layers, float scale, const Variant& variant) {
    const float rx = scale * (LevelGenerator::kMaxX + 0.5f);
    const float ry = rx * variant.aspect;
    Layout layout(static_cast<std::size_t>(layers));
    Cells below;
    for (int k = 0; k < layers; ++k) {
        const float t = layers > 1 ? static_cast<float>(k) / static_cast<float>(layers - 1) : 0.0f;
        // The outline narrows at the rate of a full eight-layer stack, so a low stack of two or
        // three keeps its upper layers nearly as wide as its ground.
        const float shrink = variant.overhang ? 1.0f
                                              : 1.0f - shape.Shrink * static_cast<float>(k) /
                                                           static_cast<float>(LevelGenerator::kMaxLayers - 1);
        const Half offset = kStaggers[variant.stagger][k % 4];
        auto& layer = layout[static_cast<std::size_t>(k)];
        for (int hy = kHalfY; hy >= -kHalfY; --hy) {
            if (Mod2(hy - offset.y) != 0) continue;
            const int row = (hy - offset.y) / 2;
            const int parity = Mod2(offset.x + (shape.Brick ? row : 0));
            for (int hx = -kHalfX; hx <= kHalfX; ++hx) {
                if (Mod2(hx) != parity) continue;
                const Half here{hx, hy};
                if (k > 0 && below.Carries(here) < (variant.overhang ? 2 : 4)) continue;
                const float u = static_cast<float>(hx - variant.lean * k) * 0.5f / (rx * shrink);
                const float v = static_cast<float>(hy) * 0.5f / (ry * shrink);
                if (!shape.Inside(u, v, t)) continue;
                layer.push_back(here);
            }
        }
        // A layer no wider than the one below: an overhanging layer could otherwise spread past
        // its ground, half a tile a layer.
        if (k > 0) Narrow(layer, layout[static_cast<std::size_t>(k) - 1].size());
        Cells covered;
        for (const Half& tile : layer)
            covered.Cover(tile);
        below = std::move(covered);
    }
    return layout;
}

bool Covered(const Layout& layout, std::size_t layer, const Half& tile) {
    for (std::size_t k = layer + 1; k < layout.size(); ++k)
        for (const auto& other : layout[k])
            if (Touches(tile, other)) return true;
    return false;
}

// Takes tiles off the top until `target` remain: open tiles of upper layers only, the ones furthest
// from the middle first, each with its mirror image, so the outline on the ground stays whole
// and both halves stay alike. False when the count cannot be met that way.
bool Trim(Layout& layout, std::size_t target) {
    while (CountTiles(layout) > target) {
        const std::size_t excess = CountTiles(layout) - target;
        bool removed = false;
        for (std::size_t k = layout.size(); k-- > 1 && !removed;) {
            auto& layer = layout[k];
            std::optional<std::size_t> pick;
            int pickReach = -1;
            for (std::size_t i = 0; i < layer.size(); ++i) {
                const Half& tile = layer[i];
                const std::size_t takes = tile.x == 0 ? 1 : 2;
                if (takes > excess || layer.size() <= takes || tile.x < 0) continue;
                if (Covered(layout, k, tile)) continue;
                const int reach = tile.x * tile.x + tile.y * tile.y;
                if (reach > pickReach) {
                    pick = i;
                    pickReach = reach;
                }
            }
            if (!pick) continue;
            const Half tile = layer[*pick];
            layer.erase(
                std::remove_if(layer.begin(), layer.end(),
                               [&](const Half& h) { return h.y == tile.y && std::abs(h.x) == tile.x; }),
                layer.end());
            removed = true;
        }
        if (!removed) return false;
    }
    return true;
}

// Moves the stack so its top and bottom rows are as far from the middle.
void Centre(Layout& layout) {
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (const auto& layer : layout)
        for (const auto& tile : layer) {
            low = std::min(low, tile.y);
            high = std::max(high, tile.y);
        }
    const int shift = (low + high) / 2;
    for (auto& layer : layout)
        for (auto& tile : layer)
            tile.y -= shift;
}

bool Makeable(int tiles, int difficult) {
    return CardController::ResolveLevel(tiles, difficult, 0).has_value();
}

// The numbers of values the difficulty steps may give any level in place of its own: a step
// postponed for a player who fails often plays the levels before it with 4, 5 or 6 values.
constexpr int kStepDifficulties[] = {4, 5, 6};

// A level ships only with a tile count whose pool exists at its own number of values and at every
// one the steps can give it, so no player's board can ever come up empty.
bool MakeableEverywhere(int tiles, int difficult) {
    if (!Makeable(tiles, difficult)) return false;
    for (int d : kStepDifficulties)
        if (!Makeable(tiles, d)) return false;
    return true;
}

// The order the outlines come round in; neighbours differ in character (round, pointed, holed).
constexpr std::string_view kShapeCycle[] = {
    "diamond", "heart", "pyramid", "cross", "rings", "bridge", "hourglass", "frame",     "arrow",  "mushroom",
    "lens",    "star",  "blossom", "tree",  "crown", "bell",   "fan",       "butterfly", "towers", "lantern",
};
constexpr int kShapeCount = static_cast<int>(std::size(kShapeCycle));

// The sawtooth: runs of 5 to 10 levels, each run ending on a notably harder level, the one after
// it an easier breather. The run lengths come round in this order.
constexpr int kRunLengths[] = {7, 8, 6, 9, 7, 10, 5, 8, 6, 9};

// Where level `index` stands in its run: 0 is the breather that opens a run, length - 1 the hard
// level that closes it.
std::pair<int, int> RunPlace(int index) {
    int start = 0;
    for (int run = 0;; ++run) {
        const int length = kRunLengths[run % std::size(kRunLengths)];
        if (index < start + length) return {index - start, length};
        start += length;
    }
}

// The number of values of a fresh board: three to learn the game, four once merges chain, then
// one more at each of the remote steps' default levels (10, 50, 90), so a step postponed for a
// struggling player really plays easier.
int DifficultAt(int index) {
    if (index < 3) return 3;
    if (index < 10) return 4;
    if (index < 50) return 5;
    if (index < 90) return 6;
    return 7;
}

// A stack that widens as it rises looks top-heavy; every layer holds at most as many tiles as the
// one beneath it.
bool Tapers(const Layout& layout) {
    for (std::size_t k = 1; k < layout.size(); ++k)
        if (layout[k].empty() || layout[k].size() > layout[k - 1].size()) return false;
    return !layout.empty() && !layout[0].empty();
}

// The variant's layout of the plan's depth that needs the fewest tiles taken off its top to come to
// `target`, trimmed to it. Nearby proportions are tried while too much would have to be trimmed.
std::optional<Layout> Fit(const LevelShape& shape, int layers, std::size_t target, Variant variant) {
    // Scales in hundredths of the board's width; a little beyond it an outline loses only its
    // outermost tips to the board's edge.
    constexpr int kMaxScaleStep = 110;
    constexpr int kMinScaleStep = 10;
    static constexpr float kAspectSteps[] = {0.0f, 0.05f, -0.05f, 0.1f, -0.1f, 0.15f, -0.15f};
    const std::size_t tolerance = std::max<std::size_t>(2, target / 12);
    const float aspect = variant.aspect;
    std::optional<Layout> best;
    std::size_t bestExcess = std::numeric_limits<std::size_t>::max();
    for (float aspectStep : kAspectSteps) {
        variant.aspect = aspect * (1.0f + aspectStep);
        // From the widest outline down: the count falls as the outline shrinks, so the last scale
        // that still holds enough tiles is the one that needs the least trimming.
        std::optional<Layout> fitting;
        for (int step = kMaxScaleStep; step >= kMinScaleStep; --step) {
            Layout layout = Build(shape, layers, static_cast<float>(step) / 100.0f, variant);
            if (!Tapers(layout)) continue;
            if (CountTiles(layout) < target) {
                if (fitting) break;
                continue;
            }
            fitting = std::move(layout);
        }
        if (!fitting) continue;
        const std::size_t excess = CountTiles(*fitting) - target;
        if (excess < bestExcess && Trim(*fitting, target) && Tapers(*fitting)) {
            best = std::move(fitting);
            bestExcess = excess;
        }
        if (bestExcess <= tolerance) break;
    }
    return best;
}

GameLevel ToLevel(const LevelPlan& plan, const Layout& layout) {
    GameLevel level;
    level.id = plan.Index;
    level.difficult = plan.Difficult;
    level.cardCount = static_cast<std::int32_t>(CountTiles(layout));
    // The thresholds the game itself gives a level whose number of values it adjusts; they stand
    // until the bot has played the finished level and its wins set the stars (StarCalibration).
    const auto stars = DifficultyRules::StarScore(level.cardCount, level.difficult, level.id);
    level.starScore.assign(stars.begin(), stars.end());
    for (const auto& layer : layout) {
        auto& positions = level.layers.emplace_back();
        for (const auto& tile : layer)
            positions.push_back({static_cast<float>(tile.x) / 2, static_cast<float>(tile.y) / 2});
    }
    return level;
}

std::string HalfText(int half) {
    if (Mod2(half) == 0) return fmt::format("{}", half / 2);
    return fmt::format("{}{}.5", half < 0 ? "-" : "", std::abs(half) / 2);
}

} // namespace

LevelPlan LevelGenerator::Plan(int index) {
    LevelPlan plan;
    plan.Index = index;
    plan.Difficult = DifficultAt(index);
    plan.Shape = kShapeCycle[index % kShapeCount];
    const auto [place, length] = RunPlace(index);
    const bool hard = place == length - 1;
    const bool breather = place == 0 && index > 0;
    // The base curve: nearly every game won on the first ten levels, then down to 58% by level 83,
    // where it stays. Within a run the levels get a little harder step by step.
    double base = 0.0;
    if (index < kEarlyLevels)
        base = 0.99;
    else if (index < kBandFrom)
        base = 0.88 - (0.88 - 0.58) * static_cast<double>(index - kEarlyLevels) / (kBandFrom - kEarlyLevels);
    else
        base = 0.58;
    const double ramp = length > 1 ? static_cast<double>(place) / (length - 1) : 0.0;
    if (index < kEarlyLevels) {
        plan.WinRate = base;
        plan.MinWinRate = 0.975;
        plan.MaxWinRate = 1.0;
    } else {
        plan.WinRate = hard ? base - 0.08 : breather ? base + 0.08 : base + 0.04 - 0.06 * ramp;
        plan.MinWinRate = plan.WinRate - 0.06;
        plan.MaxWinRate = plan.WinRate + 0.06;
        if (index >= kBandFrom) {
            // The long middle of the game keeps every level between 45% and 70%, with room for a
            // fresh set of deals to land elsewhere than the generator's own: the teeth of the
            // sawtooth are squeezed into 51% to 64.5%.
            plan.WinRate = hard ? 0.515 : breather ? 0.635 : 0.62 - 0.06 * ramp;
            plan.MinWinRate = std::max(plan.WinRate - 0.04, 0.505);
            plan.MaxWinRate = std::min(plan.WinRate + 0.04, 0.645);
        }
    }
    // Two layers to start, one more every few levels up to eight; later the depth comes round
    // from four to eight, the hard levels deepest.
    if (index < 60)
        plan.Layers = std::min(kMaxLayers, kMinLayers + index / 10);
    else
        plan.Layers = hard ? kMaxLayers : 4 + (index / 3) % 5;
    // Every third level leans to one side instead of standing mirrored.
    plan.Lean = index % 3 == 2 ? (index % 2 ? 1 : -1) : 0;
    // The first levels grow a few tiles at a time; later ones take what their win rate asks for.
    if (index < kEarlyLevels) {
        plan.MinTiles = 16 + 3 * index;
        plan.MaxTiles = 22 + 5 * index;
        plan.Tiles = plan.MinTiles;
    } else {
        // The sizes run the same sawtooth: up through a run, the hard level biggest, the breather
        // smallest, on a base that grows to level 100 and then swells and ebbs slowly.
        const double grown = std::min(1.0, static_cast<double>(index - kEarlyLevels) / (100 - kEarlyLevels));
        const double size = 45 + 60 * grown + (index >= 100 ? 12.0 * ((index / 40) % 3) : 0.0);
        const double share = hard ? 1.3 : breather ? 0.7 : 0.85 + 0.3 * ramp;
        plan.Tiles = static_cast<int>(std::lround(size * share));
        plan.MinTiles = std::max(kMinWideTiles, static_cast<int>(std::lround(plan.Tiles * 0.8)));
        plan.MaxTiles = std::min(kLastTiles, static_cast<int>(std::lround(plan.Tiles * 1.2)));
    }
    return plan;
}

namespace {

// One search for a level of the plan, its details drawn from `random`: the level kept and whether
// fresh deals put it inside the plan's window (`miss` says how far from the planned rate it was).
struct Attempt {
    std::optional<GameLevel> level;
    std::string error;
    bool inside = false;
    double miss = 0;
};

Attempt Search(const LevelPlan& plan, const LevelShape& shape, Random& random, int minTiles, int maxTiles);

Attempt Search(const LevelPlan& plan, const LevelShape& shape, Random& random, int minTiles, int maxTiles) {
    const float aspect = shape.Aspect * random.Range(0.92f, 1.08f);
    const int firstStagger = random.Range(0, kStaggerCount);
    const auto trialSeed = static_cast<std::uint64_t>(random.Range(0, std::numeric_limits<int>::max()));
    const auto checkSeed = static_cast<std::uint64_t>(random.Range(0, std::numeric_limits<int>::max()));

    std::vector<int> counts;
    for (int tiles = minTiles; tiles <= maxTiles; ++tiles)
        if (MakeableEverywhere(tiles, plan.Difficult)) counts.push_back(tiles);
    if (counts.empty())
        return {std::nullopt, fmt::format("no tile count from {} to {} has a pool at {} values and at 4 to 6",
                                          minTiles, maxTiles, plan.Difficult)};

    // The layouts of one tile count: two staggerings, a stack that narrows as it rises and one
    // that overhangs. The bot plays each; the one nearest the planned win rate stands for the count.
    struct Trial {
        GameLevel level;
        double rate = 0;
    };
    std::vector<Trial> trials;
    auto tryCount = [&](int layers, int tiles) -> std::optional<double> {
        std::optional<Trial> best;
        {
            for (const bool overhang : {false, true}) {
                Variant variant;
                variant.aspect = aspect;
                variant.stagger = (firstStagger + layers + (overhang ? 2 : 0)) % kStaggerCount;
                variant.overhang = overhang;
                variant.lean = plan.Lean;
                auto layout = Fit(shape, layers, static_cast<std::size_t>(tiles), variant);
                if (!layout) continue;
                Centre(*layout);
                GameLevel level = ToLevel(plan, *layout);
                if (level.cardCount != tiles) continue;
                const double rate = LevelSimulator(level).Run(kTrialGames, trialSeed).WinRate();
                if (!best || std::fabs(rate - plan.WinRate) < std::fabs(best->rate - plan.WinRate))
                    best = Trial{std::move(level), rate};
            }
        }
        if (!best) return std::nullopt;
        const double rate = best->rate;
        trials.push_back(std::move(*best));
        return rate;
    };

    // Deeper stacks and more tiles make a level harder. At the plan's depth first, then one layer
    // shallower, one deeper, two shallower and so on, each depth halves the range of counts
    // towards the planned rate, until a layout comes close enough to it.
    std::vector<int> depths{plan.Layers};
    for (int step = 1; step <= LevelGenerator::kMaxLayers; ++step)
        for (int layers : {plan.Layers - step, plan.Layers + step})
            if (layers >= LevelGenerator::kMinLayers && layers <= LevelGenerator::kMaxLayers)
                depths.push_back(layers);
    auto closeEnough = [&] {
        return std::any_of(trials.begin(), trials.end(),
                           [&](const Trial& t) { return std::fabs(t.rate - plan.WinRate) <= kCloseEnough; });
    };
    for (int layers : depths) {
        if (closeEnough()) break;
        std::size_t low = 0;
        std::size_t high = counts.size() - 1;
        while (low <= high) {
            const std::size_t mid = low + (high - low) / 2;
            const auto rate = tryCount(layers, counts[mid]);
            if (!rate) {
                // No layout of this size fits: the bigger ones will not either.
                if (mid == 0) break;
                high = mid - 1;
                continue;
            }
            if (*rate > plan.WinRate) {
                low = mid + 1;
            } else {
                if (mid == 0) break;
                high = mid - 1;
            }
        }
    }
    if (trials.empty())
        return {std::nullopt, fmt::format("no {} of {} to {} tiles in {} layers fits the board", plan.Shape,
                                          minTiles, maxTiles, plan.Layers)};

    // The nearest trials are played again on fresh deals, many more of them; the first whose
    // rate stays inside the plan's window is kept, else the one that came nearest.
    std::sort(trials.begin(), trials.end(), [&plan](const Trial& a, const Trial& b) {
        return std::fabs(a.rate - plan.WinRate) < std::fabs(b.rate - plan.WinRate);
    });
    std::optional<std::size_t> pick;
    double pickMiss = std::numeric_limits<double>::max();
    bool pickInside = false;
    for (std::size_t i = 0; i < std::min<std::size_t>(trials.size(), kChecked); ++i) {
        const double rate = LevelSimulator(trials[i].level).Run(kCheckGames, checkSeed).WinRate();
        const bool inside = rate >= plan.MinWinRate && rate <= plan.MaxWinRate;
        const double miss = std::fabs(rate - plan.WinRate) + (inside ? 0.0 : 1.0);
        if (miss < pickMiss) {
            pick = i;
            pickMiss = miss;
            pickInside = inside;
        }
        if (inside) break;
    }
    return {std::move(trials[*pick].level), {}, pickInside, pickMiss};
}

} // namespace

GameLevelResult LevelGenerator::Generate(int index, std::uint64_t seed) {
    if (index < 0)
        return {std::nullopt, fmt::format("level index {} is negative; regular levels start at 0", index)};
    const LevelPlan plan = Plan(index);
    const LevelShape& shape = *FindLevelShape(plan.Shape);
    // Another set of proportions and staggerings when a search lands outside the window.
    Random random(seed * 1000003u + static_cast<std::uint64_t>(index));
    std::optional<Attempt> best;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The planned sizes first; a level that cannot be made as hard as planned within them
        // takes any size.
        const bool wide = attempt >= kAttempts / 2 && index >= kEarlyLevels;
        Attempt made = Search(plan, shape, random, wide ? kMinWideTiles : plan.MinTiles,
                              wide ? kLastTiles : plan.MaxTiles);
        if (!made.level) {
            if (!best) best = std::move(made);
            break;
        }
        const bool better = !best || !best->level || made.miss < best->miss;
        const bool inside = made.inside;
        if (better) best = std::move(made);
        if (inside) break;
    }
    if (!best->level) return {std::nullopt, best->error};
    return {std::move(best->level), {}};
}

std::string LevelGenerator::ToJson(const GameLevel& level) {
    std::string out = fmt::format("{{\n  \"id\": {},\n  \"difficult\": {},\n  \"cardCount\": {},\n", level.id,
                                  level.difficult, level.cardCount);
    out += "  \"starScore\": [";
    for (std::size_t i = 0; i < level.starScore.size(); ++i)
        out += fmt::format("{}{}", i ? ", " : "", level.starScore[i]);
    out += "],\n  \"layers\": [\n";
    for (std::size_t k = 0; k < level.layers.size(); ++k) {
        out += "    [\n";
        const auto& layer = level.layers[k];
        for (std::size_t i = 0; i < layer.size(); ++i) {
            const int hx = static_cast<int>(std::lround(layer[i][0] * 2));
            const int hy = static_cast<int>(std::lround(layer[i][1] * 2));
            const bool rowStart = i == 0 || layer[i - 1][1] != layer[i][1];
            const bool rowEnd = i + 1 == layer.size() || layer[i + 1][1] != layer[i][1];
            out += fmt::format("{}[{}, {}]{}", rowStart ? "      " : " ", HalfText(hx), HalfText(hy),
                               i + 1 == layer.size() ? "\n" : (rowEnd ? ",\n" : ","));
        }
        out += k + 1 == level.layers.size() ? "    ]\n" : "    ],\n";
    }
    out += "  ]\n}\n";
    return out;
}

} // namespace pv::levels
