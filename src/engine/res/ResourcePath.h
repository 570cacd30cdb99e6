#pragma once
// The rules for paths inside the resource root, shared by the resource loader and the file
// backends: a resource path never reaches outside its folder, whatever a level or a table names.

#include <string_view>

namespace pv {

class ResourcePath {
public:
    // Relative, '/'-separated, every segment a real name: no "..", "." or empty segment, no leading
    // '/', no backslash, no drive colon, no NUL. The empty path is the root itself (allowed only
    // when `allowRoot`).
    static bool IsSafe(std::string_view path, bool allowRoot = false);
    // The last segment: "Sounds/click" -> "click".
    static std::string_view Name(std::string_view path);
    // The extension of the last segment with its dot (".json"), or empty.
    static std::string_view Extension(std::string_view path);
};

} // namespace pv
