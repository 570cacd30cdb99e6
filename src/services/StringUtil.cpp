/*
 * Validates, filters, replaces, measures and clips UTF-8 text. The pattern-based helpers go
 * through Compile, which turns a bad pattern into an empty optional, and each caller picks its own
 * fallback for that. The character-based ones step through the text with the utf8 functions, while
 * plain searches work on byte offsets.
 */
#include "services/StringUtil.h"

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

#include <optional>
#include <regex>

namespace pv {
namespace {

constexpr Logger kLog{"StringUtil"};

// std::regex throws on a malformed pattern; the exception stops here. The log line gives the
// pattern's length and the library's reason, not the pattern itself.
std::optional<std::regex> Compile(std::string_view pattern) {
    try {
        return std::regex(pattern.begin(), pattern.end());
    } catch (const std::regex_error& e) {
        kLog.Error("a pattern of {} characters does not compile: {}", pattern.size(), e.what());
        return std::nullopt;
    }
}

int Width(char32_t c) {
    return c < 0x80 && c != U'?' ? 1 : 2;
}

} // namespace

bool StringUtil::QuickValidate(std::string_view pattern, std::string_view value) {
    if (value.empty()) return false;
    const auto re = Compile(pattern);
    return re && std::regex_search(value.begin(), value.end(), *re);
}

bool StringUtil::IsNumberID(std::string_view s) {
    return QuickValidate("^[1-9]*[0-9]*$", s);
}

std::string StringUtil::FiltrationString(std::string_view pattern, std::string_view value) {
    if (pattern.empty() || value.empty()) return "未知";
    const auto re = Compile(pattern);
    if (!re) return "";
    std::string out;
    // The iterator points into `value` and refers to `re`, so both must outlive the loop.
    for (auto it = std::cregex_iterator(value.data(), value.data() + value.size(), *re);
         it != std::cregex_iterator(); ++it)
        out += it->str();
    return out;
}

std::string StringUtil::ReplaceString(std::string_view source, std::string_view oldValue,
                                      std::string_view newValue) {
    const auto re = Compile(oldValue);
    if (!re) return std::string(source);
    // `oldValue` is a pattern, not literal text: replacing "." in "a.b" with "-" gives "---".
    return std::regex_replace(std::string(source), *re, std::string(newValue));
}

std::string StringUtil::GetRepleseStr(std::string_view Input, int Start, int Length,
                                      std::string_view ReplaceStr) {
    const auto chars = static_cast<int>(utf8::Length(Input));
    if (Start < 0 || Length <= 0 || Start + Length > chars) return std::string(Input);
    const std::string piece =
        utf8::Substr(Input, static_cast<std::size_t>(Start), static_cast<std::size_t>(Length));
    std::string replacement;
    for (int i = 0; i < Length; ++i)
        replacement += ReplaceStr;
    std::string out;
    std::size_t from = 0;
    // The search resumes behind each replaced piece, so inserted text is not searched again.
    // "abcab" with Start 0, Length 2 and "*" has the piece "ab" and becomes "**c**".
    for (std::size_t at = Input.find(piece); at != std::string_view::npos; at = Input.find(piece, from)) {
        out.append(Input.substr(from, at - from));
        out += replacement;
        from = at + piece.size();
    }
    out.append(Input.substr(from));
    return out;
}

int StringUtil::StringLength(std::string_view s) {
    int width = 0;
    for (std::size_t pos = 0; pos < s.size();)
        width += Width(utf8::Next(s, pos));
    return width;
}

std::string StringUtil::ClipString(std::string_view s, int len) {
    std::string out;
    int width = 0;
    std::size_t chars = 0;
    // The loop runs to the end of the text even once the clip is full, because the test for the
    // dots needs the full character count. A wide character may overshoot: at width 3 with `len` 4
    // it is still taken and brings the width to 5.
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t start = pos;
        const char32_t c = utf8::Next(s, pos);
        ++chars;
        if (width < len) {
            out.append(s.substr(start, pos - start));
            width += Width(c);
        }
    }
    if (static_cast<std::size_t>(len < 0 ? 0 : len) < 2 * chars) out += "...";
    return out;
}

int StringUtil::GetStrCount(std::string_view s, std::string_view symbol) {
    if (symbol.empty()) return 0;
    int count = 0;
    // Moving on by one byte finds overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = s.find(symbol); at != std::string_view::npos; at = s.find(symbol, at + 1))
        ++count;
    return count;
}

int StringUtil::GetLastIndexOf(std::string_view s, std::string_view t) {
    if (t.empty()) return -1;
    const std::size_t at = s.rfind(t);
    if (at == std::string_view::npos) return -1;
    // rfind gives a byte offset; counting the characters in front of it makes it an index. In "éa"
    // the "a" sits at byte 2 and has index 1.
    return static_cast<int>(utf8::Length(s.substr(0, at)));
}

std::string StringUtil::ByteToString(const std::vector<std::uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace pv
