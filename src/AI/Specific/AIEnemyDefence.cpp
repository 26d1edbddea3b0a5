// The enemy base's answers to the player's attacks: the reaction to a coming
// hit, the block with its periodic resolution, dodges, hit and fall
// reactions, death, and the reaction to its own blocked attack.
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActChannelEvents.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps 15 bits of the random number, so both 0 and 1 can come out.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

// A variable that is missing or not a boolean reads as false.
bool GvarBool(const char* name) {
    if (const cBGvar* v = dynamic_cast<const cBGvar*>(FindGvar(name)))
        return v->GetValue();
    return false;
}

} // namespace

namespace {

// Block and relax actions can exist under a prefix that the character supplies; without a
// character the bare name is returned.
std::string Prefixed(const cWalkCharEntity* w, const char* name) {
    return std::string(w ? w->GetActionPrefix() : "") + name;
}

bool HasAction(const cWalkCharEntity* w, const char* name) {
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls && cls->FindAction(name);
}

bool PlayUnforced(cWalkCharEntity* w, const char* name) {
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(name, false, 1.0f);
}

void ResetChannel0Events(cWalkCharEntity* w) {
    ResetChannelEventCursor(w ? w->GetActCtrl() : nullptr, 0);
}

} // namespace

// The coming hit -------------------------------------------------------------------------

void cAIEnemy::OnPreHit(const char* attacker, float time, const V3D& point, int sized, int last) {
    cAICharSpec::OnPreHit(attacker, time, point, sized, last);
    ReactToPreHit(attacker, time, point, sized, last);
}

// A hit announced ahead of time passes through here twice: first with a positive time, which only
// stores it, then from UpdatePendingReaction with time 0, which picks block or dodge. The
// conditions are tested on both passes, and so is the chance: a ReactionAgainstHitProb of 0.5 lets
// about a quarter of such hits through, unless alwaysReact is set.
void cAIEnemy::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || lobotomized || IsBlocking() || IsDodging())
        return;
    // NaN fails every comparison, so a NaN time would slip past the time > 0 test and count as a
    // hit landing now, while positive infinity would store a reaction that never comes due.
    if (!std::isfinite(time) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
        DebugPrintf("WARNING : cAIEnemy::ReactToPreHit: %s refused a hit with a non-finite time or point\n",
                    EntityName());
        return;
    }
    if (!CanBlendIntoDefence()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t react on action %s!!\n", GetChannel0Action());
        return;
    }
    // One of these is enough to drop the hit; assigned smart data does so only while
    // reactWithSmartData is off.
    if (!TwoSecondsSinceStamp() || IsPlayerSyncing() || AIGvarInt("IsKestrelUsingStamina", 0) == 1 ||
        w->GetLife() <= 0 || !fairies.empty() || bIsCrazy || (GetAssignedSmartData() && !reactWithSmartData))
        return;
    if (HasEnemyParam("ReactionAgainstHitProb")) {
        const float u = RandRange(0.0f, 1.0f);
        if (u > GetEnemyParam("ReactionAgainstHitProb") && !alwaysReact) {
            DebugPrintfCh(DEBUG_CH_AI_TRACE, "Bad Luck!! (%.02f)\n", double(u));
            return;
        }
    }
    if (time > 0.0f) {
        // A hit in 0.8 with a lead time of 0.3 is answered after 0.5. If the hit is nearer than
        // the lead time the delay is negative, and the next UpdatePendingReaction acts on it.
        ScheduleReaction(attacker, time - reactionLeadTime, point, dodgeValue, extra);
        return;
    }
    // The attacker is kept by name and looked up only now, so one that can no longer be found
    // simply ends the reaction.
    cEntity* enemy = FindUsableEntity(attacker);
    if (!enemy)
        return;
    // Blocking is the default, and chance decides only for an enemy that has some dodge: by
    // BlockAgainstDodgeProb if it is set, else by a coin toss that also needs a block action.
    bool block = true;
    const bool canDodge = CanDodge(), canDodgeAttack = CanDodgeAttack();
    if (canDodge || canDodgeAttack) {
        if (HasEnemyParam("BlockAgainstDodgeProb"))
            block = GetEnemyParam("BlockAgainstDodgeProb") >= RandRange(0.0f, 1.0f);
        else
            block = (Rand() & 1) != 0 && CanBlock();
    }
    if (w->GetHitRecord().Unblockable == 1)
        block = false;
    // This comes after the Unblockable test and so overrides it: a hit with Unblockable 1 and
    // dodgeValue 0 still leads to a block, as the dodge branch below refuses a value of 0.
    if (dodgeValue == 0)
        block = true;
    V3D at;
    enemy->GetPosition(&at);
    const int sector = GetSectorOfPoint(at);
    if (block && CanBlock()) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Trying to block (from %s)\n", GetChannel0Action());
        StartBlock(sector, time);
        return;
    }
    // Also reached when block was chosen but the character has no block action.
    if ((canDodge || canDodgeAttack) && dodgeValue != 0) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Trying to dodge\n (from %s)\n", GetChannel0Action());
        if (canDodge && !canDodgeAttack)
            Dodge(sector, time, dodgeValue);
        else if (canDodgeAttack && !canDodge)
            DodgeAttack(sector, time, dodgeValue);
        else if (IsPlayerInAttackRange() && sector == AI_SECTOR_FRONT)
            DodgeAttack(sector, time, dodgeValue);
        else
            Dodge(sector, time, dodgeValue);
    }
}

// Holds one reaction at a time: a newer hit replaces the one still waiting. The name is copied
// into a fixed buffer, cut short if too long but still terminated, so the caller's string need not
// outlive the call.
void cAIEnemy::ScheduleReaction(const char* attacker, float delay, const V3D& point, int dodgeValue, int extra) {
    reactionPending = true;
    std::snprintf(reactionAttacker, sizeof(reactionAttacker), "%s", attacker ? attacker : "");
    reactionDueTime = GetWorldTime() + delay;
    reactionPoint = point;
    reactionDodgeable = dodgeValue;
    reactionExtra = extra;
}

void cAIEnemy::UpdatePendingReaction() {
    if (!reactionPending || GetWorldTime() < reactionDueTime)
        return;
    reactionPending = false;
    // The name goes into a local copy because the member buffer may be rewritten by
    // ScheduleReaction; the time of 0 below keeps the hit from being scheduled again.
    char attacker[sizeof(reactionAttacker)];
    std::memcpy(attacker, reactionAttacker, sizeof(attacker));
    ReactToPreHit(attacker, 0.0f, reactionPoint, reactionDodgeable, reactionExtra);
}

// What the entity can do -------------------------------------------------------------------

bool cAIEnemy::CanDodge() {
    const cWalkCharEntity* w = GetWalkChar();
    for (const char* a : {"DodgeRight", "DodgeLeft", "DodgeBack", "FleeDodgeBack", "FleeDodgeLeft", "FleeDodgeRight"})
        if (HasAction(w, a))
            return true;
    return false;
}

bool cAIEnemy::CanDodgeAttack() {
    const cWalkCharEntity* w = GetWalkChar();
    for (const char* a : {"DodgeUpAttack", "DodgeLeftAttack", "DodgeRightAttack"})
        if (HasAction(w, a))
            return true;
    return false;
}

bool cAIEnemy::CanBlock() {
    const cWalkCharEntity* w = GetWalkChar();
    return HasAction(w, "Block") || HasAction(w, Prefixed(w, "Block").c_str()) || HasAction(w, "BlockRelax");
}

bool cAIEnemy::CanBlockAttack() {
    const cWalkCharEntity* w = GetWalkChar();
    return HasAction(w, "BlockAttack") || HasAction(w, "AttackBlock");
}

// The block --------------------------------------------------------------------------------

bool cAIEnemy::StartBlock(int sector, float time) {
    (void)sector, (void)time;
    cWalkCharEntity* w = GetWalkChar();
    (void)CanBlock();
    (void)TiredReaction();
    // lastBlockChange is stamped when a resolution starts and again when it ends, so the pause
    // runs from the later of the two. With a minimum of 2 and a stamp at 10.0, a block is refused
    // up to and including 12.0.
    if (GetWorldTime() - lastBlockChange <= GetEnemyParam("MinTimeBetweenBlock")) {
        OnBlockRefused();
        return false;
    }
    PlayUnforced(w, Prefixed(w, "BlockInit").c_str());
    // Only an enemy with a block attack and a MaxTimeWithoutHit gets the timed resolution.
    if (CanBlockAttack() && HasEnemyParam("MaxTimeWithoutHit")) {
        cAICharSpec::OnHitted("", 0.0f);
        StartBlockResolution(0.25f);
    }
    // A blocking enemy gives up its place among the team's attackers.
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
    return true;
}

void cAIEnemy::StartBlockResolution(float delay) {
    (void)delay;
    // A non-null pointer means a resolution is running; a second request leaves its limits and its
    // start time alone.
    if (blockResolution)
        return;
    BlockTiming();
    blockResolution = new CSchedFunctor0<cAIEnemy>(this, &cAIEnemy::BlockResolution, "cAIEnemy::BlockResolution");
    // BlockResolution returns without ending anything while the block may go on, so it depends on
    // being called again at this interval.
    CSchedFunctorManager::GetInstance()->AddFunctor(blockResolution, 0.25f, true, false);
    lastBlockChange = GetWorldTime();
}

float cAIEnemy::BlockTiming() {
    maxTimeBlocking = GetEnemyParam("MaxTimeBlocking");
    maxTimeWithoutHit = GetEnemyParam("MaxTimeWithoutHit");
    if (HasEnemyParam("MinTimeWithoutHit")) {
        const float lo = GetEnemyParam("MinTimeWithoutHit");
        maxTimeWithoutHit = lo + Rand01() * (maxTimeWithoutHit - lo);
    }
    if (HasEnemyParam("MinTimeBlocking")) {
        const float lo = GetEnemyParam("MinTimeBlocking");
        maxTimeBlocking = lo + Rand01() * (maxTimeBlocking - lo);
    }
    DebugPrintfCh(DEBUG_CH_AI_TRACE, "Bnh: %f, B: %f\n", double(maxTimeWithoutHit), double(maxTimeBlocking));
    return maxTimeBlocking;
}

namespace {

// The running resolution ends with this call; the scheduler deletes its functor.
void EndResolution(cAIEnemy* enemy) {
    if (enemy->blockResolution)
        CSchedFunctorManager::GetInstance()->CancelFunctor(enemy->blockResolution);
    // StartBlockResolution refuses to start while this pointer is set, so it must be cleared along
    // with the cancel; the new stamp starts the pause before the next block.
    enemy->blockResolution = nullptr;
    enemy->lastBlockChange = GetWorldTime();
}

} // namespace

// Tests in a fixed order: the action has left the block, no hit came for too long, the block may
// still last, and at last the counterattack or dodge. Each way out except the plain wait goes
// through EndResolution.
void cAIEnemy::BlockResolution() {
    cWalkCharEntity* w = GetWalkChar();
    const char* a = GetChannel0Action();
    // When another action has taken over channel 0, the resolution stops without playing BlockEnd,
    // which would cut that action off.
    if (!EnemyNameIs(a, Prefixed(w, "BlockInit").c_str()) && !EnemyNameIs(a, Prefixed(w, "Block").c_str()) &&
        !EnemyNameIs(a, Prefixed(w, "BlockHit").c_str())) {
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited because action is different from block: '%s'\n", a);
        EndResolution(this);
        return;
    }
    cEntity* player = RulesPlayer();
    V3D here, there;
    GetAIPosition(&here, GetEntity());
    if (player)
        player->GetPosition(&there);
    const V3D d = there - here;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const float now = GetWorldTime();
    if (now - GetTimeOfLastHit() > maxTimeWithoutHit) {
        PlayAction(Prefixed(w, "BlockEnd").c_str());
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited because 'MaxTimeWithoutHit' has expired: '%f'\n",
                      double(maxTimeWithoutHit));
        EndResolution(this);
        return;
    }
    // lastBlockChange still holds the start of this block. With a limit of 2 and a start at 10.0,
    // the first call after 12.0 goes on to the counterattack or dodge.
    if (now - lastBlockChange <= maxTimeBlocking)
        return;
    const int sector = GetSectorOfPoint(there);
    cAITeamManager* teams = cAITeamManager::GetInstance();
    // d2 is a squared distance and blockAttackRange is compared with it directly, so a reach of
    // 200 takes a value of 40000. Without a team manager the team counts as not stopped.
    if (sector == AI_SECTOR_FRONT && d2 < blockAttackRange && !(teams && teams->IsStopped())) {
        BlockAttack();
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "BlockSlot exited with 'BlockAttack'\n");
    } else {
        ResetChannel0Events(w);
        Dodge(sector, 0.0f, 1);
        // Whether a dodge began is asked of IsDodging(), not taken from Dodge's return value; if
        // none did, BlockEnd brings the enemy out of the block.
        if (!IsDodging())
            PlayAction(Prefixed(w, "BlockEnd").c_str());
        DebugPrintfCh(DEBUG_CH_AI_TRACE, "Launching Dodge\n");
    }
    EndResolution(this);
}

bool cAIEnemy::BlockAttack() {
    cWalkCharEntity* w = GetWalkChar();
    ResetChannel0Events(w);
    return PlayAction(Prefixed(w, "BlockAttack").c_str());
}

// Dodges -----------------------------------------------------------------------------------

bool cAIEnemy::Dodge(int sector, float time, int dodgeValue) {
    (void)sector, (void)time, (void)dodgeValue;
    cWalkCharEntity* w = GetWalkChar();
    (void)CanDodge();
    const char* a = GetChannel0Action();
    if (EnemyNameIs(a, Prefixed(w, "Block").c_str()) || EnemyNameIs(a, Prefixed(w, "BlockInit").c_str())) {
        const std::string end = Prefixed(w, "BlockEnd");
        // Falls back to the prefixed Relax for a class without a BlockEnd, so the block is left
        // either way.
        PlayAction(HasAction(w, end.c_str()) ? end.c_str() : Prefixed(w, "Relax").c_str());
    }
    return false;
}

bool cAIEnemy::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    if (!CanDodgeAttack() || IsDodging())
        return false;
    // The side that comes back picks the action: back takes left or right at random, and a side
    // not listed here leaves action null, so the result is false.
    const int side = MoveForHitReaction(300.0f, sector, dodgeValue);
    const char* action = nullptr;
    if (side == AI_SIDE_RIGHT)
        action = "DodgeRightAttack";
    else if (side == AI_SIDE_LEFT)
        action = "DodgeLeftAttack";
    else if (side == AI_SIDE_BACK)
        action = (Rand() & 1) ? "DodgeLeftAttack" : "DodgeRightAttack";
    return action && PlayUnforced(GetWalkChar(), action);
}

// Damage and death -------------------------------------------------------------------------

void cAIEnemy::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || w->GetLife() <= 0)
        return;
    UpdateGauntletFlag();
    cEntity* enemy = FindUsableEntity(attacker);
    if (!enemy)
        return;
    CancelBlindnessOnHit();
    // Done before the TiredReaction test, so the attacker can become the target even if no
    // reaction is played. In cAIEnemyDLC this call runs the fairy rules.
    SetAttackTargetByName(attacker, true);
    if (!TiredReaction())
        return;
    cAICharSpec::OnDamage(damage, attacker);
    const int level = w->GetHitRecord().Reaction;
    // A falling character takes its reaction from the fall actions, which need no direction.
    if (w->IsFalling()) {
        FallReaction(level);
        return;
    }
    V3D at;
    enemy->GetPosition(&at);
    PlayHitReaction(GetSectorOfPoint(at), level);
}

bool cAIEnemy::PlayHitReaction(int direction, int strength) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || EnemyNameIs(GetChannel0Action(), "CrazyWalk"))
        return false;
    const char* anim = w->GetHitRecord().ReactionAnim.c_str();
    // The three general names only set the strength, so the direction still picks the variant.
    // Another name is played as it stands if the class has it; if not, the strength passed in is
    // used.
    if (anim && *anim) {
        if (EnemyNameIs(anim, "HitSoft"))
            strength = 1;
        else if (EnemyNameIs(anim, "HitMed"))
            strength = 2;
        else if (EnemyNameIs(anim, "HitHard"))
            strength = 3;
        else if (HasAction(w, anim))
            return PlayAction(anim);
    }
    if (strength == -1)
        return false;
    // Strength 4 plays as hard, while 5 leaves the table for HitUp.
    if (strength == 4)
        strength = 3;
    // Relax is played before the range test below, so a strength of 0 returns false but has still
    // put the character into Relax.
    PlayAction("Relax");
    if (strength == 5)
        return DoRandomActionVariant("HitUp");
    // Rows go by direction (front, back, left, right), columns by strength less one: direction 2
    // with strength 3 gives HitHardLeft.
    static const char* const names[4][3] = {{"HitSoftFront", "HitMedFront", "HitHardFront"},
                                            {"HitSoftBack", "HitMedBack", "HitHardBack"},
                                            {"HitSoftLeft", "HitMedLeft", "HitHardLeft"},
                                            {"HitSoftRight", "HitMedRight", "HitHardRight"}};
    if (direction < 0 || direction > 3 || strength < 1 || strength > 3)
        return false;
    return DoRandomActionVariant(names[direction][strength - 1]);
}

bool cAIEnemy::FallReaction(int kind) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return false;
    // Unlike in PlayHitReaction, the recorded name has no special cases: if the class has the
    // action it is played, else kind decides, and a kind outside 1 to 5 gives false.
    const char* anim = w->GetHitRecord().ReactionAnim.c_str();
    if (anim && *anim && HasAction(w, anim))
        return PlayAction(anim);
    if (kind >= 1 && kind <= 3)
        return DoRandomActionVariant("HitFall");
    if (kind == 4)
        return DoRandomActionVariant("HitFallDown");
    if (kind == 5)
        return DoRandomActionVariant("HitUp");
    return false;
}

void cAIEnemy::Die(const char* killer, const char* deathAction) {
    // Fairies and the place as a candidate are given up first, so this happens even when the death
    // action is skipped.
    ReleaseAllFairies();
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveCandidate(this);
    canJoinAttacks = false;
    cWalkCharEntity* w = GetWalkChar();
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // The death action is left out when there is no controller, when the action on channel 0 or
    // its track asks for that, or, just below, when the killer cannot be found. The base OnDeath
    // at the end runs in each case.
    bool skip = !ctrl || (ch && ch->action && ch->action->IgnoreDeathAnim) ||
                ctrl->GetTrackInfoAt(0, "IgnoreDeathAnim", -1.0f) != nullptr;
    cWorld* world = GetWorld();
    cEntity* k = world && killer && *killer ? world->FindEntity(killer) : nullptr;
    if (!k)
        skip = true;
    if (!skip && w) {
        const cActClass* cls = w->GetActClass();
        const cActionMove* death = cls && deathAction ? cls->FindAction(deathAction) : nullptr;
        if (death)
            w->SetGhostTime(death->AnmTotalTime);
        // The mounted entity keeps its angles; others turn only if FacesKillerOnDeath() agrees.
        if (FacesKillerOnDeath() && cAIStatisticsManager::GetInstance()->GetMountedEntity() != w) {
            V3D here, there;
            w->GetPosition(&here);
            k->GetPosition(&there);
            // Turns the angle measured from +x into a heading that faces (-sin yaw, 0, -cos yaw);
            // 1.57 is about a quarter turn. A killer straight along +x gives atan2 = 0 and yaw =
            // -1.57, which faces +x.
            const float yaw = -std::atan2(there.z - here.z, there.x - here.x) - 1.57f;
            w->SetAngles(V3D(0.0f, yaw, 0.0f));
        }
        // A hit with reaction 5 puts HitUp in place of the given death action, if the class has
        // it.
        if (w->GetHitRecord().Reaction == 5 && HasAction(w, "HitUp"))
            PlayAction("HitUp");
        else if (deathAction)
            PlayAction(deathAction);
    }
    cAICharSpec::OnDeath(killer);
}

// The enemy's own attack blocked -------------------------------------------------------------

int cAIEnemy::AttackFailReaction() {
    const cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // With the default threshold of 0.3, a blockTime of 0.2 without rapidBlock is synchronised,
    // while 0.35 gives the soft failure and 1. ForceSyncBlock overrides both tests.
    const bool synchronised =
        (stats->blockTime < AIGvarFloat("SyncBlockThreshold", 0.3f) && !stats->rapidBlock) || GvarBool("ForceSyncBlock");
    if (!synchronised) {
        PlayAction("AttackFailSoft");
        return 1;
    }
    PlayAction("AttackFail");
    if (AIGvarInt("ScorerLightPowerUse", -1) == 1) {
        cPy_Function usable;
        int answer = 0;
        // If the script function cannot be set, answer stays 0 and nobody is blinded.
        if (usable.SetFunc(AIGvarText("IsActionCurrentlyUsabe", "TravelBook.PyIsActionCurrentlyUsabe"))) {
            usable.PushString("LightFlash");
            answer = usable.Call(true);
        }
        cEntity* player = RulesPlayer();
        cWorld* world = GetWorld();
        if (answer == 1 && player && world) {
            V3D at;
            player->GetPosition(&at);
            // The sphere is centred on the player, not on this enemy, so other entities near the
            // player can be reached too.
            world->CallForEntitiesInSphere(0x10, at, AIGvarFloat("KestrelBlindDistance", 500.0f),
                                           BlindEntityByBlockFunc(), true, 0);
        }
    }
    // 2 stands for the full failure, whether or not the light was used.
    return 2;
}
