// The mesh batch queue: opaque mesh parts are queued (up to 1024 at a time)
// and drawn sorted by texture and material when the render core flushes its
// draw queues; transparent parts go to the transparent lists (TransparentNodes.h).
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>

struct sMeshPieceDraw;
struct sModelRenderRecord;

constexpr int kMeshQueueCapacity = 1024;

struct MeshQueueEntry {
    const sMeshPieceDraw* part;
    M4D world;
    // Identities, compared as whole numbers: never a pointer difference cut short.
    uintptr_t textureKey;
    int32_t group;
    const sModelRenderRecord* model;
};

// Queues or draws the chain of parts; world is the model's when a record is
// given, else the first part's node matrix.
int QueueMeshParts(const sMeshPieceDraw* first, const sModelRenderRecord* model);
int FlushMeshQueue();
// Texture, then material, then unskinned parts first.
int CompareQueuedMeshes(const MeshQueueEntry* a, const MeshQueueEntry* b);
int GetMeshQueueCount();
// Frees the entries (program exit).
void FreeMeshQueue();
// Forgets queued parts whose owner is going away before the pass flushes.
void DropMeshQueue();

struct MeshQueueVars {
    int R_MeshCache = 1;
};
MeshQueueVars& GetMeshQueueVars();
