/*
 * Runs the sword master's fight: it chases a target, takes attack turns, picks the strokes and
 * answers hits. BeginAttackTurn tries a pool attack, then a charge, then an ordinary attack. A
 * charge takes one count in the shared attack table, remembered in m_holdsCharge, and the script
 * callback OnCharge lights the sword, which changes the strokes ChooseAttack picks. A charge phase
 * must give its count back however it ends, be it by the third special attack, craziness, death or
 * destruction. Time stamps in the statistics manager, shared by all sword masters, space out
 * charges and pool attacks.
 */
#include "AI/Specific/AISwordMaster.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/SmartObjectManager.h"
#include "AI/Specific/AIEnemyAttackChoice.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstring>

namespace {

constexpr const char* kLastCharge = "SwordMasterLastCharge";
constexpr const char* kAttackGround = "SwordMasterAttackGround";
constexpr const char* kLastWater = "SMLastWaterAttack";

// Gives null when the AI is null or has no such state at the moment, so each caller has to test
// the result.
cAICharStChaseDoActionEnt* ChaseDoActionOf(cAIComponent* ai) {
    return dynamic_cast<cAICharStChaseDoActionEnt*>(
        ai ? ai->FindSubComponent("CHASE DO ACTION ENT ENEMY CHAR STATE", false, 15) : nullptr);
}

// World time passed since the named stamp. The stamps go by name alone, so a wait counts for all
// sword masters together, not for each one.
float Since(const char* stamp) { return GetWorldTime() - cAIStatisticsManager::GetInstance()->GetTimeStamp(stamp); }

void Stamp(const char* stamp) { cAIStatisticsManager::GetInstance()->SetTimeStamp(stamp); }

cAIAttackParamsTable* Table() { return cAIAttackParamsTable::GetInstance(); }

} // namespace

// The sword master -----------------------------------------------------------------------------------

cAISwordMaster::cAISwordMaster(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // A single space stands for "no attack chosen". EvaluateAttackChoice compares with exactly
    // this text, so an empty string would not do.
    GetDoActionParams()->action = " ";
    extraAttackAction = "AttackAir";
}

cAISwordMaster::~cAISwordMaster() {
    // The table outlives this sword master, so a count still held has to be given back here. The
    // table may already be gone when the level ends, hence the peek and the null test.
    if (m_holdsCharge && cAIAttackParamsTable::PeekInstance())
        cAIAttackParamsTable::PeekInstance()->DecrementCount(this);
    m_holdsCharge = false;
}

const char* cAISwordMaster::Kind() const {
    const cAIBehaviour* b = GetBehaviour();
    return b ? b->GetName() : kKind;
}

bool cAISwordMaster::OnActivate() {
    if (!cAICharSpec::OnActivate())
        return false;
    if (!bIsAttacking)
        StartChase();
    // Read once so that it exists from now on; the sword master never stamps it.
    cAIStatisticsManager::GetInstance()->GetTimeStamp(kLastWater);
    // Both waits start at activation, so a new sword master can't charge or use a pool at once. As
    // the stamps are shared, its arrival also restarts the waits of those already fighting.
    Stamp(kAttackGround);
    Stamp(kLastCharge);
    return true;
}

bool cAISwordMaster::Think(float step) {
    // A charge whose action never lit the sword (cut short, or missing from
    // the action set) gives the counter back, or no sword master charges again.
    if (m_holdsCharge && !bFlamingSword && !EnemyNameIs(GetChannel0Action(), "Charge")) {
        m_holdsCharge = false;
        Table()->DecrementCount(this);
        // The failed charge counts as one for the spacing, which keeps the next attack turn from
        // trying again straight away.
        Stamp(kLastCharge);
    }
    return cAIEnemy::Think(step);
}

// The chase ------------------------------------------------------------------------------------------

bool cAISwordMaster::ChangeToChase(cEntity* target, float reach) {
    // The record keeps a copy of what the state gets; RestartChase takes the distance from it.
    sEnemyDoActionParams* record = GetDoActionParams();
    record->target = target->GetName();
    record->minDistance = 500.0f;
    record->distance = reach;
    record->value1 = 1.0f;
    stChaseParams p;
    p.Set(target, 500.0f, reach, 1.0f, 3.0f, true);
    const char* desc = "CHASE ENEMY STATE CHAR";
    cAIComponent* state = CreateState(&desc, &p, this);
    cAIStateController* states = GetStateController();
    if (!state)
        return false;
    // The new state belongs to this method until the controller accepts it, so a refused one is
    // deleted here.
    if (!states || !states->ChangeState(state)) {
        delete state;
        return false;
    }
    return true;
}

bool cAISwordMaster::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    // The base's chase is replaced at once by one with a reach of its own, from 700 to 899, so
    // that several sword masters don't all stop at the same distance. A random value of 1234 gives
    // 734.
    return target && ChangeToChase(target, 700.0f + float(Rand() % 200));
}

bool cAISwordMaster::RestartChase() {
    if (!IsEnabled())
        return false;
    const bool started = cAIEnemy::RestartChase();
    // The same chase again, of the player whatever it chased; a crazy sword
    // master whose restart refused keeps its standing state.
    cEntity* player = RulesPlayer();
    if (started && player)
        ChangeToChase(player, GetDoActionParams()->distance);
    // Reports the base's answer alone: a failed ChangeToChase doesn't turn it into false.
    return started;
}

cAIComponent* cAISwordMaster::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // The parameters are cast unchecked, so whoever asks for one of these descriptions must pass
    // an stChaseParams. A request without parameters goes to the base.
    if (desc && *desc && parameters &&
        (AIDescEquals(*desc, "CHASE SWORDMASTER STATE CHAR") || cAICharStChaseEnemy::IsClassDesc(*desc)))
        return new cAICharStChaseSwordMaster(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

// Admission: the pool, the charge or an attack -------------------------------------------------------------

bool cAISwordMaster::CanPoolAttack() {
    // A yes also takes the slot, because the stamp is renewed at once. Ask only when nothing else
    // can stop the attack, or the wait starts again for nothing.
    if (!(Since(kAttackGround) > GetEnemyParam("MinTimeBetweenPoolAttacks")))
        return false;
    Stamp(kAttackGround);
    return true;
}

bool cAISwordMaster::AnyFlamingSwordMaster() {
    if (!cAITeamList::Exists())
        return false;
    cAIEntityList list;
    // Sees only sword masters that are members of the "ENEMIES" team. The caller itself may be
    // among them.
    cAITeamList::GetInstance()->GetMembersByBehaviour("ENEMIES", kKind, &list, false);
    for (cAI* ai : list.ais)
        if (auto* master = dynamic_cast<cAISwordMaster*>(ai))
            if (master->bFlamingSword)
                return true;
    return false;
}

bool cAISwordMaster::CanCharge() {
    const float spacing = GetEnemyParam("MinTimeBetweenCharges");
    // A spacing of 0 turns charges off. The running "Charge" action is tested apart from
    // bFlamingSword because the sword is lit only when the script calls OnCharge. With a spacing
    // of 20, a charge 15 ago refuses and one 21 ago allows.
    if (spacing == 0.0f || bFlamingSword || EnemyActionIgnoresAI(GetEntity()) ||
        cAITeamManager::GetInstance()->IsStopped() || AnyFlamingSwordMaster() ||
        EnemyNameIs(GetChannel0Action(), "Charge"))
        return false;
    return Since(kLastCharge) > spacing;
}

// False doesn't mean that nothing happened: it is also the answer after a pool attack or a charge
// has been started. Only the ordinary attack passes on the result of StartChaseDoAction.
bool cAISwordMaster::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    if (Since(kLastWater) > GetEnemyParam("TimeBetweenWaterAttacks") && !GetAssignedSmartData()) {
        CSmartObjectManager* objects = CSmartObjectManager::Existing();
        CSmartData* pool = objects ? objects->FindSmartDataForEnemy(this, 200.0f, 2000.0f, false) : nullptr;
        cEntity* target = GetTargetEntity();
        if (pool && target) {
            V3D at;
            target->GetPosition(&at);
            // Measured from the pool to the target, not to the sword master: the attack is worth
            // it only if the target stands near the pool, yet more than 100 away from it.
            const float d = (pool->Pos - at).Length();
            // CanPoolAttack comes last because it uses up the wait; a pool at the wrong distance
            // must not cost the others their turn.
            if (d > 100.0f && d < 1000.0f && CanPoolAttack()) {
                GoToSmartData(pool, 1.0f, true);
                return false;
            }
        }
    }
    cAIAttackParamsTable* table = Table();
    if (table->GetCount(this) < table->GetCountLimit(this) && CanCharge()) {
        // From here m_holdsCharge stands for exactly one count in the table. Each place that gives
        // the count back clears the flag too, so it can't be returned twice.
        table->IncrementCount(this);
        m_holdsCharge = true;
        const char* desc = "STATIC STATE";
        cAIComponent* state = CreateState(&desc, nullptr, this);
        cAIStateController* states = GetStateController();
        // If the static state is refused it is deleted, and the charge is still played from the
        // current state.
        if (state && !(states && states->ChangeState(state)))
            delete state;
        PlayAction("Charge");
        return false;
    }
    return StartChaseDoAction();
}

// The charge phase -------------------------------------------------------------------------------------

void cAISwordMaster::EndChargePhase() {
    // Also called for a sword that burns without a count, since scripts can set bFlamingSword
    // directly; then only the flame and the stamp change.
    if (m_holdsCharge) {
        m_holdsCharge = false;
        Table()->DecrementCount(this);
    }
    bFlamingSword = false;
    Stamp(kLastCharge);
}

void cAISwordMaster::OnCharge() {
    m_specialDone = 0;
    // With the sword lit, Think no longer takes the charge for a failed one, so the count stays
    // held when the "Charge" action ends.
    bFlamingSword = true;
}

void cAISwordMaster::OnAfterCharge() {
    if (RulesPlayer())
        RequestAttack();
    else
        bFlamingSword = false;
}

void cAISwordMaster::OnAfterSpecialAttack() {
    // The choice is blanked in the record and in the running state alike. EvaluateAttackChoice
    // allows a new attack only while the record holds the blank.
    GetDoActionParams()->action = " ";
    if (cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this))
        state->SetActionName(" ");
    // A charge is good for three special attacks. OnCharge sets the counter to 0, the calls that
    // make it 1 and 2 return here, and the one that makes it 3 puts the sword out and releases the
    // attacker's place.
    if (++m_specialDone != 3)
        return;
    if (m_holdsCharge) {
        m_holdsCharge = false;
        Table()->DecrementCount(this);
    }
    bFlamingSword = false;
    cAITeamManager::GetInstance()->ReleaseAttacker(this);
    Stamp(kLastCharge);
}

void cAISwordMaster::OnAfterGroundAttack() {
    // Without an assigned object there is nothing to hand back. The assignment is cleared last
    // because the object is found through it.
    cBaseScriptType* object = GetAssignedSmartData() ? AssignedObject() : nullptr;
    if (!object)
        return;
    if (AISmartDataHooks().unpick)
        AISmartDataHooks().unpick(object);
    if (AISmartDataHooks().setOwner)
        AISmartDataHooks().setOwner(object, nullptr);
    ClearAssignment();
}

void cAISwordMaster::OnAfterAttack() {
    GetDoActionParams()->action = " ";
    if (cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this))
        state->SetActionName(" ");
    // Only about every second attack raises attackCount, so the number of attacks it takes to
    // reach a given value varies. The team manager counts each one.
    if (Rand() % 2 == 1)
        ++attackCount;
    cAITeamManager::GetInstance()->CountAttack(this);
}

void cAISwordMaster::OnCrazyEnd() {
    RaiseLifeToPercent(this, GetEnemyParam("AfterCrazyRestorePercent"));
    // Clearing the flag arms ThresholdCrazy again: a later "Crystal" hit that finds life below the
    // threshold can set off another bout.
    m_crystalCrazyDone = false;
}

void cAISwordMaster::RecoverFromCatch() {
    SetSpecialState(false, 0);
    RaiseLifeToPercent(this, GetEnemyParam("AfterCatchRestorePercent"));
    m_crystalCrazyDone = false;
}

// The attack choice -------------------------------------------------------------------------------------

void cAISwordMaster::EvaluateAttackChoice() {
    // The decision is pending only if every test below passes; each early return leaves it false.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    if (ChaseDropsChoice())
        record->action = " ";
    if (!(record->action == " "))
        return;
    // While one of these actions runs, no new attack is chosen, even though the record is already
    // blank. "AttackAir" is missing here because the constructor puts it in extraAttackAction,
    // which is tested after the loop.
    static const char* const kBusy[] = {"Attack",   "Attack0",      "Attack1",    "Attack2",
                                        "AttackWave", "Attackb",    "Attack1b",   "AttackThrust",
                                        "Charge",   "BlockBreaker", "DodgeLeftAttack", "DodgeRightAttack",
                                        "DodgeUpAttack", "AttackGround", "BlockAttack"};
    const char* running = GetChannel0Action();
    for (const char* busy : kBusy)
        if (EnemyNameIs(running, busy))
            return;
    if (EnemyNameIs(running, extraAttackAction.c_str()))
        return;
    decisionPending = true;
    // False only when cover counts and the player has blocked for longer than the parameter. With
    // a limit of 1.5, a block time of 2 gives false and one of 1 gives true.
    playerNotCovering = !(CoverCounts() &&
                          cAIStatisticsManager::GetInstance()->blockTime > GetEnemyParam("ReactTimeIfPlayerCovering"));
}

bool cAISwordMaster::ChaseDropsChoice() {
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // No chase running means the choice is kept.
    if (!chase)
        return false;
    stChaseParams p;
    chase->GetParams(&p);
    // The chase's reach flag: an attack turn closing in from afar keeps its choice.
    return !p.pTarget || !chase->IsLineClear();
}

// Starts the crazy state once life falls below the threshold, and lifts life back up to it. At a
// threshold of 30, life under 30 percent is raised to 30 percent. The flag blocks a second start
// until OnCrazyEnd or RecoverFromCatch clears it.
bool cAISwordMaster::ThresholdCrazy() {
    cWalkCharEntity* w = GetWalkChar();
    const float thresholdPercent = GetEnemyParam("CrazyThresholdPercent");
    if (!w || m_crystalCrazyDone || !(w->GetLife() < EnemyLifePercent(w, thresholdPercent)))
        return false;
    RaiseLifeToPercent(this, thresholdPercent);
    m_crystalCrazyDone = true;
    PlayAction("HitCrazy");
    // The crazy state cuts the charge phase short, so its count must go back now.
    if (m_holdsCharge || bFlamingSword)
        EndChargePhase();
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
    return true;
}

// Fills in a copy of the running state's parameters and offers the choice. Only an accepted choice
// is copied to the record; a refused one leaves the record blank, so EvaluateAttackChoice can try
// again. Minimum and maximum bound the distance for the stroke.
void cAISwordMaster::WriteChoice(const char* action, float minimum, float maximum, int mode) {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    if (!state)
        return;
    stChaseDoActionParams r;
    state->GetParams(&r);
    r.iMode = mode;
    sEnemyAttackChoice choice;
    choice.action = action;
    choice.minimum = minimum;
    choice.maximum = maximum;
    if (!WriteEnemyAttackChoice(this, &r, choice))
        return;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = action;
    own->minDistance = minimum;
    own->distance = maximum;
    own->mode = mode;
}

void cAISwordMaster::ChooseAttack() {
    // The forced wave waits for the flame: a request made while the sword is out stays set until
    // ChooseAttack runs with it lit.
    if (bFlamingSword && bForceAttackWave) {
        bForceAttackWave = false;
        WriteChoice("AttackWave", 300.0f, 700.0f, 0);
        return;
    }
    if (bFlamingSword) {
        // Two numbers lead to "AttackWave", one each to the two close strokes, and the rest to
        // "AttackThrust". The wave starts at 300, where the others start at 0.
        switch (RandomNoRepeat(0, 6, Kind())) {
        case 0:
        case 1: WriteChoice("AttackWave", 300.0f, 700.0f, 0); return;
        case 2: WriteChoice("Attackb", 0.0f, 350.0f, 1); return;
        case 3: WriteChoice("Attack1b", 0.0f, 350.0f, 1); return;
        default: WriteChoice("AttackThrust", 0.0f, 400.0f, 1); return;
        }
    }
    switch (RandomNoRepeat(0, 4, Kind())) {
    case 0: WriteChoice("Attack", 0.0f, 350.0f, 1); return;
    case 1: WriteChoice("Attack0", 0.0f, 300.0f, 1); return;
    case 2: WriteChoice("Attack1", 0.0f, 300.0f, 1); return;
    default: WriteChoice("Attack2", 0.0f, 250.0f, 1); return;
    }
}

// Reaches 600, further than the close strokes of ChooseAttack, which end at 400 or less.
void cAISwordMaster::ChooseAttackAgainstCover() { WriteChoice("BlockBreaker", 100.0f, 600.0f, 1); }

bool cAISwordMaster::TrySpecialAttack() {
    cAICharStChaseDoActionEnt* state = ChaseDoActionOf(this);
    cEntity* target = state ? state->GetTargetEntity() : nullptr;
    if (!target || !GetEntity())
        return false;
    V3D here, there;
    GetEntity()->GetPosition(&here);
    target->GetPosition(&there);
    sEnemyAttackChoice choice;
    choice.maximum = 500.0f;
    int mode = 1;
    // Height decides first: a target more than 10 above or below in body terms gets "AttackAir"
    // even when the sword burns. On level ground only a burning sword has a special attack, the
    // wave.
    if (AIBodyVerticalGap(GetEntity(), target, here, there) > 10.0f) {
        choice.action = "AttackAir";
        choice.maximumVertical = 500.0f;
    } else if (bFlamingSword) {
        choice.action = "AttackWave";
        mode = 0;
    } else {
        return false;
    }
    stChaseDoActionParams r;
    state->GetParams(&r);
    r.iMode = mode;
    // The record changes only after the attack was accepted, so a failed try leaves the present
    // choice alone.
    if (!TryEnemySpecialAttack(this, &r, choice))
        return false;
    sEnemyDoActionParams* own = GetDoActionParams();
    own->action = choice.action;
    own->minDistance = 0.0f;
    own->distance = 500.0f;
    own->mode = mode;
    return true;
}

// Damage, hits and defence --------------------------------------------------------------------------------

void cAISwordMaster::OnDamage(int damage, const char* attacker) {
    cEntity* from = FindUsableEntity(attacker);
    // An attacker that can't be found ends the handling here, before the base hears of the damage.
    if (!from)
        return;
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // ThresholdCrazy changes life and state, so the hit type is tested first. When it starts the
    // crazy state, no other reaction follows.
    if (EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal") && ThresholdCrazy())
        return;
    if (IsEnabled()) {
        // An enabled sword master that fails this test only updates the gauntlet flag, and the
        // base doesn't see the hit. A disabled one skips this block and goes straight to the base.
        if (!TiredReaction()) {
            UpdateGauntletFlag();
            return;
        }
        const cAI* fromAI = dynamic_cast<const cAI*>(from->GetAIChar());
        const cAITeam* team = fromAI ? fromAI->GetTeam() : nullptr;
        // A hit from its own side makes it step out of the way and is not passed to the base.
        if (team && (EnemyNameIs(team->GetName(), "ENEMIES") || EnemyNameIs(team->GetMetaTeamName(), "ENEMIES"))) {
            V3D at;
            from->GetPosition(&at);
            Dodge(GetSectorOfPoint(at), 0.0f, w->GetHitRecord().Reaction);
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

bool cAISwordMaster::PlayHitReaction(int direction, int strength) {
    // No hit reaction may replace "Charge": if the action were cut off before the sword was lit,
    // Think would write the charge off.
    if (!IsEnabled() || EnemyNameIs(GetChannel0Action(), "Charge"))
        return false;
    if (bIsCrazy)
        return PlayAction("HitCrazy");
    // A third each of the frontal hits is played as left, right and front, so a row of them
    // doesn't look the same.
    if (direction == AI_SECTOR_FRONT) {
        const int r = Rand() % 3;
        direction = r == 0 ? AI_SECTOR_LEFT : r == 1 ? AI_SECTOR_RIGHT : AI_SECTOR_FRONT;
    }
    return cAIEnemy::PlayHitReaction(direction, strength);
}

bool cAISwordMaster::Dodge(int sector, float time, int dodgeValue) {
    (void)dodgeValue;
    m_lastDefence = "";
    const char* running = GetChannel0Action();
    // Refusing during a running dodge keeps a second hit from starting it over.
    if (!TiredReaction() || EnemyNameIs(running, "DodgeBack") || EnemyNameIs(running, "DodgeLeft") ||
        EnemyNameIs(running, "DodgeRight"))
        return false;
    int preferred = sector;
    // Sectors 0 and 1 favour no side, so a random one is preferred or none at all; 2 prefers the
    // right and 3 the left. It is only a wish: FindFreeDirection has the last word.
    if (sector == 0 || sector == 1) {
        const int r = Rand() % 3;
        preferred = r == 0 ? AI_SIDE_RIGHT : r == 1 ? AI_SIDE_LEFT : AI_SIDE_NONE;
    } else if (sector == 2) {
        preferred = AI_SIDE_RIGHT;
    } else if (sector == 3) {
        preferred = AI_SIDE_LEFT;
    }
    switch (FindFreeDirection(100.0f, preferred)) {
    case AI_SIDE_RIGHT: m_lastDefence = "DodgeRight"; break;
    case AI_SIDE_LEFT: m_lastDefence = "DodgeLeft"; break;
    case AI_SIDE_BACK: m_lastDefence = "DodgeBack"; break;
    case AI_SIDE_NONE:
        // With no direction to dodge to, it blocks instead, and only the block uses the time.
        m_lastDefence = "Block";
        return StartBlock(sector, time);
    default: return false;
    }
    return PlayAction(m_lastDefence);
}

bool cAISwordMaster::DodgeAttack(int sector, float time, int dodgeValue) {
    (void)time;
    // Matches any action with "Dodge" in its name, so both the plain dodges and the dodge attacks
    // keep this from starting another.
    if (std::strstr(GetChannel0Action(), "Dodge"))
        return false;
    const char* action = nullptr;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: action = "DodgeRightAttack"; break;
    case AI_SIDE_LEFT: action = "DodgeLeftAttack"; break;
    case AI_SIDE_BACK: action = "DodgeUpAttack"; break;
    default: return false;
    }
    cWalkCharEntity* w = GetWalkChar();
    cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    return ctrl && ctrl->PlayAction(action, false, 1.0f);
}

void cAISwordMaster::OnDeath(const char* attacker) {
    // Done before the base handles the death, so the count is free and the wait for the next
    // charge starts now.
    if (m_holdsCharge || bFlamingSword)
        EndChargePhase();
    cAIEnemy::OnDeath(attacker);
}

// Script members and methods ------------------------------------------------------------------------------

bool cAISwordMaster::AccessBool(const char* name, bool* value, bool set) {
    // Both members can be read and written by scripts. Writing bFlamingSword this way neither
    // takes nor returns a count in the table.
    bool* field = EnemyNameIs(name, "bFlamingSword")      ? &bFlamingSword
                  : EnemyNameIs(name, "bForceAttackWave") ? &bForceAttackWave
                                                          : nullptr;
    if (!field)
        return cAIEnemy::AccessBool(name, value, set);
    if (set)
        *field = *value;
    else
        *value = *field;
    return true;
}

int cAISwordMaster::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const struct {
        const char* name;
        void (cAISwordMaster::*method)();
    } kMethods[] = {{"OnCharge", &cAISwordMaster::OnCharge},
                    {"OnAfterCharge", &cAISwordMaster::OnAfterCharge},
                    {"OnAfterSpecialAttack", &cAISwordMaster::OnAfterSpecialAttack},
                    {"OnAfterGroundAttack", &cAISwordMaster::OnAfterGroundAttack},
                    {"OnAfterAttack", &cAISwordMaster::OnAfterAttack},
                    {"OnCrazyEnd", &cAISwordMaster::OnCrazyEnd},
                    {"RecoverFromCatch", &cAISwordMaster::RecoverFromCatch}};
    for (const auto& m : kMethods) {
        if (!EnemyNameIs(name, m.name))
            continue;
        // Without arguments a known name gives 1 and nothing is run.
        if (!args)
            return 1;
        // These methods take no arguments. A call that brings some leaves the loop and is offered
        // to the base.
        if (!cScriptArgs(args).Match(""))
            break;
        (this->*m.method)();
        // The base knows "OnAfterAttack" too: only the sword master's own version runs.
        if (EnemyNameIs(name, "OnCharge"))
            cAIEnemy::CallFunction(name, args, state);
        return 0;
    }
    return cAIEnemy::CallFunction(name, args, state);
}

// The chase ------------------------------------------------------------------------------------------

void cAICharStChaseSwordMaster::ChooseSide() {
    auto* specialised = dynamic_cast<cAICharSpec*>(GetAI());
    // Half of the time there is no side step. Otherwise the present side is passed on as the
    // preferred one.
    side = (Rand() % 2 == 1 || !specialised) ? SIDE_NONE : specialised->FindFreeDirection(200.0f, side);
}

void cAICharStChaseSwordMaster::CombatIdle() { EnemyCombatIdle(this, false); }

bool cAICharStChaseSwordMaster::ChaseStep() {
    // The side step and the idle are only for steps the base chase leaves unhandled.
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    sideTimer += ai ? ai->GetStep() : 0.0f;
    if (sideTimer > sidePeriod) {
        sideTimer = 0.0f;
        ChooseSide();
    }
    sWalkCharControl* control = GetControl();
    if (side == SIDE_RIGHT || side == SIDE_LEFT) {
        const bool right = side == SIDE_RIGHT;
        // Tested on every step, since the way may close after ChooseSide found it free.
        if (right ? IsRightClear(200.0f) : IsLeftClear(200.0f)) {
            if (control)
                control->Str = right ? 0.7f : -0.7f;
            return true;
        }
        side = SIDE_NONE;
        // Starting from 2 to 3 instead of 0 brings the next choice forward: with a sidePeriod of 5
        // and a timer of 2.5, it comes after another 2.5.
        sideTimer = RandRange(2.0f, 3.0f);
    } else if (side != SIDE_NONE) {
        // A direction other than left or right gives neither a side step nor the idle.
        return true;
    }
    // Reached with no side chosen, or with one that has just turned out to be blocked.
    CombatIdle();
    return true;
}
