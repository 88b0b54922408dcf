/*
 * Checks path lookup, the writable folder and atomic file replacement of the Files singleton
 * against a throwaway directory tree. SetUp builds two search folders that share one relative path
 * but hold different bytes there, so the text read back tells which folder won. The singleton
 * outlives a test, so its search paths are saved before the tree is installed and put back before
 * the tree is deleted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name
        // separates the tests within one process.
        root_ = fs::temp_directory_path() / ("lv-files-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so a tree left by a run that crashed may be here; its stray
        // files would upset the count of entries taken below.
        fs::remove_all(root_);
        fs::create_directories(root_ / "a/leveldata");
        fs::create_directories(root_ / "b/leveldata");
        write(root_ / "a/leveldata/level001.dat", "AAA");
        write(root_ / "b/leveldata/level001.dat", "BB");
        write(root_ / "b/only-b.txt", "b");
        saved_ = lv::Files::instance().searchPaths();
        lv::Files::instance().setSearchPaths({(root_ / "a").string(), (root_ / "b").string()});
    }
    void TearDown() override {
        lv::Files::instance().setSearchPaths(saved_);
        fs::remove_all(root_);
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes can be read by
    // the next one.
    static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

    fs::path root_;
    std::vector<std::string> saved_;
};

TEST_F(FilesTest, SearchPathsAreTriedInOrder) {
    auto& f = lv::Files::instance();
    EXPECT_EQ(f.fullPath("leveldata/level001.dat"), (root_ / "a/leveldata/level001.dat").string());
    EXPECT_EQ(f.fullPath("only-b.txt"), (root_ / "b/only-b.txt").string());
    // Not found is reported as an empty string. An empty name must give the same, not the search
    // folder itself.
    EXPECT_EQ(f.fullPath("missing.txt"), "");
    EXPECT_EQ(f.fullPath(""), "");
    // A folder is not a file.
    EXPECT_FALSE(f.exists("leveldata"));
    EXPECT_EQ(f.readText("leveldata/level001.dat"), "AAA");
    EXPECT_TRUE(f.readAll("missing.txt").empty());
    // Absolute paths bypass the search paths.
    EXPECT_EQ(f.readText((root_ / "b/leveldata/level001.dat").string()), "BB");
}

TEST_F(FilesTest, WritableDirIsCreatedAndEndsWithSlash) {
    auto& f = lv::Files::instance();
    fs::path dir = root_ / "data/nested";
    f.setWritableDir(dir.string());
    EXPECT_EQ(f.writableDir(), dir.string() + "/");
    EXPECT_TRUE(fs::is_directory(dir));

    // A relative folder is taken from the working directory, once.
    fs::path saved = fs::current_path();
    // The working directory is changed just for the call and put back before the checks. A path
    // kept in relative form would then resolve elsewhere; the stored one must also have lost its
    // "player/.." part.
    fs::current_path(root_);
    f.setWritableDir("player/../player2");
    fs::current_path(saved);
    EXPECT_EQ(f.writableDir(), (root_ / "player2").string() + "/");
    EXPECT_TRUE(fs::is_directory(root_ / "player2"));
}

TEST_F(FilesTest, WriteAtomicReplacesWholeFileAndLeavesNoTemporary) {
    fs::path p = root_ / "progress.dat";
    write(p, "old contents");
    const std::string fresh(1000, 'x');
    ASSERT_TRUE(lv::Files::writeAtomic(p.string(), fresh.data(), fresh.size()));
    std::ifstream in(p, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, fresh);
    // The count does not descend, and root_ itself holds only the folders a and b besides
    // progress.dat, so a leftover temporary would make it 2.
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(root_)) {
        if (e.is_regular_file()) ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(FilesTest, WriteAtomicFailureKeepsOldFile) {
    fs::path p = root_ / "missing-dir/progress.dat";
    EXPECT_FALSE(lv::Files::writeAtomic(p.string(), "abc", 3));
    EXPECT_FALSE(fs::exists(p));

    // A read-only folder refuses the temporary; the old file stays intact.
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    fs::path ro = root_ / "ro";
    fs::create_directories(ro);
    write(ro / "f.dat", "keep");
    // Without the write bit the folder can still be entered and f.dat read, but no new name can be
    // made in it.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(lv::Files::writeAtomic((ro / "f.dat").string(), "new", 3));
    // Given back before the end because TearDown could not delete f.dat from a folder it may not
    // write.
    fs::permissions(ro, fs::perms::owner_all);
    std::ifstream in(ro / "f.dat");
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "keep");
}

}  // namespace
