// Transparent mesh parts are not drawn where the scene meets them: they are
// collected in one of two lists and drawn later from the farthest to the
// nearest. The drawing pass picks the list with SetTransparentQueue; any
// selector other than 0 or 1 queues nothing and the caller draws the part.
// A list holds 1024 parts between flushes; more are dropped (one log line a
// frame), since flushing early would draw them with another pass's state.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstdint>

struct sMeshPieceDraw;
struct sModelRenderRecord;

constexpr int kTransparentListCapacity = 1024;

struct TransparentNodeEntry {
    const sMeshPieceDraw* node;
    M4D matrix;
    // 0 when the matrix is the identity; parts of one group share their matrix.
    int32_t group;
    const sModelRenderRecord* model;
    float distance;
};

struct TransparentNodeList {
    int count = 0;
    int groupCounter = 1;
    TransparentNodeEntry entries[kTransparentListCapacity];
    TransparentNodeEntry* order[kTransparentListCapacity];
    uint32_t droppedFrame = 0xFFFFFFFFu;

    void Push(const sMeshPieceDraw* node, const M4D& matrix, bool sameGroup, const sModelRenderRecord* model);
    void SortAndDraw();
};

struct TransparentNodeVars {
    int R_ShowTranspBox = 0;
    float R_TranspZBias = 200;
    int RenderDecals = 1;
};
TransparentNodeVars& GetTransparentNodeVars();

// Lists 0 and 1.
TransparentNodeList& GetTransparentNodeList(int list);
void SetTransparentQueue(int selector);
int GetTransparentQueue();
// False when the selector queues nothing (the caller draws the part); with
// RenderDecals 0 the part is dropped.
bool QueueTransparentNode(const sMeshPieceDraw* node, const M4D& matrix, bool sameGroup,
                          const sModelRenderRecord* model);
// Sorts and draws list 0 or 1 and empties it; other values do nothing.
void FlushTransparentNodes(int list);
