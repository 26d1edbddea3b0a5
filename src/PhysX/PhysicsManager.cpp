// The process-wide physics manager: the level collision actor built from the
// level's cooked collision files, the mesh caches that outlive a world, the
// CCD trigger and the debug visibility of the level collision's groups.
//
// The warm-up sweep of the level meshes is not run: Bullet builds a mesh's
// trees when the mesh is created, so there is nothing left to prime.
#include "PhysX/PhysicsScene.h"

#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/FilePack.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CollisionGroups.h"

#include <algorithm>
#include <cstdio>

namespace {

// Made by the first GetPhysicsManager call and set back to null by the destructor, so a later call
// makes a new one.
cPhysicsManager* g_manager = nullptr;
const char kLevelActor[] = "ActorGeometriaColisionNivel";
const char kTrigger[] = "CCDTrigger";
// File number, shape slot and collision group go together: Map3D_n.pxm uses slot n - 1 and becomes
// group n, so the order of the names below matters.
const int kLevelFiles = 13;
const char* const kLevelFileNames[kLevelFiles] = {
    "Map3D_1.pxm", "Map3D_2.pxm", "Map3D_3.pxm",  "Map3D_4.pxm",  "Map3D_5.pxm",  "Map3D_6.pxm",  "Map3D_7.pxm",
    "Map3D_8.pxm", "Map3D_9.pxm", "Map3D_10.pxm", "Map3D_11.pxm", "Map3D_12.pxm", "Map3D_13.pxm",
};

int UseCcd() {
    cGvar* var = FindGvar("PhysXUseCCD");
    int value = 0;
    if (var)
        var->AccessInt("Value", &value, false);
    return value;
}

} // namespace

cPhysicsManager* GetPhysicsManager() {
    if (!g_manager)
        g_manager = new cPhysicsManager;
    return g_manager;
}

// Lets shutdown code ask for the manager without creating one, which GetPhysicsManager would do.
bool HasPhysicsManager() {
    return g_manager != nullptr;
}

void DeletePhysicsManager() {
    if (!g_manager)
        return;
    g_manager->Clear();
    delete g_manager;
}

// The skeleton is released here and not in Clear, because it is shared by the triggers and kept
// from one level to the next.
cPhysicsManager::~cPhysicsManager() {
    Clear();
    if (g_manager == this)
        g_manager = nullptr;
    if (m_ccdSkeleton)
        if (NxPhysicsSDK* sdk = GetPhysicsSDK())
            sdk->releaseCCDSkeleton(*m_ccdSkeleton);
    m_ccdSkeleton = nullptr;
}

// Releases the level actor, its meshes and both caches. When the SDK is already gone the pointers
// are merely dropped. Calling it twice is harmless, as the first call leaves nothing to release.
void cPhysicsManager::Clear() {
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (m_levelActor && sdk) {
        std::vector<NxTriangleMesh*> meshes;
        std::vector<NxConvexMesh*> hulls;
        // The meshes are collected first, since the shapes that lead to them vanish with the
        // actor.
        for (NxU32 i = 0; i < m_levelActor->getNbShapes(); ++i) {
            NxShape* shape = m_levelActor->getShapes()[i];
            if (NxTriangleMeshShape* t = shape->isTriangleMesh())
                meshes.push_back(&t->getTriangleMesh());
            else if (NxConvexShape* c = shape->isConvexMesh())
                hulls.push_back(&c->getConvexMesh());
        }
        // Sorting brings equal pointers together for unique. A mesh used by two shapes would
        // otherwise be released twice.
        std::sort(meshes.begin(), meshes.end());
        meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
        std::sort(hulls.begin(), hulls.end());
        hulls.erase(std::unique(hulls.begin(), hulls.end()), hulls.end());
        // The actor goes before the meshes, because its shapes still use them.
        m_scene->releaseActor(*m_levelActor);
        for (NxConvexMesh* c : hulls)
            sdk->releaseConvexMesh(*c);
        for (NxTriangleMesh* t : meshes)
            sdk->releaseTriangleMesh(*t);
    }
    m_levelActor = nullptr;
    if (sdk) {
        for (auto& m : triangleMeshes)
            if (m.second)
                sdk->releaseTriangleMesh(*m.second);
        for (auto& m : convexMeshes)
            if (m.second)
                sdk->releaseConvexMesh(*m.second);
    }
    triangleMeshes.clear();
    convexMeshes.clear();
}

// Answers true only when a level actor exists at the end. The previous level is cleared in any
// case, and m_scene stays set after a later failure, which is all CreateCcdTrigger needs of this
// call.
bool cPhysicsManager::LoadLevelCollision(NxPhysicsSDK* sdk, const char* levelFolder) {
    Clear();
    m_scene = sdk ? sdk->getScene(0) : nullptr;
    if (!m_scene)
        return false;
    m_scene->setTiming(1.0f / 60.0f, 3, NX_TIMESTEP_FIXED);
    sdk->setParameter(NX_CONTINUOUS_CD, float(UseCcd()));

    // The actor description holds pointers into this array, so it has a fixed size and lives until
    // createActor has run.
    NxTriangleMeshShapeDesc shapes[kLevelFiles];
    NxActorDesc actor;
    actor.name = kLevelActor;
    actor.userData = const_cast<char*>(kLevelActor);
    actor.shapes.reserve(kLevelFiles);
    const char* folder = levelFolder ? levelFolder : "";
    char mapFolder[1024];
    // The 16 characters held back cover the slash, the longest file name ("Map3D_10.pxm", 12) and
    // the terminator, 14 in all.
    if (std::snprintf(mapFolder, sizeof(mapFolder), "%s/Map", folder) >= int(sizeof(mapFolder)) - 16) {
        DebugPrintf("ERROR : LoadLevelCollision: the level folder '%.64s...' is too long\n", folder);
        return false;
    }
    char path[1024];
    // The first file decides whether the level has collision at all: without it the load ends
    // here, even if higher numbers exist.
    if (std::snprintf(path, sizeof(path), "%s/%s", mapFolder, kLevelFileNames[0]) >= int(sizeof(path)) ||
        !CheckDataName(path))
        return false;
    // One look at the map folder tells which of the numbered files are there.
    bool present[kLevelFiles] = {};
    cFilePack::ExistInFolder(mapFolder, kLevelFileNames, kLevelFiles, present);
    for (int n = 1; n <= kLevelFiles; ++n) {
        if (!present[n - 1])
            continue;
        if (std::snprintf(path, sizeof(path), "%s/%s", mapFolder, kLevelFileNames[n - 1]) >= int(sizeof(path)))
            return false;
        RecordUsedFile(path);
        NxTriangleMesh* mesh = nullptr;
        {
            UserStream stream(path, true);
            mesh = stream.failed() ? nullptr : sdk->createTriangleMesh(stream);
        }
        if (!mesh) {
            DebugPrintf("ERROR : LoadLevelCollision: '%s' is not a cooked collision mesh\n", path);
            // An unreadable file costs only its own group; the other files still load.
            continue;
        }
        NxTriangleMeshShapeDesc& shape = shapes[n - 1];
        shape.meshData = mesh;
        shape.group = NxCollisionGroup(n);
        actor.shapes.pushBack(&shape);
    }
    if (actor.shapes.empty()) {
        DebugPrintf("INFO: LoadLevelCollision: '%s' has no collision meshes; no level collision actor\n", folder);
        return false;
    }
    m_levelActor = m_scene->createActor(actor);
    if (!m_levelActor) {
        DebugPrintf("ERROR : LoadLevelCollision: the level collision actor could not be made\n");
        // No actor owns these meshes, so Clear could not find them later; they have to be released
        // here.
        for (NxShapeDesc* s : actor.shapes)
            sdk->releaseTriangleMesh(*static_cast<NxTriangleMeshShapeDesc*>(s)->meshData);
        return false;
    }
    DebugPrintf("INFO: LoadLevelCollision: '%s': level collision actor with %u meshes\n", folder,
                unsigned(actor.shapes.size()));
    return true;
}

// Needs an earlier LoadLevelCollision that found a scene. The caller gets the actor; the manager
// keeps no pointer to it.
NxActor* cPhysicsManager::CreateCcdTrigger(NxPhysicsSDK* sdk, const V3D& position) {
    if (!sdk || !m_scene)
        return nullptr;
    // Made once from a single point at the sphere's centre and reused by later triggers. The
    // stride of 12 is three 4-byte floats.
    if (!m_ccdSkeleton) {
        static const NxVec3 origin(0, 0, 0);
        NxSimpleTriangleMesh point;
        point.numVertices = 1;
        point.pointStrideBytes = 12;
        point.points = &origin;
        m_ccdSkeleton = sdk->createCCDSkeleton(point);
    }
    NxBodyDesc body;
    body.flags |= NX_BF_ENERGY_SLEEP_TEST;
    body.mass = 1;
    body.massSpaceInertia = NxVec3(1, 1, 1);
    body.sleepEnergyThreshold = 100;
    NxSphereShapeDesc sphere;
    sphere.userData = const_cast<char*>(kTrigger);
    sphere.ccdSkeleton = m_ccdSkeleton;
    sphere.radius = 100;
    NxActorDesc desc;
    desc.body = &body;
    // A density of zero leaves the mass to the body description, which sets it to 1.
    desc.density = 0;
    desc.shapes.pushBack(&sphere);
    desc.name = kTrigger;
    NxActor* actor = m_scene->createActor(desc);
    if (!actor) {
        DebugPrintf("ERROR : CreateCcdTrigger: the trigger could not be made\n");
        return nullptr;
    }
    // Density 0 with a total mass of 1 recomputes the inertia from the sphere and replaces the
    // placeholder above.
    actor->updateMassFromShapes(0, 1);
    actor->setGlobalPosition(NxVec3(position.x, position.y, position.z));
    actor->setCCDMotionThreshold(0.1f);
    actor->setLinearVelocity(NxVec3(0, 0, 0));
    return actor;
}

void cPhysicsManager::SetGroupDebugVisible(int group, bool visible) {
    if (group < 1 || group > 13 || !m_levelActor)
        return;
    for (NxU32 i = 0; i < m_levelActor->getNbShapes(); ++i) {
        NxShape* shape = m_levelActor->getShapes()[i];
        if (shape->getGroup() == group) {
            shape->setFlag(NX_SF_VISUALIZATION, visible);
            // Stopping at the first match is enough, as the load gives a group at most one shape.
            return;
        }
    }
}
