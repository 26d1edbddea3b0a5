// The steering behaviours: stateless vector functions (seek, flee, dodge,
// elevate, noise, separation) from which scripts and mechanically steered
// entities build steering forces.
//
// Each reads the steering entity's position, maximum steering speed M and
// velocity v. The one object is made on first use and freed at every level
// reset (DestroySteeringBehaviours, declared with the world).
#pragma once

#include "Global/Array/RntList.h"
#include "Global/Math/Vector.h"

class cEntity;
class CSteeringEntity;

class CSteeringBehaviours {
public:
    V3D* Seek(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* Seek2D(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* Flee(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* Flee2D(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* DodgeRight(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* DodgeRight2D(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* DodgeLeft(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* DodgeLeft2D(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    V3D* Elevate(V3D* out, const CSteeringEntity& entity, const V3D& target) const;
    // Each component uniform in [-amplitude, amplitude]; drawn z, then y, then x.
    V3D* Noise(V3D* out, float amplitude) const;
    // Flee from every other mechanically steered entity of the group closer
    // than the sum of both radii.
    V3D* Separate(V3D* out, const CSteeringEntity& entity, const CRntDList<cEntity*>& group) const;
    V3D* Separate2D(V3D* out, const CSteeringEntity& entity, const CRntDList<cEntity*>& group) const;
};

CSteeringBehaviours* GetSteeringBehaviours();
