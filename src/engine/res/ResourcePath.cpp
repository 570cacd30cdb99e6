/*
 * Checks and splits resource paths purely as strings; nothing here looks at the file system.
 */
#include "engine/res/ResourcePath.h"

#include <algorithm>

namespace pv {

bool ResourcePath::IsSafe(std::string_view path, bool allowRoot) {
    if (path.empty()) return allowRoot;
    if (path.front() == '/') return false;
    for (char c : path)
        if (c == '\\' || c == '\0' || c == ':') return false;
    std::size_t start = 0;
    // The `<=` matters for a trailing slash: "a/" gets one more round, finds an empty segment and
    // is refused.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string_view ResourcePath::Name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ResourcePath::Extension(std::string_view path) {
    // Searching only the last segment keeps folder dots out: "v1.2/click" has no extension,
    // "v1.2/a.b.json" gives ".json".
    const std::string_view name = Name(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

} // namespace pv
