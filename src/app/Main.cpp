// The game program: reads the command line and hands the run to the composition root (a desktop
// window, or offscreen software rendering without display and sound): the game itself, the
// toolkit demo, or a QA script played against the game.

#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "backends/sdl/SdlMemory.h"
#include "engine/base/DataFolder.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/FrameStats.h"

#include <SDL.h>
#include <fmt/format.h>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#ifndef PV_RESOURCE_DIR
// Used when the build defines no folder; being relative, it is looked up from the working
// directory.
#define PV_RESOURCE_DIR "assets"
#endif
#ifndef PV_GENERATED_RESOURCE_DIR
#define PV_GENERATED_RESOURCE_DIR "resources"
#endif

namespace {

using namespace pv;

const Logger log{"Plumvale"};

constexpr const char* kUsage = R"(usage: plumvale [options]
  --headless          draw offscreen with the software renderer (no display or sound needed)
  --frames N          run N frames, then exit (headless default: 180, about 3 s)
  --screenshot FILE   write the last frame to FILE as a PNG picture
  --seed N            seed the random source; runs with the same seed and the same input deal
                      the same tiles and show the same frames
  --data-dir DIR      keep the player's data in DIR (default $XDG_DATA_HOME/plumvale; with
                      --headless a fresh temporary folder, removed at exit, so a headless try
                      never touches the player's own data)
  --size WxH          window or offscreen size in points (default 540x960)
  --demo              show the interface toolkit demo instead of the game
  --services FILE     read the services file FILE instead of the bundled config/services.json
  --ads always|never  every advertisement load fills, or none does (overrides the services file)
  --script FILE       play the commands in FILE (one a line; "-": read them from stdin and answer
                      each with one line on stdout), then exit; see README.md for the commands
  --no-pixels         with --headless: keep no pixels of pictures or frames, only their sizes (a
                      long run that takes no pictures; the screenshot command then fails)
  --stats             at exit, print the frames run and drawn, the main thread's work per frame
                      (p50, p99, max, frames over 16.7 ms) and the peak RSS (on stderr with --script -)
  --help              show this and exit
)";

struct Options {
    bool headless = false;
    // Unset is different from any number given: Run then picks the count by mode, while --frames 0
    // is refused in Parse.
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> dataDir;
    int width = 540, height = 960;
    bool help = false;
    bool demo = false;
    bool stats = false;
    bool noPixels = false;
    std::string script;
    std::string services;
    // Unset leaves the fill of the services file in force.
    std::optional<double> adsFill;
};

// The whole text must be one number: from_chars stops at the first character that is no digit, so
// "12x" leaves end short of the text and fails, and a value too big for 64 bits sets ec. After
// "12x" out already holds 12, so use it only when the answer is true.
bool ParseNumber(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Writes w and h only once both numbers have passed, so a refused size leaves the defaults alone.
// "540x960" splits at the first x into 540 and 960; "540x960x2" fails because "960x2" is not a
// number.
bool ParseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    std::uint64_t a = 0, b = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), a) ||
        !ParseNumber(text.substr(x + 1), b))
        return false;
    // This range also makes the casts to int below lossless.
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Answers an error text, empty when the arguments are good.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        // Splits "--frames=60" into the option "--frames" and the value "60". Only the first
        // equals sign counts, so a file name after it may hold more of them.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        // Gives the option its value: the text after the equals sign if there was one, else the
        // next argument. Advancing i uses that argument up, so the loop does not read it again as
        // an option. False means the command line ended first.
        auto value = [&](std::string_view& out) {
            if (inlineValue) return out = *inlineValue, true;
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument further along still ends in an error
            // instead of the help text.
            o.help = true;
        } else if (arg == "--headless" && !inlineValue) {
            // The plain switches match only without an inline value, so "--headless=1" falls
            // through to the unknown option error.
            o.headless = true;
        } else if (arg == "--demo" && !inlineValue) {
            o.demo = true;
        } else if (arg == "--stats" && !inlineValue) {
            o.stats = true;
        } else if (arg == "--no-pixels" && !inlineValue) {
            o.noPixels = true;
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) return "--script needs a file name, or - for stdin";
            o.script = std::string(v);
        } else if (arg == "--services") {
            if (!value(v) || v.empty()) return "--services needs a file name";
            o.services = std::string(v);
        } else if (arg == "--ads") {
            if (!value(v) || (v != "always" && v != "never")) return "--ads needs always or never";
            o.adsFill = v == "always" ? 1.0 : 0.0;
        } else if (arg == "--frames") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n == 0)
                return "--frames needs a number of frames (1 or more)";
            o.frames = n;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a file name";
            o.screenshot = std::string(v);
        } else if (arg == "--seed") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseNumber(v, n)) return "--seed needs a whole number";
            o.seed = n;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return "--data-dir needs a folder";
            o.dataDir = std::string(v);
        } else if (arg == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height))
                return "--size needs WIDTHxHEIGHT, each 64 to 8192";
        } else {
            return fmt::format("unknown option '{}'", std::string(arg));
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (o.noPixels && !o.headless) return "--no-pixels goes with --headless";
    return {};
}

std::vector<std::filesystem::path> ResourceRoots() {
    // Next to the program when it is installed; else the build tree's generated pictures and
    // sounds over the source tree's content.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path installed = std::filesystem::path(base) / "assets";
        // SDL allocated the string and leaves freeing it to the caller; the path above already
        // holds its own copy.
        SDL_free(base);
        std::error_code ec;
        // With the error code overload a folder that cannot be examined counts as absent instead
        // of throwing.
        if (std::filesystem::is_directory(installed, ec)) return {installed};
    }
    // The generated folder goes first because the first match wins.
    return {PV_GENERATED_RESOURCE_DIR, PV_RESOURCE_DIR};
}

int RunScript(const Options& options, const GameHostOptions& hostOptions) {
    // The factory keeps its own copy of the options, so every host the driver asks for starts with
    // the same settings and data folder. It answers null when Create fails.
    ScriptDriver driver(
        [hostOptions]() -> std::unique_ptr<DriverHost> { return GameHost::Create(hostOptions); });
    if (options.script == "-") return driver.RunInteractive(std::cin, std::cout);
    std::ifstream file(options.script);
    if (!file) {
        std::fprintf(stderr, "plumvale: cannot read the script %s\n", options.script.c_str());
        return 2;
    }
    return driver.RunScript(file, std::cout, std::cerr);
}

// A fresh private folder under $TMPDIR (else /tmp) for a headless run that names none, removed
// with everything in it when the run ends: a headless try must not spend the player's first
// launch or leave a half-played level in their data.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp needs the six X at the end and overwrites them in place, which is why the
        // pattern is a writable string. An empty TMPDIR is treated like an unset one.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plumvale-XXXXXX";
        // On failure the path stays empty, which Run checks for and which tells the destructor
        // that there is nothing to remove.
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~ScratchDataFolder() {
        // Collecting the error here keeps remove_all from throwing out of a destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the folder while the other object still names it.
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

int Run(const Options& options) {
    // Declared before the host and so destroyed after it: the folder goes away only once the host
    // has been torn down. It stays unset when the run has a window or names its own folder.
    std::optional<ScratchDataFolder> scratch;
    std::optional<std::string> dataDir = options.dataDir;
    if (options.headless && !dataDir) {
        scratch.emplace();
        if (scratch->Path().empty()) {
            std::fprintf(stderr, "plumvale: cannot make a temporary data folder; name one with --data-dir\n");
            return 1;
        }
        dataDir = scratch->Path();
        log.Debug("headless run keeps its data in {} until it ends", *dataDir);
    }
    const DataFolderResult data = DataFolder::Resolve(dataDir);
    if (!data) return 1; // the data folder said why
    // Seeded before any host exists, so whatever the game draws while starting up already follows
    // --seed.
    Random::Shared().Seed(options.seed ? *options.seed : std::random_device{}());

    GameHostOptions hostOptions;
    hostOptions.headless = options.headless;
    hostOptions.width = options.width;
    hostOptions.height = options.height;
    hostOptions.dataFolder = data.Path;
    hostOptions.resourceRoots = ResourceRoots();
    hostOptions.demo = options.demo;
    hostOptions.servicesFile = options.services;
    hostOptions.adsFill = options.adsFill;
    hostOptions.noPixels = options.noPixels;
    if (!options.script.empty()) {
        // Without a display nobody sees the frames in between; a script played in a window keeps
        // drawing all of them.
        hostOptions.drawOnDemand = options.headless;
        hostOptions.awaitLoads = true;
        // The script path ends here, so --frames and --screenshot play no part in it.
        return RunScript(options, hostOptions);
    }

    auto host = GameHost::Create(hostOptions);
    if (!host) return 1; // the host said why

    // A given count wins in both modes. Without one a headless run takes 180 frames, and a window
    // passes 0, since it has no fixed length.
    const std::uint64_t frames = options.frames ? *options.frames : options.headless ? 180 : 0;
    // The last frame is kept only when a screenshot will be taken from it below.
    const GameHost::RunResult run = host->Run(frames, !options.screenshot.empty());

    bool ok = true;
    if (!options.screenshot.empty()) {
        std::string error;
        ok = host->Screenshot(options.screenshot, error);
        if (!ok) std::fprintf(stderr, "plumvale: %s\n", error.c_str());
    }

    // Names the picture only if it was written; after a failed screenshot the summary still
    // appears, but the exit code is 1.
    const std::string summary =
        fmt::format("{} frames ({:.2f} s of game time) at {} in {:.2f} s; median frame {:.2f} ms{}",
                    run.frames, run.gameSeconds, host->Describe(), run.wallSeconds, run.medianFrameMs,
                    ok && !options.screenshot.empty() ? "; screenshot " + options.screenshot : std::string());
    if (options.headless)
        std::printf("plumvale: %s\n", summary.c_str());
    else
        log.Debug("{}", summary);
    return ok ? 0 : 1;
}

long PeakRssKiB() {
    rusage usage{};
    // A failed query reports 0 instead of stopping the statistics.
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0; // KiB on Linux
}

void PrintStats(const Options& options) {
    // With the stdin protocol stdout carries answers only.
    std::FILE* out = options.script == "-" ? stderr : stdout;
    // Run has returned by now and its host is gone, so the figures come from the process-wide
    // FrameStats.
    std::fprintf(out, "plumvale: stats: %s, stats %.1f ms after main\n",
                 DescribeFrameStats(FrameStats::Process().Summary(), PeakRssKiB()).c_str(),
                 FrameStats::Process().SinceStartMs());
}

} // namespace

int main(int argc, char** argv) {
    // Comes first because the "after main" time in the statistics is counted from this mark.
    FrameStats::Process().MarkStart();
    SdlMemory::Install();
#ifdef __GLIBC__
    // Decoded pictures are big and short-lived, and many are decoded on the loader's thread: a fixed
    // threshold keeps every such block in its own mapping, handed back when freed, instead of glibc
    // raising the threshold after the first one and keeping the freed blocks in its arenas.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    Options options;
    const std::string error = Parse(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "plumvale: %s\n%s", error.c_str(), kUsage);
        // 2 stands for a command line or script file that cannot be used, 1 for a run that could
        // not start or save its screenshot.
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const int code = Run(options);
    if (options.stats) PrintStats(options);
    // Run's locals, the host among them, are destroyed by now, so SDL shuts down after its users.
    SDL_Quit();
    return code;
}
