#pragma once
// One value put into a localized text's placeholders, already in its text form, and the formatter
// that fills "{0}", "{1}", ... with them.
//
//     title->SetKey({level + 1});                                   // "Level {0}" -> "Level 12"
//     FormatText("{0}({1}/{2})", {spinAgain, left, FormatArg(2)}).text;
//
// Text forms follow what players see elsewhere in the game: integers in decimal, flags as True or
// False, floats in their shortest round-trip form, cash amounts as the decimal's own text.
//
// "{{" and "}}" stand for literal braces. A placeholder without a matching argument stays in the
// text as written, so a table row with one placeholder too many shows "{1}" instead of crashing.

#include "engine/base/Decimal.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pv {

class FormatArg {
public:
    FormatArg(std::string text) : m_text(std::move(text)) {}
    FormatArg(std::string_view text) : m_text(text) {}
    FormatArg(const char* text) : m_text(text ? text : "") {}
    FormatArg(char c) : m_text(1, c) {}
    FormatArg(bool value) : m_text(value ? "True" : "False") {}
    template <class T,
              std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>,
                               int> = 0>
    FormatArg(T value) : m_text(std::to_string(value)) {}
    FormatArg(float value);
    FormatArg(double value);
    FormatArg(const Decimal& value) : m_text(value.ToString()) {}

    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

struct FormattedText {
    std::string text;
    // Every placeholder had its argument; when false, `firstMissing` is the first index without one.
    bool complete = true;
    std::size_t firstMissing = 0;
};

FormattedText FormatText(std::string_view pattern, const std::vector<FormatArg>& args);

} // namespace pv
