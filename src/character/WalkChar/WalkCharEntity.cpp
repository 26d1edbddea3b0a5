// The walking character (see WalkCharEntity.h); its script members and
// methods are in WalkCharScript.cpp.
#include "character/WalkChar/WalkCharEntity.h"

#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Generic/AIObject/AIObject.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/WithLifeActOwner.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "World/WorldGvars.h"
#include "World/WorldServices.h"
#include "character/WalkChar/Traversal.h"
#include "character/WalkChar/WalkCharConfig.h"

#include <cmath>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

bool StartsWith(const char* name, const char* prefix) {
    return !std::strncmp(name, prefix, std::strlen(prefix));
}

// This cast and those of the next two functions are unchecked, so the services built on them may
// be called only with an entity of the WalkChar type.
cLinkNode* WalkingLinkOf(cEntity* e) {
    return static_cast<cWalkCharEntity*>(e)->GetWalkingLink();
}

int PlayerIndexOf(cEntity* e) {
    return static_cast<cWalkCharEntity*>(e)->GetPlayerIndex();
}

bool WeaponHitOf(cEntity* e, const V3D& start, const V3D& end, V3D* point, V3D* normal) {
    return static_cast<cWalkCharEntity*>(e)->WeaponHitTest(start, end, point, normal);
}

// The weapon controller's melee turn: the character's timed mover, free while it does not run.
bool MeleeTurnFree(cWalkCharEntity* w) {
    return !w->GetCharObjMove().Active;
}

// Passes the character's present position as the goal, so the timed mover changes only the angles.
// Starting it is what makes MeleeTurnFree report false until the move ends.
void MeleeTurnTo(cWalkCharEntity* w, const V3D& angles, float time, int mode) {
    V3D position;
    w->GetPosition(&position);
    w->GetCharObjMove().StartMoveAng(mode, time, position, angles);
}


// What the action controller asks of a walking character.
class cWalkCharActOwner final : public cWithLifeActOwner {
public:
    explicit cWalkCharActOwner(cWalkCharEntity* e) : cWithLifeActOwner(e), m_w(e) {}
    bool IsActWalkChar() const override { return true; }
    bool IsActFalling() const override { return m_w->IsFalling(); }
    float GetActFloorDist() const override { return m_w->GetFloorDist(); }
    const char* GetActSuffix() const override { return m_w->GetExtraSufix(); }
    unsigned GetActWorldMask() const override { return unsigned(m_w->GetMoveCollisionFlags()); }
    void ApplyActClassToWalkChar(const cActClass* c) override { m_w->ApplyActClass(c); }

private:
    // The same entity the base class was given, kept under its full type so the overrides need no
    // cast. It is not owned here.
    cWalkCharEntity* m_w;
};

} // namespace

cEntity* MakeWalkCharEntity(const char* name, float x, float y, float z) {
    return new cWalkCharEntity(name, x, y, z);
}

namespace {

// The follow camera that follows the shooter kicks back.
void ShotKick(cWalkCharEntity* owner, float time, float amplitude) {
    // A null owner, no follow camera or a camera of another type means no kick. The type must be
    // checked before the cast, since StartKick belongs to cFollowCamEntity.
    cEntity* cam = owner ? owner->GetFollowCamera() : nullptr;
    if (cam && cam->IsTypeHash(EntityType::FCam))
        static_cast<cFollowCamEntity*>(cam)->StartKick(time, amplitude);
}

// What the follow camera and the fixed cameras read of the character. The
// idle look offset and the fixed-mode exclusion stay 0: nothing sets them.
bool CameraInputsOf(cEntity* e, sWalkCharCameraInputs* out) {
    // For anything but a walking character the result is false and *out is left as it was, so a
    // caller must test the result before reading the inputs.
    if (!e || !e->IsTypeHash(EntityType::WalkChar))
        return false;
    const cWalkCharEntity* w = static_cast<const cWalkCharEntity*>(e);
    const sWalkCharControl& c = w->GetControl();
    *out = sWalkCharCameraInputs();
    out->turnSpeed = w->TurnRate;
    out->sideInput = c.Str;
    out->forwardInput = c.Walk;
    out->moving = w->isWalking != 0;
    out->centring = WalkCharConfig().WalkCameraCenter != 0.0f;
    cActCtrl* ctrl = w->GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const cActClass* cls = w->GetActClass();
    // The follow speeds come from the class only while the action on channel 0 is a combo.
    // Otherwise combo and both speeds keep the defaults of a fresh sWalkCharCameraInputs.
    if (channel && channel->action && channel->action->isCombo && cls) {
        out->combo = true;
        out->comboHSpeed = cls->Camera.comboFollow[0];
        out->comboVSpeed = cls->Camera.comboFollow[1];
    }
    out->aimTime = w->GetTargetTime();
    out->targetEntity = w->GetTargetEntity();
    // On a fixed camera the control keeps the raw turn inputs for the camera.
    out->cameraTurn = c.FixedCamHRot;
    out->cameraTilt = c.FixedCamVRot;
    out->radius = w->GetCapsule().VRadius;
    return true;
}

} // namespace

int cWalkCharEntity::GetCurrentSlotAmmo() const {
    // The result is 0 with no controller, with no current slot and with an empty weapon alike, so
    // it cannot tell these cases apart.
    const cWeaponSlot* slot = oWeapCtrl ? oWeapCtrl->GetCurrentSlot() : nullptr;
    return slot ? slot->AmmoLoaded : 0;
}

namespace {

// Stays null until SetWalkCharDefaultAIMaker is called; EnableDefaultAI then falls back to a plain
// cAIObject.
WalkCharDefaultAIMaker g_defaultAI = nullptr;

// Equal-priority targets of the arrow indicators: a walking character keeps the lower score.
float ScoreOf(cEntity* user, cEntity* candidate) {
    // Any other kind of user gives each candidate 0, so the score does not separate them.
    return user && user->IsTypeHash(EntityType::WalkChar)
               ? static_cast<const cWalkCharEntity*>(user)->ScoreTarget(candidate)
               : 0.0f;
}

} // namespace

void SetWalkCharDefaultAIMaker(WalkCharDefaultAIMaker make) {
    g_defaultAI = make;
}

// Connects the rest of the program to this class through function pointers. The file-local
// functions above are reached only by way of the hooks set here, so those features depend on this
// having run.
void InstallWalkCharClass() {
    cWorld::RegisterEntityClass(EntityType::WalkChar, &MakeWalkCharEntity);
    SetArrowTargetScore(&ScoreOf);
    sWorldServices& s = WorldServices();
    s.walkingLink = &WalkingLinkOf;
    s.playerIndex = &PlayerIndexOf;
    s.walkCharWeaponHit = &WeaponHitOf;
    s.walkCharCameraInputs = &CameraInputsOf;
    InstallFPHandsReader();
    WeaponCtrlHooks().turnFree = &MeleeTurnFree;
    WeaponCtrlHooks().turnTo = &MeleeTurnTo;
    WeaponCtrlHooks().shotKick = &ShotKick;
    // The graphs' obstacle filter of a walking character uses its movement collision flags.
    SetAIMoveMaskHook([](const cEntity* e) -> unsigned {
        // Entities of other types get the fixed mask 6. The entity is dereferenced at once, so it
        // must not be null.
        return e->IsTypeHash(EntityType::WalkChar)
                   ? unsigned(static_cast<const cWalkCharEntity*>(e)->GetMoveCollisionFlags())
                   : 6u;
    });
    InstallWalkCharMoveServices();
    InstallWalkCharTraversal();
}

cWalkCharEntity::cWalkCharEntity(const char* name, float x, float y, float z) : cWithLifeEntity(name, x, y, z) {
    DebugLastPos = V3D(x + 100.0f, y + 100.0f, z + 100.0f);
    // Masking keeps the random number within 0 to 32767, which spreads the wait over 2.0 to 6.0; a
    // draw of 16384 gives about 4.0. Characters made together therefore tend to differ, until
    // ApplyActClass replaces the value with the class's minimum.
    TimeToExtraRelax = 2.0f + 4.0f * (float(Rand() & 0x7FFF) / 32767.0f);
    SetMass(70.0f);
    // Characters answer the queries for characters (items, shock waves) besides those for the living.
    SetCollisionMask(GetCollisionMask() | 0x10);
    oWeapCtrl = new cWeaponCtrl(this);
    oWhip.owner = this;
    PlatformLink.AttachToParent(this);
    SetScriptClass(GetScriptClass());
    WalkListNode.element = this;
    if (cWorld* world = GetWorld())
        world->LinkWalking(&WalkListNode);
}

// The weapon controller is the one object deleted here. PhysController and EmbeddedActor are only
// set to null, so their release is not done by this destructor.
cWalkCharEntity::~cWalkCharEntity() {
    delete oWeapCtrl;
    oWeapCtrl = nullptr;
    PhysController = nullptr;
    EmbeddedActor = nullptr;
    PhyRadius = 0.0f;
    CollideEntity.Reset();
    FPSEntity.Reset();
    TgtEntity.Reset();
    AimEntity.Reset();
    SelectedEntity.Reset();
    AutoSelectedEntity.Reset();
    SelectCandidate.Reset();
    // The slot is emptied only if it still holds this character. Another one may have taken the
    // index since, and clearing it blindly would drop that player.
    if (UsrControl >= 0 && UsrControl < cWorld::PLAYERS)
        if (cWorld* world = GetWorld())
            if (world->GetPlayer(UsrControl) == this)
                world->SetPlayerSlot(UsrControl, nullptr);
    // The node lies inside this object, so it must leave the world's list before the memory goes,
    // or the neighbours would keep pointers into it.
    WalkListNode.Unlink();
}

cActCtrlOwner* cWalkCharEntity::MakeActOwner() {
    return new cWalkCharActOwner(this);
}

bool cWalkCharEntity::IsTypeName(const char* typeName) const {
    return (typeName && Is(typeName, "WalkChar")) || cWithLifeEntity::IsTypeName(typeName);
}

// The box is a cube around the position with a margin of 10 on each side. With no action
// controller the radius is 150, so it reaches 160 each way.
bool cWalkCharEntity::GetBoundingBox(V3D* min, V3D* max) const {
    V3D p;
    GetPosition(&p);
    const float h = GetRadius() + 10.0f;
    *min = V3D(p.x - h, p.y - h, p.z - h);
    *max = V3D(p.x + h, p.y + h, p.z + h);
    return true;
}

void cWalkCharEntity::SetActive(bool active) {
    // The enabled state has to be read before the base call and is put back after it, which leaves
    // a player's AI as it was whatever the base does to it.
    cAIObject* ai = IsPlayer() ? GetAIChar() : nullptr;
    const bool aiEnabled = ai && ai->IsEnabled();
    cWithLifeEntity::SetActive(active);
    if (ai)
        ai->SetEnable(aiEnabled); // a player's AI stays out of the switch
    // Activation claims the player slot for this character, replacing its current holder.
    // Deactivation does not give the slot up.
    if (active && IsPlayer())
        if (cWorld* world = GetWorld())
            world->SetPlayerSlot(UsrControl, this);
}

void cWalkCharEntity::GetAimPoint(V3D* out) const {
    GetWeaponAimPoint(out, owc.CornerView, isCrouch != 0);
}

void cWalkCharEntity::GetWeaponAimPoint(V3D* out, int side, bool crouched) const {
    if (oWeapCtrl)
        oWeapCtrl->GetAimPoint(out, side, crouched);
    else
        GetPosition(out);
}

// Setting the body's angles also snaps the view to them: SetViewAng drops any view turn in
// progress and clears its velocity.
void cWalkCharEntity::SetAngles(const V3D& angles) {
    SetViewAng(angles);
    cWithLifeEntity::SetAngles(angles);
}

void cWalkCharEntity::SetVelocity(const V3D& velocity) {
    cWithLifeEntity::SetVelocity(velocity);
    // Any upward speed takes the character off the ground. Zero or downward speed leaves the
    // falling state as it is.
    if (velocity.y > 0.0f)
        SetFalling(true, true);
}

float cWalkCharEntity::GetRadius() const {
    return GetActCtrl() ? cWithLifeEntity::GetRadius() : 150.0f;
}

void cWalkCharEntity::ValidateDefLoop(const char* action) {
    cActCtrl* ctrl = GetActCtrl();
    if (!ctrl || !action || isFalling)
        return;
    // Once the character no longer falls, a falling loop must not stay the default. With the
    // prefix "Duck", an action "DuckFall" is stripped to "Fall", matches, and the default loop
    // becomes "Relax" without the leading "Duck".
    if (StartsWith(StripPrefix(action), "Fall"))
        ctrl->SetDefLoop(GetPrefixedActionName("Relax", false).c_str(), false);
}

void cWalkCharEntity::SetActClass(const char* name) {
    cWithLifeEntity::SetActClass(name);
    if (const cActClass* c = GetActClass()) {
        // The base call comes first because GetActClass must already return the new class. A
        // forced distance of zero or less means none, and FloorDist is then left alone.
        if (c->ForcedFloorDist > 0.0f)
            FloorDist = c->ForcedFloorDist;
        FlyFric = c->FlyFric;
    }
}

// Reached from the action controller through cWalkCharActOwner. A null class changes nothing.
void cWalkCharEntity::ApplyActClass(const cActClass* c) {
    if (!c)
        return;
    SetYModelDisp(c->YModelDisp);
    TimeToExtraRelax = c->MinTimeToExtraRelax;
    GetCapsule().SetRadius(c->Radius);
    if (oWeapCtrl)
        oWeapCtrl->SetNumSlots(c->WeaponSlots);
    // Both are cleared before the climb type is looked at, so a class of neither type does not
    // keep the tests of the class before it.
    ClimbTestFunc = nullptr;
    TraversalDebugFunc = nullptr;
    const char* climb = c->ClimbType.c_str() ? c->ClimbType.c_str() : "";
    if (Is(climb, "Veldane"))
        InstallVeldaneClimbTests();
    else if (Is(climb, "Six"))
        InstallSixClimbTests();
}


// The order matters to scripts: the first callback runs before the base class handles the death,
// the second after it. Both get the character's name and the attacker's name, and a callback that
// is not set is skipped.
void cWalkCharEntity::CallOnDeath() {
    auto call = [this](cPy_Function& f) {
        if (!f.IsSet())
            return;
        f.PushString(GetName());
        f.PushString(AttackerName());
        f.Call(false);
    };
    call(OnBeforeDeathCharFunction());
    cWithLifeEntity::CallOnDeath();
    call(OnDeathCharFunction());
}

// Player index -------------------------------------------------------------------------

void cWalkCharEntity::SetPlayerIndex(int index) {
    // This runs while UsrControl still holds the old index, so it resets the controls of a
    // character that was a player until now.
    if (IsPlayer())
        owc.Reset(false);
    const int old = UsrControl;
    UsrControl = index;
    const cActClass* c = GetActClass();
    cWorld* world = GetWorld();
    if (index == -1) {
        GetSlotController().Reset(c ? c->VisibleSlotTime : 0.04f);
        // The slot is given up only if this character still holds it; another may have taken it in
        // the meantime.
        if (old >= 0 && old < cWorld::PLAYERS && world && world->GetPlayer(old) == this) {
            world->SetPlayerSlot(old, nullptr);
            ClearIndicatorFlags();
        }
    } else if (index >= 0 && index < cWorld::PLAYERS) {
        // A player gets the class's UserSlotTime, or 1/60 without a class, where the release above
        // uses VisibleSlotTime or 0.04. An index other than -1 that lies outside the slots is
        // merely stored.
        GetSlotController().Reset(c ? c->UserSlotTime : 1.0f / 60.0f);
        if (world)
            world->SetPlayerSlot(index, this);
    }
}

// References ---------------------------------------------------------------------------

float cWalkCharEntity::WorldTime() const {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// The time is stamped on each call, even when the same name is set again.
void cWalkCharEntity::SetTargetEntity(const char* name) {
    LinkEntityRefByName(&TgtEntity, name);
    TargetTime = WorldTime();
}

void cWalkCharEntity::SetAimEntity(const char* name) {
    LinkEntityRefByName(&AimEntity, name);
}

// The action-name prefix ---------------------------------------------------------------

void cWalkCharEntity::SetActionSet(const char* name) {
    // Null counts as empty and longer names are cut to EXTRA_SUFIX_MAX. ActionPrefix keeps its old
    // text until RebuildActionPrefix runs.
    ExtraSufix.assign(name ? name : "");
    if (ExtraSufix.size() > EXTRA_SUFIX_MAX)
        ExtraSufix.resize(EXTRA_SUFIX_MAX);
}

// The parts join in a fixed order: action set, weapon, "Duck". A set "A" with a weapon prefix "B"
// gives "ABDuck" when crouched. The weapon part is left out during a platform action, and
// otherwise needs the forced camera centring or a running LShTimer.
std::string cWalkCharEntity::CurrentActionPrefix() {
    std::string prefix = ExtraSufix;
    cActCtrl* ctrl = GetActCtrl();
    const cActChannel* channel = ctrl ? ctrl->GetChannel(0) : nullptr;
    const cActionMove* running = channel ? channel->action : nullptr;
    const bool platform = running && running->PlatformType;
    if (oWeapCtrl && !platform && (owc.ForceCenterCameraVal || owc.LShTimer > 0.0f))
        prefix += oWeapCtrl->GetActionPrefix();
    if (isCrouch)
        prefix += "Duck";
    return prefix;
}

void cWalkCharEntity::RebuildActionPrefix() {
    const std::string prefix = CurrentActionPrefix();
    // The comparison must precede the assignment. The flag describes the latest rebuild only, so a
    // second call with nothing changed clears it.
    bPrefixChanged = prefix != ActionPrefix;
    ActionPrefix = prefix;
}

void cWalkCharEntity::RefreshWeapon() {
    RebuildActionPrefix();
    // Unlike bPrefixChanged, this flag is only raised here and survives later refreshes that
    // change nothing.
    if (bPrefixChanged)
        bWeaponPrefixChanged = 1;
}

// Only a "Duck" that opens the prefix can be dropped. With the prefix "Duck", the name "Relax"
// gives "DuckRelax" if keepDuck is true and "Relax" if it is false.
std::string cWalkCharEntity::GetPrefixedActionName(const char* name, bool keepDuck) const {
    std::string prefix = ActionPrefix;
    if (!keepDuck && prefix.compare(0, 4, "Duck") == 0)
        prefix.erase(0, 4);
    return prefix + (name ? name : "");
}

// The result points into the given name, so it lives no longer than that string. A name without
// the prefix comes back whole, and null gives an empty string.
const char* cWalkCharEntity::StripPrefix(const char* name) const {
    if (!name)
        return "";
    const size_t n = ActionPrefix.size();
    return n && !std::strncmp(name, ActionPrefix.c_str(), n) ? name + n : name;
}

// Null, an unknown name or a missing class clears the action and returns false.
bool cWalkCharEntity::SetExtraWalkAction(const char* name) {
    cActCtrl* ctrl = GetActCtrl();
    cActClass* c = ctrl ? ctrl->GetActClass() : nullptr;
    ExtraWalkAction = c && name ? c->FindAction(name) : nullptr;
    return ExtraWalkAction != nullptr;
}

// Masks, enemies, regeneration, view --------------------------------------------------

void cWalkCharEntity::SetCollisionEnvironment(bool normal, bool noWall, bool extended, bool noWater) {
    int world = normal ? 0x41A : 0x40A;
    int wall = normal ? 32 : 0;
    if (extended)
        world |= normal ? 0x4FA : 0x54A;
    if (noWall)
        world |= 0x200;
    // This comes after the extended bits, which contain 0x400 as well and would otherwise bring it
    // back.
    if (noWater)
        world &= ~0x400;
    // A bit may sit in only one of the two masks, and the world mask wins. Normal alone gives
    // 0x41A and 32; normal with extended gives 0x4FA, which already holds bit 32, so the wall mask
    // becomes 0.
    wall &= ~world;
    WorldCollisionMask = world;
    WallCollisionMask = wall;
}

bool cWalkCharEntity::IsValidEnemy(cEntity* other) const {
    // The type has to be established before the cast below, which reads life and team.
    if (!other || !other->IsHittable() || !other->IsTypeHash(EntityType::WithLife))
        return false;
    cWithLifeEntity* w = static_cast<cWithLifeEntity*>(other);
    return w->GetLife() > 0 && AreHostileTeams(GetTeam(), w->GetTeam());
}

// Lower is better: distance plus 1000 per radian away from the view yaw, less the arrow priority.
// A target 500 away straight ahead scores 500 and beats one 300 away at half a radian, which
// scores 800.
float cWalkCharEntity::ScoreTarget(cEntity* other) const {
    if (!other)
        return 0.0f;
    V3D a, b;
    GetPosition(&a);
    other->GetPosition(&b);
    const V3D d = b - a;
    const float yaw = std::atan2(d.x, d.z);
    float score = d.Length() + 1000.0f * std::fabs(WrapAngle(yaw - ViewAng.y));
    if (other->IsTypeHash(EntityType::WithLife))
        score -= float(static_cast<cWithLifeEntity*>(other)->GetArrowIndicator().ArrPriority);
    return score;
}

void cWalkCharEntity::UpdateRegeneration(float dt) {
    const cActClass* c = GetActClass();
    // A dt that is not finite must not reach RegenTime, since the sum would never recover from it.
    if (!c || GetLife() <= 0 || !std::isfinite(dt))
        return;
    float interval = 0.0f;
    switch (GameSkillVar()->GetValue()) {
    case 0:
        interval = c->RegenStepEasy;
        break;
    case 1:
        interval = c->RegenStep;
        break;
    case 2:
        interval = c->RegenStepHard;
        break;
    // A skill value outside 0 to 2 gives no regeneration.
    default:
        return;
    }
    // Written as a negation so that a NaN interval is refused along with zero and negative ones,
    // before the division.
    if (!(interval > 0.0f))
        return;
    RegenTime += dt;
    if (RegenTime > interval) {
        // A long frame can earn several points. With an interval of 0.5 and 1.3 gathered, 2 points
        // are given and 0.3 is carried over. The time is spent even at full life, so points are
        // not saved up.
        const float points = std::floor(RegenTime / interval);
        RegenTime -= points * interval;
        const double life = std::fmin(double(GetLife()) + double(points), double(c->Life));
        // Life above the class maximum is not lowered: the cap makes the sum smaller than the
        // present life, and this test then skips the change.
        if (life > GetLife())
            SetLife(int(life));
    }
}

void cWalkCharEntity::SetViewAng(const V3D& angles) {
    // The goal, current and drawn angles are set together and the velocity is cleared, so nothing
    // is left to ease towards an older view.
    ViewAngEnd = ViewAng = ViewAngDraw = angles;
    AIWantedAngles = V3D(angles.x, angles.y + DisplAng, angles.z);
    ViewAngVel = V3D();
    owc.ResetRelaxTime();
}

void cWalkCharEntity::SetYModelDisp(float y) {
    // The camera centre is the class's, shared by every character of it, so
    // only the floor distance takes the change.
    FloorDist += y - YModelDisp;
    // Stored only after the difference is taken. Going from 10 to 25 raises FloorDist by 15, and a
    // second call with 25 adds 0.
    YModelDisp = y;
}

void cWalkCharEntity::EnableDefaultAI(bool enable, const char* description) {
    // The AI is made on the first call only, even if that call disables it. Later calls ignore the
    // description and just switch the existing object.
    if (!GetAIChar()) {
        cAIObject* ai = g_defaultAI ? g_defaultAI(this, description ? description : "") : nullptr;
        SetAIChar(ai ? ai : new cAIObject());
    }
    if (cAIObject* ai = GetAIChar())
        ai->SetEnable(enable);
}

void cWalkCharEntity::ClearSelection() {
    SelectedEntity.Reset();
    AbortSelectTimer = 0.0f;
}

cWalkCharEntity* cWalkCharEntity::GetNextWalkCharEntity() const {
    cWorld* world = GetWorld();
    if (!world || !WalkListNode.IsLinked())
        return nullptr;
    // The end of the list and a node without an element both give null, which ends a caller's
    // walk.
    void* next = WalkListNode.next ? WalkListNode.next->element : nullptr;
    return next ? static_cast<cWalkCharEntity*>(static_cast<cEntity*>(next)) : nullptr;
}

// Hit test and floor -------------------------------------------------------------------

bool cWalkCharEntity::WeaponHitTest(const V3D& start, const V3D& end, V3D* point, V3D* normal) const {
    if (!HitSelectionBox(start, end, point))
        return false;
    // The normal is the direction of the shot, from start towards end. On a miss it is not
    // written.
    if (normal)
        *normal = (end - start).Normalized();
    return true;
}

bool cWalkCharEntity::SnapToFloor(float distance) {
    // The distance must be finite and above zero, so that the probe really points downwards.
    if (!std::isfinite(distance) || distance <= 0.0f)
        return false;
    V3D p;
    GetPosition(&p);
    const V3D below(p.x, p.y - distance, p.z);
    V3D hit;
    sWorldLineHit record{};
    if (!WorldLine3DTest(p, below, &hit, &record, 1034))
        return false;
    // The position sits LoCapsule above the floor: a hit at 100 with a LoCapsule of 90 puts the
    // character at 190. Only the height changes, and with no hit the character is not moved.
    MoveTo(V3D(p.x, hit.y + GetCapsule().LoCapsule, p.z));
    return true;
}
