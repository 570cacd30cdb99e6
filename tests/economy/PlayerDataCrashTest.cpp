// Kills a player-data writer with SIGKILL at random moments and checks that every value the game
// was told is saved (a setter or a level save that answered true) is there at the next launch,
// read back through the same player-data layer.
//
// The writer is a forked child that saves through PlayerPrefsUtil and DBManager and reports each
// finished save through a pipe. Its saves are a pure function of a sequence number, so the parent
// can rebuild what the files must hold; only the save in flight at the kill may be there or not.
//
// PV_CRASH_ROUNDS (default 6) and PV_CRASH_SEED choose the rounds; the soak run sets many.

#include "PlayerDataFixture.h"
#include "backends/TempFolder.h"
#include "backends/sqlite/SqliteObjectDatabase.h"
#include "backends/sqlite/SqlitePreferenceStore.h"
#include "engine/base/Random.h"

#include "support/KillRound.h"

#include <fmt/format.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

using namespace pv;
namespace fs = std::filesystem;

namespace {

enum class Kind { Int, Amount, Time, List, Level, Count };
constexpr int kSlots[] = {8, 4, 4, 3, 12};

struct Op {
    Kind kind;
    int slot;
    std::uint64_t seq;
};

Op OpFor(std::uint64_t seq) {
    const std::uint64_t h = test::Mix(seq);
    const auto kind = static_cast<Kind>(h % static_cast<std::uint64_t>(Kind::Count));
    const auto slots = static_cast<std::uint64_t>(kSlots[static_cast<int>(kind)]);
    return Op{kind, static_cast<int>((h >> 8) % slots), seq};
}

std::string KeyOf(Kind kind, int slot) {
    const char* prefix[] = {"int", "cash", "time", "list"};
    return fmt::format("{}/{}", prefix[static_cast<int>(kind)], slot);
}
int IntOf(const Op& op) {
    return static_cast<int>(op.seq % 2'000'000'000);
}
// Cents, so the text keeps its two places ("12.30").
std::string AmountOf(const Op& op) {
    return fmt::format("{}.{:02}", op.seq / 100, op.seq % 100);
}
DateTime TimeOf(const Op& op) {
    return DateTime::FromUnixSeconds(1'700'000'000 + static_cast<std::int64_t>(op.seq))
        .AddTicks(static_cast<std::int64_t>(op.seq % DateTime::kTicksPerSecond));
}
std::vector<std::string> ListOf(const Op& op) {
    return {std::to_string(op.seq), "关卡 '; DROP TABLE prefs; --", std::string(op.seq % 200 + 1, 'x')};
}
LevelData LevelOf(const Op& op) {
    const auto s = static_cast<int>(op.seq % 1'000'000'000);
    return {op.slot - 1, s % 4, s, s % 7, s / 3}; // slot 0 is the guided level's -1
}

bool Perform(const Op& op) {
    const std::string key = op.kind == Kind::Level ? std::string() : KeyOf(op.kind, op.slot);
    switch (op.kind) {
    case Kind::Int:
        return PlayerPrefsUtil::SetInt(key, IntOf(op));
    case Kind::Amount:
        return PlayerPrefsUtil::SetDecimal(key, *Decimal::Parse(AmountOf(op)));
    case Kind::Time:
        return PlayerPrefsUtil::SetDateTime(key, TimeOf(op));
    case Kind::List:
        return PlayerPrefsUtil::SetStringList(key, ListOf(op));
    case Kind::Level:
        return DBManager::Instance().SaveLevelData(LevelOf(op));
    case Kind::Count:
        break;
    }
    return false;
}

// Everything the player data holds, as the files give it back and as the model rebuilds it.
struct State {
    std::map<std::string, int> ints;
    std::map<std::string, std::string> amounts;
    std::map<std::string, std::int64_t> times;
    std::map<std::string, std::vector<std::string>> lists;
    std::map<int, LevelData> levels;

    void Apply(const Op& op) {
        const std::string key = op.kind == Kind::Level ? std::string() : KeyOf(op.kind, op.slot);
        switch (op.kind) {
        case Kind::Int:
            ints[key] = IntOf(op);
            break;
        case Kind::Amount:
            amounts[key] = AmountOf(op);
            break;
        case Kind::Time:
            times[key] = TimeOf(op).Ticks();
            break;
        case Kind::List:
            lists[key] = ListOf(op);
            break;
        case Kind::Level:
            levels[op.slot - 1] = LevelOf(op);
            break;
        case Kind::Count:
            break;
        }
    }
    friend bool operator==(const State&, const State&) = default;
};

// The data layer on one folder, wired as the game's start-up does.
class DataLayer {
public:
    explicit DataLayer(const fs::path& folder) : m_prefs(SqlitePreferenceStore::Open(folder)) {
        GameDefine::SetPersistentDataPath(folder);
        PlayerPrefsUtil::SetStore(m_prefs.get());
        DBManager::Instance().SetDatabase(&m_db);
    }
    DataLayer(const DataLayer&) = delete;
    DataLayer& operator=(const DataLayer&) = delete;
    ~DataLayer() {
        test::ForgetPlayerData();
        PlayerPrefsUtil::SetStore(nullptr);
        GameDefine::SetPersistentDataPath({});
    }
    bool Ready() const { return m_prefs != nullptr; }

private:
    std::unique_ptr<SqlitePreferenceStore> m_prefs;
    SqliteObjectDatabase m_db;
};

[[noreturn]] void RunWriter(const fs::path& folder, std::uint64_t firstSeq, int fd) {
    DataLayer layer(folder);
    if (!layer.Ready()) {
        test::WriteLine(fd, "E\n");
        _exit(3);
    }
    for (std::uint64_t seq = firstSeq;; ++seq)
        test::WriteLine(fd, fmt::format("{}{}\n", Perform(OpFor(seq)) ? "" : "F", seq));
}

State ReadBack(const fs::path& folder) {
    State state;
    DataLayer layer(folder);
    EXPECT_TRUE(layer.Ready());
    for (int kind = 0; kind < static_cast<int>(Kind::Level); ++kind) {
        for (int slot = 0; slot < kSlots[kind]; ++slot) {
            const std::string key = KeyOf(static_cast<Kind>(kind), slot);
            if (!PlayerPrefsUtil::Exists(key)) continue;
            switch (static_cast<Kind>(kind)) {
            case Kind::Int:
                state.ints[key] = PlayerPrefsUtil::GetInt(key, -1);
                break;
            case Kind::Amount:
                state.amounts[key] = PlayerPrefsUtil::GetDecimal(key, Decimal::FromInt(-1)).ToString();
                break;
            case Kind::Time:
                state.times[key] = PlayerPrefsUtil::GetDateTime(key, DateTime()).Ticks();
                break;
            case Kind::List:
                state.lists[key] = PlayerPrefsUtil::GetStringList(key);
                break;
            default:
                break;
            }
        }
    }
    for (const LevelData& data : DBManager::Instance().GetLevelData())
        state.levels[data.Key] = data;
    return state;
}

TEST(PlayerDataCrash, KilledGameLosesNoSavedValueOrLevelResult) {
    const int rounds = test::EnvInt("PV_CRASH_ROUNDS", 6);
    const int seed = test::EnvInt("PV_CRASH_SEED", 2101);
    SCOPED_TRACE(fmt::format("PV_CRASH_SEED={} PV_CRASH_ROUNDS={}", seed, rounds));
    Random random(static_cast<std::uint64_t>(seed));
    test::TempFolder folder;
    // No database connection may be open in this process when it forks.
    test::ForgetPlayerData();

    State model; // every save reported so far
    std::uint64_t nextSeq = 1;
    std::uint64_t reportedSaves = 0;
    for (int round = 0; round < rounds; ++round) {
        // Mostly mid-stream, sometimes at once (while the files are being opened or created); a round
        // lasts until the writer has reported its writes, however fast the machine.
        const test::KillPoint at =
            random.Range(0, 5) == 0
                ? test::KillPoint{0, random.Range(0, 3000)}
                : test::KillPoint{static_cast<std::uint64_t>(random.Range(1, 600)), random.Range(0, 500)};
        const test::KillReports reports = test::RunKillRound(
            [&](std::uint64_t first, int fd) { RunWriter(folder.Path(), first, fd); }, nextSeq, at);
        ASSERT_TRUE(reports.problem.empty()) << "round " << round << ": " << reports.problem;
        const std::uint64_t last = reports.last.value_or(nextSeq - 1);
        for (std::uint64_t seq = nextSeq; seq <= last; ++seq)
            model.Apply(OpFor(seq));
        reportedSaves += last + 1 - nextSeq;

        State withInFlight = model;
        withInFlight.Apply(OpFor(last + 1));
        const State actual = ReadBack(folder.Path());
        ASSERT_TRUE(actual == model || actual == withInFlight)
            << "round " << round << ": the player data does not hold the saves up to " << last;
        nextSeq = last + 1;
    }
    RecordProperty("reported_saves", static_cast<int>(reportedSaves));
    EXPECT_FALSE(model.levels.empty());
    EXPECT_FALSE(model.lists.empty());
}

} // namespace
