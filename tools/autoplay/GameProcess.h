#pragma once
// The game as a child process spoken to through its stdin protocol: one command a line in, one
// answer a line out. Every read has a deadline, so a game that hangs is reported, never waited on
// for ever; a game that dies is reported with how it ended.
//
//     GameProcess game;
//     if (!game.Start({"/path/plumvale", "--headless", "--script", "-"}, error)) ...
//     const auto answer = game.Ask("dump -", error);   // none on a timeout or a closed pipe
//     game.Finish(error);                              // quit, then how the process ended

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace pv::autoplay {

class GameProcess {
public:
    explicit GameProcess(double timeoutSeconds = 90) : m_timeoutSeconds(timeoutSeconds) {}
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Starts argv[0] with `argv` (no shell between), its stdin and stdout on pipes to us and its
    // stderr shared with ours.
    bool Start(const std::vector<std::string>& argv, std::string& error);

    // Sends one command and reads its one answer line.
    std::optional<std::string> Ask(const std::string& command, std::string& error);

    // The most memory the process has held resident, in KiB (VmHWM), while it runs.
    std::optional<long> PeakResidentKiB() const;

    // Sends `quit`, closes the pipes and waits for the process to end. True when it answered `ok`
    // and exited with 0; otherwise `error` says what went wrong (exit status or signal).
    bool Finish(std::string& error);

    pid_t Pid() const { return m_pid; }

private:
    bool Send(const std::string& line, std::string& error);
    std::optional<std::string> ReadLine(std::string& error);
    // Waits up to `seconds` for the child to end; its status, or none while it still runs.
    std::optional<int> Reap(double seconds);
    // Why the pipe closed: how the process ended, if it has.
    std::string Ended();
    void Kill();

    double m_timeoutSeconds;
    pid_t m_pid = -1;
    int m_toGame = -1;
    int m_fromGame = -1;
    std::string m_buffer; // bytes read past the last whole line
};

// "exited with status 3", "was killed by signal 11 (Segmentation fault)".
std::string DescribeStatus(int status);

} // namespace pv::autoplay
