// A small level of boxes answering the scene's segment and sphere tests, and
// graphs of both kinds whose points and links a test lays out.
#pragma once

#include "AI/Generic/NodesWorld2D.h"
#include "AI/Generic/NodesWorldConfig.h"
#include "Engine3d/Engine/LevelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Answers the engine's line and sphere queries from a list of axis-aligned boxes, so that
// navigation code meets geometry placed by the test. The fixture installs both hooks and empties
// the list before each test, and undoes this afterwards. Both hooks end in the same nearest-hit
// search, a sphere being a segment against boxes grown by its radius. GraphLayout writes points
// and then links straight into a graph, and LaidGraph offers the same on graphs a test holds
// itself.
struct WorldBox {
    V3D min, max;
};

inline std::vector<WorldBox>& WorldBoxes() {
    static std::vector<WorldBox> boxes;
    return boxes;
}

// Line queries since SetUp; sphere tests are not counted.
inline int& LineTests() {
    static int count = 0;
    return count;
}

// First entry parameter t in [0, 1] of the segment into the box grown by r.
inline bool SegmentBox(const V3D& a, const V3D& b, const WorldBox& box, float r, float* t) {
    // lo to hi is the part of the segment inside the slabs seen so far. From x = 0 to 100 against
    // a box from 40 to 60 it is 0.4 to 0.6. Another axis whose range lies apart from that makes lo
    // pass hi, a miss. A start inside the box leaves lo at 0.
    float lo = 0.0f, hi = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        const float mn = box.min[axis] - r, mx = box.max[axis] + r;
        // The segment runs along this slab, where dividing by d would fail: it is outside for
        // good, or the axis sets no limit.
        if (std::fabs(d) < 1e-9f) {
            if (a[axis] < mn || a[axis] > mx)
                return false;
            continue;
        }
        float t0 = (mn - a[axis]) / d, t1 = (mx - a[axis]) / d;
        // A segment running towards lower values meets the max face first.
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi)
            return false;
    }
    *t = lo;
    return true;
}

// Leaves at alone on a miss, which is why both hooks preset it to the end of the segment.
inline bool FirstHit(const V3D& a, const V3D& b, float r, V3D* at) {
    bool hit = false;
    // Beyond the largest t of 1, so the first box struck is always taken.
    float best = 2.0f;
    for (const WorldBox& box : WorldBoxes()) {
        float t;
        if (SegmentBox(a, b, box, r, &t) && t < best) {
            best = t;
            hit = true;
        }
    }
    if (hit && at)
        *at = a + (b - a) * best;
    return hit;
}

inline bool BoxLine(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    ++LineTests();
    *point = b;
    const bool struck = FirstHit(a, b, 0.0f, point);
    // The same plane with its normal along +y, whichever face was struck.
    if (struck && hit)
        hit->plane = V4D(0, 1, 0, 0);
    return struck;
}

inline bool BoxSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = to;
    return FirstHit(from, to, radius, contact);
}

class NavWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorldBoxes().clear();
        LineTests() = 0;
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        SetWorldShapeQueryHooks(hooks);
        // Back to the defaults, so a test may change the variables without affecting the next.
        GetNavGraphVars() = sNavGraphVars();
    }
    void TearDown() override {
        SetWorldLine3DTestHook(nullptr);
        SetWorldShapeQueryHooks(WorldShapeQueryHooks());
        WorldBoxes().clear();
        GetNavGraphVars() = sNavGraphVars();
    }
    static void Box(const V3D& a, const V3D& b) { WorldBoxes().push_back(WorldBox{a, b}); }
};

// Lays points, links and the level box into any graph object (the member
// pointers reach the base's fields of graphs made elsewhere too).
struct GraphLayout : CNodesWorldSup {
    static void Lay(CNodesWorldSup* g, const std::vector<std::vector<V3D>>& graphs, const V3D& boxMin,
                    const V3D& boxMax) {
        g->ReleaseGraphMemory();
        size_t total = 0;
        for (const auto& graph : graphs)
            total += graph.size();
        // Taken through GraphLayout because C++ refuses a protected field on a plain base pointer,
        // even inside a derived struct.
        PointVis*& points = g->*(&GraphLayout::m_points);
        float**& values = g->*(&GraphLayout::m_linkValues);
        points = static_cast<PointVis*>(std::calloc(total ? total : 1, sizeof(PointVis)));
        g->*(&GraphLayout::m_numPointVis) = int(total);
        // Graphs that keep no link values leave this pointer null, and Link tests it before it
        // stores one.
        if (g->GetFileKind().keepLinkValues)
            values = static_cast<float**>(std::calloc(total ? total : 1, sizeof(float*)));
        int32_t& numGraphs = g->*(&GraphLayout::m_numGraphs);
        GraphSlot* slots = g->*(&GraphLayout::m_graphs);
        numGraphs = 0;
        int base = 0;
        for (const auto& graph : graphs) {
            for (size_t i = 0; i < graph.size(); ++i)
                points[base + int(i)].position = graph[i];
            slots[numGraphs] = GraphSlot{points + base, numGraphs, int(graph.size())};
            ++numGraphs;
            base += int(graph.size());
        }
        g->*(&GraphLayout::m_levelMin) = boxMin;
        g->*(&GraphLayout::m_levelMax) = boxMax;
        g->BuildGridElements();
    }
    // Both ways, with a value on each side.
    static void Link(CNodesWorldSup* g, int a, int b, float value) {
        PointVis* points = g->*(&GraphLayout::m_points);
        float** values = g->*(&GraphLayout::m_linkValues);
        // Each point has its own list of links, so the second round adds the way back.
        for (int k = 0; k < 2; ++k) {
            const int from = k == 0 ? a : b, to = k == 0 ? b : a;
            g->LinkPoints(points + from, points + to);
            g->FillInBufferLinkPointVis(from);
            // The new link is the last in its point's list, hence numLinks - 1.
            if (values)
                values[from][points[from].numLinks - 1] = value;
        }
    }
    // The index runs across all graphs: after two graphs of 3 points, 3 is the first point of the
    // second. It is not checked.
    static PointVis* PointAt(CNodesWorldSup* g, int i) { return (g->*(&GraphLayout::m_points)) + i; }
    static GraphInfo& Slot(CNodesWorldSup* g, int i) { return (g->*(&GraphLayout::m_slotInfo))[i]; }
};

template <class G> class LaidGraph : public G {
public:
    void Lay(const std::vector<std::vector<V3D>>& graphs, const V3D& boxMin, const V3D& boxMax) {
        GraphLayout::Lay(this, graphs, boxMin, boxMax);
    }
    // The default of 0 makes a plain link; the floor search test passes a value above 0 for a
    // jump.
    void Link(int a, int b, float value = 0.0f) { GraphLayout::Link(this, a, b, value); }
    PointVis* At(int i) { return this->GetPointVis(i); }
    GraphInfo& Slot(int i) { return GraphLayout::Slot(this, i); }
};
