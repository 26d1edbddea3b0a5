// The living entity's script members and methods (see WithLifeEntity.h).
//
// Its own names come first; names it does not own go, in a fixed order, to
// the action controller and the arrow indicator, the hit record ("Hit_"
// names) or the capsule, the two emitter sets, and finally the object
// entity. Numbers from scripts are checked: a value that is not finite is
// refused with a log line.
#include "Entities/WithLifeEntity.h"

#include "Actions/ActCtrl.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Exact, case-sensitive comparison, so "life" does not reach the "Life" member. Neither pointer
// may be null, because strcmp reads both.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

// Compares only the prefix's length, so the bare prefix matches too: "Hit_" passes for the prefix
// "Hit_", while "Hit" does not.
bool StartsWith(const char* name, const char* prefix) {
    return !std::strncmp(name, prefix, std::strlen(prefix));
}

// Copies in the direction given by set and reports true in both cases, so an accessor can return
// the result directly as its "name handled" answer. It does no checking, which suits it only to
// members that accept every value of their type.
template <typename T> bool Field(T* field, T* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// A piece index from a script number: out-of-range numbers end at the int range's ends.
int PieceIndex(float f) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends here instead of reaching the int conversion.
    if (!(f > -2147483648.0f))
        return INT32_MIN;
    // The literal rounds to 2147483648 as a float, so whatever passes the test fits in an int. The
    // conversion cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return f < 2147483647.0f ? int(f) : INT32_MAX;
}

// Returns false so that a caller can log and leave in one statement. A refused write ends there
// and is not offered to the arrow indicator, the capsule, the emitters or the object entity.
bool Refuse(const char* entity, const char* member) {
    DebugPrintf("WARNING : '%s' %s: bad number\n", entity, member);
    return false;
}

} // namespace

bool cWithLifeEntity::AccessBool(const char* name, bool* value, bool set) {
    if (!*name)
        return false;
    if (Is(name, "Intangible"))
        return Field(&m_intangible, value, set);
    if (Is(name, "bCallOnObjActFunc"))
        return Field(&m_bCallOnObjActFunc, value, set);
    if (Is(name, "bCheckOnTrigger"))
        return Field(&m_bCheckOnTrigger, value, set);
    if (Is(name, "bisSelectedSight"))
        return Field(&m_bisSelectedSight, value, set);
    if (Is(name, "bisAutoSelected"))
        return Field(&m_bisAutoSelected, value, set);
    // The first part that returns true ends the search, so the order decides who gets a name that
    // two parts know. Names starting with "uData" are kept from the arrow indicator and go on to
    // the later steps.
    if (!StartsWith(name, "uData") && m_arrow.AccessBool(name, value, set))
        return true;
    return cObjEntity::AccessBool(name, value, set);
}

bool cWithLifeEntity::AccessInt(const char* name, int* value, bool set) {
    if (!*name)
        return false;
    // Stored as a bool but offered to scripts as an integer: any nonzero write turns it on, and a
    // read gives exactly 1 or 0. Writing 5 therefore reads back as 1.
    if (Is(name, "Invulnerable")) {
        if (set)
            m_invulnerable = *value != 0;
        else
            *value = m_invulnerable ? 1 : 0;
        return true;
    }
    // A write goes through SetLife instead of touching the field, so any rule kept there also
    // holds for scripts. A read takes the field as it is.
    if (Is(name, "Life")) {
        if (set)
            SetLife(*value);
        else
            *value = m_life;
        return true;
    }
    // The baseline that the life check compares against. While the entity is invulnerable a write
    // leaves it unchanged but still returns true, so the script sees no failure.
    if (Is(name, "PrevLife")) {
        if (!set)
            *value = m_prevLife;
        else if (!m_invulnerable)
            m_prevLife = *value;
        return true;
    }
    if (!StartsWith(name, "uData") && m_arrow.AccessInt(name, value, set))
        return true;
    // The four skipped characters are the "Hit_" prefix, so the record is asked for the bare
    // member name. If it does not know that name, the search goes on with the full one.
    if (StartsWith(name, "Hit_") && m_hit.AccessInt(name + 4, value, set))
        return true;
    if (m_sdd.AccessInt(name, value, set) || m_sdl.AccessInt(name, value, set))
        return true;
    return cObjEntity::AccessInt(name, value, set);
}

bool cWithLifeEntity::AccessFloat(const char* name, double* value, bool set) {
    if (!*name)
        return false;
    // Tested before any name is looked at, so one check covers all float writes, including those
    // meant for the parts and the object entity. Reads are not tested.
    if (set && !std::isfinite(*value))
        return Refuse(GetName(), name);
    struct Row {
        const char* name;
        float* field;
    };
    // The table holds addresses inside this particular entity, so it has to be built on each call
    // and must not be made static.
    const Row rows[] = {{"WoundSpeed", &m_woundSpeed},
                        {"DamageSpeed", &m_damageSpeed},
                        {"FireRemainTime", &m_fireRemainTime},
                        {"FireAtenuationFactor", &m_fireAtenuationFactor},
                        {"FireDelayTime", &m_fireDelayTime}};
    for (const Row& r : rows)
        if (Is(name, r.name)) {
            if (set)
                *r.field = float(*value);
            else
                *value = *r.field;
            return true;
        }
    // Both directions use the virtual accessors, so a derived entity that overrides them also
    // changes what scripts see. Mass below does this for writes only and reads the field directly.
    if (Is(name, "ActCtrlSpeed")) {
        if (set)
            SetActCtrlSpeed(float(*value));
        else
            *value = GetActCtrlSpeed();
        return true;
    }
    if (Is(name, "Mass")) {
        if (set)
            SetMass(float(*value));
        else
            *value = m_mass;
        return true;
    }
    // Read-only here: a write returns false at once and is not passed on to the capsule, which
    // owns the value.
    if (Is(name, "Radius")) {
        if (set)
            return false;
        *value = m_capsule.VRadius;
        return true;
    }
    if (!StartsWith(name, "uData") && m_arrow.AccessFloat(name, value, set))
        return true;
    if (m_capsule.AccessFloat(name, value, set))
        return true;
    if (m_sdd.AccessFloat(name, value, set) || m_sdl.AccessFloat(name, value, set))
        return true;
    return cObjEntity::AccessFloat(name, value, set);
}

bool cWithLifeEntity::AccessString(const char* name, const char** value, bool set) {
    // Unlike in the other accessors, the arrow indicator is asked before the entity's own names,
    // and even before the empty name is turned away. A text name the indicator accepts therefore
    // never reaches the cases below.
    if (!StartsWith(name, "uData") && m_arrow.AccessString(name, value, set))
        return true;
    if (!*name)
        return false;
    // A null text is treated as an empty one when writing, so the cases below can use it without a
    // test. On a read the incoming pointer is not looked at.
    const char* text = set && *value ? *value : "";
    // A read hands out the string's own buffer, which stays valid only until the descriptor is
    // next changed or the entity is destroyed. A caller that needs it longer must copy it.
    if (Is(name, "Descriptor")) {
        if (set)
            m_descriptor = text;
        else
            *value = m_descriptor.c_str();
        return true;
    }
    if (Is(name, "Attacker")) {
        if (set)
            return false;
        *value = AttackerName();
        return true;
    }
    if (Is(name, "ActCtrl")) {
        if (set)
            SetActClass(text);
        else
            *value = GetActClassName();
        return true;
    }
    if (Is(name, "Pyromaniac")) {
        if (!set) {
            *value = m_pyromaniac.GetName();
            return true;
        }
        // The result is true whatever the lookup by name finds, so a script cannot tell from it
        // whether an entity was linked.
        LinkEntityRefByName(&m_pyromaniac, text);
        return true;
    }
    struct Row {
        const char* name;
        cPy_Function* handle;
    };
    const Row handlers[] = {{"OnDeath", &m_onDeath},
                            {"OnDamage", &m_onDamage},
                            {"OnForcePush", &m_onForcePush},
                            {"FireOn", &m_fireOn},
                            {"FireOff", &m_fireOff},
                            {"OnAutoSelected", &m_onAutoSelected},
                            {"OnSelectedSight", &m_onSelectedSight}};
    for (const Row& r : handlers)
        if (Is(name, r.name)) {
            // The handle's own answer is returned, so a function name that it does not take is
            // reported as a failed write, and the search does not continue.
            if (set)
                return r.handle->SetFunc(text);
            *value = r.handle->GetName();
            return true;
        }
    // Returning here also keeps "Hit_" texts from the emitters and the object entity, unlike
    // integer names, which go on when the record does not know them.
    if (StartsWith(name, "Hit_")) {
        // The hit record keeps no texts yet.
        return false;
    }
    if (m_sdd.AccessString(name, value, set) || m_sdl.AccessString(name, value, set))
        return true;
    return cObjEntity::AccessString(name, value, set);
}

bool cWithLifeEntity::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (!*name)
        return false;
    if (Is(name, "Vel")) {
        if (set) {
            // All three components are tested before any is used, so one bad number leaves the
            // whole velocity unchanged.
            if (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z))
                return Refuse(GetName(), name);
            SetVelocity(V3D(float(*x), float(*y), float(*z)));
        } else {
            const V3D v = GetVelocity();
            *x = v.x;
            *y = v.y;
            *z = v.z;
        }
        return true;
    }
    if (m_sdd.AccessVector3(name, x, y, z, set) || m_sdl.AccessVector3(name, x, y, z, set))
        return true;
    return cObjEntity::AccessVector3(name, x, y, z, set);
}

bool cWithLifeEntity::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oLastPieceLaunched")) {
        if (!set) {
            *value = m_lastPieceLaunched;
            return true;
        }
        cBaseScriptType* object = *value;
        // Script objects of other kinds exist, so the cast decides whether this one is an entity.
        // If not, the write fails and the old piece stays; a null object is accepted and clears
        // it.
        cEntity* entity = object ? dynamic_cast<cEntity*>(object) : nullptr;
        if (object && !entity)
            return false;
        m_lastPieceLaunched = entity;
        return true;
    }
    // These names are handled for reading only; a write to one falls through to the object entity.
    // A read may return true with a null object, for instance when there is no helper or no action
    // controller.
    if (!set) {
        if (Is(name, "oFirstHelper")) {
            *value = GetFirstHelper();
            return true;
        }
        if (Is(name, "oNextWithLifeEntity")) {
            *value = GetNextWithLife();
            return true;
        }
        if (Is(name, "oActCtrl")) {
            *value = m_actCtrl;
            return true;
        }
        // Gives the address of a member, not of a separate object, so it must not be freed and is
        // valid only as long as this entity.
        if (Is(name, "oWeapHit")) {
            *value = &m_hit;
            return true;
        }
    }
    return cObjEntity::AccessObject(name, value, set);
}

// Works in two modes. With null args it answers whether the method exists, without running
// anything. With args it picks the method by name and argument letters and returns the number of
// results pushed to the script, 0 for those that only act.
int cWithLifeEntity::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // Used twice: for the existence query, and at the end to stop a known name whose arguments did
    // not fit. A method added below must be listed here too, or the query will not find it through
    // this class.
    static const char* const kMethods[] = {"ArrowDebugRender",
                                           "CallOnDeath",
                                           "UseMe",
                                           "SetLastBodyPiece",
                                           "OnPowerCrystalBegin",
                                           "OnPowerCrystalDamage",
                                           "ForcePush",
                                           "SetupBodyPieces",
                                           "SetupBodyPiecesIgnoreVis",
                                           "SetupBodyPiecesIndex",
                                           "AddBodyPiece",
                                           "LaunchRandomBodyPiece",
                                           "LaunchBodyPieceId",
                                           "LaunchAllBodyPieces",
                                           "GetNearestBodyPos",
                                           "GetNearestBodyPiece"};
    if (!args) {
        for (const char* m : kMethods)
            if (Is(name, m))
                return 1;
        return cObjEntity::CallFunction(name, args, state);
    }
    // The letters must end within their array, since the matching and the loops below read them as
    // a terminated string.
    if (!std::memchr(args->letters, 0, sizeof(args->letters)))
        return 0;
    cScriptArgs in(args);
    float f[4] = {0, 0, 0, 0};
    // Reads the next n arguments into f from index 0. The array has four places, so n must not
    // exceed 4. Arguments are consumed in order, so calls must follow the order of the letters.
    auto floats = [&](int n) {
        for (int k = 0; k < n; ++k)
            if (!in.ReadFloat(&f[k]) || !std::isfinite(f[k])) {
                DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
                return false;
            }
        return true;
    };
    // Up to three optional "f"s replace the default direction component by component.
    auto direction = [&](const char* letters, V3D* out) {
        *out = V3D(0.0f, -980.0f, 0.0f);
        // Stops at the first letter that is not "f", including the terminator. A single argument
        // of 10 gives (10, -980, 0); two arguments of 10 and 20 give (10, 20, 0).
        for (int k = 0; k < 3 && letters[k] == 'f'; ++k) {
            float v = 0.0f;
            if (!in.ReadFloat(&v) || !std::isfinite(v)) {
                DebugPrintf("WARNING : '%s' %s: bad number argument\n", GetName(), name);
                return false;
            }
            (*out)[k] = v;
        }
        return true;
    };
    const char* letters = in.GetLetters();
    const cActClass* c = GetActClass();
    if (Is(name, "ArrowDebugRender") && in.Match("")) {
        m_arrow.DebugRender();
        return 0;
    }
    if (Is(name, "CallOnDeath") && in.Match("")) {
        CallOnDeath();
        return 0;
    }
    if (Is(name, "UseMe") && in.Match("o")) {
        cBaseScriptType* object = nullptr;
        cEntity* user = in.ReadObject(&object) && object ? dynamic_cast<cEntity*>(object) : nullptr;
        if (!user)
            return 0;
        // The type test must come before the static cast, which checks nothing itself. Only a
        // living entity with life left can use this one; any other user is ignored without a
        // message.
        if (user->IsHittable() && user->IsTypeHash(EntityType::WithLife) &&
            static_cast<cWithLifeEntity*>(user)->GetLife() > 0)
            m_arrow.CallUseFunc(user);
        return 0;
    }
    if (Is(name, "SetLastBodyPiece") && in.Match("o")) {
        cBaseScriptType* object = nullptr;
        // A null object is let through and clears the record. Anything else must pass the dynamic
        // cast first, which is what makes the static cast on the next line valid.
        if (in.ReadObject(&object) && (!object || dynamic_cast<cEntity*>(object)))
            m_hit.SetLastBodyPiece(static_cast<cEntity*>(object));
        return 0;
    }
    if ((Is(name, "OnPowerCrystalBegin") || Is(name, "OnPowerCrystalDamage")) && in.Match("")) {
        // The hooks belong to the action class, so an entity without one does nothing. The class
        // supplies only the function's name: a local handle is bound to it and called with this
        // entity's name, so one class can serve many entities.
        if (c) {
            const std::string hook =
                (Is(name, "OnPowerCrystalBegin") ? c->OnPowerCrystalBegin : c->OnPowerCrystalDamage).GetName();
            if (!hook.empty()) {
                cPy_Function fn;
                if (fn.SetFunc(hook.c_str())) {
                    fn.PushString(GetName());
                    fn.Call(false);
                }
            }
        }
        return 0;
    }
    if (Is(name, "ForcePush") && in.Match("sfffs")) {
        char a[129], b[129];
        // The reads are chained in the order of the letters "sfffs", and the first failure stops
        // the chain, so ForcePush runs only with a complete set of arguments.
        if (!in.ReadString(a, sizeof(a)) || !floats(3) || !in.ReadString(b, sizeof(b)))
            return 0;
        ForcePush(a, f[0], f[1], f[2], b);
        return 0;
    }
    if (Is(name, "SetupBodyPieces") && in.Match("")) {
        SetupBodyPieces(false);
        return 0;
    }
    if (Is(name, "SetupBodyPiecesIgnoreVis") && in.Match("")) {
        SetupBodyPieces(true);
        return 0;
    }
    if (Is(name, "SetupBodyPiecesIndex") && in.Match("fff")) {
        // Only exactly 1 turns on ignoring visibility; 0, 2 or 0.5 all leave it off.
        if (floats(3))
            SetupBodyPiecesRange(f[0] == 1.0f, PieceIndex(f[1]), PieceIndex(f[2]));
        return 0;
    }
    if (Is(name, "AddBodyPiece") && in.Match("f")) {
        if (floats(1))
            AddBodyPiece(PieceIndex(f[0]));
        return 0;
    }
    // No fixed letter pattern is required, because the direction is optional: with no arguments
    // the default is used. Letters after the leading floats are ignored.
    if (Is(name, "LaunchRandomBodyPiece")) {
        V3D d;
        if (direction(letters, &d))
            LaunchRandomBodyPiece(d);
        return 0;
    }
    if (Is(name, "LaunchBodyPieceId") && letters[0] == 'f') {
        if (!floats(1))
            return 0;
        V3D d;
        // The first letter belongs to the index, so the direction starts one letter later.
        // Arguments 3, 10, 20 mean piece 3 and direction (10, 20, 0).
        if (direction(letters + 1, &d))
            LaunchBodyPieceId(PieceIndex(f[0]), d);
        return 0;
    }
    if (Is(name, "LaunchAllBodyPieces")) {
        V3D d;
        if (direction(letters, &d))
            LaunchAllBodyPieces(d);
        return 0;
    }
    if ((Is(name, "GetNearestBodyPos") || Is(name, "GetNearestBodyPiece")) && in.Match("fff")) {
        if (!floats(3))
            return 0;
        const V3D point(f[0], f[1], f[2]);
        cRagdollContainer* ragdoll = m_actCtrl ? m_actCtrl->GetRagdoll() : nullptr;
        cEntity* best = nullptr;
        float bestSq = 0.0f;
        // Without a controller or ragdoll the loop does not run and best stays null, which the two
        // methods answer differently below.
        for (int k = 0; ragdoll && k < ragdoll->GetCount(); ++k) {
            cEntity* part = ragdoll->GetPart(k);
            if (!part)
                continue;
            V3D q;
            part->GetPosition(&q);
            const float d = (q - point).LengthSq();
            // The first part is taken whatever its distance, as bestSq holds nothing meaningful
            // until then. The strict comparison keeps the earlier part on a tie: squared distances
            // 9, 4, 4 select the second part. Squares order the same way as distances, so no root
            // is needed.
            if (!best || d < bestSq) {
                best = part;
                bestSq = d;
            }
        }
        // With no part found, the piece query pushes nothing and returns 0, while the position
        // query falls back to the entity's own position and so still answers with three numbers.
        if (Is(name, "GetNearestBodyPiece"))
            return best ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(best)) : 0;
        V3D p;
        if (best)
            best->GetPosition(&p);
        else
            GetPosition(&p);
        return ScriptPushResults(state, "fff", double(p.x), double(p.y), double(p.z));
    }
    // A listed name arrives here when its argument letters matched no case above. It returns 0
    // without a message, and the object entity is not asked, so only names not listed go further
    // down.
    for (const char* m : kMethods)
        if (Is(name, m))
            return 0;
    return cObjEntity::CallFunction(name, args, state);
}
