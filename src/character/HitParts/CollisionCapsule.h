// sCollisionCapsule: the upright body of a living entity (or cloth) in the
// entity-against-entity tests.
//
// The body is every point within VRadius of the vertical segment from
// LoCapsule below the owner's position to HiCapsule above it; both lengths 0
// make it a sphere. A radius of 0 or less is no body at all. The capsule sits
// below the world, so it reaches its owner's position and the world's
// collision notice through hooks the world installs.
#pragma once

#include "Global/Math/Vector.h"

class cEntity;

struct sCollisionCapsuleHooks {
    // The owner's position; unset gives the origin.
    V3D (*ownerPosition)(const cEntity* owner) = nullptr;
    // The world's current entity query tells the entities it touches.
    bool (*queryNotifies)() = nullptr;
    // Tells other that it touched owner at point with the normal.
    void (*collide)(cEntity* other, cEntity* owner, const V3D& point, const V3D& normal) = nullptr;
};
sCollisionCapsuleHooks& CollisionCapsuleHooks();

struct sCollisionCapsule {
    cEntity* Owner = nullptr;
    float VRadius = 0.0f;
    bool Enabled = false;
    float HiCapsule = 0.0f;
    float LoCapsule = 0.0f;

    void SetOwner(cEntity* owner) { Owner = owner; }
    // Any radius but 0 enables the capsule; every radius drops the lengths.
    void SetRadius(float r);
    void SetHiCapsule(float h) { HiCapsule = h; }
    void SetLoCapsule(float l) { LoCapsule = l; }
    bool HasBody() const { return Enabled && VRadius > 0.0f; }
    V3D OwnerPosition() const;

    // The point of the axis through centre (reaching hi up and lo down) nearest
    // to point; equal lengths leave centre as it is.
    static V3D ClosestAxisPoint(const V3D& point, float hi, float lo, const V3D& centre);
    // A sphere of extraRadius at point (swept to *sweepEnd when given) touches
    // the body; other, when given, is told of the contact.
    bool TouchTest(cEntity* other, const V3D& point, float extraRadius, const V3D* sweepEnd) const;
    // The box a sphere must reach for TouchTest without a sweep to answer
    // true (min above max when nothing touches).
    void TouchBounds(V3D* min, V3D* max) const;
    // Pulls *to back to where the movement from `from` enters the body.
    bool ClipSegment(const V3D& from, V3D* to) const;
    bool ClipSegmentSphere(const V3D& centre, const V3D& from, V3D* to) const;
    // Moves *position so that this capsule centred there faces other (centred
    // at otherPosition) exactly the two radii plus one unit apart.
    void Separate(V3D* position, const V3D& otherPosition, const sCollisionCapsule& other, bool horizontalOnly) const;

    // "VRadius", "HiCapsule", "LoCapsule" for the owner's float member access.
    bool AccessFloat(const char* name, double* value, bool set);
};
