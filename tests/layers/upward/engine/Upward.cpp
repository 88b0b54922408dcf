// A deliberate upward include: the engine may not see the game.
#include "engine/Node.h"
#include "game/play/GameScene.h"
