// Weapon types, their script members and the weapon settings (see WeaponType.h).
#include "character/WeaponType/WeaponType.h"

#include "Global/Gvar/Gvar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Gives scripts named access to weapon types and to the slots that hold them, with settings bound
// to configuration variables. In each Access method the set flag picks writing or reading, and
// unmatched names go on to cBaseScriptType. A slot stores only a type index and an ammunition kind
// and resolves both through its controller, so SetType must succeed before its supply can be
// reached. Supply changes made through SetAmmoSupply run CheckOutOfAmmo, which calls the type's
// handler once each time the ammunition runs out.
const float kDegToRad = 3.14159265358979323846f / 180.0f;

sWeaponConfig g_config;

cFGvar SwitchWeaponInTimeGvar("SwitchWeaponInTime", &g_config.SwitchWeaponInTime, 0, "time in hide weapon.");
cFGvar SwitchWeaponOnTimeGvar("SwitchWeaponOnTime", &g_config.SwitchWeaponOnTime, 0, "time in unhide weapon.");
cFGvar ZoomPulseSpeedGvar("ZoomPulseSpeed", &g_config.ZoomPulseSpeed, 0, "time in unhide weapon.");
cIGvar AutoReloadGvar("AutoReload", &g_config.AutoReload, GV_PRG_CFG | GV_CONSOLE,
                      "if you get out of ammo: 1=Reload, 0=Reload if you press fire button.");
cIGvar AutoSelectAndReloadGvar("AutoSelectAndReload", &g_config.AutoSelectAndReload, GV_PRG_CFG | GV_CONSOLE,
                               "true if the automatic switch weapon and reload is activated.");
cFGvar MovementPulseMultiplierGvar("MovementPulseMultiplier", &g_config.MovementPulseMultiplier, 0,
                                   "Movement factor in the Pulse in Zoom in the movement controller feature.");
cIGvar ShotPriorityGvar("ShotPriority", &g_config.ShotPriority, 0, "Maximun shot priority value");
cIGvar ReduceShotRateInAIGvar("ReduceShotRateInAI", &g_config.ReduceShotRateInAI, 0,
                              "1: Reduces the shoot rate. 0: Normal rate");
cIGvar InfiniteAmmoGvar("InfiniteAmmo", &g_config.InfiniteAmmo, 0, "Activate/Deactivates the infinite ammo.");
cFGvar ControlFaceSpeedXGvar("ControlFaceSpeedX", &g_config.ControlFaceSpeedX, 0, "Face Speed in X");
cFGvar ControlFaceSpeedYGvar("ControlFaceSpeedY", &g_config.ControlFaceSpeedY, 0, "Face Speed in Y");
cSGvar UsrWeaponConfigGvar("UsrWeaponConfig", "             ", GV_CONSOLE, "Lua based standard weapon configuration");

// The order must match cWeaponType::eHandler, because one index picks both the name here and the
// entry in handlers.
const char* const kHandlerNames[cWeaponType::H_COUNT] = {"ShotPress", "ShotRelease", "ReloadPress", "ReloadRelease",
                                                          "OnShot",    "OnMelee",     "OnMeleeHit",  "OnReload",
                                                          "HoldReload", "OutOfAmmo"};

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

bool StartsWith(const char* name, const char* prefix, size_t n) {
    return !std::strncmp(name, prefix, n);
}

template <class T> bool Field(T* field, T* value, bool set) {
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

// NaN and infinity are refused before the field is touched, so a failed write keeps the old value.
bool FloatField(float* field, double* value, bool set) {
    if (set) {
        if (!std::isfinite(*value))
            return false;
        *field = float(*value);
    } else {
        *value = *field;
    }
    return true;
}

// A null incoming string is stored as empty text, and a name without text reads back as an empty
// string, so the reader does not get null.
bool TextField(CName* field, const char** value, bool set) {
    if (set)
        *field = *value ? *value : "";
    else
        *value = field->c_str() ? field->c_str() : "";
    return true;
}

// Finds the variable by name at the moment of the call; the fallback covers both an unknown name
// and a variable whose Value cannot be read.
float CurrentFloatGvar(const char* name, float fallback) {
    double v = fallback;
    cGvar* g = FindGvar(name);
    return g && g->AccessFloat("Value", &v, false) ? float(v) : fallback;
}

} // namespace

sWeaponConfig& WeaponConfig() {
    return g_config;
}

const char* UsrWeaponConfig() {
    return UsrWeaponConfigGvar.GetValue();
}

// Weapon type ----------------------------------------------------------------------------

cWeaponType::cWeaponType()
    : Name(""), FPName(""), FPAnmSet(""), AnmSufix(""), ReloadShotSufix(""), DefComboName("Combo1Hit1"),
      TgtLooseTarget(CurrentFloatGvar("CharAimLooseTarget", 0.25f)) {
    // The face speeds are copied when the type is made, X first and then Y; later changes to the
    // settings do not alter existing types.
    TgtCorrect[0] = g_config.ControlFaceSpeedX;
    TgtCorrect[1] = g_config.ControlFaceSpeedY;
}

const char* cWeaponType::HandlerName(int h) {
    return h >= 0 && h < H_COUNT ? kHandlerNames[h] : "";
}

// Text beyond 159 characters is cut. A caller that needs two descriptions must copy the first,
// since the next call on any type overwrites it.
const char* cWeaponType::GetDescription() const {
    static char text[160];
    std::snprintf(text, sizeof(text), "Weapon #%d (%s)", idx, GetText(Name));
    return text;
}

// Levels count from 1 and the array from 0: level 2 reads ZoomFactor[1], the entry scripts call
// Zoom_01Factor.
float cWeaponType::GetZoomFactor(int level) const {
    return level >= 1 && level <= ZOOM_FACTORS ? ZoomFactor[level - 1] : 1.0f;
}

// ShotRate is the time between shots in seconds, so 600 rounds per minute become 0.1. Zero,
// negative or non-finite input leaves the rate unchanged.
void cWeaponType::SetRPM(float rpm) {
    if (rpm > 0.0f && std::isfinite(rpm))
        ShotRate = 60.0f / rpm;
}

bool cWeaponType::AccessBool(const char* name, bool* value, bool set) {
    // A handler name with b in front tells whether that handler is set, as bOnShot does for
    // OnShot. Members such as bShotOnConfirm match no handler and fall through to the table below.
    if (name[0] == 'b') {
        for (int h = 0; h < H_COUNT; ++h)
            if (Is(name + 1, kHandlerNames[h])) {
                // Read only: the handler itself is assigned under its plain name in AccessString.
                if (set)
                    return false;
                *value = handlers[h].IsSet();
                return true;
            }
    }
    struct {
        const char* n;
        bool* f;
    } const fields[] = {{"bAccurateType", &bAccurateType},       {"bSwitchZoomOut", &bSwitchZoomOut},
                        {"bFPShotOnSwitch", &bFPShotOnSwitch},   {"bShotOnConfirm", &bShotOnConfirm},
                        {"bFPShotOnConfirm", &bFPShotOnConfirm}, {"bFPSecondary", &bFPSecondary},
                        {"bPreferredAutoReload", &bPreferredAutoReload}};
    for (const auto& f : fields)
        if (Is(name, f.n))
            return Field(f.f, value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cWeaponType::AccessInt(const char* name, int* value, bool set) {
    // Writing idx also resets idxAmmo, giving the type its own ammunition kind. To share a kind, a
    // script must write idxAmmo after idx: idx 5 followed by idxAmmo 2 draws on kind 2, while the
    // reverse order ends with 5.
    if (Is(name, "idx")) {
        if (set)
            idx = idxAmmo = *value;
        else
            *value = idx;
        return true;
    }
    struct {
        const char* n;
        int* f;
    } const ints[] = {{"AmmoLoad", &AmmoLoad}, {"MaxAmmoSupply", &MaxAmmoSupply}, {"BurstNumber", &BurstNumber},
                      {"nShots", &nShots},     {"idxAmmo", &idxAmmo},             {"ZoomNum", &ZoomNum}};
    for (const auto& f : ints)
        if (Is(name, f.n))
            return Field(f.f, value, set);
    // These bool members are offered as integers: any nonzero value written means true, and reads
    // give 0 or 1.
    struct {
        const char* n;
        bool* f;
    } const flags[] = {{"TgtInZoom", &TgtInZoom},       {"UseTgt", &UseTgt},
                       {"AimZoom", &AimZoom},           {"affectCloth", &affectCloth},
                       {"hasAutomatic", &hasAutomatic}, {"hasBurstFire", &hasBurstFire},
                       {"hasSemiautomatic", &hasSemiautomatic}, {"InstantChange", &InstantChange}};
    for (const auto& f : flags)
        if (Is(name, f.n)) {
            if (set)
                *f.f = *value != 0;
            else
                *value = *f.f ? 1 : 0;
            return true;
        }
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cWeaponType::AccessFloat(const char* name, double* value, bool set) {
    // "Zoom_NNFactor": factor NN of the three levels.
    if (StartsWith(name, "Zoom_", 5) && std::strlen(name) == 13 && Is(name + 7, "Factor")) {
        // A name of the right shape but without two digits is no zoom member, so the base class
        // gets its chance.
        const char d0 = name[5], d1 = name[6];
        if (d0 < '0' || d0 > '9' || d1 < '0' || d1 > '9')
            return cBaseScriptType::AccessFloat(name, value, set);
        // Zoom_02Factor gives 0 * 10 + 2 = 2, the last valid entry; Zoom_03Factor is refused
        // instead of writing past the array.
        const int n = (d0 - '0') * 10 + (d1 - '0');
        if (n >= ZOOM_FACTORS)
            return false;
        return FloatField(&ZoomFactor[n], value, set);
    }
    // Scripts work in degrees while the member stays in radians: writing 180 stores about 3.1416.
    if (Is(name, "Dispersion")) {
        if (set) {
            if (!std::isfinite(*value))
                return false;
            Dispersion = float(*value) * kDegToRad;
        } else {
            *value = double(Dispersion / kDegToRad);
        }
        return true;
    }
    if (Is(name, "RPM")) {
        if (set) {
            // The negated comparison also catches NaN, which would pass a plain test for zero or
            // less. Refusing here reports the failure to the script, whereas SetRPM would ignore
            // the value silently.
            if (!(*value > 0.0) || !std::isfinite(*value))
                return false;
            SetRPM(float(*value));
        } else {
            *value = GetRPM();
        }
        return true;
    }
    // The prefix length leaves out the terminating zero, so TgtData_nearAngle hands nearAngle to
    // the record, which does its own degree conversion. If the record does not know the rest, the
    // base class is tried with the whole name.
    static const char kRanged[] = "TgtData_";
    static const char kMelee[] = "MeleeTgtData_";
    if (StartsWith(name, kRanged, sizeof(kRanged) - 1))
        return TgtData.AccessFloat(name + sizeof(kRanged) - 1, value, set) ||
               cBaseScriptType::AccessFloat(name, value, set);
    if (StartsWith(name, kMelee, sizeof(kMelee) - 1))
        return MeleeTgtData.AccessFloat(name + sizeof(kMelee) - 1, value, set) ||
               cBaseScriptType::AccessFloat(name, value, set);
    struct {
        const char* n;
        float* f;
    } const floats[] = {{"ShotRate", &ShotRate},
                        {"TgtLooseTarget", &TgtLooseTarget},
                        {"TgtZoomPulse", &TgtZoomPulse},
                        {"BackMove", &BackMove},
                        {"BackMoveFactor", &BackMoveFactor},
                        {"ShotDist", &ShotDist},
                        {"AimSpeedFactor", &AimSpeedFactor},
                        {"AimSpeedFactorZoom", &AimSpeedFactorZoom},
                        {"AimFollowSpeed", &AimFollowSpeed},
                        {"AimFollowSpeedZoom", &AimFollowSpeedZoom},
                        {"MeleeTurnTime", &MeleeTurnTime},
                        {"ExtraSideViewInZoom", &ExtraSideViewInZoom},
                        {"AIRateMult", &AIRateMult},
                        {"FPReloadTime", &FPReloadTime}};
    for (const auto& f : floats)
        if (Is(name, f.n))
            return FloatField(f.f, value, set);
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cWeaponType::AccessString(const char* name, const char** value, bool set) {
    struct {
        const char* n;
        CName* f;
    } const texts[] = {{"Name", &Name},         {"AnmSufix", &AnmSufix},         {"FPName", &FPName},
                       {"FPAnmSet", &FPAnmSet}, {"ReloadShotSufix", &ReloadShotSufix}, {"DefComboName", &DefComboName}};
    for (const auto& f : texts)
        if (Is(name, f.n))
            return TextField(f.f, value, set);
    for (int h = 0; h < H_COUNT; ++h)
        if (Is(name, kHandlerNames[h])) {
            if (set)
                return handlers[h].SetFunc(*value);
            *value = handlers[h].GetName();
            return true;
        }
    return cBaseScriptType::AccessString(name, value, set);
}

// Only x and y are kept: z is ignored on writing and read as 0. Both are checked before either is
// stored, so a refused write cannot leave half a change.
bool cWeaponType::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "TgtCorrect")) {
        if (set) {
            if (!std::isfinite(*x) || !std::isfinite(*y))
                return false;
            TgtCorrect[0] = float(*x);
            TgtCorrect[1] = float(*y);
        } else {
            *x = TgtCorrect[0];
            *y = TgtCorrect[1];
            *z = 0.0;
        }
        return true;
    }
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Weapon slot ----------------------------------------------------------------------------

cWeaponSlot::cWeaponSlot(cWeaponSlotOwner* controller) : PunchAnm("Punch"), UsrString(""), m_controller(controller) {
    // The third entry is zero, so roll gets no noise while pitch and yaw wander alike.
    static const float kSpeed[3] = {0.7f, 0.7f, 0.0f};
    static const float kAmplitude[3] = {0.1f, 0.1f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        // No slot method moves lag A's target, so it is switched off and the noise reaches the
        // drift through lag B.
        drift[i].lagA.enabled = 0;
        drift[i].noiseEnabled = true;
        drift[i].noiseSpeed = kSpeed[i];
        drift[i].noiseAmplitude = kAmplitude[i];
    }
}

// Null means an empty slot, no controller or an index the controller does not find, so callers
// must test the result at every use.
cWeaponType* cWeaponSlot::GetType() const {
    return m_typeIndex >= 0 && m_controller ? m_controller->FindWeaponType(m_typeIndex) : nullptr;
}

// The type is looked up even though the kind is already stored, so a slot whose type has gone from
// the table reports no supply.
int* cWeaponSlot::GetSupply() const {
    return m_ammoKind >= 0 && m_controller && GetType() ? m_controller->GetAmmoCount(m_ammoKind) : nullptr;
}

bool cWeaponSlot::SetType(int index) {
    // Emptying clears the two indices only; rounds loaded, shoot mode and overrides stay as they
    // were.
    if (index < 0) {
        m_typeIndex = m_ammoKind = -1;
        return true;
    }
    // The lookup comes before any store, so a refused index leaves the slot with its previous
    // type.
    cWeaponType* type = m_controller ? m_controller->FindWeaponType(index) : nullptr;
    if (!type)
        return false;
    m_typeIndex = index;
    // The kind is copied here, so a later change of the type's idxAmmo reaches this slot only
    // through another SetType.
    m_ammoKind = type->idxAmmo;
    // The first mode found wins: a type with both automatic and semiautomatic fire starts in 2. A
    // type with none of the three keeps the slot's current mode.
    if (type->hasAutomatic)
        ShootMode = 2;
    else if (type->hasBurstFire)
        ShootMode = 1;
    else if (type->hasSemiautomatic)
        ShootMode = 0;
    return true;
}

// Without a supply the call does nothing. The count is stored first because CheckOutOfAmmo reads
// it back through the controller.
void cWeaponSlot::SetAmmoSupply(int count) {
    if (int* s = GetSupply()) {
        *s = count;
        CheckOutOfAmmo();
    }
}

// The flag limits the handler to one call per depletion: going from 3 to 0 calls it, another 0
// does not, 5 clears the flag, and the next 0 calls it again. Without a handler, the flag is left
// alone.
void cWeaponSlot::CheckOutOfAmmo() {
    cWeaponType* type = GetType();
    int* supply = GetSupply();
    if (!type || !supply || !type->handlers[cWeaponType::H_OUT_OF_AMMO].IsSet())
        return;
    if (*supply > 0) {
        bOutOfAmmoNotified = false;
        return;
    }
    if (bOutOfAmmoNotified)
        return;
    // Raised before the call, so a handler that itself sets AmmoSupply to 0 returns at the test
    // above instead of calling itself again.
    bOutOfAmmoNotified = true;
    cPy_Function& f = type->handlers[cWeaponType::H_OUT_OF_AMMO];
    f.PushObject(m_controller ? m_controller->GetSlotOwnerObject() : nullptr);
    f.PushInt(type->idx);
    f.Call(false);
}

// A zero first character marks the slot's own suffix as unset. With no type to ask either, that
// empty text is the result.
const char* cWeaponSlot::GetAnimSufix() const {
    cWeaponType* type = GetType();
    if (TPShotReloadSufix[0] || !type)
        return TPShotReloadSufix;
    return type->GetText(type->ReloadShotSufix);
}

// The type's multiplier applies only to characters other than the first player, and only while
// ReduceShotRateInAI is nonzero; otherwise the factor is 1.
float cWeaponSlot::GetAIRateMult() const {
    cWeaponType* type = GetType();
    if (type && m_controller && !m_controller->IsSlotOwnerFirstPlayer() && WeaponConfig().ReduceShotRateInAI)
        return type->AIRateMult;
    return 1.0f;
}

void cWeaponSlot::UpdateDrift(float dt) {
    for (CExtFloat& d : drift)
        d.Update(dt);
}

// The flag chooses which noise field receives v. Roll is forced to 0 in either case, so only pitch
// and yaw can be tuned.
void cWeaponSlot::SetDriftNoise(float v, float, bool amplitude) {
    for (int i = 0; i < 3; ++i) {
        float& f = amplitude ? drift[i].noiseAmplitude : drift[i].noiseSpeed;
        f = i < 2 ? v : 0.0f;
    }
}

bool cWeaponSlot::AccessBool(const char* name, bool* value, bool set) {
    if (Is(name, "bShotConfirm"))
        return Field(&bShotConfirm, value, set);
    return cBaseScriptType::AccessBool(name, value, set);
}

bool cWeaponSlot::AccessInt(const char* name, int* value, bool set) {
    // Writing goes through SetType, so the ammunition kind is renewed and the shoot mode chosen
    // along with the type. Reading gives the type's idx, or -1 when there is no type.
    if (Is(name, "Id")) {
        if (set)
            return SetType(*value);
        cWeaponType* type = GetType();
        *value = type ? type->idx : -1;
        return true;
    }
    if (Is(name, "AmmoSupply")) {
        // Without a supply both reading and writing fail. Writes use SetAmmoSupply rather than the
        // pointer, so the out-of-ammo check runs for scripts too.
        int* supply = GetSupply();
        if (!supply)
            return false;
        if (set)
            SetAmmoSupply(*value);
        else
            *value = *supply;
        return true;
    }
    if (Is(name, "ShootMode"))
        return Field(&ShootMode, value, set);
    if (Is(name, "AmmoLoaded"))
        return Field(&AmmoLoaded, value, set);
    if (Is(name, "nShots"))
        return Field(&nShots, value, set);
    return cBaseScriptType::AccessInt(name, value, set);
}

bool cWeaponSlot::AccessFloat(const char* name, double* value, bool set) {
    // Both overrides share one degree conversion; an untouched slot's -1 radian reads as about
    // -57.3.
    float* angle = Is(name, "Dispersion") ? &Dispersion : Is(name, "AIDispersion") ? &AIDispersion : nullptr;
    if (angle) {
        if (set) {
            if (!std::isfinite(*value))
                return false;
            *angle = float(*value) * kDegToRad;
        } else {
            *value = double(*angle / kDegToRad);
        }
        return true;
    }
    if (Is(name, "ShotRate"))
        return FloatField(&ShotRate, value, set);
    // Computed from the type and the settings, so it can only be read here; the stored multiplier
    // is written on the type.
    if (Is(name, "AIRateMult")) {
        if (set)
            return false;
        *value = GetAIRateMult();
        return true;
    }
    // AIDerive sets the noise amplitude and AimDeriveSpeed its speed. Both are write-only, as one
    // value is spread over several axes.
    const bool amplitude = Is(name, "AIDerive");
    if (amplitude || Is(name, "AimDeriveSpeed")) {
        if (!set || !std::isfinite(*value))
            return false;
        SetDriftNoise(float(*value), 0.0f, amplitude);
        return true;
    }
    return cBaseScriptType::AccessFloat(name, value, set);
}

bool cWeaponSlot::AccessString(const char* name, const char** value, bool set) {
    if (Is(name, "PunchAnm"))
        return TextField(&PunchAnm, value, set);
    if (Is(name, "UsrString"))
        return TextField(&UsrString, value, set);
    // Each buffer holds one character and a terminator. Writing abc keeps a, and writing null or
    // empty text clears it; the second byte is never written, so the text stays terminated.
    char* one = Is(name, "ShotReloadPrefix") ? ShotReloadPrefix : Is(name, "TPShotReloadSufix") ? TPShotReloadSufix
                                                                                                  : nullptr;
    if (one) {
        if (set)
            one[0] = *value ? (*value)[0] : 0;
        else
            *value = one;
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool cWeaponSlot::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    // An empty slot still answers true with a null object. The type is changed through Id, not
    // here.
    if (Is(name, "oType")) {
        if (set)
            return false;
        *value = GetType();
        return true;
    }
    return cBaseScriptType::AccessObject(name, value, set);
}
