/*
 * Reads commands as lines of text and plays them against a game it starts itself. RunScript and
 * RunInteractive hand each line to Parse, which only checks and converts it, and pass a good
 * command on to Execute. Execute makes the game through the factory when there is none, then ticks
 * the engine, sends pointer input or reads state out as JSON. The helpers behind it use the host
 * unchecked, so EnsureHost has to succeed first, while board, tray, windows and audio are reached
 * through their singletons. The clock offset is kept in the driver, so it outlives a restart of
 * the game.
 */
#include "app/ScriptDriver.h"

#include "engine/scene/FrameStats.h"

#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "audio/SettingModule.h"
#include "backends/headless/ScriptedPointer.h"
#include "backends/sdl/SdlAudioDevice.h"
#include "core/Card.h"
#include "core/CardController.h"
#include "core/CardGroup.h"
#include "core/GameController.h"
#include "core/MergeController.h"
#include "economy/PlayerDataModule.h"
#include "economy/PlayerPrefsUtil.h"
#include "engine/base/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FrameStats.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "services/AdsWrapper.h"
#include "services/AnalyticsManager.h"
#include "services/TimeUtil.h"
#include "shell/MessagePanel.h"
#include "ui/UIBase.h"
#include "ui/UIManager.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <tuple>

namespace pv {
namespace {

const Logger kLog{"ScriptDriver"};
// How many of the latest analytics events a dump lists.
constexpr std::size_t kDumpedEvents = 50;

// Splits on any run of whitespace, so a blank line gives no words, and the '\r' that getline
// leaves on a line ending in CRLF is dropped too.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        // The cast matters for bytes above 127, as in UTF-8 text: isspace is undefined for a
        // negative char.
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // Trailing whitespace brings i to the end with nothing after start, and this test keeps
        // that from becoming an empty word.
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

// Accepts the text only if all of it is one finite number: "1.5" passes, while "1.5s" leaves end
// short of the last character and is refused.
std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtod sets errno on a range error but never clears it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // "inf" and "nan" are valid input to strtod, so they need the isfinite test; 1e999 is caught
    // by errno.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Judges the value and not the spelling, so "3" and "3.0" both give 3 while "2.5" and "-1" give
// nothing. The range is checked before the cast, which keeps the conversion to int defined.
std::optional<int> WholeNumber(const std::string& text) {
    const auto value = Number(text);
    if (!value || *value != std::floor(*value) || *value < 0 || *value > 1000) return std::nullopt;
    return static_cast<int>(*value);
}

// The switch has no default, which lets a compiler warn when a new state is added; a value that
// matches no case is reported as "Ready".
const char* StateName(GameState state) {
    switch (state) {
    case GameState::Ready:
        return "Ready";
    case GameState::Start:
        return "Start";
    case GameState::GameOver:
        return "GameOver";
    }
    return "Ready";
}

const char* TileStateName(CardState state) {
    switch (state) {
    case CardState::Born:
        return "Born";
    case CardState::Active:
        return "Active";
    case CardState::Shuffle:
        return "Shuffle";
    case CardState::MoveToMerge:
        return "MoveToMerge";
    }
    return "Born";
}

// The path of a node from the top of its scene, as `tap` takes it.
std::string PathOf(const Node* node) {
    // Parents can only be walked upwards, so the chain is gathered leaf first and then read
    // backwards.
    std::vector<const Node*> chain;
    for (const Node* n = node; n; n = n->Parent())
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // No separator is added while the path is still empty, so a top node without a name leaves
        // no leading slash.
        if (!path.empty()) path += '/';
        path += (*it)->Name();
    }
    return path;
}

// Keeps the order of the references and drops those that no longer lead to a card. The pointers
// are plain ones, so use them before the next tick and do not store them.
std::vector<Card*> Tiles(const std::vector<ComponentRef<Card>>& refs) {
    std::vector<Card*> tiles;
    for (const auto& ref : refs)
        if (Card* card = ref.Get()) tiles.push_back(card);
    return tiles;
}

// Everything about the board and the tray a player could see change, in one comparable value.
using Look = std::vector<std::tuple<std::int32_t, std::int32_t, int, bool, bool, float, float, float, float>>;

// The first field says where a row comes from: a board tile carries its GroupIndex, a tray tile
// -1, the card being removed from the tray -2 and the game itself -3. Two looks are compared row
// by row in order, so a tile that changes its place in a list counts as a change as well.
Look LookOfBoardAndTray() {
    Look look;
    auto add = [&look](const Card* card, std::int32_t where) {
        const Node* node = card->GetNode();
        const Vec3 p = node->WorldPosition();
        look.emplace_back(where, card->Value, static_cast<int>(card->State()), card->IsCover,
                          node->ActiveInHierarchy(), p.x, p.y, node->localScale.x, node->localScale.y);
    };
    if (const CardController* board = CardController::Instance())
        for (const auto& group : board->CardGroupList)
            if (const CardGroup* g = group.Get())
                for (const Card* card : Tiles(g->GetCardList()))
                    add(card, card->GroupIndex);
    if (const MergeController* tray = MergeController::Instance()) {
        for (const Card* card : Tiles(tray->CardList))
            add(card, -1);
        if (const Card* sliding = tray->CurRemoveCard.Get()) add(sliding, -2);
    }
    // The score and the game state borrow the value and state fields of a tile row, so a change in
    // either also keeps Settle waiting.
    if (const GameController* game = GameController::Instance())
        look.emplace_back(-3, game->Score, static_cast<int>(game->CurState()), false, false, 0.f, 0.f, 0.f,
                          0.f);
    return look;
}

// Catches board tiles that are being dealt or shuffled but happen to stand still between two
// frames, which comparing looks would miss. Negative places are skipped, above all the -3 row,
// whose state field holds a GameState that must not be read as a CardState.
bool Moving(const Look& look) {
    return std::any_of(look.begin(), look.end(), [](const auto& entry) {
        const int state = std::get<2>(entry);
        return std::get<0>(entry) >= 0 &&
               (state == static_cast<int>(CardState::Born) || state == static_cast<int>(CardState::Shuffle));
    });
}

// Where a node shows in the window, in window points (origin top-left, y down): what a page or a
// finger outside the game needs to touch it.
nlohmann::json ScreenRect(const Node* node) {
    const Rect local = node->LocalRect();
    // The box starts inside out, so the first corner sets both ends. All four corners are taken
    // because turning the node or flipping y can swap which one is lowest: corners at (10, 40) and
    // (30, 20) still give x 10, y 20, w 20, h 20.
    Vec2 low{INFINITY, INFINITY}, high{-INFINITY, -INFINITY};
    for (const Vec2 corner :
         {local.Min(), local.Max(), Vec2{local.x, local.Max().y}, Vec2{local.Max().x, local.y}}) {
        const Vec2 at = Canvas::WorldToScreen(node->LocalToWorld(corner));
        low = {std::min(low.x, at.x), std::min(low.y, at.y)};
        high = {std::max(high.x, at.x), std::max(high.y, at.y)};
    }
    return {{"x", low.x}, {"y", low.y}, {"w", high.x - low.x}, {"h", high.y - low.y}};
}

} // namespace

// Works on the text alone and needs no running game. The result holds a command, an error, or
// neither for a line to skip; it never holds both, since the command is set only at the very end.
ParsedLine ScriptDriver::Parse(std::string_view line) {
    ParsedLine parsed;
    const std::vector<std::string> words = Words(line);
    // The '#' counts only at the start of the first word; after a command it is an ordinary
    // argument and upsets the argument count.
    if (words.empty() || words.front().front() == '#') return parsed;
    const std::string& name = words.front();
    const std::size_t args = words.size() - 1;
    // Stores the message and hands back a copy of the result, so a branch can refuse the line in
    // one return statement.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    // Counts the words after the command name. Arguments are single words here, so a node path or
    // file name with a space in it is refused as one argument too many.
    auto expect = [&](std::size_t count, const char* usage) -> bool {
        if (args == count) return true;
        parsed.error = fmt::format("'{}' takes {}", name, usage);
        return false;
    };

    ScriptCommand c;
    using Kind = ScriptCommand::Kind;
    if (name == "wait") {
        if (!expect(1, "one number of seconds")) return parsed;
        const auto seconds = Number(words[1]);
        // The upper limit also bounds the loop in Execute: 3600 seconds come to 216000 frames.
        if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds)
            return fail(
                fmt::format("'wait' needs seconds from 0 to {}, not '{}'", kMaxWaitSeconds, words[1]));
        c.kind = Kind::Wait;
        c.seconds = *seconds;
    } else if (name == "settle" || name == "back" || name == "restart" || name == "quit" || name == "stats" ||
               name == "audio") {
        if (!expect(0, "no arguments")) return parsed;
        // Quit is what remains at the end of this chain, so a name added to the condition above
        // but not here would end the run. The chain for tap, inspect, screenshot and dump further
        // down ends in Dump in the same way.
        c.kind = name == "settle"    ? Kind::Settle
                 : name == "back"    ? Kind::Back
                 : name == "restart" ? Kind::Restart
                 : name == "stats"   ? Kind::Stats
                 : name == "audio"   ? Kind::Audio
                                     : Kind::Quit;
    } else if (name == "tap-tile") {
        if (!expect(3, "GROUP X Y")) return parsed;
        // All three are converted before any is judged, so the message can say whether the layer
        // or the position was wrong.
        const auto group = WholeNumber(words[1]);
        const auto x = Number(words[2]);
        const auto y = Number(words[3]);
        if (!group) return fail(fmt::format("'tap-tile' needs a layer number, not '{}'", words[1]));
        if (!x || !y || std::fabs(*x) > 1e6 || std::fabs(*y) > 1e6)
            return fail(
                fmt::format("'tap-tile' needs a board position X Y, not '{} {}'", words[2], words[3]));
        c.kind = Kind::TapTile;
        c.group = *group;
        c.x = static_cast<float>(*x);
        c.y = static_cast<float>(*y);
    } else if (name == "drag") {
        if (!expect(3, "PATH DX DY")) return parsed;
        const auto x = Number(words[2]);
        const auto y = Number(words[3]);
        if (!x || !y || std::fabs(*x) > 1e5 || std::fabs(*y) > 1e5)
            return fail(
                fmt::format("'drag' needs a move DX DY in canvas units, not '{} {}'", words[2], words[3]));
        c.kind = Kind::Drag;
        c.argument = words[1];
        c.x = static_cast<float>(*x);
        c.y = static_cast<float>(*y);
    } else if (name == "tap" || name == "screenshot" || name == "dump" || name == "inspect") {
        if (!expect(1, name == "tap" || name == "inspect" ? "one node path" : "one file name")) return parsed;
        c.kind = name == "tap"          ? Kind::Tap
                 : name == "inspect"    ? Kind::Inspect
                 : name == "screenshot" ? Kind::Screenshot
                                        : Kind::Dump;
        // Only dump can go to the output stream, so "-" is refused here instead of being taken as
        // the name of a picture file.
        if (c.kind == Kind::Screenshot && words[1] == "-") return fail("'screenshot' needs a file name");
        c.argument = words[1];
    } else if (name == "set-pref") {
        // Only a minimum is checked, because a JSON string with spaces in it counts as several
        // words.
        if (args < 2) return fail("'set-pref' takes KEY JSON");
        // The value is the rest of the line, so a string may hold spaces.
        const std::size_t keyAt = line.find(words[1], line.find(name) + name.size());
        // The key was looked for behind the command name, so one that also occurs inside that name
        // is still found in its own place. In "set-pref pref 5" the search starts at 8 and finds
        // the key at 9, which leaves " 5" as the value.
        const std::string_view rest = line.substr(keyAt + words[1].size());
        // With exceptions off, malformed JSON comes back as a discarded value. That is neither a
        // number nor a string, so the type check below refuses it.
        const nlohmann::json value = nlohmann::json::parse(rest, nullptr, /*allow_exceptions=*/false);
        const bool whole = value.is_number_integer();
        // Unsigned and signed values are compared separately: 18446744073709551615 read as a
        // signed 64-bit number would turn into -1 and slip through the range check.
        if (whole && (value.is_number_unsigned()
                          ? value.get<std::uint64_t>() > INT32_MAX
                          : value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX))
            return fail(fmt::format("'set-pref' keeps whole numbers from {} to {}", INT32_MIN, INT32_MAX));
        // Besides malformed text this turns away true, false, null, arrays and objects, which
        // SetPref has no way to store.
        if (!whole && !value.is_number_float() && !value.is_string())
            return fail("'set-pref' needs a JSON number or string as the value");
        c.kind = Kind::SetPref;
        c.argument = words[1];
        c.value = value;
    } else if (name == "clock") {
        if (!expect(1, "one whole number of seconds")) return parsed;
        const auto seconds = Number(words[1]);
        // Negative steps are allowed and move the clock back. The limit of 3162240000 seconds is
        // far below 2^53, so a double holds each whole second exactly and the cast loses nothing.
        if (!seconds || *seconds != std::floor(*seconds) ||
            std::fabs(*seconds) > static_cast<double>(kMaxClockStep))
            return fail(fmt::format("'clock' needs whole seconds from -{0} to {0}, not '{1}'", kMaxClockStep,
                                    words[1]));
        c.kind = Kind::Clock;
        c.clockSeconds = static_cast<std::int64_t>(*seconds);
    } else {
        return fail(fmt::format("unknown command '{}'", name));
    }
    // Reached only when a branch has accepted the line, so a command always comes with an empty
    // error.
    parsed.command = std::move(c);
    return parsed;
}

ScriptDriver::ScriptDriver(HostFactory factory) : m_factory(std::move(factory)) {}

ScriptDriver::~ScriptDriver() {
    // The game goes first: nothing may read the clock while it is being given back.
    m_host.reset();
    // Takes back the sum of all steps: after "clock 3600" and "clock -600" the offset is 3000, and
    // -3000 is added here.
    TimeUtil::AddClockOffset(-m_clockOffset);
}

// The JSON type picks the preference type, so 5 is stored as an int and 5.0 as a float. It relies
// on the checks in Parse: whole numbers fit an int, and whatever is not a number is a string, as
// get would throw on another type.
bool ScriptDriver::SetPref(const std::string& key, const nlohmann::json& value, std::string& error) {
    bool stored = false;
    if (value.is_number_integer())
        stored = PlayerPrefsUtil::SetInt(key, value.get<int>());
    else if (value.is_number_float())
        stored = PlayerPrefsUtil::SetFloat(key, value.get<float>());
    else
        stored = PlayerPrefsUtil::SetString(key, value.get<std::string>());
    if (!stored) error = fmt::format("the preference '{}' could not be stored", key);
    return stored;
}

// A failed start leaves the host empty, so in interactive use the next command that needs the game
// tries again.
bool ScriptDriver::EnsureHost(std::string& error) {
    if (m_host) return true;
    // An empty std::function throws when called, so it is tested first and treated like a factory
    // that made nothing.
    m_host = m_factory ? m_factory() : nullptr;
    if (!m_host) error = "the game could not be started";
    return m_host != nullptr;
}

ScriptDriver::Result ScriptDriver::Execute(const ScriptCommand& command) {
    using Kind = ScriptCommand::Kind;
    Result result;
    // Quit answers before EnsureHost, so ending a run never starts a game just to close it.
    if (command.kind == Kind::Quit) {
        result.quit = true;
        return result;
    }
    if (command.kind == Kind::Clock) {
        // It lasts for the rest of the run, restarts included, as a changed device clock would; the
        // game need not be running (a first launch may start at the moved time).
        TimeUtil::AddClockOffset(command.clockSeconds);
        m_clockOffset += command.clockSeconds;
        kLog.Debug("the wall clock runs {} s ahead of the system's", m_clockOffset);
        return result;
    }
    if (command.kind == Kind::Restart) m_host.reset(); // the whole game goes before the new one starts
    std::string error;
    if (!EnsureHost(error)) return {false, error, {}, false};
    // Taken only after the restart above, since a reference into the old host would dangle.
    Engine& engine = m_host->GetEngine();

    bool ok = true;
    switch (command.kind) {
    case Kind::Wait: {
        // Rounds to whole frames, so 0.5 s is 30 frames and 0.005 s is none. Cutting off would
        // lose frames: kFrame as a float is slightly more than a sixtieth, so 1 s divides to just
        // under 60.
        const auto frames = static_cast<long>(std::llround(command.seconds / kFrame));
        for (long i = 0; i < frames; ++i)
            engine.Tick(kFrame);
        break;
    }
    case Kind::Settle:
        ok = Settle(error);
        break;
    case Kind::TapTile:
        ok = TapTile(command, error);
        break;
    case Kind::Tap:
        ok = TapNode(command.argument, error);
        break;
    case Kind::Drag:
        ok = DragNode(command, error);
        break;
    case Kind::Back:
        ScriptedPointer(engine, kFrame).Back();
        break;
    case Kind::Screenshot:
        ok = m_host->Screenshot(command.argument, error);
        break;
    case Kind::Dump: {
        // Stored texts are bytes from the data folder; those that are not UTF-8 print as U+FFFD.
        const std::string text = Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // The text becomes the command's output and the caller writes it to its own stream. An
        // indent of -1 keeps the JSON on one line, which the one-line answers of RunInteractive
        // depend on.
        if (command.argument == "-") {
            result.output = text;
            break;
        }
        std::ofstream out(command.argument, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        // Closed before the test so that an error which shows only when the buffer is flushed,
        // such as a full disk, is noticed. A file that could not be opened fails the same test.
        out.close();
        if (!out) {
            ok = false;
            error = fmt::format("the state could not be written to '{}'", command.argument);
        }
        break;
    }
    case Kind::Stats: {
        // The whole process so far, restarts included.
        const FrameStatsSummary stats = FrameStats::Process().Summary();
        rusage usage{};
        // On Linux ru_maxrss is the peak in KiB; if the call fails, 0 is reported and the command
        // still succeeds.
        const long peakKiB = getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
        nlohmann::json json{{"frames", stats.frames}, {"drawn", stats.drawn},
                            {"p50Ms", stats.p50Ms},   {"p99Ms", stats.p99Ms},
                            {"maxMs", stats.maxMs},   {"slowFrames", stats.slowFrames},
                            {"peakRssKiB", peakKiB}};
        // Milliseconds after main: the first frame, the first drawn one, each scene's first one.
        nlohmann::json scenes = nlohmann::json::object();
        // The target began as an empty object, so with no scenes it prints as {} and not as null.
        for (const auto& [name, ms] : stats.sceneFirstFrameMs)
            scenes[name] = ms;
        json["firstFrameMs"] = stats.firstFrameMs;
        json["firstDrawnMs"] = stats.firstDrawnMs;
        json["sceneFirstFrameMs"] = scenes;
        result.output = json.dump();
        break;
    }
    case Kind::SetPref:
        ok = SetPref(command.argument, command.value, error);
        break;
    case Kind::Audio:
        result.output = AudioState().dump();
        break;
    case Kind::Inspect: {
        const nlohmann::json node = Inspect(command.argument, error);
        // Null means there is no such node, and Inspect has then filled in the error. A hidden
        // node still gives an object and counts as success.
        ok = !node.is_null();
        if (ok) result.output = node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        break;
    }
    // A restart has nothing left to do, as the reset and EnsureHost above did the work; clock and
    // quit returned earlier. They are listed so that the switch names every kind.
    case Kind::Clock:
    case Kind::Restart:
    case Kind::Quit:
        break;
    }
    result.ok = ok;
    result.error = error;
    return result;
}

// Ticks until 30 frames in a row show no change, or gives up after 3600. If the last change shows
// in frame 12, the count restarts there and reaches 30 in frame 42. With no board, tray or game
// the looks are empty and equal, so it succeeds after 30 frames.
bool ScriptDriver::Settle(std::string& error) {
    Engine& engine = m_host->GetEngine();
    const int quietFrames = static_cast<int>(std::lround(kQuietSeconds / kFrame));
    const auto limit = static_cast<long>(std::lround(kSettleLimitSeconds / kFrame));
    // Taken before the first tick, so a change made by that tick is already noticed.
    Look last = LookOfBoardAndTray();
    int quiet = 0;
    for (long frame = 0; frame < limit; ++frame) {
        engine.Tick(kFrame);
        Look now = LookOfBoardAndTray();
        quiet = now == last && !Moving(now) ? quiet + 1 : 0;
        // The new look may be moved away only now, after the comparison and the Moving test have
        // read it.
        last = std::move(now);
        if (quiet >= quietFrames) return true;
    }
    error = fmt::format("the board and tray were still moving after {} s", kSettleLimitSeconds);
    return false;
}

// Looks the tile up only to learn where it stands; the touch itself goes through the pointer.
// Success means that a tap was sent, not that the tile took it.
bool ScriptDriver::TapTile(const ScriptCommand& command, std::string& error) {
    const CardController* board = CardController::Instance();
    if (!board) {
        error = "there is no board on screen";
        return false;
    }
    const CardGroup* group = board->GetCardGroup(command.group);
    // An unknown layer and an empty place in a known layer end in the same message, as both leave
    // no card.
    const Card* card = group ? group->GetCard(FloatVec2(command.x, command.y)) : nullptr;
    if (!card) {
        error = fmt::format("no tile of layer {} at {} {}", command.group, command.x, command.y);
        return false;
    }
    ScriptedPointer(m_host->GetEngine(), kFrame).Tap(card->GetNode()->WorldPosition().XY());
    return true;
}

// The active scene is searched before the persistent root, so a path found in both means the node
// in the scene. The error is set only when both searches fail.
Node* ScriptDriver::FindNode(const std::string& path, std::string& error) {
    SceneManager& scenes = m_host->GetEngine().Scenes();
    Node* node = scenes.ActiveScene().Root().Find(path);
    if (!node) node = scenes.PersistentRoot().Find(path);
    if (!node) error = fmt::format("no node '{}'", path);
    return node;
}

// Gives a hidden node its own message, so a script's author can tell a wrong path from a tap that
// came too early. Inspect calls FindNode directly because it has an answer for hidden nodes as
// well.
Node* ScriptDriver::ShowingNode(const std::string& path, std::string& error) {
    Node* node = FindNode(path, error);
    if (!node) return nullptr;
    if (!node->ActiveInHierarchy()) {
        error = fmt::format("node '{}' is not showing", path);
        return nullptr;
    }
    return node;
}

bool ScriptDriver::TapNode(const std::string& path, std::string& error) {
    Node* node = ShowingNode(path, error);
    if (!node) return false;
    // Aims at the centre of the node's rectangle, the same point that Dump probes when it decides
    // whether to list a button.
    ScriptedPointer(m_host->GetEngine(), kFrame).Tap(node->LocalToWorld(node->LocalRect().Center()));
    return true;
}

bool ScriptDriver::DragNode(const ScriptCommand& command, std::string& error) {
    // Six frames of kFrame make a tenth of a second of game time.
    constexpr int kSwipeFrames = 6;
    Node* node = ShowingNode(command.argument, error);
    if (!node) return false;
    const Vec2 from = node->LocalToWorld(node->LocalRect().Center());
    // The move is added to a world position as it stands, without any conversion.
    ScriptedPointer(m_host->GetEngine(), kFrame).Slide(from, from + Vec2{command.x, command.y}, kSwipeFrames);
    return true;
}

// Can be called before the first command, when there is no game and the result is an empty object.
// With a game every top-level key is written, using zeros, false or empty lists for whatever does
// not exist at the moment, so a reader need not test for keys.
nlohmann::json ScriptDriver::Dump() {
    using nlohmann::json;
    json state = json::object();
    if (!m_host) return state;
    SceneManager& scenes = m_host->GetEngine().Scenes();
    state["scene"] = scenes.ActiveScene().Name();

    const GameController* game = GameController::Instance();
    state["state"] = StateName(game ? game->CurState() : GameState::Ready);
    // A level of -1 tells that there is no game controller, where 0 could be mistaken for a level.
    state["level"] = game ? game->LevelID : -1;
    state["score"] = game ? game->Score : 0;
    state["stars"] = game ? game->StarCount : 0;

    json board = json::array();
    if (const CardController* controller = CardController::Instance())
        for (const auto& ref : controller->CardGroupList) {
            // A layer whose group is gone is still added as an empty list, so positions in the
            // output match those in CardGroupList.
            json layer = json::array();
            if (const CardGroup* group = ref.Get())
                for (const Card* card : Tiles(group->GetCardList()))
                    layer.push_back({{"x", card->Vec2.X},
                                     {"y", card->Vec2.Y},
                                     {"value", card->Value},
                                     {"cover", card->IsCover},
                                     {"state", TileStateName(card->State())},
                                     {"open", !card->IsCover && card->State() == CardState::Active &&
                                                  controller->TakesTap(*card)},
                                     {"screen", ScreenRect(card->GetNode())}});
            board.push_back(std::move(layer));
        }
    state["board"] = std::move(board);

    json tray = json::array();
    if (const MergeController* merge = MergeController::Instance())
        for (const Card* card : Tiles(merge->CardList))
            tray.push_back(card->Value);
    state["tray"] = std::move(tray);

    // Windows: those showing under the window root, the one drawn on top (the latest) first.
    json windows = json::array();
    if (UIManager::CheckInstance())
        if (const Canvas* canvas = UIManager::Instance().GetCanvas()) {
            std::vector<UIBase*> open;
            canvas->GetNode()->GetComponentsInChildren(open, false);
            // A window that is closing is left out even while its node is still active.
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                if (!(*it)->IsClosing() && (*it)->GetNode()->ActiveInHierarchy())
                    windows.push_back((*it)->PanelPath);
        }
    state["windows"] = std::move(windows);

    // Only buttons a tap at their centre would reach: one under a window or a screen laid over
    // it is left out.
    const PointerRouter& pointer = m_host->GetEngine().Pointer();
    // The ray may hit a child of the button, such as its label, so the walk goes up from the hit
    // and succeeds on meeting the button. A hit on something laid over it climbs a different
    // branch and ends in false, as does no hit at all.
    const auto reachable = [&pointer](const Node* node) {
        for (const Node* hit = pointer.Raycast(node->LocalToWorld(node->LocalRect().Center())); hit;
             hit = hit->Parent())
            if (hit == node) return true;
        return false;
    };
    json buttons = json::array();
    json buttonRects = json::object();
    // The same two roots that FindNode searches, in the same order.
    for (const Node* root : {&scenes.ActiveScene().Root(), &scenes.PersistentRoot()}) {
        std::vector<Button*> found;
        root->GetComponentsInChildren(found, false);
        for (const Button* button : found)
            if (button->IsInteractable() && reachable(button->GetNode())) {
                buttons.push_back(PathOf(button->GetNode()));
                // Keyed by the path just added to the list. Buttons that share a path are listed
                // one by one, but only the rectangle of the last one is kept.
                buttonRects[buttons.back().get<std::string>()] = ScreenRect(button->GetNode());
            }
    }
    state["buttons"] = std::move(buttons);
    state["buttonRects"] = std::move(buttonRects);

    // The host supplies the base object and the two readiness flags are added to it; without a
    // wrapper both are false.
    json ads = m_host->ShownAd();
    const AdsWrapper* wrapper = AdsWrapper::Instance();
    ads["interstitialReady"] = wrapper && wrapper->IsInterstitialAdReady();
    ads["rewardedReady"] = wrapper && wrapper->IsRewardAdReady();
    state["ads"] = std::move(ads);

    // Message toasts on screen, the newest (made last) first.
    json toasts = json::array();
    for (const Node* root : {&scenes.ActiveScene().Root(), &scenes.PersistentRoot()}) {
        std::vector<MessagePanel*> found;
        root->GetComponentsInChildren(found, false);
        // A toast is skipped when its text no longer exists or its node is already being
        // destroyed.
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if (const Text* text = (*it)->MessageText.Get(); text && !(*it)->GetNode()->IsDestroying())
                toasts.push_back(text->GetText());
    }
    state["toasts"] = std::move(toasts);

    const bool player = PlayerDataModule::CheckInstance();
    PlayerDataModule* data = player ? &PlayerDataModule::Instance() : nullptr;
    state["coins"] = data ? data->Money() : 0;
    state["props"] = {{"back", data ? data->BackPropCount() : 0},
                      {"tip", data ? data->TipPropCount() : 0},
                      {"shuffle", data ? data->ShufflePropCount() : 0}};
    state["prefs"] = m_host->Prefs();

    // The latest analytics events, oldest first, as the services were sent them.
    json analytics = json::array();
    if (AnalyticsManager::CheckInstance()) {
        const auto& recent = AnalyticsManager::Instance().RecentEvents();
        // Of 120 events the first 70 are skipped; with 30 none are. The comparison comes first
        // because 30 - 50 in an unsigned type would wrap to a huge number.
        const std::size_t skip = recent.size() > kDumpedEvents ? recent.size() - kDumpedEvents : 0;
        for (auto it = recent.begin() + static_cast<std::ptrdiff_t>(skip); it != recent.end(); ++it) {
            json params = json::object();
            // Written before the named parameters, so one of those that is itself called "param"
            // replaces it.
            if (it->Param) params["param"] = *it->Param;
            // Each value is a variant, and visit stores whichever type it holds as the matching
            // JSON type. The key is captured under a new name because lambdas could not capture a
            // structured binding directly before C++20.
            for (const auto& [key, value] : it->Params)
                std::visit([&params, &k = key](const auto& v) { params[k] = v; }, value);
            analytics.push_back({{"event", it->Name}, {"params", std::move(params)}});
        }
    }
    state["analytics"] = std::move(analytics);
    return state;
}

nlohmann::json ScriptDriver::AudioState() {
    using nlohmann::json;
    // A missing player becomes null instead of being left out, so an effect player keeps its index
    // in the list.
    const auto player = [](const AudioPlayer* p) {
        if (!p) return json();
        return json{{"clip", p->Clip() ? json(p->Clip()->Name()) : json()},
                    {"playing", p->IsPlaying()},
                    {"paused", p->IsPaused()},
                    {"volume", p->Volume()}};
    };
    const AudioDevice* device = AudioManager::Device();
    const auto* sdl = dynamic_cast<const SdlAudioDevice*>(device);
    json state;
    // Gives the driver's name while the SDL device is mixing, "silent" for a device that is not
    // mixing or is of another kind, and null without a device. The cast to the SDL type yields
    // null in the last two cases, which makes the first test fail.
    state["output"] = sdl && sdl->Mixing() ? json(sdl->DriverName()) : device ? json("silent") : json();
    const bool switches = SettingModule::CheckInstance();
    state["musicOn"] = switches && SettingModule::Instance().AudioMusicState();
    state["soundOn"] = switches && SettingModule::Instance().AudioEffectState();
    const AudioManager* manager = AudioManager::Instance();
    state["music"] = player(manager ? manager->BackgroundAudioSource() : nullptr);
    json effects = json::array();
    // The manager is part of the loop condition, so without one the list stays empty.
    for (int i = 0; manager && i < AudioManager::MaxEffectAudioNum; ++i)
        effects.push_back(player(manager->EffectAudioSource(i)));
    state["effects"] = std::move(effects);
    json recent = json::array();
    if (AudioModule::CheckInstance())
        for (const std::string& name : AudioModule::Instance().RecentEffects())
            recent.push_back(name);
    state["recentEffects"] = std::move(recent);
    return state;
}

// Builds its answer in stages: a null for an unknown path, just the path and the flag for a hidden
// node, and the rectangle, texts and pictures for one that is showing.
nlohmann::json ScriptDriver::Inspect(const std::string& path, std::string& error) {
    using nlohmann::json;
    Node* node = FindNode(path, error);
    if (!node) return nullptr;
    json state{{"path", path}, {"showing", node->ActiveInHierarchy()}};
    if (!node->ActiveInHierarchy()) return state;
    // Everything drawn under the node, in window pixels (y down, as in a screenshot).
    const ScriptedPointer mapping(m_host->GetEngine(), kFrame);
    // WorldToScreen answers in window points; multiplying by this ratio gives pixels. With a ratio
    // of 2, a node from x 10 to 30 gets left 20 and right 60.
    const Vec2 ratio = Screen::PixelRatio();
    // The bounds start inside out and stay so if nothing with an area is found, which the test
    // before "rect" recognises.
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    const auto cover = [&](const Node* part) {
        const Rect local = part->LocalRect();
        // A part without width or height covers no pixels, and counting its position would stretch
        // the rectangle towards a spot where nothing is drawn.
        if (local.width <= 0 || local.height <= 0) return;
        for (const Vec2 corner : {local.Min(), local.Max(), Vec2{local.x, local.y + local.height},
                                  Vec2{local.x + local.width, local.y}}) {
            const Vec2 screen = mapping.WorldToScreen(part->LocalToWorld(corner));
            left = std::min(left, screen.x * ratio.x);
            right = std::max(right, screen.x * ratio.x);
            top = std::min(top, screen.y * ratio.y);
            bottom = std::max(bottom, screen.y * ratio.y);
        }
    };
    // The node's own rectangle counts even if it draws nothing itself, so the result can be larger
    // than its visible parts.
    cover(node);
    std::vector<Graphic*> drawn;
    node->GetComponentsInChildren(drawn, false);
    json texts = json::array();
    json pictures = json::array();
    for (const Graphic* graphic : drawn) {
        cover(graphic->GetNode());
        if (const auto* text = dynamic_cast<const Text*>(graphic); text && !text->GetText().empty())
            texts.push_back(text->GetText());
        if (const auto* image = dynamic_cast<const Image*>(graphic); image && image->GetSprite())
            pictures.push_back(image->GetSprite()->name);
    }
    // Without this test the infinities would reach lround, whose result is then unspecified. Sizes
    // are rounded from the exact difference and not from the rounded edges: left 10.4 and right
    // 20.6 give x 10 and width 10.
    if (left <= right && top <= bottom)
        state["rect"] = {{"x", std::lround(left)},
                         {"y", std::lround(top)},
                         {"width", std::lround(right - left)},
                         {"height", std::lround(bottom - top)}};
    state["texts"] = std::move(texts);
    state["pictures"] = std::move(pictures);
    return state;
}

// Parses each line only when its turn comes, so a mistake further down is found after the commands
// before it have been played. The end of the input counts as success, with or without a quit.
int ScriptDriver::RunScript(std::istream& script, std::ostream& out, std::ostream& errors) {
    std::string line;
    // The number rises for skipped lines too, so it matches what an editor shows.
    for (int number = 1; std::getline(script, line); ++number) {
        const ParsedLine parsed = Parse(line);
        if (parsed.Skipped()) continue;
        // A line that did not parse is turned into a failed result, so both kinds of failure are
        // reported by the same code below.
        Result result = parsed.command ? Execute(*parsed.command) : Result{false, parsed.error, {}, false};
        if (!result.ok) {
            kLog.Error("script line {} failed: {}", number, result.error);
            errors << fmt::format("plumvale: script line {}: {}: {}\n", number, line, result.error);
            return 2;
        }
        // Flushed at once so that a reader gets the output before the next command, which may run
        // for a long time.
        if (!result.output.empty()) out << result.output << '\n' << std::flush;
        if (result.quit) return 0;
    }
    return 0;
}

// Unlike RunScript it goes on after a failure and keeps the game as it is. Skipped lines get no
// answer, so a caller that waits for a reply must not wait after a blank line or a comment.
int ScriptDriver::RunInteractive(std::istream& in, std::ostream& out) {
    std::string line;
    while (std::getline(in, line)) {
        const ParsedLine parsed = Parse(line);
        if (parsed.Skipped()) continue;
        Result result = parsed.command ? Execute(*parsed.command) : Result{false, parsed.error, {}, false};
        if (!result.ok) {
            kLog.Error("command '{}' failed: {}", line, result.error);
            out << "error: " << result.error << '\n' << std::flush;
            continue;
        }
        // Written before quit is looked at, so quit is answered with "ok" too. The flush is needed
        // because the other side may be waiting for this line before it sends more.
        out << (result.output.empty() ? std::string("ok") : result.output) << '\n' << std::flush;
        if (result.quit) return 0;
    }
    return 0;
}

} // namespace pv
