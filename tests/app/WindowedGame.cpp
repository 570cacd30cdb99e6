/*
 * Runs the real game binary in a window on a private Xvfb display and drives it from a test, one
 * text line out and one answer line back. The constructor starts the display first, because its
 * number goes into the game's environment, and starts the game only if that worked. Send carries
 * each exchange over two pipes, and Ok and Json build their checks on it. A failed start leaves
 * its reason in m_failure and no game process, after which Send returns an empty string. Shutdown
 * runs the other way round: the game quits, then the display is stopped.
 */
#include "app/WindowedGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

extern char** environ;

namespace pv::test {
namespace {

// Longer than any one command takes in a window under the sanitizers (a settle runs up to a minute).
constexpr int kAnswerTimeoutMs = 240'000;

// Reads up to a newline from `fd`, appending to `pending`; false at the end of the stream or when
// nothing came within `timeoutMs`.
bool ReadLine(int fd, std::string& pending, std::string& line, int timeoutMs) {
    // One deadline covers the whole call, so output that trickles in without a newline can't
    // stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Checked before reading, because one read may bring several lines. With "ok\nnext"
        // pending, this returns "ok" and leaves "next" for the following call.
        if (const auto end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout and an interrupted poll both go round again, where the deadline decides
        // whether to give up.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// The test's own environment with `set` laid over it.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        // Inherited entries that `set` replaces are dropped, so no key appears twice with two
        // values.
        if (!set.contains(key)) env.push_back(entry);
    }
    for (const auto& [key, value] : set)
        env.push_back(key + "=" + value);
    return env;
}

// Builds the null-terminated array that posix_spawn expects for arguments and environment. The
// pointers lead into `strings`, which must outlive the call and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Polls every 20 ms without blocking, so 10'000 allows 500 tries. True means the child has been
// reaped and its pid must not be waited for or signalled again.
bool WaitFor(pid_t pid, int& status, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

WindowedGame::WindowedGame(WindowedGameOptions options) : m_options(std::move(options)) {
    // A game that died must fail the test, not end it: writing to it then returns an error.
    signal(SIGPIPE, SIG_IGN);
    // The default log lies beside the data directory, not in it: data "run/a" gives "run/a.log".
    m_log = !m_options.log.empty()
                ? m_options.log
                : m_options.data.parent_path() / (m_options.data.filename().string() + ".log");
    if (StartDisplay()) StartGame();
}

WindowedGame::~WindowedGame() {
    // The game goes first, while the display its window is on still exists.
    if (m_game > 0) Quit();
    Stop(m_xvfb);
}

bool WindowedGame::StartDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        m_failure = "no pipe for Xvfb";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // With -displayfd, Xvfb picks a free display itself and writes its number to this descriptor
    // once it is ready, so no number has to be agreed on and no delay guessed.
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                     "-screen",   "0",          "720x1280x24",
                                     "-nolisten", "tcp",        "-noreset"};
    std::vector<std::string> env = Environment({});
    const int spawned =
        posix_spawnp(&m_xvfb, "Xvfb", &actions, nullptr, Pointers(args).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or a dying Xvfb would not end the stream and
    // ReadLine would wait out its 20 seconds.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        m_xvfb = -1;
        m_failure = std::string("Xvfb could not be started: ") + std::strerror(spawned);
        return false;
    }
    std::string pending, number;
    const bool got = ReadLine(fds[0], pending, number, 20'000);
    close(fds[0]);
    if (!got || number.empty()) {
        m_failure = "Xvfb named no display";
        return false;
    }
    m_display = ":" + number;
    return true;
}

bool WindowedGame::StartGame() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        m_failure = "no pipes for the game";
        return false;
    }
    // LC_ALL and LANGUAGE are blanked because values inherited from the tester's shell would
    // outrank the LANG chosen here.
    std::map<std::string, std::string> set = {
        {"DISPLAY", m_display},
        {"SDL_VIDEODRIVER", "x11"},
        {"SDL_AUDIODRIVER", m_options.audioDriver},
        {"LANG", m_options.lang},
        {"LANGUAGE", ""},
        {"LC_ALL", ""},
        // libdbus, which SDL's X11 video opens, keeps a buffer for the life of the process.
        {"LSAN_OPTIONS", "suppressions=" PV_SOURCE_DIR "/tests/app/windowed-lsan.supp"}};
    if (!m_options.audioFile.empty()) set["SDL_DISKAUDIOFILE"] = m_options.audioFile.string();
    std::vector<std::string> env = Environment(set);
    std::vector<std::string> args = {
        PV_BINARY_DIR "/plumvale", "--data-dir", m_options.data.string(), "--seed", "7", "--script", "-"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order they were added, so the originals are closed after being
    // duplicated. If the game kept in[1], it would hold its own input open and never see it end.
    for (int fd : {in[0], in[1], out[0], out[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    const int spawned =
        posix_spawn(&m_game, args[0].c_str(), &actions, nullptr, Pointers(args).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_toGame = in[1];
    m_fromGame = out[0];
    if (spawned != 0) {
        m_game = -1;
        m_failure = std::string("the game could not be started: ") + std::strerror(spawned);
        return false;
    }
    return true;
}

std::string WindowedGame::Send(const std::string& line) {
    if (m_game <= 0) return {};
    const std::string text = line + "\n";
    // A short write counts as failure, since the game would have only part of a command. The empty
    // result is the same as for a timeout or a closed stream.
    if (write(m_toGame, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::string answer;
    if (!ReadLine(m_fromGame, m_pending, answer, kAnswerTimeoutMs)) return {};
    return answer;
}

void WindowedGame::Ok(const std::string& line) {
    EXPECT_EQ(Send(line), "ok") << line << " (the game's log: " << m_log.string() << ")";
}

nlohmann::json WindowedGame::Json(const std::string& line) {
    const std::string answer = Send(line);
    // Parsing without exceptions turns an empty or garbled answer into a discarded value, reported
    // below as a test failure together with the log's path.
    nlohmann::json value = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !value.is_object()) {
        ADD_FAILURE() << line << " answered '" << answer << "' (the game's log: " << m_log.string() << ")";
        return nullptr;
    }
    return value;
}

int WindowedGame::Quit() {
    if (m_game <= 0) return -1;
    const std::string answer = Send("quit");
    close(m_toGame);
    close(m_fromGame);
    m_toGame = m_fromGame = -1;
    int status = 0;
    // The game gets a minute to exit after its answer, then is killed and reaped so that no
    // process is left behind.
    if (!WaitFor(m_game, status, 60'000)) {
        kill(m_game, SIGKILL);
        waitpid(m_game, &status, 0);
        m_game = -1;
        return -1;
    }
    m_game = -1;
    if (answer != "ok") return -1;
    // The exit code counts only after an "ok" and a normal exit; death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WindowedGame::Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!WaitFor(pid, status, 10'000)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Cleared through the reference, so a second Stop does nothing and can't signal a pid the
    // system has reused.
    pid = -1;
}

} // namespace pv::test
