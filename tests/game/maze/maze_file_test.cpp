#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "game/maze/LevelBand.h"
#include "game/maze/Maze.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<Maze> freshMaze(int level) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    return maze;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "maze_file_test_XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LevelFile, NamesHaveAtLeastThreeDigits) {
    EXPECT_EQ(levelFileName(7), "level007.dat");
    EXPECT_EQ(levelFileName(1000), "level1000.dat");
    EXPECT_EQ(levelResourcePath(42), "leveldata/level042.dat");
}

TEST(LevelFile, BytesRunColumnByColumnFromTheBottom) {
    auto maze = freshMaze(1);
    std::vector<std::uint8_t> bytes(130, 0x0F);
    bytes[0] = 0x1B;    // (0, 0)
    bytes[12] = 0x01;   // (0, 12), top of the first column
    bytes[13] = 0x02;   // (1, 0)
    bytes[129] = 0x2F;  // (9, 12)
    ASSERT_TRUE(maze->readMapfile(bytes));
    EXPECT_TRUE(maze->cube(0, 0).isStart);
    EXPECT_FALSE(maze->cube(0, 0).wallLeft);
    EXPECT_EQ(maze->cube(0, 12).getWallCount(), 1);
    EXPECT_TRUE(maze->cube(0, 12).wallTop);
    EXPECT_TRUE(maze->cube(1, 0).wallBottom);
    EXPECT_EQ(maze->cube(1, 0).getWallCount(), 1);
    EXPECT_TRUE(maze->cube(9, 12).isFinish);
    EXPECT_EQ(maze->cube(9, 12).cellX, 9);
    EXPECT_EQ(maze->cube(9, 12).cellY, 12);
    EXPECT_EQ(maze->mapfileBytes(), bytes);
}

TEST(LevelFile, ALongFileFillsTheGridAndTheRestIsIgnored) {
    auto maze = freshMaze(1);
    std::vector<std::uint8_t> bytes(1000, 0x0F);
    for (size_t n = 0; n < 130; ++n) bytes[n] = 0x00;
    ASSERT_TRUE(maze->readMapfile(bytes));
    EXPECT_EQ(maze->mapfileBytes(), std::vector<std::uint8_t>(130, 0x00));
}

TEST(LevelFile, AShortFileLeavesTheOtherCellsClosed) {
    auto maze = freshMaze(1);
    std::vector<std::uint8_t> bytes(20, 0x10);
    ASSERT_TRUE(maze->readMapfile(bytes));
    EXPECT_TRUE(maze->cube(1, 6).isStart);  // byte 19
    EXPECT_EQ(maze->cube(1, 7).getWallCount(), 4);
    EXPECT_FALSE(maze->cube(1, 7).isStart);
    EXPECT_EQ(maze->cube(1, 7).cellX, 1);
    EXPECT_EQ(maze->cube(1, 7).cellY, 7);
}

TEST(LevelFile, NoBytesLeaveTheGridAsItWas) {
    auto maze = freshMaze(1);
    maze->cube(2, 2).wallTop = false;
    EXPECT_FALSE(maze->readMapfile(std::vector<std::uint8_t>{}));
    EXPECT_FALSE(maze->cube(2, 2).wallTop);
}

TEST(LevelFile, InitMazeMakesFreshClosedCells) {
    auto maze = freshMaze(501);
    maze->cube(36, 48).wayMarked = true;
    maze->cube(36, 48).isFinish = true;
    maze->cube(36, 48).centreX = 99;
    maze->initMaze();
    const MazeCube& c = maze->cube(36, 48);
    EXPECT_EQ(c.getWallCount(), 4);
    EXPECT_FALSE(c.isFinish);
    EXPECT_FALSE(c.wayMarked);
    EXPECT_EQ(c.centreX, 0);
    EXPECT_EQ(c.cellX, 36);
    EXPECT_EQ(c.cellY, 48);
}

TEST(LevelFile, WriteTakesTheFirstFreeNumberAndKeepsCounting) {
    TempFolder folder;
    auto maze = freshMaze(11);
    maze->cube(0, 3).isStart = true;
    std::set<std::string> taken = {"level001.dat", "level002.dat"};
    auto exists = [&](const std::string& name) { return taken.count(name) > 0 || fs::exists(folder.path() / name); };

    std::string first = maze->writeMapfile(exists, folder.path().string());
    EXPECT_EQ(fs::path(first).filename(), "level003.dat");
    EXPECT_EQ(maze->levelFileCounter, 3);
    std::vector<std::uint8_t> bytes = fileBytes(first);
    ASSERT_EQ(bytes.size(), size_t(13 * 17));
    EXPECT_EQ(bytes[3], 0x1F);
    EXPECT_EQ(bytes, maze->mapfileBytes());

    std::string second = maze->writeMapfile(exists, folder.path().string());
    EXPECT_EQ(fs::path(second).filename(), "level004.dat");
}

TEST(LevelFile, AFolderThatCannotBeWrittenGetsNothing) {
    TempFolder folder;
    auto maze = freshMaze(1);
    std::string missing = (folder.path() / "no" / "such" / "folder").string();
    EXPECT_EQ(maze->writeMapfile([](const std::string&) { return false; }, missing), "");
}

TEST(LevelBandTable, BandsChangeAtTheirFirstLevels) {
    struct Case {
        int level, across, up, cellSize, timeLimit;
        float threeStar, perCell, factor;
    };
    const Case table[] = {
        {1, 10, 13, 47, 80, 0.24f, 0.1f, 1.7f},       {10, 10, 13, 47, 80, 0.24f, 0.1f, 1.7f},
        {11, 13, 17, 36, 80, 0.21f, 0.1f, 1.7f},      {70, 15, 20, 32, 96, 0.22f, 0.1f, 1.7f},
        {71, 18, 24, 26, 104, 0.24f, 0.08f, 1.7f},    {200, 22, 29, 22, 120, 0.3f, 0.08f, 1.7f},
        {500, 30, 40, 16, 150, 0.48f, 0.07f, 1.65f},  {501, 37, 49, 13, 180, 0.78f, 0.05f, 1.65f},
        {1000, 37, 49, 13, 180, 0.78f, 0.05f, 1.65f},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.level);
        const LevelBand& band = levelBand(c.level);
        EXPECT_EQ(band.cellsAcross, c.across);
        EXPECT_EQ(band.cellsUp, c.up);
        EXPECT_EQ(band.cellSize, c.cellSize);
        EXPECT_EQ(band.stageTimeLimit, c.timeLimit);
        EXPECT_EQ(band.threeStarRatio, c.threeStar);
        EXPECT_EQ(band.secondsPerCell, c.perCell);
        EXPECT_EQ(band.moveLimitFactor, c.factor);
    }
}

}  // namespace
