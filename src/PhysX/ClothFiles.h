// The two files a cloth reads beside its model: the texture coordinates
// (".tc": two 32-bit floats per vertex of the cloth mesh, in vertex order,
// nothing before or after) and the cloth state (particle count, then the
// positions and the velocities, three 32-bit floats each, machine order).
//
// Both are outside data: the readers take the bytes and the count the cloth
// expects, check the length against it and hand back nothing on a mismatch.
// The state writer goes through the physics stream, so a save lands in a
// temporary file that replaces the old one only once it is complete.
#pragma once

#include "platform/physx/NxPhysics.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Texture coordinates for vertexCount vertices: false (and uvs emptied) when
// the data is shorter or its length is not a multiple of 8. Longer data
// gives its first vertexCount entries.
bool ParseClothTexCoords(const uint8_t* data, size_t size, uint32_t vertexCount, std::vector<float>* uvs);
// The ".tc" bytes of the coordinates (two floats a vertex).
std::string WriteClothTexCoords(const std::vector<float>& uvs);
// The data file read whole (at most 8 bytes for each of vertexCount
// vertices are used); false with a log line when it is missing or damaged.
bool ReadClothTexCoordsFile(const char* name, uint32_t vertexCount, std::vector<float>* uvs);

// A cloth state for exactly `particles` particles: false when the stored
// count differs, the length is not 4 + 24 × count or a value is not finite.
bool ParseClothState(const uint8_t* data, size_t size, uint32_t particles, std::vector<NxVec3>* positions,
                     std::vector<NxVec3>* velocities);
// Cloth state files carry their own extension; other names are refused.
constexpr const char* kClothStateKind = ".cst";

// Reads a ".cst" state file of the data root (other names are refused);
// false with a log line for a missing or damaged file.
bool ReadClothStateFile(const char* name, uint32_t particles, std::vector<NxVec3>* positions,
                        std::vector<NxVec3>* velocities);
// Writes a ".cst" state file of the data root through a temporary file;
// false with a log line when the name is refused (it leaves the data root,
// is too long or names another kind of file) or the write fails (the old
// file, if any, is kept).
bool WriteClothStateFile(const char* name, const std::vector<NxVec3>& positions, const std::vector<NxVec3>& velocities);
