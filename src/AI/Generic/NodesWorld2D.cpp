/*
 * Owns the single 2D graph object, loads its graphs for a level, keeps walk tests for the
 * character types of each graph slot, and draws the result for debugging. Create with a negative
 * number hands over to CreateFromScript, which resets the level and, for -1, loads the files and
 * then builds the grid whether or not loading worked. AddHeaderCharType stores the body sizes in
 * m_slotTests and ComputeHeaderMasks fills in the masks; the lookups by type name read the same
 * records. The link filter and the arc drawing share the jump ballistics at the top.
 */
#include "AI/Generic/NodesWorld2D.h"

#include "AI/Generic/NodesWorldConfig.h"
#include "Actions/ActClass.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldGvars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

CNodesWorld2D* g_instance2D = nullptr;

uint32_t Rgb(int r, int g, int b) {
    // Packs the channels as 0xAARRGGBB with alpha full. Nothing is clamped, so a channel above 255
    // would spill into the one beside it.
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

const uint32_t kGraphColours[16] = {Rgb(255, 255, 255), Rgb(255, 255, 0), Rgb(255, 0, 255), Rgb(255, 0, 0),
                                    Rgb(0, 255, 255),   Rgb(0, 255, 0),   Rgb(0, 0, 255),   Rgb(128, 128, 128),
                                    Rgb(192, 192, 192), Rgb(128, 128, 0), Rgb(128, 0, 128), Rgb(128, 0, 0),
                                    Rgb(0, 128, 128),   Rgb(0, 128, 0),   Rgb(0, 0, 128),   Rgb(0, 0, 0)};

uint32_t GraphColour(int slot) {
    // Negative slots take the first colour and slots past 15 wrap round, so slot 17 is drawn like
    // slot 1.
    return kGraphColours[(slot < 0 ? 0 : slot) % 16];
}

void CellBox(const V3D& centre, uint32_t colour) {
    DrawDebugBox(centre - V3D(5.0f, 5.0f, 5.0f), centre + V3D(5.0f, 5.0f, 5.0f), colour);
}

} // namespace

// ---------------------------------------------------------------------------
// Jump links

V3D JumpLaunchVelocity(const V3D& a, const V3D& b, float k) {
    // Flight time is proportional to the straight distance: k = 0.001 over 1000 units gives 1
    // second.
    const float t = k * (b - a).Length();
    // Written as a negation so that a NaN time is turned away along with zero, which coinciding
    // points give; the divisions below need t above 0.
    if (!(t > 0.0f))
        return V3D();
    // Solves b = a + v*t - 490.5*t*t (the last term on y only) for v. A level jump of 1000 units
    // along x in 1 second launches at (1000, 490.5, 0).
    return V3D((b.x - a.x) / t, (b.y - a.y + 490.5f * t * t) / t, (b.z - a.z) / t);
}

float JumpArcLength(const V3D& a, const V3D& b, const V3D& v) {
    // The climb ends when gravity has used up v.y: 490.5 / 981 = 0.5 seconds, which puts the top
    // 122.6 units above the launch point.
    const float tTop = v.y / 981.0f;
    const V3D top = a + v * tTop - V3D(0.0f, 490.5f * tTop * tTop, 0.0f);
    const float toTop = std::hypot(top.x - a.x, top.z - a.z);
    const float toEnd = std::hypot(b.x - a.x, b.z - a.z);
    // The arc is measured as two chords meeting at the top, about 1030 units for that 1000-unit
    // jump. When b is reached before the top, the straight distance stands in.
    if (toTop < toEnd)
        return (top - a).Length() + (b - top).Length();
    return (b - a).Length();
}

bool CNodesWorld2D::CanUseJumpLink(float value, const JumpCapability& capability, const V3D& a, const V3D& b) {
    // Walk links pass whatever the capability says; only a positive link value goes on to the jump
    // limits.
    if (!(value > 0.0f))
        return true;
    if (!capability.canJump)
        return false;
    const float length = JumpArcLength(a, b, JumpLaunchVelocity(a, b, value));
    return length <= capability.maxArcLength;
}

// ---------------------------------------------------------------------------
// Singleton and life cycle

CNodesWorld2D* CNodesWorld2D::Create(int number, const char* levelFolder, const V3D& start, int flag) {
    if (!g_instance2D)
        g_instance2D = new CNodesWorld2D;
    // Zero and positive numbers just return the instance, creating it if needed, and leave the
    // current level as it is.
    if (number < 0)
        g_instance2D->CreateFromScript(number, levelFolder, start, flag);
    return g_instance2D;
}

CNodesWorld2D* CNodesWorld2D::GetInstance() {
    return g_instance2D;
}

void CNodesWorld2D::Destroy() {
    CNodesWorld2D* graph = g_instance2D;
    // The global is cleared before the delete, so GetInstance gives null while the destructor
    // runs.
    g_instance2D = nullptr;
    delete graph;
}

CNodesWorld2D::CNodesWorld2D() : CNodesWorldSup(kGraphFiles2D) {
    m_settings.regionReach = 750.0f;
    m_settings.extraLinkDistance = 10000.0f;
    m_settings.orientSearchDistance = 825.0f;
    m_settings.adjacencyLimit = 10000.0f;
    m_gridCellSize = 750.0f;
    sNavGraphVars& vars = GetNavGraphVars();
    vars.DistNextPosGoTarget2DAI = 0.0f;
    // The default walking body; its sphere sits as high as the slope lets
    // the radius reach the floor.
    PathQueryParams test;
    test.radius = 155.0f;
    test.probeRadius = 40.0f;
    test.mask = 1274;
    test.rootHeight = 221.446f;
    // With the default slope of 0.6109 radians this is 155 / 0.819, about 189 units.
    test.sphereHeight = test.radius / std::cos(m_maxSlope);
    test.mode = 0;
    m_walkTests.push_front(test);
    // Raises the shared distance to the body radius; since it was zeroed above, it ends at 155.
    if (vars.DistNextPosGoTarget2DAI < test.radius)
        vars.DistNextPosGoTarget2DAI = test.radius;
}

CNodesWorld2D::~CNodesWorld2D() {
    ReleaseGraphMemory();
    // Covers an instance deleted directly instead of through Destroy, which would otherwise leave
    // the global dangling.
    if (g_instance2D == this)
        g_instance2D = nullptr;
}

// ---------------------------------------------------------------------------
// Loading

bool CNodesWorld2D::CreateFromScript(int number, const char* levelFolder, const V3D& start, int flag) {
    (void)start;
    (void)flag;
    ResetLevel(levelFolder);
    // Any number but -1 stops after the level reset and still reports success; no grid is built on
    // that path.
    if (number != -1)
        return true;
    GraphLog("\nReading Graph...\n");
    SetBuildGeometry(V3D(), V3D(), V3D(), V3D(), V3D(), 0.0f);
    const bool loaded = LoadAndSetFlag();
    if (loaded) {
        GraphLog("NODES 2D AI LEVEL LOADED.\n\n");
    } else {
        const float size = 155.0f;
        // With nothing loaded, the geometry falls back to cubic cells of 155 units with a
        // half-cell offset of 77.5.
        SetBuildGeometry(V3D(77.5f, 77.5f, 77.5f), V3D(size, 0.0f, 0.0f), V3D(0.0f, size, 0.0f),
                         V3D(0.0f, 0.0f, size), V3D(size, size, size), m_margin);
    }
    // Runs after a failed load too, while the return value still tells the caller that nothing was
    // loaded.
    BuildGridElements();
    return loaded;
}

bool CNodesWorld2D::Load() {
    // Slots are emptied before reading, so a level with fewer graphs does not keep headers or walk
    // tests of the one before.
    for (int i = 0; i < GRAPH_MAX_GRAPHS; ++i) {
        m_slotInfo[i] = GraphInfo();
        m_slotTests[i].clear();
    }
    GraphLog("Loading Graph 2D AI...\n");
    // The suffix takes 12 characters and a terminator, so the 32 spare bytes hold it behind a
    // folder of GRAPH_FOLDER_MAX characters.
    char base[GRAPH_FOLDER_MAX + 32];
    std::snprintf(base, sizeof(base), "%s/AI/Path2DAI", m_levelFolder);
    return LoadPathAI(base);
}

int CNodesWorld2D::SlotOf(const GraphInfo* info) const {
    const long slot = info - m_slotInfo;
    return slot >= 0 && slot < GRAPH_MAX_GRAPHS ? int(slot) : -1;
}

void CNodesWorld2D::AddHeaderCharType(GraphInfo* info, const char* name, const cActClass* actClass) {
    CNodesWorldSup::AddHeaderCharType(info, name, actClass);
    const int slot = SlotOf(info);
    // Headers without a slot in m_slotInfo go through the base handling only and get no walk test.
    if (slot < 0)
        return;
    if (info->types.size() == 1)
        m_slotTests[slot].clear(); // the first type of a fresh header
    PathQueryParams test;
    test.name = name;
    test.radius = actClass->Radius;
    test.probeRadius = actClass->SRadius;
    // Measuring reads the class's model; the class itself is not changed.
    const float height = const_cast<cActClass*>(actClass)->GetRootToFloorHeight();
    // One measured height serves as both root height and sphere centre height for header types,
    // unlike the default body, which has separate figures.
    test.rootHeight = height;
    test.sphereHeight = height;
    test.mode = 0;
    m_slotTests[slot].push_back(test);
}

void CNodesWorld2D::ComputeHeaderMasks(GraphInfo* info) {
    const int slot = SlotOf(info);
    if (slot < 0)
        return;
    // Taken by reference because the mask is written into the stored test; the tests must already
    // have been added by AddHeaderCharType.
    for (PathQueryParams& test : m_slotTests[slot])
        test.mask = MeasureCharacterType(test.name.c_str());
}

bool CNodesWorld2D::IsTypeInGraphOfPoint(const PointVis* point, const char* typeName) {
    const int graph = GetGraphOfPoint(point);
    // The slot number is checked before it indexes m_slotTests, so a point without a graph simply
    // has no types.
    if (!typeName || graph < 0 || graph >= GRAPH_MAX_GRAPHS)
        return false;
    for (const PathQueryParams& test : m_slotTests[graph])
        if (std::strcmp(test.name.c_str(), typeName) == 0)
            return true;
    return false;
}

bool CNodesWorld2D::FindTestWalkOfEntity(const char* typeName, PathQueryParams* out) {
    if (!typeName)
        return false;
    // Slots are searched in order and the first match wins, so a type served by several graphs
    // yields the test of the lowest slot. Out may be null for a plain existence check and stays
    // untouched when nothing matches.
    for (const std::vector<PathQueryParams>& tests : m_slotTests) {
        for (const PathQueryParams& test : tests) {
            if (std::strcmp(test.name.c_str(), typeName) == 0) {
                if (out)
                    *out = test;
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Debug drawing

void CNodesWorld2D::DebugDraw() {
    const sNavGraphVars& vars = GetNavGraphVars();
    if (vars.ShowErrorNodesAI == 1) {
        const uint32_t magenta = Rgb(255, 0, 255);
        DrawDebugBox(m_levelMin, m_levelMax, magenta);
        // FLT_MAX in x marks that the grid has no outside point to show.
        if (m_grid && m_grid->GetLastOutside().x != FLT_MAX) {
            const V3D p = m_grid->GetLastOutside();
            DrawDebugSphere(p, 50.0f, magenta, 8, 0);
            DrawDebugLine(p - V3D(0.0f, 10000000.0f, 0.0f), p + V3D(0.0f, 10000000.0f, 0.0f), magenta);
        }
    }
    const int mode = vars.ShowNodes2DAI;
    if (mode != 0) {
        DrawDebugBox(m_levelMin, m_levelMax, Rgb(204, 136, 136));
        for (int g = 0; g < m_numGraphs; ++g) {
            const GraphInfo& info = m_slotInfo[g];
            // The filter compares the graph's own number, not its slot; -1 lets all graphs
            // through.
            if (vars.ShowNumGraph2DAI != -1 && vars.ShowNumGraph2DAI != info.graphNumber)
                continue;
            const uint32_t colour = GraphColour(g);
            DrawDebugBox(info.buildMin, info.buildMax, colour);
            DrawDebugSphere(info.start, 100.0f, colour, 8, 0);
            DrawDebugLine(V3D(info.start.x, info.buildMin.y, info.start.z),
                          V3D(info.start.x, info.buildMax.y, info.start.z), colour);
        }
    }
    if (mode >= 2 && mode <= 6) {
        static const int kStates[5] = {CELL_COVERED, CELL_FRONTIER, CELL_BLOCKED, CELL_FREE, CELL_NOT_VISITED};
        static const char* const kTexts[5] = {"ListNodesVis: %d\n", "ListNodesNotVis: %d\n", "ListNodesMap: %d\n",
                                              "ListNodesFree: %d\n", "ListNodesOutMap: %d\n"};
        const uint32_t colours[5] = {Rgb(255, 255, 255), Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 0)};
        const int i = mode - 2;
        // The conditional yields a temporary vector, which this const reference keeps alive for
        // the drawing and the count. Mode 4, the blocked state, takes the empty one and prints 0.
        const std::vector<V3D>& cells = kStates[i] == CELL_BLOCKED ? std::vector<V3D>() : GetStatList(kStates[i]);
        for (const V3D& c : cells)
            CellBox(c, colours[i]);
        DebugPrintfCh(DEBUG_CH_AI_TRACE, kTexts[i], int(cells.size()));
    }
    // These modes draw what CheckGraphVersions collected: list 0 holds pairs of ends of links that
    // fail the walk, list 1 lone points, list 2 one-way links as source then target.
    if (mode == 9 || mode == 10) {
        const uint32_t red = Rgb(255, 0, 0), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
        const std::vector<V3D>& colliding = m_checkLists[0];
        // Positions come in pairs; testing i + 1 keeps the loop from wrapping or reading past the
        // end on an empty list.
        for (size_t i = 0; i + 1 < colliding.size(); i += 2) {
            DrawDebugSphere(colliding[i], 50.0f, red, 8, 0);
            DrawDebugSphere(colliding[i + 1], 50.0f, red, 8, 0);
            DrawDebugLine(colliding[i], colliding[i + 1], red);
        }
        for (const V3D& p : m_checkLists[1])
            DrawDebugSphere(p, 50.0f, green, 8, 0);
        const std::vector<V3D>& oneWay = m_checkLists[2];
        for (size_t i = 0; i + 1 < oneWay.size(); i += 2) {
            DrawDebugSphere(oneWay[i], 50.0f, green, 8, 0);
            DrawDebugSphere(oneWay[i + 1], 50.0f, blue, 8, 0);
            DrawDebugLine(oneWay[i], oneWay[i + 1], red);
        }
    }
    if (mode == 1 || mode == 7 || mode == 8 || mode == 11) {
        const uint32_t green = Rgb(0, 255, 0);
        // Lifts the arcs to about body height, roughly 164 units for the default body. Both ends
        // rise equally, so the launch velocity is unaffected.
        const float raise = (m_walkTests.empty() ? 0.0f : m_walkTests.front().sphereHeight) - 25.0f;
        for (int i = 0; i < PointCount(); ++i) {
            const PointVis& p = m_points[i];
            const int g = GetGraphOfPoint(&p);
            if (vars.ShowNumGraph2DAI != -1 && vars.ShowNumGraph2DAI != m_slotInfo[g].graphNumber)
                continue;
            const uint32_t colour = GraphColour(g);
            DrawDebugSphere(p.position, 25.0f, colour, 8, 0);
            const float* values = GetLinkValues(i);
            for (int l = 0; l < p.numLinks; ++l) {
                // Without a value array, all links of the point are drawn as walk links.
                const float k = values ? values[l] : 0.0f;
                const V3D& target = p.links[l]->position;
                if (!(k > 0.0f)) {
                    DrawDebugLine(p.position, target, colour);
                } else if (mode == 11) {
                    const V3D a = p.position + V3D(0.0f, raise, 0.0f), b = target + V3D(0.0f, raise, 0.0f);
                    const V3D v = JumpLaunchVelocity(a, b, k);
                    const float time = k * (b - a).Length();
                    // About one piece per 100 units, 10 for an arc of 1030. The minimum of one
                    // keeps short jumps visible and the division below valid.
                    const int pieces = std::max(1, int(JumpArcLength(a, b, v) / 100.0f));
                    V3D last = a;
                    for (int s = 1; s <= pieces; ++s) {
                        const float t = time * float(s) / float(pieces);
                        const V3D at = a + v * t - V3D(0.0f, 490.5f * t * t, 0.0f);
                        DrawDebugLine(last, at, green);
                        last = at;
                    }
                }
            }
            if (mode == 7)
                DrawDebugLine(p.position, p.position - V3D(0.0f, 1000.0f, 0.0f), green);
            if (mode == 8)
                DebugFontPrint3D(p.position - V3D(0.0f, 25.0f, 0.0f), 0xFFFFFFu, "%d", i);
        }
        // The last build's inter-region points with the pair each joins, and its extra points.
        for (const InterRegionRecord& r : m_interRegion) {
            DrawDebugSphere(r.at, 25.0f, green, 8, 0);
            DrawDebugLine(r.at, r.a, green);
            DrawDebugLine(r.at, r.b, green);
        }
        for (const V3D& x : m_extraPoints)
            DrawDebugSphere(x, 25.0f, Rgb(255, 255, 0), 8, 0);
        if (mode == 8 && m_grid) {
            const V3D size = m_grid->GetCellSize(), bottom = m_grid->GetBottom();
            for (int c = 0; c < m_grid->GetCellCount(); ++c) {
                if (!m_grid->GetCell(c))
                    continue;
                const int nz = m_grid->GetDim(2), ny = m_grid->GetDim(1);
                // Undoes c = (ix * ny + iy) * nz + iz, with z running fastest. With ny = 4 and nz
                // = 5, cell 33 is ix 1, iy 2, iz 3.
                const int ix = c / (ny * nz), iy = (c / nz) % ny, iz = c % nz;
                const V3D lo(bottom.x + ix * size.x, bottom.y + iy * size.y, bottom.z + iz * size.z);
                DrawDebugBox(lo, lo + size, green);
            }
        }
    }
    const int s = vars.ShowInfoRegAI;
    if (s >= 0 && s < PointCount()) {
        DrawDebugSphere(m_points[s].position, 25.0f, Rgb(255, 0, 0), 8, 0);
        DebugFontPrint3D(m_points[s].position - V3D(0.0f, 25.0f, 0.0f), 0xFFFFFFu, "%d", s);
        // Build points are kept newest first: the region of point s has build index count - 1 - s.
        const int buildPoint = PointCount() - 1 - s;
        for (const RegionDebug& region : m_regionDebug)
            if (region.point == buildPoint)
                for (const V3D& cell : region.cells)
                    CellBox(cell, Rgb(255, 255, 255));
    }
}
