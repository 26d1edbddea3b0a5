// The effect ragdoll's part table (see FXRagDoll.h).
#include "Fx/Engine/FXRagDoll.h"

// A full table refuses the part and stays unchanged; otherwise a copy goes to the end, so indices
// follow the order of adding.
bool cFXRagDoll::Add(const sPart& part) {
    if (m_parts.size() >= size_t(kMaxParts))
        return false;
    m_parts.push_back(part);
    return true;
}

// Passes on Add's result: false means the table already held kMaxParts.
bool cFXRagDoll::AddSphere(int node, const M4D& transform, float radius) {
    sPart p;
    p.kind = SPHERE, p.node = node, p.transform = transform, p.radius = radius;
    return Add(p);
}

bool cFXRagDoll::AddBox(int node, const M4D& transform, const V3D& size) {
    sPart p;
    p.kind = BOX, p.node = node, p.transform = transform, p.size = size;
    return Add(p);
}

bool cFXRagDoll::AddCapsule(int node, const M4D& transform, float radius, float height) {
    sPart p;
    p.kind = CAPSULE, p.node = node, p.transform = transform, p.radius = radius, p.height = height;
    return Add(p);
}

// The built mark goes with the parts, so an emptied table does not count as built.
void cFXRagDoll::Clear() {
    m_parts.clear();
    m_built = false;
}
