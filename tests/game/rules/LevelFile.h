// LevelFile: a level file built cell by cell for tests of the rules and the
// play scene: every cell closed until passages are opened, so that runs,
// turns and junctions are known.
#pragma once

#include <cstdint>
#include <vector>

#include "game/maze/MazeCube.h"

// By default of the 10 x 13 band (levels 1 to 10); another band's size
// gives a file for its levels.
class LevelFile {
public:
    static constexpr int kAcross = 10;
    static constexpr int kUp = 13;

    explicit LevelFile(int across = kAcross, int up = kUp) : up_(up), bytes_(std::size_t(across * up), 0x0F) {}

    // Opens the wall between (x, y) and its neighbour in direction (1 up,
    // 2 left, 3 down, 4 right) on both sides.
    LevelFile& open(int x, int y, int direction) {
        int nx = x, ny = y;
        std::uint8_t mine = 0, theirs = 0;
        switch (direction) {
        case 1:
            ny = y + 1;
            mine = MazeCube::kWallTop;
            theirs = MazeCube::kWallBottom;
            break;
        case 2:
            nx = x - 1;
            mine = MazeCube::kWallLeft;
            theirs = MazeCube::kWallRight;
            break;
        case 3:
            ny = y - 1;
            mine = MazeCube::kWallBottom;
            theirs = MazeCube::kWallTop;
            break;
        case 4:
            nx = x + 1;
            mine = MazeCube::kWallRight;
            theirs = MazeCube::kWallLeft;
            break;
        }
        at(x, y) &= std::uint8_t(~mine);
        at(nx, ny) &= std::uint8_t(~theirs);
        return *this;
    }
    // Opens a straight passage of `cells` steps from (x, y).
    LevelFile& corridor(int x, int y, int direction, int cells) {
        for (int i = 0; i < cells; ++i) {
            open(x, y, direction);
            if (direction == 1) ++y;
            if (direction == 2) --x;
            if (direction == 3) --y;
            if (direction == 4) ++x;
        }
        return *this;
    }
    LevelFile& start(int x, int y) {
        at(x, y) |= MazeCube::kStart;
        return *this;
    }
    LevelFile& finish(int x, int y) {
        at(x, y) |= MazeCube::kFinish;
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // The maze most tests run in:
    //
    //   start (0,0) -> right to (3,0), a corner up to the junction (3,2);
    //   (2,2) is a dead end left of the junction; above it (3,3) turns
    //   right along row 3 to the finish (9,3).
    static LevelFile corridors() {
        LevelFile f;
        f.start(0, 0).finish(9, 3);
        f.corridor(0, 0, 4, 3).corridor(3, 0, 1, 3).open(3, 2, 2).corridor(3, 3, 4, 6);
        return f;
    }

private:
    std::uint8_t& at(int x, int y) { return bytes_[std::size_t(x * up_ + y)]; }
    int up_;
    std::vector<std::uint8_t> bytes_;
};
