// The circular shock wave's growth, hit tests and members (see CircularWaveEntity.h).
#include "Entities/CircularWaveEntity.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {
// Grows a sphere step by step and reports the entities inside its outer shell to a script handler.
// Each update first enlarges the radius, then asks the world for entities within it; the
// predicates drop those the shell has already left behind or that are exempt, and the hit functors
// pass the rest to the handler. The radius is the state shared by growth, tests and debug drawing.
// Scripts set the wave up through the Access methods, which fall back to cEntity for names they do
// not know.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}
} // namespace

cEntity* MakeCircularWaveEntity(const char* name, float x, float y, float z) {
    return new cCircularWaveEntity(name, x, y, z);
}

cCircularWaveEntity::cCircularWaveEntity(const char* name, float x, float y, float z)
    : cEntity(name, x, y, z), m_currentDistance(0.0f), m_showDebugSpheres(false) {
    cEntity::SetActive(true);
    // The functors keep a raw pointer to this wave and belong to it; the destructor frees them.
    m_characterTest = new CUnaryPredicateFunctor<cCircularWaveEntity>(this, &cCircularWaveEntity::TestCharacter);
    m_bodyTest = new CUnaryPredicateFunctor<cCircularWaveEntity>(this, &cCircularWaveEntity::TestBody);
    m_characterHit = new CParamFunctor<cEntity*, cCircularWaveEntity>(this, &cCircularWaveEntity::CallOnHit);
    m_bodyHit = new CParamFunctor<cEntity*, cCircularWaveEntity>(this, &cCircularWaveEntity::CallOnHit);
}

cCircularWaveEntity::~cCircularWaveEntity() {
    delete m_characterTest;
    delete m_bodyTest;
    delete m_characterHit;
    delete m_bodyHit;
    m_parent.Reset();
}

bool cCircularWaveEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "CircularWave")) || cEntity::IsTypeName(typeName);
}

void cCircularWaveEntity::SetParent(cEntity* parent) {
    if (parent)
        parent->AttachRef(&m_parent);
    else
        m_parent.Reset();
}

// Growth comes before the test, so entities are tested against the new radius. The step that
// passes maxDistance still runs its hit test, which works because Delete only queues the entity.
// Without a world the step is 0 and the radius stays put.
void cCircularWaveEntity::Update() {
    cWorld* world = GetWorld();
    UpdatePhysics(world ? world->GetTimer().GetDelta() : 0.0f);
    HitTest();
    if (m_showDebugSpheres)
        UpdateDebugSpheres();
}

// With the default 600 units per second and a limit of 5000, the wave lasts about 8.3 seconds. A
// radius exactly equal to the limit does not end it yet.
void cCircularWaveEntity::UpdatePhysics(float step) {
    m_currentDistance += speed * step;
    if (m_currentDistance > maxDistance) {
        m_showDebugSpheres = false;
        Delete();
    }
}

void cCircularWaveEntity::HitTest() {
    cWorld* world = GetWorld();
    if (!world)
        return;
    V3D centre;
    GetPosition(&centre);
    world->ForEntitiesInSphere(0x10, centre, m_currentDistance, m_characterTest, m_characterHit, true, 0);
    if (checkPhysics)
        world->ForEntitiesInSphere(0xF00, centre, m_currentDistance, m_bodyTest, m_bodyHit, true, 0);
}

// Compares the entity's position, not its extent, with the shell's inner edge. At radius 500 and
// width 100, an entity 400 or less from the centre has been passed, while one at 401 has not.
// While the radius is below the width the edge is negative, so nothing counts as passed, not even
// at the centre.
bool cCircularWaveEntity::FrontPassed(const cEntity* entity) const {
    V3D centre, p;
    GetPosition(&centre);
    entity->GetPosition(&p);
    return (p - centre).Length() <= m_currentDistance - width;
}

bool cCircularWaveEntity::TestCharacter(const cEntity* entity) {
    if (!entity || entity == m_parent.Get() || !entity->IsTypeHash(EntityType::WalkChar))
        return false;
    if (FrontPassed(entity))
        return false;
    if (!jumpable)
        return true;
    cActCtrl* ctrl = GetEntityActCtrl(entity);
    // The animation track can overrule the falling state: "No" makes the character count as
    // grounded and be hit, "Yes" spares it. With no info or another text, bIsFalling decides.
    const char* info = ctrl ? ctrl->GetTrackInfoAt(0, "ForceIsJumping", -1.0f) : nullptr;
    bool jumping = false;
    // AccessBool is not const, hence the cast, though with set false it is asked only to read. An
    // entity that does not know the member counts as not falling.
    if (!const_cast<cEntity*>(entity)->AccessBool("bIsFalling", &jumping, false))
        jumping = false;
    if (info && Is(info, "No"))
        return true;
    return !jumping && !(info && Is(info, "Yes"));
}

bool cCircularWaveEntity::TestBody(const cEntity* entity) {
    if (!entity || entity == m_parent.Get() || !entity->IsTypeHash(EntityType::PxBodyPhysics))
        return false;
    if (FrontPassed(entity))
        return false;
    cEntity* body = const_cast<cEntity*>(entity);
    // The check for a physics actor comes through a service pointer; while that is null, no body
    // is hit.
    bool (*hasActor)(cEntity*) = WorldServices().bodyHasActor;
    int invulnerable = 0;
    if (!body->AccessInt("Invulnerable", &invulnerable, false))
        invulnerable = 0;
    return hasActor && hasActor(body) && invulnerable == 0;
}

// The handler receives the wave first, then the entity hit. No record of earlier hits is kept: a
// shell 100 deep moving at 600 covers a standing entity for about a sixth of a second, roughly ten
// calls at 60 steps per second.
void cCircularWaveEntity::CallOnHit(cEntity* entity) {
    if (!m_onHit.IsSet())
        return;
    m_onHit.PushObject(this);
    m_onHit.PushObject(entity);
    m_onHit.Call(false);
}

void cCircularWaveEntity::DebugRender() {
    V3D centre;
    GetPosition(&centre);
    if (m_currentDistance > 0.0f)
        DrawDebugSphere(centre, m_currentDistance, 0x00FF00FF, 20, 20);
    // The inner sphere exists only once the radius exceeds the width; the space between both
    // spheres is where entities are hit.
    if (width < m_currentDistance)
        DrawDebugSphere(centre, m_currentDistance - width, 0xFF0000FF, 20, 20);
}

bool cCircularWaveEntity::AccessBool(const char* name, bool* value, bool set) {
    bool* field = Is(name, "bJumpable") ? &jumpable : Is(name, "bCheckPhysics") ? &checkPhysics : nullptr;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    if (Is(name, "bShowDebugSpheres")) {
        if (set)
            SetShowDebugSpheres(*value);
        else
            *value = m_showDebugSpheres;
        return true;
    }
    return cEntity::AccessBool(name, value, set);
}

bool cCircularWaveEntity::AccessFloat(const char* name, double* value, bool set) {
    float* field = Is(name, "fWide")              ? &width
                   : Is(name, "fSpeed")           ? &speed
                   : Is(name, "fMaxDistance")     ? &maxDistance
                   : Is(name, "fCurrentDistance") ? &m_currentDistance
                                                  : nullptr;
    if (!field)
        return cEntity::AccessFloat(name, value, set);
    if (set) {
        // Checked before narrowing, since converting a double outside float's range is undefined.
        // A refused value leaves the field as it was.
        if (!std::isfinite(*value) || std::fabs(*value) > 3.4e38) {
            DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
            return false;
        }
        *field = float(*value);
    } else {
        *value = *field;
    }
    return true;
}

bool cCircularWaveEntity::AccessString(const char* name, const char** value, bool set) {
    // OnHit can only be set here; reading it goes to the base class.
    if (set && Is(name, "OnHit")) {
        m_onHit.SetFunc(*value);
        return true;
    }
    return cEntity::AccessString(name, value, set);
}

bool cCircularWaveEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "Parent")) {
        if (!set) {
            *value = m_parent.Get();
            return true;
        }
        if (!*value) {
            m_parent.Reset();
            return true;
        }
        // A script object of another kind is refused and the present parent stays, unlike a null
        // value, which clears it.
        cEntity* e = dynamic_cast<cEntity*>(*value);
        if (!e) {
            DebugPrintf("WARNING : '%s' Parent: not an entity\n", GetName());
            return false;
        }
        SetParent(e);
        return true;
    }
    return cEntity::AccessObject(name, value, set);
}
