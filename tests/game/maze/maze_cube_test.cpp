#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "game/maze/MazeCell.h"
#include "game/maze/MazeCube.h"
#include "game/maze/Stack.h"

// Counts the allocations of this test program while a test asks for it.
namespace {
bool countingAllocations = false;
int allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) {
        ++allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Decoding {
    int code;
    bool top, bottom, left, right, start, finish;
    int walls;
};

TEST(MazeCube, DecodesEachBitOfTheCellByte) {
    const Decoding table[] = {
        {0x0F, true, true, true, true, false, false, 4},
        {0x1B, true, true, false, true, true, false, 3},
        {0x00, false, false, false, false, false, false, 0},
        {0x05, true, false, true, false, false, false, 2},
        {0x2A, false, true, false, true, false, true, 2},
        {0xC4, false, false, true, false, false, false, 1},  // bits 6 and 7 ignored
        {0x3F, true, true, true, true, true, true, 4},
    };
    for (const Decoding& d : table) {
        SCOPED_TRACE(d.code);
        MazeCube cube;
        EXPECT_EQ(cube.parse(static_cast<std::int8_t>(d.code), 3, 4), 0);
        EXPECT_EQ(cube.wallTop, d.top);
        EXPECT_EQ(cube.wallBottom, d.bottom);
        EXPECT_EQ(cube.wallLeft, d.left);
        EXPECT_EQ(cube.wallRight, d.right);
        EXPECT_EQ(cube.isStart, d.start);
        EXPECT_EQ(cube.isFinish, d.finish);
        EXPECT_EQ(cube.getWallCount(), d.walls);
        EXPECT_EQ(cube.cellX, 3);
        EXPECT_EQ(cube.cellY, 4);
    }
}

TEST(MazeCube, ToStringGivesBackTheByteWithoutTheUnusedBits) {
    for (int c = 0; c < 256; ++c) {
        MazeCube cube;
        cube.parse(static_cast<std::int8_t>(c), 0, 0);
        std::int8_t code = cube.toString();
        EXPECT_EQ(std::uint8_t(code), c & 0x3F) << c;
        EXPECT_EQ(cube.cellCode, code);
    }
}

TEST(MazeCube, ParseClearsTheCentreButKeepsTheWayMark) {
    MazeCube cube;
    cube.centreX = 120;
    cube.centreY = 300;
    cube.wayMarked = true;
    cube.parse(0x0F, 1, 2);
    EXPECT_EQ(cube.centreX, 0);
    EXPECT_EQ(cube.centreY, 0);
    EXPECT_TRUE(cube.wayMarked);
}

TEST(MazeCube, IsVisitComparesCoordinatesOnly) {
    MazeCube cube;
    cube.parse(0x0F, 3, 4);
    const MazeCell sameCell{3, 4, 2};
    const MazeCell otherCell{4, 3, 0};
    EXPECT_TRUE(cube.isVisit(&sameCell));
    EXPECT_FALSE(cube.isVisit(&otherCell));
    EXPECT_FALSE(cube.isVisit(nullptr));
}

TEST(Stack, PopsInReverseOrderAndRefusesPushesBeyondItsCapacity) {
    Stack<MazeCell, 3> stack;
    EXPECT_TRUE(stack.push({1, 2, 3}));
    EXPECT_TRUE(stack.push({4, 5, 1}));
    EXPECT_TRUE(stack.push({6, 7, 0}));
    EXPECT_FALSE(stack.push({8, 9, 0}));
    EXPECT_EQ(stack.count, 3);

    MazeCell top = stack.pop();
    EXPECT_EQ(top.cellX, 6);
    EXPECT_EQ(stack.count, 2);
    EXPECT_EQ(stack.items[2].cellX, 0);
    EXPECT_EQ(stack.at(1).routeStep, 1);
    ASSERT_NE(stack.top(), nullptr);
    EXPECT_EQ(stack.top()->cellX, 4);

    stack.clear();
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.items[0].cellX, 0);
    EXPECT_EQ(stack.top(), nullptr);
    EXPECT_EQ(stack.pop().cellX, 0);  // an empty stack gives a default record
    EXPECT_EQ(stack.count, 0);
}

TEST(Stack, RouteStackHoldsAWholeLargestGrid) {
    Stack<MazeCell> stack;
    for (int k = 0; k < 37 * 49; ++k) {
        ASSERT_TRUE(stack.push({k / 49, k % 49, 0})) << k;
    }
    EXPECT_FALSE(stack.push({}));
    stack.init();
    EXPECT_EQ(stack.count, 0);
}

// One allocation per record made long fuzzing runs of the level reader run
// out of memory under the sanitizer.
TEST(Stack, FillingAndEmptyingAWholeRouteAllocatesNothing) {
    auto stack = std::make_unique<Stack<MazeCell>>();
    countingAllocations = true;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < Stack<MazeCell>::kCapacity; ++k) {
            stack->push({k, k, 1});
        }
        while (!stack->empty()) {
            stack->pop();
        }
    }
    countingAllocations = false;
    EXPECT_EQ(allocations, 0);
}

}  // namespace
