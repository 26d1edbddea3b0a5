// cFXRagDoll: the effect ragdoll of a character kind, simple boxes, spheres
// and capsules held in the frames of model nodes, which the blood and
// ragdoll effects use as the character's shape. The set owns its parts.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class cFXRagDollPart {
public:
    enum eKind { BOX = 1, SPHERE = 2, CAPSULE = 3 };

    cFXRagDollPart(int node, const M4D& local) : node(node), local(local) {}
    virtual ~cFXRagDollPart() = default;
    virtual int GetKind() const = 0;
    // The radius of the part's bounding sphere.
    virtual float GetRadius() const = 0;

    int node; // -1 when the model has no such node
    M4D local; // the placement in the node's frame
};

class cFXRagDollPartBox : public cFXRagDollPart {
public:
    cFXRagDollPartBox(int node, const M4D& local, const V3D& size) : cFXRagDollPart(node, local), size(size) {}
    int GetKind() const override { return BOX; }
    float GetRadius() const override { return (size * 0.5f).Length(); }
    V3D size; // edge lengths
};

class cFXRagDollPartSphere : public cFXRagDollPart {
public:
    cFXRagDollPartSphere(int node, const M4D& local, float radius) : cFXRagDollPart(node, local), radius(radius) {}
    int GetKind() const override { return SPHERE; }
    float GetRadius() const override { return radius; }
    float radius;
};

class cFXRagDollPartCapsule : public cFXRagDollPart {
public:
    cFXRagDollPartCapsule(int node, const M4D& local, float radius, float height)
        : cFXRagDollPart(node, local), radius(radius), height(height) {}
    int GetKind() const override { return CAPSULE; }
    float GetRadius() const override { return height * 0.5f + radius; }
    float radius, height;
};

class cFXRagDoll {
public:
    enum { kMaxParts = 48 };

    cFXRagDoll() = default;
    cFXRagDoll(const cFXRagDoll&) = delete;
    cFXRagDoll& operator=(const cFXRagDoll&) = delete;
    virtual ~cFXRagDoll() { Clear(); }

    // False (the part not taken, still the caller's) once the set is full.
    bool AddPart(cFXRagDollPart* part);
    cFXRagDollPart* GetPart(int index) const { return index >= 0 && index < count ? parts[index] : nullptr; }
    void Clear();

    cFXRagDollPart* parts[kMaxParts] = {};
    int count = 0;
    bool built = false;
};
