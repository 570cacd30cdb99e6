#pragma once
// The shipped game program in a real window: a private Xvfb display of its own, the game on it
// driven line by line through `--script -`, the way a tester at the keyboard would drive it.
//
//     WindowedGame game({.data = folder, .audioDriver = "disk", .audioFile = folder / "sound.raw"});
//     game.Ok("wait 3");
//     const nlohmann::json state = game.Json("dump -");
//     game.Quit();   // 0 when the game ended cleanly
//
// The display is found through Xvfb's -displayfd, so parallel tests never race for a number. The
// game's log (its stderr) goes to a file; a failed expectation names it.

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace pv::test {

struct WindowedGameOptions {
    std::filesystem::path data;        // the player's data folder; kept between runs
    std::string audioDriver = "dummy"; // SDL's output; "disk" writes the mixed sound to audioFile
    std::filesystem::path audioFile;
    std::string lang = "en_US.UTF-8";
    std::filesystem::path log; // the game's stderr; default: beside the data folder
};

class WindowedGame {
public:
    explicit WindowedGame(WindowedGameOptions options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // False when the display or the game could not be started (the reason is in Failure()).
    bool Started() const { return m_game > 0; }
    const std::string& Failure() const { return m_failure; }

    // One command; its one answer line ("ok", JSON or "error: ..."); empty when the game is gone.
    std::string Send(const std::string& line);
    // A command that must answer "ok" (a failed expectation otherwise).
    void Ok(const std::string& line);
    // A command that answers JSON (`dump -`, `audio`, `inspect PATH`, `stats`); null on an error.
    nlohmann::json Json(const std::string& line);
    // Sends `quit` and waits for the game: its exit code (-1 when it died or had to be killed).
    int Quit();

    const std::filesystem::path& LogFile() const { return m_log; }

private:
    bool StartDisplay();
    bool StartGame();
    void Stop(pid_t& pid);

    WindowedGameOptions m_options;
    std::filesystem::path m_log;
    std::string m_failure;
    std::string m_display;
    pid_t m_xvfb = -1;
    pid_t m_game = -1;
    int m_toGame = -1;
    int m_fromGame = -1;
    std::string m_pending; // read from the game past the last answer
};

} // namespace pv::test
