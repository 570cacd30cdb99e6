#include "autoplay/Autoplayer.h"

#include "autoplay/TileChooser.h"
#include "engine/base/Log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace pv::autoplay {
namespace {

const Logger kLog{"Autoplayer"};

// Looks between taps the player tolerates without progress (nothing open, a tap that took
// nothing) before it calls the game stuck: a few seconds of game time.
constexpr int kIdleLimit = 20;
// After a level ends: time for the completion screen to come up, then how long to look for its
// next-level button.
constexpr double kCompletionPause = 1.0;
constexpr double kButtonLimit = 2.0;

bool HasSpace(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// A folder of our own under the system's temporary folder, or empty.
std::filesystem::path FreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plumvale-autoplay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

} // namespace

std::string AutoplayResult::Summary() const {
    std::string memory = "unknown";
    if (peakKiB) memory = fmt::format("{:.1f} MiB ({} kB)", static_cast<double>(*peakKiB) / 1024.0, *peakKiB);
    std::string line =
        fmt::format("plumvale-autoplay: {} won, {} lost, {} taps, {:.1f} s of game time waited, "
                    "game peak RSS {}",
                    won, lost, taps, gameSeconds, memory);
    if (frames)
        line += fmt::format("; game frames {}, drawn {}, frame p50 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms, "
                            "over 16.7 ms {}",
                            frames->frames, frames->drawn, frames->p50Ms, frames->p99Ms, frames->maxMs,
                            frames->slowFrames);
    if (!note.empty()) line += "; " + note;
    if (!error.empty()) line += "; error: " + error;
    return line;
}

Autoplayer::Autoplayer(AutoplayOptions options)
    : m_options(std::move(options)), m_game(m_options.timeoutSeconds) {}

bool Autoplayer::Fail(std::string error) {
    kLog.Error("{}", error);
    m_result.error = std::move(error);
    m_result.outcome = AutoplayResult::Outcome::Failed;
    return false;
}

bool Autoplayer::Command(const std::string& command) {
    std::string error;
    const auto answer = m_game.Ask(command, error);
    if (!answer) return Fail(fmt::format("{}: {}", command, error));
    if (*answer != "ok") return Fail(fmt::format("{}: the game answered '{}'", command, *answer));
    return true;
}

bool Autoplayer::Wait(double seconds) {
    if (!Command(fmt::format("wait {}", seconds))) return false;
    m_result.gameSeconds += seconds;
    return true;
}

void Autoplayer::ReadFrameStats() {
    std::string error;
    const auto answer = m_game.Ask("stats", error);
    if (!answer) return; // an older game without the command: the summary goes without
    const nlohmann::json j = nlohmann::json::parse(*answer, nullptr, false);
    if (!j.is_object()) return;
    // A figure of another type throws from value(); such an answer is no figures at all.
    try {
        FrameFigures f;
        f.frames = j.value("frames", std::uint64_t{0});
        f.drawn = j.value("drawn", std::uint64_t{0});
        f.p50Ms = j.value("p50Ms", 0.0);
        f.p99Ms = j.value("p99Ms", 0.0);
        f.maxMs = j.value("maxMs", 0.0);
        f.slowFrames = j.value("slowFrames", std::uint64_t{0});
        m_result.frames = f;
    } catch (const nlohmann::json::exception&) {
    }
}

bool Autoplayer::Look() {
    std::string error;
    const auto answer = m_game.Ask("dump -", error);
    if (!answer) return Fail(fmt::format("dump -: {}", error));
    auto view = GameView::Parse(*answer, error);
    if (!view) return Fail(fmt::format("dump -: {}", error));
    m_view = std::move(*view);
    return true;
}

bool Autoplayer::Screenshot(const char* name) {
    return Command("screenshot " + (m_options.screenshots / name).string());
}

bool Autoplayer::TimeUp() const {
    return m_options.minutes > 0 && m_result.gameSeconds >= m_options.minutes * 60;
}

bool Autoplayer::SeeOffAdvertisement() {
    for (double waited = 0; waited < kAdvertisementLimit; waited += kTapPause) {
        if (!m_view.ButtonEndingIn("HouseAd/Creative")) return true;
        if (const auto close = m_view.ButtonEndingIn("HouseAd/Close")) {
            if (!Command("tap " + *close)) return false;
        }
        if (!Wait(kTapPause) || !Look()) return false;
    }
    return Fail(fmt::format("an advertisement stayed on screen for {} s of game time", kAdvertisementLimit));
}

bool Autoplayer::WaitForDeal() {
    // The loading screen, the switch to the game scene and the layers flying in. The game stands
    // still under an advertisement, so one shown as the level loads is seen off first.
    for (double waited = 0; waited < kDealLimit; waited += kTapPause) {
        if (!Command("settle") || !Look() || !SeeOffAdvertisement()) return false;
        if (m_view.Dealt() && !m_view.Over()) return true;
        if (!Wait(kTapPause)) return false;
    }
    return Fail(fmt::format("no level was dealt within {} s of game time (scene '{}', {} tiles)", kDealLimit,
                            m_view.Scene, m_view.Tiles.size()));
}

std::optional<Autoplayer::LevelEnd> Autoplayer::PlayLevel(bool withScreenshots, bool advance) {
    const std::size_t dealt = m_view.Tiles.size();
    if (withScreenshots && !Screenshot("start.png")) return std::nullopt;
    bool midShot = !withScreenshots;
    int idle = 0;
    while (!m_view.Over()) {
        if (TimeUp()) return LevelEnd::TimeUp;
        if (!SeeOffAdvertisement()) return std::nullopt;
        if (idle > kIdleLimit) {
            Fail(m_view.Tiles.empty()
                     ? std::string("the board is empty but the level did not end")
                     : fmt::format(
                           "no tile could be taken for {} looks ({} tiles left, tray [{}], windows [{}])",
                           kIdleLimit, m_view.Tiles.size(), fmt::join(m_view.Tray, " "),
                           fmt::join(m_view.Windows, " ")));
            return std::nullopt;
        }
        const auto pick = TileChooser::Choose(m_view);
        if (!pick) {
            // Nothing open: the board is still moving, or it is empty and the win is on its way.
            ++idle;
            if (!Wait(kTapPause) || !Command("settle") || !Look()) return std::nullopt;
            continue;
        }
        const BoardTile tile = m_view.Tiles[*pick];
        const std::size_t before = m_view.Tiles.size();
        if (!Command(fmt::format("tap-tile {} {} {}", tile.Group, tile.X, tile.Y))) return std::nullopt;
        ++m_result.taps;
        if (!Wait(kTapPause) || !Command("settle") || !Look()) return std::nullopt;
        if (m_view.Tiles.size() < before) {
            idle = 0;
        } else {
            // The tap went nowhere: most likely a window lies over the board, which the back key
            // closes as a player's would.
            ++idle;
            if (!m_view.Windows.empty() &&
                (!Command("back") || !Wait(kTapPause) || !Command("settle") || !Look()))
                return std::nullopt;
        }
        if (!midShot && m_view.Tiles.size() * 2 <= dealt) {
            if (!Screenshot("mid.png")) return std::nullopt;
            midShot = true;
        }
    }

    const bool won = m_view.Tiles.empty();
    if (!Wait(kCompletionPause) || !Command("settle") || !Look()) return std::nullopt;
    for (double waited = 0; won && advance && waited < kButtonLimit && !m_view.ButtonEndingIn("NextLevel");
         waited += kTapPause)
        if (!Wait(kTapPause) || !Look()) return std::nullopt;
    if (withScreenshots && !Screenshot("end.png")) return std::nullopt;
    return won ? LevelEnd::Won : LevelEnd::Lost;
}

AutoplayResult Autoplayer::Run() {
    m_result = AutoplayResult{};
    std::filesystem::path dataDir = m_options.dataDir;
    const bool ownData = dataDir.empty();
    std::error_code ec;
    if (ownData && (dataDir = FreshFolder()).empty()) {
        Fail("cannot make a temporary data folder");
        return m_result;
    }
    if (!m_options.screenshots.empty()) {
        m_options.screenshots = std::filesystem::absolute(m_options.screenshots, ec);
        // The protocol splits commands at white space, so a picture's path cannot hold any.
        if (ec || HasSpace(m_options.screenshots.string())) {
            Fail(fmt::format("the screenshot folder '{}' must be a path without spaces",
                             m_options.screenshots.string()));
            return m_result;
        }
        std::filesystem::create_directories(m_options.screenshots, ec);
        if (ec) {
            Fail(fmt::format("cannot make the screenshot folder '{}': {}", m_options.screenshots.string(),
                             ec.message()));
            return m_result;
        }
    }

    std::string error;
    std::vector<std::string> argv{m_options.game.string(),
                                  "--data-dir",
                                  dataDir.string(),
                                  "--seed",
                                  std::to_string(m_options.seed),
                                  "--script",
                                  "-"};
    if (!m_options.windowed) argv.insert(argv.begin() + 1, "--headless");
    // A headless play that takes no pictures needs no pixels: the game keeps only the pictures' sizes.
    if (!m_options.windowed && m_options.screenshots.empty()) argv.push_back("--no-pixels");
    if (!m_game.Start(argv, error)) {
        Fail(error);
    } else {
        const bool timed = m_options.minutes > 0;
        for (int played = 0; timed || played < m_options.levels; ++played) {
            if (!WaitForDeal()) break;
            const int level = m_view.Level;
            const bool advance = timed || played + 1 < m_options.levels;
            const auto end = PlayLevel(played == 0 && !m_options.screenshots.empty(), advance);
            if (!end || *end == LevelEnd::TimeUp) break;
            const bool won = *end == LevelEnd::Won;
            ++(won ? m_result.won : m_result.lost);
            kLog.Debug("level {} {} after {} taps in all", level, won ? "won" : "lost", m_result.taps);
            if (!timed && !won) {
                m_result.outcome = AutoplayResult::Outcome::Lost;
                m_result.note = fmt::format("lost level {}", level);
                break;
            }
            if (!advance || TimeUp()) break;
            if (const auto next = m_view.ButtonEndingIn("NextLevel"); won && next) {
                if (!Command("tap " + *next)) break;
            } else if (timed) {
                // A lost level, or no way on from the completion screen: start the game again,
                // which deals the level the player stands at.
                if (!Command("restart")) break;
            } else {
                m_result.note =
                    fmt::format("won level {}, but the completion screen shows no NextLevel button: "
                                "stopped after {} of {} levels",
                                level, played + 1, m_options.levels);
                break;
            }
        }
        m_result.peakKiB = m_game.PeakResidentKiB();
        if (m_result.outcome != AutoplayResult::Outcome::Failed) ReadFrameStats();
        // After a failure the game may hang or be gone; the process is ended when m_game goes.
        if (m_result.outcome != AutoplayResult::Outcome::Failed && !m_game.Finish(error)) Fail(error);
    }
    if (ownData) std::filesystem::remove_all(dataDir, ec);
    return m_result;
}

} // namespace pv::autoplay
