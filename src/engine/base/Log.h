#pragma once
// One-line diagnostics with a fixed prefix naming the class or service that writes them.
// Two levels only: debug and error. Lines never change what the game does. Every line is printable
// text: control characters and bytes that are not UTF-8 reach the sink as escapes (\n, \x1b, \u009b).

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace pv {

enum class LogLevel { Debug, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    // Replaces where lines go (stderr by default); an empty sink restores the default.
    static void SetSink(Sink sink);
    // Lines below this level are dropped (Debug keeps everything).
    static void SetMinLevel(LogLevel level);
    static void Write(LogLevel level, std::string_view prefix, std::string_view message);
};

// A logger bound to one prefix: `Logger log{"CardController"}; log.Debug("took {}", id);`
class Logger {
public:
    explicit constexpr Logger(std::string_view prefix) : m_prefix(prefix) {}

    template <class... Args> void Debug(fmt::format_string<Args...> f, Args&&... args) const {
        Log::Write(LogLevel::Debug, m_prefix, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args> void Error(fmt::format_string<Args...> f, Args&&... args) const {
        Log::Write(LogLevel::Error, m_prefix, fmt::format(f, std::forward<Args>(args)...));
    }
    std::string_view Prefix() const { return m_prefix; }

private:
    std::string_view m_prefix;
};

} // namespace pv
