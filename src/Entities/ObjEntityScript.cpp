// The object entity's script members and methods (see ObjEntity.h).
//
// Each typed access tests the name against a fixed sequence and passes every
// name it does not own to the entity base. Light members carry a two-digit
// light index after their prefix and nothing else; an index that names no
// light of the array is not handled. Values from scripts are checked: a
// number that is not finite is refused with a log line, colours are clamped
// per channel before packing.
#include "Entities/ObjEntity.h"

#include "Global/Math/Matrix.h"
#include "Global/TextHelpers.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ObjEntityServices.h"
#include "World/World.h"

#include <cmath>
#include <cstring>

namespace {

// Scripts give and receive angles in degrees while the entity's own angles are in radians, so
// angle members convert in both directions. The product is taken in double and narrowed to float
// afterwards.
const double kDegToRad = 0.017453292519943295;
const double kRadToDeg = 57.29577951308232;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// The text after a prefix, or null.
const char* After(const char* name, const char* prefix) {
    // strncmp stops at the end of the shorter text, so a name shorter than the prefix is simply a
    // mismatch. "bShowNode_Head" after "bShowNode_" gives "Head"; a name equal to the prefix gives
    // an empty text, not null, and so still counts as a match for the callers.
    const size_t n = std::strlen(prefix);
    return !std::strncmp(name, prefix, n) ? name + n : nullptr;
}

// Order inside these tables does not matter, even where one prefix starts another. The two digits
// must follow the prefix directly, so "LightRangeIni03" fails on "LightRange", where an 'I' stands
// in place of a digit, and matches "LightRangeIni".
const char* const kLightBools[] = {
    "bLightShadow",       "bLightProjEnable", "bLightEnvEnable", "bLightFresnelEnable",   "bLightEnable",
    "bLightSectorEnable", "bLightOverShoot",  "bLightProjOrtho", "bLightShadowFadeBlack", "bLightSelfShadow"};
const char* const kLightInts[] = {"LightMode",    "LightShadowCast", "LightStencilMask",
                                  "LightOptMask", "LightiFX",        "LightCopyFromIndex",
                                  "ProjID",       "EnvDiffuseID",    "EnvSpecularID"};
const char* const kLightFloats[] = {
    "LightRange",           "LightRangeIni",         "LightConeInner",        "LightConeOuter",
    "LightAttStart",        "LightIntens",           "LightDotAtt",           "LightAmbientIntens",
    "LightAmbientDotAtt",   "LightFixedIntens",      "LightFixedIntensC",     "LightLightAttDist",
    "LightShadowAttDist",   "LightShadowMapBias",    "LightEnvDiffuseMult",   "LightEnvDiffuseMultC",
    "LightEnvSpecularMult", "LightEnvSpecularMultC", "LightFresnelInnerMult", "LightFresnelInnerMultC",
    "LightFresnelInnerExp", "LightFresnelEdgeMult",  "LightFresnelEdgeMultC", "LightFresnelEdgeExp",
    "LightFX_MoveRadius",   "LightFX_MoveFrequency", "LightFX_TorchIntens",   "LightFX_TorchFrequency",
    "LightVolumetricMult"};
const char* const kLightVectors[] = {"LightBox",
                                     "LightHBox",
                                     "LightColor",
                                     "LightColorEnd",
                                     "LightDirVector",
                                     "LightAmbientColor",
                                     "LightFixedColor",
                                     "LightFixedColorC",
                                     "LightAmbientDirVector",
                                     "LightProjUVScale",
                                     "LightProjUVScroll",
                                     "LightEnvDiffuseColor",
                                     "LightEnvSpecularColor",
                                     "LightFresnelInnerColor",
                                     "LightFresnelEdgeColor"};
const char* const kLightPlacement[] = {"LightPos", "LightRot"};

// Takes the array by reference, so the size comes from the table itself and follows when a prefix
// is added. A plain pointer does not compile here.
template <size_t N> int Count(const char* const (&)[N]) {
    return int(N);
}

// The light property of a prefix: without "bLight" or "Light"; other names as they are.
const char* PropertyOf(const char* prefix) {
    // One prefix is removed, once: "bLightShadow" becomes "Shadow", "LightLightAttDist" becomes
    // "LightAttDist", and "ProjID" stays whole. The result is the property name handed to the
    // light, so a new table entry must yield a name the light knows.
    if (const char* p = After(prefix, "bLight"))
        return p;
    if (const char* p = After(prefix, "Light"))
        return p;
    return prefix;
}

bool Finite(double v) {
    return std::isfinite(v);
}

// The scale is kRadToDeg where radians go out to a script and 1 for positions.
void Out(const V3D& v, double* x, double* y, double* z, double scale = 1.0) {
    *x = v.x * scale;
    *y = v.y * scale;
    *z = v.z * scale;
}

double Clamp255(double v) {
    // Written as a negated test so that a NaN also ends up as 0, since every comparison with NaN
    // is false. -5 gives 0, 300 gives 255, and 127.9 passes unchanged.
    if (!(v > 0.0))
        return 0.0;
    return v > 255.0 ? 255.0 : v;
}

} // namespace

// True for a light member name; *light is null when its index names no light of the array.
bool cObjEntity::LightMember(const char* name, const char* const* prefixes, int count, cObjectLight** light,
                             const char** property) {
    *light = nullptr;
    for (int i = 0; i < count; ++i) {
        const int len = int(std::strlen(prefixes[i]));
        int index = 0;
        // The digits must end the name. For "LightRange07" the prefix length is 10 and name[12] is
        // the terminator; "LightRange071" has '1' there and is skipped. The read at len + 2 comes
        // after the match because the match is what shows that two characters follow the prefix.
        if (!MatchPrefixNumber(name, prefixes[i], len, &index) || name[len + 2] != 0)
            continue;
        *property = PropertyOf(prefixes[i]);
        *light = GetLights()->GetItem(index);
        // The name is still claimed when the light is missing. Callers then return false through
        // their "light &&" test, and the name is neither tried against other members nor passed to
        // the base.
        if (!*light)
            DebugPrintf("WARNING : '%s' %s: no light %02d (the object has %d)\n", GetName(), name, index,
                        m_lights.GetCount());
        return true;
    }
    return false;
}

// The mover is asked first, so its names win over the entity's own. Here and in the other
// accessors, a mover write raises COLD_MOVER in m_coldWork while a read leaves the flags alone. A
// true result means the name was handled, and the search ends there.
bool cObjEntity::AccessBool(const char* name, bool* value, bool set) {
    if (m_mover.AccessBool(name, value, set)) {
        m_coldWork |= set ? COLD_MOVER : 0;
        return true;
    }
    // Members tested together with !set are read-only here: a write does not match, runs through
    // the remaining tests and ends at the base, whose answer the script gets.
    if (Is(name, "bLights") && !set) {
        *value = m_model.GetLightsFlag();
        return true;
    }
    cObjectLight* light;
    const char* property;
    if (LightMember(name, kLightBools, Count(kLightBools), &light, &property))
        return light && light->EntityBool(property, value, set);
    // The rest of the name after the prefix is the node name, so one member family covers all
    // nodes without a table. The same pattern serves the other node members and the
    // bAltNeverVisSlot_ slots.
    if (const char* node = After(name, "bExtNodeDisabled_")) {
        if (set)
            SetExtNodeDisabled(node, *value);
        else
            *value = IsExtNodeDisabled(node);
        return true;
    }
    if (const char* node = After(name, "bNodeFXEnabled_")) {
        if (set)
            SetNodeFXEnabled(node, *value);
        else
            *value = IsNodeFXEnabled(node);
        return true;
    }
    if (const char* node = After(name, "bShowNode_")) {
        if (set)
            SetNodeVisibleByName(node, *value);
        else
            *value = IsNodeVisibleByName(node);
        return true;
    }
    // Writes go through the setter instead of storing the field, and the integer member
    // MapCollision uses the same setter. A change to how collision is switched therefore belongs
    // in SetStaticMapCollision, not here.
    if (Is(name, "bMapCollision")) {
        if (set)
            SetStaticMapCollision(*value);
        else
            *value = m_mapCollision;
        return true;
    }
    if (Is(name, "bOpenCollision")) {
        if (set)
            bOpenCollision = *value;
        else
            *value = bOpenCollision;
        return true;
    }
    if (!set && Is(name, "bMapCollisionUseAnim")) {
        *value = m_useAnim;
        return true;
    }
    if (!set && Is(name, "bMapCollisionUseVisible")) {
        *value = m_useVisible;
        return true;
    }
    if (Is(name, "bObjectVisible")) {
        if (set)
            SetObjectVisible(*value);
        else
            *value = m_objectVisible;
        return true;
    }
    if (!set && Is(name, "bMoveActive")) {
        *value = m_move.Active;
        return true;
    }
    if (Is(name, "bMoveLogicToModel")) {
        // One write drives both fields: true turns the logic-to-model mode on and marks the move
        // active, false clears both, so a move that was active is no longer marked so. COLD_MOVE
        // is raised either way.
        if (set) {
            m_move.LogicToModel = *value;
            m_move.Active = *value;
            m_coldWork |= COLD_MOVE;
        } else {
            *value = m_move.LogicToModel;
        }
        return true;
    }
    if (Is(name, "bSkyShadows")) {
        if (set)
            m_model.SetSkyShadows(*value);
        else
            *value = m_model.GetSkyShadows();
        return true;
    }
    if (const char* slot = After(name, "bAltNeverVisSlot_")) {
        if (set)
            SetAltNeverVisSlot(slot, *value);
        else
            *value = IsAltNeverVisSlot(slot);
        return true;
    }
    return cEntity::AccessBool(name, value, set);
}

bool cObjEntity::AccessInt(const char* name, int* value, bool set) {
    if (m_mover.AccessInt(name, value, set)) {
        m_coldWork |= set ? COLD_MOVER : 0;
        return true;
    }
    // A script that reaches the sound items may fill them: updates then look at them.
    if (m_sound.AccessInt(name, value, set)) {
        m_coldWork |= COLD_SOUNDS;
        return true;
    }
    cObjectLight* light;
    const char* property;
    if (LightMember(name, kLightInts, Count(kLightInts), &light, &property))
        return light && light->EntityInt(property, value, set);
    // Any non-zero value is stored as 1, so writing 7 reads back as 1. Comparing before the cast
    // matters: 256 cut straight down to a byte would become 0.
    if (std::strcmp(name, "GraveDiggerKey") == 0) {
        if (set)
            graveDiggerKey = uint8_t(*value != 0);
        else
            *value = graveDiggerKey;
        return true;
    }
    // The two node queries share one lookup, where a negative index means there is no such node:
    // isNode_ turns it into 0 or 1, nodeIndex_ hands the index out as it is. A write is refused at
    // once and does not reach the base.
    if (const char* node = After(name, "isNode_")) {
        if (set)
            return false;
        *value = m_model.FindNode(node) >= 0 ? 1 : 0;
        return true;
    }
    if (const char* node = After(name, "nodeIndex_")) {
        if (set)
            return false;
        *value = m_model.FindNode(node);
        return true;
    }
    // Non-zero aims the move at the place and angles the entity has now, with a move time of 0.05.
    // The target is filled in before SetMoveTime so that the time is never set against an older
    // target. Zero just sets the time to 0, leaving the target and the COLD_MOVE flag as they
    // were.
    if (set && Is(name, "MoveSetHere")) {
        if (*value == 0) {
            m_move.SetMoveTime(0.0f);
        } else {
            m_move.TargetAng = m_angles;
            m_move.TargetPos = GetLogicPosition();
            m_move.SetMoveTime(0.05f);
            m_coldWork |= COLD_MOVE;
        }
        return true;
    }
    if (Is(name, "RadarShow")) {
        if (set)
            m_radarShow = *value;
        else
            *value = m_radarShow;
        return true;
    }
    // The number is stored unchecked as the move's ease type; it does not start or stop a move.
    if (Is(name, "MoveFade")) {
        if (set)
            m_move.EaseType = *value;
        else
            *value = m_move.EaseType;
        return true;
    }
    if (Is(name, "UseRealTime")) {
        if (set)
            m_useRealTime = *value != 0;
        else
            *value = m_useRealTime ? 1 : 0;
        return true;
    }
    if (Is(name, "MoveViewAng")) {
        if (set)
            m_move.UseViewAng = *value != 0;
        else
            *value = m_move.UseViewAng ? 1 : 0;
        return true;
    }
    if (Is(name, "MapCollision")) {
        if (set)
            SetStaticMapCollision(*value != 0);
        else
            *value = m_mapCollision ? 1 : 0;
        return true;
    }
    // A kind outside the range is logged and the old one kept, yet the name still counts as
    // handled. Writing 5 therefore returns true and leaves m_selectionKind unchanged, and the base
    // is not asked about it.
    if (Is(name, "Selected")) {
        if (!set) {
            *value = m_selectionKind;
        } else if (*value < SELECT_IDLE || *value > SELECT_OWN) {
            DebugPrintf("WARNING : '%s' Selected: %d is not a selection kind (-1 to 4)\n", GetName(), *value);
        } else {
            m_selectionKind = *value;
        }
        return true;
    }
    if (!set && Is(name, "MapCollisionUseVisible")) {
        *value = m_useVisible ? 1 : 0;
        return true;
    }
    if (!set && Is(name, "MapCollisionUseAnim")) {
        *value = m_useAnim ? 1 : 0;
        return true;
    }
    if (Is(name, "StaticMapCollisionGroup")) {
        if (set)
            SetStaticMapCollisionGroup(*value);
        else
            *value = m_collisionGroup;
        return true;
    }
    return cEntity::AccessInt(name, value, set);
}

// Order matters here: mover, then sounds, then the finite check, then everything else. A name
// owned by one of the first two is answered before the value is looked at in this method.
bool cObjEntity::AccessFloat(const char* name, double* value, bool set) {
    if (m_mover.AccessFloat(name, value, set)) {
        m_coldWork |= set ? COLD_MOVER : 0;
        return true;
    }
    // A script that reaches the sound items may fill them: updates then look at them.
    if (m_sound.AccessFloat(name, value, set)) {
        m_coldWork |= COLD_SOUNDS;
        return true;
    }
    // Applies to writes alone, because on a read *value is an output that may hold anything. A
    // refused write returns false at once, so neither the lights, the clock, the model nor the
    // base receives it.
    if (set && !Finite(*value)) {
        DebugPrintf("WARNING : '%s' %s: not a finite number\n", GetName(), name);
        return false;
    }
    cObjectLight* light;
    const char* property;
    if (LightMember(name, kLightFloats, Count(kLightFloats), &light, &property))
        return light && light->EntityFloat(property, value, set);
    // Kept in radians as a float: writing 180 stores about 3.14159, and reading multiplies back to
    // about 180, with float rounding in the last digits.
    if (Is(name, "SelectedAng")) {
        if (set)
            m_selectionAngle = float(*value * kDegToRad);
        else
            *value = m_selectionAngle * kRadToDeg;
        return true;
    }
    if (!set && Is(name, "Time")) {
        *value = m_clock.GetTime();
        return true;
    }
    // Write-only, and the step that raises COLD_MOVE for a scripted move: writing MovePos, MoveAng
    // or MoveFade changes the move's data without raising it. Setting the targets first and
    // MoveTime last means the flag goes up with the data in place.
    if (set && Is(name, "MoveTime")) {
        m_move.SetMoveTime(float(*value));
        m_coldWork |= COLD_MOVE;
        return true;
    }
    if (Is(name, "TimeSpeed")) {
        if (set)
            m_clock.SetSpeed(float(*value));
        else
            *value = m_clock.GetSpeed();
        return true;
    }
    if (Is(name, "EndTimeSpeed")) {
        if (set)
            m_clock.SetTargetSpeed(float(*value));
        else
            *value = m_clock.GetTargetSpeed();
        return true;
    }
    // Not symmetric: a write calls StartSpeedBlend with the value, while a read gives the blend
    // duration. TimeSpeed and EndTimeSpeed go to the current and the target speed of the same
    // clock.
    if (Is(name, "FadeTimeSpeed")) {
        if (set)
            m_clock.StartSpeedBlend(float(*value));
        else
            *value = m_clock.GetBlendDuration();
        return true;
    }
    if (Is(name, "ModelAO")) {
        if (set)
            m_model.SetAO(float(*value));
        else
            *value = m_model.GetAO();
        return true;
    }
    return cEntity::AccessFloat(name, value, set);
}

bool cObjEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (m_mover.AccessVector3(name, x, y, z, set)) {
        m_coldWork |= set ? COLD_MOVER : 0;
        return true;
    }
    // All three components are checked before any is used, so one bad number refuses the whole
    // vector and nothing is half written.
    if (set && !(Finite(*x) && Finite(*y) && Finite(*z))) {
        DebugPrintf("WARNING : '%s' %s: not a finite vector\n", GetName(), name);
        return false;
    }
    // Built from the arguments on a write only. On a read x, y and z are outputs the caller need
    // not have filled, so they must not be read. Position members use "in", angle members use
    // "inRad", which is the same input turned from degrees to radians.
    const V3D in = set ? V3D(float(*x), float(*y), float(*z)) : V3D();
    const V3D inRad = set ? V3D(float(*x * kDegToRad), float(*y * kDegToRad), float(*z * kDegToRad)) : V3D();
    if (!set && Is(name, "CPos")) {
        Out(GetCameraPosition(), x, y, z);
        return true;
    }
    if (!set && Is(name, "CAng")) {
        Out(GetCameraAngles(), x, y, z, kRadToDeg);
        return true;
    }
    cObjectLight* light;
    const char* property;
    if (LightMember(name, kLightVectors, Count(kLightVectors), &light, &property))
        return light && light->EntityVector(property, x, y, z, set);
    // The light's position and rotation can be read through the entity but not changed: a write to
    // an existing light reports success and does nothing. The read passes "Pos" or "Rot", what is
    // left after the "Light" prefix.
    if (LightMember(name, kLightPlacement, Count(kLightPlacement), &light, &property)) {
        if (!light)
            return false;
        return set ? true : light->AccessVector3(property, x, y, z, false);
    }
    struct NodeMember {
        const char* prefix;
        bool angles;
    };
    // All six prefixes lead to the same node matrix; the flag picks its angles or its translation.
    // No prefix here is the start of another, since the underscore separates "NodePos_" from
    // "NodePosHierarchy_", so the order is free.
    static const NodeMember kNodes[] = {{"NT_NodePos_", false},       {"NT_NodeAng_", true},
                                        {"NodePosHierarchy_", false}, {"NodeAngHierarchy_", true},
                                        {"NodePos_", false},          {"NodeAng_", true}};
    for (const NodeMember& m : kNodes) {
        const char* node = After(name, m.prefix);
        if (!node)
            continue;
        M4D matrix;
        const int n = m_model.FindNode(node);
        // A write, an unknown node or a missing matrix ends in false without asking the base, and
        // the outputs stay untouched.
        if (set || n < 0 || !m_model.GetNodeMatrix(&matrix, n, nullptr))
            return false;
        if (m.angles)
            Out(matrix.GetEuler(), x, y, z, kRadToDeg);
        else
            Out(matrix.GetTranslation(), x, y, z);
        return true;
    }
    // Reads the node's position directly from the model instead of taking the translation of its
    // matrix as the members above do, and has no counterpart for angles.
    if (const char* node = After(name, "NodeLocalPos_")) {
        const int n = m_model.FindNode(node);
        if (set || n < 0)
            return false;
        Out(m_model.GetNodePosition(n, false), x, y, z);
        return true;
    }
    if (Is(name, "MoveAng")) {
        if (set)
            m_move.TargetAng = inRad;
        else
            Out(m_move.TargetAng, x, y, z, kRadToDeg);
        return true;
    }
    if (Is(name, "MovePos")) {
        if (set)
            m_move.TargetPos = in;
        else
            Out(m_move.TargetPos, x, y, z);
        return true;
    }
    if (!set && Is(name, "SndPos")) {
        Out(GetSoundPosition(), x, y, z);
        return true;
    }
    if (Is(name, "CamTgt")) {
        if (set)
            m_cameraOffset = in;
        else
            Out(m_cameraOffset, x, y, z);
        return true;
    }
    if (Is(name, "JustPos")) {
        if (set)
            MoveTo(in);
        else
            Out(GetLogicPosition(), x, y, z);
        return true;
    }
    // Both names read the same logic angles and differ only when written: JustAng goes through
    // SetLogicAngles, JustFullAng through SetAnglesNoInterp. The second test of the name is what
    // tells them apart.
    if (Is(name, "JustAng") || Is(name, "JustFullAng")) {
        if (!set)
            Out(GetLogicAngles(), x, y, z, kRadToDeg);
        else if (Is(name, "JustAng"))
            SetLogicAngles(inRad);
        else
            SetAnglesNoInterp(inRad);
        return true;
    }
    if (set && Is(name, "PvRot")) {
        m_model.SetPivotRotation(inRad);
        return true;
    }
    if (set && Is(name, "PvPos")) {
        // The second argument is true here, whereas the script method SetModelPivotPos passes
        // false; the two are not interchangeable.
        m_model.SetPivotOffset(in, true);
        return true;
    }
    // With no model loaded the read still succeeds and gives a default vector, so a script cannot
    // tell from the result alone that the model is absent.
    if (!set && Is(name, "BBoxSize")) {
        Out(m_model.IsLoaded() ? m_model.GetBBoxSize() : V3D(), x, y, z);
        return true;
    }
    sObjEntityServices& s = ObjEntityServices();
    // A static actor is given the new position first, with null for the angles to mark that they
    // are not part of the change. The base then handles the member itself, with or without an
    // actor. The service pointer may be unset, hence the test before the call.
    if (Is(name, "Pos")) {
        if (set && m_staticActor && s.setActorPose)
            s.setActorPose(m_staticActor, &in, nullptr);
        return cEntity::AccessVector3(name, x, y, z, set);
    }
    // Unlike Pos, this member is completed here and does not reach the base. The actor gets null
    // for the position and the angles in radians, and SetAngles runs afterwards in every case. The
    // log line appears for any entity with a static actor, even when no pose service is set.
    if (Is(name, "Ang")) {
        if (!set) {
            Out(GetAngles(), x, y, z, kRadToDeg);
            return true;
        }
        if (m_staticActor) {
            if (s.setActorPose)
                s.setActorPose(m_staticActor, nullptr, &inRad);
            DebugPrintf("WARNING: staticActor rotation change\n");
        }
        SetAngles(inRad);
        return true;
    }
    if (set && Is(name, "StaticActorPositionOffset")) {
        m_actorOffset = in;
        return true;
    }
    // A script that reaches the sound items may fill them: updates then look at them.
    if (m_sound.AccessVector3(name, x, y, z, set)) {
        m_coldWork |= COLD_SOUNDS;
        return true;
    }
    return cEntity::AccessVector3(name, x, y, z, set);
}

bool cObjEntity::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    // Runs ahead of every name, so the base too sees only finite components on a write.
    if (set && !(Finite(*x) && Finite(*y) && Finite(*z) && Finite(*w))) {
        DebugPrintf("WARNING : '%s' %s: not a finite vector\n", GetName(), name);
        return false;
    }
    if (Is(name, "FXSelectedColor")) {
        if (set) {
            // Each channel stays in its byte.
            const uint32_t r = uint32_t(Clamp255(*x)), g = uint32_t(Clamp255(*y)), b = uint32_t(Clamp255(*z)),
                           a = uint32_t(Clamp255(*w));
            // Packed with alpha in the top byte, then red, green and blue. Writing (255, 128, 0,
            // 255) stores 0xFFFF8000, and reading splits it back into the same four numbers. The
            // clamp before the cast keeps a channel such as 300 from spilling into its neighbour;
            // fractions are cut off, so 127.9 becomes 127.
            m_ownSelectionColor = a << 24 | r << 16 | g << 8 | b;
        } else {
            *x = (m_ownSelectionColor >> 16) & 0xFF;
            *y = (m_ownSelectionColor >> 8) & 0xFF;
            *z = m_ownSelectionColor & 0xFF;
            *w = m_ownSelectionColor >> 24;
        }
        return true;
    }
    // The four outputs are gathered into an array of pointers so that one loop serves both
    // directions. Values are stored as given, without a clamp.
    if (Is(name, "SelectedParams")) {
        double* v[4] = {x, y, z, w};
        for (int i = 0; i < 4; ++i) {
            if (set)
                m_ownSelectionParams[i] = float(*v[i]);
            else
                *v[i] = m_ownSelectionParams[i];
        }
        return true;
    }
    return cEntity::AccessVector4(name, x, y, z, w, set);
}

bool cObjEntity::SetSelectionMaterial(const char* name, bool fx) {
    const void*& slot = fx ? m_selectionFXMaterial : m_selectionMaterial;
    // The slot is a reference to the member chosen by fx and is cleared before the lookup. An
    // empty or unknown name therefore removes the earlier material and returns false; the previous
    // one is not kept on failure.
    slot = nullptr;
    const void* material = nullptr;
    if (!name || !*name || !m_model.FindMaterial(name, &material))
        return false;
    slot = material;
    return true;
}

bool cObjEntity::AccessString(const char* name, const char** value, bool set) {
    if (m_mover.AccessString(name, value, set)) {
        m_coldWork |= set ? COLD_MOVER : 0;
        return true;
    }
    // A null text from the script is treated as an empty one, so the setters below do not have to
    // expect null. The test of set comes first because on a read *value is an output and must not
    // be looked at.
    const char* text = set && *value ? *value : "";
    if (set && Is(name, "OnDestroyModel"))
        return GetOnDestroyModelHandler()->SetFunc(text);
    if (set && Is(name, "OptionalStaticCollisionModel")) {
        SetOptionalCollisionModel(text);
        return true;
    }
    if (!set && Is(name, "CamName")) {
        *value = m_followCam ? m_followCam->GetName() : "";
        return true;
    }
    if (Is(name, "NetRes")) {
        if (set)
            SetNetResource(text);
        else
            *value = GetNetResourceName();
        return true;
    }
    if (set && (Is(name, "Selected_Material") || Is(name, "Selected_MaterialFX")))
        return SetSelectionMaterial(text, Is(name, "Selected_MaterialFX"));
    // Without a loaded model the read fails instead of giving an empty name, and the base is not
    // asked. With one, ModelName is the model's name and ModelFileName the name of its scene.
    if (!set && (Is(name, "ModelName") || Is(name, "ModelFileName"))) {
        if (!m_model.IsLoaded())
            return false;
        *value = Is(name, "ModelName") ? m_model.GetName() : m_model.GetSceneName();
        return true;
    }
    if (Is(name, "CollisionGroupName")) {
        if (set)
            SetStaticMapCollisionGroupByName(text);
        else
            *value = GetStaticMapCollisionGroupName();
        return true;
    }
    // The names of the per-update and debug handlers are first mapped to a function object, so
    // setting and reading are written once. A new handler needs one more branch here, provided it
    // is meant to raise COLD_HANDLERS.
    cPy_Function* handler = nullptr;
    if (Is(name, "OnNextObjSlot"))
        handler = &m_onNextSlot;
    else if (Is(name, "OnObjSlot"))
        handler = &m_onSlot;
    else if (Is(name, "OnSlot"))
        handler = &m_onFrame;
    else if (Is(name, "OnDebugDraw"))
        handler = GetOnDebugDrawHandler();
    if (handler) {
        // Raised for a read as well as a write, before the handler is touched, so it stays raised
        // even if SetFunc fails.
        m_coldWork |= COLD_HANDLERS;
        if (set)
            return handler->SetFunc(text);
        *value = handler->GetName();
        return true;
    }
    // Kept apart from the handlers above because it belongs to the move and raises no
    // COLD_HANDLERS flag.
    if (Is(name, "OnEndMove")) {
        if (set)
            return m_move.OnEnd.SetFunc(text);
        *value = m_move.OnEnd.GetName();
        return true;
    }
    // A script that reaches the sound items may fill them: updates then look at them.
    if (m_sound.AccessString(name, value, set)) {
        m_coldWork |= COLD_SOUNDS;
        return true;
    }
    return cEntity::AccessString(name, value, set);
}

bool cObjEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // Every object member here starts with 'o', so any other name goes to the base after one
    // character instead of a chain of string compares. A member without that letter would not be
    // found inside this block.
    if (name[0] == 'o') {
        if (!set && Is(name, "oCam")) {
            *value = m_followCam;
            return true;
        }
        if (!set && Is(name, "oModMove")) {
            *value = &m_mover;
            return true;
        }
        if (!set && Is(name, "oLight")) {
            *value = GetLights();
            return true;
        }
        if (!set && Is(name, "oFirstPosSound")) {
            *value = GetFirstPosSound();
            return true;
        }
        if (Is(name, "oSmartObject")) {
            if (!set) {
                *value = GetSmartObject();
                return true;
            }
            // Null clears the link through SetSmartObject. Otherwise the object must report the
            // type "SmartObject" and give its Name, or the write is refused and the old link
            // stays. What the entity keeps is the name, not a pointer to the object.
            cBaseScriptType* object = *value;
            if (!object) {
                SetSmartObject(nullptr);
                return true;
            }
            const char* type = object->GetTypeName();
            const char* objectName = nullptr;
            if (!type || std::strcmp(type, "SmartObject") != 0 || !object->AccessString("Name", &objectName, false) ||
                !objectName)
                return false;
            m_smartObjectName = objectName;
            return true;
        }
    }
    return cEntity::AccessObject(name, value, set);
}

int cObjEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // This list answers whether a method exists and must match the branches below. A method
    // missing from it would run when called with arguments, yet a query for its name would be
    // passed to the base.
    static const char* const kMethods[] = {"DelPosSound",
                                           "AddPosSound",
                                           "Sincronize",
                                           "SetNodeVisibility",
                                           "GetNodeVisibility",
                                           "ResetMapCollision",
                                           "MoveMePos",
                                           "MoveMePosAng",
                                           "SetModelPivotPos",
                                           "UnlinkModel",
                                           "LinkModelToNode",
                                           "FXFocusActive",
                                           "LightSetPrecalcSlot",
                                           "BuildPrecalc_Begin",
                                           "BuildPrecalc_LightOccluded",
                                           "BuildPrecalc_AmbientOcclusion",
                                           "BuildPrecalc_End"};
    // Null arguments mean a query, not a call: 1 says the name is a method, and nothing is run or
    // pushed.
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cEntity::CallFunction(name, args, state);
    }
    // The argument letters must end with a zero inside their own array. Without one the call is
    // dropped here, before the patterns below are matched against them.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    // Arguments are read one after another, so the reads in each branch must follow the order of
    // the letters in its pattern. A known name with other letters matches no branch and goes on to
    // the base.
    cScriptArgs in(args);
    char text[128], text2[128];
    // Sized for the longest users: MoveMePosAng reads eight numbers and ResetMapCollision three
    // integers. A method with more arguments needs larger arrays.
    float f[8];
    int i[3];
    // Fills f[0] to f[n - 1] and stops at the first number that cannot be read or is not finite.
    // Callers must not use f after a false result, since later entries hold nothing; n must not
    // exceed 8.
    auto floats = [&](int n) {
        for (int k = 0; k < n; ++k)
            if (!in.ReadFloat(&f[k]) || !std::isfinite(f[k])) {
                DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
                return false;
            }
        return true;
    };
    if (Is(name, "DelPosSound") && in.Match("o")) {
        cBaseScriptType* object = nullptr;
        if (!in.ReadObject(&object))
            return 0;
        bool done = false;
        // The type name is compared before the cast because static_cast checks nothing at run
        // time. A null object or one of another type gives the script false.
        if (object && object->GetTypeName() && Is(object->GetTypeName(), "PosSound"))
            done = DelPosSound(static_cast<cPositionalSound*>(object));
        return ScriptPushResults(state, "b", int(done));
    }
    if (Is(name, "AddPosSound") && in.Match(""))
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(AddPosSound()));
    if (Is(name, "Sincronize") && in.Match("s")) {
        if (in.ReadString(text, sizeof(text)))
            SynchronizeSlots(text);
        return 0;
    }
    if (Is(name, "SetNodeVisibility") && in.Match("sf")) {
        if (in.ReadString(text, sizeof(text)) && floats(1))
            SetNodeVisibleByName(text, f[0] != 0.0f);
        return 0;
    }
    if (Is(name, "GetNodeVisibility") && in.Match("s")) {
        if (!in.ReadString(text, sizeof(text)))
            return 0;
        return ScriptPushResults(state, "b", int(IsNodeVisibleByName(text)));
    }
    if (Is(name, "ResetMapCollision") && in.Match("iii")) {
        if (in.ReadInt(&i[0]) && in.ReadInt(&i[1]) && in.ReadInt(&i[2]))
            ResetStaticMapCollision(i[0] != 0, i[1] != 0, i[2] != 0);
        return 0;
    }
    if (Is(name, "MoveMePos") && in.Match("fffff")) {
        // Raised before the numbers are read, so a call with a bad argument still sets it while
        // starting no move.
        m_coldWork |= COLD_MOVE;
        if (floats(5))
            StartTimedMove(ScriptNumberToInt(f[0]), f[1], V3D(f[2], f[3], f[4]));
        return 0;
    }
    if (Is(name, "MoveMePosAng") && in.Match("ffffffff")) {
        m_coldWork |= COLD_MOVE;
        if (floats(8)) {
            // The last three numbers are angles in degrees and become radians here; f[2] to f[4]
            // are the position. f[0] arrives as a number because the pattern has only 'f' letters,
            // and is turned into an integer for the call.
            const V3D angles(float(f[5] * kDegToRad), float(f[6] * kDegToRad), float(f[7] * kDegToRad));
            m_move.StartMoveAng(ScriptNumberToInt(f[0]), f[1], V3D(f[2], f[3], f[4]), angles);
        }
        return 0;
    }
    if (Is(name, "SetModelPivotPos") && in.Match("fff")) {
        if (floats(3))
            m_model.SetPivotOffset(V3D(f[0], f[1], f[2]), false);
        return 0;
    }
    // The keep argument is optional and counts as 0 when left out. Both patterns start with the
    // number, so it is read the same way in either form.
    if (Is(name, "UnlinkModel") && (in.Match("f") || in.Match("fi"))) {
        const bool withKeep = in.Match("fi");
        int keep = 0;
        if (!floats(1) || (withKeep && !in.ReadInt(&keep)))
            return 0;
        m_coldWork |= COLD_MOVER;
        // The entity takes over the pose of the mover's target, and this has to come before
        // SetTargetNode replaces the target with empty names.
        if (keep != 0) {
            MoveTo(m_mover.GetTargetPosition());
            SetLogicAngles(m_mover.GetTargetAngles());
        }
        m_mover.SetTargetNode("", "");
        // A duration of 0.01 or less, negatives included, ends the link at once and avoids
        // dividing by nearly zero. Otherwise the rate is negative: 0.5 gives -2. Progress is not
        // reset in that case, so the release begins from wherever the link had got to.
        if (f[0] <= 0.01f) {
            m_mover.SetProgress(0.0f);
            m_mover.SetRate(0.0f);
        } else {
            m_mover.SetRate(-1.0f / f[0]);
        }
        return 0;
    }
    if (Is(name, "LinkModelToNode") && in.Match("ssf")) {
        if (in.ReadString(text, sizeof(text)) && in.ReadString(text2, sizeof(text2)) && floats(1)) {
            m_mover.SetTargetNode(text, text2);
            // The mirror of unlinking: a short duration jumps to progress 1 with no rate, a longer
            // one starts from 0 and climbs. A duration of 2 gives a rate of 0.5.
            m_mover.SetProgress(f[0] <= 0.01f ? 1.0f : 0.0f);
            m_mover.SetRate(f[0] <= 0.01f ? 0.0f : 1.0f / f[0]);
        }
        m_coldWork |= COLD_MOVER;
        return 0;
    }
    if (Is(name, "FXFocusActive") && in.Match("i")) {
        // The focus effect is touched only on a loaded model that has it; on any other model the
        // call does nothing and reports nothing.
        if (in.ReadInt(&i[0]) && m_model.IsLoaded() && m_model.HasModelFX(CModeloHandle::FX_FOCUS))
            m_model.SetFocusFX(i[0] > 0);
        return 0;
    }
    if (Is(name, "LightSetPrecalcSlot") && in.Match("fs")) {
        if (!floats(1) || !in.ReadString(text, sizeof(text)))
            return 0;
        // The loaded test comes first and short-circuits, so with no model the script receives
        // false, not an empty result. BuildPrecalc_Begin and BuildPrecalc_End follow the same
        // rule.
        const bool ok = m_model.IsLoaded() && m_model.SetLightPrecalcSlot(ScriptNumberToInt(f[0]), text);
        return ScriptPushResults(state, "b", int(ok));
    }
    if (Is(name, "BuildPrecalc_Begin") && in.Match("")) {
        const bool ok = m_model.IsLoaded() && m_model.BeginPrecalc();
        return ScriptPushResults(state, "b", int(ok));
    }
    if (Is(name, "BuildPrecalc_End") && in.Match("")) {
        const bool ok = m_model.IsLoaded() && m_model.EndPrecalc();
        return ScriptPushResults(state, "b", int(ok));
    }
    if (Is(name, "BuildPrecalc_LightOccluded") && in.Match("s")) {
        if (!in.ReadString(text, sizeof(text)) || !m_model.IsLoaded())
            return 0;
        cWorld* world = GetWorld();
        cEntity* other = world ? world->FindEntity(text) : nullptr;
        // The type is confirmed before the downcast below. An unknown name, a missing world or an
        // entity of another kind gives no result at all.
        if (!other || !other->IsTypeHash(EntityType::Obj))
            return 0;
        cObjEntity* obj = static_cast<cObjEntity*>(other);
        bool occluded = false;
        // An object without lights, or a test that could not be made, pushes nothing, so a script
        // can tell "no answer" from a real false.
        if (obj->GetModel().GetLightCount() == 0 || !m_model.IsLightOccluded(&obj->GetModel(), &occluded))
            return 0;
        return ScriptPushResults(state, "b", int(occluded));
    }
    if (Is(name, "BuildPrecalc_AmbientOcclusion") && in.Match("")) {
        float ao = 0.0f;
        if (!m_model.IsLoaded() || !m_model.GetPrecalcAmbientOcclusion(&ao))
            return 0;
        return ScriptPushResults(state, "f", double(ao));
    }
    return cEntity::CallFunction(name, args, state);
}
