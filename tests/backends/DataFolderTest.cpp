/*
 * Checks how the program picks its data folder: from the command line, then XDG_DATA_HOME, then
 * HOME, and how it creates the folder. The steps are tested apart, FindArgument() for parsing and
 * Choose() for precedence, and then together through Resolve(), which also touches the disk.
 * Environment variables come from a lookup function, so no test depends on the real environment or
 * changes it. Tests that create anything do so below a temporary folder.
 */
#include "engine/base/DataFolder.h"
#include "LogCapture.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <vector>

using namespace pv;

namespace {

// The map is moved into the returned function, so the lookup stays valid after this call. A
// variable that is absent gives nullopt, while one set to nothing gives an empty string; the cases
// below rely on that difference.
DataFolder::EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DataFolder, FindsTheDataDirArgument) {
    struct Case {
        std::vector<const char*> args;
        std::optional<std::string> value;
        bool error;
    };
    // A missing flag is not an error: it gives no value and no message. Only the bare flag at the
    // end, with nothing after it, sets the error.
    const Case cases[] = {
        {{"plumvale"}, std::nullopt, false},
        {{"plumvale", "--data-dir", "/tmp/a"}, "/tmp/a", false},
        {{"plumvale", "--data-dir=/tmp/b", "--seed", "3"}, "/tmp/b", false},
        {{"plumvale", "--data-dir", "/x", "--data-dir", "/y"}, "/y", false}, // the last one wins
        {{"plumvale", "--data-dir", "--seed"}, "--seed", false},       // a folder may look like anything
        {{"plumvale", "--", "--data-dir", "/z"}, std::nullopt, false}, // after "--" it is not ours
        {{"plumvale", "--data-directory", "/z"}, std::nullopt, false},
        {{"plumvale", "--data-dir"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        std::string error;
        // Unlike the argv given to main, these arrays have no null pointer after the last
        // argument, so the parser has to stop at the count.
        const auto value = DataFolder::FindArgument(static_cast<int>(c.args.size()), c.args.data(), error);
        EXPECT_EQ(value, c.value) << c.args.size();
        EXPECT_EQ(!error.empty(), c.error) << c.args.size();
    }
}

TEST(DataFolder, ChoosesDataDirThenXdgThenHome) {
    const std::filesystem::path cwd = std::filesystem::current_path();
    struct Case {
        std::optional<std::string> dataDir;
        std::map<std::string, std::string> env;
        std::string expected; // empty: an error
    };
    // A relative folder from the command line is resolved against the current directory, but a
    // relative or empty XDG_DATA_HOME is skipped in favour of HOME. An explicit empty folder is an
    // error even though HOME is usable. "plumvale" is appended to the environment's folders, not
    // to one named on the command line.
    const Case cases[] = {
        {"/srv/pv", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/srv/pv"},
        {"rel/dir", {{"HOME", "/home/p"}}, (cwd / "rel/dir").string()},
        {"/srv/pv/../other/", {}, "/srv/other/"},
        {std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/plumvale"},
        {std::nullopt, {{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}}, "/home/p/.local/share/plumvale"},
        {std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/plumvale"},
        {std::nullopt, {{"HOME", "/home/p/"}}, "/home/p/.local/share/plumvale"},
        {std::nullopt, {{"HOME", ""}}, ""},
        {std::nullopt, {{"HOME", "nowhere"}}, ""},
        {std::nullopt, {}, ""},
        {"", {{"HOME", "/home/p"}}, ""},
    };
    for (const auto& c : cases) {
        const DataFolderResult result = DataFolder::Choose(c.dataDir, FakeEnv(c.env));
        SCOPED_TRACE(c.dataDir.value_or("(none)") + " -> " + c.expected);
        if (c.expected.empty()) {
            EXPECT_FALSE(result);
            EXPECT_FALSE(result.Error.empty());
        } else {
            EXPECT_TRUE(result) << result.Error;
            // Paths compare element by element, so a trailing slash counts: "/srv/other/" differs
            // from "/srv/other".
            EXPECT_EQ(result.Path, std::filesystem::path(c.expected));
        }
    }
}

TEST(DataFolder, CreatesTheFolderWithItsParentsAndKeepsAnExistingOne) {
    test::TempFolder temp;
    const std::filesystem::path folder = temp.Path() / "xdg" / "deep" / "plumvale";
    const char* argv[] = {"plumvale", "--data-dir", folder.c_str()};
    const DataFolderResult made = DataFolder::Resolve(3, argv, FakeEnv({}));
    ASSERT_TRUE(made) << made.Error;
    EXPECT_EQ(made.Path, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // perms::all masks the nine permission bits, so the folder must be open to its owner and to
    // nobody else.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    std::ofstream(folder / "prefs.sqlite3") << "kept";
    // Reaches the same folder by the other route: XDG_DATA_HOME names the parent and "plumvale" is
    // added. The file put there beforehand shows that an existing folder is not emptied or
    // replaced.
    const DataFolderResult again = DataFolder::Resolve(
        std::nullopt, FakeEnv({{"XDG_DATA_HOME", (temp.Path() / "xdg" / "deep").string()}}));
    ASSERT_TRUE(again) << again.Error;
    EXPECT_EQ(again.Path, folder);
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.sqlite3"));
}

TEST(DataFolder, AFolderThatCannotBeCreatedIsAClearErrorWithOneLogLine) {
    test::TempFolder temp;
    const std::filesystem::path file = temp.Path() / "a-file";
    std::ofstream(file) << "x";
    // Works for every user, root included: nothing can be created below a plain file.
    const std::filesystem::path cases[] = {file, file / "plumvale"};
    for (const auto& folder : cases) {
        // A new capture for each case keeps the count at one; a shared one would reach two in the
        // second round.
        test::LogCapture log;
        const DataFolderResult result = DataFolder::Resolve(folder.string(), FakeEnv({}));
        EXPECT_FALSE(result);
        EXPECT_NE(result.Error.find(folder.string()), std::string::npos) << result.Error;
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    test::LogCapture log;
    // A flag without a value must stop the search. HOME is valid here, so falling back to it would
    // succeed and create `.local` in the temporary folder, which the last check rules out.
    const char* argv[] = {"plumvale", "--data-dir"};
    EXPECT_FALSE(DataFolder::Resolve(2, argv, FakeEnv({{"HOME", temp.Path().string()}})));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / ".local"));
}

} // namespace
