// A deliberate upward include: the maze model never sees the engine.
#include "game/maze/Maze.h"
#include "engine/Node.h"
