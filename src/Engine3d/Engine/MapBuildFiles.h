// Chunk files of the world (dummies, world meshes, the map build) written
// whole or not at all: the body goes to a temporary file beside the target,
// which is renamed over it only when every write succeeded. A target left
// read-only is made writable first.
#pragma once

#include <functional>

class cChunkStream;

// 0, or −1 with the engine error "\n'%s'" reported at level 0.
int WriteChunkFileAtomically(const char* target, const char* mode, const std::function<void(cChunkStream&)>& body);
