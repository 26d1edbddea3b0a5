// Geometry the AI shares: ballistic flights and polygons on the ground plane
// (x-z; y is up). Nothing here keeps state.
#pragma once

#include "Global/Math/Vector.h"

#include <cmath>
#include <functional>
#include <vector>

// Collision masks of flying and of walking characters.
enum : unsigned { AI_FLYER_MASK = 1354, AI_WALKER_MASK = 1274 };

// Gravity of the fixed ballistic formulas, units/s².
const float AI_GRAVITY = 981.0f;

struct AISegment {
    V3D start;
    V3D end;
};

// A plane of a convex volume: unit normal and a point on it.
struct AIFace {
    V3D normal;
    V3D point;
};

// A body as the AI sees it: an upright cylinder of the radius spanning
// [y - below, y + above] around its position.
struct AIBody {
    float radius;
    float above;
    float below;
};

// Gap between two bodies at p1 and p2: from top to bottom when one is wholly
// above the other (negative when they are closer than their radii), else the
// horizontal gap, at least 0.
float AIBodyDistanceAt(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2);
// Horizontal distance less both radii, at least 0.
float AIBodyHorizontalGap(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2);
// Height between the two height ranges less both radii, at least 0.
float AIBodyVerticalGap(const AIBody& b1, const AIBody& b2, const V3D& p1, const V3D& p2);
float AIBodyMaxExtent(const AIBody& b);

// Velocity that carries a body from `from` to `to` under gravity in
// |to - from| × timeFactor seconds. A flight of no time (or of a time that
// is not finite) has velocity and time 0.
void ComputeBallisticVelocity(const V3D& from, const V3D& to, float timeFactor, V3D* velocity, float* time);
// Length of the flight: through the apex when it lies before the target.
float AIBallisticPathLength(const V3D& from, const V3D& to, const V3D& velocity);

// The flight of a jump from start to destination at the speed under the
// gravity, tested every testDistance along the arc: each piece must be
// visible (visible(from, to)) and the floor test of each arc point between
// must pass (clearBelow(point)); the last piece decides. A speed that is not
// positive cannot jump; a step that is not positive tests the straight way
// once, and very long arcs are tested at most AI_JUMP_MAX_TESTS times.
enum { AI_JUMP_MAX_TESTS = 4096 };
bool AIJumpArcClear(const V3D& start, const V3D& destination, float speed, float gravity, float testDistance,
                    const std::function<bool(const V3D&, const V3D&)>& visible,
                    const std::function<bool(const V3D&)>& clearBelow);

// Same end points, in either order.
bool AISegmentsEqual(const AISegment& s1, const AISegment& s2);
// Crossings of two segments on the ground plane: 0, 1 (out) or 2 (the shared
// stretch of two collinear segments, out to out2). A crossing at s1's or
// s2's start does not count; one at an end does.
int AISegmentIntersectXZ(const AISegment& s1, const AISegment& s2, V3D* out, V3D* out2);
// True when the way from the point to every edge's midpoint crosses no
// other edge.
bool AIIsPointInsideEdges(const V3D& point, const std::vector<AISegment>& edges);
// Appends every ordered pair of points that has all other points on one side.
void AIConvexHullEdgesXZ(std::vector<V3D> points, std::vector<AISegment>* edges, bool skipDuplicates);
// False once the point's side changes from one face to the next.
bool PointInsideFaces(const V3D& point, const std::vector<AIFace>& faces);

// Angle in radians between two directions; a zero direction stays zero, so
// it stands at a right angle to everything.
float AngleBetweenV3D(const V3D& a, const V3D& b);

// Inline: every level check of the AI starts with it.
inline bool AIIsFinite(const V3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
