#pragma once
// A value pool's split sequence read at any tile count without splitting.
//
// Splitting from 2^e top tiles with a given number of values goes the same way for every board; a
// board's total only says after how many splits it is read. Each sequence has three stretches:
//   - the early splits, while the top still outnumbers every lower value: no board is dealt from
//     them, so only where they end matters;
//   - a short settling stretch once a lower value outnumbers the top, while the bottom value
//     builds up its lead: its splits are listed one by one (a few dozen, from where the search
//     may first keep the sequence);
//   - the settled rounds, which last until the top runs out. Each split from the top starts a
//     wave that runs down the values (split 0, 1, ..., L-1), and the wave lengths follow the
//     depths of a complete binary tree of size-1 levels visited children first, round after
//     round. A round of 2^(size-1) - 1 waves takes (size-2) * 2^(size-1) + 1 splits and raises
//     every lower count by 2^(size-1). So the counts after any number of settled splits come
//     from walking down that tree once, size-1 steps, instead of from every split.
// The table (SplitSequenceTable.cpp) is written by `plumvale-levels split-table`, which runs the
// split rule itself; the pool tests compare every pool against the rule run in full.

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace pv {

struct SplitSequence {
    // Sizes and top counts the table covers: 2 to 32 values (levels use up to 7), 2^0 to 2^16 top
    // tiles.
    static constexpr int kMaxSize = 32;
    static constexpr int kMaxExponent = 16;
    static constexpr std::int32_t kNever = std::numeric_limits<std::int32_t>::max();
    using Counts = std::array<std::int32_t, kMaxSize>;

    // The tile count at which the top holds fewer than two tiles (the largest board where it does
    // not run out before): a board of more tiles stops short on this sequence.
    std::int32_t runsOut;
    // The first tile count, from top count + size on, at which some lower value outnumbers the
    // top; kNever when none does. Before it the search never keeps this sequence.
    std::int32_t firstSpread;
    // From this tile count on the sequence is in its settled rounds; kNever when it runs out or
    // passes the largest board first.
    std::int32_t settled;
    // The tile count at which the round holding `settled` began, and the counts there as the
    // rounds give them: a point the sequence itself may never have passed through, far before its
    // start when `settled` lies deep in a long round.
    std::int64_t roundStart;
    const std::int64_t* atRoundStart;
    // The counts at firstSpread, `size` of them.
    const std::int32_t* atFirstSpread;
    // The splits from firstSpread up to settled (or to the sequence's end), one letter each: the
    // count split is the letter's place in kSplitLetters ('a' splits counts[0], 'A' counts[26]).
    std::string_view settling;
    static constexpr std::string_view kSplitLetters = "abcdefghijklmnopqrstuvwxyzABCDEF";

    // The sequence from 2^exponent top tiles with `size` values, or null outside the table.
    static const SplitSequence* Of(int size, int exponent);

    // The counts (counts[i] tiles of value size - i) at `tiles` tiles, for firstSpread <= tiles <=
    // runsOut. Costs one walk of size-1 steps in the settled rounds, at most the settling
    // stretch's few dozen splits before.
    void CountsAt(int size, std::int32_t tiles, Counts& counts) const;

    // What `splits` splits of the settled rounds, counted from a round's start, add to each count.
    using Change = std::array<std::int64_t, kMaxSize>;
    static Change RoundsChange(int size, std::int64_t splits);
    // Splits in one settled round.
    static std::int64_t RoundLength(int size);
    // How far into its round a settled sequence stands when its counts are `counts`, at the start of
    // a wave; -1 when they are not a settled round's. Below the top, a round's waves leave each
    // drop counts[j] - counts[j+1] at 0, -1 or -2 (the last drop 7 lower): minus the number of
    // whole subtrees the walk has passed at depth j+1.
    static std::int64_t IntoRound(int size, const std::int32_t* counts);
};

} // namespace pv
