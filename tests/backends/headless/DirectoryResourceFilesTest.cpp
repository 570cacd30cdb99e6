#include "backends/headless/DirectoryResourceFiles.h"

#include "engine/res/ResourceTestSupport.h"

#include <gtest/gtest.h>

using namespace pv;
using pv::test::TempResourceRoot;

namespace {

class DirectoryResourceFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.Write("Levels/Level0.json", "level");
        root.Write("Levels/Level1.json", "level one");
        root.Write("Levels/Sub/deep.txt", "deep");
        outside.Write("secret.txt", "do not read");
        std::filesystem::create_symlink(outside.Path() / "secret.txt", root.Path() / "Levels" / "link.txt");
        std::filesystem::create_directory_symlink(outside.Path(), root.Path() / "Escape");
        std::filesystem::create_symlink(root.Path() / "Levels" / "Level0.json", root.Path() / "alias.json");
    }

    TempResourceRoot root;
    TempResourceRoot outside;
    DirectoryResourceFiles files{root.Path()};
};

TEST_F(DirectoryResourceFilesTest, ReadsFilesInsideTheRoot) {
    auto bytes = files.Read("Levels/Level0.json");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "level");
    EXPECT_TRUE(files.Exists("Levels/Sub/deep.txt"));
    // A link that stays inside the root is as good as the file.
    EXPECT_TRUE(files.Read("alias.json"));
    // Folders and missing files are no files.
    EXPECT_FALSE(files.Read("Levels"));
    EXPECT_FALSE(files.Exists("Levels"));
    EXPECT_FALSE(files.Read("Levels/Level9.json"));
}

TEST_F(DirectoryResourceFilesTest, NoPathReachesOutsideTheRoot) {
    const std::string outsideFile = (outside.Path() / "secret.txt").string();
    const std::string sneaky = "Levels/../../" + outside.Path().filename().string() + "/secret.txt";
    const std::string paths[] = {"../secret.txt",
                                 sneaky,
                                 outsideFile,
                                 "Levels\\..\\..\\secret.txt",
                                 "Levels/link.txt",
                                 "Escape/secret.txt",
                                 "./Levels/Level0.json",
                                 ""};
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.Read(path));
        EXPECT_FALSE(files.Exists(path));
    }
    EXPECT_TRUE(files.List("Escape").empty());
    EXPECT_TRUE(files.List("..").empty());
}

TEST_F(DirectoryResourceFilesTest, ListsNamesSorted) {
    EXPECT_EQ(files.List("Levels"),
              (std::vector<std::string>{"Level0.json", "Level1.json", "Sub", "link.txt"}));
    EXPECT_EQ(files.List(""), (std::vector<std::string>{"Escape", "Levels", "alias.json"}));
    EXPECT_TRUE(files.List("Nowhere").empty());
}

} // namespace
