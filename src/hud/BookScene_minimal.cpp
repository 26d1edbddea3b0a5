// Minimal book scene flag (see BookScene.h).
#include "hud/BookScene.h"

uint8_t BookSceneActive = 0;
