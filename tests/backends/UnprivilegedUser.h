#pragma once
// Root passes every permission check, so a test of files a player cannot write proves nothing when
// it runs as root, as CI does. UnprivilegedUser lets such a test act as the user "nobody" for a
// while: only the effective user, group and group list change, the real and saved user stay root,
// so the test becomes root again at the end and cleans up as before.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::test {

class UnprivilegedUser {
public:
    UnprivilegedUser() = default;
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;
    ~UnprivilegedUser() { Restore(); }

    // Hands `folder` (not what is in it) to the unprivileged user and acts as that user from now
    // on. Answers the step this process may not take, or empty when it does.
    std::string Become(const std::filesystem::path& folder) {
        const passwd* user = getpwnam("nobody");
        const uid_t uid = user ? user->pw_uid : 65534;
        const gid_t gid = user ? user->pw_gid : 65534;
        if (chown(folder.c_str(), uid, gid) != 0) return Why("chown of the test folder");
        const int count = getgroups(0, nullptr);
        m_groups.resize(static_cast<std::size_t>(count > 0 ? count : 0));
        if (count > 0 && getgroups(count, m_groups.data()) < 0) return Why("getgroups");
        m_group = getegid();
        if (setgroups(1, &gid) != 0) return Undo("setgroups");
        m_steps = 1;
        if (setegid(gid) != 0) return Undo("setegid");
        m_steps = 2;
        if (seteuid(uid) != 0) return Undo("seteuid");
        m_steps = 3;
        // The folder has to be reachable by that user all the way down from the root.
        if (faccessat(AT_FDCWD, folder.c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
            return Undo(fmt::format("reaching {} as user {}", folder.string(), uid));
        return {};
    }

    // Root again, with the groups it had.
    void Restore() {
        // The user first: only root may set the group and the list back.
        const bool back = (m_steps < 3 || seteuid(0) == 0) && (m_steps < 2 || setegid(m_group) == 0) &&
                          (m_steps < 1 || setgroups(m_groups.size(), m_groups.data()) == 0);
        if (!back) ADD_FAILURE() << "could not become root again: " << std::strerror(errno);
        m_steps = 0;
    }

private:
    static std::string Why(const std::string& step) {
        return fmt::format("{}: {}", step, std::strerror(errno));
    }
    std::string Undo(const std::string& step) {
        std::string why = Why(step);
        Restore();
        return why;
    }

    int m_steps = 0; // how many of the group list, the group and the user were changed
    gid_t m_group = 0;
    std::vector<gid_t> m_groups;
};

} // namespace pv::test
