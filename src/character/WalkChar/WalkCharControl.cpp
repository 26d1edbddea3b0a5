// The control state of a walking character (see WalkCharControl.h).
#include "character/WalkChar/WalkCharControl.h"

#include "Actions/RagDollDamagePart.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/RagdollContainer.h"
#include "PhysX/RigidBody.h"
#include "World/Targeting.h"
#include "World/WorldGvars.h"
#include "character/WalkChar/WalkCharConfig.h"

#include <cmath>
#include <strings.h>

sWalkCharControlConfig& WalkCharControlConfig() {
    static sWalkCharControlConfig config;
    return config;
}

namespace {

sWalkCharControlConfig& C() {
    return WalkCharControlConfig();
}

const int kCfg = GV_PRG_CFG | GV_COMMAND | GV_CONSOLE;

cFGvar TimeToHoldingToMenuGvar("TimeToHoldingToMenu", &C().TimeToHoldingToMenu, GV_COMMAND,
                               "Time to keep pressing the key to open de in game menu.");
cIGvar InvertCharAxisControlGvar("InvertCharAxisControl", &C().InvertCharAxisControl, kCfg,
                                 "0 : do noting, 1: read  2:write");
cIGvar AimBrakeGvar("AimBrake", &C().AimBrake, kCfg, "1 if uses the aided aim system.");
cIGvar AimBrakeFollowGvar("AimBrakeFollow", &C().AimBrakeFollow, kCfg,
                          "1 if uses the aided aim system (follow target).");
cIGvar AimBrakeSpeedGvar("AimBrakeSpeed", &C().AimBrakeSpeed, kCfg, "1 if uses the aided aim system (speed down).");
cIGvar HoldCornerViewGvar("HoldCornerView", &C().HoldCornerView, kCfg, "1 if you need to hold the corner button");
cIGvar AdvancedTeamOrdersGvar("AdvancedTeamOrders", &C().AdvancedTeamOrders, 0,
                              "1 to activate the advanced team orders.");
cIGvar UseUsrSideViewGvar("UseUsrSideView", &C().UseUsrSideView, 0, "True if uses the corner view feature...");
cIGvar CrouckKeepPressedGvar("CrouckKeepPressed", &C().CrouckKeepPressed, kCfg,
                             "True if user needs to keep pressed the crouch key to keep this status...");
cFGvar DoubleTapTimeCheckGvar("DoubleTapTimeCheck", &C().DoubleTapTimeCheck, 0,
                              "time to check the double tap in advance.");
cFGvar LastShootToleranceGvar("LastShootTolerance", &C().LastShootTolerance, 0,
                              "Time in shooting position after the last shoot");
cFGvar FirstShootToleranceGvar("FirstShootTolerance", &C().FirstShootTolerance, 0,
                               "Time in shooting position after the first shoot");
cFGvar HitToleranceGvar("HitTolerance", &C().HitTolerance, 0, "Time in shooting position after the last Hit");
cFGvar CamFallSpeedControlGvar("CamFallSpeedControl", &C().CamFallSpeedControl, 0, "pitch down speed of the camera.");
cFGvar CamFallMaxControlGvar("CamFallMaxControl", &C().CamFallMaxControl, 0,
                             "pitch down angle(radians) of the camera.");
cFGvar TurnAccelTimeGvar("TurnAccelTime", &C().TurnAccelTime, 0, "Acceleration time in seconds");
cFGvar MaxTurnAccelSpeedGvar("MaxTurnAccelSpeed", &C().MaxTurnAccelSpeed, 0, "Maximun Turn Speed");
cFGvar MinTurnAccelSpeedGvar("MinTurnAccelSpeed", &C().MinTurnAccelSpeed, 0, "Intial Turn Speed");
cFGvar FullRotSpeedGvar("FullRotSpeed", &C().FullRotSpeed, kCfg, "Vertical and horizontal rotation controller speed");
cFGvar VRotSpeedGvar("VRotSpeed", &C().VRotSpeed, 0, "Vertical rotation controller speed");
cFGvar HRotSpeedGvar("HRotSpeed", &C().HRotSpeed, 0, "Horizontal rotation controller speed");
cIGvar VRotAccelGvar("VRotAccel", &C().VRotAccel, 0, "Vertical rotation controller acceleration state");
cIGvar HRotAccelGvar("HRotAccel", &C().HRotAccel, 0, "Horizontal rotation controller acceleration state");

const char* const kFlagNames[sWalkCharControl::FLAG_COUNT] = {"UP",
                                                              "DOWN",
                                                              "LEFT",
                                                              "RIGHT",
                                                              "HIT",
                                                              "SHOT",
                                                              "USE",
                                                              "JUMP",
                                                              "TURN_UP",
                                                              "TURN_DOWN",
                                                              "TURN_LEFT",
                                                              "TURN_RIGHT",
                                                              "SPECIAL",
                                                              "SPECIAL_PLUS",
                                                              "AREA_ATTACK",
                                                              "DIRECTIONAL_ATTACK",
                                                              "RANGED_ATTACK",
                                                              "GRIP",
                                                              "PARRY"};

int FindFlag(const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < sWalkCharControl::FLAG_COUNT; ++i)
        if (!strcasecmp(kFlagNames[i], name))
            return i;
    return -1;
}

const double kRadToDeg = 57.29577951308232;

// The ragdoll container a physics body belongs to, or null.
cPxRagdollContainer* BodyRagdoll(cEntity* e) {
    if (!e || !e->IsTypeHash(EntityType::PxBodyPhysics))
        return nullptr;
    return static_cast<cPxBodyPhysics*>(e)->GetRagdoll();
}

const cRagDollDamagePart* DamagePartOf(cEntity* body) {
    if (!body || !body->IsTypeHash(EntityType::PxBodyPhysics))
        return nullptr;
    return dynamic_cast<const cRagDollDamagePart*>(static_cast<cPxBodyPhysics*>(body)->GetDamagePart());
}

void ClearButton(sCtrlButton& b, bool full) {
    b.now = 0;
    if (full)
        b.prev = 0;
}

} // namespace

const char* sWalkCharControl::GetFlagName(int bit) {
    return bit >= 0 && bit < FLAG_COUNT ? kFlagNames[bit] : nullptr;
}

sWalkCharControl::sWalkCharControl() {
    SpecialsInverted = 0;
    SetScriptClass(GetScriptClass());
    Reset(true);
}

sWalkCharControl::~sWalkCharControl() = default;

void sWalkCharControl::Reset(bool full) {
    HRot = VRot = Walk = Str = Up = UsrWalk = UsrStr = UsrUp = FixedCamHRot = FixedCamVRot = 0.0f;
    MainWeaponTrigger = SecondWeaponTrigger = 0.0f;
    for (sCtrlButton& b : buttons)
        ClearButton(b, full);
    for (sCtrlButton& b : others)
        ClearButton(b, full);
    ClearButton(MainWeaponShoot, full);
    ClearButton(SecondWeaponShoot, full);
    Shift = Crouch = Sprint = LockUsrSprint = UseFPS = Lock = IsAiming = IgnoreUserControl = 0;
    CenterCameraPress = ForceCenterCameraVal = LockHeld = BlockShot = BlockReload = ForceSwitchCharMenu = 0;
    MainTriggerFirst = SecondTriggerFirst = 0;
    ClearButton(DoubleTap, full);
    TapTime = TapAngle = 0.0f;
    CornerView = 0;
    for (sCtrlButton* b : {&DigitalUp, &DigitalDown, &DigitalLeft, &DigitalRight, &OSide, &OMain, &SwitchChar})
        ClearButton(*b, full);
    TimeOSidePressed = TimeOMainPressed = TimeSwitchCharPressed = TimeLinkPressed = TimeReloadPressed = 0.0f;
    HoldMenuOpen = 0;
    LShTimer = TurnAccel = 0.0f;
    FlagPress = 0;
    RefWalk = RefStr = RefYaw = 0.0f;
    RefCamera.Reset();
    LockTimer = 0.0f;
    RelaxTime = WalkCharConfig().WalkCameraCenter;
    ResetRef = 1;
    if (full) {
        PrevWalk = PrevStr = PrevUp = 0.0f;
        PrevMainWeaponTrigger = PrevSecondWeaponTrigger = 0.0f;
        for (uint8_t& h : PrevHold)
            h = 0;
        MainTriggerHeld = SecondTriggerHeld = 0;
    }
}

void sWalkCharControl::SetIgnoreUserControl(bool on) {
    if (uint8_t(on) == IgnoreUserControl)
        return;
    const uint8_t lock = Lock;
    cEntity* target = LockTarget.Get();
    Reset(false);
    IgnoreUserControl = on ? 1 : 0;
    Lock = lock;
    SetLockTarget(target, "ignore user control");
}

float sWalkCharControl::HoldTime(int hold) const {
    switch (hold) {
    case H_OSIDE:
        return TimeOSidePressed;
    case H_OMAIN:
        return TimeOMainPressed;
    case H_SWITCH_CHAR:
        return TimeSwitchCharPressed;
    case H_LINK:
        return TimeLinkPressed;
    case H_RELOAD:
        return TimeReloadPressed;
    default:
        return 0.0f;
    }
}

bool sWalkCharControl::HoldTest(int hold) const {
    return HoldTime(hold) > C().TimeToHoldingToMenu;
}

void sWalkCharControl::ResetSlot() {
    for (int h = 0; h < H_COUNT; ++h)
        PrevHold[h] = HoldTest(h) ? 1 : 0;
    for (sCtrlButton* b : {&OSide, &OMain, &SwitchChar, &DigitalUp, &DigitalDown, &DigitalLeft, &DigitalRight})
        b->prev = b->now;
    AddFlagPresses();
    PrevWalk = Walk;
    PrevStr = Str;
    PrevUp = Up;
    DoubleTap.prev = DoubleTap.now;
    MainWeaponShoot.prev = MainWeaponShoot.now;
    SecondWeaponShoot.prev = SecondWeaponShoot.now;
    for (sCtrlButton& b : buttons)
        b.prev = b.now;
    for (sCtrlButton& b : others)
        b.prev = b.now;
}

void sWalkCharControl::AddFlagPresses() {
    const bool set[FLAG_COUNT] = {Walk > 0.5f,
                                  Walk<-0.5f, Str<-0.5f, Str> 0.5f, buttons[B_HIT].Pressed(), buttons[B_SHOT].Pressed(),
                                       buttons[B_USE].Pressed(), buttons[B_JUMP].Pressed(), VRot> 0.5f,
                                  VRot < -0.5f,
                                  HRot<-0.5f, HRot> 0.5f,
                                  buttons[B_SPECIAL].Pressed(),
                                  buttons[B_SPECIAL_PLUS].Pressed(),
                                  buttons[B_AREA_ATTACK].Pressed(),
                                  buttons[B_DIRECTIONAL_ATTACK].Pressed(),
                                  buttons[B_RANGED_ATTACK].Pressed(),
                                  buttons[B_GRIP].Pressed(),
                                  buttons[B_PARRY].Pressed()};
    for (int i = 0; i < FLAG_COUNT; ++i)
        if (set[i])
            FlagPress |= 1u << i;
}

bool sWalkCharControl::IsFlagPress(const char* name) {
    const int bit = FindFlag(name);
    if (bit < 0) {
        DebugPrintf("isFlagPress('%s'): flag not found\n", name ? name : "");
        return false;
    }
    return IsFlagBitSet(bit);
}

void sWalkCharControl::ResetFlagPress(const char* name) {
    const int bit = FindFlag(name);
    if (bit < 0) {
        DebugPrintf("ResetFlagPress('%s'): flag not found\n", name ? name : "");
        return;
    }
    ClearFlagBit(bit);
}

void sWalkCharControl::ResetTakeSpecial() {
    buttons[B_TAKE_SPECIAL] = sCtrlButton();
    buttons[B_TAKE_SPECIAL_PLUS] = sCtrlButton();
}

void sWalkCharControl::SetLockTarget(cEntity* entity, const char* reason) {
    (void)reason; // for diagnostics only
    if (entity != LockTarget.Get()) {
        HotSpot.Reset();
        LockTarget.Reset();
        if (entity)
            entity->AttachRef(&LockTarget);
    }
    LockTimer = 0.0f;
}

void sWalkCharControl::BlockOnHotSpot(cEntity* body) {
    cPxRagdollContainer* ragdoll = BodyRagdoll(body);
    if (!ragdoll)
        return;
    cEntity* current = HotSpot.Get();
    if (GameSkillVar()->GetValue() <= 0 && BodyRagdoll(current)) {
        const cRagDollDamagePart* kept = DamagePartOf(current);
        const cRagDollDamagePart* offered = DamagePartOf(body);
        if (kept && offered && kept->Damage > offered->Damage)
            return;
    }
    const float timer = LockTimer;
    SetLockTarget(ragdoll->GetOwnerEntity(), "Hot spot block");
    HotSpot.Reset();
    body->AttachRef(&HotSpot);
    LockTimer = timer;
}

V3D sWalkCharControl::GetLockPoint() {
    cEntity* target = LockTarget.Get();
    if (!target)
        return V3D();
    if (cEntity* spot = HotSpot.Get()) {
        cPxRagdollContainer* ragdoll = BodyRagdoll(spot);
        bool dontBlock = false;
        if (!spot->AccessBool("bDontBlockAim", &dontBlock, false))
            dontBlock = false;
        if (ragdoll && ragdoll->GetOwnerEntity() == target && !dontBlock) {
            V3D p;
            spot->GetPosition(&p);
            return p;
        }
        HotSpot.Reset();
    }
    V3D p;
    target->GetPosition(&p);
    return p;
}

bool sWalkCharControl::HasLiveLockTarget() const {
    cEntity* target = LockTarget.Get();
    return ForceCenterCameraVal && target && target->IsActive();
}

V3D sWalkCharControl::GetLockAimAngles(cEntity* character) const {
    if (!character || !HasLiveLockTarget())
        return V3D();
    V3D a = GetTargetAimAngles(character, LockTarget.Get());
    a.z = 0.0f;
    return a;
}

bool sWalkCharControl::IsHoldMenuOpen() const {
    for (int h = 0; h < H_COUNT; ++h)
        if (HoldTest(h))
            return true;
    return false;
}

bool sWalkCharControl::WasHoldMenuOpen() const {
    for (uint8_t h : PrevHold)
        if (h)
            return true;
    return false;
}

void sWalkCharControl::ResetRelaxTime() {
    RelaxTime = WalkCharConfig().WalkCameraCenter;
}

bool sWalkCharControl::IsRelaxDue() const {
    return WalkCharConfig().WalkCameraCenter != 0.0f && RelaxTime <= 0.0f;
}

void sWalkCharControl::TickShootTimer(float dt) {
    if (buttons[B_SHOT].now)
        LShTimer = C().FirstShootTolerance;
    else if (LShTimer <= 0.0f)
        LShTimer = 0.0f;
    else
        LShTimer -= dt;
}

// Script members --------------------------------------------------------------------

template <uint8_t sWalkCharControl::*F> bool sWalkCharControl::ByteMember(int* value, bool set) {
    if (set)
        this->*F = *value != 0 ? 1 : 0;
    else
        *value = this->*F ? 1 : 0;
    return true;
}

template <sCtrlButton sWalkCharControl::*F> bool sWalkCharControl::CurrentMember(int* value, bool set) {
    if (set)
        (this->*F).now = *value != 0 ? 1 : 0;
    else
        *value = (this->*F).now ? 1 : 0;
    return true;
}

template <float sWalkCharControl::*F> bool sWalkCharControl::FloatMember(double* value, bool set) {
    if (set) {
        if (!std::isfinite(*value)) {
            DebugPrintf("WARNING : sWalkCharControl: not a finite number\n");
            return false;
        }
        this->*F = float(*value);
    } else {
        *value = this->*F;
    }
    return true;
}

template <float sWalkCharControl::*F> bool sWalkCharControl::FloatReadMember(double* value, bool set) {
    if (set)
        return false;
    *value = this->*F;
    return true;
}

bool sWalkCharControl::DoubleTapMember(int* value, bool set) {
    if (!set) {
        *value = DoubleTap.now ? 1 : 0;
        return true;
    }
    const uint8_t v = *value != 0 ? 1 : 0;
    if (v != DoubleTap.now)
        TapTime = 0.0f;
    DoubleTap.now = v;
    return true;
}

bool sWalkCharControl::DigiMenMember(int* value, bool set) {
    if (set)
        return false;
    *value = IsHoldMenuOpen() ? 1 : 0;
    return true;
}

bool sWalkCharControl::CornerViewMember(int* value, bool set) {
    if (set)
        CornerView = *value < 0 ? -1 : (*value > 0 ? 1 : 0);
    else
        *value = CornerView;
    return true;
}

bool sWalkCharControl::ResetSlotMember(int* value, bool set) {
    if (!set || *value != 1)
        return false;
    ResetSlot();
    return true;
}

bool sWalkCharControl::WorldControlAngMember(double* value, bool set) {
    if (set)
        return false;
    *value = double(WorldControlAng) * kRadToDeg;
    return true;
}

int sWalkCharControl::ScriptIsFlagPress(const sArgCollection* args, lua_State* state) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    return ScriptPushResults(state, "b", int(IsFlagPress(name)));
}

int sWalkCharControl::ScriptResetFlagPress(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    cScriptArgs in(args);
    char name[128];
    if (!in.Match("s") || !in.ReadString(name, sizeof(name)))
        return 0;
    ResetFlagPress(name);
    return 0;
}

int sWalkCharControl::ScriptResetTakeSpecial(const sArgCollection* args, lua_State*) {
    if (!args)
        return 1;
    if (!cScriptArgs(args).Match(""))
        return 0;
    ResetTakeSpecial();
    return 0;
}

// Current and previous values of the button arrays by index.
namespace {
template <int B> bool MainButton(cBaseScriptType* o, int* value, bool set) {
    sCtrlButton& b = static_cast<sWalkCharControl*>(o)->Button(B);
    if (set)
        b.now = *value != 0 ? 1 : 0;
    else
        *value = b.now ? 1 : 0;
    return true;
}
template <int B> bool OtherButton(cBaseScriptType* o, int* value, bool set) {
    sCtrlButton& b = static_cast<sWalkCharControl*>(o)->Other(B);
    if (set)
        b.now = *value != 0 ? 1 : 0;
    else
        *value = b.now ? 1 : 0;
    return true;
}
template <int B> bool MainPrevious(cBaseScriptType* o, int* value, bool set) {
    if (set)
        return false;
    *value = static_cast<sWalkCharControl*>(o)->Button(B).prev ? 1 : 0;
    return true;
}
template <int H> bool HoldTestMember(cBaseScriptType* o, int* value, bool set) {
    if (set)
        return false;
    *value = static_cast<sWalkCharControl*>(o)->HoldTest(H) ? 1 : 0;
    return true;
}
} // namespace

#define CTRL_BYTE(Name)                                                                                                \
    SCRIPT_ACCESSOR(#Name, SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::ByteMember<&sWalkCharControl::Name>)
#define CTRL_CURRENT(Name)                                                                                             \
    SCRIPT_ACCESSOR(#Name, SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::CurrentMember<&sWalkCharControl::Name>)
#define CTRL_MAIN(Name, B) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&MainButton<B>))
#define CTRL_OTHER(Name, B) SCRIPT_ACCESSOR(Name, SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&OtherButton<B>))
#define CTRL_FLOAT(Name)                                                                                               \
    SCRIPT_ACCESSOR(#Name, SCRIPT_KIND_FLOAT_ACCESSOR, &sWalkCharControl::FloatMember<&sWalkCharControl::Name>)
#define CTRL_FLOAT_RO(Name)                                                                                            \
    SCRIPT_ACCESSOR(#Name, SCRIPT_KIND_FLOAT_ACCESSOR, &sWalkCharControl::FloatReadMember<&sWalkCharControl::Name>)

SCRIPT_CLASS_DEFINE(sWalkCharControl, "cBaseScriptType") {
    CTRL_BYTE(Lock);
    CTRL_BYTE(Sprint);
    CTRL_BYTE(LockUsrSprint);
    CTRL_BYTE(ForceSwitchCharMenu);
    CTRL_BYTE(BlockShot);
    CTRL_BYTE(BlockReload);
    CTRL_CURRENT(MainWeaponShoot);
    CTRL_CURRENT(SecondWeaponShoot);
    CTRL_MAIN("Hit", B_HIT);
    CTRL_MAIN("Jump", B_JUMP);
    CTRL_MAIN("Use", B_USE);
    CTRL_MAIN("Shot", B_SHOT);
    CTRL_MAIN("Reload", B_RELOAD);
    CTRL_MAIN("AreaAttack", B_AREA_ATTACK);
    CTRL_MAIN("DirectionalAttack", B_DIRECTIONAL_ATTACK);
    CTRL_MAIN("Grip", B_GRIP);
    CTRL_MAIN("Parry", B_PARRY);
    CTRL_MAIN("RangedAttack", B_RANGED_ATTACK);
    CTRL_BYTE(SpecialsInverted);
    CTRL_MAIN("Special", B_SPECIAL);
    CTRL_MAIN("SpecialPlus", B_SPECIAL_PLUS);
    CTRL_MAIN("TakeSpecial", B_TAKE_SPECIAL);
    CTRL_MAIN("TakeSpecialPlus", B_TAKE_SPECIAL_PLUS);
    CTRL_OTHER("sHit", S_HIT);
    CTRL_OTHER("sJump", S_JUMP);
    CTRL_OTHER("sUse", S_USE);
    CTRL_OTHER("sShot", S_SHOT);
    SCRIPT_ACCESSOR("DoubleTap", SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::DoubleTapMember);
    CTRL_OTHER("sAreaAttack", S_AREA_ATTACK);
    CTRL_OTHER("sDirectionalAttack", S_DIRECTIONAL_ATTACK);
    CTRL_OTHER("sRangedAttack", S_RANGED_ATTACK);
    CTRL_OTHER("sParry", S_PARRY);
    CTRL_OTHER("sGrip", S_GRIP);
    CTRL_BYTE(Shift);
    CTRL_BYTE(UseFPS);
    CTRL_CURRENT(SwitchChar);
    CTRL_CURRENT(OSide);
    CTRL_CURRENT(OMain);
    CTRL_BYTE(ForceCenterCameraVal);
    CTRL_BYTE(Crouch);
    CTRL_MAIN("FreeCameraPress", B_FREE_CAMERA);
    CTRL_CURRENT(DigitalUp);
    CTRL_CURRENT(DigitalDown);
    CTRL_CURRENT(DigitalLeft);
    CTRL_CURRENT(DigitalRight);
    SCRIPT_ACCESSOR("PJump", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&MainPrevious<B_JUMP>));
    SCRIPT_ACCESSOR("PAreaAttack", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&MainPrevious<B_AREA_ATTACK>));
    SCRIPT_ACCESSOR("PDirectionalAttack", SCRIPT_KIND_INT_ACCESSOR,
                    ScriptIntAccessor(&MainPrevious<B_DIRECTIONAL_ATTACK>));
    SCRIPT_ACCESSOR("PGrip", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&MainPrevious<B_GRIP>));
    SCRIPT_ACCESSOR("DigiMen", SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::DigiMenMember);
    SCRIPT_ACCESSOR("ReloadMen", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&HoldTestMember<H_RELOAD>));
    SCRIPT_ACCESSOR("LinkMen", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&HoldTestMember<H_LINK>));
    SCRIPT_ACCESSOR("SwitchMen", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&HoldTestMember<H_SWITCH_CHAR>));
    SCRIPT_ACCESSOR("OSideMen", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&HoldTestMember<H_OSIDE>));
    SCRIPT_ACCESSOR("OMainMen", SCRIPT_KIND_INT_ACCESSOR, ScriptIntAccessor(&HoldTestMember<H_OMAIN>));
    SCRIPT_ACCESSOR("CornerView", SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::CornerViewMember);
    SCRIPT_ACCESSOR("ResetSlot", SCRIPT_KIND_INT_ACCESSOR, &sWalkCharControl::ResetSlotMember);
    SCRIPT_FIELD("TimeOMainPressed", SCRIPT_KIND_FLOAT, TimeOMainPressed);
    SCRIPT_FIELD("TimeOSidePressed", SCRIPT_KIND_FLOAT, TimeOSidePressed);
    SCRIPT_FIELD("TimeSwitchCharPressed", SCRIPT_KIND_FLOAT, TimeSwitchCharPressed);
    SCRIPT_FIELD("TimeLinkPressed", SCRIPT_KIND_FLOAT, TimeLinkPressed);
    SCRIPT_FIELD("TimeReloadPressed", SCRIPT_KIND_FLOAT, TimeReloadPressed);
    CTRL_FLOAT(Walk);
    CTRL_FLOAT(Str);
    CTRL_FLOAT(HRot);
    CTRL_FLOAT(VRot);
    CTRL_FLOAT_RO(MainWeaponTrigger);
    CTRL_FLOAT_RO(SecondWeaponTrigger);
    CTRL_FLOAT_RO(UsrWalk);
    CTRL_FLOAT_RO(UsrStr);
    CTRL_FLOAT_RO(LShTimer);
    SCRIPT_ACCESSOR("WorldControlAng", SCRIPT_KIND_FLOAT_ACCESSOR, &sWalkCharControl::WorldControlAngMember);
    SCRIPT_FIELD("OverrideControls", SCRIPT_KIND_CALLBACK, OverrideControls);
    SCRIPT_METHOD("isFlagPress", &sWalkCharControl::ScriptIsFlagPress);
    SCRIPT_METHOD("ResetFlagPress", &sWalkCharControl::ScriptResetFlagPress);
    SCRIPT_METHOD("ResetTakeSpecial", &sWalkCharControl::ScriptResetTakeSpecial);
}

namespace {
TeamControlCallback g_teamControl = nullptr;
}

void SetTeamControlCallback(TeamControlCallback callback) {
    g_teamControl = callback;
}

bool TeamControlSwitched() {
    return g_teamControl && g_teamControl();
}
