/*
 * Turns the command line and environment into one existing data folder, or an error text. The
 * argc/argv Resolve runs FindArgument and hands its value to the other Resolve, which runs Choose
 * and then Ensure. Failures travel as a filled Error string, and the Resolve overloads do the
 * logging.
 */
#include "engine/base/DataFolder.h"

#include "engine/base/Log.h"
#include "engine/base/PrivateFiles.h"

#include <cstdlib>
#include <string_view>

namespace pv {
namespace {

const Logger log{"DataFolder"};

constexpr std::string_view kOption = "--data-dir";

DataFolderResult Failure(std::string error) {
    return DataFolderResult{{}, std::move(error)};
}

} // namespace

std::optional<std::string> DataFolder::SystemEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

// A nullopt means either no option or a bad one, so the caller must pass an empty error and test
// it afterwards.
std::optional<std::string> DataFolder::FindArgument(int argc, const char* const* argv, std::string& error) {
    std::optional<std::string> found;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == kOption) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = "--data-dir needs a folder after it";
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like, even "--", and steps past it so it
            // isn't read as an option.
            found = argv[++i];
        } else if (arg.size() > kOption.size() && arg.substr(0, kOption.size()) == kOption &&
                   arg[kOption.size()] == '=') {
            // The option is 10 characters long, so in "--data-dir=/tmp/a" the value starts at
            // index 11. "--data-dir=" yields an empty string, which Choose rejects.
            found = std::string(arg.substr(kOption.size() + 1));
        }
    }
    return found;
}

DataFolderResult DataFolder::Choose(const std::optional<std::string>& dataDir, const EnvLookup& env) {
    std::error_code ec;
    if (dataDir) {
        if (dataDir->empty()) return Failure("--data-dir names no folder");
        const std::filesystem::path folder = std::filesystem::absolute(*dataDir, ec);
        if (ec) return Failure("cannot make --data-dir " + *dataDir + " absolute: " + ec.message());
        // Normalizing works on the text alone: "saves/../data" given in /home/u becomes
        // /home/u/data, without following links.
        return DataFolderResult{folder.lexically_normal(), {}};
    }
    const std::optional<std::string> xdg = env("XDG_DATA_HOME");
    // An empty value isn't absolute either, so it falls through to $HOME.
    if (xdg && std::filesystem::path(*xdg).is_absolute())
        return DataFolderResult{(std::filesystem::path(*xdg) / kAppFolder).lexically_normal(), {}};
    const std::optional<std::string> home = env("HOME");
    if (!home || !std::filesystem::path(*home).is_absolute())
        return Failure("no data folder: $HOME is not an absolute path and neither --data-dir nor "
                       "$XDG_DATA_HOME is given");
    return DataFolderResult{
        (std::filesystem::path(*home) / ".local" / "share" / kAppFolder).lexically_normal(), {}};
}

DataFolderResult DataFolder::Ensure(const std::filesystem::path& folder) {
    std::error_code ec;
    const auto status = std::filesystem::status(folder, ec);
    // status follows links, so a link to a folder passes. A missing path, or one whose status
    // can't be read, fails both tests and goes on to creation.
    if (std::filesystem::is_directory(status)) return DataFolderResult{folder, {}};
    if (std::filesystem::exists(status))
        return Failure("the data folder " + folder.string() + " exists but is not a folder");
    // The player's progress is nobody else's business on a shared machine: every folder made for
    // it, the ones above it too, is 0700.
    if (!PrivateFiles::CreateFolders(folder, ec))
        return Failure("cannot create the data folder " + folder.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(folder, ec))
        return Failure("cannot create the data folder " + folder.string());
    return DataFolderResult{folder, {}};
}

DataFolderResult DataFolder::Resolve(const std::optional<std::string>& dataDir, const EnvLookup& env) {
    DataFolderResult chosen = Choose(dataDir, env);
    // Skipped when Choose failed, so its error reaches the log line below.
    if (chosen) chosen = Ensure(chosen.Path);
    if (!chosen) log.Error("{}", chosen.Error);
    return chosen;
}

DataFolderResult DataFolder::Resolve(int argc, const char* const* argv, const EnvLookup& env) {
    std::string error;
    const std::optional<std::string> dataDir = FindArgument(argc, argv, error);
    // Must stop here: going on with nullopt would quietly pick the default folder despite the
    // malformed option.
    if (!error.empty()) {
        log.Error("{}", error);
        return Failure(error);
    }
    return Resolve(dataDir, env);
}

} // namespace pv
