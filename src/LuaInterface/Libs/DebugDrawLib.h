// The "DebugDraw" script library: debug shapes, texts and lines that scripts
// draw for the current frame, and the shared debug line buffer.
#pragma once

#include <cstdint>

struct lua_State;

// Puts the opener into the machine's "DebugDraw" slot.
void LuaInstallDebugDrawLibrary();
void LuaOpenDebugDrawLib(lua_State* state);

// A script colour (components 0 … 255 in x, y, z, w) packed 0xAARRGGBB; each
// component is truncated and clamped to a byte (NaN gives 0).
uint32_t DebugDrawPackColour(const float* rgba);

// Where DrawScuare puts a rectangle of the 640 x 480 screen: the white
// sprite's top-left corner and scale for a physical aspect ratio.
struct sDebugSquare {
    float x, y, scaleX, scaleY;
};
sDebugSquare DebugDrawSquarePlacement(float x, float y, float width, float height, float physicalAspect);

// The 60 points of DrawCircle's strip: alternately on radius 1 and radius 2,
// at 30 angles from start to end (degrees) in 29 equal steps.
void DebugDrawCircleStrip(float cx, float cy, float radius1, float radius2, float startDegrees, float endDegrees,
                          float out[60][2]);

// Sees each 2D shape the library draws with the white sprite: 4 corners of a
// rectangle or the 60 strip points, with the packed colour (tests, tools).
using DebugDrawLibSink = void (*)(const float (*points)[2], int count, uint32_t colour);
void SetDebugDrawLibSink(DebugDrawLibSink sink);
