// plumvale-levels split-table: runs the value pool's split rule for every size and top count the
// game reads without splitting, and prints the table it reads them from (src/core/
// SplitSequenceTable.cpp). A test checks that the committed table is this command's output.

#include "LevelCommands.h"

#include "core/CardController.h"
#include "core/SplitSequence.h"

#include <map>
#include <ostream>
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
    for (int j = 0; j + 1 < n; ++j)
        if (c[j] - c[j + 1] > best) {
            best = c[j] - c[j + 1];
            a = j;
        }
    long long m = c[0];
    for (int j = 0; j + 1 < n; ++j)
        m = std::max(m, c[j]);
    int b = 0;
    for (int j = 0; j + 1 < n; ++j)
        if (c[j] == m) b = j;
    if (a == 0 && b != 0 && !(b == n - 2 && c[n - 1] > m + 6)) a = b;
    return a;
}

void Split(Counts& c, int a) {
    c[a] -= 1;
    c[a + 1] += 2;
}

bool Spread(const Counts& c) {
    for (std::size_t j = 1; j < c.size(); ++j)
        if (c[j] > c[0]) return true;
    return false;
}

// What decides the next splits once the top is out of reach: the drops below the top.
std::vector<long long> Shape(const Counts& c) {
    std::vector<long long> drops;
    for (std::size_t j = 1; j + 1 < c.size(); ++j)
        drops.push_back(c[j] - c[j + 1]);
    return drops;
}

// The settled round of `size` values: for each shape at the start of a wave, how many splits into
// the round (from the wave after the single one-split wave) it stands.
std::map<std::vector<long long>, long long> SettledRound(int size) {
    Counts c(static_cast<std::size_t>(size), 0);
    c[0] = -(1LL << 40); // a top far below the rest never takes part again
    for (int i = 0; i < 100 * size; ++i)
        Split(c, SplitIndex(c));
    while (SplitIndex(c) != 0)
        Split(c, SplitIndex(c));
    const long long waves = (1LL << (size - 1)) - 1;
    std::vector<std::vector<long long>> shapes;
    std::vector<long long> lengths;
    for (long long w = 0; w < waves; ++w) {
        shapes.push_back(Shape(c));
        long long length = 0;
        do {
            Split(c, SplitIndex(c));
            ++length;
        } while (SplitIndex(c) != 0);
        lengths.push_back(length);
    }
    long long root = 0; // the one-split wave ends a round
    for (long long w = 0; w < waves; ++w)
        if (lengths[static_cast<std::size_t>(w)] == 1) root = w;
    std::map<std::vector<long long>, long long> at;
    long long splits = 0;
    for (long long i = 0; i < waves; ++i) {
        const auto w = static_cast<std::size_t>((root + 1 + i) % waves);
        at[shapes[w]] = splits;
        splits += lengths[w];
    }
    return at;
}

void PrintCounts(std::ostream& out, const Counts& c) {
    out << "{{";
    for (int j = 0; j < SplitSequence::kMaxSize; ++j)
        out << (j ? "," : "") << (j < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(j)] : 0);
    out << "}}";
}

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
    out << "// clang-format off\n"
           "// Written by `plumvale-levels split-table`, which runs the split rule; not edited by hand.\n"
           "\n#include \"core/SplitSequence.h\"\n\nnamespace pv {\nnamespace {\n\n"
           "constexpr std::int32_t N = SplitSequence::kNever;\n\n"
           "// {runsOut, firstSpread, settled, roundStart, atFirstSpread, atRoundStart, settling}\n"
           "constexpr SplitSequence kSequences[SplitSequence::kMaxSize - 1][SplitSequence::kMaxExponent + 1] "
           "= {\n";
    for (int size = 2; size <= SplitSequence::kMaxSize; ++size) {
        const auto round = SettledRound(size);
        out << "{ // " << size << " values\n";
        for (int exponent = 0; exponent <= SplitSequence::kMaxExponent; ++exponent) {
            const long long first = 1LL << exponent;
            Counts c(static_cast<std::size_t>(size), 0);
            c[0] = first;
            long long tiles = first;
            long long firstSpread = SplitSequence::kNever;
            long long settled = SplitSequence::kNever;
            long long roundStart = SplitSequence::kNever;
            Counts atFirstSpread(static_cast<std::size_t>(size), 0);
            Counts atRoundStart(static_cast<std::size_t>(size), 0);
            std::string settling;
            for (;;) {
                if (firstSpread == SplitSequence::kNever && Spread(c) && tiles >= first + size) {
                    firstSpread = tiles;
                    atFirstSpread = c;
                }
                if (c[0] < 2 || tiles >= largest) break;
                const int a = SplitIndex(c);
                if (settled == SplitSequence::kNever && a == 0 && c[0] < c[1]) {
                    if (const auto at = round.find(Shape(c)); at != round.end()) {
                        settled = tiles;
                        roundStart = tiles - at->second;
                        SplitSequence::Counts passed{};
                        SplitSequence::AddRounds(size, at->second, passed);
                        atRoundStart = c;
                        for (int j = 0; j < size; ++j)
                            atRoundStart[static_cast<std::size_t>(j)] -= passed[static_cast<std::size_t>(j)];
                        if (firstSpread == SplitSequence::kNever) {
                            firstSpread = tiles;
                            atFirstSpread = c;
                        }
                    }
                }
                if (firstSpread != SplitSequence::kNever && settled == SplitSequence::kNever)
                    settling.push_back(static_cast<char>('a' + a));
                Split(c, a);
                ++tiles;
            }
            out << "{" << tiles << ",";
            PrintTile(out, firstSpread);
            out << ",";
            PrintTile(out, settled);
            out << ",";
            PrintTile(out, roundStart);
            out << ",";
            PrintCounts(out, atFirstSpread);
            out << ",";
            PrintCounts(out, atRoundStart);
            out << ",\"" << settling << "\"},\n";
        }
        out << "},\n";
    }
    out << "};\n\n} // namespace\n\n"
           "const SplitSequence* SplitSequence::Of(int size, int exponent) {\n"
           "    if (size < 2 || size > kMaxSize || exponent < 0 || exponent > kMaxExponent) return nullptr;\n"
           "    return &kSequences[size - 2][exponent];\n"
           "}\n\n} // namespace pv\n";
    return 0;
}

} // namespace pv::levels
