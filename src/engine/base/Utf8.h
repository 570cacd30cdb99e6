#pragma once
// UTF-8 helpers: decoding to code points, encoding, and counting. Malformed bytes decode as
// U+FFFD one byte at a time, so no input can make a loop stall or read past the end.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pv::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point starting at `pos` and advances `pos` past it.
char32_t Next(std::string_view text, std::size_t& pos);
std::vector<char32_t> Decode(std::string_view text);
void Append(std::string& out, char32_t cp);
std::string Encode(const std::vector<char32_t>& cps);
std::size_t Length(std::string_view text);
// The code points [start, start + count) as UTF-8.
std::string Substr(std::string_view text, std::size_t start, std::size_t count = std::string::npos);

} // namespace pv::utf8
