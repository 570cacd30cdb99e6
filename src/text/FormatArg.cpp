/*
 * Fills numbered placeholders in a pattern with ready-made argument texts, in a single pass from
 * left to right. Text copied from an argument is not scanned again, so braces inside a value stay
 * as they are. The result also tells which index was the first to lack an argument.
 */
#include "text/FormatArg.h"

#include <fmt/format.h>

namespace pv {
namespace {

// Far more than any caption has; longer digit runs are not placeholders but text.
constexpr std::size_t kMaxIndexDigits = 6;

// The argument index of a placeholder "{digits}" starting at `open`, and where it ends.
bool ReadPlaceholder(std::string_view pattern, std::size_t open, std::size_t& index, std::size_t& close) {
    std::size_t pos = open + 1;
    std::size_t value = 0;
    while (pos < pattern.size() && pattern[pos] >= '0' && pattern[pos] <= '9') {
        // Six digits pass and a seventh fails, so value stays at or below 999999 and cannot
        // overflow.
        if (pos - open > kMaxIndexDigits) return false;
        value = value * 10 + static_cast<std::size_t>(pattern[pos] - '0');
        ++pos;
    }
    if (pos == open + 1 || pos >= pattern.size() || pattern[pos] != '}') return false;
    index = value;
    close = pos;
    return true;
}

} // namespace

// Float keeps its own overload: widened to double, 0.1f would print as 0.10000000149011612 instead
// of 0.1.
FormatArg::FormatArg(float value) : m_text(fmt::format("{}", value)) {}
FormatArg::FormatArg(double value) : m_text(fmt::format("{}", value)) {}

FormattedText FormatText(std::string_view pattern, const std::vector<FormatArg>& args) {
    FormattedText out;
    out.text.reserve(pattern.size());
    for (std::size_t pos = 0; pos < pattern.size(); ++pos) {
        const char c = pattern[pos];
        const bool doubled = pos + 1 < pattern.size() && pattern[pos + 1] == c;
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and uses no
        // argument.
        if ((c == '{' || c == '}') && doubled) {
            out.text.push_back(c);
            ++pos;
            continue;
        }
        std::size_t index = 0;
        std::size_t close = 0;
        if (c != '{' || !ReadPlaceholder(pattern, pos, index, close)) {
            out.text.push_back(c);
            continue;
        }
        if (index < args.size()) {
            out.text += args[index].Text();
        } else {
            // Must run before complete is cleared, since that flag is what marks the first miss.
            if (out.complete) out.firstMissing = index;
            out.complete = false;
            out.text.append(pattern.substr(pos, close - pos + 1));
        }
        pos = close;
    }
    return out;
}

} // namespace pv
