#pragma once
// A folder made read-only for root too, for tests of files a player cannot write where root may not
// act as another user (a container that maps only root, for instance): the folder is bound onto
// itself read-only in a mount namespace of this process's own, so nothing outside the test sees it.
// Its subfolders are bound first and stay writable, as they would with permissions.

#include <sched.h>
#include <sys/mount.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::test {

class ReadOnlyMount {
public:
    ReadOnlyMount() = default;
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
    ~ReadOnlyMount() { Undo(); }

    // Gives this process a mount namespace of its own. Answers why not, or empty.
    static std::string EnterPrivateNamespace() {
        if (unshare(CLONE_NEWNS) != 0) return Why("unshare of the mount namespace");
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Why("making / private");
        return {};
    }

    // Makes `folder` read-only for everyone here; its subfolders keep their own say.
    std::string Apply(const std::filesystem::path& folder) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_directory(ec) && !Bind(entry.path(), MS_BIND)) return Why("binding a subfolder");
        if (!Bind(folder, MS_BIND | MS_REC)) return Why("binding the folder");
        if (mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return Why("making the folder read-only");
        return {};
    }

    void Undo() {
        // The folder's bind carries the subfolders' binds with it.
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            if (umount2(it->c_str(), MNT_DETACH) != 0 && errno != EINVAL)
                ADD_FAILURE() << "could not unmount " << *it << ": " << std::strerror(errno);
        m_mounts.clear();
    }

private:
    bool Bind(const std::filesystem::path& path, unsigned long flags) {
        if (mount(path.c_str(), path.c_str(), nullptr, flags, nullptr) != 0) return false;
        m_mounts.push_back(path);
        return true;
    }
    static std::string Why(const std::string& step) {
        return fmt::format("{}: {}", step, std::strerror(errno));
    }

    std::vector<std::filesystem::path> m_mounts;
};

} // namespace pv::test
