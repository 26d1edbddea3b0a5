// Smart data and smart objects: script members, carrying, collider tests,
// the choice of a data for an enemy and the moves that follow the object.
#include "AI/Generic/SmartObject.h"
#include "AI/Generic/AI.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/SmartObjectHooks.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ObjEntity.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

const float kDegToRad = 3.14159265358979f / 180.0f;
const float kRadToDeg = 180.0f / 3.14159265358979f;

// A null on either side counts as no match, so a null member name falls through to the base class
// instead of crashing strcmp.
bool Is(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

// The lengths must agree first, which keeps i inside both strings. The casts to unsigned char
// matter because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Owner and object are stored as names and looked up again at each use, so no pointer is kept that
// a deletion could leave dangling. An empty name or a missing world gives null.
cEntity* FindByName(const std::string& name) {
    cWorld* world = GetWorld();
    return world && !name.empty() ? world->FindEntity(name.c_str()) : nullptr;
}

bool Finite(double v) { return std::isfinite(v); }

// Text members: a null write is refused, like any value of the wrong kind.
bool AccessText(std::string* field, const char** value, bool set) {
    // A read hands out a pointer into the field itself, so it holds only until that member is next
    // written or destroyed.
    if (set) {
        if (!*value)
            return false;
        *field = *value;
    } else {
        *value = field->c_str();
    }
    return true;
}

// The turn is about the origin, so a caller that wants another pivot subtracts it first and adds
// it back, as RotateSmartData does.
V3D TurnAboutY(const V3D& point, float angle) {
    M4D m;
    m.SetRotationY(angle);
    V3D out = point;
    M4DTransformPoint(&out, point, m);
    return out;
}

cObjEntity* AsObjEntity(cEntity* e) { return dynamic_cast<cObjEntity*>(e); }

} // namespace

// Built on first use, so static initialisation order does not matter. A hook may be unset, so test
// it before calling it.
sSmartObjectHooks& SmartObjectHooks() {
    static sSmartObjectHooks hooks{};
    return hooks;
}

float SmartObjectWorldTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// ---- CSmartData ----

bool CSmartData::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "bPicked") ? &bPicked : Is(name, "bLocalRotate") ? &bLocalRotate : nullptr;
    if (!field)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// Whole-number and float members are refused outright, without asking the base class.
bool CSmartData::AccessInt(const char*, int*, bool) { return false; }
bool CSmartData::AccessFloat(const char*, double*, bool) { return false; }

bool CSmartData::AccessString(const char* name, const char** value, bool set) {
    std::string* field = Is(name, "UsableBy")     ? &UsableBy
                         : Is(name, "PickAction") ? &PickAction
                         : Is(name, "AnimSet")    ? &AnimSet
                         : Is(name, "PickNode")   ? &PickNode
                         : Is(name, "PivotNode")  ? &PivotNode
                                                  : nullptr;
    if (!field)
        return cBaseScriptType::AccessString(name, value, set);
    return AccessText(field, value, set);
}

bool CSmartData::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // Scripts see Ang in degrees while the field holds radians: writing 90 stores about 1.5708 and
    // reading gives 90 back. Pos and RotationOffset pass through unscaled, so RotationOffset must
    // already be in the unit that SetAngles takes.
    const bool degrees = Is(name, "Ang");
    V3D* field = Is(name, "Pos") ? &Pos : degrees ? &Ang : Is(name, "RotationOffset") ? &RotationOffset : nullptr;
    if (!field)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    const float k = degrees ? kDegToRad : 1.0f;
    if (set) {
        // All three values are checked before the assignment, so a refused write leaves the old
        // vector whole.
        if (!Finite(*x) || !Finite(*y) || !Finite(*z))
            return false;
        *field = V3D(float(*x) * k, float(*y) * k, float(*z) * k);
    } else {
        const float r = degrees ? kRadToDeg : 1.0f;
        *x = double(field->x * r);
        *y = double(field->y * r);
        *z = double(field->z * r);
    }
    return true;
}

bool CSmartData::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!Is(name, "oSmartObject"))
        return cBaseScriptType::AccessObject(name, value, set);
    if (set)
        return false;
    *value = oSmartObject;
    return true;
}

// The letters give the argument types a method expects, and a null means the name is not handled
// here. A known name with no argument block returns 1 without running anything, and arguments that
// do not match return 0, also without running anything.
int CSmartData::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const char* letters = Is(name, "OnPickedByOwner")    ? ""
                          : Is(name, "SetModelPivotPos") ? "s"
                          : Is(name, "IsOwnerFarEnough") ? "f"
                                                         : nullptr;
    if (!letters)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return 0;
    if (Is(name, "OnPickedByOwner")) {
        PickObject();
        return 0;
    }
    if (Is(name, "SetModelPivotPos")) {
        SetModelPivot();
        return 0;
    }
    float distance = 0.0f;
    in.ReadFloat(&distance);
    // Without an owner the answer stays true. The comparison uses squares to avoid a root: with
    // distance 3 and an owner 5 away, 25 > 9 gives true. An owner at exactly the distance is not
    // far enough.
    bool far = true;
    if (cEntity* owner = FindOwner()) {
        V3D p;
        owner->GetPosition(&p);
        far = (Pos - p).LengthSq() > distance * distance;
    }
    return ScriptPushResults(state, "b", int(far));
}

cEntity* CSmartData::FindOwner() const { return oSmartObject ? oSmartObject->FindOwnerEntity() : nullptr; }

// The owner must be set before this call, otherwise nothing changes and it returns false. Two
// flags are raised because carrying needs both: the object's flag lets CSmartObject::Update call
// UpdatePicked, and bPicked chooses which data then acts.
bool CSmartData::PickObject() {
    cEntity* owner = FindOwner();
    if (!owner)
        return false;
    bPicked = true;
    oSmartObject->SetPicked(true);
    cObjEntity* object = oSmartObject->FindObjectEntity();
    if (object && object->IsTypeHash(EntityType::PxDynamicElement) && SmartObjectHooks().setDynamicElementGroup)
        SmartObjectHooks().setDynamicElementGroup(object, 0);
    // The type hash test is what makes the static_cast valid, so keep the two together.
    if (owner->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(owner)->SetActionSet(AnimSet.c_str());
    return true;
}

void CSmartData::SetModelPivot() {
    if (cObjEntity* object = oSmartObject ? oSmartObject->FindObjectEntity() : nullptr)
        if (object->GetModel().IsLoaded())
            object->GetModel().SetPivotNode(PivotNode.c_str());
}

// Hangs the object on the owner's PickNode, then runs the collider test chosen by sColliderType. A
// missing owner, node or object ends the step early and leaves the object where it was.
void CSmartData::UpdatePicked(float step) {
    (void)step;
    if (!bPicked || !oSmartObject || oSmartObject->IsDropped())
        return;
    cObjEntity* owner = AsObjEntity(FindOwner());
    if (!owner)
        return;
    const int n = owner->GetModel().FindNode(PickNode.c_str());
    if (n < 0)
        return;
    cObjEntity* object = oSmartObject->FindObjectEntity();
    if (!object)
        return;
    CModeloHandle& model = object->GetModel();
    // A missing pivot node does not stop the carrying. It only skips setting the pivot and the
    // local rotation below.
    const int p = model.FindNode(PivotNode.c_str());
    if (p >= 0)
        model.SetPivotNode(PivotNode.c_str());
    M4D M;
    owner->GetModel().GetNodeMatrix(&M, n, nullptr);
    const V3D start = M.GetTranslation();
    object->SetPosition(start);
    // The turned matrix is kept apart from M because the collider's end is still computed from the
    // unturned M further down.
    M4D R = M;
    // Only the pivot node's turn about Y is taken over; its pitch and roll are ignored.
    if (p >= 0 && bLocalRotate) {
        M4D pivot, yaw;
        model.GetNodeMatrix(&pivot, p, nullptr);
        yaw.SetRotationY(pivot.GetEuler().y);
        M4DMultiply(yaw, &R, M);
    }
    object->SetAngles(R.GetEuler() + RotationOffset);
    // With collisions off the remembered end follows the node, so the first triangle after they
    // are switched on does not stretch back to some old place.
    if (!oSmartObject->bEnableCollisions) {
        previousColliderEnd = start;
        return;
    }
    // The collider runs along the node's own Y axis: a length of 80 puts its end where the node's
    // matrix takes the local point (0, 80, 0).
    V3D end = start;
    M4DTransformPoint(&end, V3D(0.0f, oSmartObject->fCollisionLength, 0.0f), M);
    const float radius = oSmartObject->fCollisionRadius;
    const std::string& type = oSmartObject->sColliderType;
    // The type is compared without regard to case, and any other text means no collision test at
    // all.
    if (EqualNoCase(type, "Capsule"))
        TestCapsuleCollision(start, end, radius);
    else if (EqualNoCase(type, "Sphere"))
        TestSphereCollision(start, radius);
    else if (EqualNoCase(type, "Line"))
        TestLineCollision(start, end);
}

void CSmartData::ScenarioHit(const V3D& point) {
    const float now = SmartObjectWorldTime();
    cEntity* owner = FindOwner();
    if (!owner || now - oSmartObject->lastScenarioCollision <= oSmartObject->fTimeBetweenCollisions)
        return;
    oSmartObject->lastScenarioCollision = now;
    if (oSmartObject->OnCollisionWithScenario.empty())
        return;
    // A copy: the handler may rename or drop the object.
    const std::string handler = oSmartObject->OnCollisionWithScenario;
    const std::string ownerName = owner->GetName();
    cPy_Function f;
    if (!f.SetFunc(handler.c_str()))
        return;
    f.PushString(ownerName.c_str());
    // The handler takes seven arguments: the owner's name and then the same point two times over.
    // Script handlers depend on this count and order.
    for (int twice = 0; twice < 2; ++twice) {
        f.PushFloat(point.x);
        f.PushFloat(point.y);
        f.PushFloat(point.z);
    }
    f.Call(true);
}

// The handler gets the owner's name, the hit entity's name and that entity's position, not the
// point of contact. Callers have already checked the owner and the time limit.
void CSmartData::CallEntityHandler(cEntity* owner, cEntity* hit) {
    if (oSmartObject->OnCollisionWithEntity.empty())
        return;
    const std::string handler = oSmartObject->OnCollisionWithEntity;
    V3D p;
    hit->GetPosition(&p);
    cPy_Function f;
    if (!f.SetFunc(handler.c_str()))
        return;
    f.PushString(owner->GetName());
    f.PushString(hit->GetName());
    f.PushFloat(p.x);
    f.PushFloat(p.y);
    f.PushFloat(p.z);
    f.Call(true);
}

// The debug lines outline the triangle used for entities, while the scenery is tested only along
// the present segment, with a sphere of the given radius. The entity test must come last, since it
// overwrites previousColliderEnd, which the lines still need.
void CSmartData::TestCapsuleCollision(const V3D& start, const V3D& end, float radius) {
    if (!FindOwner())
        return;
    DebugLinesBuffer* lines = GetDebugLinesBuffer();
    if (lines) {
        lines->AddLine(start, end, 0x800000);
        lines->AddLine(start, previousColliderEnd, 0x800000);
        lines->AddLine(end, previousColliderEnd, 0x800000);
    }
    V3D hit;
    if (WorldSphereTest(start, end, radius, &hit, 6))
        ScenarioHit(hit);
    TestEntitiesAlongCollider(start, end);
}

// Works like the capsule test, but the scenery is probed with a line that has no thickness.
void CSmartData::TestLineCollision(const V3D& start, const V3D& end) {
    if (DebugLinesBuffer* lines = GetDebugLinesBuffer()) {
        lines->AddLine(start, end, 0x800000);
        lines->AddLine(start, previousColliderEnd, 0x800000);
        lines->AddLine(end, previousColliderEnd, 0x800000);
    }
    V3D hit;
    if (WorldLine3DTest(start, end, &hit, nullptr, 6))
        ScenarioHit(hit);
    TestEntitiesAlongCollider(start, end);
}

// Start and end of the sweep are the same point, so this tests a resting sphere. The scenario
// handler receives the centre, not the contact point.
void CSmartData::TestSphereCollision(const V3D& centre, float radius) {
    V3D hit;
    if (WorldSphereTest(centre, centre, radius, &hit, 6))
        ScenarioHit(centre);
    TestEntitiesInSphere(centre, radius);
}

namespace {

// The entities of the collision grid's cube around a point, collected first
// so that a handler that moves or deletes entities cannot break the walk.
std::vector<std::string> EntitiesAround(const V3D& centre, float half) {
    std::vector<std::string> names;
    cWorld* world = GetWorld();
    // An infinite or NaN size would give a meaningless query box, so it yields an empty list.
    if (!world || !std::isfinite(half))
        return names;
    const V3D h(half, half, half);
    cCollisionGrid& grid = world->GetCollisionGrid();
    // The size is half an edge: 100 covers 100 units to either side of the centre on each axis.
    for (cEntity* e = grid.BeginQuery(centre - h, centre + h); e; e = grid.NextQueryEntity())
        names.push_back(e->GetName());
    // The walk's position is held in the shared grid, so it is cleared here, before any handler
    // gets to run.
    grid.ClearCursor();
    return names;
}

} // namespace

void CSmartData::TestEntitiesAlongCollider(const V3D& start, const V3D& end) {
    cEntity* owner = FindOwner();
    if (!owner)
        return;
    // The triangle spans the collider now and its end at the previous update, approximating the
    // area swept in between. This finds an entity that a fast swing passed over between two
    // updates.
    const V3D triangle[3] = {start, end, previousColliderEnd};
    V3D centre;
    owner->GetPosition(&centre);
    const uint32_t convexHash = EntityTypeHash("PxConvexMeshPhysics");
    std::string lastReported;
    // The search is centred on the owner rather than on the collider, and reaches twice the
    // collider's length to allow for the distance between the two.
    for (const std::string& name : EntitiesAround(centre, 2.0f * oSmartObject->fCollisionLength)) {
        // Both are looked up again on each turn because the handler called for an earlier name may
        // have removed the owner or this entity.
        owner = FindOwner();
        cEntity* e = FindByName(name);
        if (!owner || !e || e == owner)
            continue;
        // Walkers and convex physics bodies can be hit; other entities are skipped. A walker's box
        // comes from its class's body extents, the others use half their bounding box, so lo
        // (0,0,0) and hi (40,100,20) give (20,50,10). Either box is centred on the entity's
        // position.
        const bool walker = e->IsTypeHash(EntityType::WalkChar);
        if (!walker && !e->IsTypeHash(convexHash))
            continue;
        V3D p, half;
        e->GetPosition(&p);
        if (walker) {
            cActCtrl* ctrl = static_cast<cWalkCharEntity*>(e)->GetActCtrl();
            cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
            if (c)
                half = c->bodyExtents;
        } else {
            V3D lo, hi;
            if (e->GetBoundingBox(&lo, &hi))
                half = (hi - lo) * 0.5f;
        }
        if (!TriangleBoxOverlap(p, half, triangle) || name == lastReported)
            continue;
        const float now = SmartObjectWorldTime();
        // Entity hits wait for more than twice the interval: 0.5 means over 1.0 since the last
        // one. Right after a report the difference is 0, so with an interval of 0 or more a pass
        // reports a single entity unless world time moves on meanwhile.
        if (now - oSmartObject->lastEntityCollision <= 2.0f * oSmartObject->fTimeBetweenCollisions)
            continue;
        oSmartObject->lastEntityCollision = now;
        lastReported = name;
        CallEntityHandler(owner, e);
    }
    // Kept for the next update's triangle. This must follow the loop, and it runs even when
    // nothing was hit.
    previousColliderEnd = end;
}

// Unlike the collider walk, this considers walkers only and measures to their position, ignoring
// body size. A walker must be found in the cube around the owner and also lie strictly within the
// radius of the sphere's centre.
void CSmartData::TestEntitiesInSphere(const V3D& centre, float radius) {
    cEntity* owner = FindOwner();
    if (!owner)
        return;
    V3D around;
    owner->GetPosition(&around);
    for (const std::string& name : EntitiesAround(around, radius)) {
        owner = FindOwner();
        cEntity* e = FindByName(name);
        if (!owner || !e || e == owner || !e->IsTypeHash(EntityType::WalkChar))
            continue;
        V3D p;
        e->GetPosition(&p);
        if ((p - centre).LengthSq() >= radius * radius)
            continue;
        const float now = SmartObjectWorldTime();
        if (now - oSmartObject->lastEntityCollision <= 2.0f * oSmartObject->fTimeBetweenCollisions)
            continue;
        oSmartObject->lastEntityCollision = now;
        CallEntityHandler(owner, e);
    }
}

// Tests whether a body of the class named by UsableBy would fit at Pos, first against the world
// and then against entities. An unknown class counts as not colliding.
bool CSmartData::IsPlaceColliding() const {
    cActClass* c = FindActClass(UsableBy.c_str());
    if (!c)
        return false;
    V3D contact;
    // The mask depends on whether the class can fly, so both values need attention when collision
    // masks change.
    if (WorldSphereTest(Pos, Pos, c->Radius, &contact, c->CanFly ? 0x54Au : 0x4FAu))
        return true;
    cWorld* world = GetWorld();
    cEntity* found = nullptr;
    // The entity test uses a cube whose half edge is the radius, so its corners reach further than
    // the sphere above.
    const V3D half(c->Radius, c->Radius, c->Radius);
    return world && world->FindEntitiesInBox(nullptr, 16, Pos, half, &found, true);
}

// ---- CSmartObject ----

CSmartObject::~CSmartObject() {
    // The object owns its data, so pointers obtained from CreateSmartData or GetSmartDataAt end
    // with it.
    for (CSmartData* d : m_data)
        delete d;
}

bool CSmartObject::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "bEnableCollisions") ? &bEnableCollisions : Is(name, "bActivated") ? &bActivated : nullptr;
    if (!field)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

bool CSmartObject::AccessInt(const char* name, int* value, bool set) {
    if (!Is(name, "NumSmartData"))
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        return false;
    *value = GetNumSmartData();
    return true;
}

bool CSmartObject::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "fCollisionRadius")         ? &fCollisionRadius
                   : Is(name, "fCollisionLength")       ? &fCollisionLength
                   : Is(name, "fTimeBetweenCollisions") ? &fTimeBetweenCollisions
                   : Is(name, "fOriginalYOffset")       ? &fOriginalYOffset
                                                        : nullptr;
    if (!field)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set) {
        // A NaN must not get in: compared with a NaN interval, the time tests above would always
        // be false and let each hit through unthrottled.
        if (!Finite(*value))
            return false;
        *field = float(*value);
    } else {
        *value = double(*field);
    }
    return true;
}

bool CSmartObject::AccessString(const char* name, const char** value, bool set) {
    std::string* field = Is(name, "Name")                      ? &Name
                         : Is(name, "RawType")                 ? &RawType
                         : Is(name, "sColliderType")           ? &sColliderType
                         : Is(name, "OnCollisionWithScenario") ? &OnCollisionWithScenario
                         : Is(name, "OnCollisionWithEntity")   ? &OnCollisionWithEntity
                                                               : nullptr;
    if (!field)
        return cBaseScriptType::AccessString(name, value, set);
    return AccessText(field, value, set);
}

bool CSmartObject::AccessVector3(const char*, double*, double*, double*, bool) { return false; }

bool CSmartObject::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    const bool owner = Is(name, "oOwner");
    if (!owner && !Is(name, "oObj"))
        return cBaseScriptType::AccessObject(name, value, set);
    // Reading gives null when the stored name no longer finds an entity, or, for oObj, when it
    // finds one that is not a cObjEntity.
    if (!set) {
        *value = owner ? FindOwnerEntity() : static_cast<cEntity*>(FindObjectEntity());
        return true;
    }
    // Any entity is taken (their script type names differ by class); other objects are refused.
    cEntity* entity = *value ? dynamic_cast<cEntity*>(*value) : nullptr;
    // A null is a valid write and clears the reference; only a non-null object of another kind is
    // refused.
    if (*value && !entity)
        return false;
    if (owner)
        SetOwner(entity);
    else
        SetObjectEntity(entity);
    return true;
}

int CSmartObject::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Each method is paired with its argument letters. A new entry also needs its own branch
    // below, because whatever no branch catches ends in SetOnFloor.
    static const char* const kMethods[][2] = {
        {"CreateSmartData", ""}, {"GetSmartDataAt", "f"}, {"SetModelPivotPos", "s"},
        {"GetSOType", ""},       {"SetRotation", "fff"},  {"SetOnFloor", ""},
    };
    const char* letters = nullptr;
    for (const auto& m : kMethods)
        if (Is(name, m[0]))
            letters = m[1];
    if (!letters)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(letters))
        return 0;
    if (Is(name, "CreateSmartData"))
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(CreateSmartData()));
    if (Is(name, "GetSmartDataAt")) {
        float index = 0.0f;
        in.ReadFloat(&index);
        // The index arrives as a float, so NaN, infinity and negative values are rejected before
        // the conversion. An index without data pushes no result rather than a null object.
        CSmartData* d = std::isfinite(index) && index >= 0.0f ? GetSmartDataAt(ScriptNumberToInt(index)) : nullptr;
        return d ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(d)) : 0;
    }
    if (Is(name, "SetModelPivotPos")) {
        char node[256];
        in.ReadString(node, sizeof(node));
        if (cObjEntity* object = FindObjectEntity())
            if (object->GetModel().IsLoaded())
                object->GetModel().SetPivotNode(node);
        return 0;
    }
    if (Is(name, "GetSOType"))
        return ScriptPushResults(state, "s", GetModelName());
    if (Is(name, "SetRotation")) {
        V3D a;
        in.ReadFloat(&a.x);
        in.ReadFloat(&a.y);
        in.ReadFloat(&a.z);
        if (std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z))
            RotateSmartData(a * kDegToRad);
        return 0;
    }
    SetOnFloor();
    return 0;
}

// The vector stores pointers, so its growth does not move the data and pointers given out earlier
// stay valid.
CSmartData* CSmartObject::CreateSmartData() {
    m_data.push_back(new CSmartData(this));
    return m_data.back();
}

CSmartData* CSmartObject::GetSmartDataAt(int index) const {
    return index >= 0 && index < int(m_data.size()) ? m_data[size_t(index)] : nullptr;
}

// Picks the nearest data whose UsableBy equals the name of the enemy's behaviour exactly, case
// included. Squared distances are enough for ordering, and on a tie the earlier data wins:
// distances 5, 3, 3 choose the second. The result is null for an enemy without AI, behaviour or
// entity.
CSmartData* CSmartObject::FindSmartDataForEnemy(cAIObject* enemy) const {
    cAI* ai = dynamic_cast<cAI*>(enemy);
    cAIBehaviour* behaviour = ai ? ai->GetBehaviour() : nullptr;
    cEntity* entity = ai ? ai->GetEntity() : nullptr;
    if (!behaviour || !entity)
        return nullptr;
    V3D p;
    entity->GetPosition(&p);
    CSmartData* kept = nullptr;
    float best = 0.0f;
    for (CSmartData* d : m_data) {
        if (d->UsableBy != behaviour->GetName())
            continue;
        const float s = (d->Pos - p).LengthSq();
        if (!kept || s < best) {
            kept = d;
            best = s;
        }
    }
    return kept;
}

// Needs m_position to still hold the old place, so the caller stores the new one afterwards. If
// the object goes from x 0 to x 10, data at x 2 ends at x 12.
void CSmartObject::MoveSmartData(const V3D& position) {
    for (CSmartData* d : m_data)
        d->Pos = d->Pos + (position - m_position);
}

// The angles are the new absolute ones in radians. Each offset is first turned back by the old yaw
// and then forward by the new, so going from 30 to 90 degrees swings the data by 60 around the
// object. Changes of pitch and roll are added to Ang but do not move the positions.
void CSmartObject::RotateSmartData(const V3D& angles) {
    for (CSmartData* d : m_data) {
        const V3D r = TurnAboutY(TurnAboutY(d->Pos - m_position, -m_angles.y), angles.y);
        d->Pos = r + m_position;
        d->Ang = d->Ang + (angles - m_angles);
    }
}

// The data's height is left alone, so a level set by SetOnFloor survives.
void CSmartObject::SnapSmartDataToObject() {
    cObjEntity* object = FindObjectEntity();
    if (!object)
        return;
    V3D p;
    object->GetPosition(&p);
    for (CSmartData* d : m_data) {
        d->Pos.x = p.x;
        d->Pos.z = p.z;
    }
}

// Switching off clears the flag of all data, while switching on leaves them untouched, since
// PickObject marks the one in use.
void CSmartObject::SetPicked(bool on) {
    m_picked = on;
    if (!on)
        for (CSmartData* d : m_data)
            d->bPicked = false;
}

// A dropped object accepts no new owner; any attempt clears the name.
void CSmartObject::SetOwner(cEntity* entity) {
    if (m_dropped) {
        oOwner.clear();
        return;
    }
    const sSmartObjectHooks& h = SmartObjectHooks();
    cEntity* present = FindOwnerEntity();
    cWorld* world = GetWorld();
    // The present owner's AI is told to cancel before the name is replaced, while the object still
    // refers to it. This is skipped while the world is clearing or the level resetting, and when a
    // needed hook is unset.
    cAIObject* ai = present ? present->GetAIChar() : nullptr;
    if (ai && !(world && world->IsClearing()) && !(h.levelResetting && h.levelResetting()) && h.isCharSpec &&
        h.isCharSpec(ai) && h.cancelSmartData)
        h.cancelSmartData(ai);
    oOwner = entity ? entity->GetName() : "";
}

void CSmartObject::SetObjectEntity(cEntity* entity) {
    if (!entity) {
        m_object.clear();
        return;
    }
    m_object = entity->GetName();
    // Position and angles are recorded as the baseline from which Update later measures movement.
    // The data themselves are not moved here.
    entity->GetPosition(&m_position);
    if (cObjEntity* o = AsObjEntity(entity))
        m_angles = o->GetAngles();
}

bool CSmartObject::IsAnyDataColliding(V3D* out) const {
    for (CSmartData* d : m_data)
        if (d->IsPlaceColliding()) {
            // The output is optional and stays untouched when nothing collides; otherwise it
            // receives the place of the first colliding data.
            if (out)
                *out = d->Pos;
            return true;
        }
    return false;
}

const char* CSmartObject::GetModelName() {
    if (!m_modelName.empty())
        return m_modelName.c_str();
    cObjEntity* object = FindObjectEntity();
    // Until the model is loaded the answer is RawType, and it is not cached, so a later call can
    // still pick up the real name.
    if (!object || !object->GetModel().IsLoaded())
        return RawType.c_str();
    std::string name = object->GetModel().GetName();
    // Drops the last four characters, taken as a dot and a three-letter extension, so "Table.abc"
    // becomes "table" after lowering. A name of four characters or fewer becomes empty, which does
    // not count as cached and is worked out again next time.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    m_modelName = name;
    return m_modelName.c_str();
}

void CSmartObject::SetOnFloor() {
    for (size_t i = 0; i < m_data.size(); ++i) {
        CSmartData* d = m_data[i];
        V3D hit;
        sWorldLineHit info;
        // The ray looks for a floor up to 5000 units below the data. Data with no floor under it
        // keeps its height.
        if (!WorldLine3DTest(d->Pos, d->Pos - V3D(0.0f, 5000.0f, 0.0f), &hit, &info, 0x40A))
            continue;
        cObjEntity* object = FindObjectEntity();
        cActClass* c = FindActClass(d->UsableBy.c_str());
        if (!object || !c)
            continue;
        const float r = c->GetRootToFloorHeight();
        V3D p;
        object->GetPosition(&p);
        // The object gets the model displacement and its own offset on top of the root height, the
        // data only the root height. With the floor at 100, root height 90, displacement 5 and
        // offset 2, the object stands at 197 and the data at 190. With several data, the last one
        // to get this far decides the object's height.
        p.y = hit.y + r + c->YModelDisp + fOriginalYOffset;
        object->SetPosition(p);
        d->Pos.y = hit.y + r;
        // Recording the new place keeps Update from taking this change for a move by hand and
        // shifting the data a second time.
        m_position = p;
        m_angles = object->GetAngles();
    }
}

void CSmartObject::Update(float step) {
    // By index: a handler may add data while the walk runs.
    for (size_t i = 0; i < m_data.size(); ++i) {
        // The owner is looked up on each turn because a handler run by UpdatePicked may have
        // changed it. With an owner the object is carried; without one, the rest serves the tool
        // mode, where data follow an object being moved.
        if (FindOwnerEntity()) {
            if (m_picked)
                m_data[i]->UpdatePicked(step);
            continue;
        }
        if (ReadIntGvar("ToolMode") != 1)
            continue;
        const int show = ReadIntGvar("CShow");
        cObjEntity* object = (show == 17 || show == 19) ? FindObjectEntity() : nullptr;
        if (!object)
            continue;
        V3D p;
        object->GetPosition(&p);
        // The comparison is exact, so the slightest move counts. MoveSmartData shifts all data at
        // once, so the new position has to be stored immediately or the next turn of this loop
        // would shift them again.
        if (p.x != m_position.x || p.y != m_position.y || p.z != m_position.z) {
            MoveSmartData(p);
            m_position = p;
        }
        const V3D a = object->GetAngles();
        // This comes after the move because RotateSmartData turns about m_position, which must
        // already be the present place. Storing the angles keeps the next turn from rotating
        // again.
        if (a.x != m_angles.x || a.y != m_angles.y || a.z != m_angles.z) {
            RotateSmartData(a);
            m_angles = a;
            m_position = p;
        }
    }
}

cEntity* CSmartObject::FindOwnerEntity() const { return FindByName(oOwner); }

cObjEntity* CSmartObject::FindObjectEntity() const { return AsObjEntity(FindByName(m_object)); }
