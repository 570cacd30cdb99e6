#pragma once
// Plays the real game through its stdin protocol the way a patient tester would: look (dump), pick
// an open tile, tap it, let the board settle, again, until the level is won or lost; then on to
// the next level or, for a long run, back into the game. It counts what happened and the most
// memory the game held.
//
//     AutoplayOptions options;  options.game = "build/dev/plumvale";  options.levels = 2;
//     const AutoplayResult result = Autoplayer(options).Run();
//     std::puts(result.Summary().c_str());   // exit with result.ExitCode()

#include "autoplay/GameProcess.h"
#include "autoplay/GameView.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pv::autoplay {

struct AutoplayOptions {
    std::filesystem::path game;    // the plumvale program
    std::filesystem::path dataDir; // the player's data; empty: a fresh folder, removed afterwards
    std::uint64_t seed = 1;
    std::filesystem::path screenshots; // empty: none, and the game keeps no pixels (--no-pixels)
    bool windowed = false;             // the game in a window rather than --headless
    int levels = 1;
    double minutes = 0; // more than 0: play on until this much game time has passed
    double timeoutSeconds = 90;
};

// The game's own account of its frames (its `stats` answer).
struct FrameFigures {
    std::uint64_t frames = 0;
    std::uint64_t drawn = 0;
    double p50Ms = 0, p99Ms = 0, maxMs = 0;
    std::uint64_t slowFrames = 0;
};

struct AutoplayResult {
    // Ok: every level played was won, or on a timed run, the game never refused a command.
    enum class Outcome { Ok, Lost, Failed };
    Outcome outcome = Outcome::Ok;
    int won = 0;
    int lost = 0;
    int taps = 0;
    double gameSeconds = 0; // counted from the waits the player sent; settling adds more
    std::optional<long> peakKiB;
    std::optional<FrameFigures> frames;
    std::string note;  // why the run stopped early, when it did for a reason worth saying
    std::string error; // a protocol error or the game's crash, when failed

    int ExitCode() const { return outcome == Outcome::Ok ? 0 : outcome == Outcome::Lost ? 1 : 2; }
    std::string Summary() const;
};

class Autoplayer {
public:
    // Game time between a tap and the settle after it: enough for the press to register.
    static constexpr double kTapPause = 0.25;
    // How long the player waits for a level to be dealt before it gives up, in game seconds.
    static constexpr double kDealLimit = 60;
    // The longest an advertisement may keep the player from the game, in game seconds.
    static constexpr double kAdvertisementLimit = 30;

    explicit Autoplayer(AutoplayOptions options);
    AutoplayResult Run();

private:
    enum class LevelEnd { Won, Lost, TimeUp };

    // Each answers false after setting m_result.error.
    bool Command(const std::string& command);
    bool Wait(double seconds);
    bool Look();           // into m_view
    void ReadFrameStats(); // into m_result.frames
    bool WaitForDeal();
    // An advertisement over the game is watched until its close button shows, then closed, as a
    // player would; false (with m_result.error) when it never lets go.
    bool SeeOffAdvertisement();
    // Plays the dealt level to its end; `advance`: look for the next-level button after a win.
    std::optional<LevelEnd> PlayLevel(bool withScreenshots, bool advance);
    bool Screenshot(const char* name);
    bool Fail(std::string error);
    bool TimeUp() const;

    AutoplayOptions m_options;
    GameProcess m_game;
    AutoplayResult m_result;
    GameView m_view; // the latest look at the game
};

} // namespace pv::autoplay
