/*
 * Converts between UTF-8 bytes and code points. Decode, Length and Substr all walk the text
 * through Next, so they agree on what counts as one character, malformed bytes included. Append is
 * the single encoder, used by Encode and Substr.
 */
#include "engine/base/Utf8.h"

namespace pv::utf8 {

// `pos` must be below text.size(), as the first byte is read unchecked; the loops here test that
// before each call.
char32_t Next(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    // The smallest value that needs this sequence length; anything lower is an overlong form.
    char32_t minimum = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // The sequence is cut off by the end of the text.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the bytes after it get their own chance: E2 41 42
            // decodes as U+FFFD, 'A', 'B'.
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // C0 80 carries the value 0, below the minimum 0x80, so it is refused, as are surrogates and
    // values past U+10FFFF.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    // Every code point takes at least one byte, so this reserve is always enough.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        out.push_back(Next(text, pos));
    return out;
}

void Append(std::string& out, char32_t cp) {
    // Values that UTF-8 cannot carry are replaced, so the output stays well formed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Encode(const std::vector<char32_t>& cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps)
        Append(out, cp);
    return out;
}

std::size_t Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n)
        Next(text, pos);
    return n;
}

std::string Substr(std::string_view text, std::size_t start, std::size_t count) {
    std::string out;
    std::size_t index = 0;
    // npos is tested first, so start + count is not computed for "to the end", where it could
    // wrap.
    for (std::size_t pos = 0; pos < text.size() && (count == std::string::npos || index < start + count); ++index) {
        const char32_t cp = Next(text, pos);
        // Re-encoding turns a malformed byte into the three bytes of U+FFFD, so the result can be
        // longer than its source.
        if (index >= start) Append(out, cp);
    }
    return out;
}

} // namespace pv::utf8
