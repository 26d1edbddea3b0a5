// The rigid body's script members and methods (see RigidBody.h). Names the
// body does not own go to the living entity. Numbers from scripts are
// checked: a value that is not finite is refused. Members that only read
// refuse a write, and the other way round.
#include "PhysX/RigidBody.h"

#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "Actions/RagDollDamagePart.h"
#include "PhysX/SurfaceTable.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Reads or writes a member that needs no conversion and no side effect. It returns true so that an
// accessor can return the call directly.
template <typename T> bool Field(T* field, T* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// Integer access to a bool: a write takes any nonzero value as true, a read gives exactly 0 or 1.
bool BoolField(bool* field, int* value, bool set) {
    if (set)
        *field = *value != 0;
    else
        *value = *field ? 1 : 0;
    return true;
}

bool Finite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// Scripts give and get angles in degrees while the entity keeps radians. The second factor is 180
// divided by pi, so a stored 1.5708 reads as about 90.
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 180.0 * 0.3183098861837907;

} // namespace

// Each own name returns from its branch, so it hides a member of the same name in the living
// entity. False means that the access was refused.
bool cPxBodyPhysics::AccessInt(const char* name, int* value, bool set) {
    if (Is(name, "Kinematic")) {
        // Passes on the result of SetKinematic, so the script learns when the change was refused.
        if (set)
            return SetKinematic(*value != 0);
        *value = IsKinematic() ? 1 : 0;
        return true;
    }
    if (Is(name, "KinematicPieceStatus"))
        return BoolField(&m_kinematicPieceStatus, value, set);
    if (Is(name, "Static")) {
        if (set)
            return false;
        *value = IsStatic() ? 1 : 0;
        return true;
    }
    // Maps to sleep, not to the active state: it reads 1 while the body is awake, and writing 0
    // puts it to sleep.
    if (Is(name, "Enable")) {
        if (!set) {
            *value = IsSleeping() ? 0 : 1;
            return true;
        }
        if (*value != 0)
            WakeUp();
        else
            PutToSleep();
        return true;
    }
    // The sense is turned round on reading, because the body is asked whether collision is
    // disabled.
    if (Is(name, "EnableCollision")) {
        if (set)
            SetCollisionEnabled(*value != 0);
        else
            *value = IsCollisionDisabled() ? 0 : 1;
        return true;
    }
    if (Is(name, "Detachable"))
        return BoolField(&m_detachable, value, set);
    if (Is(name, "DestroyableOnContact"))
        return BoolField(&m_destroyableOnContact, value, set);
    if (Is(name, "AutoDestroy"))
        return BoolField(&m_autoDestroy, value, set);
    if (Is(name, "CrashableModelNodeIndex"))
        return Field(&m_crashableModelNodeIndex, value, set);
    if (Is(name, "CrashableElement"))
        return BoolField(&m_crashableElement, value, set);
    if (Is(name, "SurfaceHitNumberSounds"))
        return Field(&m_surfaceHitSoundCount, value, set);
    // Both names only read, and isGlass is 0 for every body that uses this accessor.
    if (Is(name, "NumJoints") || Is(name, "isGlass")) {
        if (set)
            return false;
        *value = Is(name, "NumJoints") ? m_jointCount : 0;
        return true;
    }
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool cPxBodyPhysics::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bWeakPoint"))
        return Field(&m_weakPoint, value, set);
    if (Is(name, "bDontBlockAim"))
        return Field(&m_dontBlockAim, value, set);
    if (Is(name, "bUseWhipCollisionMesh"))
        return Field(&m_useWhipCollisionMesh, value, set);
    // The dissolve end time starts at -1 and CrashObject sets it on a piece, so a positive value
    // means dissolving has been started. The clock is not consulted, so this stays true after that
    // time has passed.
    if (Is(name, "bIsRagdollPart") || Is(name, "bIsDissolving")) {
        if (set)
            return false;
        *value = Is(name, "bIsRagdollPart") ? IsRagdollPart() : m_dissolveSoundEnd > 0.0f;
        return true;
    }
    if (Is(name, "bFootTest")) {
        if (!set) {
            *value = (GetCollisionMask() & 0x1000) != 0;
            return true;
        }
        // Changes only bit 0x1000 and keeps the kind's bit that the world's body queries need.
        // Clearing it in 0x1100 leaves 0x100; setting it again gives 0x1100.
        SetCollisionMask(*value ? (GetCollisionMask() | 0x1000u) : (GetCollisionMask() & ~0x1000u));
        return true;
    }
    // The same member as the integer name KinematicPieceStatus. CrashObject applies it when it
    // releases this body from its parent.
    if (Is(name, "bKinematicPieceStatus"))
        return Field(&m_kinematicPieceStatus, value, set);
    if (Is(name, "DisolveAndBurn"))
        return Field(&m_dissolveAndBurn, value, set);
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool cPxBodyPhysics::AccessFloat(const char* name, double* value, bool set) {
    // Pairs a script name with a member for floats that are stored as they are. A new one of this
    // sort needs only a row in the table, since both loops below run over it.
    struct Plain {
        const char* name;
        float cPxBodyPhysics::*field;
    };
    static const Plain kPlain[] = {{"MinVelSoundColl", &cPxBodyPhysics::m_minImpactSpeed},
                                   {"SurfaceHitVolume", &cPxBodyPhysics::m_surfaceHitVolume},
                                   {"DisolveDelayTime", &cPxBodyPhysics::m_dissolveDelayTime},
                                   {"DisolveDeleteTime", &cPxBodyPhysics::m_dissolveDeleteTime}};
    // Every name with a branch of its own below must be listed here, or it goes to the living
    // entity before its branch is reached. The last name is handled by elimination, so a name
    // listed without a branch would end up there.
    const bool known = Is(name, "Mass") || Is(name, "CCDMotionThreshold") || Is(name, "CrashObject") ||
                       Is(name, "RadialForceScalar") || Is(name, "Damping") || Is(name, "MaxColSoundTimeStamp");
    bool plain = false;
    for (const Plain& p : kPlain)
        plain = plain || Is(name, p.name);
    if (!known && !plain)
        return cWithLifeEntity::AccessFloat(name, value, set);
    // One check ahead of all branches, so no member or setter below receives a NaN or an infinity.
    if (set && !std::isfinite(*value)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
        return false;
    }
    for (const Plain& p : kPlain) {
        if (!Is(name, p.name))
            continue;
        if (set)
            this->*p.field = float(*value);
        else
            *value = this->*p.field;
        return true;
    }
    if (Is(name, "Mass")) {
        if (!set) {
            *value = GetMass();
            return true;
        }
        const float before = GetMass();
        SetMass(float(*value));
        // A value of zero or less counts as accepted only if the mass really changed. If the mass
        // is 50, -1 is written and the mass stays 50, the script gets false.
        return *value > 0.0 || GetMass() != before;
    }
    if (Is(name, "CCDMotionThreshold")) {
        // The threshold is kept by the actor alone, so without one there is nothing to read or
        // write.
        if (!m_actor)
            return false;
        if (set)
            m_actor->setCCDMotionThreshold(float(*value));
        else
            *value = m_actor->getCCDMotionThreshold();
        return true;
    }
    if (Is(name, "CrashObject")) {
        // A write that acts as a call, with the value as the throw force; reading it is refused.
        if (!set || !std::isfinite(*value))
            return false;
        // This ends in Delete on this very body, so nothing here touches its members afterwards.
        CrashObject(float(*value));
        return true;
    }
    if (Is(name, "RadialForceScalar")) {
        if (set)
            SetRadialForceScalar(float(*value));
        else
            *value = GetRadialForceScalar();
        return true;
    }
    if (Is(name, "Damping")) {
        if (set)
            SetDamping(float(*value));
        else
            *value = GetDamping();
        return true;
    }
    // "MaxColSoundTimeStamp"
    if (set)
        return false;
    *value = m_dissolveSoundEnd;
    return true;
}

bool cPxBodyPhysics::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "LinkPiece")) {
        // A write that acts as a call: the value is the name of the piece, and LinkPiece decides
        // whether the link is allowed.
        if (!set || !*value)
            return false;
        cWorld* world = GetWorld();
        cEntity* piece = world ? world->FindEntity(*value) : nullptr;
        // Accepts every kind of rigid body, and makes the cast below valid.
        if (!piece || !piece->IsTypeHash(EntityType::PxBodyPhysics)) {
            DebugPrintf("WARNING : '%s' LinkPiece: '%s' is no physics body\n", GetName(), *value);
            return false;
        }
        return LinkPiece(static_cast<cPxBodyPhysics*>(piece));
    }
    // The two names walk the pieces, newest first, and an empty name marks the end. The cursor
    // belongs to the body, so two walks over the same body disturb each other, and linking or
    // unlinking a piece sets it back to the start.
    if (Is(name, "FirstLinkPiece") || Is(name, "NextLinkPiece")) {
        if (set)
            return false;
        // The cursor never passes the size of the list. With two pieces, First gives index 0, Next
        // gives 1, and further calls stay at 2 and return the empty name.
        if (Is(name, "FirstLinkPiece"))
            m_pieceCursor = 0;
        else if (m_pieceCursor < m_pieces.size())
            ++m_pieceCursor;
        *value = m_pieceCursor < m_pieces.size() ? m_pieces[m_pieceCursor]->GetName() : "";
        return true;
    }
    if (Is(name, "JointedEntity")) {
        if (set)
            return false;
        // Only the joint at index 0 is reported. The empty name stands for no joint as well as for
        // a joint to the world.
        cEntity* other = GetJointedEntity(0);
        *value = other ? other->GetName() : "";
        return true;
    }
    if (Is(name, "SurfaceStr")) {
        if (!set) {
            *value = GetSurfaceName(GetSurfaceType());
            return true;
        }
        // An unknown surface name gives a negative index and is refused, so the body keeps the
        // surface it had.
        const int index = *value ? FindSurfaceIndex(*value) : -1;
        if (index < 0)
            return false;
        SetSurfaceType(index);
        return true;
    }
    if (Is(name, "SurfaceHitSound")) {
        if (!set || !*value)
            return false;
        m_surfaceHitSound = *value;
        return true;
    }
    return cWithLifeEntity::AccessString(name, value, set);
}

bool cPxBodyPhysics::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    // Lists every name handled below; one left out goes to the living entity. ForcePos is the
    // final else, so another write-only name needs its own branch ahead of it.
    static const char* const kOwn[] = {"Ang",   "Pos",      "TempPos", "KeepingForce",
                                       "Force", "ForcePos", "Vel",     "AnchorPos"};
    bool own = false;
    for (const char* n : kOwn)
        own = own || Is(name, n);
    if (!own)
        return cWithLifeEntity::AccessVector3(name, x, y, z, set);
    // A single bad component refuses the whole vector before anything is changed.
    if (set && !Finite(*x, *y, *z)) {
        DebugPrintf("WARNING : '%s' %s: bad number\n", GetName(), name);
        return false;
    }
    const V3D in(static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*z));
    auto out = [&](const V3D& v) {
        *x = v.x, *y = v.y, *z = v.z;
        return true;
    };
    if (Is(name, "Ang")) {
        if (!set) {
            // Reads the logic angles in radians and turns them into degrees; the write below does
            // the opposite, so 180 becomes about 3.14159.
            const V3D a = GetLogicAngles();
            *x = a.x * kRadToDeg, *y = a.y * kRadToDeg, *z = a.z * kRadToDeg;
            return true;
        }
        SetAngles(V3D(float(*x * kDegToRad), float(*y * kDegToRad), float(*z * kDegToRad)));
        return true;
    }
    if (Is(name, "Pos")) {
        if (set) {
            SetPosition(in);
            return true;
        }
        V3D p;
        GetPosition(&p);
        return out(p);
    }
    // Stored here without acting on the body. CrashObject copies it to the pieces it throws out.
    if (Is(name, "KeepingForce")) {
        if (set)
            m_keepingForce = in;
        else
            out(m_keepingForce);
        return true;
    }
    if (Is(name, "Vel")) {
        if (set)
            SetLinearVelocity(in);
        else
            out(GetLinearVelocity());
        return true;
    }
    if (Is(name, "AnchorPos")) {
        // a body without joints has no anchor to move
        if (!set)
            return out(GetJointAnchor(0));
        if (m_jointCount == 0)
            return false;
        SetJointAnchor(0, in);
        return true;
    }
    if (!set) // the rest only write
        return false;
    // The point is static and shared by all bodies. A script must write TempPos directly before
    // ForcePos, because a write through any other body in between changes where the impulse acts.
    if (Is(name, "TempPos"))
        s_tempPosition = in;
    else if (Is(name, "Force"))
        AddImpulse(in);
    else
        AddImpulseAtPosition(in, s_tempPosition);
    return true;
}

bool cPxBodyPhysics::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oRagDollDamagePart")) {
        if (!set) {
            *value = m_damagePart;
            return true;
        }
        const char* type = *value ? (*value)->GetTypeName() : nullptr;
        // Null passes and unlinks. Any other object must report exactly the type name RDDamage,
        // which the cast in SetDamagePart depends on.
        if (*value && (!type || std::strcmp(type, "RDDamage") != 0))
            return false;
        SetDamagePart(*value);
        return true;
    }
    return cWithLifeEntity::AccessObject(name, value, set);
}

void cPxBodyPhysics::SetDamagePart(cBaseScriptType* part) {
    // Kept as a plain pointer; this method takes no ownership of the part.
    m_damagePart = part;
    // null keeps the surface; only a damage part is ever linked
    if (part && part->GetTypeName() && !std::strcmp(part->GetTypeName(), "RDDamage")) {
        const int surface = static_cast<cRagDollDamagePart*>(part)->Surface;
        // A negative surface on the part means that the body keeps its own.
        if (surface >= 0)
            SetSurfaceType(surface);
    }
}

// Handles two functions and leaves other names to the living entity. A known name without an
// argument collection returns 1; arguments that do not fit return 0 with no result pushed.
int cPxBodyPhysics::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool ray = Is(name, "CheckRayIntersection");
    const bool breakable = Is(name, "IsBreakable");
    if (!ray && !breakable)
        return cWithLifeEntity::CallFunction(name, args, state);
    if (!args)
        return 1;
    // The letters are matched as a string, so an array without a terminating zero is refused
    // before the argument reader is built on it.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    if (breakable) {
        if (!in.Match(""))
            return 0;
        // Breakable means that at least one piece is still linked and the body is not
        // invulnerable.
        return ScriptPushResults(state, "b", int(!m_pieces.empty() && !IsInvulnerable()));
    }
    // The seven numbers are the ray's origin, its direction and its length, in that order.
    if (!in.Match("fffffff"))
        return 0;
    float f[7];
    for (float& v : f)
        if (!in.ReadFloat(&v) || !std::isfinite(v)) {
            DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
            return 0;
        }
    V3D point, normal;
    // The last argument leaves ragdoll parts out of the test.
    const bool hit = RayCast(V3D(f[0], f[1], f[2]), V3D(f[3], f[4], f[5]), f[6], &point, &normal, true);
    // Vector results are passed as arrays of four floats, so a zero fills the last place.
    float p[4] = {point.x, point.y, point.z, 0}, n[4] = {normal.x, normal.y, normal.z, 0};
    return ScriptPushResults(state, "bvv", int(hit), p, n);
}
