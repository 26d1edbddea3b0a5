// The walking character's script members and methods (see WalkCharEntity.h).
//
// Methods whose work belongs to the character's movement, traversal and
// impulse steps are registered with their argument letters; until those
// steps exist they check the letters and do nothing.
#include "Actions/ActCtrl.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

// Scripts work in degrees and the character in radians. The factors are doubles, so a value is
// converted at full precision before it is narrowed to float.
const double kRadToDeg = 57.29577951308232;
const double kDegToRad = 0.017453292519943295;

// Both strings must be non-null, since they are read without a test.
bool StartsWith(const char* name, const char* prefix) {
    return !std::strncmp(name, prefix, std::strlen(prefix));
}

// Rejects NaN and both infinities. A NaN stored in an angle or a position would spread into each
// sum it enters.
bool Finite(double v) {
    return std::isfinite(v);
}

// Always returns false, so a setter can warn and refuse in a single return statement.
bool Refused(const cEntity* e, const char* member) {
    DebugPrintf("WARNING : '%s' %s: not a finite number\n", e->GetName(), member);
    return false;
}

// Keeps the flag at 0 or 1 whatever the script writes: after writing 5 it reads back as 1.
bool ByteInt(uint8_t* field, int* v, bool set) {
    if (set)
        *field = *v != 0 ? 1 : 0;
    else
        *v = *field ? 1 : 0;
    return true;
}

// This and the ReadOnly helpers below refuse a write by returning false, and then leave the value
// behind the pointer alone.
bool ReadOnlyInt(int value, int* v, bool set) {
    if (set)
        return false;
    *v = value;
    return true;
}

bool ReadOnlyFloat(float value, double* v, bool set) {
    if (set)
        return false;
    *v = value;
    return true;
}

bool ReadOnlyBool(bool value, bool* v, bool set) {
    if (set)
        return false;
    *v = value;
    return true;
}

// A null text reads as empty, so a script never gets a null string. The pointer is passed on
// without a copy, so the text has to outlive the accessor call.
bool ReadOnlyText(const char* text, const char** v, bool set) {
    if (set)
        return false;
    *v = text ? text : "";
    return true;
}

// A null object is still a successful read, which lets an empty slot be told from a refused write.
bool ReadOnlyObject(cBaseScriptType* object, cBaseScriptType** v, bool set) {
    if (set)
        return false;
    *v = object;
    return true;
}

// Tests all three numbers before writing, so a refused vector leaves the output as it was. A
// component of 180 with kDegToRad is stored as about 3.14159.
bool SetVector(V3D* out, const double* x, const double* y, const double* z, double scale) {
    if (!Finite(*x) || !Finite(*y) || !Finite(*z))
        return false;
    *out = V3D(float(*x * scale), float(*y * scale), float(*z * scale));
    return true;
}

void GetVector(const V3D& v, double* x, double* y, double* z, double* w, double scale) {
    *x = v.x * scale;
    *y = v.y * scale;
    *z = v.z * scale;
    // The fourth component is optional: AccessVector3 passes null for it.
    if (w)
        *w = 0.0;
}

// The angles of the direction from a point to the character.
V3D AnglesTowards(const V3D& from, const V3D& to) {
    // Forward is -Z, so looking at the point needs the angles of the opposite direction. A point
    // at the origin and a character at (0, 0, 5) give yaw 0, and a point above the character gives
    // a positive pitch. If both coincide, the angles are 0.
    const V3D d = to - from;
    return V3D(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f);
}

} // namespace

// Typed access: the forwarding prefixes, then this class's members (also
// for callers that ask the typed access directly), then the living entity.

namespace {
// A member of another kind counts as not found, so a typed access with the wrong type goes on to
// the base class and no unsuitable accessor is called.
cBaseScriptValue* OwnMember(const char* name, int baseKind) {
    cBaseScriptValue* m = cWalkCharEntity::GetScriptClass().FindMember(name);
    return m && m->GetBaseKind() == baseKind ? m : nullptr;
}
} // namespace

// Booleans have no forwarding prefix. Once an own member matches, its answer is final: a refusal
// is returned and not tried again in the base class.
bool cWalkCharEntity::AccessBool(const char* name, bool* value, bool set) {
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_BOOL))
        return m->AccessBool(this, value, set);
    return cWithLifeEntity::AccessBool(name, value, set);
}

bool cWalkCharEntity::AccessInt(const char* name, int* value, bool set) {
    // The 5 skipped characters are the prefix itself. Without a weapon the access fails here and
    // does not fall through to a member of the same name.
    if (StartsWith(name, "Weap_"))
        return oWeapCtrl && oWeapCtrl->AccessInt(name + 5, value, set);
    // Skips the 7 characters of the prefix and looks up the rest on the controller, which is a
    // part of the character and so needs no null test.
    if (StartsWith(name, "InCtrl_"))
        return ScriptAccessInt(&owc, name + 7, value, set);
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_INT))
        return m->AccessInt(this, value, set);
    return cWithLifeEntity::AccessInt(name, value, set);
}

bool cWalkCharEntity::AccessFloat(const char* name, double* value, bool set) {
    if (StartsWith(name, "Weap_"))
        return oWeapCtrl && oWeapCtrl->AccessFloat(name + 5, value, set);
    if (StartsWith(name, "InCtrl_"))
        return ScriptAccessFloat(&owc, name + 7, value, set);
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_FLOAT))
        return m->AccessFloat(this, value, set);
    return cWithLifeEntity::AccessFloat(name, value, set);
}

// Only the weapon is reached by prefix here. A text name starting with "InCtrl_" is looked up like
// any other member, and the same holds for vectors.
bool cWalkCharEntity::AccessString(const char* name, const char** value, bool set) {
    if (StartsWith(name, "Weap_"))
        return oWeapCtrl && oWeapCtrl->AccessString(name + 5, value, set);
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_STRING))
        return m->AccessString(this, value, set);
    return cWithLifeEntity::AccessString(name, value, set);
}

bool cWalkCharEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (StartsWith(name, "Weap_"))
        return oWeapCtrl && oWeapCtrl->AccessVector3(name + 5, x, y, z, set);
    // The vector accessors take a fourth component that this interface lacks, hence the null.
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_VECTOR))
        return m->AccessVector(this, x, y, z, nullptr, set);
    return cWithLifeEntity::AccessVector3(name, x, y, z, set);
}

bool cWalkCharEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_OBJECT))
        return m->AccessObject(this, value, set);
    return cWithLifeEntity::AccessObject(name, value, set);
}

// Script methods are found through the same member table, by the function kind, and an unknown
// name is passed to the base class.
int cWalkCharEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (cBaseScriptValue* m = OwnMember(name, SCRIPT_BASE_FUNCTION))
        return m->CallFunction(this, args, state);
    return cWithLifeEntity::CallFunction(name, args, state);
}

// Integer members ----------------------------------------------------------------------

bool cWalkCharEntity::ScrSurface(int* v, bool set) {
    if (!set) {
        *v = iLastStepSurface;
        return true;
    }
    // Writing the surface that is already stored does not call the script callback.
    if (*v != iLastStepSurface) {
        const int old = iLastStepSurface;
        // Stored before the call, so a handler that reads the member back gets the new surface.
        // The old one is kept in a local to be passed along.
        iLastStepSurface = *v;
        if (cActCtrl* ctrl = GetActCtrl())
            if (cActClass* c = ctrl->GetActClass())
                if (c->OnSurfaceChange.IsSet()) {
                    // The push order is the handler's argument order: the character, the old
                    // surface, the new surface.
                    c->OnSurfaceChange.PushObject(this);
                    c->OnSurfaceChange.PushInt(old);
                    c->OnSurfaceChange.PushInt(*v);
                    c->OnSurfaceChange.Call(false);
                }
    }
    // Written on each set, even for an unchanged surface, and so replaces a value left by
    // CheckAndCallSurfaceChange.
    PendingSurface = *v;
    return true;
}

// Reads the field directly, but a write goes through SetPlayerIndex. Assigning UsrControl here
// would bypass whatever else that setter does.
bool cWalkCharEntity::ScrUsrControl(int* v, bool set) {
    if (set)
        SetPlayerIndex(*v);
    else
        *v = UsrControl;
    return true;
}

bool cWalkCharEntity::ScrIgnoreUsrControl(int* v, bool set) {
    if (set)
        owc.SetIgnoreUserControl(*v != 0);
    else
        *v = owc.IgnoreUserControl ? 1 : 0;
    return true;
}

bool cWalkCharEntity::ScrDisableControl(int* v, bool set) {
    return ByteInt(&DisableControl, v, set);
}

// A write always passes true as the second argument. The script method SetFalling lets the caller
// choose it.
bool cWalkCharEntity::ScrIsFalling(int* v, bool set) {
    if (set)
        SetFalling(*v != 0, true);
    else
        *v = isFalling ? 1 : 0;
    return true;
}

bool cWalkCharEntity::ScrIsWalking(int* v, bool set) {
    return ByteInt(&isWalking, v, set);
}

bool cWalkCharEntity::ScrIsCrouch(int* v, bool set) {
    return ReadOnlyInt(isCrouch ? 1 : 0, v, set);
}

// Looks at the class alone, while bIsFlying also counts the running action and falling.
bool cWalkCharEntity::ScrCanFly(int* v, bool set) {
    const cActClass* c = GetActClass();
    return ReadOnlyInt(c && c->CanFly ? 1 : 0, v, set);
}

// Reads 0 when there is no controller or nothing plays, which a script cannot tell from an action
// whose priority is 0.
bool cWalkCharEntity::ScrActionPriority(int* v, bool set) {
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ReadOnlyInt(channel && channel->action ? channel->action->PriorityLevel : 0, v, set);
}

bool cWalkCharEntity::ScrEnableEmbeddedActor(int*, bool set) {
    // Write-only, and nothing makes an embedded actor for walking characters.
    (void)set;
    return false;
}

bool cWalkCharEntity::ScrJumpCounter(int* v, bool set) {
    if (set)
        JumpCounter = *v;
    else
        *v = JumpCounter;
    return true;
}

bool cWalkCharEntity::ScrComboStatus(int* v, bool set) {
    if (set)
        ComboStatus = *v;
    else
        *v = ComboStatus;
    return true;
}

// Float members ------------------------------------------------------------------------

#define WALK_FLOAT_FIELD(Fn, Field)                                                                                    \
    bool cWalkCharEntity::Fn(double* v, bool set) {                                                                    \
        if (!set) {                                                                                                    \
            *v = Field;                                                                                                \
            return true;                                                                                               \
        }                                                                                                              \
        if (!Finite(*v))                                                                                               \
            return Refused(this, #Field);                                                                              \
        Field = float(*v);                                                                                             \
        return true;                                                                                                   \
    }

// These four store straight into the field, without a setter. The macro refuses a number that is
// not finite, names the field in the warning and keeps the old value.
WALK_FLOAT_FIELD(ScrTimeToCheckClimb, TimeToCheckClimb)
WALK_FLOAT_FIELD(ScrTimeToExtraRelax, TimeToExtraRelax)
WALK_FLOAT_FIELD(ScrFloorDist, FloorDist)
WALK_FLOAT_FIELD(ScrFlyFric, FlyFric)

bool cWalkCharEntity::ScrSlidingAndFallingTime(double* v, bool set) {
    return ReadOnlyFloat(SlidingAndFallingTime, v, set);
}

// Without a weapon both reading and writing fail. A value above 0 holds back the extra idles and
// brings idle variants back to the plain one in UpdateOrientation.
bool cWalkCharEntity::ScrRechargeTime(double* v, bool set) {
    if (!oWeapCtrl)
        return false;
    if (!set) {
        *v = oWeapCtrl->RechargeTime;
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "RechargeTime");
    oWeapCtrl->RechargeTime = float(*v);
    return true;
}

// Shares its read value with JustYModelDisp. The two members differ only in the setter that a
// write goes through.
bool cWalkCharEntity::ScrYModelDisp(double* v, bool set) {
    if (!set) {
        *v = YModelDisp;
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "YModelDisp");
    SetYModelDisp(float(*v));
    return true;
}

bool cWalkCharEntity::ScrJustYModelDisp(double* v, bool set) {
    if (!set) {
        *v = YModelDisp;
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "JustYModelDisp");
    SetJustYModelDisp(float(*v));
    return true;
}

// The write goes through SetGhostTime, unlike the macro members above, which assign their field.
bool cWalkCharEntity::ScrGhostTime(double* v, bool set) {
    if (!set) {
        *v = GhostTime;
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "GhostTime");
    SetGhostTime(float(*v));
    return true;
}

bool cWalkCharEntity::ScrRunningTime(double* v, bool set) {
    return ReadOnlyFloat(RunningTime, v, set);
}

bool cWalkCharEntity::ScrTimePushingStick(double* v, bool set) {
    return ReadOnlyFloat(TimePushingStick, v, set);
}

// Degrees on the script side: writing 90 stores about 1.5708. The angle is not wrapped here;
// UpdateOrientation wraps the heading error it forms from it.
bool cWalkCharEntity::ScrDisplAng(double* v, bool set) {
    if (!set) {
        *v = DisplAng * kRadToDeg;
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "DisplAng");
    DisplAng = float(*v * kDegToRad);
    return true;
}

bool cWalkCharEntity::ScrPhyRadius(double* v, bool set) {
    // Scripts of older characters still write it: accepted, and without effect.
    if (set)
        return true;
    return ReadOnlyFloat(PhyRadius, v, set);
}

// The speed belongs to the character's own clock and not to a field here, so both directions go
// through the clock.
bool cWalkCharEntity::ScrLocalTimerSpeed(double* v, bool set) {
    if (!set) {
        *v = GetClock().GetSpeed();
        return true;
    }
    if (!Finite(*v))
        return Refused(this, "LocalTimerSpeed");
    GetClock().SetSpeed(float(*v));
    return true;
}

// Text members -------------------------------------------------------------------------

bool cWalkCharEntity::ScrExtraSufix(const char** v, bool set) {
    // A write goes through SetActionSet. A read hands out the string's own buffer, which is valid
    // only until ExtraSufix changes.
    if (set)
        SetActionSet(*v);
    else
        *v = ExtraSufix.c_str();
    return true;
}

// Gives the same text as WeaponSufixPart, and an empty one without a weapon.
bool cWalkCharEntity::ScrWeaponType(const char** v, bool set) {
    return ReadOnlyText(oWeapCtrl ? oWeapCtrl->GetActionPrefix() : "", v, set);
}

bool cWalkCharEntity::ScrWeaponSufixPart(const char** v, bool set) {
    return ReadOnlyText(oWeapCtrl ? oWeapCtrl->GetActionPrefix() : "", v, set);
}

// The whole ActionPrefix, which the action lookups put in front of each name, and not just the
// weapon's part.
bool cWalkCharEntity::ScrWeaponSufix(const char** v, bool set) {
    return ReadOnlyText(ActionPrefix.c_str(), v, set);
}

bool cWalkCharEntity::ScrCollideEntity(const char** v, bool set) {
    if (!set) {
        *v = CollideEntity.GetName();
        return true;
    }
    // Scripts may only clear the reference, by writing a null or empty name. A real name is
    // refused and the present entity stays.
    if (*v && **v)
        return false;
    CollideEntity.Reset();
    return true;
}

bool cWalkCharEntity::ScrRagdollContainer(const char** v, bool set) {
    cActCtrl* ctrl = GetActCtrl();
    // The controller's ragdoll object need not be an entity, so the cast is checked. With no
    // ragdoll entity the read fails and does not return an empty name.
    cEntity* ragdoll = ctrl ? dynamic_cast<cEntity*>(ctrl->GetRagdollObject()) : nullptr;
    if (set || !ragdoll)
        return false;
    *v = ragdoll->GetName();
    return true;
}

// Read as a name but held as a reference; a written name is passed to SetTargetEntity. AimEntity
// and SelectedEntity work the same way with their own setters.
bool cWalkCharEntity::ScrTgtEntity(const char** v, bool set) {
    if (set)
        SetTargetEntity(*v);
    else
        *v = TgtEntity.GetName();
    return true;
}

bool cWalkCharEntity::ScrAimEntity(const char** v, bool set) {
    if (set)
        SetAimEntity(*v);
    else
        *v = AimEntity.GetName();
    return true;
}

bool cWalkCharEntity::ScrAutoSelectedEntity(const char** v, bool set) {
    return ReadOnlyText(AutoSelectedEntity.GetName(), v, set);
}

bool cWalkCharEntity::ScrSelectedEntity(const char** v, bool set) {
    if (set)
        SetSelectedEntity(*v);
    else
        *v = SelectedEntity.GetName();
    return true;
}

bool cWalkCharEntity::ScrBlockEnemy(const char** v, bool set) {
    if (!set) {
        *v = owc.LockTarget.GetName();
        return true;
    }
    cWorld* world = GetWorld();
    // A null name, or one that finds nothing, passes null and so clears the lock. The text is the
    // reason handed to the controller.
    owc.SetLockTarget(world && *v ? world->FindEntity(*v) : nullptr, "Scripted Event");
    return true;
}

bool cWalkCharEntity::ScrForceEndWalkAction(const char** v, bool set) {
    if (!set)
        return false;
    cActCtrl* ctrl = GetActCtrl();
    cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    // The name is looked up exactly as given, without ActionPrefix in front. A null or unknown
    // name clears the field, and the write still succeeds.
    ForceEndWalkAction = c && *v ? c->FindAction(*v) : nullptr;
    return true;
}

bool cWalkCharEntity::ScrFPSEntity(const char** v, bool set) {
    return ReadOnlyText(FPSEntity.GetName(), v, set);
}

// Write-only: a read fails even while PlayExtraRelax has an action stored there.
bool cWalkCharEntity::ScrExtraWalkAction(const char** v, bool set) {
    if (!set)
        return false;
    SetExtraWalkAction(*v);
    return true;
}

// Vector members -----------------------------------------------------------------------

bool cWalkCharEntity::ScrDispVel(double* x, double* y, double* z, double* w, bool set) {
    if (set)
        return false;
    // The scale of 1.0 passes the velocity on unchanged, with no conversion to degrees as for the
    // angles.
    GetVector(DispVel, x, y, z, w, 1.0);
    return true;
}

bool cWalkCharEntity::ScrViewPos(double* x, double* y, double* z, double*, bool set) {
    V3D point;
    if (!set)
        return false;
    if (!SetVector(&point, x, y, z, 1.0))
        return Refused(this, "ViewPos");
    V3D p;
    GetPosition(&p);
    // Turns the view towards the world point as seen from the character's present position. It is
    // worked out once, so the view does not follow the point if the character moves later.
    SetViewAng(AnglesTowards(point, p));
    return true;
}

bool cWalkCharEntity::ScrJustViewPos(double* x, double* y, double* z, double*, bool set) {
    V3D point;
    if (!set)
        return false;
    if (!SetVector(&point, x, y, z, 1.0))
        return Refused(this, "JustViewPos");
    V3D p;
    GetPosition(&p);
    // The same angles as for ViewPos, handed to SetJustViewAng instead of SetViewAng.
    SetJustViewAng(AnglesTowards(point, p));
    return true;
}

// Takes the body's angles in degrees and cannot be read back.
bool cWalkCharEntity::ScrRotateAng(double* x, double* y, double* z, double*, bool set) {
    V3D angles;
    if (!set)
        return false;
    if (!SetVector(&angles, x, y, z, kDegToRad))
        return Refused(this, "RotateAng");
    SetAnglesNoInterp(angles);
    // Puts the model at the new angles within this call. The time of 0 makes PlaceCharacterModel
    // stop before the modifiers, the strafing lean and the camera values.
    PlaceModel(0.0f);
    return true;
}

// Reads and writes degrees. A refused vector leaves the view as it was, because the setter runs
// only after all three numbers pass.
bool cWalkCharEntity::ScrViewAng(double* x, double* y, double* z, double* w, bool set) {
    if (!set) {
        GetVector(ViewAng, x, y, z, w, kRadToDeg);
        return true;
    }
    V3D angles;
    if (!SetVector(&angles, x, y, z, kDegToRad))
        return Refused(this, "ViewAng");
    SetViewAng(angles);
    return true;
}

// Reads the same ViewAng as the member above; only the setter used for a write differs.
bool cWalkCharEntity::ScrJustViewAng(double* x, double* y, double* z, double* w, bool set) {
    if (!set) {
        GetVector(ViewAng, x, y, z, w, kRadToDeg);
        return true;
    }
    V3D angles;
    if (!SetVector(&angles, x, y, z, kDegToRad))
        return Refused(this, "JustViewAng");
    SetJustViewAng(angles);
    return true;
}

// Object members -----------------------------------------------------------------------

bool cWalkCharEntity::ScrOwc(cBaseScriptType** v, bool set) {
    // Hands out the address of a part of the character, as the platform, line and whip members
    // below do, so the object lives no longer than the character.
    return ReadOnlyObject(&owc, v, set);
}

bool cWalkCharEntity::ScrPlatformLinker(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(&PlatformLink, v, set);
}

bool cWalkCharEntity::ScrLineLinker(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(&LineLink, v, set);
}

bool cWalkCharEntity::ScrWhip(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(&oWhip, v, set);
}

// The weapon is held by pointer and may be absent, in which case the read succeeds with a null
// object.
bool cWalkCharEntity::ScrWeapCtrl(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(oWeapCtrl, v, set);
}

// The reference is resolved at each read, so an empty one gives null.
bool cWalkCharEntity::ScrFPSEntityObj(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(FPSEntity.Get(), v, set);
}

void cWalkCharEntity::SetLinkedEntity(cEntity* e) {
    // The slot is emptied first, so a null entity or the character itself ends with no link, not
    // with the old one.
    LinkedEntity.Reset();
    if (e && e != this)
        e->AttachRef(&LinkedEntity);
}

// Nil, or any entity but the character itself.
bool cWalkCharEntity::ScrLinkedEntityObj(cBaseScriptType** v, bool set) {
    if (!set) {
        *v = LinkedEntity.Get();
        return true;
    }
    // A script can pass an object that is no entity, so the cast is checked. Such an object, or
    // the character itself, is refused with a warning and the old link stays; null is a valid way
    // to unlink.
    cEntity* e = *v ? dynamic_cast<cEntity*>(*v) : nullptr;
    if (*v && (!e || e == this)) {
        DebugPrintf("WARNING : '%s' oLinkedEntity: not another entity\n", GetName());
        return false;
    }
    SetLinkedEntity(e);
    return true;
}

bool cWalkCharEntity::ScrSelectedEntityObj(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(SelectedEntity.Get(), v, set);
}

bool cWalkCharEntity::ScrAutoSelectedEntityObj(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(AutoSelectedEntity.Get(), v, set);
}

bool cWalkCharEntity::ScrNextWalkChar(cBaseScriptType** v, bool set) {
    return ReadOnlyObject(GetNextWalkCharEntity(), v, set);
}

// Bool members -------------------------------------------------------------------------

bool cWalkCharEntity::ScrBIsFalling(bool* v, bool set) {
    if (set)
        SetFalling(*v, true);
    else
        *v = isFalling != 0;
    return true;
}

// Shares its flag with the integer member isWalking, so a write through either shows in both.
bool cWalkCharEntity::ScrBIsWalking(bool* v, bool set) {
    if (set)
        isWalking = *v ? 1 : 0;
    else
        *v = isWalking != 0;
    return true;
}

bool cWalkCharEntity::ScrBCharUseDisp(bool* v, bool set) {
    if (set)
        bCharUseDisp = *v ? 1 : 0;
    else
        *v = bCharUseDisp != 0;
    return true;
}

bool cWalkCharEntity::ScrPerformTurnAnm(bool* v, bool set) {
    return ReadOnlyBool(IsTurn180(), v, set);
}

bool cWalkCharEntity::ScrBIsCrouch(bool* v, bool set) {
    return ReadOnlyBool(isCrouch != 0, v, set);
}

bool cWalkCharEntity::ScrBIsSprinting(bool* v, bool set) {
    return ReadOnlyBool(IsSprinting(), v, set);
}

// Also true while falling, so it does not prove that the class or the action can fly. The
// controller, its channel and the action are each tested, since any of them may be missing.
bool cWalkCharEntity::ScrBIsFlying(bool* v, bool set) {
    const cActClass* c = GetActClass();
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const bool actionFlies = channel && channel->action && channel->action->CanFly;
    return ReadOnlyBool((c && c->CanFly) || actionFlies || isFalling, v, set);
}

// True when the mask is active or forced. DeactivateWallCollisionMask clears only the first flag,
// so this can stay true after that call.
bool cWalkCharEntity::ScrUsingWallMask(bool* v, bool set) {
    return ReadOnlyBool(bWallMaskActive || bForceWall, v, set);
}

// Methods ------------------------------------------------------------------------------

namespace {

// Reads the letters' numbers in order (all "f" or "i" letters); false on another letter.
bool ReadNumbers(cScriptArgs& in, const char* letters, float* out) {
    // The caller must have matched the same letters first, and out needs one entry for each
    // letter.
    for (int i = 0; letters[i]; ++i) {
        if (letters[i] == 'f') {
            // A failure here can leave earlier entries already overwritten, so the callers drop
            // the whole array on false.
            if (!in.ReadFloat(&out[i]) || !std::isfinite(out[i]))
                return false;
        } else {
            int n = 0;
            if (!in.ReadInt(&n))
                return false;
            // Whole numbers travel as floats, exact up to 16777216. The callers use them as flags,
            // small counts or surface numbers.
            out[i] = float(n);
        }
    }
    return true;
}

// True only for a call with an empty argument list, so a method without parameters ignores a call
// that passes something.
bool NoArgs(const sArgCollection* args) {
    return cScriptArgs(args).Match("");
}

} // namespace

// The pattern of the methods below: a null argument list returns 1 before anything is read, while
// wrong arguments return 0 and change nothing.
int cWalkCharEntity::MDeactivateWallCollisionMask(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args))
        bWallMaskActive = 0;
    return 0;
}

int cWalkCharEntity::MSetFalling(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[2];
    // The array starts without values, so it may be used only after both the match and the read
    // have succeeded. Any nonzero number counts as true.
    if (in.Match("ii") && ReadNumbers(in, "ii", n))
        SetFalling(n[0] != 0.0f, n[1] != 0.0f);
    return 0;
}

int cWalkCharEntity::MSetCollisionEnvironment(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[4] = {0, 0, 0, 0};
    // The fourth flag is optional and stays false when three numbers are passed, because the array
    // starts at zero.
    if ((in.Match("iii") && ReadNumbers(in, "iii", n)) || (in.Match("iiii") && ReadNumbers(in, "iiii", n)))
        SetCollisionEnvironment(n[0] != 0.0f, n[1] != 0.0f, n[2] != 0.0f, n[3] != 0.0f);
    return 0;
}

int cWalkCharEntity::MSetNoneCollisionMask(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    // Sets both groups of move collision flags to zero; WorldCollisionMask and WallCollisionMask
    // are not written here.
    if (NoArgs(args))
        SetMoveCollisionFlags(0, 0);
    return 0;
}

int cWalkCharEntity::MMarkPrevPos(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args)) {
        // The position and its flag are set together, so the flag is never raised here without a
        // fresh PrevPos.
        GetPosition(&PrevPos);
        bPrevPosMarked = 1;
    }
    return 0;
}

int cWalkCharEntity::MApplyShotsForces(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args))
        ApplyShotsForces();
    return 0;
}

int cWalkCharEntity::MApplyExplosionForces(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args))
        ApplyExplosionForces();
    return 0;
}

int cWalkCharEntity::MResetControl(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args))
        owc.Reset(false);
    return 0;
}

int cWalkCharEntity::MAddExplosionData(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[5];
    if (!in.Match("fffff") || !ReadNumbers(in, "fffff", n))
        return 0;
    // The first three numbers form one vector and the last two are passed on as they come. Nothing
    // is added unless all five are finite.
    AddExplosion(V3D(n[0], n[1], n[2]), n[3], n[4]);
    return 0;
}

int cWalkCharEntity::MAddShotData(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[7];
    if (!in.Match("fffffff") || !ReadNumbers(in, "fffffff", n))
        return 0;
    // Two vectors of three numbers each, then one single number, in the order of the script's
    // arguments.
    AddShot(V3D(n[0], n[1], n[2]), V3D(n[3], n[4], n[5]), n[6]);
    return 0;
}

int cWalkCharEntity::MCallPreHit(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match("ssffffffffffff"))
        return 0;
    char a[128], b[128];
    float n[12];
    // Arguments are read from the front, so both strings have to come before the numbers. A
    // failure stops the call before the handler gets anything.
    if (!in.ReadString(a, sizeof(a)) || !in.ReadString(b, sizeof(b)) || !ReadNumbers(in, "ffffffffffff", n))
        return 0;
    cActCtrl* ctrl = GetActCtrl();
    cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    // Without a controller, a class or a handler the call does nothing and gives no warning.
    if (!c || !c->OnPreHit.IsSet())
        return 0;
    cPy_Function& f = c->OnPreHit;
    f.PushString(a);
    f.PushString(b);
    for (int i = 0; i < 7; ++i)
        f.PushFloat(n[i]);
    // The handler takes fifteen arguments while the script passes fourteen: this extra text stands
    // between the seven floats and the five whole numbers. Moving it would shift the rest of the
    // handler's arguments.
    f.PushString("");
    // The last five arrive as floats and are cut towards zero, so 2.9 is passed as 2.
    for (int i = 7; i < 12; ++i)
        f.PushInt(int(n[i]));
    f.Call(false);
    return 0;
}

int cWalkCharEntity::MClimbCheck(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[1] = {0.0f};
    // The flag is optional: with no argument it keeps its initial 0 and is passed as false.
    if (!in.Match("") && !(in.Match("i") && ReadNumbers(in, "i", n)))
        return 0;
    V3D hold;
    float yaw = 0.0f;
    // A failed check returns a single false, so a script has to test the first result before it
    // uses the others.
    if (!ClimbCheck(n[0] != 0.0f, &hold, &yaw))
        return ScriptPushResults(state, "b", 0);
    // The yaw comes before the three coordinates, and it is passed as ClimbCheck gives it, without
    // conversion to degrees.
    return ScriptPushResults(state, "bffff", 1, double(yaw), double(hold.x), double(hold.y), double(hold.z));
}

int cWalkCharEntity::MGetViewTarget(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    // Defaults for the arguments that a shorter form leaves out. A call with 30 and 50 becomes
    // about 0.5236 radians, 50, 1 and false.
    float n[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const char* const forms[] = {"f", "ff", "fff", "ffff"};
    bool read = false;
    for (const char* form : forms)
        if (in.Match(form)) {
            // The form that matched also drives the reading, so only the numbers actually passed
            // replace the defaults.
            read = ReadNumbers(in, form, n);
            break;
        }
    if (!read)
        return 0;
    cEntity* found = GetViewTarget(n[0] * kDegToRad, n[1], int(n[2]), n[3] != 0.0f);
    // With no target found the script gets no result at all.
    return found ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(found)) : 0;
}

int cWalkCharEntity::MSetFallUsrMoveInactive(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[1];
    // Stored as a point in world time: at time 100 an argument of 2.5 stores 102.5. A later call
    // replaces the end time and does not add to it.
    if (in.Match("f") && ReadNumbers(in, "f", n))
        FallUsrMoveInactiveUntil = WorldTime() + n[0];
    return 0;
}

int cWalkCharEntity::MUpdateLastStepSurface(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (NoArgs(args))
        UpdateLastStepSurface();
    return 0;
}

int cWalkCharEntity::MCheckAndCallSurfaceChange(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[1];
    // Only records the surface. OnSurfaceChange is not called from here, in contrast to a write to
    // iLastStepSurface, which calls it at once.
    if (in.Match("i") && ReadNumbers(in, "i", n))
        PendingSurface = int(n[0]);
    return 0;
}

int cWalkCharEntity::MTeleportTo(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[3];
    if (!in.Match("fff"))
        return 0;
    // Wrong argument letters return silently, but a number that cannot be used gets a warning,
    // since it would otherwise put the character at an invalid place.
    if (!ReadNumbers(in, "fff", n)) {
        DebugPrintf("WARNING : '%s' TeleportTo: bad number argument\n", GetName());
        return 0;
    }
    PlaceAt(V3D(n[0], n[1], n[2]));
    return 0;
}

int cWalkCharEntity::MGetOnFloorPos(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    float n[4];
    if (!in.Match("ffff"))
        return 0;
    if (!ReadNumbers(in, "ffff", n)) {
        DebugPrintf("WARNING : '%s' GetOnFloorPos: bad number argument\n", GetName());
        return 0;
    }
    V3D out;
    // With no floor found nothing is returned, so the script does not mistake an unset vector for
    // a position.
    if (!GetOnFloorPos(n[0], n[1], n[2], n[3], &out))
        return 0;
    // A script vector has four components, so the unused last one is filled with 0.
    float v[4] = {out.x, out.y, out.z, 0.0f};
    return ScriptPushResults(state, "v", v);
}

int cWalkCharEntity::MTestCharPos(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    // Remembered because the same choice selects the letters to read further down.
    const bool four = in.Match("fffi");
    if (!four && !in.Match("fff"))
        return 0;
    // The last flag counts as true when the script leaves it out.
    float n[4] = {0, 0, 0, 1};
    if (!ReadNumbers(in, four ? "fffi" : "fff", n)) {
        DebugPrintf("WARNING : '%s' TestCharPos: bad number argument\n", GetName());
        return 0;
    }
    bool floor = false, water = false;
    cEntity* object = nullptr;
    const bool free = TestCharPos(V3D(n[0], n[1], n[2]), &floor, &water, n[3] != 0.0f, &object);
    // The object is a fourth result only when there is one. The order of the first three is the
    // same in both cases: free, floor, water.
    if (!object)
        return ScriptPushResults(state, "bbb", int(free), int(floor), int(water));
    return ScriptPushResults(state, "bbbo", int(free), int(floor), int(water), static_cast<cBaseScriptType*>(object));
}

int cWalkCharEntity::MSetOnFloor(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    // The defaults for omitted arguments: SetOnFloor() drops with a false flag and a depth of
    // 10000.
    float n[2] = {0.0f, 10000.0f};
    // The result doubles as the format for the read. An empty text is a valid form that reads
    // nothing and keeps the defaults, while null means that no form fits.
    const char* letters = in.Match("ff") ? "ff" : in.Match("f") ? "f" : in.Match("") ? "" : nullptr;
    if (!letters)
        return 0;
    if (!ReadNumbers(in, letters, n)) {
        DebugPrintf("WARNING : '%s' SetOnFloor: bad number argument\n", GetName());
        return 0;
    }
    // A depth of 0 or less reaches no floor.
    return ScriptPushResults(state, "b", int(DropToFloor(n[0] != 0.0f, n[1])));
}

int cWalkCharEntity::MMergeCollision(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    // Unsigned, so a mask with its top bit set comes out as a large positive number and not as a
    // negative one.
    uint32_t mask = uint32_t(WorldCollisionMask);
    cWorld* world = GetWorld();
    cEntity* other = world ? world->FindEntity(name) : nullptr;
    // An unknown name or an entity of another type adds nothing, and the script gets this
    // character's own mask back.
    if (other && other->IsTypeHash(EntityType::WalkChar))
        mask |= uint32_t(static_cast<cWalkCharEntity*>(other)->WorldCollisionMask);
    // A double holds all 32 bits exactly. Masks of 5 and 3 merge to 7, and neither character's
    // stored mask is changed.
    return ScriptPushResults(state, "f", double(mask));
}

// The member table, in registration order ----------------------------------------------

#define WALK_INT(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_INT_ACCESSOR, &cWalkCharEntity::Fn)
// The kind and the accessor's parameter type belong together: a float accessor takes a double
// pointer, a text accessor a pointer to a const char pointer.
#define WALK_FLOAT(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_FLOAT_ACCESSOR, &cWalkCharEntity::Fn)
#define WALK_TEXT(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_STRING_ACCESSOR, &cWalkCharEntity::Fn)
#define WALK_VECTOR(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_VECTOR_ACCESSOR, &cWalkCharEntity::Fn)
#define WALK_OBJECT(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_OBJECT_ACCESSOR, &cWalkCharEntity::Fn)
#define WALK_BOOL(Name, Fn) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_BOOL_ACCESSOR, &cWalkCharEntity::Fn)

// The kind given here decides which typed access finds a member, because OwnMember compares it, so
// changing a kind moves the name to another access path. SCRIPT_FIELD entries bind a field
// directly, while the WALK_ entries go through an accessor above that can refuse, convert or call
// a setter.
SCRIPT_CLASS_DEFINE(cWalkCharEntity, "cWithLifeEntity") {
    WALK_INT("iLastStepSurface", ScrSurface);
    WALK_INT("JumpCounter", ScrJumpCounter);
    WALK_INT("UsrControl", ScrUsrControl);
    WALK_INT("ComboStatus", ScrComboStatus);
    SCRIPT_FIELD("WorldCollisionMask", SCRIPT_KIND_INT, WorldCollisionMask);
    SCRIPT_FIELD("WallCollisionMask", SCRIPT_KIND_INT, WallCollisionMask);
    WALK_INT("IgnoreUsrControl", ScrIgnoreUsrControl);
    WALK_INT("DisableControl", ScrDisableControl);
    // The integer name for the flag that bIsFalling exposes further down as a boolean. Both are
    // registered, so scripts can use either type.
    WALK_INT("isFalling", ScrIsFalling);
    WALK_INT("isWalking", ScrIsWalking);
    WALK_INT("isCrouch", ScrIsCrouch);
    SCRIPT_FIELD("CameraCenterLeft", SCRIPT_KIND_BYTE_INT, CameraCenterLeft);
    SCRIPT_FIELD("AutoSelect", SCRIPT_KIND_BYTE_INT, AutoSelect);
    SCRIPT_FIELD("isStrafer", SCRIPT_KIND_BYTE_INT_RO, isStrafer);
    WALK_INT("CanFly", ScrCanFly);
    WALK_INT("ActionPriority", ScrActionPriority);
    WALK_INT("EnableEmbeddedActor", ScrEnableEmbeddedActor);
    WALK_FLOAT("SlidingAndFallingTime", ScrSlidingAndFallingTime);
    WALK_FLOAT("TimeToCheckClimb", ScrTimeToCheckClimb);
    WALK_FLOAT("RechargeTime", ScrRechargeTime);
    WALK_FLOAT("TimeToExtraRelax", ScrTimeToExtraRelax);
    WALK_FLOAT("FloorDist", ScrFloorDist);
    WALK_FLOAT("FlyFric", ScrFlyFric);
    WALK_FLOAT("YModelDisp", ScrYModelDisp);
    WALK_FLOAT("JustYModelDisp", ScrJustYModelDisp);
    SCRIPT_FIELD("ForcePlayerTestTime", SCRIPT_KIND_FLOAT, ForcePlayerTestTime);
    SCRIPT_FIELD("TestInFloorTimer", SCRIPT_KIND_FLOAT, TestInFloorTimer);
    SCRIPT_FIELD("LastFallTime", SCRIPT_KIND_FLOAT, LastFallTime);
    WALK_FLOAT("GhostTime", ScrGhostTime);
    WALK_FLOAT("RunningTime", ScrRunningTime);
    WALK_FLOAT("TimePushingStick", ScrTimePushingStick);
    WALK_FLOAT("DisplAng", ScrDisplAng);
    WALK_FLOAT("PhyRadius", ScrPhyRadius);
    WALK_TEXT("ExtraSufix", ScrExtraSufix);
    SCRIPT_FIELD("FuncDrawScorer", SCRIPT_KIND_CALLBACK, FuncDrawScorer);
    SCRIPT_FIELD("AbortSelectFunc", SCRIPT_KIND_CALLBACK, AbortSelectFunc);
    SCRIPT_FIELD("OutSelectFunc", SCRIPT_KIND_CALLBACK, OutSelectFunc);
    WALK_TEXT("WeaponType", ScrWeaponType);
    WALK_TEXT("WeaponSufixPart", ScrWeaponSufixPart);
    WALK_TEXT("WeaponSufix", ScrWeaponSufix);
    WALK_TEXT("CollideEntity", ScrCollideEntity);
    WALK_TEXT("RagdollContainer", ScrRagdollContainer);
    WALK_TEXT("TgtEntity", ScrTgtEntity);
    WALK_TEXT("AimEntity", ScrAimEntity);
    WALK_TEXT("AutoSelectedEntity", ScrAutoSelectedEntity);
    WALK_TEXT("SelectedEntity", ScrSelectedEntity);
    WALK_TEXT("BlockEnemy", ScrBlockEnemy);
    WALK_TEXT("ForceEndWalkAction", ScrForceEndWalkAction);
    WALK_TEXT("FPSEntity", ScrFPSEntity);
    WALK_TEXT("ExtraWalkAction", ScrExtraWalkAction);
    WALK_VECTOR("DispVel", ScrDispVel);
    WALK_VECTOR("ViewPos", ScrViewPos);
    WALK_VECTOR("JustViewPos", ScrJustViewPos);
    WALK_VECTOR("RotateAng", ScrRotateAng);
    WALK_VECTOR("ViewAng", ScrViewAng);
    WALK_VECTOR("JustViewAng", ScrJustViewAng);
    SCRIPT_FIELD("QuakePosFactor", SCRIPT_KIND_V3D, QuakePosFactor);
    // Registered as angles while QuakePosFactor is a plain vector, matching PlaceCharacterModel,
    // which adds one to the rotation and the other to the position.
    SCRIPT_FIELD("QuakeAngFactor", SCRIPT_KIND_ANGLES, QuakeAngFactor);
    SCRIPT_FIELD("DodgeFakePos", SCRIPT_KIND_V3D, DodgeFakePos);
    WALK_OBJECT("owc", ScrOwc);
    WALK_OBJECT("oPlatformLinker", ScrPlatformLinker);
    WALK_OBJECT("oLineLinker", ScrLineLinker);
    WALK_OBJECT("oWhip", ScrWhip);
    WALK_OBJECT("oWeapCtrl", ScrWeapCtrl);
    WALK_OBJECT("oFPSEntity", ScrFPSEntityObj);
    WALK_OBJECT("oLinkedEntity", ScrLinkedEntityObj);
    WALK_OBJECT("oSelectedEntity", ScrSelectedEntityObj);
    WALK_OBJECT("oAutoSelectedEntity", ScrAutoSelectedEntityObj);
    WALK_OBJECT("oNextWalkCharEntity", ScrNextWalkChar);
    WALK_BOOL("bIsFalling", ScrBIsFalling);
    WALK_BOOL("bIsWalking", ScrBIsWalking);
    WALK_BOOL("bCharUseDisp", ScrBCharUseDisp);
    WALK_FLOAT("LocalTimerSpeed", ScrLocalTimerSpeed);
    SCRIPT_FIELD("bDoAnimCrouch", SCRIPT_KIND_BOOL, bDoAnimCrouch);
    SCRIPT_FIELD("bCheckFPSVisible", SCRIPT_KIND_BOOL, bCheckFPSVisible);
    SCRIPT_FIELD("bCallFallEvent", SCRIPT_KIND_BOOL, bCallFallEvent);
    SCRIPT_FIELD("bCallOnSwitchFall", SCRIPT_KIND_BOOL, bCallOnSwitchFall);
    SCRIPT_FIELD("bUsedAirAttack", SCRIPT_KIND_BOOL, bUsedAirAttack);
    SCRIPT_FIELD("bEquilibriumMode", SCRIPT_KIND_BOOL, bEquilibriumMode);
    SCRIPT_FIELD("bCheckRelaxStatus", SCRIPT_KIND_BOOL, bCheckRelaxStatus);
    SCRIPT_FIELD("b90GradesDodge", SCRIPT_KIND_BOOL, b90GradesDodge);
    SCRIPT_FIELD("bUseDodgeFakePos", SCRIPT_KIND_BOOL, bUseDodgeFakePos);
    SCRIPT_FIELD("bDodgeActive", SCRIPT_KIND_BOOL, bDodgeActive);
    WALK_BOOL("bPerformTurnAnm", ScrPerformTurnAnm);
    WALK_BOOL("bIsCrouch", ScrBIsCrouch);
    WALK_BOOL("bIsSprinting", ScrBIsSprinting);
    WALK_BOOL("bIsFlying", ScrBIsFlying);
    WALK_BOOL("bisUsingWallCollisionMask", ScrUsingWallMask);
    // From here on the entries are methods, reached through CallFunction by the name in quotes.
    // That name is what scripts depend on, so the C++ function can be renamed without breaking
    // them.
    SCRIPT_METHOD("DeactivateWallCollisionMask", &cWalkCharEntity::MDeactivateWallCollisionMask);
    SCRIPT_METHOD("SetFalling", &cWalkCharEntity::MSetFalling);
    SCRIPT_METHOD("SetCollisionEnvironment", &cWalkCharEntity::MSetCollisionEnvironment);
    SCRIPT_METHOD("SetNoneCollisionMask", &cWalkCharEntity::MSetNoneCollisionMask);
    SCRIPT_METHOD("MarkPrevPos", &cWalkCharEntity::MMarkPrevPos);
    SCRIPT_METHOD("ApplyShotsForces", &cWalkCharEntity::MApplyShotsForces);
    SCRIPT_METHOD("ApplyExplosionForces", &cWalkCharEntity::MApplyExplosionForces);
    SCRIPT_METHOD("ResetControl", &cWalkCharEntity::MResetControl);
    SCRIPT_METHOD("AddExplosionData", &cWalkCharEntity::MAddExplosionData);
    SCRIPT_METHOD("AddShotData", &cWalkCharEntity::MAddShotData);
    SCRIPT_METHOD("CallPreHit", &cWalkCharEntity::MCallPreHit);
    SCRIPT_METHOD("ClimbCheck", &cWalkCharEntity::MClimbCheck);
    SCRIPT_METHOD("GetViewTarget", &cWalkCharEntity::MGetViewTarget);
    SCRIPT_METHOD("SetFallUsrMoveInactive", &cWalkCharEntity::MSetFallUsrMoveInactive);
    SCRIPT_METHOD("UpdateLastStepSurface", &cWalkCharEntity::MUpdateLastStepSurface);
    SCRIPT_METHOD("CheckAndCallSurfaceChange", &cWalkCharEntity::MCheckAndCallSurfaceChange);
    SCRIPT_METHOD("TeleportTo", &cWalkCharEntity::MTeleportTo);
    SCRIPT_METHOD("GetOnFloorPos", &cWalkCharEntity::MGetOnFloorPos);
    SCRIPT_METHOD("TestCharPos", &cWalkCharEntity::MTestCharPos);
    SCRIPT_METHOD("SetOnFloor", &cWalkCharEntity::MSetOnFloor);
    SCRIPT_METHOD("MergeCollision", &cWalkCharEntity::MMergeCollision);
}
