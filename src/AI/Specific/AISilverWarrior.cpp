/*
 * Drives a boss whose fight runs in waves numbered by iWave, together with the chase it uses
 * between attacks. Attacks are made in two steps: EvaluateAttackChoice decides whether one is
 * wanted and sets decisionPending and playerNotCovering, then ChooseNextAction picks an action and
 * WriteChoice stores it in the chase-and-act state. An action name of a single space means that
 * nothing is chosen. Control also crosses to the level script, which can write iWave and calls
 * back through CallFunction, while this code calls it for wave starts, magic effects and chain
 * damage. Magic changes and special attacks are paced by time stamps that the statistics manager
 * keeps under fixed names.
 */
#include "AI/Specific/AISilverWarrior.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Specific/AICreature.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The box a walking character's action class gives it (its selection box's
// half sizes, else its radius on every axis).
V3D BodyHalfSizes(const cWalkCharEntity* w) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    if (!cls)
        return V3D(60.0f, 60.0f, 60.0f);
    const V3D& box = cls->SelectionBox;
    // The box counts only if all three sides are positive. A box of 40, 0, 30 is dropped whole and
    // the radius is used on each axis.
    if (box.x > 0.0f && box.y > 0.0f && box.z > 0.0f)
        return box;
    return V3D(cls->Radius, cls->Radius, cls->Radius);
}

// Tests the body box around the entity's position against the triangle. Anything that isn't a
// walking character, null included, never touches.
bool ChainTouches(cEntity* e, const V3D triangle[3]) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    return w && TriangleBoxOverlap(EnemyEntityPosition(w), BodyHalfSizes(w), triangle);
}

// The list behind IsAttacking. An attack action missing from it counts as idle, so TryDodgeBreaker
// and EvaluateAttackChoice could start something over it.
const char* const kAttacks[] = {"Attack",      "ComboA",      "ComboAA",     "ComboAAA",        "ComboD",
                                "ComboDD",     "ComboDDD",    "BlockBreaker", "DodgeBreaker",   "AttackEagle",
                                "AttackHorse", "DodgeLeftAttack", "DodgeRightAttack", "DodgeUpAttack", "BlockAttack"};

// The percentage comes first: Share(60, 500) is 300 life points.
float Share(float percent, float life) { return life * percent / 100.0f; }

void CallWithTwoNames(const char* function, const char* first, const char* second) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushString(first);
    f.PushString(second);
    f.Call(false);
}

} // namespace

// Finds characters touched by the chain near the centre. The grid query spans 400 units each way
// on each axis, so a centre at x = 1000 searches from 600 to 1400, and the exact triangle test
// follows. Hits are appended to the list, which isn't cleared first.
void SilverWarriorChainHits(cEntity* self, const V3D& centre, const V3D triangle[3], std::vector<cEntity*>* out) {
    cWorld* world = GetWorld();
    if (!world || !out)
        return;
    cCollisionGrid& grid = world->GetCollisionGrid();
    const V3D half(400.0f, 400.0f, 400.0f);
    cEntity* last = nullptr;
    for (cEntity* e = grid.BeginQuery(centre - half, centre + half); e; e = grid.NextQueryEntity()) {
        if (e == self || !e->IsTypeHash(EntityType::WalkChar))
            continue;
        // A character the grid hands out again right after itself is hit once.
        if (ChainTouches(e, triangle) && e != last) {
            out->push_back(e);
            last = e;
        }
    }
}

// Does the same test over the world's whole list of walking characters, so distance from the
// warrior sets no limit. It costs one triangle test per character.
void SilverWarriorChainHitsAll(cEntity* self, const V3D triangle[3], std::vector<cEntity*>* out) {
    cWorld* world = GetWorld();
    if (!world || !out)
        return;
    for (cEntity* e = world->GetFirstWalkCharEntity(); e; e = static_cast<cWalkCharEntity*>(e)->GetNextWalkCharEntity())
        if (e != self && ChainTouches(e, triangle))
            out->push_back(e);
}

cAISilverWarrior::cAISilverWarrior(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    counterAction = "BlockBreaker";
    // The single space is the "no action" mark that EvaluateAttackChoice compares against. An
    // empty string would not match it and would block new choices.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
    SetBossName(EntityName());
}

cAISilverWarrior::~cAISilverWarrior() { EnemyRemoveScheduledCalls(this); }

// Returns false without a walking character or an action controller, so callers needn't test for
// either. The forced flag is passed on to the controller: counters and the dodge breaker set it,
// dodges don't.
bool cAISilverWarrior::PlayAt(const char* name, bool forced) {
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(name, forced, 1.0f);
}

// Script members and methods --------------------------------------------------------------------------

bool cAISilverWarrior::AccessBool(const char* name, bool* value, bool set) {
    // Names without the leading b are turned down here and never reach the base class.
    if (!name || name[0] != 'b')
        return false;
    if (!value || !EnemyNameIs(name, "bEnableChainCollision"))
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        bEnableChainCollision = *value;
    else
        *value = bEnableChainCollision;
    return true;
}

bool cAISilverWarrior::AccessInt(const char* name, int* value, bool set) {
    // Writing the wave only stores the number. Life, magic and invulnerability stay as they are
    // until other code reads the new wave.
    if (value && EnemyNameIs(name, "iWave")) {
        if (set)
            iWave = *value;
        else
            *value = iWave;
        return true;
    }
    // Readable but not writable here: a write falls through to the base class. SetMagic therefore
    // keeps the value, its time stamp and its effect in step.
    if (value && !set && EnemyNameIs(name, "iCurrentMagic")) {
        *value = iCurrentMagic;
        return true;
    }
    return cAIEnemy::AccessInt(name, value, set);
}

int cAISilverWarrior::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!EnemyNameIsOneOf(name, {"OnAfterBlock", "RecoverFromCatch", "OnCrazyEnd", "CreateHitWindow", "OnAttackFail",
                                 "ThrowBoomerang", "BoomerangReturn"}))
        return cAIEnemy::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    // These functions take no arguments. A call that brings some is handed to the base class,
    // which may know the same name with another signature.
    if (!in.Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnAfterBlock")) {
        OnAfterBlock();
    } else if (EnemyNameIs(name, "RecoverFromCatch")) {
        // Undoes the protected phase that OnDamage starts: the special state ends and both the
        // boss and the character invulnerability are lifted. Life is then topped up for the
        // current wave before the warrior returns to its relaxed loop.
        SetSpecialState(false, 0);
        SetEnable(true);
        SetBossInvulnerable(0);
        if (cWalkCharEntity* w = GetWalkChar())
            w->SetInvulnerable(false);
        RestoreLife();
        if (cWalkCharEntity* w = GetWalkChar())
            w->ValidateDefLoop("Relax");
    } else if (EnemyNameIs(name, "OnCrazyEnd")) {
        SetBossInvulnerable(0);
        // Outside waves 1 to 3 the character's own invulnerability is left as it stands, and
        // RestoreLife does nothing either.
        if (iWave >= 1 && iWave <= 3)
            if (cWalkCharEntity* w = GetWalkChar())
                w->SetInvulnerable(false);
        RestoreLife();
    } else if (EnemyNameIs(name, "CreateHitWindow")) {
        hitPauseStamp = GetWorldTime();
    } else if (EnemyNameIs(name, "OnAttackFail")) {
        // Blanks the stored action after a failed attack, so that EvaluateAttackChoice is free to
        // ask for another.
        GetDoActionParams()->action = " ";
    }
    return 0;
}

void cAISilverWarrior::OnAfterBlock() {
    cEntity* player = GetPlayerEntity();
    cEntity* me = GetEntity();
    if (!player || !me)
        return;
    // Distances are compared squared to spare a square root: 160000 is 400 units and 640000 is
    // 800. At 300 units the warrior counters, at 500 it dodges, and from 800 on it does nothing.
    const float d2 = EnemyDistanceSq(player, me);
    if (d2 < 160000.0f) {
        PlayAt(counterAction.c_str(), true);
    } else if (d2 < 640000.0f) {
        auto* pw = dynamic_cast<cWalkCharEntity*>(player);
        Dodge(GetSectorOfPoint(EnemyEntityPosition(player)), 0.0f, pw ? pw->GetHitRecord().Dodgeable : 0);
    }
}

// Activation and chase --------------------------------------------------------------------------------------

bool cAISilverWarrior::OnActivate() {
    if (!cAIChar::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    EnemyCallScript("SilverWarrior.StartWave1", EntityName());
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

// Enters the chase with a fresh random distance and magic 0. It fails if the base class refuses or
// there is no target, in which case the magic is left alone.
bool cAISilverWarrior::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    SetMagic(0);
    // The mask keeps 15 bits, so r runs from 0 to 1 inclusive and the distance below from 1500 to
    // 1900. A draw of 16384 gives about 1700.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, 400.0f, 1500.0f + r * 400.0f, 1.0f, 5.0f, true);
    return EnterRequestedState(cAICharStChaseSilverWarrior::kDesc, &p);
}

// The order matters: the chase-and-act state is started only once the base class has granted the
// turn.
bool cAISilverWarrior::BeginAttackTurn() { return cAIEnemy::BeginAttackTurn() && StartChaseDoAction(); }

cAIComponent* cAISilverWarrior::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc && parameters && cAICharStChaseSilverWarrior::IsClassDesc(*desc))
        return new cAICharStChaseSilverWarrior(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

cEntity* cAISilverWarrior::GetAttackTarget(void* parameters) {
    cEntity* target = cAIEnemy::GetAttackTarget(parameters);
    // The parameters are touched only when the base class found a target. They must then really be
    // an sEnemyDoActionParams, since the cast isn't checked.
    if (target)
        static_cast<sEnemyDoActionParams*>(parameters)->value2 = 5.0f;
    return target;
}

bool cAISilverWarrior::CanEngage() { return !IsBlocking() && !IsDodging() && cAIEnemy::CanEngage(); }

bool cAISilverWarrior::IsAttacking() {
    const char* a = GetChannel0Action();
    for (const char* name : kAttacks)
        if (EnemyNameIs(a, name))
            return true;
    return false;
}

void cAISilverWarrior::DebugDraw() {
    cAIEnemy::DebugDraw();
    if (cEntity* e = GetEntity()) {
        V3D p = EnemyEntityPosition(e);
        p.y += 90.0f;
        TextPrintf3D(p, "%.2f", double(cAIStatisticsManager::GetInstance()->GetRecentDodgeRatio(4)));
    }
}

// Waves ---------------------------------------------------------------------------------------------------------

void cAISilverWarrior::OnDamage(int damage, const char* attacker) {
    cWorld* world = GetWorld();
    cWalkCharEntity* w = GetWalkChar();
    // Damage without a named attacker that still exists in the world is ignored altogether, and
    // the base class doesn't hear of it.
    if (!world || !w || !attacker || !world->FindEntity(attacker))
        return;
    const cActClass* cls = w->GetActClass();
    const float full = cls ? float(cls->Life) : 100.0f;
    const float life = float(w->GetLife());
    if (iWave == 1 || iWave == 2) {
        const float limit = Share(GetEnemyParam(iWave == 1 ? "Wave1To2ThresholdPercent" : "Wave2To3ThresholdPercent"), full);
        // The wave holds while life is at or above the limit. With 1000 full life and a threshold
        // of 60, the limit is 600: life 600 passes as normal damage, 599 starts the protected
        // phase.
        if (!(limit > life)) {
            cAIEnemy::OnDamage(damage, attacker);
            return;
        }
        // Life that fell past the limit is lifted back to it, so one heavy hit can't skip a wave:
        // 450 becomes 600 in the example above. A "Crystal" hit keeps the life it left.
        if (!EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal"))
            w->SetLife(std::max(w->GetLife(), int(limit)));
        StartSpecialStateFor(10.0f, 0);
        SetBossInvulnerable(1);
        cAIEnemy::OnDamage(damage, attacker);
        // Raised after the base class has handled the hit, so that handling still sees the
        // character's earlier state. iWave isn't advanced here, which lets RestoreLife still pick
        // the share for the wave that is ending.
        w->SetInvulnerable(true);
        return;
    }
    if (iWave == 3) {
        const float limit = Share(GetEnemyParam("Wave3To4ThresholdPercent"), full);
        if (limit > life) {
            w->SetLife(std::max(w->GetLife(), int(limit)));
            // Wave 4 starts at once, without a protected phase. The number is set before the
            // script runs so that the script sees the new wave, and the base class is not told of
            // this hit.
            iWave = 4;
            EnemyCallScript("SilverWarrior.StartWave4", EntityName());
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

// Raises life to the share set for the current wave and never lowers it: with a share of 80
// percent of 1000, life 600 becomes 800 and 900 stays. Other waves are left untouched, which also
// keeps the table index within 0 to 2.
void cAISilverWarrior::RestoreLife() {
    static const char* const kRestore[] = {"Wave1To2RestorePercent", "Wave2To3RestorePercent",
                                           "Wave3To4RestorePercent"};
    if (iWave < 1 || iWave > 3)
        return;
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Invulnerability is lifted just for the life change and then put back as it was, so callers
    // may run this in either state.
    const bool kept = w->IsInvulnerable();
    w->SetInvulnerable(false);
    w->SetLife(std::max(w->GetLife(), EnemyLifePercent(w, GetEnemyParam(kRestore[iWave - 1]))));
    w->SetInvulnerable(kept);
}

// Magic ----------------------------------------------------------------------------------------------------------

void cAISilverWarrior::SetMagic(int magic) {
    // Asking for the magic already in use does nothing: no effect is played and the time stamp
    // isn't renewed, so the minimum time between switches isn't stretched.
    if (magic == iCurrentMagic)
        return;
    iCurrentMagic = magic;
    cAIStatisticsManager::GetInstance()->SetTimeStamp("SilverWarriorLastMagicChange");
    EnemyCallScript("SilverWarrior.MagicChangeFX", EntityName(), magic);
}

void cAISilverWarrior::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    if (!TwoSecondsSinceStamp()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "OnBeforeHitEvent\n");
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t react While a Hit Window is active!!\n");
        return;
    }
    if (bIsCrazy) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "OnBeforeHitEvent\n");
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Canceling OnBeforeHit with other conds\n");
        return;
    }
    const bool light = AIGvarInt("ScorerLightPowerUse", 0) == 1;
    const bool dark = AIGvarInt("ScorerDarkPowerUse", 0) == 1;
    const float since =
        GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp("SilverWarriorLastMagicChange");
    if (((light && iCurrentMagic != 1) || (dark && iCurrentMagic != 2)) &&
        since > GetEnemyParam("MinTimeBetweenSwitches")) {
        // Light goes first when both powers are in use. With magic 1 active and both on, dark lets
        // the outer test pass, but SetMagic(1) changes nothing. The answer to light needs wave 2
        // or later, the answer to dark exactly wave 3.
        if (light) {
            if (iWave >= 2)
                SetMagic(1);
        } else if (dark && iWave == 3) {
            SetMagic(2);
        }
    }
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

// Dodges ---------------------------------------------------------------------------------------------------------

bool cAISilverWarrior::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge already under way is neither restarted nor replaced. DodgeAttack has the same test,
    // so the two can't interrupt each other.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "DodgeUpAttack",
                                               "DodgeLeftAttack", "DodgeRightAttack"}))
        return false;
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    // MoveForHitReaction picks the side. A result other than right, left or back leaves no name,
    // and the method reports that no dodge was made.
    const char* name = side == AI_SIDE_RIGHT ? "DodgeRight"
                       : side == AI_SIDE_LEFT ? "DodgeLeft"
                       : side == AI_SIDE_BACK ? "DodgeBack"
                                              : nullptr;
    return name && PlayAt(name, false);
}

// Works as Dodge does but plays the attacking version of the move; backwards that is
// "DodgeUpAttack".
bool cAISilverWarrior::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "DodgeUpAttack",
                                               "DodgeLeftAttack", "DodgeRightAttack"}))
        return false;
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    const char* name = side == AI_SIDE_RIGHT ? "DodgeRightAttack"
                       : side == AI_SIDE_LEFT ? "DodgeLeftAttack"
                       : side == AI_SIDE_BACK ? "DodgeUpAttack"
                                              : nullptr;
    return name && PlayAt(name, false);
}

// The attack choice ------------------------------------------------------------------------------------------------

bool cAISilverWarrior::TryDodgeBreaker() {
    cEntity* player = GetPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    // Time is added only when this method is called, that is, while EvaluateAttackChoice runs in
    // attack mode, so the 4 needed below is not plain world time.
    dodgeBreakerTimer += GetStep();
    if (!player || !w)
        return false;
    const bool due = EnemyDistanceSq(player, w) >= 160000.0f && CanEngage() && !IsAttacking() && !IsBlocking() &&
                     cAIStatisticsManager::GetInstance()->GetRecentDodgeRatio(10) > 0.1f &&
                     dodgeBreakerTimer > 4.0f && !EnemyNameIs(GetChannel0Action(), "DodgeBreaker");
    if (!due)
        return false;
    // Reset before the path is checked. If the way turns out to be blocked, the next try still has
    // to wait the full time.
    dodgeBreakerTimer = 0.0f;
    const V3D me = EnemyEntityPosition(w), them = EnemyEntityPosition(player);
    V3D d = them - me;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Guards the division by the length. From here on the method returns true even when no move is
    // made, and the caller then skips its normal choice for this pass.
    if (!(length > 0.0f))
        return true;
    d = V3D(d.x / length, d.y / length, d.z / length);
    // Stops short of the player by one and a half times both sizes. At 600 units, with sizes 50
    // and 40, the warrior travels 600 - 75 - 60 = 465.
    const float reach = length - 1.5f * w->GetRadius() - 1.5f * AIEntitySize(player);
    const V3D aim(me.x + d.x * reach, me.y + d.y * reach, me.z + d.z * reach);
    V3D floor;
    if (!AIProbeFloorForEntity(w, aim, &floor, 0.0f, 5000.0f))
        return true;
    // The landing point must be reachable on foot in a straight line, because the timed move below
    // heads directly for it.
    if (!CNodesWorld2D::CanWalkBetween(me, floor, CreatureWalkTest(w), nullptr))
        return true;
    PlayAt("DodgeBreaker", true);
    w->StartTimedMove(0, 0.25f, floor);
    return true;
}

void cAISilverWarrior::EvaluateAttackChoice() {
    decisionPending = false;
    if (!attackMode)
        return;
    if (TryDodgeBreaker())
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // With the line to the target blocked, the stored action is dropped and a new choice may be
    // made.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    const char* running = GetChannel0Action();
    if (IsAttacking() || EnemyNameIs(running, counterAction.c_str()))
        return;
    decisionPending = true;
    // Picks the branch ChooseNextAction takes: a block time above 0.5 sends it to the attacks
    // against cover.
    playerNotCovering = cAIStatisticsManager::GetInstance()->blockTime <= 0.5f;
}

// Has a side effect: a true answer also stamps the special attack as used. Ask once per choice and
// act on the answer, or the attack is lost until the minimum time has passed again.
bool cAISilverWarrior::IsSpecialAttackReady() {
    if (IsBlocking() || IsDodging() || iWave != 3)
        return false;
    cEntity* player = GetPlayerEntity();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    if (!player || !GetEntity() || !(EnemyDistanceSq(player, GetEntity()) > 250000.0f) ||
        !(GetWorldTime() - stats->GetTimeStamp("SilverWarriorLastMagicAttack") >
          GetEnemyParam("MinTimeBetweenSpecialAttack")))
        return false;
    stats->SetTimeStamp("SilverWarriorLastMagicAttack");
    return true;
}

// Copies the state's current record, changes it and applies it back, so fields the attack row
// doesn't set keep their values. A null action applies the record unchanged.
void cAISilverWarrior::WriteChoice(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    if (action) {
        sEnemyAttackRow r;
        r.action = action;
        r.minimum = minimum;
        r.maximum = maximum;
        r.setVertical = false;
        r.setApproach = false;
        EnemyAttackRow(&record, r);
    }
    EnemyApplyRecord(this, state, record);
}

void cAISilverWarrior::ChooseNextAction() {
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // Runs after the attack was chosen. In wave 2 magic 1 comes up two times in three, in waves 3
    // and 4 magic 1 and 2 are equally likely. Drawing the current magic leaves the stamp old, so
    // the next choice draws again.
    if (GetWorldTime() - stats->GetTimeStamp("SilverWarriorLastMagicChange") > GetEnemyParam("MinTimeBetweenSwitches")) {
        if (iWave == 1)
            SetMagic(0);
        else if (iWave == 2)
            SetMagic(Rand() % 3 != 0 ? 1 : 0);
        else if (iWave == 3 || iWave == 4)
            SetMagic(Rand() % 2 != 0 ? 1 : 2);
    }
}

void cAISilverWarrior::ChooseAttack() {
    if (!EnemyChaseDoAction(this))
        return;
    if (IsSpecialAttackReady()) {
        if (specialToggle == 0 || specialToggle == 1) {
            WriteChoice(specialToggle == 0 ? "AttackEagle" : "AttackHorse", 500.0f, 5000.0f);
            // Flips between 0 and 1, so the two special attacks take turns.
            // ChooseAttackAgainstCover shares the toggle, and the alternation carries over between
            // the two methods.
            specialToggle = 1 - specialToggle;
        } else {
            WriteChoice(nullptr, 0.0f, 0.0f);
        }
        return;
    }
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The parameter is a percentage and the statistic a fraction: a setting of 30 makes the
    // counter the answer once the recent ratio exceeds 0.3.
    if (GetEnemyParam("PlayerJumpRatioToAttack") * 0.01f < stats->GetRecentRatio(GetEnemyParam("CheckPlayerJumpTime"))) {
        WriteChoice(counterAction.c_str(), 0.0f, 200.0f);
        return;
    }
    if (GetWorldTime() - stats->GetTimeStamp("PlayerAttackedBySilverWarrior") > 20.0f) {
        WriteChoice("BlockBreaker", 0.0f, 400.0f);
        // Stamped when the block breaker is chosen, whether or not it lands, so this branch isn't
        // taken again for another 20 seconds.
        stats->SetTimeStamp("PlayerAttackedBySilverWarrior");
        return;
    }
    switch (RandomNoRepeat(0, 3, EnemyBehaviourKey(this))) {
    case 0: WriteChoice("ComboA", 0.0f, 500.0f); break;
    case 1: WriteChoice("ComboD", 0.0f, 600.0f); break;
    default: WriteChoice("Attack", 0.0f, 200.0f); break;
    }
}

// Used against a player who keeps blocking. A ready special attack still goes first; otherwise the
// answer is the block breaker, with no jump test or random combo.
void cAISilverWarrior::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    if (IsSpecialAttackReady()) {
        if (specialToggle == 0 || specialToggle == 1) {
            WriteChoice(specialToggle == 0 ? "AttackEagle" : "AttackHorse", 500.0f, 5000.0f);
            specialToggle = 1 - specialToggle;
        } else {
            WriteChoice(nullptr, 0.0f, 0.0f);
        }
        return;
    }
    RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    WriteChoice("BlockBreaker", 0.0f, 400.0f);
}

// The chain --------------------------------------------------------------------------------------------------------

bool cAISilverWarrior::Think(float step) {
    if (bEnableChainCollision)
        TestChain();
    return cAIEnemy::Think(step);
}

// Sweeps the chain between two calls: hand, tip and the previous tip form a triangle, so a fast
// swing can't jump over a thin target. If either node is missing, nothing is tested and the old
// tip is kept.
void cAISilverWarrior::TestChain() {
    cWalkCharEntity* w = GetWalkChar();
    V3D hand, tip;
    if (!w || !w->GetNodeWorldPosition(kHandNode, &hand) || !w->GetNodeWorldPosition(kTipNode, &tip))
        return;
    const V3D triangle[3] = {hand, tip, lastChainTip};
    std::vector<cEntity*> hits;
    // Hits are collected first and the script is called afterwards, so the grid query is over
    // before the script can move or remove anyone.
    SilverWarriorChainHits(w, EnemyEntityPosition(w), triangle, &hits);
    for (cEntity* e : hits)
        CallWithTwoNames("SilverWarrior.PerformDamage", EntityName(), e->GetName());
    lastChainTip = tip;
}

// The chase step ---------------------------------------------------------------------------------------------------

bool cAICharStChaseSilverWarrior::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    redrawTimer += ai ? ai->GetStep() : 0.0f;
    if (redrawTimer > redrawPeriod) {
        redrawTimer = 0.0f;
        // One draw in four means standing still; the others ask for a side that is free.
        strafeMode = Rand() % 4 == 0 ? AI_SIDE_NONE : EnemyFreeStrafeSide(ai, strafeMode);
    }
    if (strafeMode == AI_SIDE_RIGHT || strafeMode == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeMode, 200.0f))
            return true;
        strafeMode = AI_SIDE_NONE;
        // When the way is barred, the timer starts part way instead of at zero. With a period of
        // 4, the next draw comes after 3 to 3.5 rather than 4.
        redrawTimer = RandRange(0.5f, 1.0f);
    }
    if (strafeMode != AI_SIDE_NONE)
        return true;
    // Reached only when no strafe is wanted. The strength left from an earlier strafe is cleared,
    // or the warrior would keep moving.
    if (sWalkCharControl* control = GetControl())
        control->Str = 0.0f;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    // Tossed again on each step until the pose runs, so the idle pose begins after a short,
    // varying delay.
    if (w && w->GetActCtrl() && !EnemyNameIs(EnemyChannel0(w), "RelaxCombat") && Rand() % 2 == 0)
        EnemyPlayIdlePose(this, "RelaxCombat");
    return true;
}
