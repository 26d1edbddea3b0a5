// vector3d: positions, directions, angles and colours in scripts.
//
// One userdata of four floats (x, y, z, w; for colours r, g, b, a) with the
// registry metatable "vector3d": arithmetic operators, component access by
// index 0..3 or by letter, and methods looked up by name. Natives read it with
// the letter "v" (a pointer into the userdata, so writes reach the script's
// value) and return it with "v" or "V" (always a new userdata).
#pragma once

struct lua_State;

#define LUA_VECTOR3D "vector3d"

// Pushes a new vector3d holding the four values; returns its floats.
float* LuaPushVector(lua_State* state, float x, float y, float z, float w);
// The floats of the vector3d at index; raises the type error otherwise.
float* LuaCheckVector(lua_State* state, int index);
// The floats when the value is a vector3d, else null (never raises).
float* LuaToVector(lua_State* state, int index);

// Registers the metatable and the globals V3D, V2D, Color and V4D.
int LuaOpenVector(lua_State* state);
