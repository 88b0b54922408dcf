#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/maze/LevelCheck.h"
#include "game/maze/Maze.h"
#include "game/maze/MazePicture.h"

namespace {

std::unique_ptr<Maze> shipped(int level) {
    auto maze = std::make_unique<Maze>();
    maze->setLevel(level);
    maze->initMaze();
    auto bytes = readWholeFile(std::string(LUMIVALE_LEVELDATA_DIR) + "/" + levelFileName(level));
    EXPECT_TRUE(bytes.has_value());
    maze->readMapfile(bytes.value_or(std::vector<std::uint8_t>{}));
    return maze;
}

TEST(MazePicture, APictureReadsBackAsTheSameMaze) {
    for (int level : {1, 100, 1000}) {
        auto maze = shipped(level);
        std::vector<std::uint8_t> bytes = maze->mapfileBytes();
        std::vector<std::string> picture = drawMazePicture(*maze, false);
        auto copy = std::make_unique<Maze>();
        copy->setLevel(level);
        ASSERT_TRUE(readMazePicture(picture, *copy)) << level;
        EXPECT_EQ(copy->mapfileBytes(), bytes) << level;
    }
}

TEST(MazePicture, TheRouteShowsTheStepOutOfEachCell) {
    auto maze = shipped(1);
    maze->resetRoute();
    maze->searchRoot();
    std::vector<std::string> picture = drawMazePicture(*maze, true);
    // The tutorial's start at (0, 11) leads down the left column to (0, 2),
    // which turns right.
    auto cellChar = [&](int x, int y) { return picture[2 * size_t(12 - y) + 1][2 * size_t(x) + 1]; };
    EXPECT_EQ(cellChar(0, 11), 'S');
    EXPECT_EQ(cellChar(0, 10), 'v');
    EXPECT_EQ(cellChar(0, 2), '>');
    EXPECT_EQ(cellChar(9, 5), '^');
    EXPECT_EQ(cellChar(9, 6), 'F');
    EXPECT_EQ(cellChar(5, 8), ' ');
}

TEST(MazePicture, APictureOfAnotherSizeIsRefused) {
    auto maze = std::make_unique<Maze>();
    maze->setSize(2, 1);
    maze->initMaze();
    maze->cube(0, 0).wallRight = false;
    EXPECT_FALSE(readMazePicture({"+-+-+", "|S F|"}, *maze));
    EXPECT_FALSE(readMazePicture({"+-+-+-+", "|S   F|", "+-+-+-+"}, *maze));
    EXPECT_FALSE(readMazePicture({"+-+-+", "|S F", "+-+-+"}, *maze));
    EXPECT_FALSE(maze->cube(0, 0).wallRight);
    EXPECT_TRUE(readMazePicture({"+-+-+", "|S F|", "+-+-+"}, *maze));
    EXPECT_TRUE(maze->cube(0, 0).isStart);
    EXPECT_TRUE(maze->cube(1, 0).isFinish);
}

}  // namespace
