// Whether the HUD's book scene item is being shown: the model manager then
// renders through the front-end menu's book camera. Raised by the item's
// construction and cleared by its destruction.
#pragma once

#include <cstdint>

extern uint8_t BookSceneActive;
