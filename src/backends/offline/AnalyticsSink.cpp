/*
 * Formats analytics calls as JSON lines and moves them to disk through two buffers. Each Write
 * method brackets its fields with Begin and End, which build a line in m_buffer; Flush moves that
 * text into m_pending under m_mutex and wakes the writer. WriterLoop swaps m_pending out and
 * writes it unlocked, opening and rotating the file as needed. The file descriptor and size belong
 * to the writer thread while it runs, and the destructor closes the file only after joining it.
 */
#include "backends/offline/AnalyticsSink.h"

#include "engine/base/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

constexpr Logger kLog{"AnalyticsSink"};
constexpr std::size_t kFlushBytes = 64 * 1024;
// What may wait for a slow disk before lines are dropped.
constexpr std::size_t kMaxPendingBytes = 4u << 20;

// The last branch takes whatever is left as bool, and std::get throws on a different alternative,
// so a type added to the variant needs its own branch above.
void AppendValue(std::string& out, const AnalyticsValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        AppendJsonString(out, *s);
    } else if (const auto* n = std::get_if<std::int64_t>(&value)) {
        fmt::format_to(std::back_inserter(out), "{}", *n);
    } else if (const auto* d = std::get_if<double>(&value)) {
        // JSON has no infinities or NaN.
        if (std::isfinite(*d))
            fmt::format_to(std::back_inserter(out), "{}", *d);
        else
            out += "null";
    } else {
        out += std::get<bool>(value) ? "true" : "false";
    }
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Plain runs are copied whole; only quotes, backslashes and control characters are rewritten.
    std::size_t run = 0;
    // For a"b the quote at index 1 copies the run "a", writes the escape and restarts the run at
    // 2; the append after the loop adds "b".
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact. The cast to unsigned
        // matters: as negative chars they would compare below 0x20.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

AnalyticsSink::AnalyticsSink(AnalyticsSinkOptions options) : m_options(std::move(options)) {
    m_file = m_options.folder / (m_options.name + ".jsonl");
    m_lastFlush = SteadyNow();
    m_steadyBase = m_lastFlush;
    m_unixBaseMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    m_buffer.reserve(16 * 1024);
    // Started last, because the writer reads m_options and m_file, which must be set by then.
    m_writer = std::thread([this] { WriterLoop(); });
}

AnalyticsSink::~AnalyticsSink() {
    // Hands over the last lines before m_stopping is set. The writer leaves only once m_pending is
    // empty, so the join below waits until they have been dealt with.
    Flush();
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the writer cannot check its condition, miss the change and then
        // sleep through the notification.
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable()) m_writer.join();
    CloseFile();
}

void AnalyticsSink::SetForward(std::function<void(std::string_view, const std::string&)> forward) {
    m_forward = std::move(forward);
}

std::chrono::steady_clock::time_point AnalyticsSink::SteadyNow() const {
    return m_options.steadyNow ? m_options.steadyNow() : std::chrono::steady_clock::now();
}

void AnalyticsSink::Begin() {
    // One clock reading a line: the time stamp follows the steady clock from the wall-clock time
    // the sink started at, and the same reading tells whether a write is due.
    m_lineNow = SteadyNow();
    const std::int64_t ms =
        m_options.unixMs
            ? m_options.unixMs()
            : m_unixBaseMs +
                  std::chrono::duration_cast<std::chrono::milliseconds>(m_lineNow - m_steadyBase).count();
    // Earlier unflushed lines may still be in the buffer; End cuts the forwarded line out from
    // this offset.
    m_lineStart = m_buffer.size();
    // A signed 64-bit number needs 20 characters at most, so to_chars cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, ms).ptr;
    m_buffer += "{\"t\":";
    m_buffer.append(digits, end);
    m_buffer += ',';
}

void AnalyticsSink::End() {
    m_buffer += '}';
    // Must come before the newline is added and before Flush, which empties the buffer.
    if (m_forward) m_forward(m_options.name, m_buffer.substr(m_lineStart));
    m_buffer += '\n';
    // A burst is written out in pieces, so memory stays small and a rotated file stays near its size.
    if (m_buffer.size() >= kFlushBytes || m_lineNow - m_lastFlush >= m_options.flushEvery) Flush(m_lineNow);
}

void AnalyticsSink::WriteEvent(std::string_view name, const AnalyticsParameters& parameters) {
    Begin();
    m_buffer += "\"event\":";
    AppendJsonString(m_buffer, name);
    m_buffer += ",\"params\":{";
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first) m_buffer += ',';
        first = false;
        AppendJsonString(m_buffer, key);
        m_buffer += ':';
        AppendValue(m_buffer, value);
    }
    m_buffer += '}';
    End();
}

void AnalyticsSink::WriteUserProperty(std::string_view name, std::string_view value) {
    Begin();
    m_buffer += "\"userProperty\":";
    AppendJsonString(m_buffer, name);
    m_buffer += ",\"value\":";
    AppendJsonString(m_buffer, value);
    End();
}

void AnalyticsSink::WriteUserId(std::string_view id) {
    Begin();
    m_buffer += "\"userId\":";
    AppendJsonString(m_buffer, id);
    End();
}

void AnalyticsSink::FlushIfDue() {
    // An idle sink leaves m_lastFlush as it is. With a 2 s interval, the first line after 10 quiet
    // seconds is therefore handed over at once by End.
    if (m_buffer.empty()) return;
    const auto now = SteadyNow();
    if (now - m_lastFlush >= m_options.flushEvery) Flush(now);
}

bool AnalyticsSink::OpenFile() {
    if (m_fd >= 0) return true;
    std::error_code ec;
    std::filesystem::create_directories(m_options.folder, ec);
    // Decides the outcome instead of the error from create_directories. errno is set by hand
    // because WriteOut reports it.
    if (!std::filesystem::is_directory(m_options.folder, ec)) {
        errno = ENOTDIR;
        return false;
    }
    // The player's own folder: nobody else on the machine reads what they played.
    if (::chmod(m_options.folder.c_str(), 0700) != 0) {
        kLog.Error("the analytics folder cannot be made private: {}", std::strerror(errno));
        return false;
    }
    // Appending continues a file left by an earlier run, and close-on-exec keeps the descriptor
    // out of programs the process starts.
    m_fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0) return false;
    struct stat st {};
    // The mode given to open applies only to a newly created file, so an existing one is tightened
    // here. Its size counts towards the rotation limit.
    if (::fchmod(m_fd, 0600) != 0 || ::fstat(m_fd, &st) != 0) {
        CloseFile();
        return false;
    }
    m_fileSize = static_cast<std::size_t>(st.st_size);
    return true;
}

void AnalyticsSink::CloseFile() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void AnalyticsSink::Flush() {
    Flush(SteadyNow());
}

void AnalyticsSink::Flush(std::chrono::steady_clock::time_point now) {
    // Updated even when there is nothing to hand over or the lines get dropped, so the next
    // attempt waits a full interval.
    m_lastFlush = now;
    if (m_buffer.empty()) return;
    {
        std::lock_guard lock(m_mutex);
        // Counts only text still waiting, not the batch being written. A buffer that does not fit
        // is dropped whole, so a line is never cut.
        if (m_pending.size() + m_buffer.size() > kMaxPendingBytes) {
            // The disk has not kept up for a long while: these lines go, the game does not wait.
            if (!m_saidBehind)
                kLog.Error("{}.jsonl falls behind; lines are dropped until it catches up", m_options.name);
            m_saidBehind = true;
        } else {
            m_saidBehind = false;
            m_pending += m_buffer;
        }
    }
    m_buffer.clear();
    m_wake.notify_one();
}

void AnalyticsSink::WaitWritten() {
    std::unique_lock lock(m_mutex);
    // Both conditions are needed: m_pending is already empty while its batch is on the way to
    // disk. Lines still in m_buffer are not waited for, so call Flush first.
    m_written.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

void AnalyticsSink::WriterLoop() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) return; // stopping, everything written
        std::string data;
        // Takes the whole backlog in one step. With the lock released for the write, Flush can
        // keep adding to the emptied m_pending meanwhile.
        data.swap(m_pending);
        m_writing = true;
        lock.unlock();
        WriteOut(data);
        lock.lock();
        m_writing = false;
        m_written.notify_all();
    }
}

bool AnalyticsSink::WriteAll(std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        // write may accept only part of the data, so the loop goes on from there, and a call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(m_fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Bytes of a write that failed midway count too, since they are in the file.
    m_fileSize += written;
    return written == data.size();
}

void AnalyticsSink::Rotate() {
    // Resets m_fd, so the next OpenFile opens m_file by name again and reads its size afresh.
    CloseFile();
    std::error_code ec;
    std::filesystem::path older = m_file;
    older += ".1";
    std::filesystem::rename(m_file, older, ec);
    if (ec) kLog.Error("{}.jsonl cannot be set aside: {}", m_options.name, ec.message());
}

void AnalyticsSink::WriteOut(const std::string& data) {
    // Whole lines fill the file up to the limit, however much arrives at once; the rest starts the
    // next file.
    const std::string_view all(data);
    bool ok = true;
    for (std::size_t pos = 0; ok && pos < all.size();) {
        ok = OpenFile();
        if (!ok) break;
        const std::string_view rest = all.substr(pos);
        // A file already over the limit gives 0; the bare unsigned subtraction would wrap to a
        // huge number.
        const std::size_t room = m_fileSize < m_options.rotateBytes ? m_options.rotateBytes - m_fileSize : 0;
        std::size_t take = rest.size();
        if (take > room) {
            // Finds the last newline that still fits. With 30 bytes of room and newlines at 24 and
            // 49, the search from 29 finds 24 and 25 bytes are taken. Zero room is handled apart
            // because room - 1 would wrap.
            const std::size_t cut = room > 0 ? rest.rfind('\n', room - 1) : std::string_view::npos;
            if (cut != std::string_view::npos) {
                take = cut + 1;
            } else if (m_fileSize > 0) {
                // Not even one whole line fits behind the existing content. pos stays put, so the
                // next pass tries the same text on the file opened then.
                Rotate();
                continue;
            } else {
                // One line longer than a whole file: it goes in whole, on its own.
                const std::size_t end = rest.find('\n');
                take = end == std::string_view::npos ? rest.size() : end + 1;
            }
        }
        ok = WriteAll(rest.substr(0, take));
        pos += take;
    }
    // Logs only the change from working to failing; a later successful write clears m_failing and
    // arms the message again.
    if (!ok && !m_failing)
        kLog.Error("{}.jsonl cannot be written ({}); its events are dropped until it can", m_options.name,
                   std::strerror(errno));
    m_failing = !ok;
}

} // namespace pv
