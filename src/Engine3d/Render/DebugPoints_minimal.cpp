// Until the render passes draw them, debug points are only kept, so that
// tools and tests can see them; the oldest stay when the list is full.
#include "Engine3d/Render/DebugPoints.h"

#include <cstddef>

namespace {

constexpr size_t kMaxPoints = 4096;

std::vector<sDebugPoint>& Points() {
    static std::vector<sDebugPoint> points;
    return points;
}

} // namespace

void DebugAddPoint(const V3D& position, uint32_t colour, float size) {
    if (Points().size() < kMaxPoints)
        Points().push_back(sDebugPoint{position, colour, size});
}

const std::vector<sDebugPoint>& DebugPoints() {
    return Points();
}

void ClearDebugPoints() {
    Points().clear();
}
