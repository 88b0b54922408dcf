// A deliberate upward include: the game reaches SDL only through the engine.
#include <SDL2/SDL.h>

#include "engine/Node.h"
