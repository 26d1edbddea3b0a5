// The map collision's development view: its triangles coloured by flags,
// sector or query state (the run-time flags are cleared as they are drawn,
// so each frame shows what the queries touched since the last), the quad
// nodes as boxes, the bounding boxes, and a one-shot check of the quad gaps.
// Everything goes through the debug drawing of the render layer.
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Suelo.h"

#include <cmath>
#include <set>

namespace {

// The drawing code below reads D alone; DD is only handed to the variable registrations.
MapDebugVars D, DD;
cIGvar ShowMapCollisionGvar("ShowMapCollision", &D.ShowMapCollision, &DD.ShowMapCollision, 0,
                            "Show map collision mesh (0/1)");
cIGvar ShowMapSectorGvar("ShowMapSector", &D.ShowMapSector, &DD.ShowMapSector, 0,
                         "Show map collision sector mode (1..10)");
cIGvar ShowMapMaskGvar("ShowMapMask", &D.ShowMapMask, &DD.ShowMapMask, 0, "Show map collision discard mask");
cIGvar ShowMapSolidGvar("ShowMapSolid", &D.ShowMapSolid, &DD.ShowMapSolid, 0, "Show map collision solid mode (0/1/2)");
cIGvar ShowMapAlphaGvar("ShowMapAlpha", &D.ShowMapAlpha, &DD.ShowMapAlpha, 0,
                        "Show map collision alpha value (0..255)");
cIGvar ShowMapQuadsGvar("ShowMapQuads", &D.ShowMapQuads, &DD.ShowMapQuads, 0, "Show map collision quads (0/1)");
cFGvar ShowMapQDistGvar("ShowMapQDist", &D.ShowMapQDist, &DD.ShowMapQDist, 0,
                        "Show map collision quads (distance filter)");
cIGvar ShowMapQSectorGvar("ShowMapQSector", &D.ShowMapQSector, &DD.ShowMapQSector, 0,
                          "Show map collision quads (sector filter)");
cIGvar AnalizeQuadsGvar("AnalizeQuads", &D.AnalizeQuads, &DD.AnalizeQuads, 0, "Analize problems in quads.");

const uint32_t kPalette[15] = {0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0x808080,
                               0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Entries of the 16-colour palette (black, then the 15 above) used per sector.
const int kSectorEntries[10] = {1, 2, 3, 4, 6, 9, 10, 11, 12, 14};

// The bits DrawMesh removes from the triangles it goes through. Mode 4 also hides them from the
// colour, so it shows just the lasting flags.
constexpr uint16_t kRunTimeFlags = COLTRI_TESTED | COLTRI_NEAREST | COLTRI_VISITED;

// The filter counts sectors while meshes count slots, hence the + 1: a filter of 4 matches slot 5
// and -1 matches slot 0, the geometry without a sector. Anything below -1 lets all meshes through.
bool SectorPasses(const sCollisionMesh& m) {
    return D.ShowMapQSector < -1 || int(m.sectorSlot) == D.ShowMapQSector + 1;
}

// Darkens each colour channel to a quarter and keeps the alpha: 0x80FF0000 becomes 0x803F0000.
// Masking each channel before the division keeps bits from spilling into the next one.
uint32_t QuarterChannels(uint32_t c) {
    return (c & 0xFF000000u) | ((((c >> 16) & 0xFF) / 4) << 16) | ((((c >> 8) & 0xFF) / 4) << 8) | ((c & 0xFF) / 4);
}

// Multiplies the channels by f and leaves the alpha alone. Each stops at 255, so a factor above 1
// cannot carry into its neighbour; 0x80 times 0.5 gives 0x40.
uint32_t Scale(uint32_t c, float f) {
    auto ch = [&](int shift) { return uint32_t(std::min(255.0f, float((c >> shift) & 0xFF) * f)) << shift; };
    return (c & 0xFF000000u) | ch(16) | ch(8) | ch(0);
}

// Mode 5 colours by sector, all other modes by flags. The hybrid tint and the alpha setting are
// applied afterwards to both.
uint32_t TriangleColour(const sCollisionMesh& mesh, const sCollisionTri& t, int mode) {
    uint32_t colour;
    if (mode == 5) {
        if (t.flags & COLTRI_MODEL) {
            colour = 0;
        } else if (mesh.sectorSlot == 0) {
            colour = 0x800080;
        } else {
            // Holds the number of sector colours between 1 and 10, which also rules out a modulo
            // by zero. With 10 colours, slot 13 takes entry 3 of the table, the value 4; palette
            // entries count from 1, so that is kPalette[3], 0x800000.
            const int modulo = std::min(std::max(D.ShowMapSector, 1), 10);
            const int entry = kSectorEntries[int(mesh.sectorSlot) % modulo];
            colour = kPalette[entry - 1] + 0x0F000000u;
        }
    } else {
        const uint32_t flags = mode == 4 ? (t.flags & ~uint32_t(kRunTimeFlags)) : t.flags;
        // Checked first, so the nearest triangle stands out in red whatever its other flags say.
        if (flags & COLTRI_NEAREST) {
            colour = 0x80FF0000u;
        } else {
            const uint32_t excluded = ((t.flags | mesh.flags) & 0x0001) ? 1u : 0u;
            // Starts from dark grey and lets flags raise single channels. Without any flag the
            // result is 0x202020; an excluded face gives 0x206020, more green, and bits 1 and 2
            // add blue. A tested face gets 0x808000 on top, so the plain one turns into 0xA0A020.
            colour = ((((excluded << 9) | (flags & 6) | 0x10101u) << 4) | (flags & COLTRI_VISITED)) * 2u;
            if (flags & COLTRI_TESTED)
                colour += 0x808000;
        }
    }
    if (mesh.hybrid)
        colour += 0x3F1F7F00u;
    // Comes last so that it replaces whatever alpha the steps above left. Zero means keep that
    // alpha.
    if (D.ShowMapAlpha)
        colour = (colour & 0x00FFFFFFu) | (uint32_t(D.ShowMapAlpha & 0xFF) << 24);
    return colour;
}

// Draws one mesh and resets its run-time flags on the way. A mesh hidden by the mask returns
// before the loop, so its flags stay set until it is drawn again.
void DrawMesh(sCollisionMesh& mesh, int mode, bool solid) {
    if (mesh.flags & uint32_t(D.ShowMapMask))
        return;
    const size_t nv = mesh.vertices.size();
    // The squares of the three parts add up to 0.98, so this scaling gives a direction of length
    // 1.
    const V3D light = V3D(0.3f, 0.8f, 0.5f) * (1.0f / std::sqrt(0.98f));
    for (sCollisionTri& t : mesh.triangles) {
        const uint16_t flags = t.flags;
        // Done before the filters, so triangles that are not shown are reset as well. The old
        // value was saved just above, because the filters and the colour still need it.
        t.flags = uint16_t(t.flags & ~kRunTimeFlags);
        if (flags & uint32_t(D.ShowMapMask))
            continue;
        // Mode 1 shows just the triangles marked as tested, mode 3 just those marked as model;
        // other modes show both sorts.
        if ((mode == 1 && !(flags & COLTRI_TESTED)) || (mode == 3 && !(flags & COLTRI_MODEL)))
            continue;
        // The cast turns a negative index into a huge number, so one comparison covers both ends.
        if (size_t(t.v[0]) >= nv || size_t(t.v[1]) >= nv || size_t(t.v[2]) >= nv)
            continue;
        // A copy with the saved flags, as the triangle itself has already lost its run-time bits.
        sCollisionTri shown = t;
        shown.flags = flags;
        const uint32_t colour = TriangleColour(mesh, shown, mode);
        const V3D& a = mesh.vertices[size_t(t.v[0])];
        const V3D& b = mesh.vertices[size_t(t.v[1])];
        const V3D& c = mesh.vertices[size_t(t.v[2])];
        if (solid) {
            // The absolute value lights a face the same from either side. With a unit normal the
            // factor lies between 0.4 and 1.0, so no face goes black.
            const float lit = 0.4f + 0.6f * std::fabs(t.nx * light.x + t.ny * light.y + t.nz * light.z);
            DrawDebugFilledTriangle(a, b, c, Scale(colour, lit));
            // back faces, red-tinted
            DrawDebugFilledTriangle(a, c, b, (Scale(colour, 0.5f) & 0xFF00FFFFu) | 0x00800000u);
        } else {
            // The unsolid view puts a darkened fill under an outline in the full colour.
            DrawDebugFilledTriangle(a, b, c, QuarterChannels(colour));
            DebugDrawTriangle(a, b, c, colour);
        }
    }
}

void DrawQuadBoxes(CSuelo& s) {
    const CQuadGrid& g = s.grid;
    const float eps = CollisionEpsilon();
    const V3D eye = GetCameraPosition();
    int counter = 8;
    // Cells are stored row by row: with 10 columns, column 3 of row 2 is cell 23.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            for (sCollisionQuad* q = g.cells[size_t(c + r * g.columns)]; q; q = q->next) {
                if (!q->mesh || (q->mesh->flags & uint32_t(D.ShowMapMask)))
                    continue;
                // The sides come from the cell's place in the grid, the heights from the node, so
                // nodes of one cell differ only in height.
                V3D lo(g.minimum.x + float(c) * g.cellSizeX, q->bottom, g.minimum.z + float(r) * g.cellSizeZ);
                V3D hi(lo.x + g.cellSizeX, q->top, lo.z + g.cellSizeZ);
                // Measured on the ground plane from the camera to the middle of the cell; height
                // is ignored. Zero turns the filter off.
                if (D.ShowMapQDist != 0.0f) {
                    const float dx = (lo.x + hi.x) * 0.5f - eye.x, dz = (lo.z + hi.z) * 0.5f - eye.z;
                    if (std::sqrt(dx * dx + dz * dz) > D.ShowMapQDist)
                        continue;
                }
                if (!SectorPasses(*q->mesh))
                    continue;
                const int n = int(q->triangles.size());
                uint32_t colour = kPalette[counter % 15];
                const int mode = D.ShowMapQuads;
                // These two modes look for crowded nodes and pass over any with fewer than 256
                // triangles.
                if ((mode == 4 || mode == 5) && n < 256)
                    continue;
                ++counter;
                switch (mode) {
                case 2: {
                    const float in = 10.0f * eps;
                    // Drawn slightly smaller, so that boxes of neighbouring cells do not lie on
                    // the same lines. The continue after it leaves the switch and goes on to the
                    // next node, skipping the normal box.
                    DebugDrawBox(V3D(lo.x + in, lo.y + in, lo.z + in), V3D(hi.x - in, hi.y - in, hi.z - in), colour);
                    continue;
                }
                case 3:
                    // Up to 255 triangles the count itself is the green level. Beyond that it
                    // moves to red in steps of 32 over a fixed blue: 320 triangles give 0x0A0080.
                    colour = n > 255 ? (uint32_t(n >> 5) << 16) | 0x80 : uint32_t(n) << 8;
                    break;
                case 4:
                    // From 256 to 1023 red grows with a quarter of the count, which just fits a
                    // byte: 512 triangles give 0x8000FF. From 1024 on red is full and green starts
                    // to rise; 1024 itself gives 0xFF2000.
                    colour = n > 1023 ? ((uint32_t(n) & ~0x1Fu) | 0x1FE000u) * 8u : (uint32_t(n >> 2) << 16) | 0xFF;
                    break;
                case 5:
                    colour = n < 1024 ? 0xFFFF00 : 0xFF0000;
                    break;
                default:
                    break;
                }
                // Mode 6 shows the gap alone, mode 7 the gap together with the node's box.
                if (mode == 6 || mode == 7) {
                    const uint32_t f = q->mesh->flags;
                    const uint32_t gapColour = (((f & 1) << 9) | (f & 6) | 0x10101u) << 5;
                    DebugDrawBox(V3D(lo.x + eps, q->gapBottom, lo.z + eps), V3D(hi.x - eps, q->gapTop, hi.z - eps),
                                 gapColour);
                    if (mode == 6)
                        continue;
                }
                DebugDrawBox(lo, hi, colour);
            }
}

// Checks that no collidable triangle of a node reaches into that node's gap.
void AnalizeGaps(CSuelo& s) {
    const CQuadGrid& g = s.grid;
    int reports = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            for (sCollisionQuad* q = g.cells[size_t(c + r * g.columns)]; q; q = q->next) {
                if (!q->mesh)
                    continue;
                for (int32_t i : q->triangles) {
                    if (i < 0 || size_t(i) >= q->mesh->triangles.size())
                        continue;
                    const sCollisionTri& t = q->mesh->triangles[size_t(i)];
                    // The comparisons are strict, so touching the edge is allowed. For a gap from
                    // 10 to 20, a triangle from 5 to 10 passes and one from 5 to 12 is reported.
                    if (!(t.flags & COLTRI_NO_COLLIDE) && t.maxY > q->gapBottom && t.minY < q->gapTop) {
                        DebugPrintf("SECTOR INCORRECTO: X: %d Z: %d\n", c, r);
                        // Counts triangle entries, not cells: a triangle listed in two nodes can
                        // be reported twice.
                        ++reports;
                    }
                }
            }
    if (reports)
        DebugPrintf("\nNUMERO SECTORES INCORRECTOS: %d\n", reports);
    else
        DebugPrintf("SECTORES CORRECTOS\n");
    // Switches the request off again, so the check runs for a single frame.
    D.AnalizeQuads = 0;
}

} // namespace

// Hands out the live settings by reference; a change made through it shows in the next DrawDebug.
MapDebugVars& GetMapDebugVars() {
    return D;
}

void CSuelo::DrawDebug() {
    // Derived anew on each call, 1 for mode 6 and 2 for mode 7, so a value set from elsewhere does
    // not last.
    D.ShowMapSolid = D.ShowMapCollision == 6 ? 1 : (D.ShowMapCollision == 7 ? 2 : 0);
    if (D.ShowMapQuads)
        DrawQuadBoxes(*this);
    // Stands outside the view's conditions, so the check also works with all drawing switched off.
    if (D.AnalizeQuads == 1)
        AnalizeGaps(*this);
    if (D.ShowMapCollision) {
        const int mode = D.ShowMapCollision;
        const bool solid = D.ShowMapSolid != 0;
        // The two shared meshes are drawn without asking the sector filter.
        DrawMesh(grid.emptyMesh, mode, solid);
        DrawMesh(grid.spareMesh, mode, solid);
        for (int slot = 0; slot < 128; ++slot)
            for (auto& kind : grid.meshes) {
                sCollisionMesh& m = kind[slot];
                if (SectorPasses(m))
                    DrawMesh(m, mode, solid);
            }
        // One mesh can hang in many cells, so the set lets each be drawn once. A second pass would
        // also find its run-time flags already cleared and paint over the query colours.
        std::set<sCollisionMesh*> drawn;
        for (sCollisionQuad* head : grid.cells)
            for (sCollisionQuad* q = head; q; q = q->next)
                if (q->mesh && q->mesh->meshId && drawn.insert(q->mesh).second)
                    DrawMesh(*q->mesh, mode, solid);
    }
    // The boxes only belong to the view: nothing shows while it is off.
    if (!D.ShowMapCollision && !D.ShowMapQuads)
        return;
    DebugDrawBox(sceneBox[0], sceneBox[1], 0xFFFF00);
    DebugDrawBox(collisionBox[0], collisionBox[1], 0xC0C0C0);
    DebugDrawBox(sizingBox[0], sizingBox[1], 0x0000FF);
    DebugDrawBox(thirdBox[0], thirdBox[1], 0x00FF00);
    const uint32_t kindColours[3] = {0x808080, 0x008000, 0x000080};
    for (int slot = 0; slot < kCollisionSectorSlots; ++slot)
        for (int k = 0; k < 3; ++k) {
            const sCollisionMesh& m = grid.meshes[k][slot];
            // Meshes without triangles are passed over, so only slots in use show a box.
            if (!m.triangles.empty() && SectorPasses(m))
                DebugDrawBox(m.boxMin, m.boxMax, kindColours[k]);
        }
}
