/*
 * Supplies the shared base behaviour of enemy AI: tuning lookups, random picks that avoid repeats,
 * attack-candidate registration and state creation. Enabling an enemy settles its home point and
 * trigger area once, then registers it with the team manager; disabling or destroying it withdraws
 * it. States come from a file-wide table that other code fills through SetEnemyStateRow, and the
 * base class handles descriptions no row accepts. The "stopped in chase" times and last random
 * choices live in the statistics manager under string keys, not in the enemy.
 */
#include "AI/Specific/AIEnemy.h"
#include "AI/Specific/AIEnemyShared.h"

#include "AI/AIWorldManagers.h"
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/TriggerArea.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int g_showObstacleCheck = 0;
cIGvar ShowAIObstacleCheckGvar("ShowAIObstacleCheck", &g_showObstacleCheck, GV_COMMAND,
                               "0 = No Show, 1 = Show Breakable obstacle check output");
cIGvar EnableLanternAlertGvar("EnableLanternAlert", 0, 0,
                              "1: Enemies can be alerted by lantern presence, 0: Will not be alerted by lantern");
cIGvar BlockDebugOutputGvar("BlockDebugOutput", 0, GV_COMMAND, "0 = No Show, 1 = Show DebugBlock Output");

// The table is built on the first call, so rows can be registered even from another file's static
// initialiser. Rows start with null pointers, and the index isn't checked here: callers must keep
// it below ENEMY_ROW_COUNT.
sEnemyStateRow& Row(int i) {
    static sEnemyStateRow rows[ENEMY_ROW_COUNT];
    return rows[i];
}

// Keeps the low 15 bits, so the result runs from 0 to 1 with both ends included.
float Rand01() { return float(Rand() & 0x7FFF) / 32767.0f; }

} // namespace

int& ShowAIObstacleCheckValue() { return g_showObstacleCheck; }

// An out-of-range row is ignored; setting a row again replaces its earlier functions.
void SetEnemyStateRow(eEnemyStateRow row, const sEnemyStateRow& value) {
    if (row >= 0 && row < ENEMY_ROW_COUNT)
        Row(row) = value;
}

cPy_Function* cAIEnemy::BlindEntityByBlockFunc() {
    // Empty until the first enemy binds it.
    static cPy_Function* shared = new cPy_Function;
    return shared;
}

cAIEnemy::cAIEnemy(cEntity* entity, cAIComponent* creator, const char* behaviourName)
    : cAICharSpec(entity, creator, behaviourName) {
    // Random starting clocks, within the default periods of 0.1 and 1.0, keep enemies created
    // together from all running these checks in the same frame.
    areaTickClock = Rand01() * 0.1f;
    obstacleClock = Rand01();
    // The do-action record: the general defaults, then the enemies' range of 0..200.
    m_doAction.target = entity ? entity->GetName() : "";
    m_doAction.distance = 200.0f;
    m_doAction.minDistance = 0.0f;
    m_doAction.value1 = 0.0f;
    m_doAction.value2 = 0.0f;
    m_doAction.flag = 1;
    if (!BlindEntityByBlockFunc()->IsSet())
        BlindEntityByBlockFunc()->SetFunc("WeaponsAttacks.BlindEntityByBlock");
    // During construction a virtual call reaches this class's version, so a derived kind's
    // override has no say here.
    if (UsesAreaStates()) {
        areaState = AREA_NONE;
        outsideTimer = 0.0f;
        timeInAreaState = 0.0f;
    }
    StampStoppedInChase();
}

cAIEnemy::~cAIEnemy() {
    DetachJump();
    ReleaseAllFairies();
    if (cAITeamManager* teams = cAITeamManager::PeekInstance())
        teams->RemoveCandidate(this);
    // Scheduled calls on this enemy (the block resolution among them) go with it.
    if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
        sched->RemoveTarget(this);
    // The scheduler owns this functor, so the pointer is only cleared, never deleted.
    blockResolution = nullptr;
    phrases.clear();
}

// Tuning values and choices -----------------------------------------------------------

const cAIBehavParam* cAIEnemy::FindEnemyParam(const char* name) const {
    // Null here means either no manager or no value in both sections; GetEnemyParam tells the two
    // apart.
    if (!cAIBehavParamManager::Exists())
        return nullptr;
    const cAIBehaviour* b = GetBehaviour();
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    // The kind's own value, found once; else the one all enemies share.
    for (const char* section : {b && b->GetName() ? b->GetName() : "", "AllEnemies"})
        if (const cAIBehavParamContainer* c = params->GetBehavParamContainer(section))
            if (const cAIBehavParam* p = c->GetParam(name))
                return p;
    return nullptr;
}

float cAIEnemy::GetEnemyParam(const char* name) const {
    if (const cAIBehavParam* p = FindEnemyParam(name))
        return p->m_value;
    // Missing: the shared section's read says so in the log.
    return cAIBehavParamManager::Exists() ? cAIBehavParamManager::GetInstance()->GetFloat("AllEnemies", name) : 0.0f;
}

// The memo is reused only while the edit count and the section name both match. The edit count
// guards the cached pointer against changed sections, and the name guards it against a switched
// behaviour. Use one memo per parameter name, because the name itself isn't compared.
float cAIEnemy::GetEnemyParam(const char* name, sParamMemo* memo) const {
    const cAIBehaviour* b = GetBehaviour();
    const char* section = b && b->GetName() ? b->GetName() : "";
    const unsigned edits = cAIBehavParamManager::GetEdits();
    if (memo->param && memo->edits == edits && memo->section == section)
        return memo->param->m_value;
    memo->param = FindEnemyParam(name);
    // A missing value keeps no memo, so every read still says so.
    if (!memo->param)
        return GetEnemyParam(name);
    memo->edits = edits;
    memo->section = section;
    return memo->param->m_value;
}

bool cAIEnemy::HasEnemyParam(const char* name) const {
    const cAIBehaviour* b = GetBehaviour();
    return cAIBehavParamManager::Exists() &&
           cAIBehavParamManager::GetInstance()->HasParam(b ? b->GetName() : "", name);
}

// Here count is the exclusive upper end, not a number of choices. With first 2 and count 5 the
// draw gives 2, 3 or 4; if 4 was also the last choice, it steps to 5, which equals count, and
// wraps to 2.
int cAIEnemy::RandomNoRepeat(int first, int count, const char* key) {
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    // A range of one value (or none) has nothing to avoid: no draw, no division by zero.
    if (count - first <= 1) {
        stats->SetLastChoice(key, first, playerNotCovering);
        return first;
    }
    const cAIStatisticsManager::sLastChoice last = stats->GetLastChoice(key);
    int r = first + Rand() % (count - first);
    // A repeat is avoided only if the last choice was made with the same playerNotCovering value;
    // after that flag flips, the same index may come up again.
    if (r == last.choice && last.flag == playerNotCovering) {
        ++r;
        if (r == count)
            r = first;
    }
    stats->SetLastChoice(key, r, playerNotCovering);
    return r;
}

void cAIEnemy::FormatStoppedKey(char* key, size_t size) const {
    // The key is built from the entity's name, so enemies with equal names share one stamp. The
    // prefix takes 19 characters, leaving 108 for the name before snprintf cuts it.
    std::snprintf(key, size, "TimeStoppedInChase_%s", EntityName());
}

void cAIEnemy::StampStoppedInChase() {
    char key[STOPPED_KEY_SIZE];
    FormatStoppedKey(key, sizeof(key));
    cAIStatisticsManager::GetInstance()->SetTimeStamp(key);
}

float cAIEnemy::GetStoppedInChaseStamp() {
    char key[STOPPED_KEY_SIZE];
    FormatStoppedKey(key, sizeof(key));
    return cAIStatisticsManager::GetInstance()->GetTimeStamp(key);
}

bool cAIEnemy::HasPatrolControl() { return FindSubComponent("AI PATROL CONTROL", false, AI_STATUS_ACTIVE) != nullptr; }

void cAIEnemy::SetupDarkFairyValues() {
    cPy_Function fn;
    if (!fn.SetFunc("AIEnemy.SetupDarkFairyValues"))
        return;
    fn.PushString(EntityName());
    fn.Call(true);
}

bool cAIEnemy::IsPlayerTargetUsingStamina(const cEntity* entity) const {
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(entity);
    cEntity* player = GetPlayerEntity();
    if (!w || !player)
        return false;
    cBaseScriptType* target = nullptr;
    // AccessObject isn't const, hence the cast; passing false for set makes this a read.
    const_cast<cWalkCharEntity*>(w)->AccessObject("oTarget", &target, false);
    return target == player && AIGvarInt("IsKestrelUsingStamina", 0) != 0;
}

// Enable, engagement and the factory ---------------------------------------------------

bool cAIEnemy::SetEnable(bool enable) {
    cAITeamManager* teams = cAITeamManager::GetInstance();
    if (!enable) {
        if (teams)
            teams->RemoveCandidate(this);
        return cAICharSpec::SetEnable(false);
    }
    // Runs on the first enable only, so re-enabling an enemy that has moved keeps its original
    // home point. An area assigned beforehand is kept too.
    if (!areaSetUp) {
        areaSetUp = true;
        GetAIPosition(&areaPoint, GetEntity());
        if (!area)
            area = FindTriggerAreaAt(areaPoint);
    }
    if (teams)
        teams->AddCandidate(this, false);
    return cAICharSpec::SetEnable(true);
}

void cAIEnemy::LeaveEngagement() {
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->ReleaseAttacker(this);
}

void cAIEnemy::DropSmartData() {
    // With smart data the enemy goes through LeaveEngagement, which releases the attacker; without
    // it the team manager is told to remove the attacker instead.
    if (GetAssignedSmartData()) {
        cAICharSpec::DropSmartData();
        LeaveEngagement();
        return;
    }
    if (cAITeamManager* teams = cAITeamManager::GetInstance())
        teams->RemoveAttacker(this);
}

void cAIEnemy::OnStaticThink() {
    if (attackMode)
        LeaveEngagement();
}

void cAIEnemy::OnDeath(const char* attacker) { Die(attacker, "HitDeath"); }

cAIComponent* cAIEnemy::CreateState(const char** desc, void* parameters, cAIComponent* owner) {
    if (desc && *desc) {
        // Rows are tried in enum order and the first that accepts wins, so the order matters when
        // two rows accept the same description. A row without a make function is skipped.
        for (int i = 0; i < ENEMY_ROW_COUNT; ++i) {
            const sEnemyStateRow& row = Row(i);
            bool accepts = row.accepts && row.make && row.accepts(*desc);
            // This description is accepted even if the row's own test is missing or refuses it.
            if (i == ENEMY_ROW_CHASE_DO_ACTION && row.make && AIDescEquals(*desc, "CHASE DO ACTION ENT ENEMY CHAR STATE"))
                accepts = true;
            // Patrol control is always created without the caller's parameters.
            if (accepts)
                return row.make(GetEntity(), owner, i == ENEMY_ROW_PATROL_CONTROL ? nullptr : parameters);
        }
    }
    return cAICharSpec::CreateState(desc, parameters, owner);
}

// Simple bodies ------------------------------------------------------------------------

bool cAIEnemy::IsBlocking() {
    const char* a = GetChannel0Action();
    // "BlockBreaker" also contains "Block", so it has to be ruled out separately.
    return EnemyNameContains(a, "Block") && !EnemyNameContains(a, "BlockBreaker");
}

bool cAIEnemy::IsDodging() {
    const char* a = GetChannel0Action();
    // Only the exact name "DodgeBreaker" is excluded; a longer name containing it still counts as
    // a dodge.
    return EnemyNameContains(a, "Dodge") && std::strcmp(a, "DodgeBreaker") != 0;
}

bool cAIEnemy::IsInHitAction() {
    return EnemyNameContains(GetChannel0Action(), "Hit");
}

// Strictly greater: with the default period of 3, exactly 3 seconds after the stamp is still too
// early.
bool cAIEnemy::IsAttackBackReady() { return GetWorldTime() - attackBackStamp > attackBackPeriod; }

void cAIEnemy::OnBlockRefused() { DebugPrintfCh(DEBUG_CH_AI_TRACE, "Can\xB4t block so frequently\n"); }

bool cAIEnemy::TwoSecondsSinceStamp() { return GetWorldTime() - hitPauseStamp > 2.0f; }

bool cAIEnemy::FindJumpTarget(V3D* point, float minDistance, float maxDistance) {
    (void)point, (void)minDistance, (void)maxDistance;
    // By default there is no jump target and point is left untouched; a kind that jumps overrides
    // this.
    return false;
}

// Debug drawing ------------------------------------------------------------------------

const char* cAIEnemy::AreaStateText(char* buffer, size_t size) const {
    // Only the attack-out state shows outsideTimer. The text goes into the caller's buffer, which
    // is also the return value, so it lives only as long as that buffer.
    switch (areaState) {
    case AREA_NOT_IN: std::snprintf(buffer, size, "NOT_IN_AREA"); break;
    case AREA_IN: std::snprintf(buffer, size, "IN_AREA"); break;
    case AREA_ATTACK_OUT: std::snprintf(buffer, size, "ATTACK_OUT_OF_AREA (%.2f)", double(outsideTimer)); break;
    case AREA_RETURN: std::snprintf(buffer, size, "RETURN_TO_AREA"); break;
    default: std::snprintf(buffer, size, "NONE"); break;
    }
    return buffer;
}

void cAIEnemy::DebugDraw() {
    cWalkCharEntity* w = GetWalkChar();
    if (w && ShowStAIValue() != 0) {
        V3D p;
        GetAIPosition(&p, w);
        const V3D above(p.x, p.y + 90.0f, p.z), below(p.x, p.y - 70.0f, p.z);
        char text[64];
        TextPrintf3D(above, "%s", AreaStateText(text, sizeof(text)));
        TextPrintf3D(below, "%s", attackMode ? "ATTACK_MODE" : "DO_NOT_ATTACK_MODE");
    }
    if (w && g_showObstacleCheck != 0) {
        V3D centre;
        float radius = 0.0f;
        ObstacleProbe(&centre, &radius);
        // The colour reflects the stored obstacleFound flag; drawing makes no new search.
        DebugDrawSphere(centre, radius, obstacleFound ? 0xffff0000u : 0xff00ff00u, 10, 10);
    }
    cAICharSpec::DebugDraw();
}
