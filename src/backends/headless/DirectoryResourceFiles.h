#pragma once
// Resource files read from a folder on disk (the build tree's generated assets, a test's temporary
// folder). Paths are checked twice: by their spelling, and after symbolic links are followed, so a
// link inside the root that points elsewhere reaches nothing either.

#include "platform/ResourceFiles.h"

#include <filesystem>

namespace pv {

class DirectoryResourceFiles final : public ResourceFiles {
public:
    explicit DirectoryResourceFiles(const std::filesystem::path& root);

    std::optional<std::vector<std::uint8_t>> Read(std::string_view relativePath) const override;
    bool Exists(std::string_view relativePath) const override;
    std::vector<std::string> List(std::string_view folder) const override;

    const std::filesystem::path& Root() const { return m_root; }

private:
    // The file's real location, or none when the path is malformed or leads outside the root.
    std::optional<std::filesystem::path> Resolve(std::string_view relativePath, bool allowRoot) const;

    std::filesystem::path m_root; // absolute, links resolved
};

} // namespace pv
