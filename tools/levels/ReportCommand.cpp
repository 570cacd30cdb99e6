/*
 * Plays every level file given with a greedy and a random bot and measures the win rates against
 * fixed targets. RunReport takes its own options out of the arguments, then fills one row per file
 * on several threads. Once those threads have finished, a single thread does the rest: it sorts
 * the readable rows by level number, writes them as a CSV table, prints each target with the
 * levels that miss it, and has gnuplot draw a chart from the table. A file with an error gets a
 * line in the output but stays out of the table and the targets.
 */
#include "LevelCommands.h"
#include "LevelSimulator.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <thread>

namespace pv::levels {
namespace {

constexpr int kDefaultGames = 1000;
constexpr int kDefaultSeed = 1;

// The curve the levels are made to: what the greedy bot must reach, level by level (numbers as
// the player sees them, from 1).
constexpr int kEasyLevels = 10;
constexpr double kEasyWinRate = 0.95;
constexpr int kBandFrom = 100;
constexpr double kBandLow = 0.45;
constexpr double kBandHigh = 0.70;
constexpr double kFloor = 0.20;
// From this level on the random bot must do clearly worse: this many points below the greedy one.
constexpr int kRandomWorseFrom = 5;
constexpr double kRandomMargin = 0.15;

// One level file and what the bots made of it. An empty error marks a row that goes into the
// table; when the file could not be read, only path and error are set.
struct Row {
    std::string path;
    int number = 0; // the level as the player sees it: file index + 1
    GameLevel level;
    LevelSimulator::Summary greedy;
    LevelSimulator::Summary random;
    std::string error;
};

// Level files are called LevelN.json; the number is taken from the name, the id where it has none.
int FileIndex(const std::string& path, const GameLevel& level) {
    const std::string name = std::filesystem::path(path).filename().string();
    constexpr std::string_view kPrefix = "Level";
    constexpr std::string_view kSuffix = ".json";
    // The name must be longer than prefix and suffix together, so there is something between them
    // to parse: Level12.json gives 12, while Level.json falls through to the id, as does a name
    // whose middle part is no number.
    if (name.size() > kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
        if (const auto index = ParseInt(
                std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size())))
            return *index;
    return level.id;
}

// MeanStars is taken over all games and a loss earns none, so multiplying by Games gives the stars
// in total, which the wins then share: 1.2 stars over 1000 games with 500 wins make 2.4 a win.
// With no win the result is 0 rather than a division by zero.
double StarsPerWin(const LevelSimulator::Summary& s) {
    return s.Wins ? s.MeanStars * s.Games / s.Wins : 0.0;
}

// The chart beside the table: win rates of both bots over the levels, and the greedy bot's stars.
std::string GnuplotScript(const std::filesystem::path& csv, const std::filesystem::path& png) {
    // The plots pick columns by position, so they depend on the order RunReport writes them in: 1
    // is the level, 7 and 10 the greedy and random win percentages, 8 and 9 the greedy stars a
    // game and a win. The band from level 100 and the line at 20% are written out here as numbers,
    // so a change to the target constants has to be made here too.
    return fmt::format(R"(set datafile separator ','
set datafile columnheaders
set terminal pngcairo size 1600,1200 font 'DejaVu Sans,11'
set output '{0}'
set multiplot layout 3,1 title 'Plumvale levels: DEALS deals per level and bot'
set key outside right top
set grid ytics
set ylabel 'games won (%)'
set yrange [0:100]
set object 1 rect from first 100,first 45 to graph 1,first 70 fc rgb '#d9f0d3' fs solid 0.5 behind
set arrow 1 from graph 0,first 20 to graph 1,first 20 nohead lc rgb '#c0392b' dt 2
set xrange [0:*]
plot '{1}' using 1:7 with lines lw 1.2 lc rgb '#1f77b4' title 'greedy bot', \
     '' using 1:10 with lines lw 1 lc rgb '#ff7f0e' title 'random-open-tile bot'
set title 'the first 150 levels'
set xrange [0:150]
plot '{1}' using 1:7 with linespoints pt 7 ps 0.5 lw 1.2 lc rgb '#1f77b4' title 'greedy bot', \
     '' using 1:10 with linespoints pt 7 ps 0.4 lw 1 lc rgb '#ff7f0e' title 'random-open-tile bot'
unset title
unset object 1
unset arrow 1
set xrange [0:*]
set ylabel 'stars'
set yrange [0:3]
set xlabel 'level'
plot '{1}' using 1:8 with lines lw 1 lc rgb '#2ca02c' title 'greedy: stars a game', \
     '' using 1:9 with lines lw 1 lc rgb '#9467bd' title 'greedy: stars a win'
unset multiplot
)",
                       png.string(), csv.string());
}

} // namespace

// Calls work once for each index from 0 to count - 1 and returns when all calls are done. Calls
// run at the same time and in no fixed order, so work may write only to what belongs to its index,
// and an exception leaving it would end the program.
void ForEachInParallel(int count, const std::function<void(int)>& work) {
    std::atomic<int> next{0};
    // hardware_concurrency may return 0 when it cannot tell; at least one worker must start or no
    // index would be handled.
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (int w = 0; w < std::min(workers, count); ++w)
        threads.emplace_back([&] {
            // The shared counter hands each index to exactly one worker, and a worker that
            // finishes early simply takes the next one, so slow levels do not hold up the others.
            for (int i = next++; i < count; i = next++)
                work(i);
        });
    for (auto& t : threads)
        t.join();
}

int RunReport(const Args& args, std::ostream& out, std::ostream& err) {
    Args rest;
    std::filesystem::path folder;
    double tolerance = 0;
    // Takes out the two options only this command knows and keeps the other arguments in their
    // order for ParseBotRunOptions.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" || args[i] == "--tolerance") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return BadUsage(err, "report", args[i] + " needs a value after it");
            if (args[i] == "--out") {
                folder = args[++i];
            } else {
                // Text that is no number becomes -1 and fails the same range check as a number
                // below 0. The index has already moved on to the value, so the message quotes that
                // and not the option.
                const int points = ParseInt(args[++i]).value_or(-1);
                if (points < 0 || points > 50)
                    return BadUsage(err, "report",
                                    "--tolerance needs percentage points from 0 to 50, not '" + args[i] +
                                        "'");
                // Win rates are fractions, so 5 points become 0.05.
                tolerance = points / 100.0;
            }
            continue;
        }
        rest.push_back(args[i]);
    }
    BotRunOptions options{{}, kDefaultGames, kDefaultSeed};
    if (!ParseBotRunOptions(rest, "report", options, err)) return 2;
    if (folder.empty()) return BadUsage(err, "report", "--out DIR is required");
    std::error_code ec;
    // A folder that is already there is no error, so a report can be written over an earlier one.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        err << "report: cannot make " << folder.string() << ": " << ec.message() << '\n';
        return 2;
    }

    // The rows get their full number before the threads start: each call writes only its own
    // element, and the vector never grows while others hold references into it.
    std::vector<Row> rows(options.files.size());
    ForEachInParallel(static_cast<int>(rows.size()), [&](int i) {
        Row& row = rows[static_cast<std::size_t>(i)];
        row.path = options.files[static_cast<std::size_t>(i)];
        const auto read = ReadPlayableLevel(row.path);
        if (!read) {
            row.error = read.Error;
            return;
        }
        row.level = *read.Level;
        row.number = FileIndex(row.path, row.level) + 1;
        const LevelSimulator sim(row.level);
        const auto seed = static_cast<std::uint64_t>(options.seed);
        row.greedy = sim.Run(options.games, seed);
        row.random = sim.Run(options.games, seed, nullptr, LevelSimulator::Bot::Random);
        if (row.greedy.Games == 0) row.error = "no value pool: the level cannot be dealt";
    });
    int code = 0;
    std::vector<const Row*> good;
    for (const Row& row : rows) {
        if (row.error.empty()) {
            good.push_back(&row);
        } else {
            out << row.path << ": error: " << row.error << '\n';
            code = 1;
        }
    }
    // The pointers lead into rows, which must not change size from here on.
    std::sort(good.begin(), good.end(), [](const Row* a, const Row* b) { return a->number < b->number; });

    const std::filesystem::path csv = folder / "level-report.csv";
    {
        // The enclosing block closes the file, so the whole table is on disk before gnuplot reads
        // it.
        std::ofstream file(csv, std::ios::trunc);
        file << "level,tiles,values,layers,games,greedy_wins,greedy_win_pct,greedy_stars_per_game,"
                "greedy_stars_per_win,random_win_pct,random_stars_per_game,file\n";
        for (const Row* r : good)
            file << fmt::format("{},{},{},{},{},{},{:.1f},{:.2f},{:.2f},{:.1f},{:.2f},{}\n", r->number,
                                r->level.cardCount, r->level.difficult, r->level.layers.size(),
                                r->greedy.Games, r->greedy.Wins, 100.0 * r->greedy.WinRate(),
                                r->greedy.MeanStars, StarsPerWin(r->greedy), 100.0 * r->random.WinRate(),
                                r->random.MeanStars, std::filesystem::path(r->path).filename().string());
        if (!file) {
            err << "report: cannot write " << csv.string() << '\n';
            return 2;
        }
    }
    out << "report: " << good.size() << " levels, " << options.games << " deals each; table " << csv.string()
        << '\n';

    // The targets, each with the levels that miss it.
    struct Target {
        std::string name;
        std::vector<int> misses;
    };
    Target easy{fmt::format("levels 1-{} won by the greedy bot in at least {:.0f}% of deals", kEasyLevels,
                            100 * kEasyWinRate),
                {}};
    Target band{fmt::format("from level {} on between {:.0f}% and {:.0f}%", kBandFrom, 100 * kBandLow,
                            100 * kBandHigh),
                {}};
    Target floor{fmt::format("no level below {:.0f}%", 100 * kFloor), {}};
    Target someWin{"every level won on some deal", {}};
    Target random{fmt::format("from level {} on the random bot at least {:.0f} points below the greedy one",
                              kRandomWorseFrom, 100 * kRandomMargin),
                  {}};
    for (const Row* r : good) {
        const double g = r->greedy.WinRate();
        // The tolerance loosens each win-rate limit: with --tolerance 5 an easy level passes from
        // 90% instead of 95%, and the band below widens on both sides to 40% to 75%.
        if (r->number <= kEasyLevels && g < kEasyWinRate - tolerance) easy.misses.push_back(r->number);
        if (r->number >= kBandFrom && (g < kBandLow - tolerance || g > kBandHigh + tolerance))
            band.misses.push_back(r->number);
        if (g < kFloor - tolerance) floor.misses.push_back(r->number);
        // No tolerance here: a single win is enough, and only a level without one misses.
        if (r->greedy.Wins == 0) someWin.misses.push_back(r->number);
        // With a greedy rate of 0.60 the random bot may win up to 0.45 of its games, or 0.50 with
        // 5 points of tolerance.
        if (r->number >= kRandomWorseFrom && r->random.WinRate() > g - kRandomMargin + tolerance)
            random.misses.push_back(r->number);
    }
    for (const Target* t : {&easy, &band, &floor, &someWin, &random}) {
        std::string list;
        // At most 20 level numbers are listed; the dots after them tell that there are more.
        for (std::size_t i = 0; i < t->misses.size() && i < 20; ++i)
            list += fmt::format("{}{}", i ? " " : "", t->misses[i]);
        if (t->misses.size() > 20) list += " ...";
        out << fmt::format("target {}: {}{}\n", t->name, t->misses.empty() ? "met" : "MISSED by levels ",
                           list);
        if (!t->misses.empty()) code = 1;
    }

    // The chart, when gnuplot is there to draw it; the table stands without it.
    const std::filesystem::path png = folder / "level-report.png";
    const std::filesystem::path script = folder / "level-report.gp";
    {
        std::string text = GnuplotScript(csv, png);
        const auto at = text.find("DEALS");
        if (at != std::string::npos) text.replace(at, 5, std::to_string(options.games));
        std::ofstream(script, std::ios::trunc) << text;
    }
    // The shell's lookup fails when gnuplot is not installed. That leaves the exit code alone, as
    // the script and the table are written by then.
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) {
        out << "report: no gnuplot installed, so no chart\n";
    } else {
        const std::string command = "gnuplot '" + script.string() + "'";
        // The path stands in single quotes for the shell, and a quote inside it would end them
        // early, so such a path counts as a failure and the command is never run.
        if (script.string().find('\'') != std::string::npos || std::system(command.c_str()) != 0) {
            err << "report: gnuplot could not draw " << png.string() << '\n';
            // A 1 from a bad file or a missed target is kept; 2 is returned only when the chart is
            // the sole failure.
            code = code ? code : 2;
        } else {
            out << "report: chart " << png.string() << '\n';
        }
    }
    return code;
}

} // namespace pv::levels
