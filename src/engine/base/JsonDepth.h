#pragma once
// A cheap scan for JSON nested deeper than a reader will accept. nlohmann/json parses recursively,
// so refusing absurd nesting before parsing keeps a damaged or hostile text from exhausting the
// stack. Brackets inside strings do not count.

#include <string_view>

namespace pv {

inline bool JsonNestsDeeperThan(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace pv
