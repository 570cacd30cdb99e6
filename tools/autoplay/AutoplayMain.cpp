// plumvale-autoplay: plays the real game headless through its stdin protocol, level after level,
// for a smoke test, pictures of a play or a long memory run:
//
//     plumvale-autoplay [--game PATH] [--data-dir DIR] [--seed N] [--screenshots DIR]
//                       [--levels N | --minutes M] [--timeout SECONDS] [--windowed]
//
// One summary line on stdout. Exit codes: 0 every level played was won (a timed run: the game
// never refused a command), 1 a level was lost, 2 bad usage, a protocol error, a hang or a crash.

#include "autoplay/Autoplayer.h"
#include "engine/base/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

using namespace pv::autoplay;

const pv::Logger kLog{"plumvale-autoplay"};

constexpr const char* kUsage =
    "usage: plumvale-autoplay [--game PATH] [--data-dir DIR] [--seed N] [--screenshots DIR]\n"
    "                         [--levels N | --minutes M] [--timeout SECONDS] [--windowed]\n"
    "  --game PATH        the plumvale program (default: the one next to this tool)\n"
    "  --data-dir DIR     the player's data folder (default: a fresh one, removed afterwards)\n"
    "  --seed N           the game's random seed (default 1)\n"
    "  --screenshots DIR  start.png, mid.png and end.png of the first level played\n"
    "  --levels N         play N levels in a row, on through the next-level button (default 1)\n"
    "  --minutes M        play on, retrying and advancing, for M minutes of game time\n"
    "  --timeout SECONDS  longest wait for one answer of the game (default 90)\n"
    "  --windowed         play in a window (on the display, or xvfb-run's) instead of headless, so\n"
    "                     the frame figures are those of the window's renderer\n";

std::optional<double> Number(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int Usage(const std::string& problem) {
    kLog.Error("{}", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

std::filesystem::path NextToThisProgram(const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

// Pipes made later must never land on 0, 1 or 2, or handing them to the game would go wrong.
void KeepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

} // namespace

int main(int argc, char** argv) {
    KeepStandardStreamsOpen();
    // A game that dies mid-command must show up as an answer we failed to send, not kill us.
    ::signal(SIGPIPE, SIG_IGN);

    AutoplayOptions options;
    options.game = NextToThisProgram("plumvale");
    bool levelsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--windowed") {
            options.windowed = true;
            continue;
        }
        if (i + 1 >= argc) return Usage(fmt::format("'{}' needs a value, or is not an option", arg));
        const std::string_view value = argv[++i];
        const auto number = Number(value);
        if (arg == "--game") {
            options.game = std::string(value);
        } else if (arg == "--data-dir") {
            options.dataDir = std::string(value);
        } else if (arg == "--screenshots") {
            options.screenshots = std::string(value);
        } else if (arg == "--seed") {
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), options.seed);
            if (ec != std::errc() || end != value.data() + value.size())
                return Usage(fmt::format("--seed needs a whole number, not '{}'", value));
        } else if (arg == "--levels") {
            if (!number || *number < 1 || *number > 10000 || *number != std::floor(*number))
                return Usage(fmt::format("--levels needs a number from 1 to 10000, not '{}'", value));
            options.levels = static_cast<int>(*number);
            levelsGiven = true;
        } else if (arg == "--minutes") {
            if (!number || *number <= 0 || *number > 24 * 60)
                return Usage(fmt::format("--minutes needs a number above 0 and up to 1440, not '{}'", value));
            options.minutes = *number;
        } else if (arg == "--timeout") {
            if (!number || *number < 1 || *number > 3600)
                return Usage(fmt::format("--timeout needs seconds from 1 to 3600, not '{}'", value));
            options.timeoutSeconds = *number;
        } else {
            return Usage(fmt::format("unknown option '{}'", arg));
        }
    }
    if (levelsGiven && options.minutes > 0) return Usage("--levels and --minutes do not go together");

    const AutoplayResult result = Autoplayer(options).Run();
    std::printf("%s\n", result.Summary().c_str());
    return result.ExitCode();
}
