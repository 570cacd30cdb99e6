// plumvale-levels split-table: runs the value pool's split rule for every size and top count the
// game reads without splitting, and prints the table it reads them from (src/core/
// SplitSequenceTable.cpp). A test checks that the committed table is this command's output.

#include "LevelCommands.h"

#include "core/CardController.h"
#include "core/SplitSequence.h"

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pv::levels {
namespace {

using Counts = std::vector<long long>;

// The split rule, step by step: the steepest drop, or the fullest count when the steepest drop is at
// the top, unless the bottom already leads the fullest by more than 6.
int SplitIndex(const Counts& c) {
    const int n = static_cast<int>(c.size());
    long long best = 0;
    int a = 0;
    // The last count is never a candidate, as a split needs a value below it. The strict
    // comparison keeps the first of equal drops, and with no drop at all the index stays 0.
    for (int j = 0; j + 1 < n; ++j)
        if (c[j] - c[j + 1] > best) {
            best = c[j] - c[j + 1];
            a = j;
        }
    long long m = c[0];
    for (int j = 0; j + 1 < n; ++j)
        m = std::max(m, c[j]);
    int b = 0;
    // Runs on to the last count that equals the fullest, so among equals the lowest value is
    // taken.
    for (int j = 0; j + 1 < n; ++j)
        if (c[j] == m) b = j;
    // For 3, 3, 4, 8 no count drops, the fullest is 4 at index 2, and 8 is not above 10, so index
    // 2 is split. With 11 at the bottom the top is split instead.
    if (a == 0 && b != 0 && !(b == n - 2 && c[n - 1] > m + 6)) a = b;
    return a;
}

// Trades one tile for two of the next value down, so the total grows by exactly one. SplitIndex
// returns at most the last index but one, which keeps a + 1 in range.
void Split(Counts& c, int a) {
    c[a] -= 1;
    c[a + 1] += 2;
}

bool Spread(const Counts& c) {
    for (std::size_t j = 1; j < c.size(); ++j)
        if (c[j] > c[0]) return true;
    return false;
}

void PrintCounts(std::ostream& out, const Counts& c) {
    for (const long long n : c)
        out << n << ",";
    out << "\n";
}

// N is the constant that the printed source defines for kNever.
void PrintTile(std::ostream& out, long long tiles) {
    if (tiles == SplitSequence::kNever)
        out << "N";
    else
        out << tiles;
}

} // namespace

int RunSplitTable(const Args& args, std::ostream& out, std::ostream& err) {
    if (!args.empty())
        return BadUsage(err, "split-table", "takes no arguments, " + std::to_string(args.size()) + " given");
    const long long largest = CardController::kMaxPoolTiles;
    // Three buffers, because each sequence row points into both count arrays, which come before it
    // in the output but are worked out in the same pass.
    std::ostringstream counts;
    std::ostringstream roundCounts;
    std::ostringstream sequences;
    long long place = 0; // where the next counts go in kCounts
    for (int size = 2; size <= SplitSequence::kMaxSize; ++size) {
        sequences << "{ // " << size << " values\n";
        for (int exponent = 0; exponent <= SplitSequence::kMaxExponent; ++exponent) {
            const long long first = 1LL << exponent;
            Counts c(static_cast<std::size_t>(size), 0);
            c[0] = first;
            // Stays the sum of all counts: it starts with the top tiles alone and rises by one
            // with each split.
            long long tiles = first;
            long long firstSpread = SplitSequence::kNever;
            long long settled = SplitSequence::kNever;
            long long roundStart = 0;
            Counts atFirstSpread(static_cast<std::size_t>(size), 0);
            Counts atRoundStart(static_cast<std::size_t>(size), 0);
            std::string settling;
            for (;;) {
                // Checked before the loop can end, so the last counts are looked at too. From 4
                // top tiles and 2 values the counts go 4,0 then 3,2 then 2,4, which is the first
                // spread, at 6 tiles. From 2 top tiles, 1,2 comes at 3 tiles, short of the 4
                // required, and does not count.
                if (firstSpread == SplitSequence::kNever && Spread(c) && tiles >= first + size) {
                    firstSpread = tiles;
                    atFirstSpread = c;
                }
                // The top value keeps at least one tile. The number of tiles reached here is the
                // runsOut of the row, which is why the loop goes on after the sequence has
                // settled.
                if (c[0] < 2 || tiles >= largest) break;
                const int a = SplitIndex(c);
                if (settled == SplitSequence::kNever && a == 0 && c[0] < c[1]) {
                    SplitSequence::Counts now{};
                    for (int j = 0; j < size; ++j)
                        now[static_cast<std::size_t>(j)] =
                            static_cast<std::int32_t>(c[static_cast<std::size_t>(j)]);
                    if (const auto into = SplitSequence::IntoRound(size, now.data()); into >= 0) {
                        settled = tiles;
                        // The round began as many tiles ago as the counts are into it: settled at
                        // 100 and 7 into the round gives 93. Taking off what those 7 tiles changed
                        // gives the counts at that start.
                        roundStart = tiles - into;
                        const auto passed = SplitSequence::RoundsChange(size, into);
                        for (int j = 0; j < size; ++j)
                            atRoundStart[static_cast<std::size_t>(j)] =
                                c[static_cast<std::size_t>(j)] - passed[static_cast<std::size_t>(j)];
                        // A settled sequence needs a first spread as well, even if it has fewer
                        // tiles than the check above asks for.
                        if (firstSpread == SplitSequence::kNever) {
                            firstSpread = tiles;
                            atFirstSpread = c;
                        }
                    }
                }
                // One letter for each split from the first spread up to, but not including, the
                // settled one: a spread at 6 and settling at 9 give three letters.
                if (firstSpread != SplitSequence::kNever && settled == SplitSequence::kNever)
                    settling.push_back(SplitSequence::kSplitLetters[static_cast<std::size_t>(a)]);
                Split(c, a);
                ++tiles;
            }
            counts << "// " << size << " values, 2^" << exponent << " top tiles\n";
            // Printed even when no spread was found, then as zeros, so each sequence fills exactly
            // size entries in both arrays and one place serves for both.
            PrintCounts(counts, atFirstSpread);
            roundCounts << "// " << size << " values, 2^" << exponent << " top tiles\n";
            PrintCounts(roundCounts, atRoundStart);
            sequences << "{" << tiles << ",";
            PrintTile(sequences, firstSpread);
            sequences << ",";
            PrintTile(sequences, settled);
            sequences << "," << roundStart << ",kRoundCounts+" << place << ",kCounts+" << place << ",\""
                      << settling << "\"},\n";
            place += size;
        }
        sequences << "},\n";
    }
    // The order of the pieces matters: the arrays must be declared before the rows that point into
    // them. The rows start at size 2 and exponent 0, which is what the size - 2 in the printed
    // lookup relies on.
    out << "// clang-format off\n"
           "// Written by `plumvale-levels split-table`, which runs the split rule; not edited by hand.\n"
           "\n#include \"core/SplitSequence.h\"\n\nnamespace pv {\nnamespace {\n\n"
           "constexpr std::int32_t N = SplitSequence::kNever;\n\n"
           "// Per sequence, the counts where a lower value first outnumbers the top...\n"
           "constexpr std::int32_t kCounts[] = {\n"
        << counts.str()
        << "};\n\n"
           "// ... and where its settled round began.\n"
           "constexpr std::int64_t kRoundCounts[] = {\n"
        << roundCounts.str()
        << "};\n\n"
           "// {runsOut, firstSpread, settled, roundStart, atRoundStart, atFirstSpread, settling}\n"
           "constexpr SplitSequence kSequences[SplitSequence::kMaxSize - 1][SplitSequence::kMaxExponent + 1] "
           "= {\n"
        << sequences.str()
        << "};\n\n} // namespace\n\n"
           "const SplitSequence* SplitSequence::Of(int size, int exponent) {\n"
           "    if (size < 2 || size > kMaxSize || exponent < 0 || exponent > kMaxExponent) return nullptr;\n"
           "    return &kSequences[size - 2][exponent];\n"
           "}\n\n} // namespace pv\n";
    return 0;
}

} // namespace pv::levels
