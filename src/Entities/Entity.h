// cEntity: the base of every object placed in a level.
//
// An entity has a unique name in the world's name table, a position, a
// collision mask, an active flag, an optional AI object, script handlers and
// members, and intrusive links by which the one world keeps it in its update
// order, its queues and a collision-grid cell. Type identity is the 32-bit
// FNV-1a hash of a short type name: each class answers its own hash and asks
// its parent otherwise. Entities are deleted only through the world's
// deferred deletion (Delete queues, the world step destroys). An EntityRef is
// a link node in the referenced entity's reference list, so destroying the
// entity empties every reference to it.
#pragma once

#include "Global/LinkNode.h"
#include "Global/Math/Vector.h"
#include "Global/Name.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>

class cAIObject;
class CModeloHandle;
class cEntity;
class cEntityList;
class cWorld;

// Type hashes of the entity classes (FNV-1a of the type name, no folding).
namespace EntityType {
const uint32_t Entity = 0xC09B32FA;
const uint32_t Obj = 0x29CFDB1A;
const uint32_t WithLife = 0xC992F8EB;
const uint32_t WalkChar = 0x37FE8AEC;
const uint32_t PxBodyPhysics = 0x1E14A582;
const uint32_t PxDynamicElement = 0x4C99CED6;
const uint32_t PxCloth = 0x764C6EFB;
const uint32_t Cam = 0x4FFECC4C;
const uint32_t FCam = 0x12B1B870;
const uint32_t FxCm = 0xD1BD8A67;
const uint32_t FixCam = 0x756A0F77;
const uint32_t FreeCam = 0x03E7D872;
const uint32_t Trigger = 0xA5EA0DA3;
const uint32_t Twister = 0x92CF1697;
const uint32_t Item = 0x1F648006;
const uint32_t BezierEntity = 0xB3EFF605;
const uint32_t CircularWave = 0x6048E241;
} // namespace EntityType

// The type hash of a type name (case-sensitive).
uint32_t EntityTypeHash(const char* typeName);

// A reference to an entity that empties itself when the entity dies.
class EntityRef {
public:
    EntityRef();
    ~EntityRef() { Reset(); }
    EntityRef(const EntityRef&) = delete;
    EntityRef& operator=(const EntityRef&) = delete;

    cEntity* Get() const { return static_cast<cEntity*>(m_node.owner); }
    // Name of the referenced entity, "" when empty.
    const char* GetName() const;
    void Reset() { m_node.Unlink(); }

private:
    friend class cEntity;
    friend void LinkEntityRef(EntityRef* ref, const EntityRef* other);
    friend void LinkEntityRefInto(EntityRef* ref, cLinkNode* head);
// Points the reference at the entity that owns the list head by linking it
// into that list (a list of the entity's own besides its reference list).
void LinkEntityRefInto(EntityRef* ref, cLinkNode* head);
    cLinkNode m_node;
};

void LinkEntityRef(EntityRef* ref, const EntityRef* other);
void LinkEntityRefByName(EntityRef* ref, const char* name);

class cEntity : public cBaseScriptType {
public:
    enum { MAX_NAME = 124 };

    cEntity(const char* name, float x, float y, float z);
    ~cEntity() override;
    cEntity(const cEntity&) = delete;
    cEntity& operator=(const cEntity&) = delete;

    // Script object.
    const char* GetTypeName() const override { return "Entity"; }
    const char* GetDescription() const override;
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // Entity operations, in slot order.
    virtual void Update() {}
    virtual void UpdatePhysics(float step) { (void)step; }
    virtual void UpdateInactive() {}
    virtual bool IsPlayer() const { return false; }
    virtual void OnDelete();
    virtual bool IgnoresCollision() const { return m_bIgnoreCollision; }
    virtual bool Delete();
    virtual const char* GetEntityTypeName() const { return "Entity"; }
    virtual bool IsTypeHash(uint32_t hash) const { return hash == EntityType::Entity; }
    virtual bool IsTypeName(const char* typeName) const;
    virtual bool IsHittable() const { return false; }
    virtual void GetPosition(V3D* out) const { *out = m_position; }
    virtual void SetPosition(const V3D& position) { m_position = position; }
    virtual bool GetBoundingBox(V3D* min, V3D* max) const;
    virtual void SetActive(bool active);
    virtual bool CollideSegment(const V3D& start, V3D* end);
    virtual bool TestSphereOverlap(cEntity* prober, const V3D& centre, float radius, const V3D* second);
    // A box that a sphere must reach for TestSphereOverlap without a second
    // point to answer true; false when the entity gives none.
    virtual bool GetSphereOverlapBounds(V3D* min, V3D* max) const;
    virtual void OnTouch(cEntity* other, const V3D& contact, const V3D& push);
    virtual void LoadModel(const char* file, int a, int b, int c, int d, int e);
    virtual const char* GetModelName();
    virtual void GetAimPoint(V3D* out) const { *out = m_position; }
    virtual V3D TraceLine(const V3D& angles, float length, cEntity** hit);
    virtual bool TraceWeaponLine(float yaw, float pitch, float* range, V3D* hitPoint, cEntity** hitEntity,
                                 uint32_t mask);
    // The second output is the view angles from the object entity on; the
    // velocity the entity moves at is GetMoveVelocity.
    virtual void GetPositionAndVelocity(V3D* position, V3D* velocity) const;
    virtual V3D GetMoveVelocity() const { return V3D(); }
    virtual int GetTeam() const { return 3; }
    virtual void DebugRender();
    virtual int GetSurfaceType() const { return 0; }
    virtual void SetSurfaceType(int type) { (void)type; }
    // The model of an entity that has one (object entities), else null.
    virtual CModeloHandle* GetModelHandle() { return nullptr; }

    // Naming.
    const char* GetName() const { return m_name.c_str() ? m_name.c_str() : ""; }
    bool RegisterName(const char* text);
    bool Rename(const char* text);

    // State.
    bool IsActive() const { return m_bActive; }
    bool IsQueuedForDeletion() const { return m_deleteLink.owner != nullptr; }
    uint32_t GetCollisionMask() const { return m_collisionMask; }
    void SetCollisionMask(uint32_t mask) { m_collisionMask = mask; }
    // The side an AI character fights on: 0 for enemies, 2 for friends and fairies.
    int GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int group) { m_groupIndex = group; }
    void SuspendCollision();
    void RestoreCollision();
    bool GetCollAble() const { return m_collAble; }
    void SetCollAble(bool on);
    void UpdateInCollisionGrid();
    void SetUpdateWhenInactive();
    bool GetUpdateWhenInactive() const { return m_updateWhenInactive; }
    void SetSelected(bool on);
    bool IsSelected() const { return m_selected; }
    bool IsInFrustum() const;
    void SetAIChar(cAIObject* ai);
    cAIObject* GetAIChar() const { return m_ai; }
    bool GetIntensiveProcess() const { return m_bIntensiveProcess; }
    void SetIntensiveProcess(bool on);
    void SetDefIntensiveProcess(bool on);

    // Update order (active entities only).
    bool SetFirstProcess();
    bool SetLastProcess();
    bool ProcessAfter(cEntity* other);
    bool ProcessBefore(cEntity* other);

    // Entity lists and walks.
    bool SetEntityList(const char* listName);
    const char* GetEntityListName() const;
    cEntity* GetNextEntity() const;
    // The next active entity with a network name, in update order (cWorld::GetFirstNetEntity).
    cEntity* GetNextNetEntity() const;
    // A network name is longer than 3 characters and starts with "net"; its
    // number is the decimal behind the prefix (-1 for none, or past the int range).
    bool HasNetName() const { return m_netNamed; }
    int GetNetNumber() const { return m_netNumber; }
    cEntity* GetNextInList() const;
    cEntity* GetNextInCell() const;
    cPy_Function* GetOnDestroyHandler();
    cPy_Function* GetOnSwitchActiveHandler();

    // References.
    void AttachRef(EntityRef* ref);
    void ClearRefs() { m_refList.Clear(); }

    static cEntity* FromProcessLink(const cLinkNode* node) { return static_cast<cEntity*>(node->element); }

private:
    friend class cWorld;
    friend class cCollisionGrid;
    friend class cEntityList;

    bool RenameMember(const char* text);
    bool RegisterNameEntry(const char* text);
    bool MoveInOrder(cLinkNode* where, bool after);

    // The update walk reads these two together: they come first.
    cLinkNode m_processLink;
    // The world step that last updated this entity (set at birth, so an
    // entity made during a walk waits for the next step); kQueuedStamp once
    // it is queued for deletion (no Update after that).
    uint32_t m_updateStamp;
    static const uint32_t kQueuedStamp = 0xFFFFFFFFu;
    cLinkNode m_deleteLink;
    CName m_name;
    cPy_Function* m_onDestroy;
    cPy_Function* m_onSwitchActive;
    cPy_Function m_onSelected;
    cLinkNode m_activeChangeLink;
    cLinkNode m_intensiveLink;
    bool m_updateWhenInactive;
    cLinkNode m_gridLink;
    uint32_t m_keptCollisionMask;
    uint32_t m_collisionMask;
    int m_groupIndex = 0;
    bool m_bActive;
    bool m_collAble;
    cLinkNode m_listLink;
    int* m_listCounter;
    // In the world's network list while active and network-named; the name's
    // number is kept so the snapshot never parses names.
    cLinkNode m_netLink;
    int m_netNumber = -1;
    bool m_netNamed = false;
    cLinkNode m_refList;
    cAIObject* m_ai;
    bool m_bIgnoreCollision;
    bool m_selected;
    bool m_bIntensiveProcess;
    bool m_bdefIntensiveProcess;
    // Last: a derived object's update reads it with the derived class's
    // first members, in the same cache line.
    V3D m_position;
};

// Segment relative to the centre of a box of the given half extents: true
// with the entry fraction in *t when it enters the box (t = 0 when the start
// is inside).
bool SegmentHitsBox(const V3D& start, const V3D& end, const V3D& halfExtents, float* t);
