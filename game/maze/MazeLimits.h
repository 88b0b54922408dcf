// The largest grid any level uses, which sizes every fixed table of a Maze.
#pragma once

constexpr int kMaxCellsAcross = 37;
constexpr int kMaxCellsUp = 49;
constexpr int kMaxCells = kMaxCellsAcross * kMaxCellsUp;
