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

// The first level is the smallest whose one-star score is above zero; the last one is the largest
// with four values that a pool can be made for below 112 (none can up to 134).
constexpr int kFirstTiles = 16;
constexpr int kLastTiles = 111;

// The share of games the bot should win: nearly all on the first ten levels, then falling
// steadily to well under half on the last one. Players have undo, hints and shuffles; the bot
// has none.
constexpr double kEarlyWinRate = 0.95;
constexpr double kFirstHardWinRate = 0.9;
constexpr double kLastWinRate = 0.4;
constexpr int kEarlyLevels = 10;
// Games the bot plays on each candidate layout; enough to tell 90% from 70%, quick to run.
constexpr int kTrialGames = 100;
constexpr double kOverhangPenalty = 0.03;
// Candidates this close to the best one play as well as it does, within the trial's noise.
constexpr double kNearMiss = 0.04;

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
                const float u = static_cast<float>(hx) * 0.5f / (rx * shrink);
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

// The outline of each level of the curve. Low stacks take the outlines with holes and thin parts,
// which hold few tiles; the deep stacks at the end take the full, round ones.
constexpr std::string_view kCurveShapes[LevelGenerator::kCurveLevels] = {
    "diamond",   "heart",     "pyramid", "cross",    "rings",   "bridge",    "hourglass", "frame",
    "arrow",     "mushroom",  "lens",    "star",     "blossom", "tree",      "crown",     "bell",
    "fan",       "butterfly", "towers",  "lantern",  "heart",   "diamond",   "rings",     "pyramid",
    "hourglass", "cross",     "crown",   "mushroom", "bell",    "arrow",     "fan",       "butterfly",
    "towers",    "lantern",   "heart",   "rings",    "crown",   "hourglass", "butterfly", "blossom",
};
// Past the curve the levels keep its last size and take the outlines of its second half in turn.
constexpr int kLateShapesFrom = 20;

int DifficultAt(int index) {
    return index < kEarlyLevels ? 3 : 4;
}

double WinRateAt(int step) {
    if (step < kEarlyLevels) return kEarlyWinRate;
    const double progress =
        static_cast<double>(step - kEarlyLevels) / (LevelGenerator::kCurveLevels - 1 - kEarlyLevels);
    return kFirstHardWinRate + progress * (kLastWinRate - kFirstHardWinRate);
}

int CurveTiles(int step) {
    const double progress = static_cast<double>(step) / (LevelGenerator::kCurveLevels - 1);
    return kFirstTiles + static_cast<int>(std::lround(progress * (kLastTiles - kFirstTiles)));
}

// The makeable count nearest `tiles` that is at least `floor`, the smaller one on a tie. Pools
// exist for most counts; the gaps (23 to 26 tiles with 3 values, 56 to 66 with 4) are short.
int NearestMakeable(int tiles, int floor, int difficult) {
    for (int delta = 0; delta <= CardController::kMaxPoolTiles; ++delta) {
        if (tiles - delta >= floor && Makeable(tiles - delta, difficult)) return tiles - delta;
        if (tiles + delta >= floor && Makeable(tiles + delta, difficult)) return tiles + delta;
    }
    return floor; // not reached for any count the curve asks for; the level check would say so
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
    const int step = std::clamp(index, 0, kCurveLevels - 1);
    const int shapeAt = index < kCurveLevels
                            ? step
                            : kLateShapesFrom + (index - kLateShapesFrom) % (kCurveLevels - kLateShapesFrom);
    plan.Shape = kCurveShapes[shapeAt];
    plan.Difficult = DifficultAt(index);
    plan.WinRate = WinRateAt(step);
    const double progress = static_cast<double>(step) / (kCurveLevels - 1);
    plan.Layers = kMinLayers + static_cast<int>(std::lround(progress * (kMaxLayers - kMinLayers)));
    // Every level has more tiles than the one before: the nearest count on the straight line from
    // the first level's size to the last one's that a pool can be made for, and above the last.
    int tiles = 0;
    for (int i = 0; i <= step; ++i)
        tiles = NearestMakeable(CurveTiles(i), tiles + 1, DifficultAt(i));
    plan.Tiles = tiles;
    return plan;
}

GameLevelResult LevelGenerator::Generate(int index, std::uint64_t seed) {
    if (index < 0)
        return {std::nullopt, fmt::format("level index {} is negative; regular levels start at 0", index)};
    const LevelPlan plan = Plan(index);
    const LevelShape& shape = *FindLevelShape(plan.Shape);

    Random random(seed * 1000003u + static_cast<std::uint64_t>(index));
    const float aspect = shape.Aspect * random.Range(0.92f, 1.08f);
    const int firstStagger = random.Range(0, kStaggerCount);
    const auto trialSeed = static_cast<std::uint64_t>(random.Range(0, std::numeric_limits<int>::max()));

    // Every staggering makes two candidates, a stack that narrows as it rises and one that
    // overhangs. The bot plays each; of those whose win rate comes near the plan's, the seed picks
    // one. Overhangs cost a little, so the tidier stack wins when both play alike.
    std::vector<std::pair<GameLevel, double>> candidates;
    for (const bool overhang : {false, true}) {
        for (int s = 0; s < kStaggerCount; ++s) {
            Variant variant;
            variant.aspect = aspect;
            variant.stagger = (firstStagger + s) % kStaggerCount;
            variant.overhang = overhang;
            auto layout = Fit(shape, plan.Layers, static_cast<std::size_t>(plan.Tiles), variant);
            if (!layout) continue;
            Centre(*layout);
            GameLevel level = ToLevel(plan, *layout);
            const double rate = LevelSimulator(level).Run(kTrialGames, trialSeed).WinRate();
            candidates.emplace_back(std::move(level),
                                    std::fabs(rate - plan.WinRate) + (overhang ? kOverhangPenalty : 0.0));
        }
    }
    if (candidates.empty())
        return {std::nullopt, fmt::format("no {} of {} tiles in {} layers fits the board", plan.Shape,
                                          plan.Tiles, plan.Layers)};
    double bestMiss = std::numeric_limits<double>::max();
    for (const auto& candidate : candidates)
        bestMiss = std::min(bestMiss, candidate.second);
    std::vector<GameLevel*> near;
    for (auto& candidate : candidates)
        if (candidate.second <= bestMiss + kNearMiss) near.push_back(&candidate.first);
    GameLevel best =
        std::move(*near[static_cast<std::size_t>(random.Range(0, static_cast<int>(near.size())))]);
    return {std::move(best), {}};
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
