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
    line.reserve(prefix.size() + message.size() + 2);
    line.append(prefix).append(" ").append(message);
    // Diagnostics are single lines: fold embedded line breaks.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    if (CurrentSink()) {
        CurrentSink()(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "[error] " : "", line.c_str());
}

} // namespace pv
