// The free camera (see FreeCamera.h).
#include "Entities/Camera/FreeCamera.h"

#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/CameraVars.h"
#include "Entities/ObjEntity.h"
#include "Entities/ScriptMemberAccess.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "World/WorldServices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using EntityMembers::Is;

namespace {

// Each update works out where the camera sits around the followed character: it picks a second
// character or point to keep in view, orbits toward it, applies the distance and height limits,
// then sweeps a sphere from the character to the camera against the world. Two positions come out:
// the entity position, from which the next update goes on, and m_camPos, which GetCameraPosition
// hands out and which can differ near walls. Target choice and update share TargetName, so a
// character picked in one update is found again by name in the next. The script access methods
// write the same fields that the update reads.
bool Finite(double v, const char* entity, const char* member) {
    if (std::isfinite(v))
        return true;
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}

bool IsWalkChar(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WalkChar);
}

// An entity without life counts as 0, so the callers treat it like a dead one.
int Life(cEntity* e) {
    return e && e->IsTypeHash(EntityType::WithLife) ? static_cast<cWithLifeEntity*>(e)->GetLife() : 0;
}

// Objects can be drawn away from their entity position, so the drawn one is used for them;
// otherwise the camera would aim beside the visible model.
V3D DrawnPosition(cEntity* e) {
    if (e->IsTypeHash(EntityType::Obj))
        return static_cast<cObjEntity*>(e)->GetDrawPosition();
    V3D p;
    e->GetPosition(&p);
    return p;
}

V3D DrawnAngles(cEntity* e) {
    return e->IsTypeHash(EntityType::Obj) ? static_cast<cObjEntity*>(e)->GetModelAngles() : V3D();
}

// Without the service, or for an entity that is no walking character, the inputs keep their
// defaults.
sWalkCharCameraInputs Inputs(cEntity* e) {
    sWalkCharCameraInputs in;
    sWorldServices& s = WorldServices();
    if (IsWalkChar(e) && s.walkCharCameraInputs)
        s.walkCharCameraInputs(e, &in);
    return in;
}

// Zero points along +z and a quarter turn along +x. TurnAbout uses the same sense: a positive
// angle raises the yaw of the offset by that angle.
float Yaw(const V3D& d) {
    return std::atan2(d.x, d.z);
}

// The point turned about the vertical axis through the centre.
V3D TurnAbout(const V3D& point, const V3D& centre, float a) {
    const V3D r = point - centre;
    const float c = std::cos(a), s = std::sin(a);
    return centre + V3D(r.x * c + r.z * s, r.y, r.z * c - r.x * s);
}

} // namespace

SCRIPT_CLASS_DEFINE(cFreeCameraEntity, "cFixedCameraEntity") {
    (void)scriptClass; // its names are served by its own access operations
}

// m_camPos starts at the entity position, so GetCameraPosition has a usable answer before the
// first update.
cFreeCameraEntity::cFreeCameraEntity(const char* name, float x, float y, float z)
    : cFixedCameraEntity(name, x, y, z), m_camPos(x, y, z) {}

cFreeCameraEntity::~cFreeCameraEntity() {
    m_onSetPos.Clear();
}

bool cFreeCameraEntity::IsTypeName(const char* typeName) const {
    return (typeName && !std::strcmp(typeName, "FreeCam")) || cFixedCameraEntity::IsTypeName(typeName);
}

// Gives the position found by the last update, after the wall sweep, and not the entity position.
void cFreeCameraEntity::GetCameraPosition(V3D* out, const V3D& target) {
    (void)target;
    *out = m_camPos;
}

// Without automatic choice, a walking character named by TargetName comes first and the base class
// decides otherwise. With it, the base class's aimed character comes first and is written to
// TargetName, and the named one is only the fallback. The flag matters to Update, which drops the
// character when the flag is set and the aim lock has expired; a character found here by name
// clears it.
cEntity* cFreeCameraEntity::GetFollowedCharacter(cEntity* entity, bool* flag) {
    cWorld* world = GetWorld();
    cEntity* named = world && !TargetName.empty() ? world->FindEntity(TargetName.c_str()) : nullptr;
    if (!IsWalkChar(named))
        named = nullptr;
    if (bAutoChooseTarget) {
        // The base class's flag ends here: in this mode the caller gets false whatever the base
        // class reports.
        bool baseFlag = true;
        cEntity* aimed = cFixedCameraEntity::GetFollowedCharacter(entity, &baseFlag);
        *flag = false;
        if (IsWalkChar(aimed)) {
            TargetName = aimed->GetName();
            return aimed;
        }
        // A name that no longer leads to a walking character is forgotten, so it is not searched
        // for again.
        if (!named)
            TargetName.clear();
        return named;
    }
    if (named) {
        *flag = false;
        return named;
    }
    return cFixedCameraEntity::GetFollowedCharacter(entity, flag);
}

// The blend starts from the current limits, so a call during a running blend goes on without a
// jump. The slots hold near, far, upper and lower, in the order of the limits table in Update; the
// parameters come with the lower sine first.
void cFreeCameraEntity::DoInterpTgt(float time, float nearDistance, float farDistance, float lowerSin, float upperSin) {
    m_blendStart[0] = NearDistance;
    m_blendStart[1] = FarDistance;
    m_blendStart[2] = MaxAngleSin;
    m_blendStart[3] = MinAngleSin;
    m_blendEnd[0] = nearDistance;
    m_blendEnd[1] = farDistance;
    m_blendEnd[2] = upperSin;
    m_blendEnd[3] = lowerSin;
    m_blendLeft = m_blendTime = time;
}

// Finds the living, active, hostile character nearest to pe. Squared distances are enough for
// comparing, and on a tie the earlier one in the list stays. Returns null when there is none.
cEntity* cFreeCameraEntity::ChooseHostile(cEntity* followed, const V3D& pe) {
    cWorld* world = GetWorld();
    sWorldServices& s = WorldServices();
    cEntity* first = world && s.walkingLink ? world->GetFirstWalkCharEntity() : nullptr;
    if (!first)
        return nullptr;
    const int team = followed->GetTeam();
    cEntity* best = nullptr;
    float bestSq = 0.0f;
    // The list's nodes are walked directly: the head's node has no element.
    for (cLinkNode* n = s.walkingLink(first); n && n->element; n = n->next) {
        cEntity* h = static_cast<cEntity*>(n->element);
        if (h == followed || !h->IsActive() || Life(h) <= 0 || !AreHostileTeams(team, h->GetTeam()))
            continue;
        const float sq = (DrawnPosition(h) - pe).LengthSq();
        if (!best || sq < bestSq) {
            best = h;
            bestSq = sq;
        }
    }
    return best;
}

// A fixed point wins and needs no character. Otherwise the start is the chosen character's drawn
// position, which NodeName can replace: by a node of its model, by another entity after "ENTITY=",
// or by a direction after "ANGLE=" or "angle=". When a replacement can't be resolved, the drawn
// position stays and the result is still true.
bool cFreeCameraEntity::TargetPoint(cEntity* followed, cEntity* chosen, const V3D& pe, V3D* out) {
    if (buseFixedTargetPos) {
        *out = FixedTargetPos;
        return true;
    }
    if (!chosen)
        return false;
    *out = DrawnPosition(chosen);
    if (NodeName.empty() || !chosen->IsTypeHash(EntityType::Obj))
        return true;
    CModeloHandle& model = static_cast<cObjEntity*>(chosen)->GetModel();
    // This return comes before the prefixes are looked at, so they too need a loaded model.
    if (!model.IsLoaded())
        return true;
    const int node = model.FindNode(NodeName.c_str());
    M4D m;
    if (node >= 0) {
        if (model.GetNodeMatrix(&m, node, nullptr))
            *out = m.GetTranslation();
        return true;
    }
    const char* text = NodeName.c_str();
    if (!std::strncmp(text, "ENTITY=", 7)) {
        cWorld* world = GetWorld();
        if (cEntity* e = world && text[7] ? world->FindEntity(text + 7) : nullptr)
            e->GetPosition(out);
        return true;
    }
    const bool own = !std::strncmp(text, "ANGLE=", 6);
    if (own || !std::strncmp(text, "angle=", 6)) {
        // The text is read as whole degrees and turned into radians: "ANGLE=90" gives about 1.571.
        // Text that is no number gives 0.
        const float a = float(std::atoi(text + 6)) * 0.017453292519943295f;
        // Upper case measures from the chosen character's facing, lower case from the followed
        // one's.
        V3D angles = DrawnAngles(own ? chosen : followed);
        angles.y += a;
        V3D ahead;
        // The point lies ten times FarDistance away, 10000 units for a limit of 1000, so the
        // camera's own orbit hardly changes the direction to it.
        V3DRotateEuler(&ahead, V3D(0.0f, 0.0f, 10.0f * FarDistance), angles);
        *out = pe + ahead;
    }
    return true;
}

void cFreeCameraEntity::Update() {
    cTimer* timer = GetWorldTimer();
    const float dt = timer ? timer->GetDelta() : 0.0f;

    // 1. The limit blend.
    if (m_blendLeft > 0.0f) {
        // Stopping at exactly zero makes the last step use a weight of 1, which lands the limits
        // on their end values.
        m_blendLeft = std::max(0.0f, m_blendLeft - dt);
        if (m_blendTime > 0.0f) {
            const float e = (m_blendTime - m_blendLeft) / m_blendTime;
            // Smooth curve with no speed at either end: a quarter of the way through, e = 0.25
            // gives s = 0.156.
            const float s = e * e * (3.0f - 2.0f * e);
            float* limits[4] = {&NearDistance, &FarDistance, &MaxAngleSin, &MinAngleSin};
            for (int i = 0; i < 4; ++i)
                *limits[i] = (1.0f - s) * m_blendStart[i] + s * m_blendEnd[i];
        }
    }

    // 2. Passive unless the follow camera looks through this one at a player.
    cEntity* fe = m_followCam.Get();
    if (!fe || !fe->IsTypeHash(EntityType::FCam))
        return;
    cFollowCamEntity* f = static_cast<cFollowCamEntity*>(fe);
    cEntity* followed = f->GetTarget();
    if (f->GetFixedCamera() != this || !f->IsFollowingPlayer() || !followed) {
        // Copying both positions each time lets the orbit begin at the follow camera's place when
        // this camera takes over.
        const V3D p = f->GetCamera()->position;
        SetPosition(p);
        m_camPos = p;
        return;
    }

    // 3. The followed character.
    const V3D pe = DrawnPosition(followed);
    const sWalkCharCameraInputs in = Inputs(followed);

    // 4. The character to keep in view.
    bool flag = false;
    cEntity* q = GetFollowedCharacter(followed, &flag);
    if (flag && f->IsAimLockExpired())
        q = nullptr;
    // The timer runs only while there is no living target. It starts at zero, so the first search
    // happens at once; a search that finds nobody also waits the full interval before the next.
    if (bAutoChooseTarget && (!q || Life(q) <= 0)) {
        if (m_autoTimer > 0.0f) {
            m_autoTimer -= dt;
        } else {
            m_autoTimer = CamV().ToNextAutoChooseTime;
            q = ChooseHostile(followed, pe);
            if (q)
                TargetName = q->GetName();
        }
    }

    // 5-7. Orbit: by the character's turn input without a target point,
    // else toward keeping the target point inside the facing cone.
    V3D position;
    GetPosition(&position);
    V3D tp;
    if (!TargetPoint(followed, q, pe, &tp)) {
        if (in.cameraTurn != 0.0f)
            position = TurnAbout(position, pe, in.cameraTurn * dt);
    } else {
        V3D d = position - pe;
        float len = d.Length();
        // Closer than one unit the direction is unreliable and the division below could be by
        // zero, so a unit offset along x stands in.
        if (len < 1.0f) {
            len = 1.0f;
            d = V3D(1.0f, 0.0f, 0.0f);
        }
        // The angle is measured from a point two radii nearer to the character than the camera.
        // With a distance of 500 and a radius of 50 that point is 400 away.
        const V3D a = pe + d * ((len - 2.0f * in.radius) / len);
        // The angle at that point between the target and the character, wrapped so that the orbit
        // doesn't take the long way round.
        const float y = WrapAngle(Yaw(a - tp) - Yaw(a - pe));
        const float m = FovFacing * Fov;
        float turn = 0.0f;
        // Inside the cone of half width m nothing turns. Outside, the speed grows with the excess
        // and is full at twice m: with m = 0.5 and y = 0.75 the factor is 0.5, so a MaxFacingSpeed
        // of 1.5 turns 0.75 radians per second. A cone of zero width would divide by zero, hence
        // the test.
        if (m > 0.0f) {
            if (y > m)
                turn = dt * std::min((y - m) / m, 1.0f);
            else if (y < -m)
                turn = dt * std::max((y + m) / m, -1.0f);
        }
        if (turn != 0.0f)
            position = TurnAbout(position, pe, turn * MaxFacingSpeed);
    }

    // 8. Distance and height limits.
    V3D d = position - pe;
    float len = d.Length();
    V3D n;
    if (len < 1.0f) {
        position = pe + V3D(1.0f, 0.0f, 0.0f);
        n = V3D(1.0f, 0.0f, 0.0f);
        len = 1.0f;
    } else {
        n = d * (1.0f / len);
    }
    // A tilt of 1 held for one second would cross the whole distance range and the whole sine
    // range. With limits of 500 and 1000, s = 0.05 adds 25 units.
    if (in.cameraTilt != 0.0f) {
        const float s = in.cameraTilt * dt;
        len += s * (FarDistance - NearDistance);
        n.y += s * (MaxAngleSin - MinAngleSin);
        n = n.Normalized();
        position = pe + n * len;
    }
    // Taken before the corrections, because recompute changes n while both tests below refer to
    // the slope from before.
    const float ny = n.y;
    auto recompute = [&] {
        d = position - pe;
        len = d.Length();
        if (len > 0.0f)
            n = d * (1.0f / len);
    };
    // Only the height changes; the horizontal offset stays. At length 1000 with a horizontal part
    // of 600, a limit of 0.5 sets the height to 500, which leaves a slope of about 0.64, so the
    // camera settles toward the limit over several updates.
    if (ny > MaxAngleSin) {
        position.y = pe.y + len * MaxAngleSin;
        recompute();
    }
    if (ny < MinAngleSin) {
        position.y = pe.y + len * MinAngleSin;
        recompute();
    }
    // If the limits cross, NearDistance wins.
    len = std::max(NearDistance, std::min(FarDistance, len));
    position = pe + n * len;

    // 9-10. The display distance and the sweep out of walls.
    m_dispDistance = DispDistance;
    const float radius = 1.65f * Near;
    V3D hit;
    if (!WorldSphereTest(pe, position, radius, &hit, CollisionMask)) {
        m_camPos = position;
    } else {
        const float h = (hit - pe).Length();
        // A hit at least NearDistance away is a good enough place. A hit at the character itself
        // also goes this way, since the other branch divides by h.
        if (h >= NearDistance || h <= 0.0f) {
            position = m_camPos = hit;
        } else {
            // The wall is too close: the entity keeps the near distance along the same direction,
            // even beyond the hit, while the camera itself stays at the wall and is raised. For
            // NearDistance 500, h 200 and SafeHeight 150 the lift is 300 / 500 * 150 = 90.
            position = pe + (hit - pe) * (NearDistance / h);
            const V3D up = hit + V3D(0.0f, (NearDistance - h) / NearDistance * SafeHeight, 0.0f);
            V3D stop = up;
            // A second sweep keeps the lift from going through a ceiling.
            m_camPos = WorldSphereTest(hit, up, radius, &stop, CollisionMask) ? stop : up;
            if (!q)
                m_dispDistance = 0.0f;
        }
    }
    SetPosition(position);

    // 11. The script's say on the position.
    if (m_onSetPos.IsSet()) {
        // A nonzero result puts the camera at the entity position computed above, dropping the
        // separate place chosen at a wall.
        m_onSetPos.PushObject(this);
        m_onSetPos.PushFloat(dt);
        if (m_onSetPos.Call(false) != 0)
            m_camPos = position;
    }
}

// Script members --------------------------------------------------------------------------

bool cFreeCameraEntity::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "buseFixedTargetPos"))
        return EntityMembers::Field(&buseFixedTargetPos, value, set);
    if (Is(name, "bAutoChooseTarget"))
        return EntityMembers::Field(&bAutoChooseTarget, value, set);
    // This member is no field but bit 0x400 of CollisionMask; the other bits stay. Setting it on a
    // mask of 14 gives 1038.
    if (Is(name, "bDynCollide")) {
        if (set)
            CollisionMask = *value ? (CollisionMask | 0x400u) : (CollisionMask & ~0x400u);
        else
            *value = (CollisionMask & 0x400u) != 0;
        return true;
    }
    return cFixedCameraEntity::AccessBool(name, value, set);
}

bool cFreeCameraEntity::AccessFloat(const char* name, double* value, bool set) {
    struct Row {
        const char* name;
        float* field;
    };
    // A further float member needs just one row here; names not found go to the base class.
    const Row rows[] = {{"SafeHeight", &SafeHeight},   {"NearDistance", &NearDistance},
                        {"FarDistance", &FarDistance}, {"MaxAngleSin", &MaxAngleSin},
                        {"MinAngleSin", &MinAngleSin}, {"MaxFacingSpeed", &MaxFacingSpeed},
                        {"FovFacing", &FovFacing}};
    for (const Row& r : rows) {
        if (!Is(name, r.name))
            continue;
        if (!set) {
            *value = *r.field;
            return true;
        }
        if (!Finite(*value, GetName(), name))
            return false;
        *r.field = float(*value);
        return true;
    }
    return cFixedCameraEntity::AccessFloat(name, value, set);
}

bool cFreeCameraEntity::AccessString(const char* name, const char** value, bool set) {
    // A null value on writing empties the text. On reading, the script gets a pointer into the
    // string itself, valid only until that string changes.
    std::string* text = Is(name, "TargetName") ? &TargetName : Is(name, "NodeName") ? &NodeName : nullptr;
    if (text) {
        if (set)
            text->assign(*value ? *value : "");
        else
            *value = text->c_str();
        return true;
    }
    if (Is(name, "OnSetPos")) {
        if (set)
            m_onSetPos.SetFunc(*value ? *value : "");
        else
            *value = m_onSetPos.GetName();
        return true;
    }
    return cFixedCameraEntity::AccessString(name, value, set);
}

bool cFreeCameraEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "FixedTargetPos"))
        return EntityMembers::VectorField(GetName(), name, &FixedTargetPos, x, y, z, set);
    return cFixedCameraEntity::AccessVector3(name, x, y, z, set);
}

int cFreeCameraEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "DoInterpTgt"))
        return cFixedCameraEntity::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float v[5];
    if (!in.Match("fffff"))
        return 0;
    // All five numbers are read and checked before the blend starts, so a bad one leaves the
    // limits and a running blend untouched.
    for (float& f : v)
        if (!in.ReadFloat(&f) || !Finite(f, GetName(), name))
            return 0;
    DoInterpTgt(v[0], v[1], v[2], v[3], v[4]);
    return 0;
}

void RegisterFreeCamera() {
    // The lambda captures nothing and returns a newly allocated entity to its caller.
    cWorld::RegisterEntityClass(EntityType::FreeCam, [](const char* name, float x, float y, float z) -> cEntity* {
        return new cFreeCameraEntity(name, x, y, z);
    });
}
