// cEntity: naming, activation, deletion requests, update order, references
// and the weapon line (see Entity.h). The script members live in
// EntityScript.cpp.
#include "Entities/Entity.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Entities/CharacterNames.h"
#include "Global/Math/Matrix.h"
#include "Global/TextHelpers.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Manages what all entities share: a unique name, membership in the world's lists, activation and
// deletion. An entity joins its world by embedded links, one per list, so moving it means
// relinking rather than allocating. Activation changes and deletion requests are queued on the
// world, while the script handlers run at once. The destructor takes the entity out of every list,
// because a link left behind would point into freed memory. Weapon tracing and the segment and box
// test work on geometry and leave these lists alone.
uint32_t EntityTypeHash(const char* typeName) {
    return HashString32(typeName ? typeName : "", false);
}

// References.

EntityRef::EntityRef() {
    // Lets code that meets the node in an entity's list find the reference around it.
    m_node.element = this;
}

const char* EntityRef::GetName() const {
    cEntity* e = Get();
    return e ? e->GetName() : "";
}

void LinkEntityRef(EntityRef* ref, const EntityRef* other) {
    // The reset runs before other is read, so ref and other must be different objects. A null or
    // empty other leaves ref empty.
    ref->Reset();
    if (cEntity* e = other ? other->Get() : nullptr)
        e->AttachRef(ref);
}

void LinkEntityRefByName(EntityRef* ref, const char* name) {
    // An unknown name or a missing world leaves the reference empty instead of keeping its old
    // target.
    ref->Reset();
    cWorld* world = GetWorld();
    if (cEntity* e = world ? world->FindEntity(name) : nullptr)
        e->AttachRef(ref);
}

void LinkEntityRefInto(EntityRef* ref, cLinkNode* head) {
    head->AddTail(&ref->m_node);
}

void cEntity::AttachRef(EntityRef* ref) {
    m_refList.AddHead(&ref->m_node);
}

// Life.

cEntity::cEntity(const char* name, float x, float y, float z)
    : m_updateStamp(0), m_onDestroy(nullptr), m_onSwitchActive(nullptr), m_updateWhenInactive(false),
      m_keptCollisionMask(0), m_collisionMask(0), m_bActive(true), m_collAble(true), m_listCounter(nullptr),
      m_ai(nullptr), m_bIgnoreCollision(false), m_selected(false), m_bIntensiveProcess(false),
      m_bdefIntensiveProcess(false) {
    // Every link points back to its entity; the GetNext methods cast a neighbour's element to
    // cEntity on the strength of this.
    m_processLink.element = this;
    m_deleteLink.element = this;
    m_activeChangeLink.element = this;
    m_intensiveLink.element = this;
    m_gridLink.element = this;
    m_listLink.element = this;
    m_netLink.element = this;
    m_refList.InitHead(this);
    // Must precede the PlaceNetLink call below, because it sets m_netNamed and m_netNumber. It
    // places the net link itself too, but at that point the entity is not yet in the update list.
    RegisterName(name);
    if (cWorld* world = GetWorld()) {
        world->m_updateList.AddHead(&m_processLink);
        world->PlaceNetLink(this);
        m_updateStamp = world->m_updateStamp;
    } else {
        DebugPrintf("ERROR : entity '%s' made without a world\n", GetName());
    }
    m_position = V3D(x, y, z);
}

cEntity::~cEntity() {
    cWorld* world = GetWorld();
    if (world) {
        world->m_deletingEntity = false;
        // Whoever destroyed us outside the world's deletion left our entry behind.
        world->RemoveName(this);
    }
    if (m_ai)
        m_ai->Release();
    m_ai = nullptr;
    // Handlers are freed here without being called. The destroy handler runs from Delete, so an
    // entity destroyed directly does not trigger it.
    delete m_onDestroy;
    delete m_onSwitchActive;
    m_onDestroy = m_onSwitchActive = nullptr;
    m_refList.Clear();
    // An empty name only leaves the present list, which also lowers that list's member count; a
    // bare Unlink would leave the count too high.
    SetEntityList("");
    if (world) {
        world->m_grid.Unlink(this);
        world->UnlinkIntensive(this);
        world->UnlinkProcess(this);
    }
    // These plain unlinks follow the world's own unlinking and also serve when there is no world.
    m_gridLink.Unlink();
    m_intensiveLink.Unlink();
    m_activeChangeLink.Unlink();
    m_deleteLink.Unlink();
    m_processLink.Unlink();
    m_netLink.Unlink();
}

const char* cEntity::GetDescription() const {
    // One buffer serves all entities, so the next call overwrites the text. Two descriptions used
    // in a single print would show the same entity. Longer texts are cut at 255 characters.
    static char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "Entity '%s'", GetName());
    return buffer;
}

bool cEntity::IsTypeName(const char* typeName) const {
    return typeName && !std::strcmp(typeName, "Entity");
}

// Naming.

bool cEntity::RegisterName(const char* text) {
    const bool asAsked = RegisterNameEntry(text);
    // Reads the name back instead of using text, since the entry may have been numbered or
    // refused. "net12" gives number 12, "netDoor" is net-named with number -1, and "net" alone is
    // not net-named.
    const char* name = GetName();
    m_netNamed = std::strlen(name) > 3 && !std::strncmp(name, "net", 3);
    m_netNumber = -1;
    if (m_netNamed && name[3] >= '0' && name[3] <= '9') {
        long long n = 0;
        const char* c = name + 3;
        // Stops as soon as n passes the largest int, so the long long cannot overflow.
        // "net2147483648" ends one above the limit and keeps -1.
        for (; *c >= '0' && *c <= '9' && n <= 0x7FFFFFFFLL; ++c)
            n = n * 10 + (*c - '0');
        if (n <= 0x7FFFFFFFLL)
            m_netNumber = int(n);
    }
    // Placed last, after the net flags are settled for the new name.
    if (cWorld* world = GetWorld())
        world->PlaceNetLink(this);
    return asAsked;
}

bool cEntity::RegisterNameEntry(const char* text) {
    // A false result has two meanings: the text was refused and the old name stays, or the entity
    // was registered under a numbered name. GetName tells which name is in force.
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length >= MAX_NAME) {
        DebugPrintf("ERROR: '%s' invalid size name.\n", text ? text : "");
        return false;
    }
    cWorld* world = GetWorld();
    // One entry per entity: a name registered before goes first.
    if (world)
        world->RemoveName(this);
    m_name = text;
    uint32_t key = HashString32(text, false);
    if (!world)
        return true;
    // Uniqueness is judged by hash, so a different text with the same hash also counts as taken.
    if (!world->IsKeyTaken(key)) {
        world->AddName(this, key);
        return true;
    }
    // Base: the text without its trailing digits (never its first character).
    size_t baseLength = length;
    // "Troll12" becomes "Troll", and "123" becomes "1". The base fits its buffer with the
    // terminator because length is below MAX_NAME.
    while (baseLength > 1 && text[baseLength - 1] >= '0' && text[baseLength - 1] <= '9')
        --baseLength;
    char base[MAX_NAME];
    std::memcpy(base, text, baseLength);
    base[baseLength] = 0;
    // The counter belongs to the world and rises with every try, whatever the base. At 41, a taken
    // "Troll12" tries "Troll41", then "Troll42" if that is taken as well.
    do {
        m_name.Format("%s%d", base, world->m_nameCounter);
        ++world->m_nameCounter;
        key = HashString32(m_name.c_str(), false);
    } while (world->IsKeyTaken(key));
    world->AddName(this, key);
    return false;
}

bool cEntity::Rename(const char* text) {
    // Keeping the same name counts as success and leaves the entry untouched.
    if (m_name.c_str() && text && !std::strcmp(m_name.c_str(), text))
        return true;
    // Checked before the entry is removed; otherwise a refused text would leave the entity
    // unregistered under its old name.
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0 || length >= MAX_NAME) {
        DebugPrintf("ERROR: '%s' invalid size name.\n", text ? text : "");
        return false;
    }
    if (cWorld* world = GetWorld())
        world->RemoveName(this);
    return RegisterName(text);
}

// State.

void cEntity::SetActive(bool active) {
    cWorld* world = GetWorld();
    // Taken before m_bActive is overwritten. Only the queue and the entity list depend on a real
    // change; the AI and the handler are told on every call, even a repeated one.
    const bool changed = m_bActive != active;
    if (changed && world)
        world->m_activeChangeQueue.AddHead(&m_activeChangeLink);
    m_bActive = active;
    if (m_ai)
        m_ai->SetEnable(active);
    // Leaves the collision grid at once, without waiting for the queue. Activation does not put it
    // back; UpdateInCollisionGrid does that.
    if (!active && world)
        world->m_grid.Unlink(this);
    if (m_onSwitchActive) {
        m_onSwitchActive->PushObject(this);
        m_onSwitchActive->PushInt(active ? 1 : 0);
        m_onSwitchActive->Call(false);
    }
    if (changed && m_listLink.owner)
        static_cast<cEntityList*>(m_listLink.owner)->OnMemberSwitchActive(this, active);
}

void cEntity::OnDelete() {
    if (!m_onDestroy)
        return;
    // Detached before the call, so the handler runs at most once. If the script asks for the
    // destroy handler meanwhile, GetOnDestroyHandler makes a new object and the running one is not
    // disturbed.
    cPy_Function* handler = m_onDestroy;
    m_onDestroy = nullptr;
    handler->PushObject(this);
    handler->Call(true);
    delete handler;
}

bool cEntity::Delete() {
    // Marked first: a handler that calls Del again from inside this request is answered false.
    if (m_deleteLink.owner || m_updateStamp == kQueuedStamp)
        return false;
    // The entity is told of its end in a fixed order: AI, deactivation, destroy handler, then the
    // world's queue. The object itself still exists on return, so a caller inside one of its own
    // methods may go on using it.
    m_updateStamp = kQueuedStamp;
    if (m_ai)
        m_ai->OnEntityDeleted();
    SetActive(false);
    OnDelete();
    if (cWorld* world = GetWorld())
        world->m_deleteQueue.AddHead(&m_deleteLink);
    return true;
}

void cEntity::SuspendCollision() {
    // The test keeps a second suspension from overwriting the saved mask with 0. A mask of 6 is
    // saved once, stays saved through repeated calls, and comes back as 6.
    if (m_collisionMask != 0) {
        m_keptCollisionMask = m_collisionMask;
        m_collisionMask = 0;
    }
}

void cEntity::RestoreCollision() {
    // A mask set during the suspension wins: nothing is restored over it.
    if (m_collisionMask == 0) {
        m_collisionMask = m_keptCollisionMask;
        m_keptCollisionMask = 0;
    }
}

void cEntity::SetCollAble(bool on) {
    // Switching off removes the entity from the grid immediately; switching on only sets the flag,
    // and the next UpdateInCollisionGrid enters it again.
    if (!on && m_collAble) {
        if (cWorld* world = GetWorld())
            world->m_grid.Unlink(this);
    }
    m_collAble = on;
}

void cEntity::UpdateInCollisionGrid() {
    if (!m_collAble)
        return;
    if (cWorld* world = GetWorld())
        world->m_grid.Update(this, nullptr);
}

void cEntity::SetUpdateWhenInactive() {
    const bool was = m_updateWhenInactive;
    m_updateWhenInactive = true;
    cWorld* world = GetWorld();
    // An entity already in the inactive list is moved to its head. In all other cases the flag
    // alone is set. There is no way back to false here.
    if (!was && !m_bActive && world && m_processLink.owner == &world->m_inactiveList) {
        world->UnlinkProcess(this);
        world->m_inactiveList.AddHead(&m_processLink);
    }
}

void cEntity::SetSelected(bool on) {
    if (m_selected == on)
        return;
    m_selected = on;
    m_onSelected.PushObject(this);
    m_onSelected.PushInt(on ? 1 : 0);
    m_onSelected.Call(false);
}

bool cEntity::IsInFrustum() const {
    // Tests the position point only, so a large model whose origin is off screen counts as
    // outside.
    return ProjectToScreen(m_position, nullptr, nullptr, false);
}

void cEntity::SetAIChar(cAIObject* ai) {
    // Assigning the same AI again must do nothing, or the release below would drop the object
    // about to be used. Null is ignored too, so this cannot remove an AI.
    if (!ai || ai == m_ai)
        return;
    if (m_ai)
        m_ai->Release();
    m_ai = ai;
    m_ai->OnAssignToEnt(this);
}

cPy_Function* cEntity::GetOnDestroyHandler() {
    // Created on first request and owned by the entity. Callers should not keep the pointer, since
    // OnDelete frees the handler after calling it.
    if (!m_onDestroy)
        m_onDestroy = new cPy_Function;
    return m_onDestroy;
}

cPy_Function* cEntity::GetOnSwitchActiveHandler() {
    if (!m_onSwitchActive)
        m_onSwitchActive = new cPy_Function;
    return m_onSwitchActive;
}

void cEntity::SetIntensiveProcess(bool on) {
    m_bIntensiveProcess = on;
    // The world's flag is only ever raised here; switching an entity off does not lower it.
    if (cWorld* world = GetWorld(); on && world)
        world->m_intensiveWanted = true;
}

void cEntity::SetDefIntensiveProcess(bool on) {
    m_bdefIntensiveProcess = on;
    if (cWorld* world = GetWorld(); on && world)
        world->m_intensiveWanted = true;
}

// Update order.

bool cEntity::MoveInOrder(cLinkNode* where, bool after) {
    cWorld* world = GetWorld();
    // Only within the update order (an entity whose reactivation is pending is not there yet).
    if (!world || !m_bActive || m_processLink.owner != world || where == &m_processLink)
        return false;
    // Unlinked through the world before relinking; the net link is placed again afterwards because
    // the entity's place in the update order has changed.
    world->UnlinkProcess(this);
    if (after)
        m_processLink.LinkAfter(where);
    else
        m_processLink.LinkBefore(where);
    world->PlaceNetLink(this);
    world->NoteOrderMove();
    return true;
}

bool cEntity::SetFirstProcess() {
    cWorld* world = GetWorld();
    // The list head serves as the anchor: directly after it is the first place, directly before it
    // the last.
    return world && MoveInOrder(&world->m_updateList, true);
}

bool cEntity::SetLastProcess() {
    cWorld* world = GetWorld();
    return world && MoveInOrder(&world->m_updateList, false);
}

bool cEntity::ProcessAfter(cEntity* other) {
    // Both entities must be in the same list, and MoveInOrder accepts only the update order, so an
    // inactive entity can be neither moved nor used as the anchor.
    if (!other || other == this || !other->m_bActive || other->m_processLink.owner != m_processLink.owner)
        return false;
    return MoveInOrder(&other->m_processLink, true);
}

bool cEntity::ProcessBefore(cEntity* other) {
    if (!other || other == this || !other->m_bActive || other->m_processLink.owner != m_processLink.owner)
        return false;
    return MoveInOrder(&other->m_processLink, false);
}

// Entity lists and walks.

bool cEntity::SetEntityList(const char* listName) {
    // The old list is left before the new one is looked up. If the new list cannot be had, the
    // entity ends in none and the result is false; an empty name asks for just that and returns
    // true.
    if (m_listLink.owner) {
        if (m_listCounter)
            --*m_listCounter;
        m_listLink.Unlink();
        m_listCounter = nullptr;
    }
    if (!listName || !*listName)
        return true;
    cWorld* world = GetWorld();
    cEntityList* list = world ? world->GetEntityList(listName) : nullptr;
    if (!list)
        return false;
    list->m_members.AddHead(&m_listLink);
    // Points straight into the list object, so the count must stay valid as long as the entity is
    // a member.
    m_listCounter = &list->m_count;
    ++*m_listCounter;
    return true;
}

const char* cEntity::GetEntityListName() const {
    return m_listLink.owner ? static_cast<cEntityList*>(m_listLink.owner)->GetName() : nullptr;
}

cEntity* cEntity::GetNextEntity() const {
    return static_cast<cEntity*>(m_processLink.next->element);
}

cEntity* cEntity::GetNextNetEntity() const {
    return static_cast<cEntity*>(m_netLink.next->element);
}

cEntity* cEntity::GetNextInList() const {
    return static_cast<cEntity*>(m_listLink.next->element);
}

cEntity* cEntity::GetNextInCell() const {
    return m_gridLink.IsLinked() ? static_cast<cEntity*>(m_gridLink.next->element) : nullptr;
}

// Operations without a body in the base class.

bool cEntity::GetBoundingBox(V3D*, V3D*) const {
    // The base class has no shape: it answers false and leaves the outputs unwritten, so callers
    // must check the result before reading them.
    return false;
}

bool cEntity::CollideSegment(const V3D&, V3D*) {
    return false;
}

bool cEntity::TestSphereOverlap(cEntity*, const V3D&, float, const V3D*) {
    return false;
}

bool cEntity::GetSphereOverlapBounds(V3D*, V3D*) const {
    return false;
}

void cEntity::OnTouch(cEntity*, const V3D&, const V3D&) {}

void cEntity::LoadModel(const char*, int, int, int, int, int) {
    DebugPrintf("WARNING %s::SetModel() not implemented!\n", GetEntityTypeName());
}

const char* cEntity::GetModelName() {
    DebugPrintf("WARNING %s::GetModelName() not implemented!\n", GetEntityTypeName());
    return "";
}

V3D cEntity::TraceLine(const V3D&, float, cEntity** hit) {
    if (hit)
        *hit = nullptr;
    // Without a trace of its own, the base returns its own position and reports no entity hit.
    return m_position;
}

void cEntity::GetPositionAndVelocity(V3D* position, V3D* velocity) const {
    GetPosition(position);
    *velocity = V3D();
}

bool cEntity::TraceWeaponLine(float yaw, float pitch, float* range, V3D* hitPoint, cEntity** hitEntity, uint32_t mask) {
    *hitEntity = nullptr;
    V3D start;
    // The range is both input and output: the reach on entry, the distance to the end point on
    // return. With a range of 1000, a wall at 400 and an entity at 250, the entity is reported and
    // the range becomes 250.
    GetAimPoint(&start);
    V3D reach;
    // At zero yaw and pitch the line runs along negative z.
    V3DRotateEuler(&reach, V3D(0.0f, 0.0f, -*range), V3D(yaw, pitch, 0.0f));
    V3D end = start + reach;
    V3D point = end;
    sPhysicsLineHit mapHit;
    const bool mapHitFound = WorldLine3DPhysicsTest(start, end, &point, &mapHit, IsPlayer(), 6);
    // Shortening the line at the map hit keeps entities behind the wall out of the following test.
    if (mapHitFound)
        end = point;
    bool result = mapHitFound;
    cWorld* world = GetWorld();
    if (world) {
        // Cleared on every trace, so the stored hit refers to an entity struck by the latest one;
        // a wall hit leaves it empty.
        world->ClearLastWeaponHit();
        if (world->GetWeaponLineMode()) {
            V3D entityPoint;
            cEntity* entity = nullptr;
            if (world->CheckLineEntities(this, mask, start, end, &entityPoint, &entity) && entity) {
                *hitEntity = entity;
                point = entityPoint;
                world->SetLastWeaponHit(entityPoint, V3D());
                result = true;
            }
        }
    }
    *hitPoint = result ? point : end;
    *range = (*hitPoint - start).Length();
    // True for a wall as well as an entity; a null hitEntity tells the wall apart.
    return result;
}

void cEntity::DebugRender() {
    // The HUD prints the member DebugShowData names at the entity.
    if (void (*draw)(cEntity*) = WorldServices().hudEntityDebugData)
        draw(this);
}

// A segment relative to a box's centre.
bool SegmentHitsBox(const V3D& start, const V3D& end, const V3D& half, float* t) {
    // A start inside the box or on its surface is a hit at once, with t at 0. This also means that
    // at least one axis starts outside in the code below.
    if (std::fabs(start.x) <= half.x && std::fabs(start.y) <= half.y && std::fabs(start.z) <= half.z) {
        *t = 0.0f;
        return true;
    }
    float s[3] = {start.x, start.y, start.z};
    float e[3] = {end.x, end.y, end.z};
    const float h[3] = {half.x, half.y, half.z};
    // The box is symmetric about its centre, so mirroring the segment to a non-negative start
    // leaves just the three positive faces to test.
    for (int i = 0; i < 3; ++i) {
        if (s[i] < 0.0f) {
            s[i] = -s[i];
            e[i] = -e[i];
        }
    }
    // Stands for no hit. A segment that only reaches a face with its very end gives r = 1, which
    // is not below this and counts as a miss.
    float best = 1.0f;
    for (int i = 0; i < 3; ++i) {
        const float ds = s[i] - h[i];
        const float de = e[i] - h[i];
        // The segment passes through this axis's face: start outside, end inside.
        if (!(ds > 0.0f && de <= 0.0f))
            continue;
        // With half size 10, a start at 30 and an end at -10, ds is 20 and de is -20, so r is 0.5
        // and the crossing lies at 10. The divisor is positive, since ds is above 0 and de is not.
        const float r = ds / (ds - de);
        bool inside = true;
        for (int j = 0; j < 3 && inside; ++j) {
            if (j == i)
                continue;
            // Relative to the face, the other coordinates lie between -2h and 0.
            const float c = s[j] + (e[j] - s[j]) * r - h[j];
            // With half size 5, a crossing at 3 gives c = -2, within -10 to 0; a crossing at 6
            // gives c = 1 and misses the face.
            inside = c >= -2.0f * h[j] && c <= 0.0f;
        }
        if (inside && r < best)
            best = r;
    }
    *t = best;
    // On a miss t has been set to 1, the segment's end.
    return best < 1.0f;
}
