// The SDK object: one per process, reference counted like the loader's. It
// owns the scenes, the meshes and the CCD skeletons, keeps the SDK
// parameters and routes Bullet's allocations to the program's allocator
// while it lives. Materials combine by the average of the two sides.
#include "platform/physx/BulletBackend.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>

namespace nxb {
namespace {

// The live SDK, or null before the first create and after the last release. It stays set while the
// destructor runs, so CurrentSdk still answers during teardown.
SdkImpl* g_sdk = nullptr;
// Set before Bullet's hooks are pointed at BulletAlloc and BulletFree, and cleared after they are
// taken out, so the hooks never meet a null here. It stays null when the SDK is created without an
// allocator; Bullet then keeps its own allocation functions.
NxUserAllocator* g_allocator = nullptr;
// Bullet's own material combiners, given back when the SDK goes.
CalculateCombinedCallback g_oldFriction = nullptr;
CalculateCombinedCallback g_oldRestitution = nullptr;
// Saved for the same reason as the combiners: the slot is global to Bullet, so whatever was
// installed before has to come back.
ContactAddedCallback g_oldContactAdded = nullptr;

void* BulletAlloc(size_t size) {
    return g_allocator->malloc(size);
}
void BulletFree(void* block) {
    g_allocator->free(block);
}

// Both sides weigh the same: 0.2 against 0.6 gives 0.4, where Bullet's default product would give
// 0.12.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The shape a contact point belongs to: the wrapper chain leads from the
// touched triangle or child up to the actor's own shape.
const ShapeImpl* ShapeFromWrapper(const btCollisionObjectWrapper* w, int* triangle) {
    const btCollisionObject* object = w->getCollisionObject();
    // The user pointer is taken to be an ActorImpl. An object without one yields null and leaves
    // *triangle as the caller set it.
    auto* actor = static_cast<ActorImpl*>(object->getUserPointer());
    if (!actor)
        return nullptr;
    *triangle = -1;
    // The walk goes from the touched part outwards and the first match wins, so an inner shape is
    // found before the one that contains it.
    for (const btCollisionObjectWrapper* at = w; at; at = at->m_parent) {
        for (ShapeImpl* s : actor->shapes)
            if (s->bt == at->getCollisionShape()) {
                // A match further up the chain means w stands for one triangle of the mesh, and
                // m_index is its number. If w itself matches, no triangle was singled out and -1
                // stays.
                if (s->mesh && at != w)
                    *triangle = w->m_index;
                return s;
            }
    }
    // No wrapper matched: the actor's first shape stands in, with triangle -1, so the contact
    // still gets a material.
    return actor->shapes.empty() ? nullptr : actor->shapes[0];
}

// Bullet calls this for a new contact point when either object has CF_CUSTOM_MATERIAL_CALLBACK
// set. The per-object combiners have already run by then, so what is written here replaces their
// result, and an early false leaves their averages in place.
bool MaterialPerPoint(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    int t0 = -1, t1 = -1;
    const ShapeImpl* s0 = ShapeFromWrapper(w0, &t0);
    const ShapeImpl* s1 = ShapeFromWrapper(w1, &t1);
    if (!s0 || !s1)
        return false;
    // Each side looks its material up through its own actor's scene; an index of -1 asks
    // MaterialOf without naming a triangle. Only dynamic friction enters the mix: 0.4 and 0.8
    // combine to 0.6.
    const MaterialImpl& m0 = s0->actor->scene->Material(s0->MaterialOf(t0));
    const MaterialImpl& m1 = s1->actor->scene->Material(s1->MaterialOf(t1));
    cp.m_combinedFriction = btScalar(m0.desc.dynamicFriction + m1.desc.dynamicFriction) * btScalar(0.5);
    cp.m_combinedRestitution = btScalar(m0.desc.restitution + m1.desc.restitution) * btScalar(0.5);
    return true;
}

} // namespace

SdkImpl* CurrentSdk() {
    return g_sdk;
}

SdkImpl::SdkImpl(NxUserAllocator* a, NxUserOutputStream* o) : allocator(a), output(o) {
    // Cleared first, so that a parameter without a default below reads as 0 and not as garbage.
    std::fill(std::begin(params), std::end(params), 0.0f);
    params[NX_PENALTY_FORCE] = 0.6f;
    params[NX_SKIN_WIDTH] = 0.025f;
    // Stored as squares, as the parameter names say: 0.0225 for the linear and 0.0196 for the
    // angular speed.
    params[NX_DEFAULT_SLEEP_LIN_VEL_SQUARED] = 0.15f * 0.15f;
    params[NX_DEFAULT_SLEEP_ANG_VEL_SQUARED] = 0.14f * 0.14f;
    // Negative here; setParameter flips the sign before passing it on, because Bullet's threshold
    // is a positive speed.
    params[NX_BOUNCE_THRESHOLD] = -2.0f;
    params[NX_DYN_FRICT_SCALING] = 1.0f;
    params[NX_STA_FRICT_SCALING] = 1.0f;
    params[NX_MAX_ANGULAR_VELOCITY] = 7.0f;
    params[NX_VISUALIZATION_SCALE] = 0.0f;
    params[NX_CCD_EPSILON] = 0.01f;
}

SdkImpl::~SdkImpl() {
    // Scenes go first, because their shapes can still refer to the meshes and skeletons deleted
    // below. Reference counts are not consulted here: whatever the program did not release goes
    // with the SDK.
    for (SceneImpl* s : scenes)
        delete s;
    for (TriangleMeshImpl* m : triangleMeshes)
        delete m;
    for (ConvexMeshImpl* m : convexMeshes)
        delete m;
    for (ClothMeshImpl* m : clothMeshes)
        delete m;
    for (SkeletonImpl* k : skeletons)
        delete k;
}

NxScene* SdkImpl::createScene(const NxSceneDesc& desc) {
    if (!desc.isValid()) {
        Report(NXE_INVALID_PARAMETER, "createScene: invalid scene description");
        return nullptr;
    }
    auto* scene = new SceneImpl(this, desc);
    // The scene joins the list only once it is known to work, so the loops over scenes never meet
    // a half-made one.
    if (!scene->Valid()) {
        delete scene;
        Report(NXE_OUT_OF_MEMORY, "createScene: the simulation could not be made");
        return nullptr;
    }
    scenes.push_back(scene);
    return scene;
}

void SdkImpl::releaseScene(NxScene& scene) {
    // The search compares addresses only, so a scene that is not in the list is reported and left
    // alone.
    auto it = std::find(scenes.begin(), scenes.end(), static_cast<SceneImpl*>(&scene));
    if (it == scenes.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseScene: not a scene of this SDK");
        return;
    }
    scenes.erase(it);
    delete static_cast<SceneImpl*>(&scene);
}

bool SdkImpl::setParameter(NxParameter p, NxReal value) {
    // The unsigned cast catches negative values too: -1 becomes 4294967295 and fails the range
    // test. NaN and infinities are refused before anything is stored.
    if (unsigned(p) >= NX_PARAMS_NUM_VALUES || !std::isfinite(value)) {
        Report(NXE_INVALID_PARAMETER, "setParameter: parameter %d value %f", int(p), double(value));
        return false;
    }
    params[p] = value;
    // the solver and the bodies read some of them
    for (SceneImpl* s : scenes) {
        // Both solver values are worked out again whichever parameter changed. The default bounce
        // threshold of -2 becomes 2 * kToMetres.
        btContactSolverInfo& info = s->world->getSolverInfo();
        info.m_restitutionVelocityThreshold = btScalar(-params[NX_BOUNCE_THRESHOLD]) * kToMetres;
        info.m_linearSlop = btScalar(params[NX_SKIN_WIDTH]) * kToMetres;
        for (ActorImpl* a : s->actors)
            a->ApplyCcd();
    }
    return true;
}

// An unknown parameter reads as 0 without a report, unlike in setParameter.
NxReal SdkImpl::getParameter(NxParameter p) const {
    return unsigned(p) < NX_PARAMS_NUM_VALUES ? params[p] : 0.0f;
}

NxTriangleMesh* SdkImpl::createTriangleMesh(const NxStream& stream) {
    MeshData data;
    // ReadCookedMesh reports the reason itself, so a failure only has to return null. The mesh
    // then takes the buffers over by move.
    if (!ReadCookedMesh(COOKED_TRIANGLE_MESH, stream, data))
        return nullptr;
    auto* mesh = new TriangleMeshImpl(std::move(data));
    triangleMeshes.push_back(mesh);
    return mesh;
}

void SdkImpl::releaseTriangleMesh(NxTriangleMesh& mesh) {
    auto* m = static_cast<TriangleMeshImpl*>(&mesh);
    auto it = std::find(triangleMeshes.begin(), triangleMeshes.end(), m);
    // The order of the two tests matters: refs is read only after the pointer was found in the
    // list, so an unknown mesh is never dereferenced. That is also why the message gives 0 for it.
    if (it == triangleMeshes.end() || m->refs > 0) {
        Report(NXE_INVALID_OPERATION, "releaseTriangleMesh: unknown mesh or still used by %u shapes",
               it == triangleMeshes.end() ? 0u : m->refs);
        return;
    }
    triangleMeshes.erase(it);
    delete m;
}

NxConvexMesh* SdkImpl::createConvexMesh(const NxStream& stream) {
    MeshData data;
    // The kind must match what was cooked: a triangle or cloth mesh in the stream is refused here.
    if (!ReadCookedMesh(COOKED_CONVEX_MESH, stream, data))
        return nullptr;
    auto* mesh = new ConvexMeshImpl(std::move(data));
    convexMeshes.push_back(mesh);
    return mesh;
}

void SdkImpl::releaseConvexMesh(NxConvexMesh& mesh) {
    auto* m = static_cast<ConvexMeshImpl*>(&mesh);
    auto it = std::find(convexMeshes.begin(), convexMeshes.end(), m);
    if (it == convexMeshes.end() || m->refs > 0) {
        Report(NXE_INVALID_OPERATION, "releaseConvexMesh: unknown mesh or still in use");
        return;
    }
    convexMeshes.erase(it);
    delete m;
}

NxClothMesh* SdkImpl::createClothMesh(const NxStream& stream) {
    MeshData data;
    if (!ReadCookedMesh(COOKED_CLOTH_MESH, stream, data))
        return nullptr;
    auto* mesh = new ClothMeshImpl(std::move(data));
    clothMeshes.push_back(mesh);
    return mesh;
}

void SdkImpl::releaseClothMesh(NxClothMesh& mesh) {
    auto* m = static_cast<ClothMeshImpl*>(&mesh);
    auto it = std::find(clothMeshes.begin(), clothMeshes.end(), m);
    if (it == clothMeshes.end() || m->refs > 0) {
        Report(NXE_INVALID_OPERATION, "releaseClothMesh: unknown mesh or still in use");
        return;
    }
    clothMeshes.erase(it);
    delete m;
}

NxCCDSkeleton* SdkImpl::createCCDSkeleton(const NxSimpleTriangleMesh& mesh) {
    // a point skeleton has no triangles
    bool points = mesh.numVertices > 0 && mesh.numVertices <= 0x00FFFFFFu && mesh.points && mesh.pointStrideBytes >= 12;
    // The points are checked by hand, since isValid is asked only when there are triangles. A
    // stride of 12 bytes is the least that holds three floats.
    if (!points || (mesh.numTriangles > 0 && !mesh.isValid())) {
        Report(NXE_INVALID_PARAMETER, "createCCDSkeleton: invalid mesh");
        return nullptr;
    }
    auto* k = new SkeletonImpl();
    for (NxU32 i = 0; i < mesh.numVertices; ++i) {
        const float* p =
            reinterpret_cast<const float*>(static_cast<const char*>(mesh.points) + size_t(mesh.pointStrideBytes) * i);
        // Only the bounding box of the points is kept. SweptRadius works from it later, and the
        // triangles are not stored.
        k->bounds.include(NxVec3(p[0], p[1], p[2]));
    }
    skeletons.push_back(k);
    return k;
}

void SdkImpl::releaseCCDSkeleton(NxCCDSkeleton& skeleton) {
    auto* k = static_cast<SkeletonImpl*>(&skeleton);
    auto it = std::find(skeletons.begin(), skeletons.end(), k);
    if (it == skeletons.end()) {
        Report(NXE_INVALID_PARAMETER, "releaseCCDSkeleton: unknown skeleton");
        return;
    }
    // shapes that still point at it lose their swept sphere
    for (SceneImpl* s : scenes)
        for (ActorImpl* a : s->actors) {
            // The pointer is cleared in all shapes of the actor before ApplyCcd runs, so the actor
            // is set up again without the skeleton. Both must happen before the delete below, or
            // shapes would hold a dangling pointer.
            for (ShapeImpl* sh : a->shapes)
                if (sh->skeleton == k)
                    sh->skeleton = nullptr;
            a->ApplyCcd();
        }
    skeletons.erase(it);
    delete k;
}

} // namespace nxb

using namespace nxb;

NxPhysicsSDK* NxCreatePhysicsSDK(NxU32 sdkVersion, NxUserAllocator* allocator, NxUserOutputStream* outputStream,
                                 const NxPhysicsSDKDesc&, NxSDKCreateError* errorCode) {
    // Failures go to the stream passed to this call, because there may be no SDK yet whose stream
    // could be used.
    auto fail = [&](NxSDKCreateError e, const char* why) -> NxPhysicsSDK* {
        if (errorCode)
            *errorCode = e;
        if (outputStream)
            outputStream->reportError(NXE_INVALID_OPERATION, why, __FILE__, __LINE__);
        return nullptr;
    };
    if (sdkVersion != NX_PHYSICS_SDK_VERSION)
        return fail(NXCE_WRONG_VERSION, "NxCreatePhysicsSDK: wrong SDK version");
    if (g_sdk) {
        // Blocks already handed out must go back to the allocator they came from, so a second
        // caller has to bring the same one.
        if (allocator != g_sdk->allocator)
            return fail(NXCE_IN_USE_ERROR, "NxCreatePhysicsSDK: the SDK is in use with another allocator");
        // Each successful create needs its own release. The SDK keeps the output stream of the
        // first call.
        ++g_sdk->references;
        if (errorCode)
            *errorCode = NXCE_NO_ERROR;
        return g_sdk;
    }
    if (allocator) {
        // The hooks go in before the SDK is built, so that what Bullet allocates from here on
        // comes from the program's allocator.
        g_allocator = allocator;
        btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    }
    g_sdk = new SdkImpl(allocator, outputStream);
    // Reached only when no SDK exists. Saving again on a repeated create would record our own
    // callbacks as the old ones.
    g_oldFriction = gCalculateCombinedFrictionCallback;
    g_oldRestitution = gCalculateCombinedRestitutionCallback;
    g_oldContactAdded = gContactAddedCallback;
    gCalculateCombinedFrictionCallback = AverageFriction;
    gCalculateCombinedRestitutionCallback = AverageRestitution;
    gContactAddedCallback = MaterialPerPoint;
    if (errorCode)
        *errorCode = NXCE_NO_ERROR;
    return g_sdk;
}

void NxReleasePhysicsSDK(NxPhysicsSDK* sdk) {
    if (!sdk || sdk != g_sdk)
        return;
    if (--g_sdk->references > 0)
        return;
    // The SDK goes while the hooks are still in place: its Bullet blocks came from the program's
    // allocator and have to return there.
    delete g_sdk;
    g_sdk = nullptr;
    gCalculateCombinedFrictionCallback = g_oldFriction;
    gCalculateCombinedRestitutionCallback = g_oldRestitution;
    gContactAddedCallback = g_oldContactAdded;
    if (g_allocator) {
        // Null makes Bullet fall back on its default functions. Only then may g_allocator be
        // cleared, since the hooks call through it.
        btAlignedAllocSetCustom(nullptr, nullptr);
        g_allocator = nullptr;
    }
}
