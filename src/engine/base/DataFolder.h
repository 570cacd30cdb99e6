#pragma once
// Where the player's data lives: the folder of the preference file and of the level database.
// Chosen from `--data-dir DIR` (or `--data-dir=DIR`), else $XDG_DATA_HOME/plumvale, else
// ~/.local/share/plumvale, and created with its parents when missing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pv {

struct DataFolderResult {
    std::filesystem::path Path; // absolute; an existing folder once Ensure/Resolve succeeded
    std::string Error;          // empty on success

    explicit operator bool() const { return Error.empty(); }
};

class DataFolder {
public:
    static constexpr const char* kAppFolder = "plumvale";

    // Reads one environment variable; nullopt when it is not set.
    using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
    static std::optional<std::string> SystemEnv(const char* name);

    // The value of the last --data-dir on the command line (options end at "--"); nullopt when
    // absent. A --data-dir without a folder after it is an error.
    static std::optional<std::string> FindArgument(int argc, const char* const* argv, std::string& error);

    // Picks the folder without touching the disk. A relative --data-dir is taken from the current
    // folder; a relative $XDG_DATA_HOME is ignored, as the XDG rules ask; without a usable $HOME
    // there is no default and the answer is an error.
    static DataFolderResult Choose(const std::optional<std::string>& dataDir, const EnvLookup& env);
    // Creates `folder` with its parents (a folder created here is private to the user).
    static DataFolderResult Ensure(const std::filesystem::path& folder);

    // Choose and Ensure in one, with one log line on failure.
    static DataFolderResult Resolve(const std::optional<std::string>& dataDir,
                                    const EnvLookup& env = SystemEnv);
    static DataFolderResult Resolve(int argc, const char* const* argv, const EnvLookup& env = SystemEnv);
};

} // namespace pv
