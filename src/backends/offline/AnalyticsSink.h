#pragma once
// One analytics service's local record: JSON lines in <folder>/<name>.jsonl, one per event
//
//     {"t":1766650000123,"event":"LoadLevel","params":{"param":"12"}}
//     {"t":1766650000124,"userProperty":"CampaignFrom","value":"Organic"}
//     {"t":1766650000125,"userId":"3CD24FB0D6963F7D"}
//
// Lines are gathered in memory and handed to the sink's own writer thread at least every two
// seconds (FlushIfDue, called every frame), as soon as 64 KiB have gathered, on application pause
// and when the sink goes, so a slow disk never holds up a frame. Whole lines fill the file up to
// 1 MiB; then it becomes <name>.jsonl.1 (replacing the older one) and a fresh file starts. The
// folder is the player's only (0700), the files too (0600). A file that cannot be written costs the
// lines of that write and one log line, never the game. Main thread only, apart from the writer.

#include "platform/AnalyticsSdk.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace pv {

struct AnalyticsSinkOptions {
    std::filesystem::path folder; // <data>/analytics
    std::string name;             // "flurry" writes flurry.jsonl
    std::size_t rotateBytes = 1u << 20;
    std::chrono::milliseconds flushEvery{2000};
    // Unix milliseconds of a line; unless set, the system clock's reading when the sink started
    // carried on by the steady clock.
    std::function<std::int64_t()> unixMs;
    // Steady time for the flush interval; the steady clock unless set.
    std::function<std::chrono::steady_clock::time_point()> steadyNow;
};

class AnalyticsSink {
public:
    explicit AnalyticsSink(AnalyticsSinkOptions options);
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    void WriteEvent(std::string_view name, const AnalyticsParameters& parameters);
    void WriteUserProperty(std::string_view name, std::string_view value);
    void WriteUserId(std::string_view id);

    // Hands what is gathered to the writer when the last hand-over is flushEvery ago.
    void FlushIfDue();
    void Flush();
    // Waits until the writer has written everything handed to it.
    void WaitWritten();

    // Every line also goes here (an outside collector), without its newline.
    void SetForward(std::function<void(std::string_view name, const std::string& line)> forward);

    const std::filesystem::path& File() const { return m_file; }
    const std::string& Name() const { return m_options.name; }
    std::size_t Pending() const { return m_buffer.size(); }

private:
    std::chrono::steady_clock::time_point SteadyNow() const;
    void Flush(std::chrono::steady_clock::time_point now);
    void Begin();
    void End();
    // The writer's side.
    void WriterLoop();
    void WriteOut(const std::string& data);
    bool WriteAll(std::string_view data);
    void Rotate();
    bool OpenFile();
    void CloseFile();

    AnalyticsSinkOptions m_options;
    std::filesystem::path m_file;
    std::string m_buffer;
    std::size_t m_lineStart = 0;
    // Shared with the writer.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::string m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_saidBehind = false;
    // The writer's own.
    std::size_t m_fileSize = 0;
    int m_fd = -1;
    bool m_failing = false; // the last write failed; said once until one works again
    std::chrono::steady_clock::time_point m_lastFlush;
    std::chrono::steady_clock::time_point m_lineNow;
    std::chrono::steady_clock::time_point m_steadyBase;
    std::int64_t m_unixBaseMs = 0;
    std::function<void(std::string_view, const std::string&)> m_forward;
    std::thread m_writer;
};

// Appends `text` as a JSON string (quoted, escaped).
void AppendJsonString(std::string& out, std::string_view text);

} // namespace pv
