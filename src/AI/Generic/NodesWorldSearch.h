// The adjacency search both graphs share: the point's own cell, then shells
// of cells growing face by face over the point grid, each candidate passed
// through the distance bounds and the caller's test.
#pragma once

#include "AI/Generic/NodesWorldSup.h"

#include <algorithm>
#include <cmath>

struct GraphShellSearch {
    const GridElements* grid;
    float distMin;
    float distMax;
    bool softLimit;
    float limit; // the graph's largest adjacency distance
};

namespace navgraph_detail {

inline int CellOnAxis(const GridElements& grid, float p, int axis) {
    const float size = grid.GetCellSize()[axis];
    const int n = grid.GetDim(axis);
    if (!(size > 0.0f))
        return 0;
    const float f = (p - grid.GetBottom()[axis]) / size;
    if (!(f < float(n)))
        return n - 1;
    return f > 0.0f ? int(f) : 0;
}

} // namespace navgraph_detail

// Appends to out (capacity max) the points the test accepts; returns how many
// there are. The test gets each candidate that passes the distance bounds.
template <class Test>
int SearchAdjacentPoints(const GraphShellSearch& s, const V3D& point, PointVis** out, int max, Test&& test) {
    int count = 0;
    const GridElements* grid = s.grid;
    if (!grid || max <= 0)
        return 0;
    const float minSq = s.distMin * s.distMin, maxSq = s.distMax * s.distMax, limitSq = s.limit * s.limit;
    auto examine = [&](int ix, int iy, int iz) {
        const std::vector<PointVis*>* cell = grid->GetListElemCoord(ix, iy, iz);
        if (!cell)
            return;
        for (PointVis* candidate : *cell) {
            if (count >= max)
                return;
            const float d = (point - candidate->position).LengthSq();
            if (!(d < limitSq) || !(d > minSq) || (!s.softLimit && !(d < maxSq)))
                continue;
            if (test(candidate))
                out[count++] = candidate;
        }
    };
    int own[3];
    for (int a = 0; a < 3; ++a)
        own[a] = navgraph_detail::CellOnAxis(*grid, point[a], a);
    const V3D cellSize = grid->GetCellSize();
    if (minSq <= cellSize.LengthSq())
        examine(own[0], own[1], own[2]);
    if (count >= max)
        return count;

    int extent[3] = {1, 1, 1};
    if (s.distMin > 0.0f) {
        const V3D far = point + V3D(0.57735f, 0.57735f, 0.57735f) * s.distMin;
        for (int a = 0; a < 3; ++a)
            extent[a] = std::max(1, navgraph_detail::CellOnAxis(*grid, far[a], a) - own[a]);
    }
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(0, own[a] - (extent[a] - 1));
        hi[a] = std::min(grid->GetDim(a) - 1, own[a] + (extent[a] - 1));
    }
    bool open[6] = {true, true, true, true, true, true};
    for (int k = 0;; ++k) {
        bool moved[6] = {};
        for (int f = 0; f < 6; ++f) {
            if (!open[f])
                continue;
            const int axis = f / 2;
            const bool up = (f % 2) == 0;
            const float step = float(k) * cellSize[axis];
            if ((up && hi[axis] + 1 > grid->GetDim(axis) - 1) || (!up && lo[axis] - 1 < 0) || step >= s.limit ||
                (!s.softLimit && s.distMax <= step)) {
                open[f] = false;
                continue;
            }
            if (s.softLimit && count > 0 && s.distMax <= step)
                return count;
            moved[f] = true;
            if (up)
                ++hi[axis];
            else
                --lo[axis];
        }
        // The new slabs, each cell once: an axis's slab leaves out the
        // columns the slabs of the axes before it took.
        bool done = false;
        auto after = [&]() {
            done = count >= max || (s.softLimit && count > 0 && s.distMax <= float(k) * cellSize.x);
            return done;
        };
        int range[3][2];
        for (int a = 0; a < 3; ++a) {
            range[a][0] = lo[a];
            range[a][1] = hi[a];
        }
        for (int f = 0; f < 6 && !done; ++f) {
            if (!moved[f])
                continue;
            const int axis = f / 2;
            const int at = (f % 2) == 0 ? hi[axis] : lo[axis];
            const int b = (axis + 1) % 3, c = (axis + 2) % 3;
            for (int i = range[b][0]; i <= range[b][1] && !done; ++i) {
                for (int j = range[c][0]; j <= range[c][1] && !done; ++j) {
                    int cellAt[3];
                    cellAt[axis] = at;
                    cellAt[b] = i;
                    cellAt[c] = j;
                    examine(cellAt[0], cellAt[1], cellAt[2]);
                    after();
                }
            }
            if ((f % 2) == 1 || !moved[f + 1]) {
                // Both slabs of this axis are done: later axes skip them.
                if (moved[axis * 2])
                    range[axis][1] = hi[axis] - 1;
                if (moved[axis * 2 + 1])
                    range[axis][0] = lo[axis] + 1;
            }
        }
        if (done)
            return count;
        if (!open[0] && !open[1] && !open[2] && !open[3] && !open[4] && !open[5])
            return count;
    }
}
