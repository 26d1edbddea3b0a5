/*
 * Gives an AI character its use of smart objects, its answers to hits and the flat geometry that
 * picks sectors and free sides. An approach begins in GoToSmartData, which claims the object and
 * requests the walking state; SpecThink watches that state on each step and by default gives up
 * after a time limit, while OnChildEvent plays the object's action once the walk completes.
 * m_smartData is the shared link: the object, its owner and its picked state are looked up from it
 * through the AISmartDataHooks table, so code that needs the object must fetch it before resetting
 * the link. Scripts come in through CallFunction and the two Access methods.
 */
#include "AI/Specific/AICharSpec.h"

#include "AI/Generic/AICharStGoTo.h"
#include "AI/Generic/AICharStMov.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIObject/AIActionMove.h"
#include "AI/Generic/AIObject/AILineChecks.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

// One table for the whole program, built on the first call. Users here test each pointer before
// calling it, so an unset hook skips its step instead of crashing.
sAISmartDataHooks& AISmartDataHooks() {
    static sAISmartDataHooks hooks;
    return hooks;
}

namespace {

const float kPi = 3.14159265358979f;

// Read by scripts and the console only.
cFGvar AIBuildGraph3DWRadGvar("AIBuildGraph3DWRad", -1.0f, GV_COMMAND, "Collision radius to build graph 3D.\n");
cFGvar AIBuildGraph2DWRadGvar("AIBuildGraph2DWRad", -1.0f, GV_COMMAND, "Collision radius to build graph 2D.\n");
cFGvar AIBuildGraph2DSRadGvar("AIBuildGraph2DSRad", -1.0f, GV_COMMAND, "Support radius to build graph 2D.\n");
cFGvar AIBuildGraph2DMaxFloorDistTestWalkGvar("AIBuildGraph2DMaxFloorDistTestWalk", -1.0f, GV_COMMAND,
                                              "Max. floor test walk to build graph 2D.\n");
cFGvar AIBuildGraph2DMinFloorDistTestWalkGvar("AIBuildGraph2DMinFloorDistTestWalk", -1.0f, GV_COMMAND,
                                              "Min. floor test walk to build graph 2D.\n");

bool Is(const char* a, const char* b) { return !std::strcmp(a, b); }

// Brings a yaw into (-pi, pi], one full turn per pass: 4.0 becomes about -2.28. The input must be
// finite and of moderate size, since the loops end only when subtraction or addition brings it
// into range.
float WrapYaw(float a) {
    while (a > kPi)
        a -= 2.0f * kPi;
    while (a <= -kPi)
        a += 2.0f * kPi;
    return a;
}

// (x, z) turned by a: (x cos a + z sin a, z cos a - x sin a).
V3D TurnXZ(const V3D& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return V3D(v.x * c + v.z * s, 0.0f, v.z * c - v.x * s);
}

// Tells on which side of w the direction d lies, ignoring y. It is negative when d is reached from
// w by a positive TurnXZ angle below pi, positive for a negative one, and 0 when they are parallel
// or either is zero.
float TurnSign(const V3D& w, const V3D& d) { return w.x * d.z - w.z * d.x; }

V3D AheadOf(float yaw) { return V3D(-std::sin(yaw), 0.0f, -std::cos(yaw)); }

cBaseScriptType* ObjectOf(cBaseScriptType* data) {
    return data && AISmartDataHooks().objectOf ? AISmartDataHooks().objectOf(data) : nullptr;
}
bool Picked(cBaseScriptType* object) {
    return object && AISmartDataHooks().isPicked && AISmartDataHooks().isPicked(object);
}
void SetOwner(cBaseScriptType* object, cEntity* owner) {
    if (object && AISmartDataHooks().setOwner)
        AISmartDataHooks().setOwner(object, owner);
}
// Never returns null, so the result can go straight into strcmp or std::string.
const char* SmartActionName(cBaseScriptType* data) {
    const char* n = data && AISmartDataHooks().actionName ? AISmartDataHooks().actionName(data) : nullptr;
    return n ? n : "";
}

} // namespace

cAICharSpec::cAICharSpec(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIChar(entity, creator, behaviourName) {}

// A carried object goes back through returnObject, while one that was merely claimed just loses
// its owner, so that it doesn't keep pointing at a character that is gone.
cAICharSpec::~cAICharSpec() {
    cBaseScriptType* object = AssignedObject();
    if (object) {
        if (Picked(object)) {
            if (AISmartDataHooks().returnObject)
                AISmartDataHooks().returnObject(object);
        } else {
            SetOwner(object, nullptr);
        }
    }
}

cBaseScriptType* cAICharSpec::AssignedObject() const { return ObjectOf(m_smartData.Get()); }

// The leading :: selects the free function; without it the method would call itself without end.
cEntity* cAICharSpec::GetPlayerEntity() { return ::GetPlayerEntity(); }

bool cAICharSpec::IsHitActionName(const char* name) {
    static const char* const names[] = {"HitHardFront", "HitHardBack", "HitHardLeft",  "HitHardRight", "HitMedFront",
                                        "HitMedBack",   "HitMedLeft",  "HitMedRight",  "HitSoftFront", "HitSoftBack",
                                        "HitSoftLeft",  "HitSoftRight", "HitDeath",    "HitDeathLoop"};
    if (!name)
        return false;
    for (const char* n : names)
        if (Is(n, name))
            return true;
    return false;
}

bool cAICharSpec::PlayAction(const char* name) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && name && ctrl->PlayAction(name, true, 1.0f);
}

const char* cAICharSpec::GetChannel0Action() const {
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const char* n = ctrl ? ctrl->GetChannelActionName(0) : nullptr;
    return n ? n : "";
}

// Think ------------------------------------------------------------------------------

bool cAICharSpec::Think(float step) {
    // The hooks run before the base class thinks, so they see the state tree as it stood before
    // this step's update.
    SpecThink(step);
    return cAIChar::Think(step);
}

void cAICharSpec::SpecThink(float dt) {
    (void)dt;
    if (FindSubComponent("GO TO ORIENT CHAR STATE", false, 15))
        OnGoToOrientThink();
    // Losing the path gives up the smart object too. If an earlier check in this step has already
    // dropped it, the call returns at once because m_smartData is empty.
    if (FindSubComponent("LOST PATH CHASE CHAR STATE", false, 15))
        DropSmartData();
    if (FindSubComponent("LOST PATH CHAR STATE", false, 15))
        DropSmartData();
    if (FindSubComponent("STATIC STATE", false, 15))
        OnStaticThink();
    if (cAIComponent* orient = FindSubComponent("ORIENT ENT CHAR STATE", false, 15))
        OnOrientEntThink(orient);
    cAIComponent* doAction = FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, 15);
    if (doAction)
        OnChaseDoActionThink(doAction);
    // The chase hook is held back while a chase action state exists, so the two hooks never run in
    // the same step.
    if (!doAction)
        if (cAIComponent* chase = FindSubComponent("CHASE CHAR STATE", false, 15))
            OnChaseThink(chase);
}

// Smart data -------------------------------------------------------------------------

void cAICharSpec::GoToSmartData(cBaseScriptType* smartData, float speedFactor, bool option) {
    cBaseScriptType* object = ObjectOf(smartData);
    if (!smartData || !object)
        return;
    m_goToOption = option;
    // The old object is freed before the new one is claimed. If two different data resolve to the
    // same object, the claim therefore comes last and stands.
    if (cBaseScriptType* old = AssignedObject())
        if (m_smartData.Get() != smartData)
            SetOwner(old, nullptr);
    SetOwner(object, GetEntity());
    m_smartData = smartData;

    V3D position, angles;
    if (AISmartDataHooks().place)
        AISmartDataHooks().place(smartData, &position, &angles);
    V3D destination = position;
    cWalkCharEntity* w = GetWalkChar();
    const bool locked = IsEntityActionLocked();
    V3D floor;
    // A probed floor point replaces the authored position when found. An action-locked character
    // skips the probe and walks to the position as given.
    if (!locked && w && AIProbeFloorForEntity(w, position, &floor, w->GetBodyHeight(), 5000.0f))
        destination = floor;
    const V3D facing = AheadOf(angles.y);
    // The point to face lies very far off, so stopping a little beside the destination hardly
    // turns the character: 100 units sideways changes the heading by only 100 / 200000 = 0.0005
    // radians.
    const V3D face(destination.x + 200000.0f * facing.x, destination.y, destination.z + 200000.0f * facing.z);

    stGoToOrientParams params;
    params.Set(destination, face, speedFactor, option, true);
    const char* desc = "GO TO ORIENT CHAR STATE";
    if (cAIComponent* state = RequestComponent(&desc, &params))
        if (cAIStateController* controller = GetStateController())
            controller->ChangeState(state);
    // Both timers start anew, so the limits in OnGoToOrientThink apply to this approach alone.
    m_approachTime = 0.0f;
    m_idleTime = 0.0f;
}

bool cAICharSpec::IsPlayingSmartDataAction() const {
    cBaseScriptType* data = m_smartData.Get();
    return data && Is(GetChannel0Action(), SmartActionName(data));
}

bool cAICharSpec::IsAssignedSmartObjectPicked() const { return Picked(AssignedObject()); }

bool cAICharSpec::OnChildEvent(int event, cAIComponent* child) {
    const char* desc = "GO TO ORIENT CHAR STATE";
    // Both events are consumed here, but OnSmartDataReached acts only on EVENT_COMPLETED; reaching
    // the objective alone doesn't start the action.
    if (child && child->IsThisYourDesc(&desc) && (event == EVENT_COMPLETED || event == EVENT_OBJECTIVE_REACHED)) {
        OnSmartDataReached(event);
        return true;
    }
    // Applies to any child, not just the walk to the object, and the base class doesn't get to see
    // the event.
    if (event == EVENT_OBJECTIVE_NOT_FOUND) {
        DropSmartData();
        return true;
    }
    return cAIChar::OnChildEvent(event, child);
}

void cAICharSpec::OnSmartDataReached(int event) {
    if (!m_smartData.Get() || event != EVENT_COMPLETED)
        return;
    // This is an overridable step that may drop or replace the data, which is why the pointer is
    // read again afterwards.
    BeforeSmartDataAction();
    cBaseScriptType* data = m_smartData.Get();
    if (!data)
        return;
    // Called for its side effect: the base version sets the character's ghost time to the action's
    // length. An override that just returns 0, as the butcher's does, leaves ghost time alone.
    GetSmartDataActionLength();
    // The name is copied, so playing the action doesn't depend on how long the hook's text stays
    // valid.
    const std::string action = SmartActionName(data);
    PlayAction(action.c_str());
}

float cAICharSpec::GetSmartDataActionLength() {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    // A found action implies that w is not null, since the class came from it; this is why
    // SetGhostTime below needs no check. If the action is missing, the ghost time stays as it was.
    const cActionMove* a = cls ? cls->FindAction(SmartActionName(m_smartData.Get())) : nullptr;
    if (!a)
        return 0.0f;
    const float length = a->AnmTotalTime > 0.0f ? a->AnmTotalTime : 0.0f;
    w->SetGhostTime(length);
    return length;
}

// Gives up an approach that takes too long or stands still too long. Once the object is picked the
// timers no longer run, and they also pause while its action plays.
void cAICharSpec::OnGoToOrientThink() {
    if (!m_smartData.Get() || IsAssignedSmartObjectPicked())
        return;
    cWalkCharEntity* w = GetWalkChar();
    const bool playing = IsPlayingSmartDataAction();
    const float dt = GetStep();
    // Idle time adds up over the whole approach and moving doesn't reset it: pauses of 1 and 2
    // seconds count as 3.
    if (w && w->GetVelocity() == V3D(0.0f, 0.0f, 0.0f) && !playing)
        m_idleTime += dt;
    if (!playing)
        m_approachTime += dt;
    if (m_approachTime > m_approachLimit || m_idleTime > m_idleLimit) {
        m_approachTime = 0.0f;
        m_idleTime = 0.0f;
        DropSmartData();
    }
}

// Unpicks the object, clears its owner and empties the link, but doesn't call dropObject;
// DropSmartData adds that.
void cAICharSpec::ReleaseSmartData() {
    if (!m_smartData.Get())
        return;
    if (cBaseScriptType* object = AssignedObject()) {
        if (AISmartDataHooks().unpick)
            AISmartDataHooks().unpick(object);
        SetOwner(object, nullptr);
    }
    m_smartData.Reset();
}

void cAICharSpec::DropSmartData() {
    if (!m_smartData.Get())
        return;
    // Must be read before the release, because the object is found through m_smartData, which
    // ReleaseSmartData resets.
    cBaseScriptType* object = AssignedObject();
    ReleaseSmartData();
    if (object && AISmartDataHooks().dropObject)
        AISmartDataHooks().dropObject(object);
}

// Unlike ReleaseSmartData, this hands a picked object to returnObject instead of unpicking it, and
// clears the owner only if it was not picked.
void cAICharSpec::ReleaseSmartObjectUse() {
    cBaseScriptType* object = AssignedObject();
    if (!object)
        return;
    if (Picked(object)) {
        if (AISmartDataHooks().returnObject)
            AISmartDataHooks().returnObject(object);
    } else {
        SetOwner(object, nullptr);
    }
    m_smartData.Reset();
}

void cAICharSpec::OnSmartObjectPicked() {
    if (cBaseScriptType* data = m_smartData.Get()) {
        // This hook takes the smart data itself, while returnObject, unpick and dropObject take
        // the object.
        if (AISmartDataHooks().pickObject)
            AISmartDataHooks().pickObject(data);
    } else {
        ReleaseSmartData();
    }
    LeaveEngagement();
}

// Does nothing for a dead or missing character, so the link survives in that case. It empties only
// the link and leaves the object's owner and picked state as they are.
void cAICharSpec::CancelSmartData() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetLife() <= 0)
        return;
    m_smartData.Reset();
    LeaveEngagement();
}

// Empties the link whatever the character's life, but ends the engagement only for a living one.
void cAICharSpec::CancelSmartDataNow() {
    m_smartData.Reset();
    cWalkCharEntity* w = GetWalkChar();
    if (w && w->GetLife() > 0)
        LeaveEngagement();
}

void cAICharSpec::OnDeath(const char* attacker) {
    // Runs ahead of the base class, so a carried object has already been returned when the rest of
    // the death is handled.
    ReleaseSmartObjectUse();
    cAIChar::OnDeath(attacker);
}

// Combat answers ---------------------------------------------------------------------

cEntity* cAICharSpec::FindUsableEntity(const char* name) {
    cWorld* world = GetWorld();
    cEntity* e = world && name ? world->FindEntity(name) : nullptr;
    if (!e)
        return nullptr;
    if (e->IsTypeName("WalkChar"))
        return e;
    if (e->IsTypeName("Missile") || e->IsTypeName("CircularWave")) {
        cBaseScriptType* parent = nullptr;
        if (e->AccessObject(e->IsTypeName("Missile") ? "oParent" : "oOwner", &parent, false)) {
            cEntity* owner = dynamic_cast<cEntity*>(parent);
            if (owner && owner->IsTypeName("WalkChar"))
                return owner;
        }
    }
    return nullptr;
}

void cAICharSpec::OnHitted(const char* actionName, float value) {
    (void)actionName;
    (void)value;
    m_lastHitTime = GetWorldTime();
}

void cAICharSpec::OnBlocked(const char* actionName, float value) {
    (void)actionName;
    (void)value;
}

// Decides whether the recorded hit may take effect, first matching rule wins. The two player rules
// come before the action's own settings, so they override even bForceNonHitable; a character
// without an action controller accepts the hit.
bool cAICharSpec::TiredReaction() {
    cWalkCharEntity* w = GetWalkChar();
    const int stamina = AIGvarInt("IsKestrelUsingStamina", 0);
    const bool attackerIsPlayer = w && !std::strcmp(w->GetHitRecord().GetAttackerName(), "Kestrel");
    if (stamina == 1 && attackerIsPlayer)
        return true;
    cWalkCharEntity* player = GetPlayerWalkChar();
    const cActCtrl* playerCtrl = player ? player->GetActCtrl() : nullptr;
    if (playerCtrl && Is(playerCtrl->GetChannelActionName(0), "TiredExplode") && attackerIsPlayer)
        return true;
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (!ctrl)
        return true;
    // The current action's AI settings: the forced no-hit flag refuses, the hit flag answers last.
    const cActClass* cls = w->GetActClass();
    const cActionMove* action = cls ? cls->FindAction(ctrl->GetChannelActionName(0)) : nullptr;
    const cAIActionMove* settings = action ? action->GetAI() : nullptr;
    if (settings && settings->bForceNonHitable)
        return false;
    // The track counts only with stamina off, and then it outranks bHitable. With "3" in the
    // track, a Reaction of 2 is refused and 3 is accepted; text that isn't a number reads as 0.
    if (ctrl->HasTrack(0, "Reactionability") && stamina == 0) {
        const char* info = ctrl->GetTrackInfoAt(0, "Reactionability", -1.0f);
        if (!info)
            return true;
        const int needed = std::atoi(info);
        return !(w->GetHitRecord().Reaction < needed);
    }
    return settings ? settings->bHitable : true;
}

// True through the entity's own flag, or when its name equals ScorerBossName while
// ScorerBossInvulnerable is 1. The second way lets scripts shield a boss without touching the
// entity.
bool cAICharSpec::IsInvulnerable() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    if (w->IsInvulnerable())
        return true;
    const char* boss = AIGvarText("ScorerBossName", "");
    return boss && *boss && !std::strcmp(w->GetName(), boss) && AIGvarInt("ScorerBossInvulnerable", 0) == 1;
}

int cAICharSpec::AttackFailReaction() {
    // The value returned goes to the script as the result of CheckAttackFail: a blockTime of 0.2
    // plays the hard reaction and gives 2, exactly 0.3 plays the soft one and gives 1. It doesn't
    // depend on whether the action could be played.
    if (cAIStatisticsManager::GetInstance()->blockTime < 0.3f) {
        PlayAction("AttackFail");
        return 2;
    }
    PlayAction("AttackFailSoft");
    return 1;
}

// Picks evenly between the plain action and its numbered variants. For "Taunt" with Taunt0 and
// Taunt1, k ends at 2 and r is 0, 1 or 2, giving Taunt, Taunt0 or Taunt1.
bool cAICharSpec::DoRandomActionVariant(const char* name) {
    cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!name)
        return false;
    int k = 0;
    char variant[160];
    // Counting stops at the first missing number, so variants must run from 0 without gaps; with
    // Taunt0 and Taunt2, only Taunt0 is found. Without an action class the loop is skipped and the
    // plain name is used.
    while (cls) {
        std::snprintf(variant, sizeof(variant), "%s%i", name, k);
        if (!cls->FindAction(variant))
            break;
        ++k;
    }
    const int r = Rand() % (k + 1);
    // Relax is requested first and the chosen variant then follows it; only the result of the
    // second request is returned.
    PlayAction("Relax");
    if (r == 0)
        return PlayAction(name);
    std::snprintf(variant, sizeof(variant), "%s%i", name, r - 1);
    return PlayAction(variant);
}

// Geometry ---------------------------------------------------------------------------

int cAICharSpec::SectorAgainst(const V3D& reference, const V3D& point) const {
    V3D p;
    GetAIPosition(&p, GetEntity());
    const V3D d = point - p;
    const V3D w1 = TurnXZ(reference, -0.8f), w2 = TurnXZ(reference, 0.8f);
    // For reference (0, 0, -500) the edges are about (359, 0, -348) and (-359, 0, -348). A point
    // 100 ahead has d = (0, 0, -100), giving -35900 and +35900, so it is in front; d = (100, 0, 0)
    // ends up as left.
    if (TurnSign(w1, d) < 0.0f && TurnSign(w2, d) > 0.0f)
        return AI_SECTOR_FRONT;
    const V3D back = -reference;
    const V3D u1 = TurnXZ(back, -0.8f), u2 = TurnXZ(back, 0.8f);
    if (TurnSign(u1, d) < 0.0f && TurnSign(u2, d) > 0.0f)
        return AI_SECTOR_BACK;
    if (TurnSign(u2, d) < 0.0f && TurnSign(w1, d) > 0.0f)
        return AI_SECTOR_LEFT;
    // Also the answer when the tests are undecided: the comparisons are strict, so a point on an
    // edge, a point at the character's position or a zero reference ends here.
    return AI_SECTOR_RIGHT;
}

int cAICharSpec::GetSectorOfPoint(const V3D& point) const {
    cWalkCharEntity* w = GetWalkChar();
    const float yaw = WrapYaw(w ? w->GetAngles().y : 0.0f);
    return SectorAgainst(500.0f * AheadOf(yaw), point);
}

int cAICharSpec::GetSectorOfPointByMoveDirection(const V3D& point) const {
    // The character's movement direction is that of its velocity in the plane.
    cWalkCharEntity* w = GetWalkChar();
    V3D m = w ? w->GetVelocity() : V3D();
    m.y = 0.0f;
    // A character standing still has no direction, so the reference becomes zero and SectorAgainst
    // answers right for every point.
    m = m.LengthSq() > 0.0f ? m.Normalized() : V3D();
    return SectorAgainst(500.0f * m, point);
}

// Stores the wedge that IsPointInWedge and IsPointInCone test, so it has to be called before them.
// A null entity keeps the previous wedge, and one that isn't a cObjEntity is taken to have yaw 0.
void cAICharSpec::SetConeFromFacing(const cEntity* entity, float halfAngle) {
    const cObjEntity* o = dynamic_cast<const cObjEntity*>(entity);
    if (!entity)
        return;
    GetAIPosition(&m_wedgeOrigin, entity);
    const float yaw = WrapYaw(o ? o->GetAngles().y : 0.0f);
    const V3D a = 500.0f * AheadOf(yaw);
    // halfAngle is measured to each side and must stay below pi/2, because the wedge is tested as
    // the overlap of two half planes. At 2.0 that overlap would reach only about 1.14 to each
    // side.
    const V3D e1 = TurnXZ(a, -halfAngle), e2 = TurnXZ(a, halfAngle);
    m_wedgeEdge1 = V3D(m_wedgeOrigin.x + e1.x, m_wedgeOrigin.y, m_wedgeOrigin.z + e1.z);
    m_wedgeEdge2 = V3D(m_wedgeOrigin.x + e2.x, m_wedgeOrigin.y, m_wedgeOrigin.z + e2.z);
}

bool cAICharSpec::IsPointInWedge(const V3D& point) const {
    const V3D d = point - m_wedgeOrigin;
    // Height is ignored, and the apex itself counts as outside because both products are 0 there.
    return TurnSign(m_wedgeEdge1 - m_wedgeOrigin, d) < 0.0f && TurnSign(m_wedgeEdge2 - m_wedgeOrigin, d) > 0.0f;
}

bool cAICharSpec::IsPointInCone(const V3D& point, float radius) const {
    // The distance is measured in three dimensions, so a point high above the apex can fail on
    // radius though it lies inside the flat wedge.
    return (point - m_wedgeOrigin).Length() <= radius && IsPointInWedge(point);
}

// Turns in the same sense as TurnXZ and keeps the point's own height, not the centre's. A turn of
// pi/2 about the origin takes (1, y, 0) to (0, y, -1).
V3D cAICharSpec::RotateAroundY(const V3D& centre, const V3D& point, float angle) {
    const V3D d = point - centre;
    const float c = std::cos(angle), s = std::sin(angle);
    return V3D(centre.x + d.x * c + d.z * s, point.y, centre.z + d.z * c - d.x * s);
}

bool cAICharSpec::IsSideBlocked(cAIComponent* mov, int side, float distance) {
    cAICharStMov* state = dynamic_cast<cAICharStMov*>(mov);
    cWalkCharEntity* w = GetWalkChar();
    // Counts as blocked when it can't be tested, so FindFreeDirection won't choose a side nobody
    // has checked.
    if (!state || !w)
        return true;
    const V3D dir = state->GetSideDirection(side);
    V3D p;
    GetAIPosition(&p, w);
    const float r = w->GetRadius();
    V3D hitPoint;
    // The ray starts at the character's position, so the radius is added to leave the full
    // distance free beyond its body: radius 50 and distance 200 test 250 units. The second trace
    // runs only if this one finds nothing.
    if (AILineCheckForEntity(w, p, p + (r + distance) * dir, &hitPoint, nullptr))
        return true;
    cEntity* hitEntity = nullptr;
    return AITraceWithWorldFlags(true, false, w, 16u, p, p + (r + distance) * dir, &hitPoint, &hitEntity, true,
                                 nullptr, 0);
}

// Returns the preferred side if free, otherwise an alternative, or AI_SIDE_NONE when both sides
// are blocked or there is no movement state to supply directions.
int cAICharSpec::FindFreeDirection(float distance, int preferredSide) {
    cAIComponent* mov = FindSubComponent("MOV STATE", false, 15);
    if (!mov)
        return AI_SIDE_NONE;
    if (preferredSide == AI_SIDE_BACK) {
        if (!IsSideBlocked(mov, AI_SIDE_BACK, distance))
            return AI_SIDE_BACK;
        // A blocked back becomes no preference, so left or right is tried in random order. The
        // reverse doesn't happen: blocked sides never fall back to the back.
        preferredSide = AI_SIDE_NONE;
    }
    int first = AI_SIDE_RIGHT, second = AI_SIDE_LEFT;
    if (preferredSide == AI_SIDE_LEFT || (preferredSide == AI_SIDE_NONE && Rand() % 2 == 0)) {
        first = AI_SIDE_LEFT;
        second = AI_SIDE_RIGHT;
    }
    if (!IsSideBlocked(mov, first, distance))
        return first;
    if (!IsSideBlocked(mov, second, distance))
        return second;
    return AI_SIDE_NONE;
}

int cAICharSpec::MoveForHitReaction(float distance, int attackerSector, int dodgeValue) {
    static const int table[6][4] = {{5, 1, 5, 5}, {0, 0, 0, 0}, {1, 5, 1, 1}, {2, 5, 2, 2}, {4, 4, 4, 4}, {5, 2, 5, 5}};
    // These bounds protect the table lookup, with the sector as row and the dodge value as column.
    if (attackerSector < 0 || attackerSector > 5 || dodgeValue < 0 || dodgeValue > 3)
        return AI_SIDE_NONE;
    int preferred = table[attackerSector][dodgeValue];
    // Sector 0 has no natural side, so a 1 or 2 from its row is drawn again as either: sector 0
    // with dodge value 1 reads 1 and becomes 1 or 2. The result is still just a preference for
    // FindFreeDirection.
    if (attackerSector == 0 && (preferred == 1 || preferred == 2))
        preferred = 1 + (Rand() & 1);
    return FindFreeDirection(distance, preferred);
}

// Script members and methods ---------------------------------------------------------

bool cAICharSpec::AccessBool(const char* name, bool* value, bool set) {
    // Names without the b prefix are refused here and never reach the base class.
    if (!name || name[0] != 'b')
        return false;
    bool* field = Is(name, "bEnableAnmHit")        ? &bEnableAnmHit
                  : Is(name, "bInMud")             ? &bInMud
                  : Is(name, "bCanBeAttackedByAI") ? &bCanBeAttackedByAI
                                                   : nullptr;
    if (field) {
        if (set)
            *field = *value;
        else
            *value = *field;
        return true;
    }
    return cAIChar::AccessBool(name, value, set);
}

bool cAICharSpec::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    if (!name || name[0] != 'o')
        return false;
    // Read only. An object that is claimed but not yet picked reads as null, and the call still
    // succeeds.
    if (Is(name, "oPickedSmartObject")) {
        if (set)
            return false;
        cBaseScriptType* object = AssignedObject();
        *value = Picked(object) ? object : nullptr;
        return true;
    }
    if (Is(name, "oAssignedSmartData")) {
        if (set) {
            if (!*value)
                return false;
            // Sets the link alone: unlike GoToSmartData it neither claims the object nor starts a
            // walk. Null is refused, so scripts can't clear the link this way.
            m_smartData = *value;
            return true;
        }
        *value = m_smartData.Get();
        return true;
    }
    return cAIChar::AccessObject(name, value, set);
}

int cAICharSpec::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const methods[] = {"CheckAttackFail", "GoToPickSmartObject", "OnSmartObjectPicked",
                                          "CancelSmartObjectPick", "OnHitted", "OnBlocked", "IsInvulnerable"};
    bool known = false;
    for (const char* m : methods)
        known = known || Is(name, m);
    // With no arguments structure, a known name is only acknowledged with 1 and nothing runs.
    if (known && !args)
        return 1;
    if (known) {
        cScriptArgs in(args);
        // The signature is part of the match, so a known name with other arguments falls through
        // to cAIComponent at the end.
        if (Is(name, "CheckAttackFail") && in.Match(""))
            return ScriptPushResults(state, "i", AttackFailReaction());
        if (Is(name, "GoToPickSmartObject") && in.Match("off")) {
            cBaseScriptType* data = nullptr;
            float speed = 0.0f, option = 0.0f;
            if (in.ReadObject(&data) && in.ReadFloat(&speed) && in.ReadFloat(&option))
                GoToSmartData(data, speed, option == 1.0f);
            return 0;
        }
        if (Is(name, "OnSmartObjectPicked") && in.Match("")) {
            OnSmartObjectPicked();
            return 0;
        }
        if (Is(name, "CancelSmartObjectPick") && in.Match("")) {
            // Goes through ReleaseSmartData, not CancelSmartData, so the object is unpicked and
            // loses its owner as well.
            ReleaseSmartData();
            return 0;
        }
        if ((Is(name, "OnHitted") || Is(name, "OnBlocked")) && in.Match("sf")) {
            char action[128];
            float value = 0.0f;
            if (in.ReadString(action, sizeof(action)) && in.ReadFloat(&value)) {
                if (Is(name, "OnHitted"))
                    OnHitted(action, value);
                else
                    OnBlocked(action, value);
            }
            return 0;
        }
        if (Is(name, "IsInvulnerable") && in.Match(""))
            return ScriptPushResults(state, "b", int(IsInvulnerable()));
    }
    return cAIComponent::CallFunction(name, args, state);
}
