#include "core/CardController.h"

#include "core/GameController.h"
#include "core/MergeController.h"
#include "core/PropRules.h"
#include "engine/base/Log.h"
#include "engine/res/Templates.h"
#include "engine/tween/Tweens.h"
#include "services/EventManager.h"
#include "services/EventName.h"
#include "services/Util.h"
#include "shell/GameManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace pv {
namespace {

const Logger log{"CardController"};

// 2^exponent rounded to nearest, ties to even. Only 2^-1 is a tie, and it rounds to 0, which is
// what ends the offset search.
std::int64_t PowerOfTwoHalfEven(std::int64_t exponent) {
    // ldexp is the exact power of two that pow(2, exponent) would give, without pow's cost.
    const double x = std::ldexp(1.0, static_cast<int>(std::clamp<std::int64_t>(exponent, -1100, 1100)));
    const double floor = std::floor(x);
    const double rest = x - floor;
    auto result = static_cast<std::int64_t>(floor);
    if (rest > 0.5 || (rest == 0.5 && result % 2 != 0)) ++result;
    return result;
}

// The split sequence of one offset, for `Size` values known when compiled (every level the game
// ships) or any other size. The counts and their drops (counts[j] - counts[j + 1]) live side by side;
// a split changes three drops, which are mended in place, so choosing the next split reads each drop
// once instead of two counts.
template <int Size> struct Splitter {
    // Size 0: a size only known at run time, with storage made to measure.
    using Store = std::conditional_t<Size == 0, std::vector<std::int32_t>,
                                     std::array<std::int32_t, std::size_t{Size} + 1>>;
    explicit Splitter(int n) : size(n) {
        if constexpr (Size == 0) {
            counts.resize(static_cast<std::size_t>(n) + 1);
            drops.resize(static_cast<std::size_t>(n) + 1);
        }
    }
    int size;
    Store counts{};
    Store drops{};

    int Count() const { return Size > 0 ? Size : size; }

    void Reset(std::int32_t first) {
        std::fill(counts.begin(), counts.end(), 0);
        std::fill(drops.begin(), drops.end(), 0);
        counts[0] = first;
        drops[0] = first;
    }

    // Which count gives up one tile for two of the next lower value: the steepest drop, or the
    // fullest count when the steepest drop is at the top, unless the bottom is already crowded.
    // The scan selects without branches: its comparisons flip unpredictably from split to split.
    int SplitIndex() const {
        // Two short passes each: the largest value (independent maxima the compiler can spread
        // out), then where it first (drops) or last (counts) occurs.
        const int n = Count();
        std::int32_t bestDrop = 0;
        std::int32_t m = counts[0];
        for (int j = 0; j <= n - 2; ++j) {
            bestDrop = std::max(bestDrop, drops[static_cast<std::size_t>(j)]);
            m = std::max(m, counts[static_cast<std::size_t>(j)]);
        }
        int a = 0;
        if (bestDrop > 0)
            while (a < n - 2 && drops[static_cast<std::size_t>(a)] != bestDrop)
                ++a;
        if (a != 0) return a;
        int b = n - 2;
        while (b > 0 && counts[static_cast<std::size_t>(b)] != m)
            --b;
        if (b != 0 && !(b == n - 2 && counts[static_cast<std::size_t>(n - 1)] > m + 6)) a = b;
        return a;
    }

    void Split(int a) {
        // SplitIndex never leaves [0, n-2]; saying so keeps the optimiser from inventing wild slots.
        if (a < 0 || a > Count() - 2) return;
        const auto i = static_cast<std::size_t>(a);
        counts[i] -= 1;
        counts[i + 1] += 2;
        if (a > 0) drops[i - 1] += 1;
        drops[i] -= 3;
        drops[i + 1] += 2; // past the last count this slot is never read
    }

    // Splits until `total` tiles; false when the top ran out first.
    bool Run(std::int64_t n, std::int64_t total) {
        for (; n < total; ++n) {
            if (counts[0] < 2) return false;
            Split(SplitIndex());
        }
        return true;
    }

    bool Spread() const {
        const int n = Count();
        for (int j = 1; j < n; ++j)
            if (counts[static_cast<std::size_t>(j)] > counts[0]) return true;
        return false;
    }
};

// Where a split sequence can be read. The sequence that starts from `first` top tiles depends on
// `first` and the number of values only: the level's tile total just says after how many splits
// it is read. So each sequence needs working out once, not on every call, and what the search asks
// of it comes down to a few tile counts:
//   - runsOut: the tile count at which the top value holds fewer than 2 tiles. A level of more
//     tiles than that stops short on this sequence; one of up to that many reaches its total.
//   - flips: the tile counts, ascending, at which "some lower value holds more tiles than the top"
//     turns on, off and on again (kNone where it does not). At a level's total it holds when an
//     odd number of flips lie at or below that total. No sequence of up to 16 values and up to
//     2^16 top tiles flips more than three times before it runs out or passes kMaxPoolTiles.
// With these, the search skips every offset it would have split and thrown away in constant time,
// and splits only the one it keeps. The marks below are what splitting gives; the pool tests walk
// every sequence again by the plain rule and compare the pools at each of these tile counts.
struct SequenceMarks {
    // Written as {runsOut, flip, flip, flip} in the table below.
    constexpr SequenceMarks(std::int32_t out, std::int32_t first, std::int32_t second, std::int32_t third)
        : runsOut(out), flips{first, second, third} {}

    std::int32_t runsOut;
    std::array<std::int32_t, 3> flips;

    bool SpreadAt(std::int32_t total) const {
        int on = 0;
        for (const auto flip : flips)
            on += flip <= total;
        return on % 2 == 1;
    }
};

constexpr std::int32_t kNone = std::numeric_limits<std::int32_t>::max();
constexpr int kMarkedSizes = 16;
constexpr int kMarkedExponents = 17; // 2^0 to 2^16 top tiles

// [size - 2][exponent of first]
constexpr std::array<std::array<SequenceMarks, kMarkedExponents>, kMarkedSizes - 1> kSequenceMarks = {
    {// 2 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {7, 6, kNone, kNone},
       {15, 11, kNone, kNone},
       {31, 22, kNone, kNone},
       {63, 43, kNone, kNone},
       {127, 86, kNone, kNone},
       {255, 171, kNone, kNone},
       {511, 342, kNone, kNone},
       {1023, 683, kNone, kNone},
       {2047, 1366, kNone, kNone},
       {4095, 2731, kNone, kNone},
       {8191, 5462, kNone, kNone},
       {16383, 10923, kNone, kNone},
       {32767, 21846, kNone, kNone},
       {65535, 43691, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 3 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {10, 7, kNone, kNone},
       {22, 14, kNone, kNone},
       {43, 27, kNone, kNone},
       {86, 55, kNone, kNone},
       {171, 110, kNone, kNone},
       {342, 219, kNone, kNone},
       {683, 439, kNone, kNone},
       {1366, 878, kNone, kNone},
       {2731, 1755, kNone, kNone},
       {5462, 3511, kNone, kNone},
       {10923, 7022, kNone, kNone},
       {21846, 14043, kNone, kNone},
       {43691, 28087, kNone, kNone},
       {65536, 56174, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 4 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {15, 7, kNone, kNone},
       {29, 15, kNone, kNone},
       {55, 29, 30, 34},
       {111, 67, kNone, kNone},
       {221, 135, kNone, kNone},
       {439, 271, kNone, kNone},
       {879, 541, 542, 546},
       {1757, 1091, kNone, kNone},
       {3511, 2183, kNone, kNone},
       {7023, 4367, kNone, kNone},
       {14045, 8733, 8734, 8738},
       {28087, 17475, kNone, kNone},
       {56175, 34951, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 5 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {19, 7, kNone, kNone},
       {36, 18, kNone, kNone},
       {69, 38, kNone, kNone},
       {138, 75, 76, 82},
       {275, 161, kNone, kNone},
       {548, 327, kNone, kNone},
       {1093, 658, kNone, kNone},
       {2186, 1318, kNone, kNone},
       {4371, 2635, 2636, 2642},
       {8740, 5281, kNone, kNone},
       {17477, 10567, kNone, kNone},
       {34954, 21138, kNone, kNone},
       {65536, 42278, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 6 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {22, 7, kNone, kNone},
       {43, 18, kNone, kNone},
       {83, 42, kNone, kNone},
       {168, 82, 83, 93},
       {334, 183, 184, 194},
       {665, 382, kNone, kNone},
       {1323, 773, kNone, kNone},
       {2643, 1554, kNone, kNone},
       {5288, 3114, kNone, kNone},
       {10574, 6226, 6227, 6237},
       {21145, 12471, 12472, 12482},
       {42283, 24958, kNone, kNone},
       {65536, 49925, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 7 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {25, 7, kNone, kNone},
       {50, 18, kNone, kNone},
       {97, 44, kNone, kNone},
       {198, 87, 88, 104},
       {396, 203, 204, 220},
       {786, 433, 434, 450},
       {1568, 892, kNone, kNone},
       {3122, 1794, kNone, kNone},
       {6241, 3602, kNone, kNone},
       {12486, 7212, kNone, kNone},
       {24972, 14423, 14424, 14440},
       {49938, 28875, 28876, 28892},
       {65536, 57777, 57778, 57794},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 8 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {28, 7, kNone, kNone},
       {57, 18, kNone, kNone},
       {111, 45, kNone, kNone},
       {228, 89, 90, 113},
       {458, 222, 223, 246},
       {912, 484, 485, 507},
       {1816, 1002, 1003, 1026},
       {3623, 2040, kNone, kNone},
       {7225, 4096, kNone, kNone},
       {14447, 8208, kNone, kNone},
       {28900, 16429, kNone, kNone},
       {57802, 32857, 32858, 32881},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 9 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {31, 7, kNone, kNone},
       {64, 18, kNone, kNone},
       {125, 52, kNone, kNone},
       {258, 121, kNone, kNone},
       {520, 241, 242, 270},
       {1038, 532, 533, 564},
       {2070, 1115, 1116, 1146},
       {4127, 2275, 2276, 2306},
       {8238, 4594, kNone, kNone},
       {16448, 9212, kNone, kNone},
       {32893, 18445, kNone, kNone},
       {65536, 36916, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 10 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {34, 7, kNone, kNone},
       {71, 18, kNone, kNone},
       {139, 52, kNone, kNone},
       {288, 130, kNone, kNone},
       {582, 258, 259, 293},
       {1164, 583, 584, 619},
       {2324, 1228, 1229, 1266},
       {4637, 2513, 2514, 2553},
       {9254, 5082, 5083, 5122},
       {18485, 10219, kNone, kNone},
       {36935, 20470, kNone, kNone},
       {65536, 40971, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 11 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {37, 7, kNone, kNone},
       {78, 18, kNone, kNone},
       {153, 52, kNone, kNone},
       {318, 137, kNone, kNone},
       {644, 270, 271, 317},
       {1290, 628, 629, 673},
       {2578, 1339, 1340, 1384},
       {5147, 2754, 2755, 2800},
       {10276, 5577, 5578, 5624},
       {20525, 11216, 11217, 11266},
       {41020, 22500, kNone, kNone},
       {65536, 45039, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 12 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {40, 7, kNone, kNone},
       {85, 18, kNone, kNone},
       {167, 52, kNone, kNone},
       {348, 142, kNone, kNone},
       {706, 281, 282, 339},
       {1416, 671, 672, 728},
       {2832, 1445, 1446, 1501},
       {5657, 2989, 2990, 3045},
       {11298, 6070, 6071, 6126},
       {22571, 12223, 12224, 12279},
       {45108, 24520, 24521, 24578},
       {65536, 49115, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 13 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {43, 7, kNone, kNone},
       {92, 18, kNone, kNone},
       {181, 52, kNone, kNone},
       {378, 146, kNone, kNone},
       {768, 291, 292, 359},
       {1542, 711, 712, 781},
       {3086, 1550, 1551, 1619},
       {6167, 3222, 3223, 3289},
       {12320, 6558, 6559, 6626},
       {24617, 13224, 13225, 13292},
       {49202, 26547, 26548, 26614},
       {65536, 53182, 53183, 53250},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 14 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {46, 7, kNone, kNone},
       {99, 18, kNone, kNone},
       {195, 52, kNone, kNone},
       {408, 150, kNone, kNone},
       {830, 298, 299, 378},
       {1668, 752, 753, 832},
       {3340, 1654, 1655, 1735},
       {6677, 3452, 3453, 3534},
       {13342, 7045, 7046, 7125},
       {26663, 14223, 14224, 14303},
       {53296, 28569, 28570, 28650},
       {65536, 57253, 57254, 57333},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 15 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {49, 7, kNone, kNone},
       {106, 18, kNone, kNone},
       {209, 52, kNone, kNone},
       {438, 152, kNone, kNone},
       {892, 303, 304, 397},
       {1794, 788, 789, 882},
       {3594, 1755, 1756, 1849},
       {7187, 3683, 3684, 3777},
       {14364, 7531, 7532, 7625},
       {28709, 15219, 15220, 15313},
       {57390, 30590, 30591, 30684},
       {65536, 61322, 61323, 61416},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}},
     // 16 values
     {{{1, kNone, kNone, kNone},
       {3, 3, kNone, kNone},
       {52, 7, kNone, kNone},
       {113, 18, kNone, kNone},
       {223, 52, kNone, kNone},
       {468, 153, kNone, kNone},
       {954, 305, 306, 414},
       {1920, 823, 824, 932},
       {3848, 1854, 1855, 1962},
       {7697, 3909, 3910, 4018},
       {15386, 8014, 8015, 8123},
       {30755, 16216, 16217, 16324},
       {61484, 32610, 32611, 32717},
       {65536, 65388, 65389, 65497},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone},
       {65536, kNone, kNone, kNone}}}}};
static_assert(CardController::kMaxPoolTiles == 1 << (kMarkedExponents - 1),
              "the marks cover every top count up to the largest level");

// The marks of the sequence from 2^exponent top tiles, or null where none were worked out.
const SequenceMarks* MarksOf(int size, std::int64_t exponent) {
    if (size < 2 || size > kMarkedSizes || exponent < 0 || exponent >= kMarkedExponents) return nullptr;
    return &kSequenceMarks[static_cast<std::size_t>(size - 2)][static_cast<std::size_t>(exponent)];
}

template <int Size>
std::optional<std::vector<std::int32_t>> Resolve(Splitter<Size>& split, int total, int size, std::int64_t k,
                                                 std::int64_t current) {
    for (;; ++current) {
        const std::int64_t first = PowerOfTwoHalfEven(k - current);
        if (first == 0) return std::nullopt;
        if (first + size > total) continue;
        if (const SequenceMarks* marks = MarksOf(size, k - current)) {
            // Known without splitting: stops short, or reaches the total without the spread.
            if (total > marks->runsOut) {
                log.Debug("无解");
                continue;
            }
            if (!marks->SpreadAt(total)) continue;
        }
        split.Reset(static_cast<std::int32_t>(first));
        if (!split.Run(first, total)) {
            // A stopped split holds fewer values than the level has tiles; try the next offset.
            log.Debug("无解");
            continue;
        }
        if (!split.Spread()) continue;
        std::vector<std::int32_t> pool;
        pool.reserve(static_cast<std::size_t>(total));
        for (int i = 0; i < size; ++i)
            pool.insert(pool.end(), static_cast<std::size_t>(split.counts[static_cast<std::size_t>(i)]),
                        size - i);
        return pool;
    }
}

template <int Size>
std::optional<std::vector<std::int32_t>> ResolveWith(int total, int size, std::int64_t k,
                                                     std::int64_t current) {
    Splitter<Size> split(size);
    return Resolve(split, total, size, k, current);
}

} // namespace

std::optional<std::vector<std::int32_t>> CardController::ResolveLevel(int total, int size, int offset,
                                                                      bool quiet) {
    // Fewer than two values cannot split, and more values than tiles can never be laid out.
    if (total < 1 || total > kMaxPoolTiles || size < 2 || size > total) {
        if (!quiet) log.Error("ResolveLevel refused: no pool of {} tiles with {} values", total, size);
        return std::nullopt;
    }
    const auto k = static_cast<std::int64_t>(std::floor(std::log(total) / std::log(2.0)));
    // Offsets far below k give more than 2^62 top tiles, which always exceed the level; starting
    // past them changes no answer and keeps a wild offset from spinning.
    const std::int64_t current = std::max<std::int64_t>(offset, k - 62);

    // The sizes levels use get a splitter whose scan the compiler lays out in full.
    std::optional<std::vector<std::int32_t>> pool;
    switch (size) {
    case 2:
        pool = ResolveWith<2>(total, size, k, current);
        break;
    case 3:
        pool = ResolveWith<3>(total, size, k, current);
        break;
    case 4:
        pool = ResolveWith<4>(total, size, k, current);
        break;
    case 5:
        pool = ResolveWith<5>(total, size, k, current);
        break;
    case 6:
        pool = ResolveWith<6>(total, size, k, current);
        break;
    case 7:
        pool = ResolveWith<7>(total, size, k, current);
        break;
    case 8:
        pool = ResolveWith<8>(total, size, k, current);
        break;
    case 9:
        pool = ResolveWith<9>(total, size, k, current);
        break;
    case 10:
        pool = ResolveWith<10>(total, size, k, current);
        break;
    case 11:
        pool = ResolveWith<11>(total, size, k, current);
        break;
    case 12:
        pool = ResolveWith<12>(total, size, k, current);
        break;
    case 13:
        pool = ResolveWith<13>(total, size, k, current);
        break;
    case 14:
        pool = ResolveWith<14>(total, size, k, current);
        break;
    case 15:
        pool = ResolveWith<15>(total, size, k, current);
        break;
    case 16:
        pool = ResolveWith<16>(total, size, k, current);
        break;
    default:
        pool = ResolveWith<0>(total, size, k, current);
        break;
    }
    if (pool) return pool;
    if (!quiet)
        log.Error("ResolveLevel refused: no pool of {} tiles with {} values from offset {}", total, size,
                  offset);
    return std::nullopt;
}

// --- the board component ------------------------------------------------------------------------

namespace {

constexpr float kLayerInterval = 0.08f;
// Layers come in from beyond the screen edge they enter by: a screen height up or down, a
// screen width sideways (the 1080 x 1920 reference screen).
constexpr float kEntryDistanceX = 1080.0f;
constexpr float kEntryDistanceY = 1920.0f;
// The hinted tile on its way to the tray: it swells, then shrinks back as it lands.
constexpr float kHintScale = 1.3f;
constexpr float kHintSwellTime = 0.12f;
constexpr float kHintShrinkTime = 0.18f;

std::vector<Vec3> EntryDirections() {
    return {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
}

// The guided first level always deals these, in position order.
const std::vector<std::int32_t> kGuideValues{2, 1, 1};

} // namespace

CardController* CardController::Instance() {
    return s_instance;
}

void CardController::Awake() {
    s_instance = this;
}

void CardController::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void CardController::Rest() {
    if (CreateAni.IsRunning()) StopCoroutine(CreateAni);
    // A refresh due after a shuffle belongs to the layers being cleared away.
    if (m_PendingSiblingRefresh.IsRunning()) StopCoroutine(m_PendingSiblingRefresh);
    m_PendingSiblingRefresh = RoutineHandle();
    CreateAni = RoutineHandle();
    CardGroupList.clear();
    IsPointCardDown = false;
    SelectCard = ComponentRef<Card>();
    Node* board = GetNode();
    for (std::size_t i = board->ChildCount(); i-- > 0;) {
        Node* child = board->Child(i);
        Tweens::Kill(child);
        Node::Destroy(child);
    }
    m_Cover.Clear();
    m_Occupants.clear();
    m_OccupantStart.clear();
    m_OccupancyChanges = 0;
    m_OccupancyGroupCount = 0;
    m_Blocking.clear();
    m_BlockingChanges = 0;
}

void CardController::OnLoad(const GameLevel& Level) {
    Rest();
    CurGameLevel = Level;
    if (const std::string problem = Level.ValidateForBoard(); !problem.empty()) {
        log.Error("level {} not built: {}", Level.id, problem);
        return;
    }
    CreateAni = StartCoroutine(CreateSequence());
}

void CardController::OnRecover(const LevelHistoryData& Data, const GameLevel& Level) {
    std::string problem = Data.ValidateBoard();
    if (problem.empty()) problem = Data.ValidateTray();
    if (!problem.empty()) {
        log.Error("snapshot of level {} not used ({}); the level starts fresh", Data.Level, problem);
        OnLoad(Level);
        return;
    }
    Rest();
    CurGameLevel = Level;
    CreateAni = StartCoroutine(RebuildSequence(Data));
}

void CardController::OnGuide(const GameLevel& Level) {
    Rest();
    CurGameLevel = Level;
    std::string problem = Level.ValidateForBoard();
    if (problem.empty() && Level.PositionCount() != kGuideValues.size())
        problem = fmt::format("{} positions, the guided level deals {} tiles", Level.PositionCount(),
                              kGuideValues.size());
    if (!problem.empty()) {
        log.Error("guided level not built: {}", problem);
        return;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < Level.layers.size(); ++i) {
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) return;
        const auto& layer = Level.layers[i];
        const auto from = kGuideValues.begin() + static_cast<std::ptrdiff_t>(at);
        group->Creat(static_cast<std::int32_t>(i), layer,
                     std::vector<std::int32_t>(from, from + static_cast<std::ptrdiff_t>(layer.size())));
        CardGroupList.emplace_back(group);
        group->GetNode()->SetLocalPosition({0, 0, 0});
        at += layer.size();
    }
    if (GameController* game = GameController::Instance()) game->RefreshGuide(false);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

CardGroup* CardController::MakeGroup(int index) {
    Node* node = Templates::Current().Instantiate(CardGroupPrefab, GetNode());
    if (!node) {
        log.Error("layer {} not built: no template {}", index, CardGroupPrefab);
        return nullptr;
    }
    node->localRotationZ = 0;
    node->localScale = Vec3::One();
    CardGroup* group = node->GetComponent<CardGroup>();
    // A layer needs nothing of its template but a place on the board.
    if (!group) group = node->AddComponent<CardGroup>();
    group->GroupIndex = index;
    return group;
}

void CardController::FlyIn(CardGroup* group, Vec3 direction) {
    Node* node = group->GetNode();
    node->SetLocalPosition({direction.x * kEntryDistanceX, direction.y * kEntryDistanceY, 0});
    Tweens::LocalMove(node, {0, 0, 0}, CardGroupStarAniTime);
}

Routine CardController::CreateSequence() {
    co_await WaitForSeconds(kLayerInterval);
    std::vector<Vec3> directions = EntryDirections();
    Util::Reshuffle(directions);
    auto pool = ResolveLevel(CurGameLevel.cardCount, CurGameLevel.difficult, 0);
    if (!pool || pool->size() != CurGameLevel.PositionCount()) {
        log.Error("level {} not built: no value pool for {} tiles of {} values", CurGameLevel.id,
                  CurGameLevel.cardCount, CurGameLevel.difficult);
        co_return;
    }
    Util::Reshuffle(*pool);
    std::size_t at = 0;
    std::size_t direction = 0;
    for (std::size_t i = 0; i < CurGameLevel.layers.size(); ++i) {
        if (direction == directions.size()) direction = 0;
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) co_return;
        const auto& layer = CurGameLevel.layers[i];
        const auto from = pool->begin() + static_cast<std::ptrdiff_t>(at);
        group->Creat(static_cast<std::int32_t>(i), layer,
                     std::vector<std::int32_t>(from, from + static_cast<std::ptrdiff_t>(layer.size())));
        CardGroupList.emplace_back(group);
        FlyIn(group, directions[direction]);
        at += layer.size();
        ++direction;
        co_await WaitForSeconds(kLayerInterval);
    }
    co_await WaitForSeconds(CardGroupStarAniTime);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

Routine CardController::RebuildSequence(LevelHistoryData data) {
    co_await WaitForSeconds(kLayerInterval);
    std::vector<Vec3> directions = EntryDirections();
    Util::Reshuffle(directions);
    std::size_t direction = 0;
    for (std::size_t i = 0; i < data.CardGroupList.size(); ++i) {
        if (direction == directions.size()) direction = 0;
        CardGroup* group = MakeGroup(static_cast<int>(i));
        if (!group) co_return;
        group->Creat(static_cast<std::int32_t>(i), data.CardGroupList[i]);
        CardGroupList.emplace_back(group);
        FlyIn(group, directions[direction]);
        ++direction;
        co_await WaitForSeconds(kLayerInterval);
    }
    co_await WaitForSeconds(CardGroupStarAniTime);
    EventManager::Instance().TriggerEvent(EventName::EVENT_REFRESH_CARDGROUP_ANI_COMPLETE);
}

Card* CardController::CreateCard(Node* Parent) const {
    Node* node = Templates::Current().Instantiate(CardPrefab, Parent);
    if (!node) return nullptr;
    node->localScale = Vec3::One();
    node->localRotationZ = 0;
    Card* card = node->GetComponent<Card>();
    if (!card) {
        log.Error("template {} makes no tile", CardPrefab);
        Node::Destroy(node);
    }
    return card;
}

void CardController::CardMoveBack(Card* CurCard) {
    if (!CurCard) return;
    if (CardGroup* group = GetCardGroup(CurCard->GroupIndex)) group->CardMoveBack(CurCard);
}

CardGroup* CardController::GetCardGroup(int Idx) const {
    if (Idx < 0 || static_cast<std::size_t>(Idx) >= CardGroupList.size()) return nullptr;
    return CardGroupList[static_cast<std::size_t>(Idx)].Get();
}

Card* CardController::GetLastCard() const {
    for (auto it = CardGroupList.rbegin(); it != CardGroupList.rend(); ++it)
        if (const CardGroup* group = it->Get())
            if (Card* card = group->GetLastCard()) return card;
    return nullptr;
}

int CardController::SlotOf(Card& card, std::int32_t layer) {
    if (card.m_SlotGeneration != m_Cover.Generation() || card.m_SlotLayer != layer) {
        card.m_Slot = m_Cover.Slot(layer, card.Vec2);
        card.m_SlotLayer = layer;
        card.m_SlotGeneration = m_Cover.Generation();
    }
    return card.m_Slot;
}

void CardController::EnsureOccupancy() {
    if (m_OccupancyChanges != CardGroup::ListChanges() || m_OccupancyGroupCount != CardGroupList.size())
        ReadLayers();
    if (m_BlockingChanges == Card::CoverChanges()) return;
    m_Blocking.assign(m_OccupantStart.empty() ? 0 : m_OccupantStart.size() - 1, 0);
    for (std::size_t slot = 0; slot < m_Blocking.size(); ++slot)
        for (std::uint32_t k = m_OccupantStart[slot]; k < m_OccupantStart[slot + 1]; ++k) {
            const Card& card = *m_Occupants[k];
            if (!card.IsDestroyed() && card.State() != CardState::MoveToMerge) m_Blocking[slot] = 1;
        }
    m_BlockingChanges = Card::CoverChanges();
}

void CardController::ReadLayers() {
    // Which tiles stand on which places now: a counting sort of (place, tile) by place.
    std::vector<std::pair<int, std::shared_ptr<Card>>> entries;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        CardGroup* group = CardGroupList[i].Get();
        if (!group) continue;
        for (const auto& ref : group->GetCardList()) {
            Card* card = ref.Get();
            if (!card) continue;
            const int slot = SlotOf(*card, static_cast<std::int32_t>(i));
            if (slot >= 0)
                entries.emplace_back(slot, std::static_pointer_cast<Card>(card->shared_from_this()));
        }
    }
    m_OccupantStart.assign(static_cast<std::size_t>(m_Cover.Size()) + 1, 0);
    for (const auto& e : entries)
        ++m_OccupantStart[static_cast<std::size_t>(e.first) + 1];
    for (std::size_t s = 1; s < m_OccupantStart.size(); ++s)
        m_OccupantStart[s] += m_OccupantStart[s - 1];
    m_Occupants.assign(entries.size(), nullptr);
    std::vector<std::uint32_t> next(m_OccupantStart.begin(), m_OccupantStart.end() - 1);
    for (auto& e : entries)
        m_Occupants[next[static_cast<std::size_t>(e.first)]++] = std::move(e.second);
    m_OccupancyChanges = CardGroup::ListChanges();
    m_OccupancyGroupCount = CardGroupList.size();
    m_BlockingChanges = 0; // the covers follow the new lists
}

bool CardController::Blocks(int slot) const {
    // Places first seen after the layers were last read hold no tile of any layer's list.
    return static_cast<std::size_t>(slot) < m_Blocking.size() && m_Blocking[static_cast<std::size_t>(slot)];
}

bool CardController::CheckCovered(Card* CurCard) {
    if (!CurCard) return false;
    EnsureOccupancy();
    const int slot = SlotOf(*CurCard, CurCard->GroupIndex);
    if (slot < 0) return false;
    return m_Cover.Covered(slot, [this](int above) { return Blocks(above); });
}

void CardController::RefreshCover(Card* selectCard) {
    if (!selectCard) return;
    EnsureOccupancy();
    const int slot = SlotOf(*selectCard, selectCard->GroupIndex);
    if (slot < 0) return;
    // Collected first: re-testing a tile may add places to the map and move its lists.
    std::vector<Card*> beneath;
    for (int below : m_Cover.Below(slot)) {
        if (static_cast<std::size_t>(below) + 1 >= m_OccupantStart.size()) continue;
        for (std::uint32_t k = m_OccupantStart[static_cast<std::size_t>(below)];
             k < m_OccupantStart[static_cast<std::size_t>(below) + 1]; ++k)
            if (!m_Occupants[k]->IsDestroyed()) beneath.push_back(m_Occupants[k].get());
    }
    for (Card* card : beneath)
        card->RefreshCover(true);
}

void CardController::MergeCard() {
    Card* card = SelectCard.Get();
    if (!card || card->State() != CardState::Active) return;
    CardGroup* group = GetCardGroup(card->GroupIndex);
    if (!group) return;
    MergeController* tray = MergeController::Instance();
    if (!tray) {
        log.Error("no tray to take the tile at ({}, {})", card->Vec2.X, card->Vec2.Y);
        return;
    }
    if (!tray->InsertCard(card)) return;
    card->RefreshCover(false);
    card->RefreshState(CardState::MoveToMerge);
    group->RemoveCard(card);
    group->RefrshCardSlibingIndex();
    RefreshCover(card);
    if (GameController* game = GameController::Instance()) game->RefreshGuide(false);
}

bool CardController::CheckPointCard() const {
    const MergeController* tray = MergeController::Instance();
    if (!tray || tray->IsCardFull()) return false;
    const GameController* game = GameController::Instance();
    return !game || game->CurState() != GameState::GameOver;
}

bool CardController::TakesTap(const Card& card) const {
    if (!GameManager::GuideRunning()) return true;
    const GameController* game = GameController::Instance();
    if (!game || game->LevelID != GameController::GuideLevel) return true;
    return &card == GetLastCard();
}

int CardController::CardCount() const {
    int n = 0;
    for (const auto& ref : CardGroupList)
        if (const CardGroup* group = ref.Get()) n += group->CardCount();
    return n;
}

void CardController::RefrshCardSlibingIndex() {
    for (const auto& ref : CardGroupList)
        if (CardGroup* group = ref.Get()) group->RefrshCardSlibingIndex();
}

} // namespace pv

namespace pv {

void CardController::OnSaveLevelHistory(LevelHistoryData& Data) const {
    Data.CardGroupList.clear();
    Data.CardGroupList.reserve(CardGroupList.size());
    for (const auto& ref : CardGroupList) {
        const CardGroup* group = ref.Get();
        Data.CardGroupList.push_back(group ? group->GetCardDataList() : std::vector<CardData>{});
    }
}

bool CardController::UseShuffleProp() {
    std::vector<Card*> tiles;
    int top = 0;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        const CardGroup* group = CardGroupList[i].Get();
        if (!group || group->CardCount() == 0) continue;
        for (const auto& ref : group->GetCardList())
            if (Card* card = ref.Get()) tiles.push_back(card);
        top = static_cast<int>(i);
    }
    std::vector<CardData> topRecords;
    std::vector<CardData> rest;
    for (std::size_t i = 0; i < CardGroupList.size(); ++i) {
        const CardGroup* group = CardGroupList[i].Get();
        if (!group || group->CardCount() == 0) continue;
        std::vector<CardData> records = group->GetCardDataList();
        auto& into = static_cast<int>(i) == top ? topRecords : rest;
        into.insert(into.end(), records.begin(), records.end());
    }
    if (tiles.empty()) return false;

    const std::vector<CardData> places = PropRules::ShuffleRecords(std::move(topRecords), std::move(rest));
    for (const auto& ref : CardGroupList)
        if (CardGroup* group = ref.Get()) group->ClearCardList();
    for (std::size_t k = 0; k < places.size() && k < tiles.size(); ++k) {
        // A tile still flying home from an undo goes to its new place instead.
        Tweens::Kill(tiles[k]->GetNode());
        if (CardGroup* group = GetCardGroup(places[k].GroupIndex)) group->CardMoveGroup(tiles[k], places[k]);
    }

    // The tiles joined their layers in dealing order; once they have landed, they are drawn in
    // the layers' own order again.
    if (m_PendingSiblingRefresh.IsRunning()) StopCoroutine(m_PendingSiblingRefresh);
    m_PendingSiblingRefresh = StartCoroutine(RefreshSiblingsLater(ShuffleRefreshDelay));
    return true;
}

Routine CardController::RefreshSiblingsLater(float seconds) {
    co_await WaitForSeconds(seconds);
    RefrshCardSlibingIndex();
    // Every place keeps its cover through a shuffle, except where a tile was still on its way home
    // and covered nothing yet; one look at every tile settles those too.
    for (const auto& ref : CardGroupList)
        if (const CardGroup* group = ref.Get())
            for (const auto& card : group->GetCardList())
                if (Card* c = card.Get()) c->RefreshCover(true);
}

bool CardController::UseTipProp(std::int32_t CardValue) {
    for (const auto& ref : CardGroupList) {
        const CardGroup* group = ref.Get();
        if (!group || group->CardCount() == 0) continue;
        Card* card = group->GetCard(CardValue);
        if (!card) continue;
        SelectCard = card;
        MergeCard();
        // The hinted tile swells on its way to the tray, so the eye follows it there.
        if (card->State() == CardState::MoveToMerge) {
            Node* node = card->GetNode();
            const NodeRef hinted(node);
            Tweens::Scale(node, kHintScale, kHintSwellTime)->OnComplete([hinted] {
                if (Node* n = hinted.Get()) Tweens::Scale(n, 1.0f, kHintShrinkTime);
            });
        }
        return true;
    }
    return false;
}

} // namespace pv
