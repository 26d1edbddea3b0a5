// The scene's life cycle, the fixed-step simulation and the world's scene
// manager: its set-up in a fresh scene, its release, its per-step work, the
// configuration of the physics core and the collision debug drawing.
#include "PhysX/PhysicsScene.h"

#include "Actions/RagDollDamagePart.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/RenderServices.h"
#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/CollisionGroups.h"
#include "PhysX/RigidBody.h"
#include "PhysX/EmbeddedActor.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/StaticActor.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

// Configuration of the physics core.
cFGvar PhysXSpeedGvar("PhysXSpeed", 0.016666668f, 0, "PhysX process speed");
cFGvar PhysXSkinWidthGvar("PhysXSkinWidth", 1.0f, 0, "PhysX Skin Width");
cIGvar PhysXUseCCDGvar("PhysXUseCCD", 0, 0, "Whether PhysX uses CCD");
cIGvar PhysXShowGvar("PhysXShow", 0, 0, "PhysX show Info");
cSGvar PhysXVRDGvar("PhysXVRD", "", 0, "Visual Remote Debugger IP Address");
cFGvar PxClothsExternalAccelerationTimerGvar(
    "PxClothsExternalAccelerationTimer", 3.0f, 0,
    "Tiempo máximo entre activación/desactivación de la aceleración externa en las telas");
cIGvar PhysXClothsGvar("PhysXCloths", 1, 0, "PhysX Cloths");
cFGvar KinVsDynAccelerationGvar(
    "KinVsDynAcceleration", 300.0f, 0,
    "Aceleración en cm/s2 de la fuerza aplicada al apartar un objeto dinámico de uno kinemático");
cFGvar MinMassSoundCollGvar("MinMassSoundColl", 5.0f, 0,
                            "Min. mass to sound when a ragdoll collisions against the scene");
cFGvar MinDestroyableVelGvar("MinDestroyableVel", 1000.0f, 0,
                             "Velocidad mínima que debe de tener un objeto para romper a uno autorompible");
cFGvar PxRagDollPartMaxDegFactorGvar("PxRagDollPartMaxDegFactor", 3.0f, 0,
                                     "Factor máximo de degeneración permitida a la distancia original entre la "
                                     "posición de la pieza de física y el anchor de su joint");
cVGvar PxsOffsetGvar("PxsOffset", 0, 0, 0, 0, 0, "Offset to appy to a .pxs exported mesh");
cSGvar EditorPxCreationCallbackGvar(
    "EditorPxCreationCallback", "", 0,
    "Función callback llamada cuando se crea una entidad al importar una escena de física");
cSGvar EditorPxClothPreCreationCallbackGvar(
    "EditorPxClothPreCreationCallback", "", 0,
    "Función callback llamada justo antes de crear una tela al importar una escena de física");
cIGvar ShowCollisionTriangleLinesGvar("ShowCollisionTriangleLines", 0, 0,
                                      "Shows the triangles lines when rendering collision geometry");
cIGvar ShowMaterialDebugInfoGvar("ShowMaterialDebugInfo", 0, 0, "Shows material debug info for the level geometry");
cFGvar MaxDistanceToShowCollisionGvar("MaxDistanceToShowCollision", 3000.0f, GV_PRG_CFG,
                                      "Max distance to render collision geometry");

namespace {

// Turns a number and a name into one variable: MATERIAL_COLOR(3, "SURFACE_METAL") defines
// MaterialColor3Gvar, registered as "MaterialColor_3", with the two literals joined into its
// description. The default is an opaque mid grey.
#define MATERIAL_COLOR(n, surface)                                                                                     \
    cVGvar MaterialColor##n##Gvar("MaterialColor_" #n, 127, 127, 127, 255, 0, "Material color for: " surface)
MATERIAL_COLOR(1, "SURFACE_STONE");
MATERIAL_COLOR(2, "SURFACE_WOOD");
MATERIAL_COLOR(3, "SURFACE_METAL");
MATERIAL_COLOR(4, "SURFACE_GROUND");
MATERIAL_COLOR(5, "SURFACE_MUD");
MATERIAL_COLOR(6, "SURFACE_QUICKSANDS");
MATERIAL_COLOR(7, "SURFACE_DRYGRASS");
MATERIAL_COLOR(8, "SURFACE_GRASS");
MATERIAL_COLOR(9, "SURFACE_GLASS");
MATERIAL_COLOR(10, "SURFACE_WATER");
MATERIAL_COLOR(11, "SURFACE_CARPET");
MATERIAL_COLOR(12, "SURFACE_ICE");
MATERIAL_COLOR(13, "SURFACE_SNOW");
MATERIAL_COLOR(14, "SURFACE_LEAVES");
MATERIAL_COLOR(15, "SURFACE_WETSTONE");
MATERIAL_COLOR(16, "SURFACE_NIGHTMUD");
MATERIAL_COLOR(17, "SURFACE_BOOK");
MATERIAL_COLOR(18, "SURFACE_MUDFOG");
MATERIAL_COLOR(19, "SURFACE_ASHES");
MATERIAL_COLOR(20, "SURFACE_WOOD_EQ");
MATERIAL_COLOR(21, "SURFACE_WEB_EQ");
#undef MATERIAL_COLOR

// The step length set when a manager takes over the scene. cPhysicsScene::Step replaces it as soon
// as PhysXSpeed differs.
const float kStep = 1.0f / 60.0f;
// Half the height of the ground box and how far below the level it ends.
const float kGroundHalfHeight = 27250.0f;
const float kGroundGap = 500.0f;
// The half extent of the ground box of a level without bounds.
const float kGroundEmptyHalfExtent = 50000.0f;
// A fetch that never completes is given up after this many 1 ms polls.
const int kMaxFetchPolls = 5000;

// The fetch count runs on all the time, while the other numbers are refreshed only while PhysXShow
// is set.
sPhysicsStats g_stats;
// The managers now alive, not owned here. Constructor and destructor keep the list, so that
// DetachPhysicsSceneManagers can reach a manager that outlives the SDK.
std::vector<cPhysicsScene*> g_managers;

// The lookup by name is kept once it succeeds. As long as the variable is not found the mode
// counts as 0 and the next call searches again.
int ToolMode() {
    static cGvar* var = nullptr;
    if (!var)
        var = FindGvar("ToolMode");
    int value = 0;
    if (var)
        var->AccessInt("Value", &value, false);
    return value;
}

// Twisters are not among these types; cPhysicsScene::Step updates them from its own list.
bool TakesPhysicsStep(const cEntity* e) {
    return e->IsTypeHash(EntityType::PxBodyPhysics) || e->IsTypeHash(EntityType::PxDynamicElement) ||
           e->IsTypeHash(EntityType::PxCloth) || e->IsTypeHash(EntityType::WalkChar);
}

void GatherStats(NxScene* scene) {
    g_stats.actors = scene->getNbActors();
    g_stats.materials = scene->getNbMaterials();
    // getTiming fills its first three arguments in any case; only the sub-step count is wanted
    // here.
    NxReal step;
    NxU32 iterations;
    NxTimeStepMethod method;
    scene->getTiming(step, iterations, method, &g_stats.subSteps);
    NxPhysicsSDK& sdk = scene->getPhysicsSDK();
    g_stats.triangleMeshes = sdk.getNbTriangleMeshes();
    g_stats.convexMeshes = sdk.getNbConvexMeshes();
    g_stats.clothMeshes = sdk.getNbClothMeshes();
}

} // namespace

// ---------------------------------------------------------------- scene life cycle

bool CreatePhysicsScene() {
    // An earlier scene is released first, so at most one is current. This happens even when no SDK
    // is there to create a new one.
    ReleasePhysicsScene();
    NxPhysicsSDK* sdk = GetPhysicsSDK();
    if (!sdk)
        return false;
    NxSceneDesc desc;
    // Lengths are in centimetres, so 9.8 m/s2 becomes 980, pulling down along y.
    desc.gravity = NxVec3(0, -980, 0);
    desc.simType = NX_SIMULATION_SW;
    NxScene* scene = sdk->createScene(desc);
    if (!scene) {
        DebugPrintf("ERROR : CreatePhysicsScene: the physics scene could not be created\n");
        return false;
    }
    SetPhysicsScene(scene);
    DebugPrintf("INFO: CreatePhysicsScene: physics scene created\n");
    return true;
}

// Users of the scene let go before it is released: the manager still needs it to release the level
// actor, and the surfaces hold pointers to its materials. Does nothing without a scene.
void ReleasePhysicsScene() {
    NxScene* scene = GetPhysicsScene();
    if (!scene)
        return;
    if (HasPhysicsManager())
        GetPhysicsManager()->Clear();
    // surfaces forget materials that go with the scene
    if (HasSurfaceTable())
        for (int i = 0; i < SURFACE_COUNT; ++i) {
            tSurfaceData* s = GetSurfaceData(i);
            // Only materials of this very scene are forgotten; one that belongs to another scene
            // stays valid.
            if (s->sceneMaterial && &s->sceneMaterial->getScene() == scene)
                s->sceneMaterial = nullptr;
        }
    if (NxPhysicsSDK* sdk = GetPhysicsSDK())
        sdk->releaseScene(*scene);
    SetPhysicsScene(nullptr);
    // A step started in the released scene can no longer be fetched. Left set, the flag would make
    // _PhysicsSimulationStep refuse to start in the next scene.
    SetPhysicsFetchPending(false);
    DebugPrintf("INFO: ReleasePhysicsScene: physics scene released\n");
}

bool HasPhysicsScene() {
    return GetPhysicsScene() != nullptr;
}

// Starts one simulation and leaves its results to PhysicsFetchResults. The two must alternate:
// while a fetch is pending a further step is logged and dropped.
void _PhysicsSimulationStep(NxScene* scene, float seconds) {
    if (IsPhysicsFetchPending()) {
        DebugPrintf("PhysX: _PhysicsSimulationStep with Fetch Pending! (%.02f)\n", double(seconds));
        return;
    }
    if (!scene)
        return;
    NxReal step = 0;
    NxU32 iterations = 0;
    NxTimeStepMethod method;
    scene->getTiming(step, iterations, method);
    // A step length of 0 means that physics is stopped, so nothing is started and no fetch becomes
    // pending.
    if (step > 0) {
        scene->simulate(seconds);
        // Sends off the buffered work, so that the simulation runs while the caller does other
        // things.
        scene->flushStream();
        SetPhysicsFetchPending(true);
    }
}

// Waits for the step begun by _PhysicsSimulationStep by asking without blocking and sleeping 1 ms
// in between. True means that new results are in; false that none were pending, the scene is gone
// or the wait was given up.
bool PhysicsFetchResults(NxScene* scene) {
    if (!IsPhysicsFetchPending())
        return false;
    if (!scene) {
        // Without a scene the results can never arrive, so the flag is cleared to let a later step
        // start.
        SetPhysicsFetchPending(false);
        return false;
    }
    NxFoundationSDK& foundation = scene->getPhysicsSDK().getFoundationSDK();
    int errors = 0;
    for (int poll = 0;; ++poll) {
        NxU32 errorState = 0;
        if (scene->fetchResults(NX_RIGID_BODY_FINISHED, false, &errorState))
            break;
        NxErrorCode last = foundation.getLastError();
        if (errorState || last)
            DebugPrintf("PhysX error (fetch): (%d) %d %d\n", errors++, int(errorState), int(last));
        // Reached with poll at 5000, after as many sleeps of at least 1 ms, so the wait lasts five
        // seconds or more.
        if (poll >= kMaxFetchPolls) {
            // the results will not come: a hung frame helps nobody
            DebugPrintf("ERROR : PhysicsFetchResults: no results after %d ms; the step is dropped\n", poll);
            SetPhysicsFetchPending(false);
            return false;
        }
        ::usleep(1000);
    }
    SetPhysicsFetchPending(false);
    return true;
}

const sPhysicsStats& GetPhysicsStats() {
    return g_stats;
}

// ---------------------------------------------------------------- scene manager

cPhysicsScene::cPhysicsScene(NxPhysicsSDK* sdk, NxScene* scene) {
    g_managers.push_back(this);
    Init(sdk, scene);
}

// Leaves the list first, then releases the scene's objects while the SDK pointers are still set.
// After ForgetSdk those pointers are null and Release touches neither SDK nor scene.
cPhysicsScene::~cPhysicsScene() {
    g_managers.erase(std::remove(g_managers.begin(), g_managers.end(), this), g_managers.end());
    Release();
    if (HasSurfaceTable())
        for (int i = 0; i < SURFACE_COUNT; ++i)
            GetSurfaceData(i)->ResetForScene(nullptr);
    // A twister's destructor asks to leave the list: it is empty by then.
    std::vector<cEntity*> twisters;
    twisters.swap(m_twisters);
    for (cEntity* t : twisters)
        delete t;
}

// Takes over a fresh scene: core parameters, contact reports, default material, ground box and
// surfaces. The floor height is set even without physics, since it needs only the level's bounds.
void cPhysicsScene::Init(NxPhysicsSDK* sdk, NxScene* scene) {
    m_sdk = sdk;
    // Without an SDK the scene is dropped too, so testing m_scene alone is enough in the methods
    // below.
    m_scene = sdk ? scene : nullptr;
    m_groundBox = nullptr;
    V3D lo(0, 0, 0), hi(0, 0, 0);
    GetLevelBoundingBox(&lo, &hi);
    m_floorHeight = lo.y - kGroundGap;
    if (!m_scene)
        return;
    const char* vrd = PhysXVRDGvar.GetValue();
    if (vrd && *vrd)
        DebugPrintf("INFO: PhysXVRD: no remote debugger in this build; '%s' is not connected\n", vrd);

    m_sdk->setParameter(NX_SKIN_WIDTH, PhysXSkinWidthGvar.GetValue());
    m_sdk->setParameter(NX_CONTINUOUS_CD, float(PhysXUseCCDGvar.GetValue()));
    m_sdk->setParameter(NX_CCD_EPSILON, 0.01f);
    m_sdk->setParameter(NX_BOUNCE_THRESHOLD, -35.0f);
    m_scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH);
    InstallContactCallbacks(m_scene);
    m_scene->setTiming(kStep, 3, NX_TIMESTEP_FIXED);
    // Index 0 is the scene's default material, used by shapes that name none. It cannot be
    // released, so its values are changed in place.
    if (NxMaterial* standard = m_scene->getMaterialFromIndex(0)) {
        standard->setRestitution(0.5f);
        standard->setStaticFriction(0.5f);
        standard->setDynamicFriction(0.5f);
    }

    // These are half extents, so the box is six times as wide as the level: bounds 10000 wide give
    // a half extent of 30000 and a box of 60000.
    NxVec3 half(3.0f * std::fabs(hi.x - lo.x), kGroundHalfHeight, 3.0f * std::fabs(hi.z - lo.z));
    // Written as a negated comparison so that NaN, which fails any comparison, is caught as well.
    // The axes are then repaired one by one, and a usable one keeps its size.
    if (!(half.x >= 1.0f && half.z >= 1.0f && half.isFinite())) {
        // empty bounds would give a box without width that holds nothing up
        if (!(half.x >= 1.0f) || !std::isfinite(half.x))
            half.x = kGroundEmptyHalfExtent;
        if (!(half.z >= 1.0f) || !std::isfinite(half.z))
            half.z = kGroundEmptyHalfExtent;
        DebugPrintf("WARNING : cPhysicsScene: the level bounds are empty; the ground box is %g x %g\n",
                    double(2 * half.x), double(2 * half.z));
    }
    NxBoxShapeDesc box;
    box.dimensions = half;
    // No body is given, so the actor is static and holds its place under whatever lands on it.
    NxActorDesc actor;
    actor.shapes.pushBack(&box);
    actor.name = "Plane";
    actor.userData = const_cast<char*>("Plane");
    // The centre lies half a height below the gap, so the top face is at m_floorHeight. With lo.y
    // = 100 the centre is at -27650 and the top at -400.
    actor.globalPose.t = NxVec3((lo.x + hi.x) * 0.5f, lo.y - kGroundGap - kGroundHalfHeight, (lo.z + hi.z) * 0.5f);
    m_groundBox = m_scene->createActor(actor);
    if (!m_groundBox)
        DebugPrintf("ERROR : cPhysicsScene: the ground box could not be made\n");

    if (HasSurfaceTable())
        for (int i = 0; i < SURFACE_COUNT; ++i)
            GetSurfaceData(i)->ResetForScene(m_scene);
}

// Empties the scene of what the world put in, but not of the level collision actor and its
// materials, which belong to cPhysicsManager. The scene itself stays; ReleasePhysicsScene ends it.
void cPhysicsScene::Release() {
    m_actorMaterials.clear();
    if (!m_scene || !m_sdk) {
        m_ccdSkeletons.clear();
        return;
    }
    NxActor* level = HasPhysicsManager() ? GetPhysicsManager()->GetLevelCollisionActor() : nullptr;
    // A level actor of another scene is no exception to keep here.
    if (level && &level->getScene() != m_scene)
        level = nullptr;
    // Works on a copy, because releasing an actor changes the array the scene hands out.
    std::vector<NxActor*> actors;
    if (NxActor** all = m_scene->getActors())
        actors.assign(all, all + m_scene->getNbActors());
    for (NxActor* a : actors)
        if (a != level)
            m_scene->releaseActor(*a);
    m_groundBox = nullptr;
    // Materials are released by index, so those still used by the level's shapes are noted first.
    std::vector<NxMaterialIndex> kept;
    if (level)
        for (NxU32 i = 0; i < level->getNbShapes(); ++i)
            kept.push_back(level->getShapes()[i]->getMaterial());
    // Stops above 0 to leave the default material alone. The highest index is read once, and
    // walking downwards visits the slots below it whatever was released before.
    for (int i = int(m_scene->getHighestMaterialIndex()); i > 0; --i) {
        NxMaterial* m = m_scene->getMaterialFromIndex(NxMaterialIndex(i));
        // An index may be answered with a material that carries a different one. Such an answer is
        // skipped, since that material is dealt with under its own index.
        if (m && m->getMaterialIndex() == NxMaterialIndex(i) &&
            std::find(kept.begin(), kept.end(), NxMaterialIndex(i)) == kept.end())
            m_scene->releaseMaterial(*m);
    }
    // The skeletons go after the actors, whose shapes may still refer to them.
    for (auto& k : m_ccdSkeletons)
        if (k.second)
            m_sdk->releaseCCDSkeleton(*k.second);
    m_ccdSkeletons.clear();
}

// Drops the pointers without releasing anything, because the SDK takes its objects along when it
// goes. Afterwards Simulate and FetchSimulation do nothing, and Step leaves the timing alone.
void cPhysicsScene::ForgetSdk() {
    m_sdk = nullptr;
    m_scene = nullptr;
    m_groundBox = nullptr;
    m_ccdSkeletons.clear();
    m_clothMeshes.clear();
}

void cPhysicsScene::Simulate(float seconds) {
    if (m_scene)
        _PhysicsSimulationStep(m_scene, seconds);
}

// True only when a pending step was completed, and only then is it counted. The statistics are
// gathered after the fetch, when no simulation is running in the normal case.
bool cPhysicsScene::FetchSimulation() {
    if (!m_scene)
        return false;
    bool fetched = PhysicsFetchResults(m_scene);
    if (fetched)
        ++g_stats.fetches;
    if (PhysXShowGvar.GetValue() != 0)
        GatherStats(m_scene);
    return fetched;
}

// Prepares a step without running it: sets the step length, then updates entities, twisters and
// cloths. The simulation itself is started by Simulate.
void cPhysicsScene::Step(float seconds) {
    float speed = PhysXSpeedGvar.GetValue();
    // Catches NaN as well as negative values. The corrected 0 is written back, so the variable
    // shows what is in effect.
    if (!(speed >= 0.0f)) {
        speed = 0.0f;
        PhysXSpeedGvar.SetValue(0.0f);
    }
    if (m_scene) {
        NxReal step = 0;
        NxU32 iterations = 0;
        NxTimeStepMethod method;
        m_scene->getTiming(step, iterations, method);
        // Set only on a change. A speed of 0 is passed on before the return below, and that zero
        // step is what keeps _PhysicsSimulationStep from simulating.
        if (speed != step)
            m_scene->setTiming(speed, 3, NX_TIMESTEP_FIXED);
    }
    if (speed == 0.0f)
        return;
    // Logged once per manager, at the first step with a speed above 0.
    if (!m_stepping) {
        m_stepping = true;
        DebugPrintf("INFO: cPhysicsScene: the world steps physics (first step %.4f s, simulation steps of %.4f s)\n",
                    double(seconds), double(speed));
    }
    // The next entity is read after the update, so an entity has to exist still when its own
    // UpdatePhysics returns.
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstEntity() : nullptr; e; e = e->GetNextEntity())
        if (e->IsActive() && TakesPhysicsStep(e))
            e->UpdatePhysics(seconds);
    // Twisters come after the bodies, once each; a twister removed by
    // another's step is not stepped.
    const std::vector<cEntity*> twisters = m_twisters;
    // Only the pointer is compared before use, so a twister deleted in the meantime is not
    // touched. One added during the loop is missing from the copy and waits for the next step.
    for (cEntity* t : twisters)
        if (std::find(m_twisters.begin(), m_twisters.end(), t) != m_twisters.end())
            t->UpdatePhysics(seconds);
    const float timer = PxClothsExternalAccelerationTimerGvar.GetValue();
    // A timer of 0 or less turns off the whole cloth part, the wake-ups included.
    if (timer > 0.0f) {
        m_windTime += seconds;
        bool windChange = false;
        if (m_windTime >= timer) {
            // Subtracting keeps the remainder, so the rhythm does not drift: with a timer of 3.0
            // and 3.01 s gathered, 0.01 s counts towards the next change. At most one change
            // happens per step.
            m_windTime -= timer;
            ++m_windChanges;
            windChange = true;
        }
        for (cEntity* e : m_cloths) {
            // The cast is unchecked, so m_cloths may hold nothing but cPxCloth entities.
            auto* cloth = static_cast<cPxCloth*>(e);
            // Cloths seen on screen are woken at each step, so that they do not stand still in
            // view; the others may sleep.
            if (cloth->WasRendered())
                cloth->WakeUp();
            if (windChange)
                cloth->JitterExternalAcceleration();
        }
    }
}

// Null and twisters already listed are ignored. Step relies on single entries to update a twister
// once, and the destructor relies on them to delete it once.
void cPhysicsScene::AddTwister(cEntity* twister) {
    if (twister && std::find(m_twisters.begin(), m_twisters.end(), twister) == m_twisters.end())
        m_twisters.push_back(twister);
}

// An unknown twister changes nothing. That also covers the destructor, which empties the list
// before deleting its twisters.
void cPhysicsScene::RemoveTwister(cEntity* twister) {
    m_twisters.erase(std::remove(m_twisters.begin(), m_twisters.end(), twister), m_twisters.end());
}

// Called by ShutdownPhysics while the SDK still exists. Managers made without an SDK, or already
// detached, are passed over without a message. ForgetSdk leaves g_managers alone, so the loop
// stays valid.
void DetachPhysicsSceneManagers() {
    for (cPhysicsScene* m : g_managers) {
        if (!m->GetSDK())
            continue;
        DebugPrintf("ERROR : ShutdownPhysics: a physics scene manager outlives the SDK; it lets go of it\n");
        m->ForgetSdk();
    }
}

// ---------------------------------------------------------------- debug drawing

void SetPhysicsDebugVisible(int group, bool visible) {
    // Switches the level's shape of that group, then lets the world's objects do the same for
    // theirs. Without a world only the level is affected.
    GetPhysicsManager()->SetGroupDebugVisible(group, visible);
    cWorld* world = GetWorld();
    for (cEntity* e = world ? world->GetFirstEntity() : nullptr; e; e = e->GetNextEntity())
        if (e->IsTypeHash(EntityType::Obj))
            static_cast<cObjEntity*>(e)->ShowPhysicsDebug(group, visible);
}

// Groups 0 to 10 share the top byte 0x7F and differ in the lower three. Groups 11 to 13 and
// numbers outside the table give 0.
uint32_t GetCollisionGroupColour(int group) {
    static const uint32_t kColours[COLLISION_GROUP_COUNT] = {0x7FFFFFFF, 0x7FDCDCDC, 0x7F8C00FF, 0x7F0000FF, 0x7F00FF64,
                                                             0x7F00FF00, 0x7FFF0000, 0x7FFF6400, 0x7FFF0064, 0x7F00FFFF,
                                                             0x7FFFFF00, 0,          0,          0};
    return group >= 0 && group < COLLISION_GROUP_COUNT ? kColours[group] : 0;
}

namespace {

// The triangles of a mesh shape's first sub-mesh, in the mesh's own frame.
template <class Visit> void ForEachTriangle(NxTriangleMesh& mesh, Visit visit) {
    for (NxU32 sub = 0; sub < mesh.getSubmeshCount(); ++sub) {
        const NxU32 count = mesh.getCount(sub, NX_ARRAY_TRIANGLES);
        const NxU32 vertices = mesh.getCount(sub, NX_ARRAY_VERTICES);
        const char* points = static_cast<const char*>(mesh.getBase(sub, NX_ARRAY_VERTICES));
        const char* indices = static_cast<const char*>(mesh.getBase(sub, NX_ARRAY_TRIANGLES));
        const NxU32 pointStride = mesh.getStride(sub, NX_ARRAY_VERTICES);
        const NxU32 indexStride = mesh.getStride(sub, NX_ARRAY_TRIANGLES);
        const bool sixteen = mesh.getFormat(sub, NX_ARRAY_TRIANGLES) == NX_FORMAT_SHORT;
        // A sub-mesh without points or indices is passed over, and the walk goes on with the next
        // one.
        if (!points || !indices)
            continue;
        for (NxU32 t = 0; t < count; ++t) {
            V3D corner[3];
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
                NxU32 i = 0;
                if (sixteen) {
                    uint16_t v;
                    // Copied byte by byte, because the stride may put an index at an address not
                    // aligned for its type. With 16-bit indices and a stride of 6, corner 1 of
                    // triangle 2 is at byte 6 * 2 + 2 = 14.
                    std::memcpy(&v, indices + size_t(indexStride) * t + 2 * c, 2);
                    i = v;
                } else {
                    std::memcpy(&i, indices + size_t(indexStride) * t + 4 * c, 4);
                }
                // An index beyond the vertices would read outside the point array, so the whole
                // triangle is left out.
                if (i >= vertices) {
                    inside = false;
                    break;
                }
                float p[3];
                std::memcpy(p, points + size_t(pointStride) * i, sizeof(p));
                corner[c] = V3D(p[0], p[1], p[2]);
            }
            if (inside)
                visit(corner);
        }
    }
}

// Goes through angles so that the change from the SDK's column to the engine's row convention
// stays in the conversion functions. The position is added once the rotation is in place.
M4D EngineMatrixOf(const NxMat34& pose) {
    V3D angles;
    NxMat33ToEuler(pose.M, angles);
    M4D m;
    M4DFromEuler(&m, angles);
    m.Translate(V3D(pose.t.x, pose.t.y, pose.t.z));
    return m;
}

} // namespace

void DrawTriangleMeshShape(NxShape* shape, const M4D* matrix) {
    if (!shape || !shape->getFlag(NX_SF_VISUALIZATION))
        return;
    NxTriangleMeshShape* meshShape = shape->isTriangleMesh();
    if (!meshShape)
        return;
    const int group = shape->getGroup();
    // In this mode the editor decides about groups 1 to 13, and without its hook they are not
    // drawn. The shape's own flag, tested above, has to be set as well.
    if (ToolMode() == 1 && group >= 1 && group <= 13) {
        bool (*visible)(int) = GetEditorHooks().collisionGroupVisible;
        if (!visible || !visible(group))
            return;
    }
    const uint32_t colour = GetCollisionGroupColour(group);
    M4D world;
    // Without a matrix the corners are taken as world positions, which fits level meshes whose
    // actor stays at the origin.
    if (matrix)
        world = *matrix;
    else
        world.SetIdentity();
    SetWorldMatrix(world);
    cWorld* w = GetWorld();
    cEntity* player = w ? w->GetPlayer(0) : nullptr;
    V3D near(0, 0, 0);
    if (player)
        player->GetPosition(&near);
    const float range = MaxDistanceToShowCollisionGvar.GetValue();
    const bool lines = ShowCollisionTriangleLinesGvar.GetValue() != 0;
    ForEachTriangle(meshShape->getTriangleMesh(), [&](const V3D* c) {
        // Only the first corner is tested, axis by axis, so the limit is a cube around the player.
        // With a range of 3000, a corner 2900 away in both x and z is drawn although it is about
        // 4100 away. Without a player there is no limit.
        if (player && (std::fabs(c[0].x - near.x) > range || std::fabs(c[0].y - near.y) > range ||
                       std::fabs(c[0].z - near.z) > range))
            return;
        EngineDrawTriangle3D(c[0], c[1], c[2], colour);
        // The same triangle with two corners swapped faces the other way, so the surface shows
        // from both sides.
        EngineDrawTriangle3D(c[1], c[0], c[2], colour);
        if (lines)
            DrawDebugTriangle(c[0], c[1], c[2], colour & 0x00FFFFFFu);
    });
}

// Draws in the given colour at the shape's global pose, regardless of the visualization flag, the
// editor's groups and the distance limit.
void DrawMeshShapeWire(NxShape* shape, uint32_t colour) {
    NxTriangleMeshShape* meshShape = shape ? shape->isTriangleMesh() : nullptr;
    if (!meshShape)
        return;
    const M4D m = EngineMatrixOf(shape->getGlobalPose());
    ForEachTriangle(meshShape->getTriangleMesh(), [&](const V3D* c) { DrawWireTriangle(m, c[0], c[1], c[2], colour); });
}

// ---------------------------------------------------------------- the world's services

namespace {
// The world's table holds plain function pointers, so these small functions pass the calls on to
// the manager. Without physics both arguments are null, and the world still gets a manager that
// keeps twisters and updates entities.
cPhysicsScene* CreateForWorld() {
    return new cPhysicsScene(GetPhysicsSDK(), GetPhysicsScene());
}
void DeleteForWorld(cPhysicsScene* scene) {
    delete scene;
}
// Like the forwarders below it, this uses the scene unchecked, so the world must pass the manager
// it got from CreateForWorld.
void Fetch(cPhysicsScene* scene) {
    scene->FetchSimulation();
}
void ContactPairs(cPhysicsScene* scene) {
    scene->ProcessContactPairs();
}
void KinematicPush(cPhysicsScene* scene) {
    scene->ApplyKinematicPush();
}
void Step(cPhysicsScene* scene, float seconds) {
    scene->Step(seconds);
}
void Simulate(cPhysicsScene* scene, float seconds) {
    scene->Simulate(seconds);
}
void AddTwister(cPhysicsScene* scene, cEntity* twister) {
    scene->AddTwister(twister);
}
void RemoveTwister(cPhysicsScene* scene, cEntity* twister) {
    scene->RemoveTwister(twister);
}
} // namespace

// Has to run before a world asks for its physics manager, since the creation function is set here
// too.
void InstallPhysicsWorldServices() {
    sWorldServices& s = WorldServices();
    s.createPhysicsScene = &CreateForWorld;
    s.deletePhysicsScene = &DeleteForWorld;
    s.physicsFetch = &Fetch;
    // The slot names differ from the work behind them: the begin-step slot processes the contact
    // pairs, and the update-contacts slot applies the kinematic push.
    s.physicsBeginStep = &ContactPairs;
    s.physicsUpdateContacts = &KinematicPush;
    s.physicsStep = &Step;
    s.physicsSimulate = &Simulate;
    s.surfaceHitSound = &GetSurfaceHitSound;
    s.surfaceName = &GetSurfaceName;
    s.findSurfaceIndex = &FindSurfaceIndex;
    s.physicsAddTwister = &AddTwister;
    s.playBodyCollisionSound = &PlayImpactSound;
    s.physicsRemoveTwister = &RemoveTwister;
    InstallBodyMotionServices();
    InstallStaticActorServices();
    InstallMissilePhysicsServices();
    // Ragdolls get the same two lookups as the world's table, so names and indices agree on both
    // sides.
    sRagDollSurfaceNames surfaces;
    surfaces.nameOf = &GetSurfaceName;
    surfaces.indexOf = &FindSurfaceIndex;
    SetRagDollSurfaceNames(surfaces);
    InstallRagdollHooks();
}
