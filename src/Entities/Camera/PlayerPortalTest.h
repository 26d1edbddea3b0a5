// Whether the player's model takes the portal visibility test: the camera
// presets clear it while the active camera's mode bytes are set (for cameras
// that can see the player from outside its sector).
//
// Minimal until the camera presets are built: always 1. The model renderer
// sits below this folder and asks through its hook, installed by the program.
#pragma once

#include <cstdint>

extern uint8_t PlayerPortalTestEnabled;
