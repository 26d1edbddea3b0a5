// The ragdoll containers (see RagdollContainer.h): piece references, the
// follow of the animated model, the hand-over blend, the stretched-joint
// watch, the owner following the bodies, and the script members.
#include "PhysX/RagdollContainer.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Quaternion.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/ClothEntity.h"
#include "PhysX/DynamicElement.h"
#include "PhysX/RigidBody.h"
#include "World/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Keeps a character's physics pieces and its model in step, in one direction or the other. Pieces
// sit behind entity references that can turn null, and the owner's controller holds a mirror list
// of them. While the animation leads, the plain container places its bodies from the model's nodes
// at a limited rate; once animHeldByRagdoll is set, it writes the nodes from the bodies and moves
// the owner along. The dynamic kind follows the model only. The owner has to be set before pieces
// are added, because the mirror list is filled only when an owner is known.
cIGvar RCUpdateRagdollFromModelAccurate("RCUpdateRagdollFromModel_Accurate", 0, 0, "Ragdoll container Update Accurate");

const uint32_t kWalkCharHash = 0x37FE8AEC;

bool Is(const char* a, const char* b) {
    return a && !std::strcmp(a, b);
}

// Without a world the delta is zero, so the follow and stretch timers simply stand still.
float WorldDelta() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetDelta() : 0.0f;
}
float WorldNow() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

M4D PoseMatrix(const V3D& angles, const V3D& position) {
    M4D m;
    m.SetPositionAndEuler(position, angles);
    return m;
}

cEntity* MakePlain(const char* name, float x, float y, float z) {
    return new cPxRagdollContainer(name, x, y, z);
}
cEntity* MakeDynamic(const char* name, float x, float y, float z) {
    return new cPxDynamicRagdollContainer(name, x, y, z);
}

} // namespace

void RegisterRagdollContainerClasses() {
    cWorld::RegisterEntityClass(EntityType::PxRagdollContainer, &MakePlain);
    cWorld::RegisterEntityClass(EntityType::PxDynamicRagdollContainer, &MakeDynamic);
}

// ---------------------------------------------------------------- shared

cPxRagdollBase::cPxRagdollBase(const char* name, float x, float y, float z) : cObjEntity(name, x, y, z) {}

cPxRagdollBase::~cPxRagdollBase() {
    DeletePieces();
}

// The old entity reference is dropped first, so a null entity leaves the container without one.
// m_dynamic selects which of the controller's two ragdoll views receives the entity, so it has to
// be right before this call.
void cPxRagdollBase::SetOwner(cActCtrl* owner, cEntity* ownerEntity) {
    m_owner = owner;
    m_ownerEntity.Reset();
    if (ownerEntity)
        ownerEntity->AttachRef(&m_ownerEntity);
    if (owner) {
        cRagdollContainer& view = m_dynamic ? owner->dynamicRagdoll : owner->ragdoll;
        view.owner = ownerEntity;
    }
}

cActClass* cPxRagdollBase::GetOwnerActClass() const {
    return m_owner ? m_owner->GetActClass() : nullptr;
}

// The range is tested before the cast to size_t, where -1 would wrap to a huge index. Null means
// either a bad index or a piece that is gone.
cEntity* cPxRagdollBase::GetPiece(int i) const {
    return i >= 0 && i < GetPieceCount() ? m_pieces[size_t(i)]->Get() : nullptr;
}

// One query is remembered at a time. Any other number misses and leaves *result as it was.
bool cPxRagdollBase::GetRayCache(int query, bool* result) const {
    if (query != m_rayQuery)
        return false;
    *result = m_rayResult;
    return true;
}

void cPxRagdollBase::AddPiece(cEntity* piece) {
    // Each reference has its own heap block because AttachRef is given its address, which must not
    // move when the vector grows.
    m_pieces.push_back(std::make_unique<EntityRef>());
    piece->AttachRef(m_pieces.back().get());
    if (m_owner)
        (m_dynamic ? m_owner->dynamicRagdoll : m_owner->ragdoll).parts.push_back(piece);
}

// Edits the mirror list and leaves m_pieces alone. The emptied reference keeps its place, so later
// pieces keep their index and with it their ragdoll slot.
void cPxRagdollBase::ForgetPiece(cEntity* piece) {
    if (!m_owner)
        return;
    auto& parts = (m_dynamic ? m_owner->dynamicRagdoll : m_owner->ragdoll).parts;
    parts.erase(std::remove(parts.begin(), parts.end(), piece), parts.end());
}

// Runs from Delete and again from the destructor; the second run finds an empty vector and does
// nothing.
void cPxRagdollBase::DeletePieces() {
    if (m_owner)
        (m_dynamic ? m_owner->dynamicRagdoll : m_owner->ragdoll).parts.clear();
    for (auto& ref : m_pieces)
        if (cEntity* piece = ref->Get()) {
            // The link back to this container is cut before the piece is deleted, so the piece
            // does not point at a container that is itself going away. The type test is needed
            // because the two kinds store that link through different calls.
            if (piece->IsTypeHash(EntityType::PxBodyPhysics))
                static_cast<cPxBodyPhysics*>(piece)->SetRagdoll(nullptr);
            else if (piece->IsTypeHash(EntityType::PxDynamicElement))
                static_cast<cPxDynamicElement*>(piece)->SetRagdollPart(nullptr);
            piece->Delete();
        }
    m_pieces.clear();
}

bool cPxRagdollBase::Delete() {
    DeletePieces();
    return cObjEntity::Delete();
}

// Adds dt and reports whether a follow is due. The interval comes from the owner's class, shorter
// or longer depending on whether the model was rendered, or is 0.1 without a class. With 0.1 and
// 0.25 accumulated the call is due and leaves 0.15, so the next call is due as well; 1.2 is due
// once and drops to 0.
bool cPxRagdollBase::FollowDue(float dt) {
    const cActClass* c = GetOwnerActClass();
    CModeloHandle* model = GetOwnerEntity() ? GetOwnerEntity()->GetModelHandle() : nullptr;
    float interval = 0.1f;
    if (c)
        interval = model && model->WasRendered() ? c->RCVisibleSlotTime : c->RCHiddenSlotTime;
    m_followAccumulator += dt;
    if (m_followAccumulator < interval && RCUpdateRagdollFromModelAccurate.GetValue() == 0)
        return false;
    // a long pause starts over rather than catching up
    if (m_followAccumulator >= 1.0f)
        m_followAccumulator = 0.0f;
    else
        m_followAccumulator -= interval;
    return true;
}

void cPxRagdollBase::UnionBounds() {
    bool first = true;
    for (auto& ref : m_pieces) {
        cEntity* piece = ref->Get();
        if (!piece)
            continue;
        V3D lo, hi;
        if (piece->IsTypeHash(EntityType::PxBodyPhysics))
            static_cast<cPxBodyPhysics*>(piece)->GetWorldBounds(&lo, &hi);
        else if (piece->IsTypeHash(EntityType::PxDynamicElement))
            static_cast<cPxDynamicElement*>(piece)->GetWorldBounds(&lo, &hi);
        else
            continue;
        // The first measurable piece replaces the old box and later ones widen it: y ranges 0..50
        // and 40..90 give 0..90. If no piece can be measured, the previous box stays.
        if (first) {
            m_boundsMin = lo, m_boundsMax = hi;
            first = false;
            continue;
        }
        m_boundsMin = V3D(std::min(m_boundsMin.x, lo.x), std::min(m_boundsMin.y, lo.y), std::min(m_boundsMin.z, lo.z));
        m_boundsMax = V3D(std::max(m_boundsMax.x, hi.x), std::max(m_boundsMax.y, hi.y), std::max(m_boundsMax.z, hi.z));
    }
}

// Shifts the pieces by the container's own displacement, so their arrangement is kept. Moving from
// x 0 to x 10 takes a piece at x 3 to x 13. The old position has to be read before the base call
// overwrites it.
void cPxRagdollBase::SetPosition(const V3D& position) {
    V3D old;
    GetPosition(&old);
    const V3D offset = position - old;
    for (auto& ref : m_pieces)
        if (cEntity* piece = ref->Get()) {
            V3D at;
            piece->GetPosition(&at);
            piece->SetPosition(at + offset);
        }
    cObjEntity::SetPosition(position);
}

void cPxRagdollBase::SetActive(bool active) {
    // Pieces are switched only on a real change, so one that was switched on its own is not
    // overridden by a repeated call. The comparison needs the old state and therefore comes before
    // the base call.
    if (active != IsActive() && !IsQueuedForDeletion() && m_owner)
        for (auto& ref : m_pieces)
            if (cEntity* piece = ref->Get())
                piece->SetActive(active);
    cObjEntity::SetActive(active);
}

void cPxRagdollBase::DebugRender() {
    UnionBounds();
    DebugDrawBox(m_boundsMin, m_boundsMax, 0x8000);
}

// ---------------------------------------------------------------- plain container

cPxRagdollContainer::cPxRagdollContainer(const char* name, float x, float y, float z) : cPxRagdollBase(name, x, y, z) {}

// Delete has already emptied the cloth list in the usual case; this covers a container destroyed
// without it. The base destructor removes the bodies afterwards.
cPxRagdollContainer::~cPxRagdollContainer() {
    for (auto& ref : m_cloths)
        if (cEntity* cloth = ref->Get())
            cloth->Delete();
    m_cloths.clear();
    m_sound.Stop();
}

bool cPxRagdollContainer::IsTypeName(const char* typeName) const {
    return Is(typeName, "PxRagdollContainer") || cObjEntity::IsTypeName(typeName);
}

bool cPxRagdollContainer::Delete() {
    for (auto& ref : m_cloths)
        if (cEntity* cloth = ref->Get())
            cloth->Delete();
    m_cloths.clear();
    // GetBody limits its index by this count, so it is reset together with the pieces that the
    // base call removes.
    m_bodyCount = 0;
    return cPxRagdollBase::Delete();
}

// The order of calls matters: the third body added gets index 2 and is matched with the model's
// ragdoll slot 2. A refused body is neither referenced nor deleted here, so it remains the
// caller's concern.
bool cPxRagdollContainer::AddBody(cPxBodyPhysics* body) {
    if (!body)
        return false;
    if (m_bodyCount >= kMaxBodies) {
        DebugPrintf("WARNING : '%s': ragdoll body '%s' refused, the container holds %d bodies\n", GetName(),
                    body->GetName(), int(kMaxBodies));
        return false;
    }
    AddPiece(body);
    ++m_bodyCount;
    body->SetRagdoll(this);
    return true;
}

// Cloths have a list of their own, so they take no ragdoll slot, do not count towards the body
// limit and do not widen the bounds.
void cPxRagdollContainer::AddCloth(cEntity* cloth) {
    if (!cloth)
        return;
    m_cloths.push_back(std::make_unique<EntityRef>());
    cloth->AttachRef(m_cloths.back().get());
}

cPxBodyPhysics* cPxRagdollContainer::GetBody(int i) const {
    if (i < 0 || i >= m_bodyCount)
        return nullptr;
    // The cast holds because AddBody is the one place in this class that adds pieces, so every
    // index below the count was filled with a body.
    return static_cast<cPxBodyPhysics*>(GetPiece(i));
}

cEntity* cPxRagdollContainer::GetCloth(int i) const {
    return i >= 0 && i < GetClothCount() ? m_cloths[size_t(i)]->Get() : nullptr;
}

void cPxRagdollContainer::SetSleepTimeAll(float time) {
    for (int i = 0; i < m_bodyCount; ++i)
        if (cPxBodyPhysics* b = GetBody(i))
            b->SetSleepTime(time);
}

void cPxRagdollContainer::SetDampingAll(float value) {
    for (int i = 0; i < m_bodyCount; ++i)
        if (cPxBodyPhysics* b = GetBody(i))
            b->SetDamping(value);
}

cPxBodyPhysics* cPxRagdollContainer::GetNearestBody(const V3D& point) const {
    cPxBodyPhysics* nearest = nullptr;
    float best = 3.4028235e38f;
    for (int i = 0; i < m_bodyCount; ++i) {
        cPxBodyPhysics* b = GetBody(i);
        if (!b)
            continue;
        V3D at;
        b->GetPosition(&at);
        // Squared distances sort the same way as real ones, so no root is needed; an offset of (3,
        // 4, 0) counts as 25.
        const float d = (at - point).LengthSq();
        if (d < best) {
            best = d;
            nearest = b;
        }
    }
    return nearest;
}

void cPxRagdollContainer::UpdateBodiesFromModel() {
    cEntity* owner = GetOwnerEntity();
    CModeloHandle* model = owner ? owner->GetModelHandle() : nullptr;
    // The node matrices have to be computed before they are read below. If that fails, the bodies
    // keep their last pose.
    if (!model || !model->ComputeRagdollNodeMatrices())
        return;
    for (int i = 0; i < m_bodyCount; ++i) {
        cPxBodyPhysics* b = GetBody(i);
        const M4D* node = model->GetRagdollNodeMatrix(i);
        if (!b || !node)
            continue;
        M4D m;
        // The result is the middle argument: body pose = node offset * node. UpdateNodeFromBody
        // undoes this product with the inverse offset, so the two have to change together.
        M4DMultiply(b->GetNodeOffset(), &m, *node);
        b->SetAngles(m.GetEuler());
        b->SetPosition(m.GetTranslation());
    }
}

// Turns a body's pose into the matrix of node i, after testing its first joint for overstretch. A
// body that drives no node leaves the matrix alone and returns false.
bool cPxRagdollContainer::UpdateNodeFromBody(cPxBodyPhysics* body, CModeloHandle& model, int i, float blend) {
    if (!body || !body->DrivesNode())
        return false;
    if (m_checkDegenerated && body->GetJointCount() > 0) {
        cEntity* parent = body->GetJointedEntity(0);
        const bool parentSkips = parent && parent->IsTypeHash(EntityType::PxBodyPhysics) &&
                                 static_cast<cPxBodyPhysics*>(parent)->SkipsStretchTest();
        // The test is skipped only if both ends opt out. A parent that is not a rigid body never
        // counts as opting out, and without a parent there is nothing to measure against.
        if (parent && !(parentSkips && body->SkipsStretchTest())) {
            V3D at;
            body->GetPosition(&at);
            // The distance is squared, so the limit is in squared units too: a limit of 100 is
            // exceeded beyond 10 units.
            if ((at - body->GetJointAnchor(0)).LengthSq() > body->GetMaxJointStretch()) {
                if (body->AddDegenerateTime(WorldDelta())) {
                    cEntity* owner = GetOwnerEntity();
                    const char* name = owner ? owner->GetName() : "";
                    DebugPrintf("Eliminando posible ragdoll degenerado: %s\n", name);
                    // Switched off before the script call, so the removal is not requested again
                    // for another body or in a later frame.
                    m_checkDegenerated = false;
                    cPy_Function remove;
                    if (remove.SetFunc("Weapons.RemoveCharacter")) {
                        remove.PushString(name);
                        remove.PushFloat(0.0f);
                        remove.Call(true);
                    }
                    return true;
                }
            } else {
                // One frame within the limit clears the time, so only an unbroken stretch adds up
                // to a removal.
                body->ResetDegenerateTime();
            }
        }
    }
    M4D world = PoseMatrix(body->GetModelAngles(), body->GetModelPosition());
    M4D inverseOffset, node;
    // An offset that cannot be inverted is treated as none, and the node then takes the body's
    // pose directly.
    if (!M4DInverseAffine(&inverseOffset, body->GetNodeOffset()))
        inverseOffset.SetIdentity();
    M4DMultiply(inverseOffset, &node, world);
    const M4D* animated = model.GetRagdollNodeMatrix(i);
    // The mix runs from the animated matrix at 0 to the body's at 1. With a full blend, or no
    // animated matrix to start from, the body's pose is written unmixed.
    if (blend < 1.0f && animated) {
        M4D mixed;
        M4DInterpolate(&mixed, *animated, node, blend);
        model.SetRagdollNodeMatrix(i, mixed);
    } else {
        model.SetRagdollNodeMatrix(i, node);
    }
    return false;
}

void cPxRagdollContainer::UpdateBounds() {
    UnionBounds();
}

void cPxRagdollContainer::PlayRagdollSound() {
    const cActClass* c = GetOwnerActClass();
    if (!c || !c->RagDollSound.c_str() || !*c->RagDollSound.c_str())
        return;
    // The emitter is overwritten on the next line, so the old sound is stopped while it can still
    // be reached.
    m_sound.Stop();
    m_sound = sSoundEmitter();
    char key[SOUND_KEY_SIZE];
    CSoundSys::GetSoundKeyOf(c->RagDollSound.c_str(), key, sizeof(key));
    m_sound.SetSound(key);
    m_sound.params.spatial = 1.0f;
    // The sound starts at the middle of the box as last computed, so the bounds should be current
    // when this is called.
    m_sound.params.position = (m_boundsMin + m_boundsMax) * 0.5f;
    m_sound.Play();
}

void cPxRagdollContainer::AttachClothsToCollidingShapes() {
    for (auto& ref : m_cloths)
        if (cEntity* e = ref->Get())
            if (e->IsTypeHash(EntityType::PxCloth))
                static_cast<cPxCloth*>(e)->AttachToCollidingShapes();
}

void cPxRagdollContainer::DetachClothsFromBodies() {
    for (auto& ref : m_cloths)
        if (cEntity* e = ref->Get())
            if (e->IsTypeHash(EntityType::PxCloth))
                for (int i = 0; i < m_bodyCount; ++i)
                    static_cast<cPxCloth*>(e)->DetachFromBody(GetBody(i));
}

// Does nothing beyond the base update unless the owner exists and is active. The branch on
// animHeldByRagdoll decides whether the model places the bodies or the bodies place the nodes and
// the owner.
void cPxRagdollContainer::Update() {
    cObjEntity::Update();
    cEntity* owner = GetOwnerEntity();
    if (IsQueuedForDeletion() || !m_owner || !owner || !owner->IsActive())
        return;
    CModeloHandle* model = owner->GetModelHandle();
    if (!m_owner->animHeldByRagdoll) {
        if (FollowDue(WorldDelta()))
            UpdateBodiesFromModel();
        // The bounds are refreshed even when no follow was due, because the bodies may have been
        // moved by other means.
        UpdateBounds();
        return;
    }
    // Reaches 1 a tenth of a second after the take-over: taken over at 12.00, the blend at 12.05
    // is 0.5.
    const float blend = std::min(1.0f, (WorldNow() - m_takeOverTime) * 10.0f);
    if (model) {
        model->SetRagdollBlend(blend);
        // Refreshes the animated matrices, which the loop below uses as the starting side of the
        // mix.
        model->ComputeRagdollNodeMatrices();
    }
    bool anyAwake = false;
    for (int i = 0; i < m_bodyCount; ++i) {
        cPxBodyPhysics* b = GetBody(i);
        if (!b)
            continue;
        const bool sleeping = b->IsSleeping();
        anyAwake = anyAwake || !sleeping;
        // A sleeping body is skipped only if the previous frame had already reached a full blend.
        // With blends of 0.8 and then 1.0, the second frame still writes its node, so a body that
        // falls asleep early does not leave the node half mixed.
        if (sleeping && m_previousBlend >= 1.0f)
            continue;
        // True means the script was asked to remove the character, so nothing of the owner or the
        // container is touched after it.
        if (model && UpdateNodeFromBody(b, *model, i, blend))
            return;
    }
    m_previousBlend = blend;
    UpdateBounds();
    V3D follow = (m_boundsMin + m_boundsMax) * 0.5f;
    // The owner sits at the middle of the box, but this type takes the top: with y from 0 to 180
    // it gets 180 instead of 90.
    if (owner->IsTypeHash(kWalkCharHash))
        follow.y = m_boundsMax.y;
    owner->SetPosition(follow);
    double x = follow.x, y = follow.y, z = follow.z;
    // MovePos gets the same point as the position, so the two do not drift apart while the bodies
    // lead.
    owner->AccessVector3("MovePos", &x, &y, &z, true);
    // The sound is muted rather than stopped while all bodies sleep, so it can be heard again as
    // soon as one wakes.
    m_sound.params.volume = anyAwake ? 1.0f : 0.0f;
    m_sound.params.position = follow;
    m_sound.Update();
}

// numBodies can only be read here; an attempt to set it goes on to the base class.
bool cPxRagdollContainer::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "numBodies") && !set) {
        *value = m_bodyCount;
        return true;
    }
    if (Is(name, "checkDegenerated")) {
        if (set)
            m_checkDegenerated = *value != 0;
        else
            *value = m_checkDegenerated ? 1 : 0;
        return true;
    }
    return cObjEntity::AccessInt(name, value, set);
}

bool cPxRagdollContainer::AccessFloat(const char* name, double* value, bool set) {
    // Damping can only be written, since each body has its own value. A read goes on to the base
    // class.
    if (Is(name, "Damping") && set) {
        SetDampingAll(float(*value));
        return true;
    }
    return cObjEntity::AccessFloat(name, value, set);
}

int cPxRagdollContainer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"GetNearestBody", "GetBody", "DisableBodyCollision",
                                           "DisableKinematicCollision"};
    // A call without arguments asks whether the method exists, so a method handled below needs its
    // name in kMethods too.
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cObjEntity::CallFunction(name, args, state);
    }
    cScriptArgs in(args);
    if (Is(name, "GetNearestBody") && in.Match("fff")) {
        float x = 0, y = 0, z = 0;
        in.ReadFloat(&x), in.ReadFloat(&y), in.ReadFloat(&z);
        cPxBodyPhysics* b = GetNearestBody(V3D(x, y, z));
        return b ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(b)) : 0;
    }
    if (Is(name, "GetBody") && in.Match("f")) {
        float f = 0;
        in.ReadFloat(&f);
        // Converting a NaN or an out-of-range float to int is undefined in C++, so both are turned
        // away first. The limit is the largest float below 2 to the power 31.
        if (!std::isfinite(f) || std::fabs(f) > 2147483520.0f)
            return 0;
        // The fraction is cut and the low eight bits are kept: 2.9 and 258 both give 2, while -1
        // gives 255, which lies past the 48 bodies and yields no result.
        const int i = int(uint8_t(int(f)));
        cPxBodyPhysics* b = GetBody(i);
        return b ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(b)) : 0;
    }
    const bool collision = Is(name, "DisableBodyCollision");
    if ((collision || Is(name, "DisableKinematicCollision")) && in.Match("s")) {
        char prefix[256];
        in.ReadString(prefix, sizeof(prefix));
        // Names are compared by their beginning and with case, so "Arm" finds "ArmLeft" but not
        // "LeftArm". The first match in body order is changed and ends the search.
        const size_t n = std::strlen(prefix);
        for (int i = 0; i < m_bodyCount; ++i) {
            cPxBodyPhysics* b = GetBody(i);
            if (!b || std::strncmp(b->GetName(), prefix, n) != 0)
                continue;
            if (collision)
                b->SetCollisionEnabled(false);
            else
                b->SetKinematicContactsEnabled(false);
            return ScriptPushResults(state, "i", 1);
        }
        return 0;
    }
    return cObjEntity::CallFunction(name, args, state);
}

// ---------------------------------------------------------------- dynamic container

cPxDynamicRagdollContainer::cPxDynamicRagdollContainer(const char* name, float x, float y, float z)
    : cPxRagdollBase(name, x, y, z) {
    // Directs the shared base code to the controller's dynamicRagdoll view, so it has to be set
    // before an owner or a part is added.
    m_dynamic = true;
}

bool cPxDynamicRagdollContainer::IsTypeName(const char* typeName) const {
    return Is(typeName, "PxDynamicRagdollContainer") || cObjEntity::IsTypeName(typeName);
}

void cPxDynamicRagdollContainer::AddPart(cPxDynamicElement* part) {
    if (!part)
        return;
    AddPiece(part);
    part->SetRagdollPart(this);
    // The slots are copied from the owner at this moment, to the part and the container alike. A
    // part added before the owner is set misses them, and later changes to the owner's slots are
    // not carried over here.
    if (cEntity* owner = GetOwnerEntity())
        if (owner->IsTypeHash(EntityType::Obj)) {
            const cSlotController& slots = static_cast<cObjEntity*>(owner)->GetSlotController();
            part->GetSlotController().CopyFrom(slots);
            GetSlotController().CopyFrom(slots);
        }
}

cPxDynamicElement* cPxDynamicRagdollContainer::GetPart(int i) const {
    return static_cast<cPxDynamicElement*>(GetPiece(i));
}

void cPxDynamicRagdollContainer::SetCollidingAll(bool on) {
    m_colliding = on;
    for (int i = 0; i < GetPartCount(); ++i)
        if (cPxDynamicElement* p = GetPart(i))
            p->SetCollisionGroup(on ? kDynamicElementGroup : 0);
}

// Finds the part by the model's node index, which need not equal its place in the list. One part
// is changed at most, and m_colliding keeps the last setting given to the whole set. An unknown
// node or a missing model gives false.
bool cPxDynamicRagdollContainer::SetCollidingByNode(const char* node, bool on) {
    cEntity* owner = GetOwnerEntity();
    CModeloHandle* model = owner ? owner->GetModelHandle() : nullptr;
    const int index = model && node ? model->FindNode(node) : -1;
    if (index < 0)
        return false;
    for (int i = 0; i < GetPartCount(); ++i)
        if (cPxDynamicElement* p = GetPart(i))
            if (p->GetNodeIndex() == index) {
                p->SetCollisionGroup(on ? kDynamicElementGroup : 0);
                return true;
            }
    return false;
}

void cPxDynamicRagdollContainer::SetAllPartsActive(bool on) {
    for (int i = 0; i < GetPartCount(); ++i)
        if (cPxDynamicElement* p = GetPart(i))
            p->SetActive(on);
}

bool cPxDynamicRagdollContainer::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bColliding")) {
        if (set)
            SetCollidingAll(*value);
        else
            *value = m_colliding;
        return true;
    }
    if (Is(name, "bDoUpdateRagDoll")) {
        if (set)
            updateFromModel = *value;
        else
            *value = updateFromModel;
        return true;
    }
    return cObjEntity::AccessBool(name, value, set);
}

int cPxDynamicRagdollContainer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // As in the plain container, null arguments only ask whether the method is known.
    if (!args) {
        if (Is(name, "SetColliding") || Is(name, "SetAllPartsActive"))
            return 1;
        return cObjEntity::CallFunction(name, args, state);
    }
    cScriptArgs in(args);
    if (Is(name, "SetColliding") && in.Match("si")) {
        char node[256];
        int on = 0;
        in.ReadString(node, sizeof(node));
        in.ReadInt(&on);
        return ScriptPushResults(state, "b", SetCollidingByNode(node, on != 0));
    }
    if (Is(name, "SetAllPartsActive") && in.Match("i")) {
        int on = 0;
        in.ReadInt(&on);
        SetAllPartsActive(on != 0);
        return 0;
    }
    return cObjEntity::CallFunction(name, args, state);
}

void cPxDynamicRagdollContainer::Update() {
    cObjEntity::Update();
    cEntity* owner = GetOwnerEntity();
    // With updateFromModel off, the parts and the bounds both stay as they are.
    if (IsQueuedForDeletion() || !m_owner || !owner || !owner->IsActive() || !updateFromModel)
        return;
    if (FollowDue(WorldDelta())) {
        CModeloHandle* model = owner->GetModelHandle();
        if (model && model->ComputeRagdollNodeMatrices()) {
            for (int i = 0; i < GetPartCount(); ++i) {
                cPxDynamicElement* p = GetPart(i);
                const M4D* node = model->GetRagdollNodeMatrix(i);
                // A part that is gone or a slot without a matrix is passed over without shifting
                // the others, because i indexes parts and slots alike.
                if (!p || !node)
                    continue;
                M4D m;
                M4DMultiply(p->GetNodeOffset(), &m, *node);
                p->SetAngles(m.GetEuler());
                p->SetPosition(m.GetTranslation());
                p->SetIntensiveProcess(true);
                SetIntensiveProcess(true);
                owner->SetIntensiveProcess(true);
            }
        }
    }
    // Runs even when no follow was due, since parts can also be moved through SetPosition.
    UnionBounds();
}
