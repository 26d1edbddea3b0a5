/*
 * Helpers that ambient creature AIs call for entity set-up, looking round the creature, testing
 * floor points, changing state and turning velocity into angles. The scare scan is the part that
 * keeps state between calls: file-level variables carry the ignored behaviour name into a native
 * callback and the found entity back out. Point searches go through CreatureWalkableCandidate,
 * which drops a candidate to the floor and then tests the walk to it. CreatureUpdateMotion is
 * meant to run after a control has settled its velocity, since heading and angles are derived from
 * that.
 */
#include "AI/Specific/AICreature.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIChar.h"
#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "AI/Specific/AICharSpec.h"
#include "Actions/ActClass.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Global/Math/VectorInline.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The scan's result and the behaviour it ignores: one scan runs at a time.
cEntity* g_scanFound = nullptr;
// Borrowed from the caller, not copied: CreatureScareScan sets it before each query, and the
// callback reads it only during that query.
const char* g_scanOwnBehaviour = "";

// Gets the entity by name, so it is looked up in the world again and may turn out to be gone. A
// match replaces an earlier one.
void ScareScanCallback(cAbstractFile* args) {
    char name[128];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return;
    cAI* ai = dynamic_cast<cAI*>(e->GetAIChar());
    if (!ai || !ai->IsEnabled())
        return;
    const cAIBehaviour* behaviour = ai->GetBehaviour();
    // strcmp gives 0 for equal names, so creatures sharing the ignored behaviour do not scare each
    // other; the scanning creature drops out the same way when its own behaviour name is passed.
    if (!behaviour || !std::strcmp(behaviour->GetName(), g_scanOwnBehaviour))
        return;
    g_scanFound = e;
}

} // namespace

void CreatureSetUp(cEntity* entity, const sCreatureSetUp& setUp) {
    if (!entity)
        return;
    // Ambient creatures stand with the friends, outside the enemies' group:
    // a crow in the air is no fight for the music.
    entity->SetGroupIndex(2);
    if (entity->IsTypeHash(EntityType::WithLife)) {
        cWithLifeEntity* w = static_cast<cWithLifeEntity*>(entity);
        if (setUp.team2)
            w->GetArrowIndicator().TgType = kCreatureTeam;
        if (setUp.lifeProtection)
            w->SetInvulnerable(true);
    }
    // FLT_MAX makes the ghost time endless in practice.
    if (setUp.endlessGhost && entity->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(entity)->SetGhostTime(FLT_MAX);
    if (setUp.ignoreCollision) {
        // AccessBool takes a pointer for reading and writing alike, hence the local; the last
        // argument selects writing.
        bool on = true;
        entity->AccessBool("bIgnoreCollision", &on, true);
    }
}

// The mask keeps 15 bits, 0 to 32767, so both 0 and 1 can come out; a draw of 16384 gives about
// 0.50002.
float CreatureRand01() {
    return float(Rand() & 0x7FFF) / 32767.0f;
}

float CreatureGameTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// Compares squares to spare a root, so the sign of distance has no effect.
bool CreaturePlayerWithin(const cEntity* entity, float distance) {
    const cEntity* player = cAICharSpec::GetPlayerEntity();
    return player && entity &&
           CreatureDistanceSq(CreaturePosition(player), CreaturePosition(entity)) < distance * distance;
}

// Clears the last result first, so an early return or an empty sphere cannot hand back an old
// entity. The result is read straight after the query, which relies on the callback having run by
// then.
cEntity* CreatureScareScan(const cEntity* entity, const char* ownBehaviour) {
    g_scanFound = nullptr;
    cWorld* world = GetWorld();
    if (!world || !entity)
        return nullptr;
    // A level reset empties every handle: the callback is set again on each scan.
    static cPy_Function* handle = new cPy_Function;
    handle->SetNative(&ScareScanCallback);
    g_scanOwnBehaviour = ownBehaviour ? ownBehaviour : "";
    world->CallForEntitiesInSphere(16, CreaturePosition(entity), 200.0f, handle, true, 1);
    return g_scanFound;
}

float CreatureFloorHeight(const cEntity* entity) {
    return entity && entity->IsTypeHash(EntityType::WalkChar)
               ? static_cast<const cWalkCharEntity*>(entity)->GetFloorDist()
               : 0.0f;
}

// For an entity that is not a walking character, the name, both heights and the probe radius keep
// their defaults.
PathQueryParams CreatureWalkTest(const cEntity* entity) {
    PathQueryParams t;
    t.radius = entity ? AIEntitySize(entity) : 0.0f;
    t.mask = int32_t(AIEntityMoveMask(entity));
    if (entity && entity->IsTypeHash(EntityType::WalkChar)) {
        const cWalkCharEntity* w = static_cast<const cWalkCharEntity*>(entity);
        t.name = CName(w->GetActClassName());
        t.rootHeight = w->GetBodyHeight();
        t.sphereHeight = w->GetBodyHeight();
        if (const cActClass* c = w->GetActClass())
            t.probeRadius = c->SRadius;
    }
    return t;
}

// The floor point is written even when the walk test fails, so a caller must go by the return
// value before using it.
bool CreatureWalkableCandidate(const cEntity* entity, const V3D& candidate, V3D* floor) {
    V3D at = candidate;
    // At the height the creature's own position would have there, so that the
    // rat's height comparison holds on level floor.
    AIProbeFloorForEntity(entity, candidate, &at, CreatureFloorHeight(entity), 5000.0f);
    if (floor)
        *floor = at;
    return CNodesWorld2D::CanWalkBetween(CreaturePosition(entity), at, CreatureWalkTest(entity), nullptr);
}

// With count 31 the angles span 30 steps of 0.2, 6.0 rad, nearly a full circle: tries 1 to 9 lie
// 800 out, 10 to 19 lie 700 out, 20 to 29 lie 600 out. Count should stay below 80, where the
// distance reaches 0. The creature's present distance from the scare point is not compared, so the
// result may lie nearer to it than the creature stands.
V3D CreatureFarthestFloorPoint(const cEntity* entity, const V3D& scarePoint, int count) {
    const V3D position = CreaturePosition(entity);
    V3D best = position;
    float bestSq = 0.0f;
    float a = CreatureRand01() * 6.28f;
    float d = 800.0f;
    for (int i = 1; i <= count; ++i, a += 0.2f) {
        if (i % 10 == 0)
            d -= 100.0f;
        V3D floor;
        if (!CreatureWalkableCandidate(entity, position - V3D(d * std::sin(a), 0.0f, d * std::cos(a)), &floor))
            continue;
        const float sq = CreatureDistanceSq(floor, scarePoint);
        if (sq > bestSq) {
            bestSq = sq;
            best = floor;
        }
    }
    return best;
}

bool CreatureGoToOrient(cAIChar* ai, const V3D& point, const V3D& face) {
    cAIStateController* controller = ai ? ai->GetStateController() : nullptr;
    if (!controller)
        return false;
    stGoToOrientParams params;
    params.Set(point, face, 1.0f, false, true);
    const char* desc = "GO TO ORIENT CHAR STATE";
    cAIComponent* state = ai->RequestComponent(&desc, &params);
    if (!state)
        return false;
    // A refused state still belongs to this function and must be deleted here; an accepted one is
    // left to the controller.
    if (!controller->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

cAIComponent* CreatureChangeState(cAIChar* ai, const char* desc) {
    cAIStateController* controller = ai ? ai->GetStateController() : nullptr;
    if (!controller)
        return nullptr;
    cAIComponent* state = ai->RequestComponent(&desc, nullptr);
    if (!state)
        return nullptr;
    if (!controller->ChangeState(state)) {
        delete state;
        return nullptr;
    }
    return state;
}

// A heading of (1, 0, 0) gives yaw -1.57; (-1, 0, 0) gives -3.14 - 1.57 = -4.71, which wraps to
// about 1.57.
V3D CreatureOrientation(const V3D& h) {
    const V3D raw(std::atan2(h.y, std::sqrt(h.x * h.x + h.z * h.z)), -std::atan2(h.z, h.x) - 1.57f, 0.0f);
    return V3D(CreatureWrapAngle(raw.x), CreatureWrapAngle(raw.y), 0.0f);
}

void CreatureUpdateMotion(cAISteeringControl* c, bool smoothing) {
    cEntity* e = c ? c->GetMovedEntity() : nullptr;
    if (!e)
        return;
    cObjEntity* obj = e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e) : nullptr;
    if (obj)
        obj->SetVelocity(c->velocity);
    // Kept before direction is overwritten below, because smoothing needs the heading of the
    // previous step.
    const V3D previous = c->direction;
    V3D heading = c->velocity.LengthSq() > 0.0f ? V3DNormalizedInline(c->velocity) : V3D();
    if (smoothing && previous.LengthSq() > 0.0f && heading.LengthSq() > 0.0f) {
        float d = previous.x * heading.x + previous.y * heading.y + previous.z * heading.z;
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns
        // NaN.
        d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
        if (std::acos(d) > 0.05f) {
            // The normalised sum of two unit vectors points half way between them: (1, 0, 0) and
            // (0, 0, 1) give (0.71, 0, 0.71), a 45 degree turn instead of 90. Exactly opposite
            // headings sum to zero, and the new heading is then taken at once.
            const V3D sum = previous + heading;
            heading = sum.LengthSq() > 0.0f ? V3DNormalizedInline(sum) : heading;
        }
    }
    c->direction = heading;
    const V3D angles = CreatureOrientation(heading);
    if (obj)
        obj->SetLogicAngles(angles);
    if (e->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(e)->SetJustViewAng(angles);
}

// The old link is dropped first, so Set(nullptr) simply clears it.
void cCreatureRef::Set(cEntity* entity) {
    m_ref.Reset();
    if (entity)
        entity->AttachRef(&m_ref);
}

float CreatureYaw(const cEntity* e) {
    return e && e->IsTypeHash(EntityType::Obj) ? static_cast<const cObjEntity*>(e)->GetAngles().y : 0.0f;
}

void CreatureSetAngles(cEntity* e, const V3D& angles) {
    if (!e || !e->IsTypeHash(EntityType::Obj))
        return;
    static_cast<cObjEntity*>(e)->SetLogicAngles(angles);
    if (e->IsTypeHash(EntityType::WalkChar))
        static_cast<cWalkCharEntity*>(e)->SetJustViewAng(angles);
}

// A null first text is still pushed, as an empty string, to keep the argument positions; a null
// second text is left out altogether. The number comes by pointer so that 0 can be told from no
// number.
void CreatureCallScript(const char* function, const char* first, const char* second, const float* number) {
    cPy_Function fn;
    if (!fn.SetFunc(function))
        return;
    fn.PushString(first ? first : "");
    if (second)
        fn.PushString(second);
    if (number)
        fn.PushFloat(*number);
    fn.Call(true);
}

cEntity* CreatureSpawn(const char* name, const char* actClass, const V3D& at) {
    cWorld* world = GetWorld();
    cEntity* e = world ? world->CreateEntity(name, at.x, at.y, at.z, EntityType::WalkChar) : nullptr;
    // The cast rests on the entity having been created as WalkChar just above.
    if (e && actClass)
        static_cast<cWalkCharEntity*>(e)->SetActClass(actClass);
    return e;
}

float CreatureDistanceSqXZ(const V3D& a, const V3D& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

namespace {

template <class T> T* MovedAs(cEntity* e, uint32_t type) {
    return e && e->IsTypeHash(type) ? static_cast<T*>(e) : nullptr;
}

} // namespace

// The three pointers are const and settled here once, so a control serves one entity for its whole
// life.
cAICreatureSteerCtrl::cAICreatureSteerCtrl(cEntity* entity, cAIComponent* creator)
    : cAISteeringControl(entity, creator), m_movedObj(MovedAs<cObjEntity>(entity, EntityType::Obj)),
      m_movedWalker(MovedAs<cWalkCharEntity>(entity, EntityType::WalkChar)),
      m_movedLife(MovedAs<cWithLifeEntity>(entity, EntityType::WithLife)) {}

void cAICreatureSteerCtrl::SetMovedAngles(const V3D& angles) {
    if (!m_movedObj)
        return;
    m_movedObj->SetLogicAngles(angles);
    if (m_movedWalker)
        m_movedWalker->SetJustViewAng(angles);
}
