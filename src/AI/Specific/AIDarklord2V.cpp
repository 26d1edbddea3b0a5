/*
 * Runs the boss's fight as a small machine keyed on iWave, which the blows, the script calls and
 * the attack choice all read. Blows enter through OnDamage, which moves it into its protected
 * states; scripts call methods by name through CallFunction to bring it out again. An attack takes
 * two steps: EvaluateAttackChoice settles whether one is due and whether the player counts as
 * covering, then ChooseNextAction has an action row written into the running chase-do-action
 * state. Summoning is split in the same way: the choice writes the "Invoke" action, and the
 * warriors are made when "OnInvoke" is called. The chase state at the end strafes or idles when
 * its base step has nothing to do.
 */
#include "AI/Specific/AIDarklord2V.h"

#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIVampireWarrior.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Script/ScriptHooks.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const V3D cAIDarklord2V::kGripPoint(13900.0f, -6780.0f, -85711.0f);

namespace {

constexpr const char* kMeta = "ENEMIES";
constexpr const char* kWarriorTeam = "topoto";
constexpr const char* kWarrior = "VampireWarrior";
constexpr const char* kLastCatch = "VampireWarriorLastCatch";

// Searches the whole meta-team, so warriors placed by other means than Invoke are returned too.
// The result is a separate vector, so a caller may change or kill the warriors while looping
// without disturbing the team list. Without a team list it is empty.
std::vector<cWalkCharEntity*> Warriors(bool enabledOnly) {
    std::vector<cWalkCharEntity*> out;
    if (!cAITeamList::Exists())
        return out;
    cAIEntityList list;
    cAITeamList::GetInstance()->GetMembersByBehaviour(kMeta, kWarrior, &list, enabledOnly);
    for (cAI* ai : list.ais)
        if (auto* w = dynamic_cast<cWalkCharEntity*>(ai ? ai->GetEntity() : nullptr))
            out.push_back(w);
    list.ais.clear();
    return out;
}

} // namespace

cAIDarklord2V::cAIDarklord2V(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAIEnemy(entity, creator, behaviourName) {
    // Fixed world coordinates, all with the second coordinate -6780 like kGripPoint. If the hall
    // moves, both have to be changed together.
    static const V3D kPoints[] = {{12909.0f, -6780.0f, -86332.0f},
                                  {12766.0f, -6780.0f, -85459.0f},
                                  {13478.0f, -6780.0f, -86037.0f},
                                  {13736.0f, -6780.0f, -85307.0f},
                                  {14068.0f, -6780.0f, -85751.0f}};
    for (const V3D& p : kPoints)
        m_summonPoints.PushBack(p);
    // The wait "MinTimeBetweenInvocations" counts from construction, so the first summoning has to
    // wait it out as well.
    lastInvocationTime = GetWorldTime();
    // A single space is the mark for "no action chosen"; EvaluateAttackChoice compares with
    // exactly this string before it looks for a new attack.
    GetDoActionParams()->action = " ";
    bInvulnerableToFairy = true;
    bInvulnerableToBerserkFairy = true;
}

cAIDarklord2V::~cAIDarklord2V() {
    EnemyRemoveScheduledCalls(this);
    m_summonPoints.Clear();
}

// The base of all life percentages here is the life of the actor class, not the current life.
// Without a walk character or a class it falls back to 100.
int cAIDarklord2V::FullLife() const {
    const cWalkCharEntity* w = GetWalkChar();
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    return cls ? cls->Life : 100;
}

int cAIDarklord2V::CountWarriors() {
    return cAITeamList::Exists() ? cAITeamList::GetInstance()->CountMembersByBehaviour(kMeta, kWarrior, true) : 0;
}

// False also when the walk character or its action control is missing, so Dodge then reports that
// no dodge took place.
bool cAIDarklord2V::PlayAt(const char* action, bool forced) {
    cWalkCharEntity* w = GetWalkChar();
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, forced, 1.0f);
}

// Script members and methods -------------------------------------------------------------------------------

bool cAIDarklord2V::AccessInt(const char* name, int* value, bool set) {
    if (!EnemyNameIs(name, "iWave"))
        return cAIEnemy::AccessInt(name, value, set);
    if (set)
        iWave = *value;
    else
        *value = iWave;
    return true;
}

int cAIDarklord2V::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    static const char* const kMethods[] = {"OnInvoke", "StartWave2", "RecoverFromCatch", "RecoverFromFinalGrip",
                                           "KillAllVampireWarriors"};
    bool known = false;
    for (const char* m : kMethods)
        known = known || EnemyNameIs(name, m);
    if (!known)
        return cAIEnemy::CallFunction(name, args, state);
    // A known name with null arguments is answered with 1 and nothing is run.
    if (!args)
        return 1;
    // Arguments that do not match go to the base class, even though the name is one of those
    // above.
    if (!cScriptArgs(args).Match(""))
        return cAIEnemy::CallFunction(name, args, state);
    if (EnemyNameIs(name, "OnInvoke"))
        Invoke();
    else if (EnemyNameIs(name, "StartWave2"))
        StartWave2();
    else if (EnemyNameIs(name, "RecoverFromCatch"))
        RecoverFromCatch();
    else if (EnemyNameIs(name, "RecoverFromFinalGrip"))
        RecoverFromFinalGrip();
    else
        KillAllVampireWarriors();
    return 0;
}

void cAIDarklord2V::StartWave2() {
    // Written before the special state is ended, so SpecialStateEndName(0) already answers
    // "CrazyEnd" from here on, even when the call comes from wave 3.
    iWave = 2;
    SetSpecialState(false, 0);
    // Protection is held in two places, the entity's own flag and the boss flag. OnDamage and
    // FinalGrip set both, so both have to be lifted here.
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
    SetBossInvulnerable(0);
    LeaveEngagement();
}

void cAIDarklord2V::RecoverFromCatch() {
    // A call that comes late, in wave 2 or 3, does nothing. Otherwise it would lift the protection
    // that the final grip relies on.
    if (iWave != 1)
        return;
    SetSpecialState(false, 0);
    cWalkCharEntity* w = GetWalkChar();
    if (w)
        w->SetInvulnerable(false);
    SetBossInvulnerable(0);
    // Raises life to a share of the full life but never lowers it. With a full life of 1000 and
    // "RecoverPercentWave1" at 60, a life of 450 becomes 600, while 700 stays 700.
    if (w)
        w->SetLife(std::max(w->GetLife(), int(float(FullLife()) * GetEnemyParam("RecoverPercentWave1") * 0.01f)));
}

void cAIDarklord2V::RecoverFromFinalGrip() {
    // The final grip leads back to wave 2, whose threshold test is then live again.
    // "RecoverPercentWave2" must therefore lie above "CrazyThresholdPercentWave2", or the next
    // blow that counts can start the grip again.
    StartWave2();
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetLife(std::max(w->GetLife(), int(float(FullLife()) * GetEnemyParam("RecoverPercentWave2") * 0.01f)));
}

void cAIDarklord2V::KillAllVampireWarriors() {
    // False takes in the disabled warriors as well; those already without life are skipped.
    for (cWalkCharEntity* w : Warriors(false)) {
        if (w->GetLife() <= 0)
            continue;
        w->GetHitRecord().SetAttacker("");
        w->SetInvulnerable(false);
        w->SetLife(0);
    }
}

// Activation and the chase -----------------------------------------------------------------------------------

bool cAIDarklord2V::OnActivate() {
    // The call goes straight to cAIChar, so a step put into cAIEnemy::OnActivate would not run for
    // this boss.
    if (!cAIChar::OnActivate())
        return false;
    SetBossName(EntityName());
    if (!bIsAttacking)
        StartChase();
    bInvulnerableToFairy = true;
    SetupDarkFairyValues();
    return true;
}

cAIComponent* cAIDarklord2V::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    // IsClassDesc also accepts the general enemy chase names, so a request for the ordinary chase
    // gets this boss's own state. The parameters are cast unchecked: whoever asks for these names
    // must pass an stChaseParams.
    if (desc && *desc && parameters && cAICharStChaseDarklord2V::IsClassDesc(*desc))
        return new cAICharStChaseDarklord2V(GetEntity(), owner, *static_cast<const stChaseParams*>(parameters));
    return cAIEnemy::CreateState(desc, parameters, owner);
}

bool cAIDarklord2V::StartChase() {
    if (!cAIEnemy::StartChase())
        return false;
    cEntity* target = GetTargetEntity();
    if (!target)
        return false;
    // r runs from 0 to 1 with both ends included, so the third argument below lies between 700 and
    // 900. A draw of 16383 gives about 0.5 and so about 800.
    const float r = float(Rand() & 0x7FFF) / 32767.0f;
    stChaseParams p;
    p.Set(target, 300.0f, 700.0f + r * 200.0f, 1.0f, 3.0f, true);
    return EnterRequestedState(cAICharStChaseDarklord2V::kDesc, &p);
}

bool cAIDarklord2V::BeginAttackTurn() {
    if (!cAIEnemy::BeginAttackTurn())
        return false;
    return StartChaseDoAction();
}

bool cAIDarklord2V::IsAttacking() {
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DarkJump", "ThrowBats", "Invoke"}))
        return true;
    return cAIEnemy::IsAttacking();
}

// Hits, defence and the special states ----------------------------------------------------------------------------

void cAIDarklord2V::ReactToPreHit(const char* attacker, float time, const V3D& point, int dodgeValue, int extra) {
    // In wave 3 the base is not told of a coming blow, so no reaction of its choosing can break
    // into the grip.
    if (iWave == 3)
        return;
    cAIEnemy::ReactToPreHit(attacker, time, point, dodgeValue, extra);
}

// The order of the tests matters. A protected boss leaves at once, so blows during the crazy state
// or the grip cannot start it a second time; blows from its own group heal before any threshold is
// looked at. The blow that crosses a threshold is not passed on to cAIEnemy::OnDamage.
void cAIDarklord2V::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w || damage <= 0 || w->IsInvulnerable())
        return;
    cEntity* enemy = FindUsableEntity(attacker);
    if (!enemy)
        return;
    const int L = w->GetLife();
    const float F = float(FullLife());
    // Every entity starts in group 0, the player too: his blows are never its group's.
    if (enemy != GetPlayerEntity() && enemy->IsTypeHash(EntityType::WalkChar) &&
        enemy->GetGroupIndex() == w->GetGroupIndex()) {
        // Its own group's blows feed it.
        w->SetLife(L + damage);
        return;
    }
    if (iWave == 1) {
        const float p = GetEnemyParam("CrazyThresholdPercentWave1") * 0.01f;
        // Strictly below the threshold, unlike wave 2. With a full life of 1000 and 50 percent, a
        // life of 500 does not trigger here but 499 does, and is then put back to 500. A "Crystal"
        // blow leaves it at 499.
        if (F * p > float(L)) {
            if (!EnemyNameIs(w->GetHitRecord().Type.c_str(), "Crystal"))
                w->SetLife(std::max(L, int(F * p)));
            w->SetInvulnerable(true);
            StartSpecialStateFor(GetEnemyParam("TimeCrazyWave1"), 0);
            SetBossInvulnerable(1);
            return;
        }
    } else if (iWave == 2) {
        const float p = GetEnemyParam("CrazyThresholdPercentWave2") * 0.01f;
        // Here reaching the threshold is enough: with 1000 and 50 percent, 500 already starts the
        // grip. Life is left at about the threshold, so it is the change to wave 3 and the
        // protection that keep the test from firing again.
        if (F * p >= float(L)) {
            w->SetLife(std::max(L, int(F * p)));
            // Ended while iWave is still 2, so the state closes under its "Crazy" names. After
            // FinalGrip the same kind would answer with the "Stunned" ones.
            SetSpecialState(false, 0);
            FinalGrip();
            return;
        }
    }
    cAIEnemy::OnDamage(damage, attacker);
}

void cAIDarklord2V::FinalGrip() {
    cWalkCharEntity* w = GetWalkChar();
    cWalkCharEntity* player = GetPlayerWalkChar();
    // Without a walk character nothing is done and iWave stays at 2. A missing player only skips
    // his half of the mutual targeting.
    if (!w)
        return;
    w->SetPosition(kGripPoint);
    // 1.57 radians is a quarter turn. Body and view get the same angles, so it does not look aside
    // from where it stands.
    const V3D facing(0.0f, 1.57f, 0.0f);
    w->SetAngles(facing);
    w->SetViewAng(facing);
    w->SetInvulnerable(true);
    w->SetTargetEntity("Kestrel");
    if (player)
        player->SetTargetEntity(w->GetName());
    PlayAt("WhipDl2Catched2Init", true);
    SetBossInvulnerable(1);
    iWave = 3;
}

bool cAIDarklord2V::Dodge(int sector, float time, int dodgeValue) {
    (void)time;
    // A dodge is not restarted while one is playing, and the jump and the bats are not broken off
    // for one.
    if (EnemyNameIsOneOf(GetChannel0Action(), {"DodgeBack", "DodgeLeft", "DodgeRight", "DarkJump", "ThrowBats"}))
        return false;
    switch (MoveForHitReaction(300.0f, sector, dodgeValue)) {
    case AI_SIDE_RIGHT: return PlayAt("DodgeRight", true);
    case AI_SIDE_LEFT: return PlayAt("DodgeLeft", true);
    case AI_SIDE_BACK: return PlayAt("DodgeBack", true);
    default: return false;
    }
}

// Kind 0 has two faces: crazy in waves 1 and 2, stunned from wave 3 on. The three name methods
// must switch at the same wave, or a state would start under one name and end under the other.
const char* cAIDarklord2V::SpecialStateName(int kind) {
    if (kind == 0)
        return iWave >= 3 ? "Stunned" : "Crazy";
    return cAIEnemy::SpecialStateName(kind);
}

const char* cAIDarklord2V::SpecialStateEndName(int kind) {
    if (kind == 0)
        return iWave >= 3 ? "StunnedEnd" : "CrazyEnd";
    return cAIEnemy::SpecialStateEndName(kind);
}

const char* cAIDarklord2V::SpecialStateStartName(int kind) {
    if (kind == 0)
        return iWave >= 3 ? "Stunned" : "Crazy";
    return cAIEnemy::SpecialStateStartName(kind);
}

bool cAIDarklord2V::CanGoCrazy(int kind) {
    // The base already lengthens a protected crazy state for these causes.
    if (!cAIEnemy::CanGoCrazy(kind))
        return false;
    if (kind != 2 && kind != 5)
        return true;
    if (iWave == 3 && bIsCrazy && iCrazyState == 0) {
        // In the grip these causes start nothing new but wind the elapsed time back by 2, which
        // prolongs the present state: 5.0 becomes 3.0, and 1.5 becomes 0.
        specialElapsed = std::max(specialElapsed - 2.0f, 0.0f);
        return false;
    }
    const cWalkCharEntity* w = GetWalkChar();
    // A boss tied to another character's action, as master or follower, is not torn out of it,
    // since the partner would be left in its half.
    const cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr;
    if (EnemyNameIsOneOf(GetChannel0Action(), {"ThrowBats", "DarkJump"}) ||
        (ctrl && (ctrl->GetMaster() || !ctrl->GetFollowers().empty())))
        return false;
    return true;
}

// The attack choice --------------------------------------------------------------------------------------------------

bool cAIDarklord2V::CanCatch() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w || AIGvarInt("VialProtection", 0) == 1 || player->IsFalling() || iWave != 1)
        return false;
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // The stamp lives in the shared statistics manager, not in this object. With a wait of 20 and
    // a last catch at 100, the next is possible only after 120.
    if (!(GetWorldTime() - stats->GetTimeStamp(kLastCatch) > GetEnemyParam("MinTimeBetweenCatches")))
        return false;
    // 250000 is 500 squared: the player must be closer than 500 units.
    return EnemyDistanceSq(player, w) < 250000.0f && !EnemyNameContains(GetChannel0Action(), "Hit") &&
           !cAITeamManager::GetInstance()->IsStopped();
}

void cAIDarklord2V::StartCatch() {
    // Stamped before anything can fail, so an attempt that does not get as far as playing the
    // action also restarts the wait.
    cAIStatisticsManager::GetInstance()->SetTimeStamp(kLastCatch);
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    w->SetTargetEntity("Kestrel");
    if (cWalkCharEntity* player = GetPlayerWalkChar())
        player->SetTargetEntity(w->GetName());
    PlayAt("WhipDL2CatchedInit", false);
}

void cAIDarklord2V::EvaluateAttackChoice() {
    // Cleared first, so each early return below leaves no decision pending.
    decisionPending = false;
    if (!attackMode)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    auto* chase = dynamic_cast<cAICharStChase*>(FindSubComponent("CHASE ENEMY STATE CHAR", false, 15));
    // An action already chosen is dropped when the line to the enemy is blocked, which lets a new
    // choice be made in the same call.
    if (chase && !chase->IsLineClear())
        record->action = " ";
    if (!(record->action == " "))
        return;
    if (EnemyNameIsOneOf(GetChannel0Action(),
                         {"Attack", "Attack0", "Attack1", "BlockBreaker", "DarkJump", "ThrowBats", "Invoke"}))
        return;
    // The catch comes before the ordinary choice and replaces it; decisionPending then stays
    // false.
    if (CanCatch()) {
        StartCatch();
        return;
    }
    decisionPending = true;
    if (iWave == 3) {
        // Leads ChooseNextAction to ChooseAttack, which returns at once in wave 3, so no attack is
        // written during the grip.
        playerNotCovering = true;
        return;
    }
    playerNotCovering = cAIStatisticsManager::GetInstance()->blockTime < 1.0f;
    // One time in three an open player is treated as covering, so "BlockBreaker" also turns up
    // against a player who does not block.
    if (playerNotCovering && Rand() % 3 == 0)
        playerNotCovering = false;
}

void cAIDarklord2V::ChooseNextAction() {
    if (playerNotCovering)
        ChooseAttack();
    else
        ChooseAttackAgainstCover();
}

// Starts from the state's present record and changes just the action row, so the other settings
// survive. With a null action the record is applied again as it was. Outside the chase-do-action
// state there is nothing to write to.
void cAIDarklord2V::WriteChoice(const char* action, float minimum, float maximum) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state)
        return;
    stChaseDoActionParams record;
    state->GetParams(&record);
    if (action) {
        sEnemyAttackRow row;
        row.action = action;
        row.minimum = minimum;
        row.maximum = maximum;
        row.setVertical = false;
        row.setApproach = false;
        EnemyAttackRow(&record, row);
    }
    EnemyApplyRecord(this, state, record);
}

bool cAIDarklord2V::CanInvoke() {
    if (!(GetWorldTime() - lastInvocationTime > GetEnemyParam("MinTimeBetweenInvocations")) || bIsCrazy)
        return false;
    const int most = int(GetEnemyParam(iWave == 1 ? "MaxVampWarriorsWave1" : "MaxVampWarriorsWave2"));
    // At least two places must be free. With a maximum of 4 it may summon with 0, 1 or 2 warriors
    // but not with 3; Invoke then fills up to the full 4.
    return CountWarriors() < most - 1;
}

void cAIDarklord2V::ChooseAttack() {
    if (iWave == 3 || !EnemyChaseDoAction(this))
        return;
    if ((Rand() & 1) && (iWave == 1 || iWave == 2) && CanInvoke()) {
        WriteChoice("Invoke", 0.0f, 1000.0f);
        return;
    }
    static const struct {
        const char* name;
        float minimum, maximum;
    } kWave1[] = {{"Attack", 0, 300}, {"Attack0", 0, 300}, {"Attack1", 0, 300}},
      kWave2[] = {{"ThrowBats", 400, 600}, {"DarkJump", 200, 400}, {"Attack1", 0, 200}};
    const int pick = RandomNoRepeat(0, 3, EnemyBehaviourKey(this));
    // A pick outside 0 to 2 would read past the tables, so it writes no new action. In wave 2 a
    // pick of 1 gives "DarkJump" with the range 200 to 400.
    if ((iWave != 1 && iWave != 2) || pick < 0 || pick > 2) {
        WriteChoice(nullptr, 0.0f, 0.0f);
        return;
    }
    const auto& row = iWave == 1 ? kWave1[pick] : kWave2[pick];
    WriteChoice(row.name, row.minimum, row.maximum);
}

void cAIDarklord2V::ChooseAttackAgainstCover() {
    if (!EnemyChaseDoAction(this))
        return;
    RandomNoRepeat(0, 1, EnemyBehaviourKey(this));
    WriteChoice("BlockBreaker", 0.0f, 300.0f);
}

// Summoning ----------------------------------------------------------------------------------------------------------

void cAIDarklord2V::Invoke() {
    // Set before the checks, so a call that places no warrior also restarts the wait.
    lastInvocationTime = GetWorldTime();
    cWorld* world = GetWorld();
    const cWalkCharEntity* self = GetWalkChar();
    const int n = int(GetEnemyParam(iWave == 1 ? "MaxVampWarriorsWave1" : "MaxVampWarriorsWave2")) - CountWarriors();
    if (n <= 0 || !world || !self || m_summonPoints.GetCount() == 0)
        return;
    cAITeamList* teams = cAITeamList::GetInstance();
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "VW%i", n + i);
        auto* w = dynamic_cast<cWalkCharEntity*>(world->CreateEntity(name, 0.0f, 0.0f, 0.0f, EntityType::WalkChar));
        if (!w)
            continue;
        w->SetActClass(kWarrior);
        const float radius = w->GetRadius();
        bool placed = false;
        // Each try draws a point at random and may draw the same one again, so five tries can fail
        // although a point is free. A point is taken when a warrior or the boss itself is found
        // within the new warrior's radius.
        for (int t = 0; t < kSummonTries && !placed; ++t) {
            const V3D& point = m_summonPoints.At(unsigned(Rand()) % m_summonPoints.GetCount());
            const char* warrior = teams->GetNearestMemberToPoint(kMeta, kWarrior, radius, point);
            const char* lord = teams->GetNearestMemberToPoint(kMeta, "Darklord2V", radius, point);
            if ((warrior && *warrior) || (lord && *lord))
                continue;
            // The AI is created only once a point is found, so a warrior that is given up never
            // has one.
            auto* ai = new cAIVampireWarrior(w, nullptr, kWarrior);
            ai->SetEnable(true);
            w->SetAIChar(ai);
            if (w->GetActCtrl())
                w->GetActCtrl()->PlayAction("Appear", true, 1.0f);
            w->SetActive(true);
            w->SetPosition(point);
            // Joined after it stands on its point: the next round's search goes through the team,
            // and so finds this point occupied.
            teams->AddMember(kWarriorTeam, kMeta, w->GetName());
            placed = true;
        }
        if (!placed) {
            DebugPrintf("%s: no free summon point for %s\n", EntityName(), w->GetName());
            // Without a point it has no AI and still stands at the origin where it was created, so
            // it is removed.
            w->Delete();
        }
    }
}

// The chase ------------------------------------------------------------------------------------------------------------

bool cAICharStChaseDarklord2V::ChaseStep() {
    if (cAICharStChaseEnemy::ChaseStep())
        return true;
    cAIChar* ai = GetAI();
    redrawTimer += Step();
    // The timer and the period both start at 1, so the first step with any time in it draws at
    // once. Later draws come about one period apart.
    if (redrawTimer > redrawPeriod) {
        redrawTimer = 0.0f;
        auto* specialised = dynamic_cast<cAICharSpec*>(ai);
        if ((Rand() & 1) || !specialised)
            strafeMode = AI_SIDE_NONE;
        else
            strafeMode = specialised->FindFreeDirection(200.0f, strafeMode);
    }
    if (strafeMode == AI_SIDE_RIGHT || strafeMode == AI_SIDE_LEFT) {
        if (EnemyTryStrafe(this, strafeMode, 200.0f))
            return true;
        strafeMode = AI_SIDE_NONE;
        // After a blocked strafe the timer restarts part of the way along. At 0.7 the next draw
        // comes after 0.3 instead of a full period.
        redrawTimer = RandRange(0.5f, 1.0f);
    } else if (strafeMode != AI_SIDE_NONE) {
        return true;
    }
    sWalkCharControl* control = GetControl();
    if (control)
        control->Str = 0.0f;
    auto* w = dynamic_cast<cWalkCharEntity*>(GetEntity());
    const char* action = EnemyChannel0(w);
    // Either idle already playing is left to run, so it is not swapped for the other on each step.
    if (!w || !w->GetActCtrl() || EnemyNameIsOneOf(action, {"RelaxCombat", "RelaxCombat0"}))
        return true;
    w->GetActCtrl()->PlayAction((Rand() & 1) ? "RelaxCombat0" : "RelaxCombat", false, 1.0f);
    return true;
}
