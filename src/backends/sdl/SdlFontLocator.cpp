/*
 * Looks for font files in a fixed order, leaving the costlier searches for later: the game's
 * folder, the paths the caller names, an fc-match process, then a walk through the system folders.
 * Find does this for one font, and FindFaces repeats it for a list, with a general sans-serif as
 * last resort. Both fontconfig questions run through RunAndRead, which turns a failed or timed-out
 * child into null, so a system without fc-match simply moves on to the next source. Nothing is
 * cached, so each search looks at the disk again.
 */
#include "backends/sdl/SdlFontLocator.h"

#include "engine/base/Log.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <system_error>

// POSIX leaves this declaration to the program. It is handed to the child so that fc-match runs
// with the game's own environment, such as HOME and PATH.
extern char** environ;

namespace pv {
namespace {

const Logger log{"SdlFontLocator"};

// "." and ".." hold no separator but name folders, so they need their own test. A null character
// would end the name early once it is passed on as a C string.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Works byte by byte. The cast matters because std::tolower is undefined for negative values,
// which UTF-8 bytes beyond ASCII are where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

// fontconfig reads its argument as a pattern where '-', ':' and ',' mean something.
std::string EscapePattern(std::string_view family) {
    // The backslash is escaped too, or it would be read as an escape itself: "Foo-Bar" becomes
    // "Foo\-Bar".
    std::string out;
    for (char c : family) {
        if (c == '\\' || c == '-' || c == ':' || c == ',') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Runs a program (no shell in between) and answers what it wrote, or null when it could not run,
// failed, or did not finish within `timeout`.
std::optional<std::string> RunAndRead(std::vector<std::string> args, std::chrono::milliseconds timeout) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end, or read would not see end of file after the child
    // exits and the loop would wait out the whole timeout.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }

    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        // The time left is worked out anew each round, so the limit covers the whole run and not
        // each read: with 3000 ms and output after 1000, the next poll waits at most 2000.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0) break;
        if (ready == 0) continue;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > 64 * 1024) break; // a font path is short; anything longer is not an answer
    }
    close(fds[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    // Collects the child on every path after a successful spawn, so no zombie process stays
    // behind.
    waitpid(pid, &status, 0);
    // A child ended by a signal fails WIFEXITED. A program that cannot be started may also show up
    // here, as exit status 127 rather than a spawn error.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

} // namespace

SdlFontLocator::SdlFontLocator(std::filesystem::path fontsFolder,
                               std::vector<std::filesystem::path> systemFolders)
    : m_fontsFolder(std::move(fontsFolder)), m_systemFolders(std::move(systemFolders)) {}

// The user's folders come first, so their copy of a file wins over the system's. With HOME unset
// or empty just the two /usr folders remain.
std::vector<std::filesystem::path> SdlFontLocator::DefaultSystemFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
        folders.emplace_back(std::filesystem::path(home) / ".fonts");
    }
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

std::optional<std::filesystem::path>
SdlFontLocator::Find(std::string_view fileName, std::string_view family,
                     const std::vector<std::filesystem::path>& usualPaths) const {
    if (!IsPlainFileName(fileName)) {
        log.Error("refused font name '{}': not a plain file name", fileName);
        return std::nullopt;
    }
    // Joined to an empty folder, the name would be looked up in the working directory.
    if (!m_fontsFolder.empty()) {
        const auto own = m_fontsFolder / std::string(fileName);
        if (IsRegularFile(own)) return own;
    }
    for (const auto& usual : usualPaths)
        if (usual.filename() == std::string(fileName) && IsRegularFile(usual)) return usual;
    // An answer with the wanted file name is used at once; one with another name is kept until the
    // folder walk has failed too. An empty family saves the process.
    const auto fromFontconfig = family.empty() ? std::nullopt : AskFontconfig(family);
    if (fromFontconfig && fromFontconfig->filename() == std::string(fileName)) return fromFontconfig;

    for (const auto& folder : m_systemFolders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) continue;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, ec);
        // Errors land in `ec` and end the walk of this folder without an exception; the next
        // folder is still tried.
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == std::string(fileName) && IsRegularFile(it->path()))
                return it->path();
        }
    }
    // Another file of the same family is still that font (a distribution may name it differently).
    return fromFontconfig;
}

// Keeps no track of duplicates: two requests that resolve to the same file list it twice.
std::vector<std::filesystem::path> SdlFontLocator::FindFaces(const std::vector<FontRequest>& fonts) const {
    std::vector<std::filesystem::path> found;
    for (const auto& font : fonts) {
        if (auto path = Find(font.fileName, font.family, font.usualPaths)) {
            found.push_back(*path);
            continue;
        }
        log.Error("font '{}' ({}) not found; its characters fall back to the other fonts", font.family,
                  font.fileName);
    }
    if (found.empty()) {
        if (auto any = AnyFontconfig("sans-serif")) {
            log.Error("none of the interface fonts is installed; using {}", any->string());
            found.push_back(*any);
        } else {
            log.Error("no font on this system; text is drawn as boxes");
        }
    }
    return found;
}

// The pattern goes in unescaped, unlike in AskFontconfig, so the caller can use fontconfig's
// pattern syntax.
std::optional<std::filesystem::path> SdlFontLocator::AnyFontconfig(std::string_view pattern) {
    auto out =
        RunAndRead({"fc-match", "-f", "%{file}", std::string(pattern)}, std::chrono::milliseconds(3000));
    if (!out) return std::nullopt;
    const std::filesystem::path file = Trim(*out);
    if (file.empty() || !IsRegularFile(file)) return std::nullopt;
    return file;
}

std::optional<std::filesystem::path> SdlFontLocator::AskFontconfig(std::string_view family) {
    // Asks for two lines, the file and then its family names separated by commas, as one face can
    // carry several names.
    auto out = RunAndRead({"fc-match", "-f", "%{file}\n%{family}\n", EscapePattern(family)},
                          std::chrono::milliseconds(3000));
    if (!out) return std::nullopt;
    const auto newline = out->find('\n');
    if (newline == std::string::npos) return std::nullopt;
    const std::filesystem::path file = Trim(std::string_view(*out).substr(0, newline));
    const std::string families = Lower(std::string_view(*out).substr(newline + 1));
    const std::string wanted = Lower(Trim(family));

    bool matches = false;
    std::size_t start = 0;
    // Compares whole names, so "foo sans" does not match "foo sans mono". For "a,b\n" the pieces
    // are "a" and "b\n", trimmed to "b"; start then becomes 5, past the length of 4, and the loop
    // ends.
    while (start <= families.size()) {
        auto comma = families.find(',', start);
        if (comma == std::string::npos) comma = families.size();
        if (Trim(std::string_view(families).substr(start, comma - start)) == wanted) matches = true;
        start = comma + 1;
    }
    if (!matches || !IsRegularFile(file)) return std::nullopt;
    return file;
}

} // namespace pv
