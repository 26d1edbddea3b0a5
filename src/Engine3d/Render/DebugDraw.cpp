// Debug drawing: the primitives build their points on the stack and hand each
// line and triangle to the render layer without depth test; the line buffer
// and the 2D bars and blends.
#include "Engine3d/Render/DebugDraw.h"

#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Grafico2D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// A row of n segments needs n + 1 points, so the fixed stack arrays below hold kMaxSegments + 1.
// Segment counts are cut to this limit before any array is filled.
constexpr int kMaxSegments = 31;

DebugPrimitiveSink g_sink = nullptr;
Debug2DSink g_sink2D = nullptr;
// Copy of the matrix last passed to World. The device transforms its own vertices, but the sinks
// are given world positions, and ToWorld works those out from this copy.
M4D g_world = [] {
    M4D m;
    m.SetIdentity();
    return m;
}();
int g_shapes = 0;
uint32_t g_lastColour = 0;

// Only four entry points call this: DrawLine3D, the DrawWireSphere overload without a matrix,
// DebugDrawLineTo and DebugDrawBoxTo. The other shapes leave the count and the last colour as they
// were.
void Count(uint32_t colour) {
    ++g_shapes;
    g_lastColour = colour;
}

// Built once on first use and returned by reference, so the overloads without a matrix can pass it
// on to the ones that take one.
const M4D& Identity() {
    static const M4D m = [] {
        M4D i;
        i.SetIdentity();
        return i;
    }();
    return m;
}

// Keeps g_world and the render layer's matrix in step; setting only one would make the sinks
// report other positions than those drawn. Nothing here restores the earlier matrix, so it stays
// in force after the shape is drawn.
void World(const M4D& m) {
    g_world = m;
    SetWorldMatrix(m);
}

V3D ToWorld(const V3D& p) {
    V3D out = p;
    M4DTransformPoint(&out, p, g_world);
    return out;
}

// Debug shapes draw over the scene: no depth test, no depth write, blended
// so that translucent fills show what lies behind them.
CMaterial* OverlayMaterial() {
    // One material shared by all shapes that go through DeviceDraw, created by the first one drawn
    // inside a scene.
    static CMaterial* material = [] {
        CMaterial* m = new CMaterial;
        m->depthWrite = 0;
        m->depthFunc = 8;
        m->srcBlend = 4;
        m->dstBlend = 5;
        return m;
    }();
    return material;
}

// Game logic may draw its debug shapes while it updates, outside any scene:
// those reach the sinks only, as the device would refuse the draw.
void DeviceDraw(uint32_t kind, const Vertex2D* v) {
    if (!g_pRenderStateCache || !g_pRenderStateCache->InScene())
        return;
    ApplyMaterial(OverlayMaterial());
    if (CRenderPipeline* p = GetRenderPipeline())
        p->ApplyTransforms();
    // Kind 1 comes with two vertices for a line and kind 2 with three for a triangle; the last
    // argument is the number of primitives, one per call.
    DrawVertexPrimitives(kind, v, 1);
}

// One line in the current world matrix.
void Line(const V3D& a, const V3D& b, uint32_t colour) {
    // The sink is served before DeviceDraw tests for a scene, so it also sees lines that are never
    // drawn. It gets transformed points, while the vertices below stay in local space because the
    // device applies the world matrix itself.
    if (g_sink) {
        V3D w[2] = {ToWorld(a), ToWorld(b)};
        g_sink(w, 2, colour);
    }
    Vertex2D v[2] = {{a.x, a.y, a.z, colour, 0, 0}, {b.x, b.y, b.z, colour, 0, 0}};
    DeviceDraw(1, v);
}

void Triangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    if (g_sink) {
        V3D w[3] = {ToWorld(a), ToWorld(b), ToWorld(c)};
        g_sink(w, 3, colour);
    }
    Vertex2D v[3] = {{a.x, a.y, a.z, colour, 0, 0}, {b.x, b.y, b.z, colour, 0, 0}, {c.x, c.y, c.z, colour, 0, 0}};
    DeviceDraw(2, v);
}

// Each line runs s to both sides of p, so it is 2 * s long with p at its middle.
void Axes(const V3D& p, float s, uint32_t cx, uint32_t cy, uint32_t cz) {
    Line(p - V3D(s, 0, 0), p + V3D(s, 0, 0), cx);
    Line(p - V3D(0, s, 0), p + V3D(0, s, 0), cy);
    Line(p - V3D(0, 0, s), p + V3D(0, 0, s), cz);
}

void Box(const V3D& a, const V3D& b, uint32_t colour) {
    V3D c[8];
    // The bits of the corner index choose the coordinates: bit 0 for x, bit 1 for y, bit 2 for z,
    // a clear bit taking a and a set bit b. Corner 5 (binary 101) is (b.x, a.y, b.z).
    for (int i = 0; i < 8; ++i)
        c[i] = V3D(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
    // The two corners of an edge differ in exactly one index bit: the first four edges run along
    // x, the next four along y, the last four along z.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
        Line(c[e[0]], c[e[1]], colour);
}

void SolidBox(const V3D& a, const V3D& b, uint32_t colour) {
    V3D c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = V3D(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
    // Corners are numbered as in Box and listed around each face's rim. With a as the minimum and
    // b as the maximum, the cross product of the first two edges points out of the box on all six
    // faces; keep that order when changing the table.
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        // Both triangles share the diagonal from f[0] to f[2], which splits the face correctly
        // only because the corners follow the rim.
        Triangle(c[f[0]], c[f[1]], c[f[2]], colour);
        Triangle(c[f[0]], c[f[2]], c[f[3]], colour);
    }
}

// Meridians of a sphere (span pi) or an upper hemisphere (span pi / 2).
void WireSphere(const V3D& o, float r, uint32_t colour, int m, int n, float span) {
    // Only n is limited, since it sizes the point arrays. The number of meridians m needs no
    // limit, as just the previous and the current one are stored.
    n = std::min(n, kMaxSegments);
    if (m <= 0 || n <= 0)
        return;
    V3D previousMeridian[kMaxSegments + 1];
    // The meridian at theta 0, from the top pole at i = 0 down to angle span. It is only computed
    // here; its lines are drawn when k reaches m and theta has gone full circle.
    for (int i = 0; i <= n; ++i) {
        float a = span * float(i) / float(n);
        previousMeridian[i] = o + V3D(r * std::sin(a), r * std::cos(a), 0);
    }
    V3D bottom = previousMeridian[n];
    for (int k = 1; k <= m; ++k) {
        float theta = 2 * kPi * float(k) / float(m);
        V3D current[kMaxSegments + 1];
        current[0] = o + V3D(0, r, 0);
        // Each inner point gets two lines, one down its own meridian and one across to the
        // previous meridian. With m = 4 and n = 2 a full sphere takes three lines per meridian, 12
        // in all.
        for (int i = 1; i < n; ++i) {
            float a = span * float(i) / float(n);
            current[i] =
                o + V3D(r * std::sin(a) * std::cos(theta), r * std::cos(a), -r * std::sin(a) * std::sin(theta));
            Line(current[i - 1], current[i], colour);
            Line(previousMeridian[i], current[i], colour);
        }
        // The hemisphere ends in an open rim at the height of the centre, so its last points also
        // need lines across. The callers pass either kPi itself or half of it, so the float
        // comparison is exact.
        if (span < kPi) {
            current[n] = o + V3D(r * std::cos(theta), 0, -r * std::sin(theta));
            Line(current[n - 1], current[n], colour);
            Line(previousMeridian[n], current[n], colour);
        } else {
            // On a full sphere all meridians end in the same bottom point, so there is nothing to
            // join across.
            current[n] = bottom;
            Line(current[n - 1], bottom, colour);
        }
        std::copy(current, current + n + 1, previousMeridian);
    }
}

void SolidSphere(const V3D& o, float r, uint32_t colour, int m, int n) {
    // A step count of 0 takes over the row count; this must come before the check below, which
    // would otherwise reject it.
    if (n == 0)
        n = m;
    m = std::min(m, kMaxSegments);
    n = std::min(n, kMaxSegments);
    if (m <= 0 || n <= 0)
        return;
    // Only two neighbouring rows are held at a time. They swap roles by the parity of k: row 1 is
    // written as b for k = 0 and read as a for k = 1, so each row is computed once.
    V3D rows[2][kMaxSegments + 1];
    auto fill = [&](V3D* row, int k) {
        float theta = 2 * kPi * float(k) / float(m);
        for (int j = 0; j <= n; ++j) {
            float phi = kPi * float(j) / float(n);
            row[j] =
                o + V3D(r * std::sin(phi) * std::cos(theta), r * std::cos(phi), -r * std::sin(phi) * std::sin(theta));
        }
    };
    fill(rows[0], 0);
    for (int k = 0; k < m; ++k) {
        V3D* a = rows[k & 1];
        V3D* b = rows[(k + 1) & 1];
        fill(b, k + 1);
        // Each cell between the two rows gives two triangles, 2 * m * n in all. In the first and
        // last cell one of the two collapses, because both rows meet at the pole.
        for (int j = 0; j < n; ++j) {
            Triangle(a[j], a[j + 1], b[j], colour);
            Triangle(b[j], a[j + 1], b[j + 1], colour);
        }
    }
}

// A circle of 16 segments in the plane of constant y through o, starting on the +x side.
void Ring(const V3D& o, float r, uint32_t colour) {
    V3D prev = o + V3D(r, 0, 0);
    for (int i = 1; i <= 16; ++i) {
        float a = 2 * kPi * float(i) / 16.0f;
        V3D p = o + V3D(r * std::cos(a), 0, r * std::sin(a));
        Line(prev, p, colour);
        prev = p;
    }
}

// The apex sits at the origin and the cone opens towards -y. l is the slant length and angle the
// full opening: l = 2 with 60 degrees gives a base radius of 1 at y of about -1.73.
void Cone(float l, float angle, uint32_t colour) {
    float s = l * std::sin(angle * 0.5f);
    float c = -l * std::cos(angle * 0.5f);
    V3D apex(0, 0, 0);
    Line(apex, V3D(s, c, 0), colour);
    Line(apex, V3D(-s, c, 0), colour);
    Line(apex, V3D(0, c, s), colour);
    Line(apex, V3D(0, c, -s), colour);
    V3D prev(s, c, 0);
    for (int i = 1; i <= 16; ++i) {
        float a = 2 * kPi * float(i) / 16.0f;
        V3D p(s * std::cos(a), c, s * std::sin(a));
        Line(prev, p, colour);
        prev = p;
    }
}

// Unlike Axes, the lines start at p and go one way only; the negative directions use darker shades
// of the same three colours.
void Tripod(const V3D& p, float s, bool positive) {
    if (positive) {
        Line(p, p + V3D(s, 0, 0), 0xFF0000);
        Line(p, p + V3D(0, s, 0), 0x00FF00);
        Line(p, p + V3D(0, 0, s), 0x0000FF);
    } else {
        Line(p, p - V3D(s, 0, 0), 0x800000);
        Line(p, p - V3D(0, s, 0), 0x008000);
        Line(p, p - V3D(0, 0, s), 0x000080);
    }
}

// bottom and top are y offsets from o, not a height. The 11 uprights and the 16-segment rings
// divide the circle differently, so only the first upright meets the rings at one of their corner
// points.
void Cylinder(const V3D& o, float r, float bottom, float top, uint32_t colour) {
    for (int k = 0; k < 11; ++k) {
        float a = 2 * kPi * float(k) / 11.0f;
        V3D d(r * std::cos(a), 0, r * std::sin(a));
        Line(o + d + V3D(0, bottom, 0), o + d + V3D(0, top, 0), colour);
    }
    Ring(o + V3D(0, bottom, 0), r, colour);
    Ring(o + V3D(0, top, 0), r, colour);
}

// A segment count of 0 means m here, while EngineSphere and EngineDome use -1 for that. A radius
// of zero or less draws nothing, not even the axes.
void GameSphere(const V3D& o, float r, uint32_t colour, int m, int n) {
    if (r <= 0)
        return;
    Axes(o, r, 0xFF0000, 0x00FF00, 0x0000FF);
    WireSphere(o, r, colour, m, n == 0 ? m : n, kPi);
}

// A segment count of 0 is not replaced here: WireSphere then returns at once and only the axes
// appear.
void EngineSphere(const V3D& o, float r, uint32_t colour, int m, int n) {
    if (r <= 0)
        return;
    Axes(o, r, 0x640000, 0x640000, 0x640000);
    WireSphere(o, r, colour, m, n == -1 ? m : n, kPi);
}

void EngineDome(const V3D& o, float r, uint32_t colour, int m, int n) {
    if (r <= 0)
        return;
    WireSphere(o, r, colour, m, n == -1 ? m : n, kPi * 0.5f);
}

} // namespace

// One sink at a time; a new one replaces the old, and null switches the reporting off.
void SetDebugPrimitiveSink(DebugPrimitiveSink sink) {
    g_sink = sink;
}

void SetDebug2DSink(Debug2DSink sink) {
    g_sink2D = sink;
}

// The render layer's counted entry points; callers use the count to see that
// a debug view drew.
void DrawLine3D(const V3D& from, const V3D& to, unsigned colour) {
    Count(colour);
    if (g_sink) {
        V3D w[2] = {from, to};
        g_sink(w, 2, colour);
    }
    // The count and the sink have been served by now, so both work without a renderer.
    if (!g_pRenderStateCache)
        return;
    CMaterial* batchMaterial = nullptr;
    CGrafico2D_Shader* batchShader = nullptr;
    // This line is drawn directly, so a batch the caller has open is closed first. Its material
    // and shader are read while it is still open and used to reopen it afterwards, letting the
    // caller go on adding to it.
    const bool reopen = IsVertexBatchOpen();
    if (reopen) {
        GetVertexBatchState(&batchMaterial, &batchShader);
        EndVertexBatch();
    }
    ApplyMaterial(GetStaticMaterial(1));
    PipelineApplyTransforms();
    Vertex2D v[2] = {{from.x, from.y, from.z, colour, 0, 0}, {to.x, to.y, to.z, colour, 0, 0}};
    DrawVertexPrimitives(1, v, 1);
    if (reopen)
        BeginVertexBatch(batchMaterial, batchShader);
}

// The shape is counted even when the radius is zero or less and nothing is drawn. Mind the
// argument order: the colour comes last here, but before the segment counts in the overload that
// takes a matrix.
void DrawWireSphere(const V3D& centre, float radius, int rings, int segments, unsigned colour) {
    Count(colour);
    World(Identity());
    GameSphere(centre, radius, colour, rings, segments);
}

void DebugDrawLineTo(const M4D& matrix, const V3D& from, const V3D& to, uint32_t colour) {
    Count(colour);
    World(matrix);
    Line(from, to, colour);
}

void DebugDrawBoxTo(const M4D& matrix, const V3D& minimum, const V3D& maximum, uint32_t colour) {
    Count(colour);
    World(matrix);
    Box(minimum, maximum, colour);
}

// The count only goes up and is not reset here; compare the values before and after a call to
// learn whether something was counted.
int GetDebugShapeCount() {
    return g_shapes;
}

uint32_t GetLastDebugShapeColour() {
    return g_lastColour;
}

void DrawDebugLine(const V3D& from, const V3D& to, uint32_t colour) {
    World(Identity());
    Line(from, to, colour);
}
void DrawLineTransformed(const M4D& m, const V3D& from, const V3D& to, uint32_t colour) {
    World(m);
    Line(from, to, colour);
}
void DrawDebugTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    DrawWireTriangle(Identity(), a, b, c, colour);
}
void DrawWireTriangle(const M4D& m, const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    World(m);
    Line(a, b, colour);
    Line(b, c, colour);
    Line(c, a, colour);
}
void DrawDebugAxes(const V3D& point, float halfSize, uint32_t colour) {
    DrawAxesColoured(Identity(), point, halfSize, colour);
}
void DrawAxesColoured(const M4D& m, const V3D& point, float halfSize, uint32_t colour) {
    World(m);
    Axes(point, halfSize, colour, colour, colour);
}
void DrawAxesTransformed(const M4D& m, const V3D& point, float halfSize) {
    World(m);
    Axes(point, halfSize, 0xFF0000, 0x00FF00, 0x0000FF);
}
void DrawDebugBox(const V3D& minimum, const V3D& maximum, uint32_t colour) {
    DrawWireBox(Identity(), minimum, maximum, colour);
}
void DrawWireBox(const M4D& m, const V3D& minimum, const V3D& maximum, uint32_t colour) {
    World(m);
    Box(minimum, maximum, colour);
}
void DrawDebugFilledTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    World(Identity());
    Triangle(a, b, c, colour);
}
void DrawDebugSolidBox(const V3D& minimum, const V3D& maximum, uint32_t colour) {
    DrawSolidBox(Identity(), minimum, maximum, colour);
}
void DrawSolidBox(const M4D& m, const V3D& minimum, const V3D& maximum, uint32_t colour) {
    World(m);
    SolidBox(minimum, maximum, colour);
}
void DrawDebugSphere(const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    DrawWireSphere(Identity(), centre, radius, colour, meridians, segments);
}
void DrawWireSphere(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    World(m);
    GameSphere(centre, radius, colour, meridians, segments);
}
void DrawDebugSolidSphere(const V3D& centre, float radius, uint32_t colour, int rows, int steps) {
    DrawSolidSphere(Identity(), centre, radius, colour, rows, steps);
}
void DrawSolidSphere(const M4D& m, const V3D& centre, float radius, uint32_t colour, int rows, int steps) {
    // Tested before World, so a refused sphere leaves the current world matrix alone; the wire
    // spheres set the matrix first.
    if (radius <= 0)
        return;
    World(m);
    SolidSphere(centre, radius, colour, rows, steps);
}
void DrawWireCapsule(const M4D& m, float length, float radius, uint32_t colour) {
    World(m);
    // The capsule lies along z, and length covers only the straight part. With length 4 and radius
    // 1 the sides run from z = 2 to z = -2 and the caps reach 3 and -3.
    float h = length * 0.5f;
    for (int i = 0; i <= 12; ++i) {
        float phi = 2 * kPi * float(i) / 12.0f;
        float c = std::cos(phi), s = std::sin(phi);
        Line(V3D(radius * c, radius * s, h), V3D(radius * c, radius * s, -h), colour);
        for (int end = 0; end < 2; ++end) {
            float z = end ? -h : h;
            float dir = end ? -1.0f : 1.0f;
            V3D prev(radius * c, radius * s, z);
            // A quarter circle in three steps of 30 degrees, from the end of the side line to the
            // tip of the cap; dir turns it outward at either end.
            for (int e = 1; e <= 3; ++e) {
                float el = kPi * 0.5f * float(e) / 3.0f;
                V3D p(radius * std::cos(el) * c, radius * std::cos(el) * s, z + dir * radius * std::sin(el));
                Line(prev, p, colour);
                prev = p;
            }
        }
    }
}
void DrawWireCone(const M4D& m, float length, float angle, uint32_t colour) {
    World(m);
    Cone(length, angle, colour);
}
void DrawWireConeAt(const V3D& position, const V3D& angles, float length, float angle, uint32_t colour) {
    M4D m;
    m.SetIdentity();
    M4DFromEuler(&m, angles);
    // The cone's apex is its local origin, so position places the apex, not the middle or the
    // base.
    m.SetTranslation(position);
    DrawWireCone(m, length, angle, colour);
}
void DrawWirePyramid(const M4D& m, float length, float angle, uint32_t colour) {
    World(m);
    // Here length is the vertical height, not the slant as in Cone. With length 2 and an angle of
    // 90 degrees the base is a square from -2 to 2 at y = -2.
    float d = length * std::tan(angle * 0.5f);
    V3D base[4] = {V3D(d, -length, d), V3D(-d, -length, d), V3D(-d, -length, -d), V3D(d, -length, -d)};
    for (int i = 0; i < 4; ++i) {
        Line(V3D(0, 0, 0), base[i], colour);
        Line(base[i], base[(i + 1) % 4], colour);
    }
}

void DebugDrawLine(const V3D& from, const V3D& to, uint32_t colour) {
    DrawDebugLine(from, to, colour);
}
void DebugDrawTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    DrawWireTriangle(Identity(), a, b, c, colour);
}
void DebugDrawTriangleTo(const M4D& m, const V3D& a, const V3D& b, const V3D& c, uint32_t colour) {
    DrawWireTriangle(m, a, b, c, colour);
}
void DebugDrawAxisMarker(const V3D& point, float halfSize, uint32_t colour) {
    DrawAxesColoured(Identity(), point, halfSize, colour);
}
void DebugDrawAxisMarkerTo(const M4D& m, const V3D& point, float halfSize, uint32_t colour) {
    DrawAxesColoured(m, point, halfSize, colour);
}
void DebugDrawAxesRGBTo(const M4D& m, const V3D& point, float halfSize) {
    World(m);
    Axes(point, halfSize, 0x800000, 0x008000, 0x000080);
}
void DebugDrawTripod(const V3D& point, float size, bool positive) {
    DebugDrawTripodTo(Identity(), point, size, positive);
}
void DebugDrawTripodTo(const M4D& m, const V3D& point, float size, bool positive) {
    World(m);
    Tripod(point, size, positive);
}
void DebugDrawBox(const V3D& minimum, const V3D& maximum, uint32_t colour) {
    DrawWireBox(Identity(), minimum, maximum, colour);
}
void DebugDrawSphere(const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    DebugDrawSphereTo(Identity(), centre, radius, colour, meridians, segments);
}
void DebugDrawSphereTo(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    World(m);
    EngineSphere(centre, radius, colour, meridians, segments);
}
void DebugDrawDome(const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    DebugDrawDomeTo(Identity(), centre, radius, colour, meridians, segments);
}
void DebugDrawDomeTo(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments) {
    World(m);
    EngineDome(centre, radius, colour, meridians, segments);
}
void DebugDrawConeTo(const M4D& m, float length, float angle, uint32_t colour) {
    DrawWireCone(m, length, angle, colour);
}
void DebugDrawRing(const V3D& centre, float radius, uint32_t colour) {
    DebugDrawRingTo(Identity(), centre, radius, colour);
}
void DebugDrawRingTo(const M4D& m, const V3D& centre, float radius, uint32_t colour) {
    World(m);
    Ring(centre, radius, colour);
}
void DebugDrawCylinder(const V3D& centre, float radius, float bottom, float top, uint32_t colour) {
    DebugDrawCylinderTo(Identity(), centre, radius, bottom, top, colour);
}
void DebugDrawCylinderTo(const M4D& m, const V3D& centre, float radius, float bottom, float top, uint32_t colour) {
    World(m);
    Cylinder(centre, radius, bottom, top, colour);
}

namespace {
DebugLinesBuffer* g_lines = nullptr;
}

DebugLinesBuffer::~DebugLinesBuffer() {
    delete[] m_records;
}

// Discards all lines held so far. Only the low 8 bits of capacity count, so useful values are 0 to
// 255. One record more than that is allocated, because the write position runs from 0 to
// m_capacity inclusive.
void DebugLinesBuffer::Init(int capacity) {
    delete[] m_records;
    m_capacity = uint8_t(capacity & 0xFF);
    m_write = 0;
    m_records = new DebugLineRecord[m_capacity + 1];
}

void DebugLinesBuffer::AddLine(const V3D& from, const V3D& to, uint32_t colour) {
    if (!m_records)
        return;
    // The position advances before the write, so the first line after Init goes to slot 1. With
    // capacity 3 the order is 1, 2, 3, 0, 1. The comparison also wraps at 255, before the 8-bit
    // position could overflow.
    m_write = m_write >= m_capacity ? 0 : uint8_t(m_write + 1);
    m_records[m_write] = DebugLineRecord{from, to, colour};
}

// Draws in slot order, not by age, and clears nothing: the same lines appear on each call until
// AddLine overwrites them or Init drops them.
void DebugLinesBuffer::Draw() {
    if (!m_records)
        return;
    for (int i = 0; i <= m_capacity; ++i) {
        const DebugLineRecord& r = m_records[i];
        // Unused records have from equal to to and are skipped here, so no fill count is needed. A
        // line added with zero length is skipped as well.
        if (r.from.x == r.to.x && r.from.y == r.to.y && r.from.z == r.to.z)
            continue;
        // The small white sphere marks the end point and so shows the line's direction.
        DrawDebugSphere(r.to, 2.0f, 0xFFFFFF, 3, 2);
        DrawDebugLine(r.from, r.to, r.colour);
    }
}

// Created on first use without records; AddLine and Draw do nothing until Init has been called.
DebugLinesBuffer* GetDebugLinesBuffer() {
    if (!g_lines)
        g_lines = new DebugLinesBuffer;
    return g_lines;
}

// Clearing the pointer lets the next GetDebugLinesBuffer create a fresh buffer, which needs its
// own Init. Pointers obtained earlier are invalid after this call.
void DestroyDebugLinesBuffer() {
    delete g_lines;
    g_lines = nullptr;
}

namespace {

// Expects the colour after the alpha flip, with 0xFF opaque; the callers do the flip.
void Quad2D(float x, float y, float w, float h, uint32_t colour) {
    if (g_sink2D) {
        V3D p[4] = {V3D(x, y, 0), V3D(x + w, y, 0), V3D(x + w, y + h, 0), V3D(x, y + h, 0)};
        uint32_t c[4] = {colour, colour, colour, colour};
        g_sink2D(p, 4, c);
    }
    Draw2DRecord record;
    record.InitWithMaterial(Plain2DMaterial());
    record.x = x;
    record.y = y;
    record.sizeX = w;
    record.sizeY = h;
    record.colour = colour;
    record.DrawQuad();
    record.Release();
}

uint8_t Channel(uint32_t c, int shift) {
    return uint8_t((c >> shift) & 0xFF);
}

} // namespace

void DrawScreenRect(float x, float y, float width, float height, float fillX, float fillY, uint32_t fillColour,
                    uint32_t backColour) {
    bool fillOpaque = (fillColour >> 24) == 0x00;
    bool fillVisible = (fillColour >> 24) != 0xFF;
    // The background is left out when an opaque fill covers the whole bar. A partial or
    // translucent fill needs it, as it shows beside or through the fill. The XOR turns the
    // inverted alpha around: 0x00 becomes 0xFF.
    if ((backColour >> 24) != 0xFF && (fillX < 1 || fillY < 1 || !fillOpaque))
        Quad2D(x, y, width, height, backColour ^ 0xFF000000u);
    // The fill keeps to the bottom edge: with y = 10, height = 20 and fillY = 0.5 it starts at 20
    // and is 10 high. The fractions are not clamped, so values above 1 reach outside the bar.
    if (fillVisible && fillX > 0 && fillY > 0)
        Quad2D(x, y + height * (1 - fillY), width * fillX, height * fillY, fillColour ^ 0xFF000000u);
}

void DrawGradientRect2D(float x, float y, float width, float height, uint32_t c0, uint32_t c1, uint32_t c2) {
    // DrawGradientQuad expects inverted alpha and flips it again, so the two flips cancel and the
    // caller's alpha reaches the drawing.
    DrawGradientQuad(x, y, width, height, c0 ^ 0xFF000000u, c1 ^ 0xFF000000u, c2 ^ 0xFF000000u);
}

void DrawGradientQuad(float x, float y, float width, float height, uint32_t c0, uint32_t c1, uint32_t c2) {
    if (width == 0 || height == 0)
        return;
    uint32_t c3 = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The fourth corner continues the gradient: c1 + c2 - c0 per channel, so both triangles
        // blend as one plane. Values 10, 50 and 30 give 70; 200, 100 and 50 give -50, which is
        // clamped to 0.
        int v = int(Channel(c1, shift)) + int(Channel(c2, shift)) - int(Channel(c0, shift));
        c3 |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    V3D p0(x, y, 0), p1(x + width, y, 0), p2(x, y + height, 0), p3(x + width, y + height, 0);
    uint32_t k0 = c0 ^ 0xFF000000u, k1 = c1 ^ 0xFF000000u, k2 = c2 ^ 0xFF000000u, k3 = c3 ^ 0xFF000000u;
    // One negative dimension mirrors the quad and would reverse the winding of both triangles.
    // Swapping p1 and p2 restores it, and their colours must move with them. Two negative
    // dimensions only turn the quad by half a circle, so nothing is swapped.
    if (width * height < 0) {
        std::swap(p1, p2);
        std::swap(k1, k2);
    }
    // Two triangles sharing the diagonal from p1 to p2, listed so that both wind the same way.
    V3D points[6] = {p0, p1, p2, p2, p1, p3};
    uint32_t colours[6] = {k0, k1, k2, k2, k1, k3};
    if (g_sink2D)
        g_sink2D(points, 6, colours);
    Draw2DRecord record;
    record.InitWithMaterial(Plain2DMaterial());
    record.Draw(points, nullptr, colours, 6, 2);
    record.Release();
}

uint32_t ColorLerp(uint32_t a, uint32_t b, float t) {
    // bounded before the cast: far-out blends clamp the same way anyway
    const float scaled = t * 256.0f;
    // The blend factor in steps of 1/256: 0 gives a and 256 gives b. A NaN fails scaled == scaled
    // and counts as 0. The bound also keeps the products below well inside an int.
    int k = scaled > 65536.0f ? 65536 : scaled < -65536.0f ? -65536 : scaled == scaled ? int(scaled) : 0;
    int sums[4];
    bool outside = false;
    for (int i = 0; i < 4; ++i) {
        // Channels 100 and 200 with t = 0.5 give k = 128, a sum of 38400 and, after the shift,
        // 150. A t outside 0 to 1 extrapolates: t = 2 gives 76800, or 300, which no longer fits a
        // channel.
        sums[i] = int(Channel(a, i * 8)) * (256 - k) + int(Channel(b, i * 8)) * k;
        int v = sums[i] >> 8;
        if (v < 0 || v > 255)
            outside = true;
    }
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        int v = sums[i] >> 8;
        // Clamping keeps an out-of-range channel from spilling into its neighbours when the bytes
        // are joined. 65279 is the largest sum that still shifts down to 254, so anything above it
        // becomes 255.
        if (outside)
            v = sums[i] < 256 ? 0 : sums[i] > 65279 ? 255 : v;
        out |= uint32_t(v) << (i * 8);
    }
    return out;
}
