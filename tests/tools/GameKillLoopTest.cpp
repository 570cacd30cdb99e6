// The real game program, played through its stdin protocol on one data folder and killed with
// SIGKILL at a random moment of every round: during the flight and the merges of a tap, while a
// level is being won (every winning move is followed by a kill), while the completion screen pays
// out. After each kill both SQLite files must pass their integrity check, and the next start must
// hold every preference the game had shown before the kill, resume the board, the tray and the
// score of that moment or of the move in flight, and either keep a level whose winning move was
// in flight or have finished its win: never a level won and then replayed from its start.
//
// PV_KILL_ROUNDS (default 4) and PV_KILL_SEED choose the rounds; the soak run sets 200.
// PV_KILL_GAME names another game program to hold to the same (the build's own by default).

#include "autoplay/GameProcess.h"
#include "autoplay/GameView.h"
#include "autoplay/TileChooser.h"
#include "backends/TempFolder.h"
#include "levels/LevelSimulator.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace pv::autoplay;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The keys one tap and the end of a level may write; every other key must come back unchanged.
// The star gifts owed (PendingGiftStr) are held to what the win in flight adds to them.
const std::set<std::string> kPlayKeys = {"LevelHistoryStr", "PendingWinStr",    "PendingGiftStr",
                                         "CurrentLevel",    "PlayerMoney",      "CurStarNum",
                                         "CurrentBalance",  "BalanceLevel",     "StopBalance",
                                         "Balance60",       "Balance80",        "Balance90",
                                         "Balance99",       "LevelDelayCount",  "BackPropCount",
                                         "TipPropCount",    "ShufflePropCount", "ShowInterstitialAdNum"};

// The stars that fill the gift slider on the completion screen.
constexpr int kGiftStars = 15;

using Place = std::tuple<int, float, float, std::int32_t>;

std::vector<Place> Places(const GameView& view) {
    std::vector<Place> places;
    for (const BoardTile& t : view.Tiles)
        places.emplace_back(t.Group, t.X, t.Y, t.Value);
    std::sort(places.begin(), places.end());
    return places;
}

// "ok" when the file opens and PRAGMA integrity_check says so, else what it said.
std::string IntegrityOf(const fs::path& file) {
    if (!fs::exists(file)) return "ok";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return error;
    }
    std::string answer;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            answer += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    } else {
        answer = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return answer;
}

// What the game showed last before a kill, and the tap that was in flight.
struct Acknowledged {
    json state;
    GameView view;
    std::optional<BoardTile> tap;
    bool winningMove = false;
    // The tray was one tile short of full: the tap may have lost the level.
    bool losingMove = false;
};

struct Figures {
    int rounds = 0;
    int winningKills = 0;
    int winsKept = 0;
    int winsFinished = 0;
    int movesKept = 0;
    int movesStored = 0;
    int prefsChecked = 0;
    int lossesRestarted = 0;
    int freshDeals = 0;
    int giftsGiven = 0;
};

class GameKillLoop : public ::testing::Test {
protected:
    // Starts the game on the data folder; its log goes to a file there, not into the test's output.
    bool Start(unsigned seed) {
        m_game = std::make_unique<GameProcess>(60);
        const int saved = ::dup(STDERR_FILENO);
        const int log =
            ::open((m_data.Path() / "game-stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(log, STDERR_FILENO);
        std::string error;
        const char* other = std::getenv("PV_KILL_GAME");
        const std::string program = other && *other ? other : (fs::path(PV_BINARY_DIR) / "plumvale").string();
        const bool started = m_game->Start({program, "--headless", "--data-dir", m_data.Path().string(),
                                            "--seed", std::to_string(seed), "--script", "-"},
                                           error);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(log);
        EXPECT_TRUE(started) << error;
        return started;
    }
    bool Command(const std::string& line) {
        std::string error;
        const auto answer = m_game->Ask(line, error);
        EXPECT_TRUE(answer && *answer == "ok") << line << ": " << (answer ? *answer : error);
        return answer && *answer == "ok";
    }
    bool Look() {
        std::string error;
        const auto answer = m_game->Ask("dump -", error);
        if (!answer) {
            ADD_FAILURE() << "dump: " << error;
            return false;
        }
        m_state = json::parse(*answer, nullptr, false);
        auto view = GameView::Read(m_state, error);
        if (!view) {
            ADD_FAILURE() << "dump: " << error;
            return false;
        }
        m_view = std::move(*view);
        return true;
    }
    // Settles and looks until a level is dealt and no window lies over it.
    bool WaitForPlay() {
        for (int tries = 0; tries < 80; ++tries) {
            if (!Command("settle") || !Look()) return false;
            if (m_view.ButtonEndingIn("HouseAd/Creative")) {
                // An advertisement (after a retry, say) stands over everything until its close
                // button comes up.
                const auto close = m_view.ButtonEndingIn("HouseAd/Close");
                if (!Command(close ? "tap " + *close : std::string("wait 0.25"))) return false;
                continue;
            }
            if (!m_view.Windows.empty()) {
                if (!Command("back")) return false;
                continue;
            }
            if (m_view.Over()) {
                // A level ended: on to the next one, or the same one again.
                const auto next = m_view.ButtonEndingIn("NextLevel");
                const auto retry = m_view.ButtonEndingIn("FailRetry");
                if (next && !Command("tap " + *next)) return false;
                if (!next && retry && !Command("tap " + *retry)) return false;
                if (!next && !retry && !Command("wait 0.5")) return false;
                continue;
            }
            if (m_view.Dealt()) return true;
            if (!Command("wait 0.25")) return false;
        }
        ADD_FAILURE() << "no level came to play (scene " << m_view.Scene << ", state " << m_view.State << ")";
        return false;
    }

    // The first look after a kill, held against what the game showed before it.
    void Verify(const Acknowledged& ack) {
        const json& before = ack.state["prefs"];
        const json& now = m_state["prefs"];
        for (const auto& [key, value] : before.items()) {
            ++m_figures.prefsChecked;
            ASSERT_TRUE(now.contains(key)) << "preference " << key << " lost";
            if (!kPlayKeys.count(key)) {
                EXPECT_EQ(now[key], value) << "preference " << key;
            }
        }
        const int level = ack.view.Level;
        const std::vector<std::string> giftsBefore = GiftIds(before);
        if (m_view.Level == level || level < 0) {
            // A gift closed unopened is offered again and stays owed; only a win gives one.
            EXPECT_EQ(GiftIds(now), giftsBefore) << "the star gifts owed";
        }
        if (level < 0) return; // the guided level is never resumed
        const int current = now.value("CurrentLevel", 0);
        const int money = now.value("PlayerMoney", 200);
        const int moneyBefore = before.value("PlayerMoney", 200);
        EXPECT_GE(money, moneyBefore) << "coins lost";
        if (m_view.Level == level) {
            EXPECT_EQ(current, level);
            if (Places(m_view) == Places(ack.view)) {
                ++m_figures.movesKept;
                EXPECT_EQ(m_view.Tray, ack.view.Tray) << "the tray of the board it shows";
                EXPECT_EQ(m_view.Score, ack.view.Score) << "the score of the board it shows";
                if (ack.winningMove) ++m_figures.winsKept;
            } else if (!HadSnapshot(ack) && m_view.Score == 0 && m_view.Tray.empty()) {
                // No move of this deal had settled before the kill: there was nothing to resume,
                // and the level is dealt again.
                ++m_figures.freshDeals;
            } else if (ack.losingMove && m_view.Score == 0 && m_view.Tray.empty()) {
                // The tap in flight filled the tray: the loss dropped the snapshot and the level
                // starts again.
                ++m_figures.lossesRestarted;
            } else {
                ++m_figures.movesStored;
                ASSERT_TRUE(ack.tap) << "the board changed with no tap in flight";
                ASSERT_FALSE(ack.winningMove) << "won, then the level came back";
                std::vector<Place> expected = Places(ack.view);
                expected.erase(std::find(expected.begin(), expected.end(),
                                         Place{ack.tap->Group, ack.tap->X, ack.tap->Y, ack.tap->Value}));
                EXPECT_EQ(Places(m_view), expected)
                    << "the board is the one before the kill less the tile taken";
                EXPECT_GT(m_view.Score, ack.view.Score);
            }
        } else {
            ASSERT_TRUE(ack.winningMove)
                << "level " << level << " became " << m_view.Level << " without a win";
            EXPECT_EQ(m_view.Level, level + 1);
            EXPECT_EQ(current, level + 1);
            const std::optional<int> stars = StoredStars(level);
            EXPECT_TRUE(stars) << "no result stored for the won level " << level;
            // A first win: all its stars go to the gift slider, and a full slider owes one gift
            // for this level and starts again from none.
            const int slider = before.value("CurStarNum", 0) + stars.value_or(0);
            std::vector<std::string> owed = giftsBefore;
            if (slider >= kGiftStars) {
                owed.push_back(fmt::format("star-gift-{}-{}", level, stars.value_or(0)));
                ++m_figures.giftsGiven;
            }
            EXPECT_EQ(GiftIds(now), owed) << "the star gifts owed after the win";
            EXPECT_EQ(now.value("CurStarNum", -1), slider >= kGiftStars ? 0 : slider) << "the gift stars";
            EXPECT_GE(money, moneyBefore + 10) << "the win's coins";
            EXPECT_EQ(now.value("PendingWinStr", std::string()), "");
            ++m_figures.winsFinished;
        }
    }

    // Whether the game had stored a snapshot of the level on screen when it showed `ack`.
    static bool HadSnapshot(const Acknowledged& ack) {
        const json snapshot =
            json::parse(ack.state["prefs"].value("LevelHistoryStr", std::string()), nullptr, false);
        return snapshot.is_object() && snapshot.value("Level", -1000) == ack.view.Level;
    }

    // The ids of the star gifts given and not yet collected, in the order they were given.
    static std::vector<std::string> GiftIds(const json& prefs) {
        std::vector<std::string> ids;
        const json gifts = json::parse(prefs.value("PendingGiftStr", std::string()), nullptr, false);
        if (gifts.is_array())
            for (const json& gift : gifts)
                ids.push_back(gift.is_object() ? gift.value("Id", std::string("?")) : std::string("?"));
        return ids;
    }

    // The stars stored as the result of `level`, none when it has no result.
    std::optional<int> StoredStars(int level) {
        sqlite3* db = nullptr;
        const fs::path file = m_data.Path() / "DatabasePath" / "db1.sqlite3";
        std::optional<int> found;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT Star FROM t_CommonTable WHERE Key = ?", -1, &statement,
                                   nullptr) == SQLITE_OK) {
                sqlite3_bind_int(statement, 1, level);
                if (sqlite3_step(statement) == SQLITE_ROW) found = sqlite3_column_int(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return found;
    }

    void KillAfter(std::chrono::microseconds delay, const std::string& during) {
        const pid_t pid = m_game->Pid();
        std::thread killer([pid, delay] {
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
        });
        std::string error;
        m_game->Ask(during, error); // cut short by the kill, or answered just before it
        killer.join();
        m_game.reset();
    }

    pv::test::TempFolder m_data;
    std::unique_ptr<GameProcess> m_game;
    json m_state;
    GameView m_view;
    Figures m_figures;
};

} // namespace

TEST_F(GameKillLoop, EveryKillLeavesIntactFilesEveryShownPreferenceAndNoLostWin) {
    const int rounds = EnvInt("PV_KILL_ROUNDS", 4);
    std::mt19937 random(static_cast<unsigned>(EnvInt("PV_KILL_SEED", 20261225)));
    std::optional<Acknowledged> ack;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(fmt::format("round {} (data in {})", round, m_data.Path().string()));
        ASSERT_TRUE(Start(static_cast<unsigned>(round) + 1));
        ASSERT_TRUE(WaitForPlay());
        if (ack) {
            Verify(*ack);
            if (HasFatalFailure()) return;
        }
        ++m_figures.rounds;

        // A few taps, then the kill during the next one; a winning move is always the last.
        const int taps = std::uniform_int_distribution<int>(0, 16)(random);
        Acknowledged next;
        for (int tap = 0;; ++tap) {
            next = Acknowledged{m_state, m_view, std::nullopt, false, false};
            const auto pick = TileChooser::Choose(m_view);
            ASSERT_TRUE(pick) << "no tile to take";
            const BoardTile tile = m_view.Tiles[*pick];
            next.tap = tile;
            next.winningMove = m_view.Tiles.size() == 1;
            next.losingMove = m_view.Tray.size() + 1 >= 7;
            ASSERT_TRUE(Command(fmt::format("tap-tile {} {} {}", tile.Group, tile.X, tile.Y)));
            if (tap >= taps || next.winningMove) break;
            ASSERT_TRUE(Command("wait 0.25"));
            ASSERT_TRUE(WaitForPlay());
        }
        // Game time first, then a kill a little real time later, while the game plays on. A frame
        // takes well under a millisecond here, so the microseconds choose the moment within the
        // frames that follow.
        int frames = std::uniform_int_distribution<int>(0, 45)(random);
        int microseconds = std::uniform_int_distribution<int>(0, 4000)(random);
        if (next.winningMove) {
            // The guided level is never resumed, so its kills are not counted here.
            if (next.view.Level >= 0) ++m_figures.winningKills;
            // Most of them right where the chain that empties the board ends: the flight, one
            // slide and pause per merge, and the win's writes in that frame. The others anywhere
            // until the completion screen has paid out.
            const int merges = pv::levels::LevelSimulator::CascadeLength(next.view.Tray, next.tap->Value);
            const int chainEnd = static_cast<int>((0.3 + 0.12 * merges) * 60.0);
            if (std::uniform_int_distribution<int>(0, 4)(random) < 3) {
                frames = std::max(chainEnd - std::uniform_int_distribution<int>(0, 3)(random), 0);
                microseconds = std::uniform_int_distribution<int>(0, 800)(random);
            } else {
                frames = std::uniform_int_distribution<int>(0, 110)(random);
            }
        }
        ASSERT_TRUE(Command(fmt::format("wait {:.4f}", frames / 60.0)));
        KillAfter(std::chrono::microseconds(microseconds), "wait 1");

        for (const char* file : {"prefs.sqlite3", "DatabasePath/db1.sqlite3"})
            EXPECT_EQ(IntegrityOf(m_data.Path() / file), "ok") << file;
        ack = next;
    }
    // The last round's kill is checked too.
    ASSERT_TRUE(Start(static_cast<unsigned>(rounds) + 1));
    ASSERT_TRUE(WaitForPlay());
    if (ack) Verify(*ack);
    std::string error;
    EXPECT_TRUE(m_game->Finish(error)) << error;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "kill loop: %d rounds in %.1f s; %d kills at a winning move (%d kept as before it, %d finished "
        "at the next start, %d of them with a star gift); of the other moves in flight %d kept, %d stored, "
        "%d lost levels started again, %d deals with no settled move dealt again; %d preferences checked\n",
        m_figures.rounds, seconds, m_figures.winningKills, m_figures.winsKept, m_figures.winsFinished,
        m_figures.giftsGiven, m_figures.movesKept - m_figures.winsKept, m_figures.movesStored,
        m_figures.lossesRestarted, m_figures.freshDeals, m_figures.prefsChecked);
}
