/*
 * Creates folders and files that only their owner can use, and narrows files already there.
 * Failures are reported through a false result and `ec`, which each public method clears on entry.
 * Modes are set again after creation because the umask may have removed bits from the requested
 * ones.
 */
#include "engine/base/PrivateFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

// write may accept only part of the bytes, so the loop drops what was taken and goes on; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool PrivateFiles::CreateFolders(const std::filesystem::path& folder, std::error_code& ec) {
    ec.clear();
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        // A trailing slash yields an empty last part, and the root is never ours to make.
        if (part.empty() || made == made.root_path()) continue;
        if (::mkdir(made.c_str(), 0700) == 0) {
            // The umask may have taken more than asked; what was asked is set exactly.
            ::chmod(made.c_str(), 0700);
            continue;
        }
        if (errno == EEXIST && std::filesystem::is_directory(made, ec)) continue;
        ec = errno == EEXIST ? std::make_error_code(std::errc::not_a_directory) : LastError();
        return false;
    }
    return true;
}

bool PrivateFiles::Narrow(const std::filesystem::path& file, std::error_code& ec) {
    ec.clear();
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        if (errno == ENOENT) return true;
        ec = LastError();
        return false;
    }
    // lstat looks at a link itself, so links stop here along with folders and devices; chmod would
    // have followed them to their target.
    if (!S_ISREG(status.st_mode) || (status.st_mode & 077) == 0) return true;
    // Keeps the owner's bits as they are: 0644 becomes 0600, and 0755 becomes 0700.
    if (::chmod(file.c_str(), status.st_mode & 0700) == 0) return true;
    ec = LastError();
    return false;
}

bool PrivateFiles::Prepare(const std::filesystem::path& file, std::error_code& ec) {
    ec.clear();
    // O_EXCL makes creation and the test for existence one step, and it refuses a link standing at
    // that name.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return true;
    }
    if (errno != EEXIST) {
        ec = LastError();
        return false;
    }
    // A file of someone else's may refuse; it is still there to be used.
    Narrow(file, ec);
    ec.clear();
    return true;
}

bool PrivateFiles::WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                   std::error_code& ec) {
    ec.clear();
    // The partial file sits in the same folder because rename replaces in one step only within a
    // file system. A leftover from an interrupted run is removed first, or O_EXCL would fail.
    std::filesystem::path partial = file;
    partial += ".partial";
    ::unlink(partial.c_str());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ec = LastError();
        return false;
    }
    ::fchmod(fd, 0600);
    // The data is flushed before the rename, so the final name does not come to point at content
    // still unwritten.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Read now, because the close and unlink below may overwrite errno.
    if (!written) ec = LastError();
    ::close(fd);
    if (written && ::rename(partial.c_str(), file.c_str()) == 0) return true;
    if (written) ec = LastError();
    ::unlink(partial.c_str());
    return false;
}

} // namespace pv
