// An installed program finds its files from its own place, wherever the tree was put.
#include "TempDir.h"
#include "host/native/InstallDirs.h"

#include <gtest/gtest.h>

TEST(InstallDirs, ProgramPathIsThisTestProgram) {
    std::string self = qf::programPath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(fs::path(self).filename(), "native_tests");
    EXPECT_TRUE(fs::path(self).is_absolute());
    EXPECT_TRUE(fs::is_regular_file(self));
}

TEST(InstallDirs, FoundFromTheProgramsFolderWhereverThePrefixIs) {
    TempDir tmp;
    // The same tree under two prefixes, and one with nothing installed beside the program.
    for (const char* prefix : {"usr", "opt/games/quadflip-0.1"}) {
        fs::path root = tmp.path() / prefix;
        fs::create_directories(root / "games");
        fs::create_directories(root / "share/doc/quadflip");
        writeBytes(root / "games/quadflip", "");
        std::string program = (root / "games/quadflip").string();
        std::string want = (root / "share/doc/quadflip").string();
        EXPECT_EQ(qf::installedDir(program, "../share/doc/quadflip"), want) << prefix;
        EXPECT_EQ(qf::installedDir(program, "../share/doc/quadflip/"), want) << prefix;
        EXPECT_EQ(qf::installedDir(program, "../share/doc/other"), "") << prefix;
    }
    fs::create_directories(tmp.path() / "build/app");
    EXPECT_EQ(
        qf::installedDir((tmp.path() / "build/app/quadflip").string(), "../share/doc/quadflip"),
        "");
}

TEST(InstallDirs, NothingFoundWithoutAProgram) {
    EXPECT_EQ(qf::installedDir("", "."), "");
    EXPECT_EQ(qf::installedDir("", "../share"), "");
}
