/*
 * Runs the game as a child process and talks to it over two pipes, one line out and one line back.
 * Start sets up the pipes and the process, Ask is then called once per command, and Finish asks
 * the game to quit and judges its exit status. The methods share m_pid and the two descriptors,
 * where -1 means there is none, so cleaning up twice does nothing. The caller must ignore SIGPIPE,
 * as main does, or a write to a dead game would end this process before Send could report it.
 */
#include "autoplay/GameProcess.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pv::autoplay {
namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

} // namespace

// Takes the raw status from waitpid and words it to follow "it" or "the game": exit code 3 becomes
// "exited with status 3".
std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return fmt::format("exited with status {}", WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return fmt::format("was killed by signal {} ({})", WTERMSIG(status), strsignal(WTERMSIG(status)));
    return fmt::format("ended with wait status {}", status);
}

// After Finish all three steps do nothing; otherwise a game still running is killed and reaped
// here.
GameProcess::~GameProcess() {
    CloseFd(m_toGame);
    CloseFd(m_fromGame);
    Kill();
}

bool GameProcess::Start(const std::vector<std::string>& argv, std::string& error) {
    if (argv.empty()) {
        error = "no program to start";
        return false;
    }
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    if (::access(argv[0].c_str(), X_OK) != 0) {
        error = fmt::format("cannot run '{}': {}", argv[0], std::strerror(errno));
        return false;
    }
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        error = fmt::format("cannot make pipes: {}", std::strerror(errno));
        // Only the first pipe can be open here, since a failure of the second leaves no ends to
        // close.
        for (int& fd : in)
            CloseFd(fd);
        return false;
    }
    // dup2 onto 0 and 1 clears close-on-exec there; every other end closes at exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends must lie above 2: if out[1] were 0, this first dup2 would replace it. Standard
    // error is not redirected, so the game shares ours.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const int rc = ::posix_spawn(&m_pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The game's ends are closed in this process by now. While we held out[1], a dead game would
    // never show as end of file, nor as a broken pipe while we held in[0].
    m_toGame = in[1];
    m_fromGame = out[0];
    if (rc != 0) {
        // The pid is unspecified after a failed spawn, so it must not reach Reap or Kill.
        m_pid = -1;
        CloseFd(m_toGame);
        CloseFd(m_fromGame);
        error = fmt::format("cannot start '{}': {}", argv[0], std::strerror(rc));
        return false;
    }
    return true;
}

// Answers are matched to commands by order alone, so a command must produce exactly one line.
std::optional<std::string> GameProcess::Ask(const std::string& command, std::string& error) {
    if (!Send(command, error)) return std::nullopt;
    return ReadLine(error);
}

bool GameProcess::Send(const std::string& line, std::string& error) {
    if (m_toGame < 0) {
        error = "the game is not running";
        return false;
    }
    const std::string text = line + '\n';
    std::size_t sent = 0;
    while (sent < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from what was sent.
        const ssize_t n = ::write(m_toGame, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error =
                fmt::format("the game stopped reading commands ({}): it {}", std::strerror(errno), Ended());
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> GameProcess::ReadLine(std::string& error) {
    // One deadline covers the whole line; a game that trickles out bytes does not extend it.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(m_timeoutSeconds));
    for (;;) {
        if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            // Text after the line break stays for the next call: from "ok\nab" this returns "ok"
            // and keeps "ab".
            m_buffer.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            error = fmt::format("no answer from the game within {} s", m_timeoutSeconds);
            return std::nullopt;
        }
        pollfd wait{m_fromGame, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) {
            error = fmt::format("cannot wait for the game: {}", std::strerror(errno));
            return std::nullopt;
        }
        // A timeout of the slice or an interrupting signal leads back to the deadline check.
        if (ready <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(m_fromGame, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = fmt::format("the game closed its output: it {}", Ended());
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Must be called before the game is reaped, as Run does before Finish; afterwards there is no pid
// to look up.
std::optional<long> GameProcess::PeakResidentKiB() const {
    if (m_pid <= 0) return std::nullopt;
    std::ifstream status(fmt::format("/proc/{}/status", m_pid));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) {
            // stol skips the blanks and stops at the unit, so "VmHWM:   2048 kB" gives 2048.
            try {
                return std::stol(line.substr(6));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    return std::nullopt;
}

std::optional<int> GameProcess::Reap(double seconds) {
    if (m_pid <= 0) return std::nullopt;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // Once reaped, the number may go to another process, so it is forgotten at once.
            m_pid = -1;
            return status;
        }
        if (done < 0 && errno != EINTR) {
            m_pid = -1;
            return std::nullopt;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string GameProcess::Ended() {
    // The pipe can close shortly before the process can be reaped, hence a wait of up to 5
    // seconds.
    if (const auto status = Reap(5)) return DescribeStatus(*status);
    return "is still running";
}

void GameProcess::Kill() {
    // This guard matters: kill with -1 would signal every process we are permitted to reach.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

// error should come in empty, since text in it is taken below for an earlier failure. True needs
// both an "ok" to quit and exit status 0.
bool GameProcess::Finish(std::string& error) {
    const auto answer = Ask("quit", error);
    CloseFd(m_toGame);
    if (answer && *answer != "ok") error = fmt::format("the game answered '{}' to quit", *answer);
    const bool answered = answer && *answer == "ok";
    // After `quit` the game tears itself down; a sanitizer's report at exit can take a while.
    const auto status = Reap(m_timeoutSeconds);
    // The output stays open until the wait is over, so a late write by the game does not meet a
    // closed pipe.
    CloseFd(m_fromGame);
    if (!status) {
        if (error.empty()) error = fmt::format("the game did not end within {} s of quit", m_timeoutSeconds);
        Kill();
        return false;
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        const std::string how = fmt::format("the game {}", DescribeStatus(*status));
        error = error.empty() ? how : error + "; " + how;
        return false;
    }
    return answered;
}

} // namespace pv::autoplay
