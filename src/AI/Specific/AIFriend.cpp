/*
 * Drives a friend from Think: it picks or keeps a target, enters or leaves engagement depending on
 * readiness, and then, while engaged, lets UpdateEngaged raise attackRequested, which ChooseAttack
 * answers. The base supplies this loop with mostly empty hooks, and the villager fills them by
 * swapping chase and do-action states on the state controller. The do-action parameters are one
 * owned block that the methods edit and then push into the running state, with the action " "
 * meaning that no attack is chosen. OnAfterAttack closes the cycle by blanking that action and
 * setting the wait that makes the friend unready. SetTarget also keeps a count on living enemies
 * of how many friends attack them.
 */
#include "AI/Specific/AIFriend.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Keeps the low 15 bits, so both ends can come up: a draw of 0 gives 0.0 and a draw of 32767 gives
// exactly 1.0.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

cWithLifeEntity* Living(cEntity* e) { return dynamic_cast<cWithLifeEntity*>(e); }

cAIEnemy* EnemyAI(cEntity* e) { return e ? dynamic_cast<cAIEnemy*>(e->GetAIChar()) : nullptr; }

// Gives "" instead of null for an entity without life or class name, so callers can compare the
// result directly.
const char* ActClassOf(cEntity* e) {
    const cWithLifeEntity* w = Living(e);
    const char* cls = w ? w->GetActClassName() : nullptr;
    return cls ? cls : "";
}

// Both entities must be non-null; BestEnemy checks them before it calls this.
float Distance(const cEntity* a, const cEntity* b) {
    V3D pa, pb;
    a->GetPosition(&pa);
    b->GetPosition(&pb);
    return (pa - pb).Length();
}

// The movement speed of a state and of every movement state under it.
void SetMoveSpeed(cAIComponent* state, float speed) {
    if (!state)
        return;
    if (auto* mov = dynamic_cast<cAICharStMov*>(state))
        mov->m_moveSpeed = speed;
    // Goes down only through children that answer to "MOV STATE"; a child of another kind is
    // skipped together with everything below it.
    for (cAIComponent* c = state->GetFirstSubComponent(); c; c = state->GetNextSubComponent()) {
        const char* desc = "MOV STATE";
        if (c->IsThisYourDesc(&desc))
            SetMoveSpeed(c, speed);
    }
}

} // namespace

// cAIFriend ---------------------------------------------------------------------------------------

cAIFriend::cAIFriend(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName), m_doAction(new stChaseDoActionParams) {
    m_doAction->Set(entity, 0.0f, 1000000.0f, 0.0f, 1000000.0f, 1.0f, 3.0f, "", false, 0.19634954f, 3, "", true,
                    0.0f, 0.0f);
    // These four replace the wide distances passed to Set just above, so a new friend starts with
    // 0 to 200 until an attack choice narrows them.
    m_doAction->fActMinDist = 0.0f;
    m_doAction->fActMaxDist = 200.0f;
    m_doAction->fMinDist = 0.0f;
    m_doAction->fMaxDist = 200.0f;
    // A single space, not an empty string, marks "no attack chosen"; the villager's UpdateEngaged
    // compares with exactly this text before it asks for an attack.
    m_doAction->sAction = " ";
    if (cWithLifeEntity* w = Living(entity))
        w->GetArrowIndicator().TgType = 2;
    if (entity)
        entity->SetGroupIndex(2);
}

cAIFriend::~cAIFriend() {
    delete m_doAction;
    Unregister();
}

// Reached from both OnDeath and the destructor, so a friend that died asks for its removal twice.
void cAIFriend::Unregister() {
    if (cAIKestrel* record = PlayerAIRecord())
        record->RemoveFriend(this);
}

cEntity* cAIFriend::GetTarget() const { return static_cast<cEntity*>(m_target.Get()); }

bool cAIFriend::OnActivate() {
    if (cAIKestrel* record = PlayerAIRecord())
        record->AddFriend(this);
    return cAICharSpec::OnActivate();
}

// Passing null releases the target. Choosing the same living enemy again lowers and raises its
// count, leaving it unchanged, but still restarts timeWithTarget.
void cAIFriend::SetTarget(cEntity* entity) {
    timeWithTarget = 0.0f;
    // The old target has to be read before m_target is overwritten, or its count could not be
    // given back. The count is touched only while that enemy lives and never drops below zero
    // here.
    cEntity* old = GetTarget();
    if (cAIEnemy* ai = AIEntityLife(old) > 0 ? EnemyAI(old) : nullptr)
        if (ai->friendAttackers > 0)
            --ai->friendAttackers;
    m_target = entity;
    if (cAIEnemy* ai = AIEntityLife(entity) > 0 ? EnemyAI(entity) : nullptr)
        ++ai->friendAttackers;
}

// Clears the target before leaving the engagement, because Disengage reads GetTarget: the villager
// then falls back to following the player. With wait at zero, a new target can be chosen without
// waiting out the old pause. Unlike SetTarget, this leaves friendAttackers alone.
void cAIFriend::ForgetTarget() {
    wait = 0.0f;
    m_target.Reset();
    LeaveEngagement();
}

void cAIFriend::OnEnemyGone(cEntity* entity) {
    if (entity && entity == GetTarget())
        ForgetTarget();
}

bool cAIFriend::Think(float step) {
    // Sampled once, so choosing a target and engaging in the same think rest on the same answer.
    const bool ready = IsReadyToAttack();
    if (GetTarget())
        timeWithTarget += step;
    else if (ready)
        SetTarget(ChooseTarget());
    // Engage is called on every ready think until an override sets engaged, and Disengage on every
    // think without a target. Overrides must therefore cope with repeated calls and not rebuild
    // their state each time.
    if (GetTarget()) {
        if (!engaged && ready)
            Engage();
        else if (engaged && !ready)
            Disengage();
    } else {
        Disengage();
    }
    if (engaged) {
        // Must come before the test of attackRequested, since the override decides there whether
        // an attack is wanted in this think.
        UpdateEngaged();
        if (attackRequested)
            ChooseAttack();
    }
    return cAICharSpec::Think(step);
}

bool cAIFriend::IsReadyToAttack() {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    if (teams && teams->IsStopped())
        return false;
    // The comparison is strict: after an attack at time 10 with a wait of 1.5, the friend is ready
    // only once the time is past 11.5.
    return GetWorldTime() - lastAttackTime > wait;
}

cEntity* cAIFriend::ChooseTarget() { return BestEnemy(); }

// Returns the highest scoring living, active, enabled and attackable member of "ENEMIES" from
// another team, or null when none qualifies. On equal scores the earlier member in the list stays
// chosen.
cEntity* cAIFriend::BestEnemy() {
    cEntity* self = GetEntity();
    if (!self || !cAITeamList::Exists())
        return nullptr;
    std::vector<cAIInfoMemberTeam*> members;
    cAITeamList::GetInstance()->GetMetaTeamMembers("ENEMIES", &members);
    cEntity* best = nullptr;
    float bestScore = -50000.0f;
    for (cAIInfoMemberTeam* m : members) {
        cEntity* e = m ? m->GetEntity() : nullptr;
        auto* ai = e ? dynamic_cast<cAICharSpec*>(e->GetAIChar()) : nullptr;
        if (!e || !e->IsActive() || !ai || !ai->IsEnabled() || !ai->bCanBeAttackedByAI || e == self ||
            e->GetTeam() == self->GetTeam() || AIEntityLife(e) <= 0)
            continue;
        const float d = Distance(self, e);
        // Distance mostly breaks ties between the 1000-point bonuses: an enemy at 500 gets 2, one
        // at 1000 gets 1, and anything farther starts at -1000.
        float score = d > 1000.0f ? -1000.0f : 1000.0f / d;
        cAIEnemy* enemy = dynamic_cast<cAIEnemy*>(ai);
        if (enemy && enemy->targetName.Length() == 0)
            score += 1000.0f;
        // Assigns instead of adding, so a member that is no candidate loses its distance score and
        // the bonus above. It stays selectable as a last resort, because -1000 still beats the
        // starting -50000. A candidate at 500 with no target name and not attacking reaches 2 +
        // 1000 + 1000 = 2002.
        if (!enemy || !enemy->candidate)
            score = -1000.0f;
        else if (!enemy->bIsAttacking)
            score += 1000.0f;
        // Comes after the assignment above so that the bonus survives it: a crazy enemy that is no
        // candidate ends at 0 rather than -1000.
        if (enemy && enemy->bIsCrazy)
            score += 1000.0f;
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

void cAIFriend::OnAfterAttack() {
    lastAttackTime = GetWorldTime();
    const cAIEnemy* targetAI = EnemyAI(GetTarget());
    // No pause follows when the range is empty, as with the base defaults of 0 and 0, or when the
    // target is crazy. Otherwise a range of 0.5 to 2 with a draw of 0.5 gives a wait of 1.25.
    if (minWait >= maxWait || (targetAI && targetAI->bIsCrazy))
        wait = 0.0f;
    else
        wait = minWait + Rand01() * (maxWait - minWait);
    // The action is blanked in the state as well as in the stored parameters, so a later push of
    // the parameters does not bring the old attack back. The status mask also finds a state that
    // is idle, terminated or failed.
    if (auto* state = dynamic_cast<cAICharStChaseDoActionEnt*>(
            FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE | AI_STATUS_IDLE |
                                                                          AI_STATUS_TERMINATE | AI_STATUS_FAILED)))
        state->SetActionName(" ");
    m_doAction->sAction = " ";
}

bool cAIFriend::OnChildEvent(int event, cAIComponent* child) {
    if (event == EVENT_OBJECTIVE_DIED)
        ForgetTarget();
    return cAICharSpec::OnChildEvent(event, child);
}

// Null means the hit gets no reaction: this friend is dead, the attacker cannot be found, is on
// the same team, or is the player.
cEntity* cAIFriend::DamageAttacker(const char* attacker) const {
    cEntity* self = GetEntity();
    if (!self || AIEntityLife(self) <= 0)
        return nullptr;
    cEntity* from = const_cast<cAIFriend*>(this)->FindUsableEntity(attacker);
    if (!from || from->GetTeam() == self->GetTeam() || from == GetPlayerEntity())
        return nullptr;
    return from;
}

void cAIFriend::OnDamage(int damage, const char* attacker) {
    cEntity* from = DamageAttacker(attacker);
    if (!from || !TiredReaction())
        return;
    // Only an attacker with an AI becomes the target; other sources still cause the hit reaction
    // below.
    if (from != GetTarget() && from->GetAIChar())
        SetTarget(from);
    // Calls cAI directly, so cAICharSpec's own handling of damage is not run here.
    cAI::OnDamage(damage, attacker);
    V3D at;
    from->GetPosition(&at);
    cWithLifeEntity* w = Living(GetEntity());
    PlayHitReaction(GetSectorOfPoint(at), w ? w->GetHitRecord().Reaction : 0);
}

// Side picks the row (front, back, left, right) and strength 1 to 3 the column, so side 2 with
// strength 3 plays a variant of "HitHardLeft". Values out of range return before "Relax" is played
// and change nothing.
void cAIFriend::PlayHitReaction(int side, int strength) {
    static const char* const names[4][3] = {{"HitSoftFront", "HitMedFront", "HitHardFront"},
                                            {"HitSoftBack", "HitMedBack", "HitHardBack"},
                                            {"HitSoftLeft", "HitMedLeft", "HitHardLeft"},
                                            {"HitSoftRight", "HitMedRight", "HitHardRight"}};
    if (strength < 1 || strength > 3 || side < 0 || side > 3)
        return;
    cWithLifeEntity* w = Living(GetEntity());
    if (w && w->GetActCtrl())
        w->GetActCtrl()->PlayAction("Relax", true, 1.0f);
    DoRandomActionVariant(names[side][strength - 1]);
}

void cAIFriend::OnDeath(const char* attacker) {
    // Gives the attacker count back while the target still lives, so the enemy no longer counts a
    // dead friend.
    if (AIEntityLife(GetTarget()) > 0 && EnemyAI(GetTarget()))
        SetTarget(nullptr);
    Unregister();
    cAICharSpec::OnDeath(attacker);
}

int cAIFriend::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool after = EnemyNameIs(name, "OnAfterAttack");
    if (after || EnemyNameIs(name, "ForceOrderNotToAttack")) {
        if (!args)
            return 1;
        // A call whose arguments do not match falls through to the base, while missing arguments
        // return 1 at once. OnAfterAttack is virtual, so a script call on a villager runs the
        // villager's version.
        if (cScriptArgs(args).Match("")) {
            if (after)
                OnAfterAttack();
            else
                ForceOrderNotToAttack();
            return 0;
        }
    }
    return cAICharSpec::CallFunction(name, args, state);
}

// cAIVillager -------------------------------------------------------------------------------------

cAIVillager::cAIVillager(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIFriend(entity, creator, behaviourName) {
    restTime = float(Rand() & 0x7FFF) * 10.0f / 32767.0f;
    // Only the top draw of 32767 gives exactly 10, and it wraps to 0, which keeps the starting
    // rest below 10.
    if (restTime >= 10.0f)
        restTime = 0.0f;
    minWait = 0.5f;
    maxWait = 2.0f;
}

bool cAIVillager::Think(float step) {
    const bool result = cAIFriend::Think(step);
    // Counts down after the base think, so Engage and Disengage in this step still saw the earlier
    // value.
    if (restTime > 0.0f) {
        restTime -= step;
        if (restTime < 0.0f)
            restTime = 0.0f;
    }
    return result;
}

void cAIVillager::OnAfterAttack() {
    cAIFriend::OnAfterAttack();
    const cAIEnemy* ai = EnemyAI(GetTarget());
    // With more than one friend on the same living target, the villager scores the enemies again
    // to spread out. The choice may still return the same enemy.
    if (AIEntityLife(GetTarget()) > 0 && ai && ai->friendAttackers > 1)
        SetTarget(ChooseTarget());
    // Gives a rest of 5 to 10, during which Engage only chases and does not start the do-action
    // state.
    restTime = (Rand01() + 1.0f) * 5.0f;
}

// Without an active do-action state nothing is changed, so the action stays " " and UpdateEngaged
// can ask again in the next think.
void cAIVillager::ChooseAttack() {
    auto* state = dynamic_cast<cAICharStChaseDoActionEnt*>(
        FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!state)
        return;
    static const char* const attacks[] = {"Attack", "Attack0", "Attack1"};
    stChaseDoActionParams& p = DoActionParams();
    p.fActMinDist = 50.0f;
    p.fActMaxDist = 250.0f;
    p.fMinDist = 50.0f;
    p.fMaxDist = 250.0f;
    p.sAction = attacks[Rand() % 3];
    p.bActionStopped = false;
    // Editing the stored block is not enough on its own; this hands the new attack and its 50 to
    // 250 distances to the running state.
    state->SetParams(p);
}

void cAIVillager::UpdateEngaged() {
    // Cleared first so that each early return below leaves no request from an earlier think.
    attackRequested = false;
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE CHAR STATE", false, AI_STATUS_ACTIVE));
    if (!chase)
        return;
    if (!chase->MayBackOff())
        DoActionParams().sAction = " ";
    // While one of the three attacks is playing, the target is not changed and no further attack
    // is requested.
    const char* now = AIEntityChannel0Action(GetEntity());
    if (EnemyNameIs(now, "Attack") || EnemyNameIs(now, "Attack0") || EnemyNameIs(now, "Attack1"))
        return;
    if (AIEntityHasSynced(GetTarget()))
        SetTarget(ChooseTarget());
    // Asks only when no action is pending and a target remains, as the SetTarget above may have
    // left none.
    attackRequested = EnemyNameIs(DoActionParams().sAction.c_str(), " ") && GetTarget();
}

// While resting, the villager only chases and engaged stays false, so Think keeps calling this
// until restTime runs out. The do-action state is then installed and engaged set.
void cAIVillager::Engage() {
    cEntity* target = GetTarget();
    if (!target)
        return;
    const cAICharSpec* targetAI = dynamic_cast<const cAICharSpec*>(target->GetAIChar());
    // Renews the rest on each call for such a target, so the villager keeps chasing it and does
    // not move on to attacking.
    if (targetAI && target->GetTeam() == 0 && !targetAI->bCanBeAttackedByAI)
        restTime = RandRange(5.0f, 10.0f);
    cAIComponent* state = nullptr;
    if (restTime > 0.0f) {
        cAIStateController* states = GetStateController();
        cAIComponent* current = states ? states->GetState() : nullptr;
        const char* desc = "CHASE CHAR STATE";
        auto* chase = dynamic_cast<cAICharStChase*>(current);
        // Keeps a chase that already follows this target; without this check each think of the
        // rest would install a new one with a new random distance.
        if (current && current->IsThisYourDesc(&desc) && chase && chase->GetTargetEntity() == target)
            return;
        stChaseParams p;
        p.Set(target, 500.0f, 800.0f + Rand01() * 800.0f, 1.0f, 3.0f, true);
        desc = "CHASE CHAR STATE";
        state = RequestComponent(&desc, &p);
    } else {
        engaged = true;
        stChaseDoActionParams& p = DoActionParams();
        p.pTarget = target;
        p.fSpeed = 1.0f;
        p.sAction = " ";
        const char* desc = "CHASE DO ACTION ENT CHAR STATE";
        state = RequestComponent(&desc, &p);
    }
    if (!state)
        return;
    SetMoveSpeed(state, 2.0f);
    cAIStateController* states = GetStateController();
    // The controller takes over the state only when the change succeeds; otherwise it still
    // belongs to this method and must be deleted.
    if (!states || !states->ChangeState(state))
        delete state;
}

// Swaps the fight for a loose chase of the living target, or of the player when there is none. A
// "WargGreat" is followed more closely than other enemies, but a running rest replaces either
// range with 600 and 800.
void cAIVillager::Disengage() {
    cEntity* target = GetTarget();
    cEntity* chaseEntity = nullptr;
    float lo = 600.0f, hi = 800.0f;
    if (target && AIEntityLife(target) > 0) {
        chaseEntity = target;
        const bool warg = EnemyNameIs(ActClassOf(target), "WargGreat");
        lo = warg ? 150.0f : 700.0f;
        hi = warg ? 300.0f : 900.0f;
    } else {
        chaseEntity = GetPlayerEntity();
    }
    if (restTime > 0.0f) {
        lo = 600.0f;
        hi = 800.0f;
    }
    if (!chaseEntity)
        return;
    // Set before the early return below, so the engagement ends even when the current state is
    // kept.
    engaged = false;
    cAIStateController* states = GetStateController();
    cAIComponent* current = states ? states->GetState() : nullptr;
    const char* desc = "CHASE CHAR STATE";
    // Think calls this repeatedly while there is no target, so a chase already running is left as
    // it is, whichever entity it follows. Assigned smart data also keeps its state.
    if (GetAssignedSmartData() || (current && current->IsThisYourDesc(&desc)))
        return;
    stChaseParams p;
    // The random part widens only the upper distance: an ordinary target with a draw of 0.5 gives
    // 700 to 1300.
    p.Set(chaseEntity, lo, hi + Rand01() * 800.0f, 1.0f, 3.0f, true);
    desc = "CHASE CHAR STATE";
    cAIComponent* state = RequestComponent(&desc, &p);
    if (!state)
        return;
    SetMoveSpeed(state, 2.0f);
    if (!states || !states->ChangeState(state))
        delete state;
}

void cAIVillager::OnDamage(int damage, const char* attacker) {
    cEntity* from = DamageAttacker(attacker);
    if (!from)
        return;
    // When TiredReaction refuses, a coin flip still lets about half of the hits through, where the
    // base friend ignores them all.
    if (!TiredReaction() && (Rand() & 1) != 0)
        return;
    if (from != GetTarget() && from->GetAIChar())
        SetTarget(from);
    cAI::OnDamage(damage, attacker);
    V3D at;
    from->GetPosition(&at);
    const bool warg = EnemyNameIs(ActClassOf(from), "WargGreat");
    // Strength is drawn here rather than read from the hit record: 2 or 3 for a "WargGreat", 1 to
    // 3 for others, always within what PlayHitReaction accepts.
    const int strength = warg ? 2 + Rand() % 2 : 1 + Rand() % 3;
    // A medium or hard hit from this class also turns the attacker towards "Kestrel".
    if (strength > 1 && EnemyNameIs(ActClassOf(from), "LycanthropeLesser"))
        if (cAIEnemy* ai = EnemyAI(from))
            ai->SetAttackTargetByName("Kestrel", true);
    PlayHitReaction(GetSectorOfPoint(at), strength);
    const char* great = cAITeamList::Exists()
                            ? cAITeamList::GetInstance()->GetNearestMemberToPlayer("ENEMIES", "WargGreat",
                                                                                    100000000.0f, false)
                            : "";
    cWithLifeEntity* w = Living(GetEntity());
    // Adds the damage back to the villager's life unless the search names a "WargGreat" among the
    // enemies. Without a team list the name is empty, so the life is added back too.
    if ((!great || !*great) && w)
        w->SetLife(w->GetLife() + damage);
}

void cAIVillager::DebugDraw() {
    cAIFriend::DebugDraw();
    CFont2D* font = GetDebugFontStyle();
    // Shows the label above the villager for as long as it rests, and only with the AI state
    // display switched on.
    if (ShowStAIValue() != 0 && restTime > 0.0f && font && GetEntity()) {
        V3D at;
        GetEntity()->GetPosition(&at);
        font->Printf3D(at + V3D(0.0f, 90.0f, 0.0f), 3, "%s", "RETARDED!");
    }
}

// cAIFriendDLC ------------------------------------------------------------------------------------

cAIFriendDLC::cAIFriendDLC(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIFriend(entity, creator, behaviourName) {}

cAIFriendDLC::~cAIFriendDLC() {
    phrases.clear();
    lastPhrase = "";
}

// Looks in the section named after this behaviour first and uses "AllFriends" when the parameter
// is missing there. Without a parameter manager the result is 0.
float cAIFriendDLC::GetFriendParam(const char* name) const {
    const cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    if (!params)
        return 0.0f;
    const cAIBehaviour* behaviour = GetBehaviour();
    const char* section = behaviour ? behaviour->GetName() : "";
    if (!params->HasParam(section, name))
        section = "AllFriends";
    return params->GetFloat(section, name);
}

// This and the next three pass the object's phrase data to the shared phrase code through
// Phrases(), which asks for exact name matches.
void cAIFriendDLC::AddPhrase(const char* name) { AIPhrases::Add(Phrases(), name); }

void cAIFriendDLC::SayPhrase(const char* name, float minInterval) { AIPhrases::Say(Phrases(), name, minInterval); }

void cAIFriendDLC::SaySomething() { AIPhrases::SaySomething(Phrases()); }

void cAIFriendDLC::RemovePhrase(const char* name) { AIPhrases::Remove(Phrases(), name); }

bool cAIFriendDLC::CanSayTaunt() {
    // The time must have reached the parameter, equality included: with a parameter of 8 and a
    // last phrase at 100, taunts are possible from 108, if the current action does not forbid
    // them.
    if (GetFriendParam("TimeToSayTaunts") > GetWorldTime() - lastPhraseTime)
        return false;
    return !EnemyActionForbidsTaunts(GetEntity());
}

void cAIFriendDLC::OnDamage(int damage, const char* attacker) {
    cAIFriend::OnDamage(damage, attacker);
    auto* state = dynamic_cast<cAICharStChaseDoActionEnt*>(FindSubComponent("CHASE DO ACTION ENT CHAR STATE", false,
                                                                             15));
    // The base call may have switched the target, while the do-action state still works with the
    // parameters it was given. Pushing them again makes it act on the new target.
    if (state && GetTarget()) {
        DoActionParams().pTarget = GetTarget();
        state->SetParams(DoActionParams());
    }
}

int cAIFriendDLC::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const methods[] = {"CanSayTaunt", "AddPhrase", "ClearPhrases", "RemovePhrase", "SaySomething",
                                          "SaySpecific"};
    bool known = false;
    for (const char* m : methods)
        known = known || EnemyNameIs(name, m);
    // Missing arguments are refused only for the names handled here; other names go on to the base
    // with whatever they were given.
    if (known && !args)
        return 1;
    if (known) {
        cScriptArgs in(args);
        // One byte more than MAX_PHRASE leaves room for the terminator of a name of 256
        // characters.
        char text[MAX_PHRASE + 1] = {0};
        if (EnemyNameIs(name, "CanSayTaunt") && in.Match(""))
            return ScriptPushResults(state, "b", CanSayTaunt());
        if (EnemyNameIs(name, "ClearPhrases") && in.Match("")) {
            ClearPhrases();
            return 0;
        }
        if (EnemyNameIs(name, "SaySomething") && in.Match("")) {
            SaySomething();
            return 0;
        }
        if ((EnemyNameIs(name, "AddPhrase") || EnemyNameIs(name, "RemovePhrase")) && in.Match("s")) {
            // If the string cannot be read, the phrase list stays unchanged, yet the call still
            // counts as handled and returns 0.
            if (in.ReadString(text, sizeof(text))) {
                if (EnemyNameIs(name, "AddPhrase"))
                    AddPhrase(text);
                else
                    RemovePhrase(text);
            }
            return 0;
        }
        if (EnemyNameIs(name, "SaySpecific") && (in.Match("s") || in.Match("sf"))) {
            float interval = 0.0f;
            const bool withNumber = in.Match("sf");
            // The string is read before the number, following the "sf" order. Without a number the
            // interval stays 0, and a failed read says nothing.
            if (in.ReadString(text, sizeof(text)) && (!withNumber || in.ReadFloat(&interval)))
                SayPhrase(text, interval);
            return 0;
        }
    }
    return cAIFriend::CallFunction(name, args, state);
}
