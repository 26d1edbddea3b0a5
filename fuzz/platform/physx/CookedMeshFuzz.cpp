// Cooked meshes come from data files: whatever the bytes, reading them as a
// triangle mesh or a convex mesh must fail cleanly or give a mesh whose
// triangles name real vertices and that queries can use.
#include "CookedMeshStream.h"

namespace {

NxScene* Scene() {
    static NxScene* scene = [] {
        NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        NxSceneDesc desc;
        desc.gravity = NxVec3(0, -980, 0);
        return sdk->createScene(desc);
    }();
    return scene;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NxScene* scene = Scene();
    NxPhysicsSDK& sdk = scene->getPhysicsSDK();

    BytesStream asMesh(data, size);
    if (NxTriangleMesh* mesh = sdk.createTriangleMesh(asMesh)) {
        NxU32 vertices = mesh->getCount(0, NX_ARRAY_VERTICES), triangles = mesh->getCount(0, NX_ARRAY_TRIANGLES);
        const NxU32* t = static_cast<const NxU32*>(mesh->getBase(0, NX_ARRAY_TRIANGLES));
        for (NxU32 i = 0; i < 3 * triangles; ++i)
            if (t[i] >= vertices)
                __builtin_trap();
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        NxActorDesc desc;
        desc.shapes.pushBack(&shape);
        if (NxActor* actor = scene->createActor(desc)) {
            NxRaycastHit hit;
            scene->raycastClosestShape(NxRay(NxVec3(0, 1000, 0), NxVec3(0, -1, 0)), NX_ALL_SHAPES, hit);
            scene->checkOverlapSphere(NxSphere(NxVec3(0, 0, 0), 50));
            scene->releaseActor(*actor);
        }
        sdk.releaseTriangleMesh(*mesh);
    }

    BytesStream asHull(data, size);
    if (NxConvexMesh* hull = sdk.createConvexMesh(asHull)) {
        NxConvexShapeDesc shape;
        shape.meshData = hull;
        NxActorDesc desc;
        desc.shapes.pushBack(&shape);
        if (NxActor* actor = scene->createActor(desc)) {
            scene->checkOverlapSphere(NxSphere(NxVec3(0, 0, 0), 50));
            scene->releaseActor(*actor);
        }
        sdk.releaseConvexMesh(*hull);
    }
    return 0;
}
