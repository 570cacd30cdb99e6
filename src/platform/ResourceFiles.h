#pragma once
// The application's read-only resource files: levels, tables, pictures and sounds, addressed by
// paths relative to the resource root with '/' between folders ("Levels/Level0.json").
//
// A path that is absolute, contains "..", "." or empty segments, or a backslash never reaches a file
// outside the root: it answers none. Read and Exists may run on worker threads at the same time
// (sounds load in the background).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

class ResourceFiles {
public:
    virtual ~ResourceFiles() = default;

    // The whole file, or none when it is missing, unreadable, not a regular file or outside the root.
    virtual std::optional<std::vector<std::uint8_t>> Read(std::string_view relativePath) const = 0;
    // A regular file at that path.
    virtual bool Exists(std::string_view relativePath) const = 0;
    // Names (not paths) of the files and folders directly inside the folder, sorted. "" is the root;
    // a missing folder answers an empty list.
    virtual std::vector<std::string> List(std::string_view folder) const = 0;
};

} // namespace pv
