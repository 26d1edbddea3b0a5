// The missile entity (see MissileEntity.h): flight step, hits, bounces,
// rest and hook, the embedded capsule and the script members.
#include "Entities/MissileEntity.h"

#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/ScriptMemberAccess.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/MissilePhysicsServices.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstring>
#include <strings.h>

// Moves a missile by sweeping a line from its old to its new position in each timer step, first
// against entities and then against the level, and turns hits into script calls, bounces,
// explosion or rest. UpdateTimers drives the flight; once it sets m_bRest, Update takes over and
// carries the missile along with whatever Hook attached it to. The frame-relative offset and
// direction that Hook stores are what Update turns back into a world placement. Physics engine
// work goes through this shared table of function pointers, which starts out all null, so callers
// test a pointer before using it.
sMissilePhysicsServices& MissilePhysicsServices() {
    static sMissilePhysicsServices services{};
    return services;
}

using EntityMembers::Field;
using EntityMembers::Is;

namespace {

const uint32_t kEntityTestMask = 0xF19;
const unsigned kMapGroups = 6;

// The world's line-test modes as the flight step found them.
struct SavedModes {
    // One slot shared by all missiles: a SetCharColMode on/off pair must finish before another
    // begins, or the modes saved first are lost.
    bool hitBox = false, weapon = false, skipRagdolls = false;
} g_savedModes;

bool IsSoftSurface(const char* name) {
    return !strcasecmp(name, "WATER") || !strcasecmp(name, "BLOOD");
}

// Falls back to "NONE" when the service or the name is absent, so the string comparison and the
// script call that use the result never get a null pointer.
const char* SurfaceName(int surface) {
    sWorldServices& s = WorldServices();
    const char* name = s.surfaceName ? s.surfaceName(surface) : nullptr;
    return name ? name : "NONE";
}

} // namespace

cMissileEntity::cMissileEntity(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    GetSlotController().Trigger();
}

cMissileEntity::~cMissileEntity() {
    ReleaseActor();
}

cEntity* MakeMissileEntity(const char* name, float x, float y, float z) {
    return new cMissileEntity(name, x, y, z);
}

bool cMissileEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "Missile")) || cWithLifeEntity::IsTypeName(typeName);
}

// Brackets the entity line test. Switching on saves the world's three modes and sets those for
// this mode: 1 tests hit boxes, 2 uses the weapon line, 4 skips ragdolls. Switching off ignores
// the mode number and restores what was saved, so it must follow a matching switch-on.
void cMissileEntity::SetCharColMode(int mode, bool on) {
    cWorld* world = GetWorld();
    if (!world)
        return;
    if (!on) {
        world->SetHitBoxMode(g_savedModes.hitBox);
        world->SetWeaponLineMode(g_savedModes.weapon);
        world->SetSkipRagdolls(g_savedModes.skipRagdolls);
        return;
    }
    g_savedModes.hitBox = world->GetHitBoxMode();
    g_savedModes.weapon = world->GetWeaponLineMode();
    g_savedModes.skipRagdolls = world->GetSkipRagdolls();
    world->SetHitBoxMode(mode == 1);
    world->SetWeaponLineMode(mode == 2);
    if (mode == 4)
        world->SetSkipRagdolls(true);
}

// Runs the explosion handler once. The missile is neither removed nor stopped here; that is left
// to the script. The handler gets four arguments, or five when an entity was struck.
void cMissileEntity::Explode(const V3D* point, cEntity* entity) {
    if (m_bHasExploded)
        return;
    // Set before the handler runs, so an Explode reached from inside the handler returns at once.
    // Scripts can clear it through "bHasExploded", which arms the missile again.
    m_bHasExploded = true;
    V3D p;
    if (point)
        p = *point;
    else
        GetPosition(&p);
    m_onExplode.PushObject(this);
    m_onExplode.PushFloat(p.x);
    m_onExplode.PushFloat(p.y);
    m_onExplode.PushFloat(p.z);
    if (entity)
        m_onExplode.PushObject(entity);
    m_onExplode.Call(false);
}

// Tells the script that the missile has come to a stop. Unlike OnHit and OnExplode, this handler
// receives the missile's name and not the object. Callers test and set m_stopped around it to
// avoid repeated reports.
void cMissileEntity::CallOnZeroSpeed(const V3D& point) {
    if (!m_onZeroSpeed.IsSet())
        return;
    m_onZeroSpeed.PushString(GetName());
    m_onZeroSpeed.PushFloat(point.x);
    m_onZeroSpeed.PushFloat(point.y);
    m_onZeroSpeed.PushFloat(point.z);
    m_onZeroSpeed.PushString(m_hooked.GetName());
    m_onZeroSpeed.Call(false);
}

// Turns the missile so that its local z axis lies along the surface normal, keeping as much of its
// current up direction as possible. With zero angles and a wall normal of (0,0,1) the side axis is
// (1,0,0) and y is (0,1,0), so nothing turns. On a floor with normal (0,1,0) up and normal are
// parallel, and the angles come back unchanged.
V3D cMissileEntity::OrientToNormal(const V3D& angles, const V3D& normal) {
    V3D up;
    V3DRotateEuler(&up, V3D(0.0f, 1.0f, 0.0f), angles);
    const V3D n = normal.Normalized();
    V3D x;
    V3DCross(&x, up, n);
    // An up axis along the normal gives no side axis: nothing to turn by.
    if (x.LengthSq() < 1e-12f || n.LengthSq() == 0.0f)
        return angles;
    // The cross product of two unit vectors is shorter than one unless they are perpendicular, so
    // it is normalised to keep the matrix a pure rotation for GetEuler.
    x = x.Normalized();
    V3D y;
    V3DCross(&y, n, x);
    y = y.Normalized();
    M4D m;
    m.Set(x.x, x.y, x.z, 0.0f, y.x, y.y, y.z, 0.0f, n.x, n.y, n.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return m.GetEuler();
}

void cMissileEntity::UpdateTimers(float step) {
    // The explosion countdown fires on the call after the one that takes it below zero. From 0.05
    // with steps of 0.04 it goes to 0.01, then -0.03, and the third call explodes. Later calls
    // reach Explode again, where m_bHasExploded stops them. Both countdowns also run while the
    // missile rests.
    const float dt = step;
    // 1-2: the timers.
    if (m_timeToExplode >= 0.0f)
        m_timeToExplode -= dt;
    else
        Explode(nullptr, nullptr);
    if (m_timeToActivateMapCol >= 0.0f) {
        // Only the step that crosses zero switches level collision on. A timer that is already
        // negative never gets here and leaves m_mapCollision as it was.
        m_timeToActivateMapCol -= dt;
        if (m_timeToActivateMapCol < 0.0f)
            m_mapCollision = true;
    }
    // 3: at rest nothing flies; a hook whose entity has gone lets the missile fly on.
    if (m_bRest) {
        // m_hookedFlag tells a missile that lost its entity from one that came to rest on the
        // level: only the first is released. The rebound counter restarts so that it doesn't
        // settle again at once.
        if (m_hookedFlag && !GetHookedEntity()) {
            m_bRest = false;
            m_stopped = false;
            m_hookedFlag = false;
            m_reboundCounter = 0;
        }
        // This also skips the base class timers at the end of the method. A missile released just
        // above starts moving on the next call, with the velocity it had when it came to rest.
        return;
    }
    cWorld* world = GetWorld();

    // 4: the ballistic step.
    V3D P;
    GetPosition(&P);
    V3D V = GetVelocity();
    V3D A;
    V3DToAngles(&A, -V);
    // Uses the velocity from before gravity is added, which makes the step exact for constant
    // gravity. With gravity -10, no vertical speed and a step of 0.1, the missile drops 0.05 and
    // leaves with a vertical speed of -1. Updating V first would count gravity twice.
    const V3D E = P + V * dt + V3D(0.0f, 0.5f * m_gravity * dt * dt, 0.0f);
    V.y += m_gravity * dt;
    // Either faces along the path or tumbles by m_spin. A, taken from the reversed velocity, is
    // computed in both cases because the capsule pose needs it later.
    if (m_bActualizeAng)
        SetLogicAngles(m_bOrientWithTrajectory ? A : GetLogicAngles() + m_spin * dt);
    // The offset is the normal of the last bounce, so the next line starts off that surface
    // instead of on it and doesn't strike it again immediately.
    const V3D S = P + m_rayStartOffset;

    // 5: characters.
    bool entityHit = false;
    cEntity* struck = nullptr;
    V3D entityPoint, entityNormal;
    if (m_charColMode != 0 && world) {
        if (cEntity* parent = m_parent.Get())
            world->AddToIgnoreList(parent);
        // Cleared before the test so that a miss leaves no hit from an earlier step behind.
        world->ClearLastWeaponHit();
        SetCharColMode(m_charColMode, true);
        const int bodyFlag = m_charColMode == 2 || m_charColMode == 4 ? 0 : 1;
        // The ignore list is honoured so that the parent is never struck.
        entityHit = world->CheckLineEntities(this, kEntityTestMask, S, E, &entityPoint, &struck, true, &entityNormal,
                                             bodyFlag, false);
        SetCharColMode(m_charColMode, false);
        if (entityHit) {
            world->SetLastWeaponHit(entityPoint, entityNormal);
            // Walking characters of the ignored team don't count as struck. The missile can still
            // hit the level in the same step, since that test follows.
            if (struck && struck->IsTypeHash(EntityType::WalkChar) && struck->GetTeam() == m_colorToIgnore) {
                entityHit = false;
                struck = nullptr;
            }
        }
    }

    // 6: the level.
    bool mapHit = false;
    V3D mapPoint;
    sPhysicsLineHit map{};
    if (world)
        world->GetLastMapHit() = sMapHitRecord{};
    if (m_mapCollision) {
        // Covers the same segment as the entity test. The world's map hit record was emptied
        // above, so it describes this step's hit or nothing.
        mapHit = WorldLine3DPhysicsTest(S, E, &mapPoint, &map, false, kMapGroups);
        if (mapHit && world) {
            sMapHitRecord& r = world->GetLastMapHit();
            r.plane = map.plane;
            r.position = mapPoint;
            r.flags = 0;
            r.surface = map.material;
        }
    }

    const bool hit = entityHit || mapHit;
    V3D H = P, N = m_lastHitNormal;
    bool bounced = false;
    if (!hit) {
        cEntity::SetPosition(E);
    } else {
        // 8: the hit.
        const int surface = mapHit ? map.material : 0;
        const char* surfaceName = SurfaceName(surface);
        const bool soft = IsSoftSurface(surfaceName);
        if (soft)
            V = V * 0.1f;
        // When both tests hit, the entity supplies point and normal.
        H = entityHit ? entityPoint : mapPoint;
        N = entityHit ? entityNormal : map.plane.XYZ();
        m_lastHitNormal = N;
        // Once the missile has stopped, further contacts are no longer reported.
        if (!m_stopped) {
            // Without a struck character, the owner of the level shape is reported if it is a
            // "WithLife" entity; otherwise the handler gets a null object.
            cEntity* reported = struck;
            if (!reported && map.entity && map.entity->IsTypeName("WithLife"))
                reported = map.entity;
            m_onHit.PushObject(this);
            m_onHit.PushFloat(H.x);
            m_onHit.PushFloat(H.y);
            m_onHit.PushFloat(H.z);
            m_onHit.PushObject(reported);
            m_onHit.PushString(surfaceName);
            m_onHit.PushFloat(N.x);
            m_onHit.PushFloat(N.y);
            m_onHit.PushFloat(N.z);
            // The explode and bounce flags are read after this call, so the handler can still
            // change how this hit ends. A velocity it sets is lost, because SetVelocity below
            // writes back the local V.
            m_onHit.Call(false);
        }
        if (m_bExplodeOnHit && !soft)
            Explode(&H, struck);
        // Water and blood neither bounce nor detonate the missile: it passes through with a tenth
        // of its speed and takes the end position computed before the slowdown.
        if (m_bBounceOnHit && !soft) {
            ++m_reboundCounter;
            m_spin.x = RandRange(0.0f, m_randomRotationFactor);
            m_spin.y = RandRange(0.0f, m_randomRotationFactor);
            m_spin.z = RandRange(0.0f, m_randomRotationFactor);
            sMissilePhysicsServices& ps = MissilePhysicsServices();
            // Restitution comes from the surface service, with 0 when there is none; m_restitution
            // plays no part here.
            const float e = ps.surfaceRestitution ? ps.surfaceRestitution(surface) : 0.0f;
            const float s = V.Length();
            const V3D v = V.Normalized();
            const float d = V3DDot(v, N);
            const V3D R = v - N * (2.0f * d);
            // R is the mirrored direction and d the cosine between flight and normal, negative on
            // approach. A grazing hit with d near 0 keeps its speed. At d = -0.5 the factor is 0.5
            // * 0.5 = 0.25 for e = 0 and 0.5 * 1.5 = 0.75 for e = 1. A head-on hit with d = -1
            // gives 0 whatever e is.
            V = R * (s * (1.0f + d) * (1.0f + d * (1.0f - 2.0f * e)));
            bounced = true;
        }
        if (!m_stopped && (P - H).Length() * dt < m_epsilonSpeed) {
            CallOnZeroSpeed(H);
            m_stopped = true;
        }
        // Also runs on later contacts of a stopped missile, so its orientation follows the latest
        // surface. Clearing m_bActualizeAng keeps the flight step from overwriting it.
        if (m_stopped) {
            if (m_bOrientOnCol)
                SetLogicAngles(OrientToNormal(GetLogicAngles(), N));
            m_lastHitNormal = N;
            m_bActualizeAng = false;
        }
        // A bounce ends the step at the contact point and drops the rest of the path; any other
        // hit lets the missile go on to E.
        if (bounced) {
            cEntity::SetPosition(H);
            m_rayStartOffset = N;
        } else {
            cEntity::SetPosition(E);
        }
    }
    SetVelocity(V);

    // 9: the capsule follows.
    V3D position;
    // Read back after the move, so the capsule and the rest code below use the new place. A still
    // holds the heading from before gravity and any bounce of this step.
    GetPosition(&position);
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    if (m_actor && ps.setGlobalPose)
        ps.setGlobalPose(m_actor, position, A);

    // 10: rest. Without a hit in this step the missile's own position and
    // last hit normal stand in for the hit.
    if (m_reboundCounter > m_reboundLimit && (m_lastHitNormal.y > 0.2f || !m_bCheckIfStablePos)) {
        // Reached once the bounces exceed the limit: with a limit of 3 it is the fourth. With
        // bCheckIfStablePos the last normal must also have y above 0.2, a slope of less than about
        // 78 degrees. After a bounce off a wall the counter stays over the limit, and the missile
        // settles on the next flatter surface.
        if (!hit) {
            H = position;
            N = m_lastHitNormal;
        }
        // The capsule only accompanies flight. It isn't rebuilt if the missile later flies on;
        // only SetParent creates one.
        ReleaseActor();
        if (m_bOrientOnCol)
            SetLogicAngles(OrientToNormal(GetLogicAngles(), N));
        if (!m_stopped) {
            CallOnZeroSpeed(H);
            m_stopped = true;
        }
        m_bRest = true;
        // A missile that settles against an entity sticks to the body recorded by the world, or
        // explodes if there is none. On the level it just lies there, and an earlier hook is
        // dropped.
        if (entityHit) {
            cEntity* body = world ? world->GetLastHitBody().Get() : nullptr;
            if (body)
                Hook(body);
            else
                Explode(&position, nullptr);
        } else if (GetHookedEntity()) {
            m_hooked.Reset();
        }
    }
    cWithLifeEntity::UpdateTimers(step);
}

// Stores where the missile sits and points, relative to the frame it sticks to. With an unturned
// frame at (3,0,0) and the missile at (5,0,0) the offset is (2,0,0); when the frame moves to
// (10,0,0), Update puts the missile at (12,0,0). The frame chosen here must match the one
// HookFrame returns.
void cMissileEntity::Hook(cEntity* body) {
    V3D forward;
    V3DRotateEuler(&forward, V3D(0.0f, 0.0f, 1.0f), GetLogicAngles());
    m_hookedFlag = true;
    V3D framePos, frameAngles;
    // Entities outside the Obj family contribute only a position. Their frame is left unturned, as
    // in HookFrame, so the missile follows their movement but not their rotation.
    if (!body->IsTypeHash(EntityType::Obj)) {
        body->GetPosition(&framePos);
        m_hooked.Reset();
        body->AttachRef(&m_hooked);
        m_hookNode = "";
    } else if (cEntity* owner = FindRagdollOwner(body)) {
        cObjEntity* b = static_cast<cObjEntity*>(body);
        const char* node = "";
        M4D offset;
        sMissilePhysicsServices& ps = MissilePhysicsServices();
        if (!ps.bodyModelNode || !ps.bodyModelNode(body, &node, &offset))
            node = "";
        m_hooked.Reset();
        // The hook goes to the ragdoll's owner and not to the body part, because HookFrame looks
        // the node up in the owner's model.
        owner->AttachRef(&m_hooked);
        m_hookNode = node;
        M4D inverse, placement, frame;
        if (!M4DInverseAffine(&inverse, offset))
            inverse.SetIdentity();
        placement.SetPositionAndEuler(b->GetCameraPosition(), b->GetCameraAngles());
        // Derives the node's world frame from the body's placement by taking out the offset
        // between node and body. An offset that can't be inverted counts as none.
        M4DMultiply(inverse, &frame, placement);
        framePos = frame.GetTranslation();
        frameAngles = frame.GetEuler();
        DebugPrintf("enganchado al radgollpart del nodo: %s\n", node);
    } else {
        cObjEntity* b = static_cast<cObjEntity*>(body);
        m_hooked.Reset();
        body->AttachRef(&m_hooked);
        m_hookNode = "";
        framePos = b->GetCameraPosition();
        frameAngles = b->GetCameraAngles();
    }
    // Both values are rotated back by the frame's angles. Update applies the forward rotation, so
    // the pair must stay exact opposites.
    V3D position;
    GetPosition(&position);
    V3DRotateEulerInverse(&m_hookOffset, position - framePos, frameAngles);
    V3DRotateEulerInverse(&m_hookDirection, forward, frameAngles);
}

// Finds the current frame of the hooked entity, preferring the model node so that the missile
// follows the animation of a limb. A missing model, node or matrix falls through to the entity's
// own placement, so the result is true on every path.
bool cMissileEntity::HookFrame(cEntity* hooked, V3D* position, V3D* angles) {
    const char* node = GetHookNodeName();
    if (*node) {
        if (CModeloHandle* model = hooked->GetModelHandle()) {
            const int index = model->FindNode(node);
            M4D m;
            if (index >= 0 && model->GetNodeMatrix(&m, index, nullptr)) {
                *position = m.GetTranslation();
                *angles = m.GetEuler();
                return true;
            }
        }
        // A node the model lacks: the entity's camera placement stands in.
    }
    if (hooked->IsTypeHash(EntityType::Obj)) {
        cObjEntity* o = static_cast<cObjEntity*>(hooked);
        *position = o->GetCameraPosition();
        *angles = o->GetCameraAngles();
    } else {
        hooked->GetPosition(position);
        *angles = V3D();
    }
    return true;
}

// While resting on an entity, the missile is placed anew on each update from the entity's current
// frame. This happens before the base update, which then works with the new placement.
void cMissileEntity::Update() {
    if (m_bRest) {
        if (cEntity* hooked = GetHookedEntity()) {
            V3D framePos, frameAngles;
            if (HookFrame(hooked, &framePos, &frameAngles)) {
                V3D offset, direction, angles;
                V3DRotateEuler(&offset, m_hookOffset, frameAngles);
                V3DRotateEuler(&direction, m_hookDirection, frameAngles);
                V3DToAngles(&angles, direction);
                cObjEntity::SetPosition(framePos + offset);
                SetAnglesNoInterp(angles);
            }
        }
    }
    cObjEntity::Update();
}

// Can be called repeatedly: the pointer is cleared even when no release service is set, and a
// second call does nothing. The destructor, SetParent and coming to rest all rely on this.
void cMissileEntity::ReleaseActor() {
    if (!m_actor)
        return;
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    cWorld* world = GetWorld();
    if (ps.releaseActor)
        ps.releaseActor(world ? world->GetPhysicsScene() : nullptr, m_actor);
    m_actor = nullptr;
}

// Replaces the parent, whom the flight step puts on the ignore list. The old capsule goes first,
// since only an Obj parent gets one; null just detaches. Each new capsule starts with radius and
// height 10, so sizes set for an earlier one are lost.
void cMissileEntity::SetParent(cEntity* parent) {
    ReleaseActor();
    m_parent.Reset();
    if (!parent)
        return;
    parent->AttachRef(&m_parent);
    if (!parent->IsTypeHash(EntityType::Obj))
        return;
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    if (!ps.createKinematicCapsule)
        return;
    cWorld* world = GetWorld();
    m_actor = ps.createKinematicCapsule(world ? world->GetPhysicsScene() : nullptr, GetName(),
                                        "EmbeddedActor (MissileEntity)", 10.0f, 10.0f, V3D(float(M_PI / 2), 0.0f, 0.0f),
                                        1.0f, ACTOR_FLAG_CONTACT_MODIFICATION);
}

float cMissileEntity::GetEmbeddedCapsuleRadius() const {
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    return m_actor && ps.capsuleRadius ? ps.capsuleRadius(m_actor) : 0.0f;
}

float cMissileEntity::GetEmbeddedCapsuleHeight() const {
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    return m_actor && ps.capsuleHeight ? ps.capsuleHeight(m_actor) : 0.0f;
}

// Without a capsule the value is dropped, not kept for later, so a script has to set "oParent"
// before the capsule's size. The height setter behaves alike, and both getters return 0 in that
// case.
void cMissileEntity::SetEmbeddedCapsuleRadius(float radius) {
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    if (m_actor && ps.setCapsuleRadius)
        ps.setCapsuleRadius(m_actor, radius);
}

void cMissileEntity::SetEmbeddedCapsuleHeight(float height) {
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    if (m_actor && ps.setCapsuleHeight)
        ps.setCapsuleHeight(m_actor, height);
}

void cMissileEntity::DebugRender() {
    sMissilePhysicsServices& ps = MissilePhysicsServices();
    if (!m_actor || !ps.capsuleWorldAngles)
        return;
    M4D quarter, shape, frame;
    // The quarter turn about x is applied before the capsule's own angles, matching the one given
    // at its creation.
    quarter.SetRotationX(1.570796f);
    M4DFromEuler(&shape, ps.capsuleWorldAngles(m_actor));
    M4DMultiply(quarter, &frame, shape);
    V3D position;
    GetPosition(&position);
    frame.SetTranslation(position);
    DrawWireCapsule(frame, GetEmbeddedCapsuleHeight(), GetEmbeddedCapsuleRadius(), 0x808000);
}

// Script members.

bool cMissileEntity::AccessBool(const char* name, bool* value, bool set) {
    struct Row {
        const char* name;
        bool* field;
    };
    const Row rows[] = {{"bActualizeAng", &m_bActualizeAng},
                        {"bExplodeOnHit", &m_bExplodeOnHit},
                        {"bBounceOnHit", &m_bBounceOnHit},
                        {"bCheckIfStablePos", &m_bCheckIfStablePos},
                        {"bOrientOnCol", &m_bOrientOnCol},
                        {"bOrientWithTrajectory", &m_bOrientWithTrajectory},
                        {"bRest", &m_bRest},
                        {"bHasExploded", &m_bHasExploded}};
    for (const Row& r : rows)
        if (Is(name, r.name))
            return Field(r.field, value, set);
    // Kept as an accepted name without storage: reading gives false and writing has no effect, yet
    // both succeed.
    if (Is(name, "bAIAdvice")) {
        if (!set)
            *value = false;
        return true;
    }
    return cWithLifeEntity::AccessBool(name, value, set);
}

// "ReboundCounter" and "ReboundLimit" are live values: the flight step compares them on every
// call, so writing them can bring the missile to rest without another bounce.
bool cMissileEntity::AccessInt(const char* name, int* value, bool set) {
    struct Row {
        const char* name;
        int* field;
    };
    const Row rows[] = {{"ReboundLimit", &m_reboundLimit},
                        {"ReboundCounter", &m_reboundCounter},
                        {"ColorToIgnore", &m_colorToIgnore},
                        {"CharColMode", &m_charColMode}};
    for (const Row& r : rows)
        if (Is(name, r.name))
            return Field(r.field, value, set);
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool cMissileEntity::AccessFloat(const char* name, double* value, bool set) {
    struct Row {
        const char* name;
        float* field;
    };
    const Row rows[] = {{"TimeToExplode", &m_timeToExplode},
                        {"TimeToActivateMapCol", &m_timeToActivateMapCol},
                        {"InfluenceRadius", &m_influenceRadius},
                        {"Gravity", &m_gravity},
                        {"Restitution", &m_restitution},
                        {"EpsilonSpeed", &m_epsilonSpeed},
                        {"RandomRotationFactor", &m_randomRotationFactor}};
    const bool capsuleRadius = Is(name, "EmbeddedCapsuleRadius"), capsuleHeight = Is(name, "EmbeddedCapsuleHeight");
    // Ownership of the name is settled first, so the number check below covers only this class's
    // members and other names go to the base class untouched.
    bool own = capsuleRadius || capsuleHeight;
    for (const Row& r : rows)
        own = own || Is(name, r.name);
    if (!own)
        return cWithLifeEntity::AccessFloat(name, value, set);
    // Rejects infinity and NaN before anything is stored. A NaN in "TimeToExplode", for example,
    // would fail the >= 0 test and set the missile off in the next step.
    if (set && !std::isfinite(*value)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
        return false;
    }
    if (capsuleRadius || capsuleHeight) {
        if (!set)
            *value = capsuleRadius ? GetEmbeddedCapsuleRadius() : GetEmbeddedCapsuleHeight();
        else if (capsuleRadius)
            SetEmbeddedCapsuleRadius(float(*value));
        else
            SetEmbeddedCapsuleHeight(float(*value));
        return true;
    }
    for (const Row& r : rows)
        if (Is(name, r.name)) {
            if (set)
                *r.field = float(*value);
            else
                *value = *r.field;
        }
    return true;
}

bool cMissileEntity::AccessString(const char* name, const char** value, bool set) {
    struct Row {
        const char* name;
        cPy_Function* handle;
    };
    const Row handlers[] = {{"OnHit", &m_onHit}, {"OnExplode", &m_onExplode}, {"OnZeroSpeed", &m_onZeroSpeed}};
    for (const Row& r : handlers)
        if (Is(name, r.name)) {
            // A null string is passed on as an empty name, and the result of SetFunc tells the
            // script whether the assignment worked.
            if (set)
                return r.handle->SetFunc(*value ? *value : "");
            *value = r.handle->GetName();
            return true;
        }
    return cWithLifeEntity::AccessString(name, value, set);
}

bool cMissileEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oParent")) {
        if (!set) {
            *value = m_parent.Get();
            return true;
        }
        cBaseScriptType* object = *value;
        // An object that is no entity is refused and the present parent stays; a null object is
        // valid and detaches.
        cEntity* entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
        if (object && !entity)
            return false;
        SetParent(entity);
        return true;
    }
    // Read-only for scripts, because a hook also needs the node, offset and direction that only
    // Hook works out.
    if (Is(name, "oEntHooked")) {
        if (set)
            return false;
        *value = GetHookedEntity();
        return true;
    }
    return cWithLifeEntity::AccessObject(name, value, set);
}
