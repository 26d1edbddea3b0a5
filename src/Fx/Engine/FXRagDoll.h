// cFXRagDoll: the effect ragdoll of a character kind, simple spheres, boxes
// and capsules held in the frames of model nodes, which the visual effects
// use as the character's shape.
//
// Minimal until the effects subsystem is built: it keeps the parts it is
// given (at most kMaxParts; later ones are ignored) and nothing reads them.
#pragma once

#include "Global/Math/Matrix.h"

#include <cstddef>
#include <vector>

class cFXRagDoll {
public:
    enum { kMaxParts = 48 };
    enum eKind { SPHERE = 0, BOX = 1, CAPSULE = 2 };

    struct sPart {
        eKind kind = SPHERE;
        int node = -1;
        M4D transform;
        float radius = 0.0f, height = 0.0f;
        V3D size;
    };

    // False once the table is full.
    bool AddSphere(int node, const M4D& transform, float radius);
    bool AddBox(int node, const M4D& transform, const V3D& size);
    bool AddCapsule(int node, const M4D& transform, float radius, float height);
    void Clear();

    void SetBuilt(bool on) { m_built = on; }
    bool IsBuilt() const { return m_built; }
    int GetPartCount() const { return int(m_parts.size()); }
    const sPart* GetPart(int i) const { return i >= 0 && i < GetPartCount() ? &m_parts[size_t(i)] : nullptr; }

private:
    bool Add(const sPart& part);

    std::vector<sPart> m_parts;
    bool m_built = false;
};
