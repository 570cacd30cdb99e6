#pragma once
// The player's files are nobody else's business on a shared machine: every folder the game makes
// for them is 0700 and every file 0600, whatever the process's umask. A file that is already there
// with wider rights (made by an older build) is narrowed when the game opens it.
//
//     std::error_code ec;
//     PrivateFiles::CreateFolders(dataFolder / "DatabasePath", ec);
//     PrivateFiles::WriteAtomically(dataFolder / "device_id", id + "\n", ec);

#include <filesystem>
#include <string_view>
#include <system_error>

namespace pv {

class PrivateFiles {
public:
    static constexpr auto kFolderMode = std::filesystem::perms::owner_all;
    static constexpr auto kFileMode =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

    // Makes `folder` and every missing folder above it, each 0700; folders already there keep theirs.
    static bool CreateFolders(const std::filesystem::path& folder, std::error_code& ec);
    // Makes `file` empty and 0600 when it is missing; narrows it to 0600 when it is there with
    // rights for others (as far as it may: a file there is no failure). Never follows a link to
    // make a file elsewhere.
    static bool Prepare(const std::filesystem::path& file, std::error_code& ec);
    // Narrows an existing file to 0600 when others have rights on it; a missing file is no error.
    static bool Narrow(const std::filesystem::path& file, std::error_code& ec);
    // Replaces `file` with `bytes` through a 0600 partial file beside it, so a kill leaves the old
    // content or the new, never half.
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                std::error_code& ec);
};

} // namespace pv
