// The weapon controller's script members and functions, and the shot
// confirmation of animation events ("ConfirmAnmShot").
#include "character/WalkChar/WeaponCtrl.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Entities/FPEntity.h"
#include "FileSys/AbstractFile/AbstractFile.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Gives scripts named access to the weapon controller and turns an animation's shot event into a
// confirmed shot. The accessors resolve the controller's own names, hand most slot-prefixed names
// to the slot itself and leave whatever remains to the base type. Script calls have their argument
// letters checked before a value is read, so a call of the wrong shape changes nothing. Shot
// events arrive through a native function that finds the entity by name, picks the controller that
// owns the animation and ends in ConfirmShot, where the slot's bShotConfirm is set or cleared.
bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number argument, whether the script passed it as a float or an integer.
bool ReadNumber(cScriptArgs& in, char letter, float* out) {
    // The finite check keeps NaN and infinity away from the integer casts that callers apply to
    // the result.
    if (letter == 'f')
        return in.ReadFloat(out) && std::isfinite(*out);
    int n = 0;
    if (letter != 'i' || !in.ReadInt(&n))
        return false;
    *out = float(n);
    return true;
}

// The count must match exactly, so a call with too many arguments is refused just like one with
// too few.
bool NumberLetters(const char* letters, size_t count) {
    if (std::strlen(letters) != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (letters[i] != 'f' && letters[i] != 'i')
            return false;
    return true;
}

void ConfirmAnmShotNative(cAbstractFile* args) {
    char name[128], selector[32];
    if (!args || args->ReadString(name, sizeof(name)) < 0)
        return;
    // The selector is optional: without one the empty string makes ConfirmShot use the current
    // slot.
    if (args->ReadString(selector, sizeof(selector)) < 0)
        selector[0] = 0;
    cWorld* world = GetWorld();
    cEntity* e = world ? world->FindEntity(name) : nullptr;
    if (!e)
        return;
    if (e->IsTypeHash(EntityType::WalkChar)) {
        cWalkCharEntity* w = static_cast<cWalkCharEntity*>(e);
        cWeaponCtrl* ctrl = w->GetWeaponCtrl();
        // While a first-person entity is active the character's own event is dropped, because that
        // entity's event confirms the shot through the branch below. Accepting both could confirm
        // one shot twice.
        if (ctrl && !ctrl->GetActiveFP())
            ctrl->ConfirmShot(selector, false);
        return;
    }
    // An inactive first-person entity is ignored here, which mirrors the check above: one of the
    // two sources counts at a time.
    if (e->IsTypeHash(FPEntityTypeHash()) && e->IsActive()) {
        cEntity* player = world->GetPlayer(static_cast<cFPEntity*>(e)->GetPlayerIndex());
        if (player && player->IsTypeHash(EntityType::WalkChar))
            if (cWeaponCtrl* ctrl = static_cast<cWalkCharEntity*>(player)->GetWeaponCtrl())
                ctrl->ConfirmShot(selector, true);
    }
}

} // namespace

namespace {
// Before main, so action events can name it when their classes load.
const bool g_nativesRegistered = (RegisterWeaponNatives(), true);
} // namespace

void RegisterWeaponNatives() {
    // Both statics live inside the function because it is called during static initialisation;
    // they are ready on the first call, whatever the order of the globals. The entry must outlive
    // the call, since its address is handed to the registry.
    static NativeScriptFuncEntry entry;
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterNativeScriptFunc(&entry, "ConfirmAnmShot", &ConfirmAnmShotNative);
}

void cWeaponCtrl::ConfirmShot(const char* selector, bool firstPerson) {
    if (!m_owner || !selector)
        return;
    // The first character picks a role, not a slot number: with idMainWeapon at 2, selector "0"
    // means slot 2. Other characters and the empty selector mean the current slot.
    const int index = selector[0] == '0' ? idMainWeapon : selector[0] == '1' ? idSecondWeapon : iSlot;
    cWeaponSlot* slot = GetSlot(index);
    if (!slot)
        return;
    sWalkCharControl& c = m_owner->GetControl();
    sCtrlButton& shot = c.Button(sWalkCharControl::B_SHOT);
    if (firstPerson) {
        if (slot->AmmoLoaded > 0) {
            // In first person the animation decides the moment of the shot, so the button is also
            // written as freshly pressed (now 1, prev 0), even if the player has already let go.
            // An empty slot leaves both the button and the flag alone.
            slot->bShotConfirm = true;
            shot.now = 1;
            shot.prev = 0;
        }
        return;
    }
    // The second character is read only when the first exists, so an empty selector never reads
    // past its terminator.
    const char second = selector[0] ? selector[1] : 0;
    // The optional second character is a slot number that must equal the slot chosen above. With
    // idMainWeapon at 0, "00" confirms while the button is held, but "01" falls through to the end
    // of the shot.
    if (slot->AmmoLoaded > 0 && shot.now && (!second || second - '0' == index)) {
        slot->bShotConfirm = true;
        return;
    }
    const std::string shotName = std::string(m_owner->IsCrouched() ? "Duck" : "") + "Shot";
    cActionMove* current = CurrentAction();
    // Only the start of the name is compared, so shot actions carrying a weapon suffix match too.
    // If another action has taken over, it is left running and just the flag is cleared.
    if (current && !std::strncmp(current->GetName(), shotName.c_str(), shotName.size())) {
        // A digit that names a valid slot supplies the animation suffix here, while the flag
        // cleared at the end still belongs to the slot picked by the first character.
        cWeaponSlot* named = IsDigit(second) && IsValidSlot(second - '0') ? m_slots[size_t(second - '0')] : slot;
        // A crouched character with a suffix of "Gun" gets "DuckShotGunEnd", a standing one
        // "ShotGunEnd".
        const std::string end = shotName + named->GetAnimSufix() + "End";
        if (!FindAction(end.c_str())) {
            const char* fallback = m_owner->IsCrouched() ? "DuckRelax" : "Relax";
            DebugPrintf("ConfirmAnmShot:\n  In entity '%s' the action '%s' is not found!\n", m_owner->GetName(),
                        end.c_str());
            DebugPrintf(m_owner->IsCrouched() ? "  Using 'DuckRelax' instead...\n" : "  Using 'Relax' instead...\n");
            // The fallback is forced, unlike the regular end action, so that the character does
            // not stay in the shot pose.
            PlayAction(fallback, true, nullptr);
        } else {
            PlayAction(end.c_str(), false, nullptr);
        }
    }
    slot->bShotConfirm = false;
}

// Member names ----------------------------------------------------------------------------

// "SlotNN<member>" or "SlotAc<member>": the slot and the member name.
bool cWeaponCtrl::SplitSlotMember(const char* name, cWeaponSlot** slot, const char** member) {
    // The tests run left to right and stop at the first mismatch, so a name shorter than six
    // characters is not read beyond its terminator.
    if (std::strncmp(name, "Slot", 4) != 0)
        return false;
    if (name[4] == 'A' && name[5] == 'c') {
        *slot = GetCurrentSlot();
        *member = name + 6;
        return true;
    }
    if (!IsDigit(name[4]) || !IsDigit(name[5]))
        return false;
    // "Slot03AmmoLoaded" gives slot 3 and member "AmmoLoaded". A number outside the slots still
    // returns true, but with a null slot, so the accessor refuses the name instead of passing it
    // to the base type.
    const int n = (name[4] - '0') * 10 + (name[5] - '0');
    *slot = IsValidSlot(n) ? m_slots[size_t(n)] : nullptr;
    *member = name + 6;
    return true;
}

// "AmmoNN": the kind (possibly outside the array).
bool cWeaponCtrl::ParseAmmoMember(const char* name, int* kind) const {
    // Requiring the end of the string after two digits leaves longer names to the other lookups:
    // "Ammo07" is kind 7, while "Ammo071" is not an ammunition member.
    if (std::strncmp(name, "Ammo", 4) != 0 || !IsDigit(name[4]) || !IsDigit(name[5]) || name[6])
        return false;
    *kind = (name[4] - '0') * 10 + (name[5] - '0');
    return true;
}

bool cWeaponCtrl::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bReloading") || Is(name, "bIsZoom")) {
        // Both are derived from the controller's state and therefore read-only. bIsZoom ignores
        // the blend and the type's AimZoom flag, so it can be true while IsZoomed is still false.
        if (set)
            return false;
        *value = name[1] == 'R' ? bReloading : ZoomLevel != 0 && !bReloading;
        return true;
    }
    cWeaponSlot* slot = nullptr;
    const char* member = nullptr;
    if (SplitSlotMember(name, &slot, &member))
        return slot && slot->AccessBool(member, value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cWeaponCtrl::AccessInt(const char* name, int* value, bool set) {
    int kind = 0;
    if (ParseAmmoMember(name, &kind)) {
        // GetAmmoCount decides which kinds exist; a null result makes the name fail for reading
        // and writing alike.
        if (!GetAmmoCount(kind))
            return false;
        if (set)
            SetAmmo(kind, *value);
        else
            *value = GetAmmo(kind);
        return true;
    }
    cWeaponSlot* slot = nullptr;
    const char* member = nullptr;
    if (SplitSlotMember(name, &slot, &member))
        return slot && slot->AccessInt(member, value, set);
    if (Is(name, "FireCounter") || Is(name, "idMainWeapon") || Is(name, "idSecondWeapon")) {
        // One distinguishing letter picks the field: 'F' first for the counter, then the third
        // letter, 'M' or 'S', for the two weapon ids. A new name in the test above needs a letter
        // that keeps this choice unique.
        int* f = name[0] == 'F' ? &FireCounter : name[2] == 'M' ? &idMainWeapon : &idSecondWeapon;
        if (set)
            *f = *value;
        else
            *value = *f;
        return true;
    }
    if (Is(name, "iSlot") || Is(name, "iDesiredSlot")) {
        const bool current = name[1] == 'S';
        if (!set) {
            *value = current ? iSlot : iDesiredSlot;
            return true;
        }
        // Writes go through the setters rather than the fields, and an index outside the slots is
        // refused before either setter runs.
        if (!IsValidSlot(*value))
            return false;
        if (current)
            SetSlot(*value);
        else
            SetDesiredSlot(*value);
        return true;
    }
    if (Is(name, "nSlots")) {
        if (set)
            return false;
        *value = nSlots;
        return true;
    }
    if (Is(name, "ZoomLevel")) {
        // The write reports success even when SetZoomLevel ignores it, as it does for a negative
        // level, during a reload or during the aim lead-in. A script that depends on the level has
        // to read it back.
        if (set)
            SetZoomLevel(*value);
        else
            *value = ZoomLevel;
        return true;
    }
    if (Is(name, "Reload")) {
        // This name acts as a command: it cannot be read, and 1 is the one value that triggers it.
        if (!set || *value != 1)
            return false;
        RequestReload();
        return true;
    }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cWeaponCtrl::AccessFloat(const char* name, double* value, bool set) {
    cWeaponSlot* slot = nullptr;
    const char* member = nullptr;
    if (SplitSlotMember(name, &slot, &member))
        return slot && slot->AccessFloat(member, value, set);
    float* f = Is(name, "MeleeTurnTime")  ? &MeleeTurnTime
               : Is(name, "RechargeTime") ? &RechargeTime
               : Is(name, "ZoomLevelFov") ? &ZoomLevelFov
                                          : nullptr;
    if (f) {
        if (set) {
            // A NaN in RechargeTime would fail each comparison that tests for a running recharge,
            // so values that are not finite are refused.
            if (!std::isfinite(*value))
                return false;
            *f = float(*value);
        } else {
            *value = *f;
        }
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cWeaponCtrl::AccessString(const char* name, const char** value, bool set) {
    cWeaponSlot* slot = nullptr;
    const char* member = nullptr;
    if (SplitSlotMember(name, &slot, &member))
        return slot && slot->AccessString(member, value, set);
    return cBaseScriptType::AccessString(name, value, set);
}

bool cWeaponCtrl::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    cWeaponSlot* slot = nullptr;
    const char* member = nullptr;
    if (SplitSlotMember(name, &slot, &member))
        return slot && slot->AccessVector3(member, x, y, z, set);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

bool cWeaponCtrl::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (Is(name, "oActual") || Is(name, "oLastMeleeBodyPiece")) {
        if (set)
            return false;
        *value = name[1] == 'A' ? static_cast<cBaseScriptType*>(GetCurrentSlot()) : m_lastMeleeBodyPiece.Get();
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}

int cWeaponCtrl::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    // The position in this table is the case number in the switch below, so the two must change
    // together; the last entry, "SetAmmo", is handled by the default case.
    static const char* const kNames[] = {"Slot",           "CheckMeleeTarget", "DoMeleeAttack",
                                         "RawMeleeAttack", "GetAmmo",          "SetAmmo"};
    int which = -1;
    for (int i = 0; i < 6; ++i)
        if (Is(name, kNames[i]))
            which = i;
    if (which < 0)
        return cBaseScriptType::CallFunction(name, args, state);
    // A known name without an argument collection answers 1 and runs nothing.
    if (!args)
        return 1;
    cScriptArgs in(args);
    const char* letters = in.GetLetters();
    float n[2] = {0.0f, 0.0f};
    switch (which) {
    case 0:
        // Numbers are truncated toward zero when cast, so 1.9 selects slot 1.
        if (!NumberLetters(letters, 1) || !ReadNumber(in, letters[0], &n[0]))
            return 0;
        if (cWeaponSlot* s = GetSlot(int(n[0])))
            return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(s));
        return 0;
    case 1: {
        const size_t count = std::strlen(letters);
        // Both arguments are optional. Those left out keep their initial 0, which means no turn
        // and no hit.
        if (count > 2 || (count && !NumberLetters(letters, count)))
            return 0;
        for (size_t i = 0; i < count; ++i)
            if (!ReadNumber(in, letters[i], &n[i]))
                return 0;
        cEntity* target = CheckMeleeTarget(n[0] != 0.0f, n[1] != 0.0f);
        return target ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(target)) : 0;
    }
    case 2:
        if (letters[0])
            return 0;
        return ScriptPushResults(state, "b", int(DoMeleeAttack()));
    case 3: {
        if (letters[0])
            return 0;
        cEntity* target = RawMeleeAttack();
        return target ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(target)) : 0;
    }
    case 4:
        if (!NumberLetters(letters, 1) || !ReadNumber(in, letters[0], &n[0]))
            return 0;
        return ScriptPushResults(state, "i", GetAmmo(int(n[0])));
    default:
        if (!NumberLetters(letters, 2) || !ReadNumber(in, letters[0], &n[0]) || !ReadNumber(in, letters[1], &n[1]))
            return 0;
        SetAmmo(int(n[0]), int(n[1]));
        return 0;
    }
}
