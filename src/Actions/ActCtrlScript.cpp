// Script members of the action controller.
#include "Actions/ActCtrl.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
bool Is(const char* a, const char* b) {
    return a && std::strcmp(a, b) == 0;
}
constexpr double kDeg = 57.29577951308232;
} // namespace

// Writes go through the setters and reads come straight from the fields. The two names guarded by
// !set are read-only here: a write to them goes on to the base class.
bool cActCtrl::AccessBool(const char* name, bool* value, bool set) {
    auto field = [&](bool current, void (cActCtrl::*setter)(bool)) {
        if (set)
            (this->*setter)(*value);
        else
            *value = current;
        return true;
    };
    if (Is(name, "bEditionMode"))
        return field(m_editionMode, &cActCtrl::SetEditionMode);
    if (Is(name, "bExecTracks"))
        return field(m_execTracks, &cActCtrl::SetExecTracks);
    if (Is(name, "bExecEvents"))
        return field(m_execEvents, &cActCtrl::SetExecEvents);
    if (!set && Is(name, "bisBlockedBySync")) {
        *value = IsBlockedBySync();
        return true;
    }
    if (!set && Is(name, "bIsRagdollControlled")) {
        *value = animHeldByRagdoll;
        return true;
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cActCtrl::AccessInt(const char* name, int* value, bool set) {
    // Write-only: the value is the number of the channel to clear. A read goes on to the base
    // class.
    if (Is(name, "StopSecondary") && set) {
        ClearChannel(*value);
        return true;
    }
    if (Is(name, "AnimPriority")) {
        if (set)
            m_channels[0].priority = *value;
        else
            *value = m_channels[0].priority;
        return true;
    }
    // Writes to names not handled above leave here, which makes AnimFrame and AnimTotalFrames
    // read-only.
    if (set)
        return cBaseScriptType::AccessInt(name, value, set);
    if (Is(name, "AnimFrame")) {
        *value = GetAnimFrame();
        return true;
    }
    // The product is cut to a whole number: a length of 1.25 at an AnmFPS of 30 gives 37. Without
    // an action the answer is 1.
    if (Is(name, "AnimTotalFrames")) {
        const cActionMove* a = m_channels[0].action;
        *value = a ? int(Length(a) * a->AnmFPS) : 1;
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cActCtrl::AccessFloat(const char* name, double* value, bool set) {
    // Modifier members are tried first. A name without a modifier prefix, or a member the modifier
    // refuses, falls through to the names below.
    if (AccessModifierFloat(name, value, set))
        return true;
    if (Is(name, "AnimSpeed")) {
        if (set)
            AnimSpeed = float(*value);
        else
            *value = AnimSpeed;
        return true;
    }
    // Scripts use degrees and the field holds radians: writing 90 stores about 1.571. A negative
    // override means none, so reads then give ActionRotSpeed, and writing a negative value returns
    // to it.
    if (Is(name, "RotSpeed")) {
        if (set)
            rotSpeedOverride = float(*value / kDeg);
        else
            *value = (rotSpeedOverride < 0.0f ? ActionRotSpeed : rotSpeedOverride) * kDeg;
        return true;
    }
    // Passed through without conversion, unlike RotSpeed: with no override, a stored 2 reads as 2
    // here and as about 114.6 there.
    if (Is(name, "ActionRotSpeed")) {
        if (set)
            ActionRotSpeed = float(*value);
        else
            *value = ActionRotSpeed;
        return true;
    }
    if (set)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (Is(name, "AnimPos")) {
        *value = GetAnimPos();
        return true;
    }
    if (Is(name, "AnimTime")) {
        *value = m_channels[0].time;
        return true;
    }
    if (Is(name, "PrevActionTime")) {
        *value = m_prevActionTime;
        return true;
    }
    if (Is(name, "YModelDisp")) {
        *value = YModelDisp;
        return true;
    }
    // Node modifiers 2 and 3 hold the left and right foot times that UpdateLegs sets. A read does
    // not create them and gives 0 until they exist.
    if (Is(name, "ModLeftFootTime") || Is(name, "ModRightFootTime")) {
        const cNodeModifier* m = m_nodeMods ? &m_nodeMods[Is(name, "ModLeftFootTime") ? 2 : 3] : nullptr;
        *value = m ? m->time : 0.0;
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

// "Ang_" + two digits + member (angle modifiers 0..5, once they exist) and
// "Weap" + one digit + member (node modifiers 0..3, created when missing).
cBaseScriptType* cActCtrl::ModifierMember(const char* name, const char** member) {
    if (!name)
        return nullptr;
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    // The tests run left to right and stop at the terminator, so a short name is not read past its
    // end. At least one character must follow the digits: "Ang_03" alone matches nothing, but with
    // a member name after it, it picks modifier 3.
    if (!std::strncmp(name, "Ang_", 4) && digit(name[4]) && digit(name[5]) && name[6]) {
        *member = name + 6;
        return GetAngleModifier((name[4] - '0') * 10 + (name[5] - '0'));
    }
    if (!std::strncmp(name, "Weap", 4) && digit(name[4]) && name[5]) {
        *member = name + 5;
        return GetNodeModifier(name[4] - '0');
    }
    return nullptr;
}

// Even a read of a "Weap0" to "Weap3" member creates the node modifiers, which also lets
// UpdateLegs start moving the legs.
bool cActCtrl::AccessModifierFloat(const char* name, double* value, bool set) {
    const char* member = nullptr;
    cBaseScriptType* m = ModifierMember(name, &member);
    return m && m->AccessFloat(member, value, set);
}

bool cActCtrl::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "Action") || Is(name, "ForceAction")) {
        if (!set) {
            // ForceAction is write-only, and a read fails outright without asking the base class.
            if (Is(name, "ForceAction"))
                return false;
            *value = m_channels[0].active ? GetChannelActionName(0) : "";
            return true;
        }
        cActClass* c = GetActClass();
        cActionMove* a = c ? c->FindAction(*value ? *value : "") : nullptr;
        // An action its channel already holds is not started again, even for ForceAction, so
        // writing the same name each frame does not restart it. A Chanel outside the range counts
        // as not held, and is tested first to keep the index valid.
        if (a && !(a->Chanel >= 0 && a->Chanel < NUM_CHANNELS && m_channels[a->Chanel].action == a))
            StartAction(a, Is(name, "ForceAction"), true, 1.0f);
        else if (!a)
            DebugPrintf("WARNING: cActCtrl %s: no action '%s'\n", name, *value ? *value : "");
        return true;
    }
    if (Is(name, "DefLoop") || Is(name, "ForceDefLoop")) {
        if (set)
            SetDefLoop(*value, Is(name, "ForceDefLoop"));
        else if (Is(name, "DefLoop"))
            *value = GetDefLoopName();
        else
            return false;
        return true;
    }
    // The pointer handed out belongs to the controller and holds only until the filter changes, so
    // a caller that keeps the text must copy it.
    if (Is(name, "EventFilter")) {
        if (set)
            SetEventFilter(*value);
        else
            *value = m_eventFilter.c_str();
        return true;
    }
    if (Is(name, "SyncPrefix")) {
        if (set)
            SyncPrefix = *value ? *value : "";
        else
            *value = SyncPrefix.c_str();
        return true;
    }
    if (Is(name, "AnimCommand") && set) {
        // The model's only command is the morph key; anything else is logged and changes nothing.
        CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
        if (!model || !model->RunMorphCommand(*value))
            DebugPrintf("WARNING: '%s': AnimCommand '%s' not run\n", m_owner ? m_owner->GetActOwnerName() : "",
                        *value ? *value : "");
        return true;
    }
    if (!set && Is(name, "PrevAction")) {
        *value = GetPrevActionName();
        return true;
    }
    // Exactly one digit from 0 to 3 and then the end of the name, so "ActChan12" goes on to the
    // base class.
    if (!set && name && std::strncmp(name, "ActChan", 7) == 0 && name[7] >= '0' && name[7] <= '3' && !name[8]) {
        *value = GetChannelActionName(name[7] - '0');
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cActCtrl::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "AddDispVel")) {
        if (set)
            m_addDispVel = V3D(float(*x), float(*y), float(*z));
        else
            *x = m_addDispVel.x, *y = m_addDispVel.y, *z = m_addDispVel.z;
        return true;
    }
    if (Is(name, "AddDispDist")) {
        if (set)
            SetAnimDisp(float(*x), float(*y), float(*z));
        else {
            const V3D d = GetAnimDisp();
            *x = d.x, *y = d.y, *z = d.z;
        }
        return true;
    }
    // Only the "Ang_" prefix is tried for vectors. If the modifier is missing or refuses the
    // member, the whole name goes on to the base class.
    if (name && !std::strncmp(name, "Ang_", 4)) {
        const char* member = nullptr;
        cBaseScriptType* m = ModifierMember(name, &member);
        if (m && m->AccessVector3(member, x, y, z, set))
            return true;
    }
    if (!set && Is(name, "AnimRawDisp")) {
        const cActChannel& ch = m_channels[0];
        cActClass* c = GetActClass();
        V3D d;
        if (c && ch.action)
            d = c->GetModel().GetAnimationDisplacement(ch.action->animation, ch.time);
        *x = d.x, *y = d.y, *z = d.z;
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cActCtrl::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!set) {
        if (Is(name, "oActClass")) {
            *value = GetActClass();
            return true;
        }
        if (Is(name, "oDefLoop")) {
            *value = m_defLoop;
            return true;
        }
        // The active flag decides, not the pointer alone: an inactive channel reads as null.
        if (Is(name, "oAction")) {
            *value = m_channels[0].active ? m_channels[0].action : nullptr;
            return true;
        }
        if (Is(name, "oParent")) {
            *value = m_owner ? m_owner->GetActScriptObject() : nullptr;
            return true;
        }
        // The length test comes before the digits are read and fixes the name at two of them. A
        // read with a valid index creates the node modifiers if they are missing.
        if (name && !std::strncmp(name, "oWeap", 5) && std::strlen(name) == 7 && name[5] >= '0' && name[5] <= '9' &&
            name[6] >= '0' && name[6] <= '9') {
            // Four node modifiers: "oWeap04" to "oWeap99" give none.
            *value = GetNodeModifier((name[5] - '0') * 10 + (name[6] - '0'));
            return true;
        }
        if (Is(name, "oParentSync")) {
            *value = m_master;
            return true;
        }
        if (Is(name, "oFirstSync") || Is(name, "oNextSync")) {
            *value = m_followers.empty() ? nullptr : m_followers.front();
            return true;
        }
        // Reads give the script object of the first follower's owner, not the follower's
        // controller, and null when there is no follower or it has no owner.
        if (Is(name, "oSync")) {
            cActCtrl* f = m_followers.empty() ? nullptr : m_followers.front();
            *value = f && f->m_owner ? f->m_owner->GetActScriptObject() : nullptr;
            return true;
        }
        // There is one container, and it answers only to the name that fits its type; the other
        // name reads as null.
        if (Is(name, "oRagDoll") || Is(name, "oDynamicRagDoll")) {
            cBaseScriptType* container = GetRagdollObject();
            const char* kind = container ? container->GetTypeName() : "";
            const bool plain = Is(name, "oRagDoll");
            *value = Is(kind, plain ? "PxRagdollContainer" : "PxDynamicRagdollContainer") ? container : nullptr;
            return true;
        }
    } else if (Is(name, "oSync")) {
        cBaseScriptType* o = *value;
        if (!o) {
            AttachSlaveEntity(this, nullptr);
            return true;
        }
        cActCtrl* follower = FindScriptObjectActCtrl(o);
        // A refused object still returns true, since the name was recognised and the base class
        // must not be asked.
        if (!follower) {
            DebugPrintf("WARNING: cActCtrl oSync: '%s' is not an entity with an action controller\n", o->GetTypeName());
            return true;
        }
        AttachSlave(this, follower);
        return true;
    } else if (Is(name, "oParentSync")) {
        cBaseScriptType* o = *value;
        // The type name is checked before the static_cast below, which checks nothing itself. Null
        // passes the test and is handed on to SetMaster.
        if (o && !Is(o->GetTypeName(), "ActCtrl")) {
            DebugPrintf("WARNING: cActCtrl oParentSync: '%s' is not an action controller\n", o->GetTypeName());
            return true;
        }
        SetMaster(this, static_cast<cActCtrl*>(o));
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

int cActCtrl::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"IncActionTime",   "UpdateActions", "ResetPrimaryAction",
                                           "SetAction",       "KillRagDoll",   "Pause",
                                           "ContinuePlaying", "ResetLegs",     "GetTrackInfo"};
    // Null arguments ask whether a method exists: nothing runs, and 1 means yes for a name in
    // kMethods. A method added below must be listed there too, or this query passes it on to the
    // base class.
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cBaseScriptType::CallFunction(name, args, state);
    }
    // The signature must end inside its array before it is used as a string; otherwise the
    // matching and logging below could read past it.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    // The channel arrives as a float because the signature is "ff". The third letter, when
    // present, decides whether advance is read; otherwise it stays 1.
    if (Is(name, "IncActionTime") && (in.Match("ff") || in.Match("ffi"))) {
        float channel = 0.0f, time = 0.0f;
        int advance = 1;
        in.ReadFloat(&channel);
        in.ReadFloat(&time);
        if (letters[2] == 'i')
            in.ReadInt(&advance);
        if (!std::isfinite(channel) || !std::isfinite(time)) {
            DebugPrintf("WARNING: cActCtrl IncActionTime: bad number\n");
            return 0;
        }
        SetChannelTime(ScriptNumberToInt(channel), time, advance != 0);
        return 0;
    }
    if (Is(name, "UpdateActions") && in.Match("")) {
        cActClass* c = GetActClass();
        CModeloHandle* model = m_owner ? m_owner->GetActModel() : nullptr;
        // Looks each animation up by name first and adds its file only when the model lacks it.
        // Actions with an empty file name are skipped.
        if (c && model && model->IsLoaded())
            for (cActionMove* a = c->GetFirstAction(); a; a = a->next)
                if (a->GetAnimFile()[0] && model->FindAnimation(a->GetAnmName()) < 0)
                    model->AddAnimation(a->GetAnimFile());
        return 0;
    }
    if (Is(name, "ResetPrimaryAction") && in.Match("")) {
        RestartAction();
        return 0;
    }
    if (Is(name, "SetAction") && (in.Match("s") || in.Match("si") || in.Match("sif"))) {
        char action[256];
        // Defaults for the short forms: "s" plays unforced with a blend of 1, and a blend that is
        // not finite is put back to 1 as well.
        int force = 0;
        float blend = 1.0f;
        in.ReadString(action, sizeof(action));
        if (letters[1] == 'i')
            in.ReadInt(&force);
        // letters[1] is tested first because with "s" alone it is the terminator, and letters[2]
        // is then not part of the signature.
        if (letters[1] == 'i' && letters[2] == 'f')
            in.ReadFloat(&blend);
        if (!std::isfinite(blend))
            blend = 1.0f;
        PlayAction(action, force != 0, blend);
        return 0;
    }
    if (Is(name, "KillRagDoll") && in.Match("")) {
        KillRagDoll();
        return 0;
    }
    if (Is(name, "Pause") && in.Match("")) {
        Pause();
        return 0;
    }
    if (Is(name, "ContinuePlaying") && in.Match("")) {
        ContinuePlaying();
        return 0;
    }
    if (Is(name, "ResetLegs") && in.Match("")) {
        ResetLegs();
        return 0;
    }
    if (Is(name, "GetTrackInfo") && (in.Match("s") || in.Match("sf") || in.Match("sff"))) {
        char track[256];
        float frame = -1.0f, channel = 0.0f;
        in.ReadString(track, sizeof(track));
        if (letters[1] == 'f')
            in.ReadFloat(&frame);
        if (letters[1] == 'f' && letters[2] == 'f')
            in.ReadFloat(&channel);
        if (!std::isfinite(frame) || !std::isfinite(channel))
            return 0;
        const int n = ScriptNumberToInt(channel);
        if (n < 0 || n >= NUM_CHANNELS) {
            DebugPrintf("WARNING: cActCtrl::GetTrackInfo: no channel %d\n", n);
            return 0;
        }
        const char* info = GetTrackInfoAt(n, track, frame);
        if (!info)
            return 0;
        // Copied into a member first, so the text pushed to the script no longer depends on the
        // storage behind the returned pointer.
        m_textOut = info;
        return ScriptPushResults(state, "s", m_textOut.c_str());
    }
    // Reached only when the arguments matched none of the forms above. Methods without parameters
    // get no such message: called with arguments, they go on to the base class.
    if (Is(name, "IncActionTime") || Is(name, "SetAction") || Is(name, "GetTrackInfo")) {
        DebugPrintf("WARNING: cActCtrl %s: bad arguments '%s'\n", name, letters);
        return 0;
    }
    return cBaseScriptType::CallFunction(name, args, state);
}
