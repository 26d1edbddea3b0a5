// Physics stream files come from content tools: whatever the bytes, the
// reader must refuse them cleanly or give records whose every index names
// an existing point, mesh or actor, and what it gives must write and read
// back unchanged.
#include "platform/physx/NxuStream.h"

#include <cstdint>
#include <string>

namespace {

template <class Mesh> void CheckMesh(const Mesh& m) {
    for (NxU32 i : m.triangles)
        if (i >= m.points.size())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NxuPhysicsCollection c;
    std::string error;
    if (!NxuReadCollection(reinterpret_cast<const char*>(data), size, c, &error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    for (const auto& m : c.triangleMeshes) {
        CheckMesh(m);
        if (!m.materials.empty() && m.materials.size() * 3 != m.triangles.size())
            __builtin_trap();
    }
    for (const auto& m : c.convexMeshes)
        CheckMesh(m);
    for (const auto& m : c.clothMeshes)
        CheckMesh(m);
    for (const NxuActor& a : c.scene.actors)
        for (const NxuShape& s : a.shapes) {
            if (s.type == NX_SHAPE_CONVEX && size_t(s.mesh) >= c.convexMeshes.size())
                __builtin_trap();
            if (s.type == NX_SHAPE_MESH && size_t(s.mesh) >= c.triangleMeshes.size())
                __builtin_trap();
        }
    for (const NxuJoint& j : c.scene.joints)
        if (j.actor[0] < -1 || j.actor[1] < 0 || size_t(j.actor[1]) >= c.scene.actors.size() ||
            (j.actor[0] >= 0 && size_t(j.actor[0]) >= c.scene.actors.size()))
            __builtin_trap();
    for (const NxuCloth& cl : c.scene.cloths)
        if (size_t(cl.mesh) >= c.clothMeshes.size())
            __builtin_trap();
    const std::string text = NxuWriteCollection(c);
    NxuPhysicsCollection again;
    if (!NxuReadCollection(text.data(), text.size(), again, &error) || NxuWriteCollection(again) != text)
        __builtin_trap();
    return 0;
}
