// Debug drawing: immediate 3D lines and triangles that show what the game
// computes (shapes, volumes, paths), a ring buffer of lines filled during the
// update, and the 2D bars, gradient quads and colour blends of the on-screen
// statistics.
//
// Every 3D primitive sets the world matrix (identity or the caller's) and
// draws at once, so it is only valid inside a frame's drawing. Two name sets
// exist: the game layer (`Draw...`) and the engine layer (`DebugDraw...`).
// Colours are 0xAARRGGBB.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

// Sees every debug line (count 2) and triangle (count 3) in world space, after
// the world matrix; tools and tests watch the debug layer through it.
using DebugPrimitiveSink = void (*)(const V3D* points, int count, uint32_t colour);
void SetDebugPrimitiveSink(DebugPrimitiveSink sink);

// Game layer; the second form of each pair takes the world matrix.
void DrawDebugLine(const V3D& from, const V3D& to, uint32_t colour);
void DrawLineTransformed(const M4D& m, const V3D& from, const V3D& to, uint32_t colour);
void DrawDebugTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void DrawWireTriangle(const M4D& m, const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void DrawDebugAxes(const V3D& point, float halfSize, uint32_t colour);
void DrawAxesColoured(const M4D& m, const V3D& point, float halfSize, uint32_t colour);
void DrawAxesTransformed(const M4D& m, const V3D& point, float halfSize);
void DrawDebugBox(const V3D& minimum, const V3D& maximum, uint32_t colour);
void DrawWireBox(const M4D& m, const V3D& minimum, const V3D& maximum, uint32_t colour);
// A filled triangle over the scene, in the identity world matrix.
void DrawDebugFilledTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void DrawDebugSolidBox(const V3D& minimum, const V3D& maximum, uint32_t colour);
void DrawSolidBox(const M4D& m, const V3D& minimum, const V3D& maximum, uint32_t colour);
// A segment count of 0 means as many as meridians.
void DrawDebugSphere(const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DrawWireSphere(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DrawDebugSolidSphere(const V3D& centre, float radius, uint32_t colour, int rows, int steps);
void DrawSolidSphere(const M4D& m, const V3D& centre, float radius, uint32_t colour, int rows, int steps);
void DrawWireCapsule(const M4D& m, float length, float radius, uint32_t colour);
void DrawWireCone(const M4D& m, float length, float angle, uint32_t colour);
void DrawWireConeAt(const V3D& position, const V3D& angles, float length, float angle, uint32_t colour);
void DrawWirePyramid(const M4D& m, float length, float angle, uint32_t colour);

// Engine layer; a segment count of -1 means as many as meridians.
void DebugDrawLine(const V3D& from, const V3D& to, uint32_t colour);
void DebugDrawTriangle(const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void DebugDrawTriangleTo(const M4D& m, const V3D& a, const V3D& b, const V3D& c, uint32_t colour);
void DebugDrawAxisMarker(const V3D& point, float halfSize, uint32_t colour);
void DebugDrawAxisMarkerTo(const M4D& m, const V3D& point, float halfSize, uint32_t colour);
void DebugDrawAxesRGBTo(const M4D& m, const V3D& point, float halfSize);
void DebugDrawTripod(const V3D& point, float size, bool positive);
void DebugDrawTripodTo(const M4D& m, const V3D& point, float size, bool positive);
void DebugDrawBox(const V3D& minimum, const V3D& maximum, uint32_t colour);
void DebugDrawSphere(const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DebugDrawSphereTo(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DebugDrawDome(const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DebugDrawDomeTo(const M4D& m, const V3D& centre, float radius, uint32_t colour, int meridians, int segments);
void DebugDrawConeTo(const M4D& m, float length, float angle, uint32_t colour);
void DebugDrawRing(const V3D& centre, float radius, uint32_t colour);
void DebugDrawRingTo(const M4D& m, const V3D& centre, float radius, uint32_t colour);
void DebugDrawCylinder(const V3D& centre, float radius, float bottom, float top, uint32_t colour);
void DebugDrawCylinderTo(const M4D& m, const V3D& centre, float radius, float bottom, float top, uint32_t colour);

struct DebugLineRecord {
    V3D from{0, 0, 0};
    V3D to{0, 0, 0};
    uint32_t colour = 0x800000;
};

// Lines added during the update, drawn later; the write position wraps past
// the capacity, so the newest capacity + 1 lines are kept.
class DebugLinesBuffer {
public:
    virtual ~DebugLinesBuffer();
    virtual void Init(int capacity);
    virtual void AddLine(const V3D& from, const V3D& to, uint32_t colour);
    virtual void Draw();

    int Capacity() const { return m_capacity; }
    int WritePosition() const { return m_write; }
    // Null before the first Init; capacity + 1 records after it.
    const DebugLineRecord* Records() const { return m_records; }

private:
    uint8_t m_capacity = 0;
    uint8_t m_write = 0;
    DebugLineRecord* m_records = nullptr;
};
DebugLinesBuffer* GetDebugLinesBuffer();
void DestroyDebugLinesBuffer();

// 2D: colours carry the alpha inverted (0x00 opaque, 0xFF invisible).
// A bar filled from the left and from the bottom by the two fractions.
void DrawScreenRect(float x, float y, float width, float height, float fillX, float fillY, uint32_t fillColour,
                    uint32_t backColour);
void DrawGradientQuad(float x, float y, float width, float height, uint32_t c0, uint32_t c1, uint32_t c2);
uint32_t ColorLerp(uint32_t a, uint32_t b, float t);
// The same gradient with colours as 0xAARRGGBB (alpha 0xFF opaque); a negative
// height extends upward from y.
void DrawGradientRect2D(float x, float y, float width, float height, uint32_t c0, uint32_t c1, uint32_t c2);

// Sees each 2D debug shape: a quad as its four corners (count 4, top-left
// first, clockwise) or a triangle list (count 6), with a colour per point
// after the alpha flip.
using Debug2DSink = void (*)(const V3D* points, int count, const uint32_t* colours);
void SetDebug2DSink(Debug2DSink sink);
