// cWorld: construction and clearing, the name table, the factory, views and
// cameras, the named tables, weapon types and hit sounds (see World.h). The
// step lives in WorldStep.cpp.
#include "World/World.h"
#include "Entities/WithLifeEntity.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "Actions/ActCtrl.h"
#include "EditorInterface/Host/EditorHooks.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/Entity.h"
#include "Entities/FPEntity.h"
#include "Entities/LevelMachinery.h"
#include "Entities/MissileEntity.h"
#include "Entities/ObjEntity.h"
#include "Entities/SphereMissileEntity.h"
#include "Entities/SteeringEntMechanicalM.h"
#include "Entities/TriggerEntity.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Global/TextHelpers.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundSystem.h"
#include "World/EntityList.h"
#include "World/ValueModifier.h"
#include "World/WorldGvars.h"
#include "World/WorldLevel.h"
#include "World/WorldServices.h"
#include "character/WeaponType/WeaponType.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Builds, serves and empties the game world. The constructor prepares the entity lists, asks
// optional service functions for a physics scene and an area manager, and publishes the world
// through this pointer. Entities are made by type hash through a factory table that a static
// object fills at program start, and are found again by a hash of their name. Clearing destroys
// entities until the update and inactive lists are empty, and only then releases entity lists,
// pools and map elements; the destructor runs it first and frees its own members afterwards. The
// last hit records feed both the hit query and the hit sounds.
cWorld* g_world = nullptr;

// Ties one type hash to the function that makes such an entity. The first g_factoryRows rows are
// in use, and no hash appears twice.
struct FactoryRow {
    uint32_t hash;
    cWorld::EntityFactory factory;
};
// Once 64 different hashes are registered, further ones are refused; replacing a known one still
// works.
enum { MAX_FACTORY_ROWS = 64 };
FactoryRow g_factory[MAX_FACTORY_ROWS];
int g_factoryRows = 0;

cEntity* MakeEntity(const char* name, float x, float y, float z) {
    return new cEntity(name, x, y, z);
}

// The constructor of the static g_baseRows runs during program start-up, so the basic classes can
// be created as soon as there is a world. Registering one of these hashes again later replaces its
// factory.
struct BaseRows {
    BaseRows() {
        cWorld::RegisterEntityClass(EntityType::Entity, &MakeEntity);
        cWorld::RegisterEntityClass(EntityType::Obj, &MakeObjEntity);
        cWorld::RegisterEntityClass(EntityType::WithLife, &MakeWithLifeEntity);
        RegisterLevelMachineryClasses();
        cWorld::RegisterEntityClass(EntityType::Missile, &MakeMissileEntity);
        cWorld::RegisterEntityClass(EntityType::SphereMissile, &MakeSphereMissileEntity);
        cWorld::RegisterEntityClass(EntityType::SteeringEntity, &MakeSteeringEntity);
        cWorld::RegisterEntityClass(EntityType::SteeringEntMechanicalM, &MakeSteeringEntMechanicalM);
        cWorld::RegisterEntityClass(FPEntityTypeHash(), &MakeFPEntity);
        // Installed here as well, so the AI's line checks have their trace function before any
        // level runs.
        SetAIWorldTraceHook(&TraceWithWorldFlags);
    }
} g_baseRows;

cEntity* EntityOf(const cLinkNode* node) {
    return static_cast<cEntity*>(node->element);
}

// The grid over the level box, or one cell over it when the configured cell
// size is refused.
void SetUpGrid(cCollisionGrid& grid) {
    V3D lo, hi;
    GetLevelBoundingBox(&lo, &hi);
    const WorldGvars& g = GetWorldGvars();
    if (grid.Setup(lo, hi, V3D(g.GridScaleX, g.GridScaleY, g.GridScaleZ)))
        return;
    // A box with an infinite or NaN corner is shrunk to the origin, which leaves a single 1 x 1 x
    // 1 cell.
    if (!V3DIsFinite(lo) || !V3DIsFinite(hi))
        lo = hi = V3D();
    // The added 1 keeps the cell size above zero when the box is flat: 100 x 0 x 50 gives one cell
    // of 101 x 1 x 51.
    const V3D one = (hi - lo) + V3D(1.0f, 1.0f, 1.0f);
    grid.Setup(lo, hi, one);
}

} // namespace

// Created on the first call, so it can be used even during static initialization. All entries
// start as null, and the code here tests each one before calling it.
sWorldServices& WorldServices() {
    static sWorldServices services{};
    return services;
}

cWorld* GetWorld() {
    return g_world;
}

// Only moves the pointer: the former world is not deleted, and the new one is not owned.
void SetWorld(cWorld* world) {
    g_world = world;
}

// A known hash gets its factory replaced in place, which keeps hashes unique, so the first match
// in CreateEntity is the only one. A new hash needs a free row and a non-null factory, otherwise
// the result is false.
bool cWorld::RegisterEntityClass(uint32_t typeHash, EntityFactory factory) {
    for (int i = 0; i < g_factoryRows; ++i) {
        if (g_factory[i].hash == typeHash) {
            g_factory[i].factory = factory;
            return true;
        }
    }
    if (g_factoryRows >= MAX_FACTORY_ROWS || !factory)
        return false;
    g_factory[g_factoryRows++] = FactoryRow{typeHash, factory};
    return true;
}

// Services must be installed before a world is built, because the physics scene and the area
// manager are requested only here. The list heads come first in the body, ahead of any code that
// might reach the world and walk its lists.
cWorld::cWorld()
    : m_valueModifiers(new cValueModifierContainer), m_deletingEntity(false), m_names(NAME_BUCKETS), m_nameCounter(0),
      m_currentView(0), m_firstHit(false), m_entityLists(new CHashTable3(31, true)), m_lastHitBody(new EntityRef),
      m_currentPlayer(new EntityRef),
      m_hitBoxMode(false), m_weaponLineMode(false), m_skipRagdolls(false), m_areaManager(nullptr), m_weaponTypeCount(0),
      m_weaponTypes(nullptr), m_hitSoundCounter(0), m_physicsScene(nullptr), m_chatPolling(true), m_totalTime(0),
      m_clearing(false), m_walking(false), m_orderMoved(false), m_walkNext(nullptr), m_intensiveNext(nullptr),
      m_updateStamp(0), m_intensiveWanted(false), m_level(new sWorldLevel) {
    m_updateList.InitHead(this);
    m_intensiveList.InitHead(this);
    // Its own owner, so a process link tells which of the two lists holds it.
    m_inactiveList.InitHead(&m_inactiveList);
    m_deleteQueue.InitHead(this);
    m_activeChangeQueue.InitHead(this);
    m_livingList.InitHead(this);
    m_walkingList.InitHead(this);
    m_netList.InitHead(this);
    // The stamp is shared by all worlds, so the new, empty list also counts as a change for anyone
    // who remembers an older stamp.
    NoteNetListChange();
    m_lastMapHit = sMapHitRecord{};
    // Without this service the world runs with no physics scene, and the pointer stays null.
    if (WorldServices().createPhysicsScene)
        m_physicsScene = WorldServices().createPhysicsScene();
    std::memset(m_viewCameraNames, 0, sizeof(m_viewCameraNames));
    for (auto& p : m_players)
        p = nullptr;
    for (auto& e : m_ignoreList)
        e = nullptr;
    // The world is reachable from here on: entity code and the clock ask for it.
    if (!g_world)
        g_world = this;
    SetUpGrid(m_grid);
    Build2DMap(m_level->floors);
    RegisterMapElementNatives();
    RegisterCharObjMoveNatives();
    ClearWorldEventFunctions();
    // The scale lives outside the world, so a value left from an earlier one would otherwise carry
    // over.
    SoundPitchScale() = 1.0f;
    if (WorldServices().createAreaManager)
        m_areaManager = WorldServices().createAreaManager();
    ActionsClearAll();
    InstallStopChatFilter();
    ResetTriggerLists();
}

// Clearing comes first, while the tables, references, grid and services that entity clean-up may
// use still exist. The global pointer is dropped after that, so dying entities can still reach
// their world.
cWorld::~cWorld() {
    ClearAll();
    if (m_areaManager && WorldServices().deleteAreaManager)
        WorldServices().deleteAreaManager(m_areaManager);
    m_areaManager = nullptr;
    if (m_physicsScene && WorldServices().deletePhysicsScene)
        WorldServices().deletePhysicsScene(m_physicsScene);
    m_physicsScene = nullptr;
    m_grid.Release();
    delete[] m_weaponTypes;
    m_weaponTypes = nullptr;
    m_weaponTypeCount = 0;
    delete m_lastHitBody;
    m_lastHitBody = nullptr;
    delete m_currentPlayer;
    m_currentPlayer = nullptr;
    delete m_entityLists;
    m_entityLists = nullptr;
    delete m_level;
    m_level = nullptr;
    // Another world may have been set in the meantime; its pointer must stay.
    if (g_world == this)
        g_world = nullptr;
    delete m_valueModifiers;
    m_valueModifiers = nullptr;
}

// Names.

bool cWorld::IsKeyTaken(uint32_t key) const {
    // Answers for the hash, not the text: a different name with the same hash also counts as
    // taken.
    CHashTable2::Entry* e = nullptr;
    return m_names.FindEntry(key, &e);
}

// The entity pointer goes into the first word of the entry, where RemoveName and FindEntity read
// it. The result is false when the table refuses the entry.
bool cWorld::AddName(cEntity* entity, uint32_t key) {
    const uintptr_t words[3] = {reinterpret_cast<uintptr_t>(entity), 0, 0};
    return m_names.Insert(key, m_names.Hash(key), words) != nullptr;
}

// Finds the entry through the entity's present name, so the name must not change between AddName
// and this call.
void cWorld::RemoveName(cEntity* entity) {
    if (!entity->m_name.c_str())
        return;
    const uint32_t key = HashString32(entity->m_name.c_str(), false);
    // Other entities may share the key, so the pointer is compared too and only this entity's own
    // entry goes. An entity that was not entered is left alone.
    for (CHashTable2::Entry* e = m_names.GetBucket(m_names.Hash(key)); e; e = e->next) {
        if (e->key == key && e->words[0] == reinterpret_cast<uintptr_t>(entity)) {
            m_names.RemoveEntry(e);
            return;
        }
    }
}

cEntity* cWorld::FindEntity(const char* name) const {
    // Null and empty names find nothing, which lets SetCamera look up the camera of an unused view
    // without a test of its own.
    if (!name || !*name)
        return nullptr;
    const uint32_t key = HashString32(name, false);
    for (CHashTable2::Entry* e = m_names.GetBucket(m_names.Hash(key)); e; e = e->next) {
        if (e->key != key)
            continue;
        cEntity* entity = reinterpret_cast<cEntity*>(e->words[0]);
        // Two names may share a hash: only the entity of this very name answers.
        if (!std::strcmp(entity->GetName(), name))
            return entity;
    }
    return nullptr;
}

// Returns null for a refused request as well as for an unknown type hash, so callers have to check
// the result.
cEntity* cWorld::CreateEntity(const char* name, float x, float y, float z, uint32_t typeHash) {
    // ClearAll repeats until its lists are empty; a delete handler that made a new entity here
    // each time would keep it going.
    if (m_clearing) {
        DebugPrintf("WARNING : CreateEntity '%s' refused while the world clears\n", name ? name : "");
        return nullptr;
    }
    // Stopped before the factory runs, so a NaN from a script or a calculation does not reach the
    // new entity or the grid.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        DebugPrintf("WARNING : CreateEntity '%s': not a finite position\n", name ? name : "");
        return nullptr;
    }
    for (int i = 0; i < g_factoryRows; ++i) {
        if (g_factory[i].hash != typeHash)
            continue;
        cEntity* e = g_factory[i].factory(name, x, y, z);
        // Walking characters enter the collision grid at once. The factory may return null, hence
        // the test on e.
        if (e && e->IsTypeHash(EntityType::WalkChar))
            m_grid.Update(e, nullptr);
        return e;
    }
    return nullptr;
}

// OnDelete runs first, while the entity is complete and can still be found by name. The name goes
// before the memory does, so FindEntity cannot return a dead pointer. The entity must not be null.
void cWorld::DestroyEntity(cEntity* entity) {
    entity->OnDelete();
    RemoveName(entity);
    m_deletingEntity = true;
    delete entity;
}

// Iteration.

cEntity* cWorld::GetFirstEntity() const {
    return EntityOf(m_updateList.next);
}
namespace {
// Starts at 1, so 0 can stand for "nothing seen yet" until the counter wraps around.
uint32_t g_netListStamp = 1;
} // namespace

void cWorld::NoteNetListChange() {
    ++g_netListStamp;
}

uint32_t cWorld::GetNetListStamp() {
    return g_netListStamp;
}

cEntity* cWorld::GetFirstNetEntity() const {
    return static_cast<cEntity*>(m_netList.next->element);
}
cEntity* cWorld::GetFirstInactiveEntity() const {
    return EntityOf(m_inactiveList.next);
}
cEntity* cWorld::GetFirstWithLifeEntity() const {
    return EntityOf(m_livingList.next);
}
cEntity* cWorld::GetFirstWalkCharEntity() const {
    return EntityOf(m_walkingList.next);
}
cEntity* cWorld::GetPlayer(int index) const {
    return index >= 0 && index < PLAYERS ? m_players[index] : nullptr;
}
// The player set by SetCurrentPlayer counts as long as its reference still leads to an entity;
// after that player 0 answers, which may be null.
cEntity* cWorld::GetCurrentPlayer() const {
    cEntity* switched = m_currentPlayer ? m_currentPlayer->Get() : nullptr;
    return switched ? switched : m_players[0];
}
void cWorld::SetCurrentPlayer(cEntity* entity) {
    if (!m_currentPlayer)
        return;
    // The old link is released before the reference is attached to another entity. With a null
    // entity it stays empty, which brings GetCurrentPlayer back to player 0.
    m_currentPlayer->Reset();
    if (entity)
        entity->AttachRef(m_currentPlayer);
}

// Views and cameras.

int cWorld::SetCamera(int view, const char* name) {
    // Returns 1 for a bad view number, 2 for a name that is not a camera and 0 on success. Both
    // checks come before any change, so a failed call leaves the view as it was.
    if (view < 0 || view >= VIEWS)
        return 1;
    cEntity* camera = nullptr;
    // A null or empty name is no error: camera stays null and the view is cleared below.
    if (name && *name) {
        camera = FindEntity(name);
        if (!camera || !camera->IsTypeHash(EntityType::Cam))
            return 2;
    }
    sWorldServices& s = WorldServices();
    // Views remember names, not pointers, so a camera destroyed in the meantime is simply not
    // found. The old camera is released before the new one is set; the other way round, choosing
    // the same camera again would leave it with view -1.
    cEntity* previous = FindEntity(m_viewCameraNames[view]);
    if (previous && previous->IsTypeHash(EntityType::Cam) && s.cameraSetView)
        s.cameraSetView(previous, -1);
    // The script hears of the change after the old camera was released and before the new one is
    // in place. Clearing a view passes an empty name.
    cPy_Function& event = GetWorldGvars().ChangeCamEvent->GetFunction();
    if (event.IsSet()) {
        event.PushString(name ? name : "");
        event.Call(false);
    }
    // With a split screen there is no single active camera, so only the data of this view changes.
    const bool split = SplitScreenVar() != 0;
    if (camera) {
        if (!split)
            SetActiveCamera(s.cameraObject ? s.cameraObject(camera) : nullptr);
        // The entity's own position serves as the default when no placement service is installed.
        // The direction is not kept.
        V3D position, direction;
        camera->GetPosition(&position);
        if (s.cameraPlacement)
            s.cameraPlacement(camera, &position, &direction);
        m_viewPositions[view] = position;
        if (s.cameraSetView)
            s.cameraSetView(camera, view);
        StrCopyN(m_viewCameraNames[view], name, CAMERA_NAME);
    } else {
        if (!split)
            SetActiveCamera(nullptr);
        // The empty name marks the view as unused, and DistSqToNearestView skips it.
        m_viewCameraNames[view][0] = 0;
    }
    return 0;
}

const char* cWorld::GetCameraName(int view) const {
    return view >= 0 && view < VIEWS ? m_viewCameraNames[view] : "";
}

// Works with squared distances to avoid the root: views 3 and 5 units away give 9. With no view in
// use the result is the largest float, so any range test treats the point as too far.
float cWorld::DistSqToNearestView(const V3D& point) const {
    float best = 3.4028235e38f;
    for (int i = 0; i < VIEWS; ++i) {
        if (!m_viewCameraNames[i][0])
            continue;
        const float d = (point - m_viewPositions[i]).LengthSq();
        if (d < best)
            best = d;
    }
    return best;
}

// Tables.

CModeloHandle* cWorld::GetModelOfEntity(const char* name) const {
    cEntity* entity = FindEntity(name);
    // The type test is what makes the cast below valid; other entities have no such model.
    if (!entity || !entity->IsTypeHash(EntityType::Obj))
        return nullptr;
    return &static_cast<cObjEntity*>(entity)->GetModel();
}

cEntityList* cWorld::GetEntityList(const char* name) const {
    void* value = nullptr;
    return name && m_entityLists->Lookup(name, &value) ? static_cast<cEntityList*>(value) : nullptr;
}

// The world owns the list either way. When the table refuses the name, for instance because it is
// taken, the list is kept in m_unnamedLists so ClearAll can delete it, and GetEntityList does not
// return it.
cEntityList* cWorld::CreateEntityList(const char* name) {
    cEntityList* list = new cEntityList(name ? name : "");
    // The table keeps the list's own copy of the name.
    if (!m_entityLists->InsertUnique(list->GetName(), list, true))
        m_unnamedLists.push_back(list);
    return list;
}

// The new table is complete before the old one is deleted, so a failure returns false and keeps
// the old types. After a success, pointers obtained earlier from GetWeaponType are no longer
// valid.
bool cWorld::SetWeaponTypeCount(int count) {
    if (count <= 0) {
        delete[] m_weaponTypes;
        m_weaponTypes = nullptr;
        m_weaponTypeCount = 0;
        return true;
    }
    // The table's byte size must fit the allocator's 32-bit sizes.
    if (uint64_t(count) * sizeof(cWeaponType) > 0xFFFFFFFFull) {
        DebugPrintf("ERROR : SetWeaponTypeCount(%d): too many weapon types\n", count);
        return false;
    }
    cWeaponType* table = nullptr;
    try {
        table = new cWeaponType[size_t(count)];
    } catch (const std::bad_alloc&) {
        table = nullptr;
    }
    if (!table) {
        DebugPrintf("ERROR : SetWeaponTypeCount(%d): out of memory\n", count);
        return false;
    }
    for (int i = 0; i < count && i < m_weaponTypeCount; ++i) {
        table[i].idx = m_weaponTypes[i].idx;
        table[i].idxAmmo = m_weaponTypes[i].idxAmmo;
    }
    delete[] m_weaponTypes;
    m_weaponTypes = table;
    m_weaponTypeCount = count;
    // Every type refers to itself at first, for the weapon as well as the ammunition index: entry
    // 3 holds 3 in both.
    for (int i = 0; i < count; ++i)
        m_weaponTypes[i].idx = m_weaponTypes[i].idxAmmo = i;
    return true;
}

cWeaponType* cWorld::GetWeaponType(int index) const {
    return index >= 0 && index < m_weaponTypeCount ? &m_weaponTypes[index] : nullptr;
}

// Returns 2 for a hit on an entity, 1 for a hit on the map and 0 for none, in which case the
// outputs are untouched. A zero position means nothing was recorded, and an entity hit wins over a
// map hit.
int cWorld::GetLastWeaponHitInfo(V3D* position, V3D* normal, const char** name, int* surface, int* flag) const {
    const V3D zero;
    if (m_lastWeaponHitPos != zero) {
        // The struck body may be gone by now; the position and normal still hold, with an empty
        // name and surface 0.
        cEntity* body = m_lastHitBody->Get();
        *position = m_lastWeaponHitPos;
        *normal = m_lastWeaponHitNormal;
        *name = body ? body->GetName() : "";
        *surface = body ? body->GetSurfaceType() : 0;
        *flag = 0;
        return 2;
    }
    // Bit 1 of the hit flags becomes the output flag: flags 6 (binary 110) give 1, flags 5 (binary
    // 101) give 0.
    if (m_lastMapHit.position != zero) {
        *position = m_lastMapHit.position;
        *normal = m_lastMapHit.plane.XYZ();
        *name = "";
        *surface = m_lastMapHit.surface;
        *flag = (m_lastMapHit.flags >> 1) & 1;
        return 1;
    }
    return 0;
}

// Hit sounds.

void cWorld::PlayHitSoundOnEntity(cEntity* entity, int kind) {
    if (!entity || !entity->IsHittable())
        return;
    // A struck ragdoll part sounds with its own surface, where it is.
    if (cEntity* body = m_lastHitBody->Get()) {
        if (cActCtrl* controller = GetEntityActCtrl(entity)) {
            for (const cRagdollContainer* ragdoll : {controller->GetRagdoll(), controller->GetDynamicRagdoll()}) {
                // The last struck body is used only if it belongs to one of this entity's two
                // ragdolls. It may stem from a hit on something else, whose surface and place
                // would be wrong here.
                if (ragdoll && std::find(ragdoll->parts.begin(), ragdoll->parts.end(), body) != ragdoll->parts.end()) {
                    entity = body;
                    break;
                }
            }
        }
    }
    V3D position;
    entity->GetPosition(&position);
    PlayHitSoundAt(kind, entity->GetSurfaceType(), position);
}

void cWorld::PlayHitSoundAtMapHit(int kind) {
    PlayHitSoundAt(kind, m_lastMapHit.surface, m_lastMapHit.position);
}

// Stays silent when no service is installed or it knows no sound for this surface and kind. The
// record is zeroed first, so fields the service leaves alone read as 0.
void cWorld::PlayHitSoundAt(int kind, int surface, const V3D& position) {
    sWorldServices& s = WorldServices();
    sHitSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    if (!s.surfaceHitSound || !s.surfaceHitSound(surface, kind, &info))
        return;
    // A record without variants has nothing to play.
    if (info.variants <= 0)
        return;
    // The name is printed with %s below, so its end is forced in case the service filled the whole
    // buffer.
    info.baseName[sizeof(info.baseName) - 1] = 0;
    // Two separate draws from 0 to 1, so volume and pitch vary independently: a volume range of
    // 0.5 to 1 with u1 = 0.5 gives 0.75. The pitch is blended in semitones and converted to a
    // ratio afterwards.
    const float u1 = float(Rand() & 0x7FFF) / 32767.0f;
    const float u2 = float(Rand() & 0x7FFF) / 32767.0f;
    sSoundParams params;
    params.volume = info.volumeMin + u1 * (info.volumeMax - info.volumeMin);
    params.pitch = SemitonesToRatio(info.pitchMin + u2 * (info.pitchMax - info.pitchMin));
    // A positioned record is a 3D sound between its two distances.
    params.spatial = 1.0f;
    params.attenIni = info.distance[0];
    params.attenEnd = info.distance[1];
    params.position = position;
    char sample[128];
    // Takes the variants in turn, numbered from 1: with three variants, counters 0, 1, 2, 3 pick
    // 1, 2, 3, 1. The counter is shared by all hit sounds, and the check above keeps the divisor
    // from being 0.
    std::snprintf(sample, sizeof(sample), "%s%d", info.baseName, m_hitSoundCounter % info.variants + 1);
    ++m_hitSoundCounter;
    if (CSoundSys* sound = GetSoundSys())
        sound->PlayWithParams(sample, params);
}

// Level reset.

void cWorld::DestroyAllOf(cLinkNode* list) {
    // Takes the first entity afresh each time, because an OnDelete handler may destroy others and
    // make a remembered neighbour stale. The loop ends only because a deleted entity leaves its
    // list.
    while (list->IsLinked())
        DestroyEntity(EntityOf(list->next));
}

void cWorld::ClearAll() {
    // From here until the flag is lowered at the end, CreateEntity refuses new entities.
    m_clearing = true;
    sWorldServices& s = WorldServices();
    if (GetEditorHooks().fxEditorRelease)
        GetEditorHooks().fxEditorRelease();
    if (s.releaseCameraManagers)
        s.releaseCameraManagers();
    CSchedFunctorManager::DestroyInstance();
    // Outstanding physics results are collected while the entities still exist, before their
    // destruction starts.
    if (m_physicsScene && s.physicsFetch)
        s.physicsFetch(m_physicsScene);
    m_scheduled.Clear();
    if (CEffectSystem* fx = CEffectSystem::GetInstance())
        fx->EndLevel();
    // Follow links are cut in both lists before the first entity dies, so no camera is left
    // following a destroyed one. The walk reads each node's next afterwards, so the service must
    // not remove entities from the lists.
    for (cLinkNode* list : {&m_updateList, &m_inactiveList}) {
        for (cLinkNode* n = list->next; n != list; n = n->next) {
            if (EntityOf(n)->IsTypeHash(EntityType::Cam) && s.cameraUnlinkFollow)
                s.cameraUnlinkFollow(EntityOf(n));
        }
    }
    // Done ahead of the destruction, so the renderer does not keep an object whose camera entity
    // is about to go.
    SetActiveCamera(nullptr);
    m_currentView = 0;
    std::memset(m_viewCameraNames, 0, sizeof(m_viewCameraNames));
    // Entities made by OnDelete handlers or destructors go too: the lists end empty.
    while (m_updateList.IsLinked() || m_inactiveList.IsLinked()) {
        DestroyAllOf(&m_updateList);
        DestroyAllOf(&m_inactiveList);
    }
    // The table holds bare pointers, so the lists are deleted by hand; clearing the table first
    // would lose them.
    for (uint32_t b = 0; b < m_entityLists->GetBucketCount(); ++b) {
        for (CHashTable3::Entry* e = m_entityLists->GetBucket(b); e; e = e->next)
            delete static_cast<cEntityList*>(e->value);
    }
    m_entityLists->Clear();
    for (cEntityList* list : m_unnamedLists)
        delete list;
    m_unnamedLists.clear();
    // Pools and map elements follow once the last entity is gone, so clean-up code of the entities
    // does not find them missing.
    DestroyObjectPools();
    DestroyMapElements(m_level->elements);
    // These are plain pointers to entities destroyed above, and GetPlayer would hand them out
    // again.
    for (auto& p : m_players)
        p = nullptr;
    if (s.releaseArrowIndicators)
        s.releaseArrowIndicators();
    m_clearing = false;
}

// The manager is part of the level data, so the pointer is good as long as the world lives.
cLineHelperManager* cWorld::GetLineHelperManager() {
    return &m_level->lineHelpers;
}

void cWorld::DrawDebug(float hudTime) {
    ShowMapDummies();
    m_level->lineHelpers.DrawDebug(hudTime);
    DrawObjectPoolsDebug(10.0f, 10.0f);
}

// Prints the scheduled functions through the caller's print function, measured against the world's
// own timer.
void cWorld::DrawDebug(cScheduledFuncStack::DebugText print, void* user) const {
    m_scheduled.DrawDebug(m_timer.GetTime(), print, user);
}
