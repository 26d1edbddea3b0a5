/*
 * Decides which enemies may attack at a given moment. A table keyed by behaviour name holds limits
 * and live counters, and the manager keeps two lists of entity names: candidates by falling
 * weight, and the attackers admitted from them. Update sets the budget from the candidate at the
 * head, then asks the waiting candidates in order until the summed weight reaches it. CountAttack
 * ends a turn when its sequence is used up, which takes the enemy off the attackers and queues it
 * again behind its equals. StopAttackers and RestoreAttackers nest through a depth counter, and
 * admissions and removals are refused while the world clears or a level resets.
 */
#include "AI/Specific/AITeamManager.h"

#include "AI/Specific/AIFairyFriend.h"
#include "AI/Specific/AIKestrel.h"

#include "AI/AIManagers.h"
#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActCtrl.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <vector>

namespace {

// Built by the first GetInstance and set back to null by Destroy. A table built after that starts
// again from the constructor's kinds, without what SetParams had changed.
cAIAttackParamsTable* g_table = nullptr;
cAITeamManager* g_manager = nullptr;

// Gives null when the entity carries no life. RemoveAttacker then treats the enemy like a dead one
// and does not queue it again.
cWithLifeEntity* LifeOf(const cAIEnemy* enemy) { return dynamic_cast<cWithLifeEntity*>(enemy->GetEntity()); }

} // namespace

sAITeamManagerHooks& AITeamManagerHooks() {
    static sAITeamManagerHooks hooks;
    return hooks;
}

// The attack parameter table --------------------------------------------------------------

cAIAttackParamsTable::cAIAttackParamsTable() : m_table(457, true) {
    // The numbers after the name are maximum attackers, weight, sequence length, big-group size,
    // charge limit and waiting time. With a Witch at the head of the candidates the automatic
    // budget is 1 * 5 = 5, with a WitchChild 2 * 3 = 6.
    Add("SwordMaster", 2, 2, 2, 2, 1, 5.0f);
    Add("WitchChild", 2, 3, 1, 0, 1, 2.0f);
    Add("Witch", 1, 5, 1, 0, 0, 10.0f);
}

cAIAttackParamsTable::~cAIAttackParamsTable() {
    // The hash table holds bare pointers, so the entries are deleted here. The nodes must survive
    // the walk, which is why Clear comes after it.
    for (uint32_t b = 0; b < m_table.GetBucketCount(); ++b)
        for (CHashTable3::Entry* e = m_table.GetBucket(b); e; e = e->next)
            delete static_cast<sEntry*>(e->value);
    m_table.Clear();
}

cAIAttackParamsTable* cAIAttackParamsTable::GetInstance() {
    if (!g_table)
        g_table = new cAIAttackParamsTable;
    return g_table;
}

cAIAttackParamsTable* cAIAttackParamsTable::PeekInstance() { return g_table; }

void cAIAttackParamsTable::Destroy() {
    delete g_table;
    g_table = nullptr;
}

// Returns null for a kind that is already present and leaves that entry as it was. The kind must
// not be null, which SetParams tests before it calls.
cAIAttackParamsTable::sEntry* cAIAttackParamsTable::Add(const char* kind, int maxAttackers, int weight,
                                                        int maxSequence, int bigGroup, int chargeLimit, float wait) {
    if (Find(kind))
        return nullptr;
    sEntry* e = new sEntry;
    e->MaxAttackers = maxAttackers;
    e->Weight = weight;
    e->MaxSequenceOfAttacks = maxSequence;
    e->BigGroupThreshold = bigGroup;
    e->chargeLimit = chargeLimit;
    e->TimeToWaitUntilNextAttack = wait;
    e->name = kind;
    // The key comes from the entry's own name and not from the caller's text, so it stays valid as
    // long as the entry. The name must therefore be assigned before the insert.
    m_table.InsertUnique(e->name.c_str(), e, false);
    return e;
}

cAIAttackParamsTable::sEntry* cAIAttackParamsTable::Find(const char* kind) {
    void* value = nullptr;
    if (!kind || !m_table.Lookup(kind, &value))
        return nullptr;
    return static_cast<sEntry*>(value);
}

// Enemies that share a behaviour name share one entry, and with it the attacker and charge
// counters. The output is left untouched when false is returned.
bool cAIAttackParamsTable::KindOf(const cAIEnemy* enemy, const char** kind) {
    const cAIBehaviour* b = enemy ? enemy->GetBehaviour() : nullptr;
    if (!b)
        return false;
    *kind = b->GetName();
    return true;
}

// An unknown kind sets m_current to null, while an enemy without a behaviour leaves the previous
// entry in it.
cAIAttackParamsTable::sEntry* cAIAttackParamsTable::EntryOf(const cAIEnemy* enemy) {
    const char* kind = nullptr;
    if (!KindOf(enemy, &kind))
        return nullptr;
    m_current = Find(kind);
    return m_current;
}

void cAIAttackParamsTable::SetParams(const char* kind, int maxAttackers, int weight, int maxSequence, int bigGroup,
                                     float wait) {
    if (!kind)
        return;
    // A known kind is changed in place: its running counters and its charge limit survive.
    if (sEntry* e = Find(kind)) {
        e->MaxAttackers = maxAttackers;
        e->Weight = weight;
        e->MaxSequenceOfAttacks = maxSequence;
        e->BigGroupThreshold = bigGroup;
        e->TimeToWaitUntilNextAttack = wait;
        // The changed kind may be the one at the head of the candidates, whose numbers make the
        // automatic budget.
        cAITeamManager::GetInstance()->RecomputeBudget();
        return;
    }
    // Kinds set up by scripts never count charges: limit and count stay 0.
    Add(kind, maxAttackers, weight, maxSequence, bigGroup, 0, wait);
}

// One use produces a getter by enemy and a getter by kind name. Both move m_current to what they
// looked up, and both answer with the last macro argument when there is no entry.
#define PARAM_GETTERS(Name, field, Type, none)                                                                         \
    Type cAIAttackParamsTable::Get##Name(const cAIEnemy* enemy) {                                                      \
        const sEntry* e = EntryOf(enemy);                                                                              \
        return e ? e->field : none;                                                                                    \
    }                                                                                                                  \
    Type cAIAttackParamsTable::Get##Name##ByName(const char* kind) {                                                   \
        m_current = Find(kind);                                                                                        \
        return m_current ? m_current->field : none;                                                                    \
    }
// The -1 tells an unknown kind from a real zero. CountLimit and Count read the charge fields, not
// the attacker fields.
PARAM_GETTERS(MaxAttackers, MaxAttackers, int, -1)
PARAM_GETTERS(Weight, Weight, int, -1)
PARAM_GETTERS(MaxSequenceOfAttacks, MaxSequenceOfAttacks, int, -1)
PARAM_GETTERS(BigGroupThreshold, BigGroupThreshold, int, -1)
PARAM_GETTERS(AttackerCount, attackerCount, int, -1)
PARAM_GETTERS(TimeToWaitUntilNextAttack, TimeToWaitUntilNextAttack, float, -1.0f)
PARAM_GETTERS(CountLimit, chargeLimit, int, -1)
PARAM_GETTERS(Count, chargeCount, int, -1)
#undef PARAM_GETTERS

void cAIAttackParamsTable::IncrementAttackerCount(const cAIEnemy* enemy) {
    if (sEntry* e = EntryOf(enemy))
        ++e->attackerCount;
}
void cAIAttackParamsTable::DecrementAttackerCount(const cAIEnemy* enemy) {
    // The count stops at zero. At -1 with a maximum of 2, CanAttackAgain would let three enemies
    // in before it refused.
    if (sEntry* e = EntryOf(enemy))
        if (e->attackerCount > 0)
            --e->attackerCount;
}
void cAIAttackParamsTable::SetAttackerCount(const cAIEnemy* enemy, int value) {
    if (sEntry* e = EntryOf(enemy))
        e->attackerCount = value;
}
// The ByName counter calls go through Find and leave m_current alone, unlike those that take an
// enemy.
void cAIAttackParamsTable::IncrementAttackerCountByName(const char* kind) {
    if (sEntry* e = Find(kind))
        ++e->attackerCount;
}
void cAIAttackParamsTable::DecrementAttackerCountByName(const char* kind) {
    if (sEntry* e = Find(kind))
        if (e->attackerCount > 0)
            --e->attackerCount;
}
void cAIAttackParamsTable::SetAttackerCountByName(const char* kind, int value) {
    if (sEntry* e = Find(kind))
        e->attackerCount = value;
}
// The count is not held against chargeLimit here and can pass it.
void cAIAttackParamsTable::IncrementCount(const cAIEnemy* enemy) {
    if (sEntry* e = EntryOf(enemy))
        ++e->chargeCount;
}
void cAIAttackParamsTable::DecrementCount(const cAIEnemy* enemy) {
    if (sEntry* e = EntryOf(enemy))
        if (e->chargeCount > 0)
            --e->chargeCount;
}
void cAIAttackParamsTable::IncrementCountByName(const char* kind) {
    if (sEntry* e = Find(kind))
        ++e->chargeCount;
}
void cAIAttackParamsTable::DecrementCountByName(const char* kind) {
    if (sEntry* e = Find(kind))
        if (e->chargeCount > 0)
            --e->chargeCount;
}

bool cAIAttackParamsTable::CanAttackAgain(const cAIEnemy* enemy) {
    if (!enemy)
        return false;
    // An unknown kind gives -1 for both and never attacks again.
    if (GetAttackerCount(enemy) >= GetMaxAttackers(enemy))
        return false;
    // The stamp is written by CountAttack when a sequence ends. A Witch waits 10, so with a stamp
    // of 100 she is allowed once the world time is above 110.
    return GetTimeToWaitUntilNextAttack(enemy) < GetWorldTime() - enemy->fLastAttackTimeStamp;
}

// The team manager ------------------------------------------------------------------------

cAITeamManager::cAITeamManager() { RunAITeamManagerCreateHooks(); }

// The constructor runs the create hooks before g_manager is assigned. A hook must not call
// GetInstance, which would still see null and build a second manager.
cAITeamManager* cAITeamManager::GetInstance() {
    if (!g_manager)
        g_manager = new cAITeamManager;
    return g_manager;
}

cAITeamManager* cAITeamManager::PeekInstance() { return g_manager; }

void cAITeamManager::Destroy() {
    delete g_manager;
    g_manager = nullptr;
}

// An unset hook counts as no reset. A missing world does not guard either, but then EnemyOf
// resolves nothing.
bool cAITeamManager::Guarded() const {
    const cWorld* world = GetWorld();
    if (world && world->IsClearing())
        return true;
    return AITeamManagerHooks().levelResetting && AITeamManagerHooks().levelResetting();
}

// The lists store names, so an entity that has gone resolves to null here instead of leaving a
// dangling pointer. Callers have to expect that null.
cAIEnemy* cAITeamManager::EnemyOf(const CName& name) {
    const cWorld* world = GetWorld();
    cEntity* entity = world ? world->FindEntity(name.c_str()) : nullptr;
    return entity ? dynamic_cast<cAIEnemy*>(entity->GetAIChar()) : nullptr;
}

// The enemy must not be null: a name that no longer resolves also gives null and would match it.
CRntDList<CName>::Node* cAITeamManager::FindNode(CRntDList<CName>& list, const cAIEnemy* enemy) const {
    for (CRntDList<CName>::Node* n = list.GetFirst(); n; n = n->next)
        if (EnemyOf(n->value) == enemy)
            return n;
    return nullptr;
}

namespace {
int W(const cAIEnemy* enemy) { return cAIAttackParamsTable::GetInstance()->GetWeight(enemy); }
std::vector<CName> Snapshot(const CRntDList<CName>& list) {
    std::vector<CName> names;
    names.reserve(list.GetCount());
    for (const CRntDList<CName>::Node* n = list.GetFirst(); n; n = n->next)
        names.push_back(n->value);
    return names;
}
void UnlinkNode(CRntDList<CName>& list, CRntDList<CName>::Node* node) {
    // Remove by value takes the first equal name; names are unique per list.
    const CName name = node->value;
    // The name is a copy because the node that holds the original is freed by the removal.
    list.Remove(name);
}
} // namespace

// The flag picks the place among equal weights. With 5, 3, 3, 2 in the list and a new weight of 3,
// false stops at the first 3 and goes before it, true passes both and goes before the 2.
void cAITeamManager::AddCandidate(cAIEnemy* enemy, bool afterEquals) {
    // The candidate flag refuses a second entry, which is what keeps names unique in the list.
    if (Guarded() || !enemy || !enemy->GetBehaviour() || !enemy->GetEntity() || !enemy->canJoinAttacks ||
        enemy->candidate)
        return;
    const int w = W(enemy);
    CRntDList<CName>::Node* at = m_candidates.GetFirst();
    for (; at; at = at->next) {
        const cAIEnemy* other = EnemyOf(at->value);
        if (!other)
            continue;
        const int d = W(other);
        if (afterEquals ? d < w : d <= w)
            break;
    }
    enemy->candidate = true;
    const CName name(enemy->GetEntity()->GetName());
    if (at)
        m_candidates.InsertBefore(name, at);
    else
        m_candidates.PushBack(name);
}

void cAITeamManager::RemoveCandidate(cAIEnemy* enemy) {
    if (Guarded() || !enemy)
        return;
    CRntDList<CName>::Node* n = FindNode(m_candidates, enemy);
    if (!n)
        return;
    UnlinkNode(m_candidates, n);
    // For a living attacker this call tries to queue the enemy again. The attempt fails because
    // its node is already unlinked and its candidate flag is still set, so AddCandidate refuses.
    // Clearing the flag before this line would put the enemy straight back in the list.
    RemoveAttacker(enemy);
    enemy->candidate = false;
}

// Moves the enemy behind the others of its weight, so they are asked first next time. An enemy
// that may no longer join attacks drops out here, since AddCandidate refuses it.
void cAITeamManager::RequeueCandidate(cAIEnemy* enemy) {
    RemoveCandidate(enemy);
    AddCandidate(enemy, true);
}

void cAITeamManager::RecomputeBudget() {
    if (Guarded())
        return;
    if (!m_automaticBudget) {
        m_budget = m_optimalWeight;
        return;
    }
    CRntDList<CName>::Node* first = m_candidates.GetFirst();
    // With no candidates, or a head that no longer resolves, the previous budget stays.
    if (const cAIEnemy* head = first ? EnemyOf(first->value) : nullptr) {
        cAIAttackParamsTable* table = cAIAttackParamsTable::GetInstance();
        m_budget = table->GetMaxAttackers(head) * table->GetWeight(head);
    }
}

// Only the mode and the fixed value change here. The budget itself follows at the next
// RecomputeBudget, which Update calls.
void cAITeamManager::SetOptimalWeight(int weight) {
    if (weight == -1) {
        m_automaticBudget = true;
        return;
    }
    m_optimalWeight = weight;
    m_automaticBudget = false;
}

void cAITeamManager::ComputeDistribution() {
    if (m_stopped)
        return;
    // The enemies' answers can remove or requeue candidates, which frees list
    // nodes: the walk goes over the names as they stood when it began and
    // passes over those that are no longer candidates.
    for (const CName& name : Snapshot(m_candidates)) {
        // The test comes before an admission and does not add the new weight, so the sum can pass
        // the budget. If a Witch heads the list (budget 5) but is not ready, two WitchChild can
        // enter: 0 and 3 are below 5, and the sum ends at 6.
        if (m_totalWeight >= m_budget)
            break;
        cAIEnemy* enemy = EnemyOf(name);
        if (!enemy || !enemy->candidate || enemy->bIsAttacking)
            continue;
        if (enemy->CanAttackNow())
            PromoteCandidate(enemy);
    }
}

void cAITeamManager::PromoteCandidate(cAIEnemy* enemy) {
    if (Guarded() || !enemy || !enemy->GetEntity())
        return;
    // A refusal leaves weight, list and counter untouched. The enemy stays a candidate and is
    // asked again in a later pass.
    if (!enemy->BeginAttackTurn()) {
        enemy->attackMode = false;
        return;
    }
    m_totalWeight += W(enemy);
    enemy->bIsAttacking = true;
    m_attackers.PushBack(CName(enemy->GetEntity()->GetName()));
    cAIAttackParamsTable::GetInstance()->IncrementAttackerCount(enemy);
    enemy->attackMode = true;
}

// Does the bookkeeping of PromoteCandidate without asking the enemy, and without regard to the
// budget or a running stop.
void cAITeamManager::AddAttacker(cAIEnemy* enemy) {
    if (Guarded() || !enemy || !enemy->GetEntity() || !enemy->candidate || enemy->bIsAttacking)
        return;
    m_totalWeight += W(enemy);
    enemy->bIsAttacking = true;
    m_attackers.PushBack(CName(enemy->GetEntity()->GetName()));
    cAIAttackParamsTable::GetInstance()->IncrementAttackerCount(enemy);
    enemy->attackMode = true;
}

void cAITeamManager::RemoveAttacker(cAIEnemy* enemy) {
    if (Guarded() || !enemy)
        return;
    CRntDList<CName>::Node* n = FindNode(m_attackers, enemy);
    if (!n)
        return;
    cAIAttackParamsTable::GetInstance()->DecrementAttackerCount(enemy);
    const int rest = m_totalWeight - W(enemy);
    // StopAttackers sets the sum to zero while attackers that cannot be forced stay listed. When
    // such a one of weight 2 leaves later, 0 - 2 is held at 0.
    m_totalWeight = rest >= 0 ? rest : 0;
    // The entry goes before the enemy is called. RequeueCandidate leads back into RemoveAttacker,
    // which must find nothing or it would count the enemy out twice.
    UnlinkNode(m_attackers, n);
    const cWithLifeEntity* life = LifeOf(enemy);
    // A dead enemy is not queued again and keeps bIsAttacking, so ComputeDistribution passes over
    // it.
    if (life && life->GetLife() > 0) {
        enemy->StartChase();
        enemy->bIsAttacking = false;
        RequeueCandidate(enemy);
    }
}

// The choice between chase and return to the area is also made when the enemy was not on the
// attacker list.
void cAITeamManager::ReleaseAttacker(cAIEnemy* enemy) {
    RemoveAttacker(enemy);
    if (!enemy)
        return;
    if (enemy->IsInOwnTriggerArea())
        enemy->StartChase();
    else if (enemy->returnToAreaOnTimeout && enemy->area)
        // Without an assigned area there is nothing to return to.
        enemy->SetAreaState(cAIEnemy::AREA_RETURN);
}

void cAITeamManager::CountAttack(cAIEnemy* enemy) {
    if (Guarded() || !enemy)
        return;
    ++enemy->attackCount;
    // A SwordMaster has a sequence of 2: the first attack counts 1 and goes on, the second reaches
    // 2 and ends the turn. An unknown kind gives -1, so its first attack ends it.
    if (enemy->attackCount >= cAIAttackParamsTable::GetInstance()->GetMaxSequenceOfAttacks(enemy)) {
        enemy->fLastAttackTimeStamp = GetWorldTime();
        enemy->attackCount = 0;
        RemoveAttacker(enemy);
    }
}

void cAITeamManager::StopAttackers() {
    // Set before the test for candidates, so admissions halt even when the list is empty. The
    // depth stays as it was in that case, and at depth 0 a single RestoreAttackers lifts the stop.
    m_stopped = true;
    StopKestrelFriends();
    if (m_candidates.IsEmpty())
        return;
    ++m_stopDepth;
    DebugPrintfCh(DEBUG_CH_ERROR, "Stop all attackers-> depth %i\n", m_stopDepth);
    for (const CName& name : Snapshot(m_candidates)) {
        cAIEnemy* enemy = EnemyOf(name);
        if (enemy && enemy->candidate && enemy->bIsAttacking && enemy->bCanBeForcedNotToAttack) {
            StopAttacker(enemy);
            if (enemy->IsAttackInterruptible())
                if (cWalkCharEntity* w = enemy->GetWalkChar())
                    if (cActCtrl* ctrl = w->GetActCtrl())
                        ctrl->PlayAction("Relax", true, 3.0f);
        }
    }
    m_totalWeight = 0;
}

// Does not take the weight off the sum itself; StopAttackers zeroes the sum after its loop.
void cAITeamManager::StopAttacker(cAIEnemy* enemy) {
    if (Guarded() || !enemy)
        return;
    if (!FindNode(m_attackers, enemy))
        return;
    enemy->RestartChase();
    enemy->bIsAttacking = false;
    // The restart may let the enemy go from the attackers itself (and count it
    // out): look its entry up again rather than touch one that may be gone.
    CRntDList<CName>::Node* n = FindNode(m_attackers, enemy);
    if (!n)
        return;
    cAIAttackParamsTable::GetInstance()->DecrementAttackerCount(enemy);
    UnlinkNode(m_attackers, n);
}

void cAITeamManager::RestoreAttackers() {
    if (m_stopDepth > 0)
        --m_stopDepth;
    DebugPrintf("Restore all attackers-> depth %i\n", m_stopDepth);
    // Nested stops have to be undone one by one: after two counted stops the first restore leaves
    // depth 1 and changes nothing else.
    if (m_stopDepth != 0)
        return;
    m_stopped = false;
    RestoreKestrelFriends();
    for (CRntDList<CName>::Node* n = m_candidates.GetFirst(); n; n = n->next)
        if (const cAIEnemy* enemy = EnemyOf(n->value))
            cAIAttackParamsTable::GetInstance()->SetAttackerCount(enemy, 0);
}

// Ends a stop whatever its depth. Update uses it when a stop has lasted too long.
void cAITeamManager::Reset() {
    m_stopDepth = 0;
    DebugPrintf("Team Manager Reset\n");
    m_stopped = false;
    while (!m_attackers.IsEmpty())
        m_attackers.PopFront();
    for (CRntDList<CName>::Node* n = m_candidates.GetFirst(); n; n = n->next)
        if (const cAIEnemy* enemy = EnemyOf(n->value))
            cAIAttackParamsTable::GetInstance()->SetAttackerCount(enemy, 0);
}

void cAITeamManager::Update(float step) {
    if (Guarded())
        return;
    const cWorld* world = GetWorld();
    const cEntity* player = world ? world->GetPlayer(0) : nullptr;
    if (!player || !player->IsActive())
        return;
    // Time is gathered only while stopped and with PlayerInCatch at 0. A catch sets the timer
    // back, so the full 60 must pass again afterwards.
    if (m_stopped && AIGvarInt("PlayerInCatch", 0) == 0) {
        m_stopTimer += step;
        if (m_stopTimer > 60.0f) {
            m_stopTimer = 0.0f;
            Reset();
        }
    } else {
        m_stopTimer = 0.0f;
    }
    RecomputeBudget();
    // A fixed budget of 0 therefore admits nobody.
    if (m_budget > 0)
        ComputeDistribution();
}

// Call it while the entity can still be found by name, otherwise nothing is removed.
void cAITeamManager::DeRegisterEnemy(const char* name) {
    if (Guarded() || !name)
        return;
    if (cAIEnemy* enemy = EnemyOf(CName(name)))
        RemoveCandidate(enemy);
}

void cAITeamManager::StopKestrelFriends() {
    if (cAIKestrel* record = PlayerAIRecord())
        record->StopFriends();
}

void cAITeamManager::RestoreKestrelFriends() {
    if (cAIKestrel* record = PlayerAIRecord())
        record->RestoreFriends();
}

// Level reset and wiring --------------------------------------------------------------------

void ReleaseAITeamManager() {
    cAITeamManager::GetInstance();
    cAITeamManager::Destroy();
}

void ReleaseAttackParamTable() {
    cAIAttackParamsTable::GetInstance();
    cAIAttackParamsTable::Destroy();
}

void InstallAITeamManagerHooks() {
    // The manager is looked up at each step, so one that was destroyed is built anew when the
    // world steps again.
    AITeamManagerWorldHooks().update = [](float step) { cAITeamManager::GetInstance()->Update(step); };
}
