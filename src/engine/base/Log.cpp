#include "engine/base/Log.h"

#include <cstdio>
#include <mutex>

namespace pv {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}

// The length of the well-formed UTF-8 sequence at `pos` (2 to 4), or 0 when the bytes there are not one.
std::size_t SequenceLength(std::string_view text, std::size_t pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3Fu);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

// Lines hold bytes from data files and stored values. A terminal must see them as text: control
// characters (C0, DEL and C1) and bytes that are not UTF-8 are written as escapes, so a cash table
// holding an escape sequence cannot drive the terminal, and a line stays one line.
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto hex = [&out](const char* lead, unsigned value, int digits) {
        out.append(lead);
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out.push_back(kHex[(value >> shift) & 0xFu]);
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
            ++pos;
            continue;
        }
        if (c < 0x80) {
            if (c == '\n')
                out.append("\\n");
            else if (c == '\r')
                out.append("\\r");
            else if (c == '\t')
                out.append("\\t");
            else
                hex("\\x", c, 2);
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const std::size_t length = SequenceLength(text, pos, cp);
        if (length == 0) {
            hex("\\x", c, 2);
            ++pos;
        } else if (cp < 0xA0) {
            hex("\\u", static_cast<unsigned>(cp), 4);
            pos += length;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
}

LogLevel& MinLevel() {
    static LogLevel level = LogLevel::Debug;
    return level;
}

} // namespace

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Log::SetMinLevel(LogLevel level) {
    std::lock_guard lock(SinkMutex());
    MinLevel() = level;
}

void Log::Write(LogLevel level, std::string_view prefix, std::string_view message) {
    // Worker threads may log too, so the sink is guarded; the game itself never waits on this.
    std::lock_guard lock(SinkMutex());
    if (level < MinLevel()) return;
    std::string line;
    line.reserve(prefix.size() + message.size() + 8);
    AppendEscaped(line, prefix);
    line.push_back(' ');
    AppendEscaped(line, message);
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "[error] " : "", line.c_str());
}

} // namespace pv
