#pragma once
// The harness of the kill -9 tests: a forked writer reports each finished write as its sequence
// number on a line through a pipe; the parent drains the pipe, kills the writer with SIGKILL once it
// has reported a given number of writes (and a moment more), and answers the last sequence number
// the writer reported, in order. Counting writes rather than milliseconds keeps what a round proves
// the same on a fast machine and a slow one.

#include <fmt/format.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace pv::test {

inline int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A well-mixed 64-bit hash (splitmix64), so a writer's operations follow from its sequence number
// alone and the parent can rebuild what the files must hold.
inline std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Short lines are written whole by one write() to a pipe, so a kill never leaves half a line.
inline void WriteLine(int fd, const std::string& line) {
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
}

// The writer runs in the child, reports "<seq>\n" per finished write to `fd` and never returns.
using KillWriter = std::function<void(std::uint64_t firstSeq, int fd)>;

struct KillReports {
    std::optional<std::uint64_t> last; // the last write the writer reported done
    std::string problem;
};

// When the kill comes: `thenMicros` after the writer reported its `afterWrites`-th write (after its
// start for 0, which catches it opening or creating its files).
struct KillPoint {
    std::uint64_t afterWrites = 0;
    int thenMicros = 0;
};

// A writer that has not reported its writes by then has stalled, which is a fault of its own.
inline constexpr std::chrono::seconds kKillRoundPatience{30};

inline KillReports RunKillRound(const KillWriter& writer, std::uint64_t firstSeq, KillPoint at) {
    int fds[2];
    if (pipe(fds) != 0) return {std::nullopt, "pipe failed"};
    const pid_t pid = fork();
    if (pid < 0) return {std::nullopt, "fork failed"};
    if (pid == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        alarm(60); // never outlives a parent that failed to kill it
        writer(firstSeq, fds[1]);
        _exit(5);
    }
    close(fds[1]);

    KillReports reports;
    std::string pending;
    auto consume = [&](const char* data, std::size_t size) {
        pending.append(data, size);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = pending.substr(start, end - start);
            const std::uint64_t expected = reports.last ? *reports.last + 1 : firstSeq;
            if (line != std::to_string(expected)) {
                if (reports.problem.empty())
                    reports.problem = fmt::format("writer reported '{}' where {} was due", line, expected);
                continue;
            }
            reports.last = expected;
        }
        pending.erase(0, start);
    };
    auto reported = [&]() -> std::uint64_t { return reports.last ? *reports.last + 1 - firstSeq : 0; };
    // Keep the pipe drained until the kill, so the writer is never parked on a full pipe.
    char buffer[65536];
    using Clock = std::chrono::steady_clock;
    const auto giveUpAt = Clock::now() + kKillRoundPatience;
    std::optional<Clock::time_point> killAt;
    for (bool open = true; open;) {
        const auto now = Clock::now();
        if (!killAt && reported() >= at.afterWrites) killAt = now + std::chrono::microseconds(at.thenMicros);
        const auto until = killAt.value_or(giveUpAt);
        if (now >= until) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            open = false;
        else
            consume(buffer, static_cast<std::size_t>(n));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        consume(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    if (!WIFSIGNALED(status) && reports.problem.empty())
        reports.problem = fmt::format("writer ended by itself with status {}", WEXITSTATUS(status));
    if (reported() < at.afterWrites && reports.problem.empty())
        reports.problem = fmt::format("the writer reported {} of the {} writes due before the kill",
                                      reported(), at.afterWrites);
    return reports;
}

} // namespace pv::test
