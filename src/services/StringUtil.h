#pragma once
// Text helpers. Characters are Unicode code points of UTF-8 text; patterns are ECMAScript regular
// expressions, and a pattern that does not compile matches nothing (one log line says so).
//
//     StringUtil::IsNumberID("1024");      // true
//     StringUtil::ClipString("Plumvale", 4) // "Plum..."

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class StringUtil {
public:
    // False for an empty value, else whether the pattern matches somewhere in it.
    static bool QuickValidate(std::string_view pattern, std::string_view value);
    // Digits only (QuickValidate with ^[1-9]*[0-9]*$).
    static bool IsNumberID(std::string_view s);
    // Every match of the pattern in `value`, joined; "未知" when either is empty.
    static std::string FiltrationString(std::string_view pattern, std::string_view value);
    // Every match of the pattern `oldValue` replaced by `newValue` ($1 and the like work); the source
    // unchanged when the pattern does not compile.
    static std::string ReplaceString(std::string_view source, std::string_view oldValue,
                                     std::string_view newValue);
    // The piece of `Input` at `Start` of `Length` characters, replaced wherever it occurs by
    // `ReplaceStr` once per character of the piece. Out-of-range pieces leave the text as it is.
    static std::string GetRepleseStr(std::string_view Input, int Start, int Length,
                                     std::string_view ReplaceStr);
    // A display width: 1 per plain ASCII character, 2 for any other (and for '?').
    static int StringLength(std::string_view s);
    // Characters from the start up to the one that brings the width to `len` or more; "..."
    // follows when `len` is less than twice the text's length in characters.
    static std::string ClipString(std::string_view s, int len);
    // Occurrences of `symbol`, overlapping ones included (0 for an empty symbol).
    static int GetStrCount(std::string_view s, std::string_view symbol);
    // The character index of the last occurrence of `t`, -1 when there is none.
    static int GetLastIndexOf(std::string_view s, std::string_view t);
    // The bytes as UTF-8 text with surrounding white space trimmed; empty for no bytes.
    static std::string ByteToString(const std::vector<std::uint8_t>& bytes);
};

} // namespace pv
