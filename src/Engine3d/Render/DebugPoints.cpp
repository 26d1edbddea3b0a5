// The debug point list (see DebugPoints.h).
#include "Engine3d/Render/DebugPoints.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdlib>
#include <cstring>

namespace {

// Collects debug records in one growing array and turns them into markers, lines and boxes once
// per DrawDebugPoints call. Drawing does not empty the list, so records are drawn again until
// ClearDebugPoints or a full list frees them.
struct DebugPointList {
    int count = 0;
    int capacity = 0;
    sDebugPoint* records = nullptr;
    // Set by the first add and not reset by Free, so the count line is still printed, with 0,
    // after a clear.
    bool present = false;

    void Free() {
        std::free(records);
        records = nullptr;
        capacity = 0;
        count = 0;
    }
    ~DebugPointList() { Free(); }
} g_points;

} // namespace

void AddDebugPoint(const V3D& point, uint32_t colour, float value) {
    DebugPointList& l = g_points;
    l.present = true;
    if (l.count >= kMaxDebugPoints)
        l.Free();
    if (l.capacity < l.count + 1) {
        // Grows by a quarter beyond the need: capacities run 1, 2, 3, 5, 7, 10.
        const int grown = (l.count + 1) + (l.count + 1) / 4;
        void* more = std::realloc(l.records, sizeof(sDebugPoint) * size_t(grown));
        // When realloc fails the old block is still valid, so the list stays as it was and only
        // this point is dropped.
        if (!more)
            return;
        l.records = static_cast<sDebugPoint*>(more);
        l.capacity = grown;
    }
    l.records[l.count++] = sDebugPoint{point, colour, value};
}

void AddDebugSegment(const V3D& a, const V3D& b, uint32_t colourA, uint32_t colourB) {
    AddDebugPoint(a, colourA, -1);
    AddDebugPoint(b, colourB, 1);
}

void DrawDebugPoints() {
    const DebugPointList& l = g_points;
    if (!l.present)
        return;
    DebugFontPrint(10, 100, 255, "puntos: %d", l.count);
    static bool told = false;
    if (!told)
        DebugPrintf("Debug points: the frame draws %d\n", l.count);
    told = true;
    for (int j = 0; j < l.count; ++j) {
        const sDebugPoint& r = l.records[j];
        const bool hasNext = j + 1 < l.count;
        if (r.value >= 0) {
            DebugDrawAxisMarker(r.position, r.value, r.colour);
        } else if (!hasNext) {
            // A line or box needs a second record; a last one without a partner is not drawn.
            break;
        } else {
            // Advancing j here consumes the partner, so its own value is not read: in a segment's
            // -1, 1 pair the 1 draws no marker.
            const sDebugPoint& next = l.records[++j];
            if (r.value < -1) {
                DebugDrawBox(r.position, next.position, r.colour);
            } else if (r.colour == next.colour) {
                DebugDrawLine(r.position, next.position, r.colour);
            } else {
                const V3D middle = (r.position + next.position) * 0.5f;
                DebugDrawLine(r.position, middle, r.colour);
                DebugDrawLine(middle, next.position, next.colour);
            }
        }
    }
}

void ClearDebugPoints() {
    g_points.Free();
}

int GetDebugPointCount() {
    return g_points.count;
}

const sDebugPoint* GetDebugPoints() {
    return g_points.records;
}
