// The "Physics" script library: surfaces, imported physics scenes and their
// bodies, twisters, world joints, breakable bodies, cloth state, the sabre
// test against cloths, ignored collision pairs and the physics debug drawing.
//
// Entities are named by their entity name; a function that names a body, a
// cloth or an object acts only when that entity exists and passes its type
// test, otherwise it returns its usual result without an effect. A physics
// scene is the set of bodies linked to a named body through their first
// joint partners; joint partners may form a cycle, so every walk visits a
// body once.
#pragma once

struct lua_State;
class cPxBodyPhysics;

// Puts the opener into the machine's "Physics" slot.
void LuaInstallPhysicsLibrary();
void LuaOpenPhysicsLib(lua_State* state);

// The library's flag: physics debug drawing was last switched on.
bool PhysicsLibDebugVisible();

// Calls the callback for every body of the named body's scene: the chain
// below it (its first joint partner, that one's, ...), the body, then the
// bodies whose first joint partner is one already reached above it; with
// wholeScene false, for the body alone. Every body is visited once even when
// partners form a cycle, and the set is gathered before the first call, so
// the callback may release joints or delete bodies. The number of bodies
// called; 0 when no physics body has the name.
typedef void (*tSceneBodyCallback)(cPxBodyPhysics* body, void* data);
int ForEachSceneBody(const char* name, tSceneBodyCallback callback, void* data, bool wholeScene = true);
