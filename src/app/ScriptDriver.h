#pragma once
// The scripted QA driver: plays the game from a list of commands, one a line, the way a tester's
// finger and eyes would (taps go through the pointer router, so whatever lies on top takes them).
//
//     ScriptDriver driver([&] { return GameHost::Create(options); });
//     return driver.RunScript(file, std::cout, std::cerr);     // 0, or 2 naming the failing line
//
// Commands: wait SECONDS, settle, tap-tile GROUP X Y, tap PATH, back, screenshot FILE, dump FILE
// (or "-" for the output stream), set-pref KEY JSON, clock SECONDS, restart, quit, stats (the frame
// statistics of the process as JSON), audio (the sound players' state as JSON), inspect PATH (where
// a node is drawn in the window, with its texts and pictures, as JSON). Blank lines and lines
// starting with '#' are skipped.

#include "app/DriverHost.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class Node;

struct ScriptCommand {
    enum class Kind {
        Wait,
        Settle,
        TapTile,
        Tap,
        Drag,
        Back,
        Screenshot,
        Dump,
        SetPref,
        Clock,
        Restart,
        Quit,
        Stats,
        Audio,
        Inspect
    };
    Kind kind = Kind::Quit;
    double seconds = 0;   // wait
    int group = 0;        // tap-tile
    float x = 0, y = 0;   // tap-tile, in tile units; drag: the move, in canvas units
    std::string argument; // tap, drag, inspect: the node path; screenshot, dump: the file; set-pref: the key
    nlohmann::json value; // set-pref: a whole number (int), a number with a fraction (float) or a string
    std::int64_t clockSeconds = 0; // clock
};

// A parsed line: nothing to do (blank or comment), a command, or the reason it is not one.
struct ParsedLine {
    std::optional<ScriptCommand> command;
    std::string error; // set when the line is not a command
    bool Skipped() const { return !command && error.empty(); }
};

class ScriptDriver {
public:
    using HostFactory = std::function<std::unique_ptr<DriverHost>()>;

    static constexpr float kFrame = 1.0f / 60.0f;
    // Longest a single wait or settle may run, seconds of game time.
    static constexpr double kMaxWaitSeconds = 3600;
    static constexpr double kSettleLimitSeconds = 60;
    // The board and tray count as settled once nothing about them changed for this long: longer
    // than any pause between the steps of a flight, a merge chain or a deal.
    static constexpr double kQuietSeconds = 0.5;
    // The furthest `clock` moves the wall clock in one step: a hundred years.
    static constexpr std::int64_t kMaxClockStep = 100LL * 366 * 86400;

    static ParsedLine Parse(std::string_view line);

    // The factory makes the game at the first command and again on every restart.
    explicit ScriptDriver(HostFactory factory);
    // Takes the wall clock back to the system's.
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    struct Result {
        bool ok = true;
        std::string error;  // when not ok
        std::string output; // what `dump -` produced (one line of JSON)
        bool quit = false;
    };
    Result Execute(const ScriptCommand& command);

    // Runs every line (`dump -` writes to `out`); answers 0, or 2 after writing a message naming
    // the line to `errors`.
    int RunScript(std::istream& script, std::ostream& out, std::ostream& errors);
    // One command a line from `in`; after each exactly one line to `out`: "ok", the JSON of
    // `dump -`, or "error: MESSAGE". Answers 0 at quit or the end of the input.
    int RunInteractive(std::istream& in, std::ostream& out);

    // The state of the game as the dump command writes it.
    nlohmann::json Dump();

    DriverHost* Host() const { return m_host.get(); }

private:
    bool EnsureHost(std::string& error);
    bool Settle(std::string& error);
    bool TapTile(const ScriptCommand& command, std::string& error);
    bool TapNode(const std::string& path, std::string& error);
    // A quick swipe from the node's centre by (x, y) over a few frames, so a scroll view glides on.
    bool DragNode(const ScriptCommand& command, std::string& error);
    // The node at `path` in the scene or among the kept objects, else null with the reason in `error`.
    Node* FindNode(const std::string& path, std::string& error);
    // The node at `path` when it is showing, else null with the reason in `error`.
    Node* ShowingNode(const std::string& path, std::string& error);
    static bool SetPref(const std::string& key, const nlohmann::json& value, std::string& error);
    // The music player's and the effect players' state, the two switches and the latest effects.
    static nlohmann::json AudioState();
    // The window pixels the node at `path` and its showing parts are drawn over, with their texts and
    // pictures; null with the reason in `error` when there is no such node.
    nlohmann::json Inspect(const std::string& path, std::string& error);

    HostFactory m_factory;
    std::unique_ptr<DriverHost> m_host;
    // What `clock` has added to the wall clock in this run; given back when the driver goes.
    std::int64_t m_clockOffset = 0;
};

} // namespace pv
