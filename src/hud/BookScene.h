// Whether the HUD's book scene item is being shown: the model manager then
// renders through the front-end menu's book camera.
//
// Minimal until the book scene item is built: a plain byte, never set here.
#pragma once

#include <cstdint>

extern uint8_t BookSceneActive;
