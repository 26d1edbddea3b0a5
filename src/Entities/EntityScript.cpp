// The entity's script members and methods (see Entity.h).
//
// Each typed access answers the names it owns by exact, case-sensitive
// comparison and passes the rest to the script base. Names beginning with
// "AI_" ("bAI_" for booleans) are offered first, without the prefix, to the
// AI object. Values written by scripts are checked here: a non-finite
// position is refused, as is a name the naming rules refuse.
#include "AI/Generic/AIObject/AIObject.h"
#include "Entities/Entity.h"
#include "Global/TextHelpers.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/EntityList.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cstring>

namespace {

// Takes both pointers as given: std::strcmp does not accept null, so a member name must be a real
// string here.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// The AI's name for an "AI_" member, or null.
const char* AIMemberName(const char* name, const char* prefix) {
    // The result points into the caller's text, so it lives as long as that does. With the prefix
    // "AI_", "AI_Speed" gives "Speed", and the bare prefix gives an empty string rather than null.
    const size_t n = std::strlen(prefix);
    return !std::strncmp(name, prefix, n) ? name + n : nullptr;
}

const char* HandlerName(cPy_Function* handler) {
    return handler ? handler->GetName() : "";
}

const float kDegToRad = 0.017453292519943295f;

// Null both without an AI and with one that has no script object, so callers test the result and
// not the AI.
cBaseScriptType* AIScript(cAIObject* ai) {
    return ai ? ai->GetScriptObject() : nullptr;
}

} // namespace

// With set, *value is the input; without it, *value is filled in. True means that the name was
// dealt with here or further down.
bool cEntity::AccessBool(const char* name, bool* value, bool set) {
    if (const char* aiName = AIMemberName(name, "bAI_")) {
        // When there is no AI or it does not know the name, the search goes on below with the
        // full, prefixed name.
        if (AIScript(m_ai) && AIScript(m_ai)->AccessBool(aiName, value, set))
            return true;
    }
    if (Is(name, "bIntensiveProcess") || Is(name, "bdefIntensiveProcess")) {
        // The two names first differ at index 1, 'I' against 'd', so one character tells them
        // apart.
        const bool def = name[1] == 'd';
        if (!set)
            *value = def ? m_bdefIntensiveProcess : m_bIntensiveProcess;
        else if (def)
            SetDefIntensiveProcess(*value);
        else
            SetIntensiveProcess(*value);
        return true;
    }
    if (Is(name, "bActive")) {
        if (set)
            SetActive(*value);
        else
            *value = m_bActive;
        return true;
    }
    // A write changes the flag while a read asks the virtual method, so a derived class may answer
    // something other than what was last written.
    if (Is(name, "bIgnoreCollision")) {
        if (set)
            m_bIgnoreCollision = *value;
        else
            *value = IgnoresCollision();
        return true;
    }
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cEntity::AccessInt(const char* name, int* value, bool set) {
    if (const char* aiName = AIMemberName(name, "AI_")) {
        if (AIScript(m_ai) && AIScript(m_ai)->AccessInt(aiName, value, set))
            return true;
    }
    // Scripts see and give a switch here, not the mask itself. Writing 5 calls RestoreCollision
    // just as 1 does, and a mask of 0x10 reads back as 1.
    if (Is(name, "ActiveCMask")) {
        if (!set)
            *value = m_collisionMask != 0 ? 1 : 0;
        else if (*value == 0)
            SuspendCollision();
        else
            RestoreCollision();
        return true;
    }
    if (Is(name, "Active")) {
        if (set)
            SetActive(*value != 0);
        else
            *value = m_bActive ? 1 : 0;
        return true;
    }
    if (Is(name, "CollAble")) {
        if (set)
            SetCollAble(*value != 0);
        else
            *value = m_collAble ? 1 : 0;
        return true;
    }
    if (Is(name, "isAI")) {
        // Read-only members hand a write to the script base, which decides how it is answered.
        if (set)
            return cBaseScriptType::AccessInt(name, value, set);
        *value = m_ai ? 1 : 0;
        return true;
    }
    if (Is(name, "SurfaceType")) {
        if (set)
            SetSurfaceType(*value);
        else
            *value = GetSurfaceType();
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cEntity::AccessFloat(const char* name, double* value, bool set) {
    if (const char* aiName = AIMemberName(name, "AI_")) {
        if (AIScript(m_ai) && AIScript(m_ai)->AccessFloat(aiName, value, set))
            return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cEntity::AccessString(const char* name, const char** value, bool set) {
    if (const char* aiName = AIMemberName(name, "AI_")) {
        if (AIScript(m_ai) && AIScript(m_ai)->AccessString(aiName, value, set))
            return true;
    }
    // On a read *value is output only and is not looked at; a null written by a script counts as
    // "".
    const char* text = set && *value ? *value : "";
    if (Is(name, "Name")) {
        // The result is dropped on purpose of the contract: a refused name is reported by
        // RenameMember, but the member was still recognised.
        if (set)
            RenameMember(text);
        else
            *value = GetName();
        return true;
    }
    if (Is(name, "Type")) {
        if (set)
            return cBaseScriptType::AccessString(name, value, set);
        *value = GetEntityTypeName();
        return true;
    }
    // These give the neighbour's name and "" at the end of the walk; oNextInSlot and oNextInList
    // in AccessObject give the neighbour itself.
    if (Is(name, "NextInSlot") || Is(name, "NextInList")) {
        if (set)
            return cBaseScriptType::AccessString(name, value, set);
        cEntity* next = Is(name, "NextInSlot") ? GetNextEntity() : GetNextInList();
        *value = next ? next->GetName() : "";
        return true;
    }
    if (Is(name, "EntityList")) {
        // Unlike Name, a failed write is passed on to the caller as false.
        if (set)
            return SetEntityList(text);
        const char* list = GetEntityListName();
        *value = list ? list : "";
        return true;
    }
    if (Is(name, "Mesh")) {
        if (set)
            LoadModel(text, 1, 1, 1, 1, 0);
        else
            *value = GetModelName();
        return true;
    }
    // The three handlers share one read and write path below. The pointer stays null when no name
    // matched, and the search then continues.
    cPy_Function* handler = nullptr;
    if (Is(name, "OnDestroy"))
        handler = GetOnDestroyHandler();
    else if (Is(name, "OnSwitchActive"))
        handler = GetOnSwitchActiveHandler();
    else if (Is(name, "OnSelected"))
        handler = &m_onSelected;
    if (handler) {
        if (set)
            handler->SetFunc(text);
        else
            *value = HandlerName(handler);
        return true;
    }
    if (Is(name, "SurfaceStr")) {
        sWorldServices& s = WorldServices();
        if (set) {
            // Without a lookup service the type is set to -1; on a read, a missing service or
            // unknown surface gives "".
            SetSurfaceType(s.findSurfaceIndex ? s.findSurfaceIndex(text) : -1);
        } else {
            const char* surface = s.surfaceName ? s.surfaceName(GetSurfaceType()) : nullptr;
            *value = surface ? surface : "";
        }
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cEntity::RenameMember(const char* text) {
    if (Rename(text))
        return true;
    // Rename has failed by now, so GetName shows the name that stays in use.
    DebugPrintf("cEntity : '%s' Invalid name\nusing '%s'.\n", text, GetName());
    return false;
}

bool cEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (const char* aiName = AIMemberName(name, "AI_")) {
        if (AIScript(m_ai) && AIScript(m_ai)->AccessVector3(aiName, x, y, z, set))
            return true;
    }
    if (Is(name, "Pos")) {
        if (!set) {
            V3D p;
            GetPosition(&p);
            *x = p.x;
            *y = p.y;
            *z = p.z;
            return true;
        }
        // The narrowing to float comes before the check, so a double too large for a float, such
        // as 1e300, turns infinite and is refused too.
        const V3D p{float(*x), float(*y), float(*z)};
        if (!V3DIsFinite(p)) {
            DebugPrintf("WARNING : '%s' Pos: not a finite position\n", GetName());
            return true;
        }
        // Goes through the virtual setter so that a derived class can move whatever it keeps along
        // with the position.
        SetPosition(p);
        return true;
    }
    // Only the read is answered here; a write falls to the script base.
    if (Is(name, "WeaponPos") && !set) {
        V3D p;
        GetAimPoint(&p);
        *x = p.x;
        *y = p.y;
        *z = p.z;
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // The first letter spares other names the comparisons. A true result may come with a null
    // object, for instance at the end of a list or without an AI.
    if (!set && name[0] == 'o') {
        if (Is(name, "oAI")) {
            *value = AIScript(m_ai);
            return true;
        }
        if (Is(name, "oNextInSlot")) {
            *value = GetNextEntity();
            return true;
        }
        if (Is(name, "oNextInList")) {
            *value = GetNextInList();
            return true;
        }
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

// Works in two modes: null args only asks whether the method exists and gets 1 for a known name,
// while a real record runs it. Methods that push nothing return 0.
int cEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Must agree with the dispatch below: a method handled there but absent here is not found by
    // the query with null args, unless the base knows it.
    static const char* const kMethods[] = {"IsInFrustum", "SetFirstProcess", "SetLastProcess", "IsType",
                                           "Del",         "DebugRender",     "DrawWeapon"};
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cBaseScriptType::CallFunction(name, args, state);
    }
    // A record whose letters are not terminated is damaged: no method matches it.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    // A known name with other arguments is not an error here; it runs on to the script base at the
    // end.
    if (in.Match("")) {
        if (Is(name, "IsInFrustum"))
            return ScriptPushResults(state, "b", int(IsInFrustum()));
        if (Is(name, "SetFirstProcess")) {
            SetFirstProcess();
            return 0;
        }
        if (Is(name, "SetLastProcess")) {
            SetLastProcess();
            return 0;
        }
        // Deletion is deferred to the world step, so the entity is still there while the result is
        // pushed.
        if (Is(name, "Del"))
            return ScriptPushResults(state, "b", int(Delete()));
        if (Is(name, "DebugRender")) {
            DebugRender();
            return 0;
        }
    }
    if (Is(name, "IsType") && in.Match("s")) {
        char typeName[128];
        if (!in.ReadString(typeName, sizeof(typeName)))
            return 0;
        // Compares hashes, so case matters. The virtual test lets a derived class also answer for
        // its parents, so "Entity" holds for them as well.
        return ScriptPushResults(state, "b", int(IsTypeHash(EntityTypeHash(typeName))));
    }
    if (Is(name, "DrawWeapon") && in.Match("fff")) {
        float yaw = 0, pitch = 0, range = 0;
        if (!in.ReadFloat(&yaw) || !in.ReadFloat(&pitch) || !in.ReadFloat(&range))
            return 0;
        if (!IsValidFloat(yaw) || !IsValidFloat(pitch) || !IsValidFloat(range) || range < 0.0f) {
            DebugPrintf("WARNING : '%s' DrawWeapon: bad angles or range\n", GetName());
            return 0;
        }
        V3D hit;
        cEntity* entity = nullptr;
        // Scripts give degrees and the trace takes radians: 90 becomes about 1.5708. The range
        // goes in by pointer and is pushed afterwards, so the script gets the value the trace
        // leaves there.
        TraceWeaponLine(yaw * kDegToRad, pitch * kDegToRad, &range, &hit, &entity, 0xF11);
        return ScriptPushResults(state, "ffffs", double(hit.x), double(hit.y), double(hit.z), double(range),
                                 entity ? entity->GetName() : "");
    }
    return cBaseScriptType::CallFunction(name, args, state);
}
