// cWorld: the one world object of a running level.
//
// The world names entities (a table of name hashes, confirmed against the
// entity's own name), creates them by type hash through the factory rows the
// entity classes register, orders their updates, queues their active-state
// changes and deletions, fills the four player slots, keeps the cameras and
// sound listeners of four views, the collision grid, the physics scene, the
// world clock and the scheduled script calls. Its step is the fixed-order
// update the frame driver runs once per sub-step; entities are destroyed
// only at the end of a step (newest request first) or when the world clears.
// The global world pointer lives here; it is null while no level runs.
#pragma once

#include "Global/HashTable2.h"
#include "Global/LinkNode.h"
#include "Global/ParamFunctor.h"
#include "Global/Math/Vector.h"
#include "Global/Timer.h"
#include "World/CollisionGrid.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cEntity;
class cEntityList;
class CModeloHandle;
class cPy_Function;

// Predicate and action objects of the functor form of the sphere query.
template <typename T> class IUnaryPredicateFunctor {
public:
    virtual ~IUnaryPredicateFunctor() = default;
    virtual bool operator()(T value) = 0;
};

class EntityRef;
class cPhysicsScene;
class cAreaManager;
class cWeaponType;
class CHashTable3;
class cObjPool;
class cLineHelperManager;
struct sWorldLevel;
class cValueModifierContainer;

// Configuration variable (declared with the world):
// | name        | type | flags | default | description       |
// |-------------|------|-------|---------|-------------------|
// | SplitScreen | int  | 0     | 0       | "Is split Screen" |
int& SplitScreenVar();

// Where the last missile struck the level.
struct sMapHitRecord {
    V4D plane; // normal and plane distance
    V3D position;
    int flags;
    int surface;
};

class cWorld {
public:
    enum { NAME_BUCKETS = 457, VIEWS = 4, PLAYERS = 4, CAMERA_NAME = 128, IGNORE_LIST = 10 };
    typedef cEntity* (*EntityFactory)(const char* name, float x, float y, float z);

    cWorld();
    virtual ~cWorld();
    cWorld(const cWorld&) = delete;
    cWorld& operator=(const cWorld&) = delete;

    // Factory rows: an entity class registers its type hash (false when the
    // hash is taken or the table is full).
    static bool RegisterEntityClass(uint32_t typeHash, EntityFactory factory);

    void ClearAll();
    bool IsClearing() const { return m_clearing; }

    cEntity* FindEntity(const char* name) const;

    // Where the last foot-step sound was placed.
    V3D LastFootStepPos;
    // Per level: the alternative last chosen for each sound-alternatives text of the no-repetition events.
    std::map<std::string, uint8_t> SoundNoRepeat;
    // Null for a hash no class has, and while the world clears (logged).
    cEntity* CreateEntity(const char* name, float x, float y, float z, uint32_t typeHash);

    cEntity* GetFirstEntity() const;
    cEntity* GetFirstInactiveEntity() const;
    cEntity* GetFirstWithLifeEntity() const;
    // The entities of GetFirstEntity's walk whose names are network names
    // (cEntity::HasNetName), in the same order; next with GetNextNetEntity.
    cEntity* GetFirstNetEntity() const;
    // Changes with every change of that list, in any world, and with each new
    // world: a copy of the list stays right while the stamp stays.
    static uint32_t GetNetListStamp();
    // Living and walking entities link themselves at the front of their lists when made.
    void LinkLiving(cLinkNode* link) { m_livingList.AddHead(link); }
    void LinkWalking(cLinkNode* link) { m_walkingList.AddHead(link); }
    cEntity* GetFirstWalkCharEntity() const;
    cEntity* GetPlayer(int index) const;
    // A walking character taking or leaving its slot between the rebuilds of the step (0..3 only).
    void SetPlayerSlot(int index, cEntity* entity) {
        if (index >= 0 && index < PLAYERS)
            m_players[index] = entity;
    }
    // The player character currently controlled: the one control was switched to,
    // else the first player slot's character; null when there is neither. A switch
    // outlasts the slot rebuilds and ends when its character goes.
    cEntity* GetCurrentPlayer() const;
    void SetCurrentPlayer(cEntity* entity);

    // 0 done, 1 view outside 0..3, 2 no camera entity of that name.
    int SetCamera(int view, const char* name);
    const char* GetCameraName(int view) const;
    int GetCurrentView() const { return m_currentView; }
    V3D GetCurrentViewPosition() const { return m_viewPositions[m_currentView]; }
    V3D GetViewPosition(int view) const { return view >= 0 && view < VIEWS ? m_viewPositions[view] : V3D(); }
    void SetViewPosition(int view, const V3D& position) {
        if (view >= 0 && view < VIEWS)
            m_viewPositions[view] = position;
    }
    float DistSqToNearestView(const V3D& point) const;

    // The model of the named entity when it is an object entity.
    CModeloHandle* GetModelOfEntity(const char* name) const;

    cEntityList* GetEntityList(const char* name) const;
    cEntityList* CreateEntityList(const char* name);

    // Object pools by name: created on first use; removal drops the model's shared data.
    cObjPool* GetObjectPool(const char* name);
    bool RemoveObjectPool(const char* name);
    void UpdateObjectPools(float dt);
    void DrawObjectPoolsDebug(float x, float y);
    cLineHelperManager* GetLineHelperManager();
    cAreaManager* GetAreaManager() const { return m_areaManager; }
    sWorldLevel& GetLevel() { return *m_level; }
    // Debug shapes of the world (map dummies, traversal lines, pools).
    void DrawDebug(float hudTime);

    // False (logged, table unchanged) for a count the allocator cannot serve.
    bool SetWeaponTypeCount(int count);
    int GetWeaponTypeCount() const { return m_weaponTypeCount; }
    cWeaponType* GetWeaponType(int index) const;

    int GetLastWeaponHitInfo(V3D* position, V3D* normal, const char** name, int* surface, int* flag) const;
    sMapHitRecord& GetLastMapHit() { return m_lastMapHit; }
    void SetLastWeaponHit(const V3D& position, const V3D& normal) {
        m_lastWeaponHitPos = position;
        m_lastWeaponHitNormal = normal;
    }
    void ClearLastWeaponHit() { m_lastWeaponHitPos = m_lastWeaponHitNormal = V3D(); }
    // The physics body or dynamic element the last nearest line hit struck.
    EntityRef& GetLastHitBody() { return *m_lastHitBody; }

    void PlayHitSoundOnEntity(cEntity* entity, int kind);
    void PlayHitSoundAtMapHit(int kind);
    void PlayHitSoundAt(int kind, int surface, const V3D& position);
    int GetHitSoundCounter() const { return m_hitSoundCounter; }

    // Entity queries (WorldQueries.cpp). Every query walks the collision
    // grid, filters by collision mask and asks the entity for the precise
    // test; the grid walk is finished before any script function runs, so a
    // called function may run queries of its own.
    void AddToIgnoreList(cEntity* entity);
    bool IsIgnored(cEntity* entity) const;
    void ClearIgnoreList();
    bool GetFirstHit() const { return m_firstHit; }
    int GetLineTestCounter() const { return m_lineTestCounter; }
    void SetHitBoxMode(bool on) { m_hitBoxMode = on; }
    void SetSkipRagdolls(bool on) { m_skipRagdolls = on; }
    bool GetHitBoxMode() const { return m_hitBoxMode; }
    bool GetSkipRagdolls() const { return m_skipRagdolls; }
    bool FindEntitiesInBox(cEntity* ignored, uint32_t mask, const V3D& centre, const V3D& halfSize, cEntity** out,
                           bool stopAtFirst, const V3D* second = nullptr, float reachUp = 0.0f, float reachDown = 0.0f,
                           cPy_Function* function = nullptr);
    // The first centre, in order, at which FindEntitiesInBox (stopping at the
    // first find) would find an entity, or -1; the candidates come from one
    // grid walk over all the boxes.
    int FindFirstOccupiedBox(cEntity* ignored, uint32_t mask, const V3D* centres, int count, const V3D& halfSize);
    bool FindEntityNearSegment(cEntity* ignored, uint32_t mask, const V3D& start, const V3D& end, float radius,
                               cEntity** out);
    // Nearest hit along the segment; the search never stops early.
    bool CheckLineEntities(cEntity* ignore, uint32_t mask, const V3D& start, const V3D& end, V3D* hitPoint,
                           cEntity** hitEntity, bool stopAtFirst = false, V3D* normal = nullptr, int bodyFlags = 0,
                           bool includeIgnored = false);
    bool CallForEntitiesInSphere(uint32_t mask, const V3D& centre, float radius, cPy_Function* function,
                                 bool noLineCheck, int lineFlags);
    bool SphereCall(uint32_t mask, const V3D& centre, float radius, const char* function, bool noLineCheck,
                    int lineFlags);
    bool ForEntitiesInSphere(uint32_t mask, const V3D& centre, float radius,
                             IUnaryPredicateFunctor<cEntity*>* predicate, IParamFunctor<cEntity*>* action,
                             bool noLineCheck, int lineFlags);
    bool CapsuleCall(uint32_t mask, const V3D& start, const V3D& end, float radius, cPy_Function* function,
                     bool physicsLine);
    bool CallForEntitiesInCapsule(uint32_t mask, const V3D& start, const V3D& end, float radius, const char* function,
                                  bool physicsLine);
    bool TriangleCall(const V3D& a, const V3D& b, const V3D& c, cPy_Function* function);
    bool TriangleCallByName(const V3D& a, const V3D& b, const V3D& c, const char* function);
    bool GetWeaponLineMode() const { return m_weaponLineMode; }
    void SetWeaponLineMode(bool on) { m_weaponLineMode = on; }

    void Update(float dt);
    void UpdateListeners(float dt);
    // The world's debug listings (the scheduled calls at the world time).
    void DrawDebug(cScheduledFuncStack::DebugText print, void* user) const;
    void PollChatEvents();

    cTimer& GetTimer() { return m_timer; }
    float GetTimerSpeed() const { return m_timer.GetSpeed(); }
    float GetTotalTime() const { return m_totalTime; }
    cScheduledFuncStack& GetScheduledFuncs() { return m_scheduled; }
    cValueModifierContainer& GetValueModifiers() { return *m_valueModifiers; }
    cCollisionGrid& GetCollisionGrid() { return m_grid; }
    cPhysicsScene* GetPhysicsScene() const { return m_physicsScene; }
    int GetNameCounter() const { return m_nameCounter; }
    bool GetChatPolling() const { return m_chatPolling; }
    void SetChatPolling(bool on) { m_chatPolling = on; }

private:
    friend class cEntity;
    friend class cEntityList;

    // Name table (entity code only).
    bool AddName(cEntity* entity, uint32_t key);
    bool IsKeyTaken(uint32_t key) const;
    void RemoveName(cEntity* entity);
    void DestroyEntity(cEntity* entity);
    // Process-link moves keep a running walk in place.
    void UnlinkProcess(cEntity* entity);
    void UnlinkIntensive(cEntity* entity);
    // Files the entity's network link by its process link and name.
    void PlaceNetLink(cEntity* entity);
    static void NoteNetListChange();
    void NoteOrderMove() {
        if (m_walking)
            m_orderMoved = true;
    }

    void ProcessActiveChanges();
    void ProcessIntensive(float dt);
    void AlignIntensiveSlots();
    void UpdateEntities();
    void UpdateInactiveEntities();
    void DeleteQueued();
    void RunScheduledCalls();
    void UpdateModifiers(float dt);
    void RebuildPlayerSlots();
    void DestroyAllOf(cLinkNode* list);
    void DestroyObjectPools();

    cValueModifierContainer* m_valueModifiers;
    bool m_deletingEntity;
    CHashTable2 m_names;
    cLinkNode m_updateList;
    cLinkNode m_intensiveList;
    cLinkNode m_inactiveList;
    cLinkNode m_deleteQueue;
    cLinkNode m_activeChangeQueue;
    cLinkNode m_livingList;
    cLinkNode m_walkingList;
    cLinkNode m_netList;
    int m_nameCounter;
    cScheduledFuncStack m_scheduled;
    int m_currentView;
    char m_viewCameraNames[VIEWS][CAMERA_NAME];
    V3D m_viewPositions[VIEWS];
    bool m_firstHit;
    cEntity* m_players[PLAYERS];
    cEntity* m_ignoreList[IGNORE_LIST];
    CHashTable3* m_entityLists;
    sMapHitRecord m_lastMapHit;
    V3D m_lastWeaponHitPos, m_lastWeaponHitNormal;
    EntityRef* m_lastHitBody;
    EntityRef* m_currentPlayer;
    bool m_hitBoxMode, m_weaponLineMode, m_skipRagdolls;
    int m_lineTestCounter = 0;
    cAreaManager* m_areaManager;
    int m_weaponTypeCount;
    cWeaponType* m_weaponTypes;
    int m_hitSoundCounter;
    cPhysicsScene* m_physicsScene;
    bool m_chatPolling;
    cTimer m_timer;
    float m_totalTime;
    cCollisionGrid m_grid;

    bool m_clearing;
    // The running walk of the update order or the intensive list.
    bool m_walking;
    bool m_orderMoved;
    cLinkNode* m_walkNext;
    // The update order as the last walk found it: a hint that lets the walk
    // load entities ahead instead of waiting on each next link. Every node is
    // checked against the list before it is used, so a stale hint costs only
    // its rebuild from the point it went wrong.
    std::vector<cLinkNode*> m_walkOrder;
    cLinkNode* m_intensiveNext;
    uint32_t m_updateStamp;
    // Some entity asked for sub-steps (saves the scan of the update order otherwise).
    bool m_intensiveWanted;
    cTimer m_timerBefore, m_timerAfter;
    // Lists made under a name already taken: not in the table, deleted with the world's lists.
    std::vector<cEntityList*> m_unnamedLists;
    sWorldLevel* m_level;
};

cWorld* GetWorld();

// Segment against the level's static collision (the engine's test, or the
// physics scene's with physics set); the hit point is the end when nothing is hit.
struct sMapLineHit {
    V4D plane;
    int material = 0;
    cEntity* entity = nullptr;
};
bool CheckMapLine(bool physics, const V3D& start, const V3D& end, V3D* hitPoint, sMapLineHit* hit, bool player,
                  bool wide, bool extra);

// Query settings: "Max_Rad_Obj" widens every grid box, "LineTestOpt" bit 0
// switches the ragdoll sphere pre-test on.
float& MaxRadObj();
int& LineTestOpt();
// The application sets the pointer when it creates a level's world and clears it after deleting it.
void SetWorld(cWorld* world);

void DestroySteeringBehaviours();

// CheckLineEntities with the hit-box and weapon modes set for the one query
// (the AI's world trace; the ignore list is not used).
bool TraceWithWorldFlags(bool hitBoxMode, bool weaponMode, cEntity* ignored, uint32_t mask, const V3D& start,
                         const V3D& end, V3D* point, cEntity** entity, bool stopAtFirst, V3D* normal, int bodyFlags);
