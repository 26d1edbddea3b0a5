// The necromancer's summons: its pool of prepared zombies, the rings of
// zombies and reapers it raises round the player from its own life, the
// leeching that drains them back and the kill of all it raised.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AITeam.h"
#include "AI/Specific/AINecromancer.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIReaper.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AIZombie.h"
#include "Actions/ActCtrl.h"
#include "Global/Math/Random.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>

namespace {

// CountAlive, EnabledMembers and the AddMember calls below pass this same name, so creatures are
// added and counted under one heading.
constexpr const char* kMeta = "ENEMIES";
constexpr const char* kZombieCrew = "zombiecrew";
constexpr const char* kReaperCrew = "reapercrew";
// Slightly less than two pi. The ring loops stop once their angle is greater than this value.
constexpr float kFullTurn = 6.28f;

cAITeamList* Teams() { return cAITeamList::GetInstance(); }

// The list is asked for only when it exists, and a crew that was never formed counts the same as
// an empty one.
bool CrewHasMembers(const char* crew) {
    if (!cAITeamList::Exists())
        return false;
    const cAITeam* team = Teams()->FindTeam(crew);
    return team && team->GetNumMembers() > 0;
}

int CountAlive(const char* behaviour) {
    return cAITeamList::Exists() ? Teams()->CountMembersByBehaviour(kMeta, behaviour, true) : 0;
}

// The low 15 bits of the random number, 0 to 32767, are spread over -150 to +150: 0 gives -150 and
// 32767 gives +150.
float RingJitter() { return float(Rand() & 0x7FFF) * (300.0f / 32767.0f) - 150.0f; }

// How many the life pays for: one step at a time while the life stays above the floor.
int Affordable(int max, int alive, int life, int cost, float floor) {
    // Life 300, cost 20 and floor 250 pay for three: 280, 260, then 240 ends the loop. The last
    // one may carry the life below the floor, since only the life before each step has to lie
    // above it. With as many alive as max the loop makes no pass, so that case gives 0 too.
    if (alive > max)
        return 0;
    int n = 0;
    float left = float(life);
    if (left > floor) {
        while (n < max - alive) {
            ++n;
            left -= float(cost);
            if (!(left > floor))
                break;
        }
    }
    return n;
}

// The angle step of a ring of n; with none affordable one name is still tried.
float RingStep(int n) { return n > 0 ? kFullTurn / float(n) : 2.0f * kFullTurn; }

// The script receives the necromancer's name first and the creature second. Without the script
// function no ball is made, and the creature stays as the caller left it.
void CallBall(const char* function, const char* necromancer, cEntity* creature) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushString(necromancer);
    f.PushObject(creature);
    f.Call(false);
}

// The script gets the place as three numbers and no creature, so the ball does not depend on a
// zombie or reaper that is about to go.
void CallLeechBall(const char* function, const V3D& at, const char* necromancer) {
    cPy_Function f;
    if (!f.SetFunc(function))
        return;
    f.PushFloat(at.x);
    f.PushFloat(at.y);
    f.PushFloat(at.z);
    f.PushString(necromancer);
    f.Call(false);
}

// The creature's life to 0 with no attacker named; its protection does not save it.
void KillCreature(cWalkCharEntity* w) {
    w->GetHitRecord().SetAttacker("");
    // InvokeReapers leaves its reapers invulnerable, so the flag is lifted before the life is set.
    w->SetInvulnerable(false);
    w->SetLife(0);
}

// Callers walk a copied vector and not the team's own list, so they can delete crew members or
// kill creatures inside their loops. Members without an AI or a walking body are left out.
std::vector<cWalkCharEntity*> EnabledMembers(const char* behaviour) {
    std::vector<cWalkCharEntity*> out;
    if (!cAITeamList::Exists())
        return out;
    cAIEntityList list;
    Teams()->GetMembersByBehaviour(kMeta, behaviour, &list, true);
    for (cAI* ai : list.ais)
        if (auto* w = dynamic_cast<cWalkCharEntity*>(ai ? ai->GetEntity() : nullptr))
            out.push_back(w);
    list.ais.clear();
    return out;
}

} // namespace

// The pool keeps names, not pointers, so InvokeZombies can notice a zombie that has gone
// meanwhile. A further call adds up to count more, until kPoolSize is reached.
void cAINecromancer::FillZombiePool(int count) {
    cWorld* world = GetWorld();
    if (!world)
        return;
    for (int i = 0; i < count && int(lZombiePool.size()) < kPoolSize; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Zombie%d", i);
        auto* w = dynamic_cast<cWalkCharEntity*>(world->CreateEntity(name, 0.0f, 0.0f, 0.0f, EntityType::WalkChar));
        // A failed creation ends the filling; the names already stored stay usable.
        if (!w)
            break;
        w->SetActClass("Zombie");
        w->SetAIChar(new cAIZombie(w, nullptr, "Zombie"));
        // Prepared zombies wait inactive and invulnerable at the origin until InvokeZombies gives
        // them a place.
        w->SetActive(false);
        w->SetInvulnerable(true);
        // The world keeps names unique: a second "Zombie0" has the name it was given.
        lZombiePool.push_back(w->GetName());
    }
}

bool cAINecromancer::HasZombieCrew() const { return CrewHasMembers(kZombieCrew); }
bool cAINecromancer::HasReaperCrew() const { return CrewHasMembers(kReaperCrew); }

int cAINecromancer::CountAffordableZombies() {
    const cWalkCharEntity* w = GetWalkChar();
    const int full = FullLife();
    const int max = int(GetEnemyParam(iNecroType == 1 ? "MaxZombiesAtATimeNecro1" : "MaxZombiesAtATimeNecro2"));
    // Rounded up, so a fraction is never ignored when counting: 1 percent of 1050 is 10.5 and
    // counts as 11.
    const int cost = int(std::ceil(float(full) * GetEnemyParam("ZombieCostPercent") / 100.0f));
    // A missing body counts as life 0, which cannot lie above the floor of a quarter of the full
    // life, so the result is 0.
    const int n = Affordable(max, CountAlive("Zombie"), w ? w->GetLife() : 0, cost, 0.25f * float(full));
    // Zombies are taken from the pool and not made on demand, so its size is a further limit.
    return std::min(n, int(lZombiePool.size()));
}

int cAINecromancer::CountAffordableReapers() {
    const cWalkCharEntity* w = GetWalkChar();
    const int full = FullLife();
    const int max = int(GetEnemyParam("MaxReapersAtATimeNecro2"));
    const int cost = int(std::ceil(float(full) * GetEnemyParam("ReaperCostPercent") / 100.0f));
    // Reapers stop at half the full life. With full life 1000, life 600 and cost 50 the steps give
    // 550 and 500, and 500 is no longer above the floor, so two are affordable if the maximum
    // allows. No pool limits them because InvokeReapers creates them on the spot.
    return Affordable(max, CountAlive("Reaper"), w ? w->GetLife() : 0, cost, 0.5f * float(full));
}

// Squared ground distances are compared, so height plays no part and no root is needed. The centre
// and radius come from the last InvokeZombies; a player exactly on the circle counts as inside.
bool cAINecromancer::IsPlayerOutsideInvokeCircle() const {
    const V3D p = EnemyEntityPosition(GetPlayerEntity());
    const float dx = p.x - vInvokePoint.x, dz = p.z - vInvokePoint.z;
    return dx * dx + dz * dz > fInvokeRadius * fInvokeRadius;
}

// Makes up to ten tries. The radius grows by only 1.5 a try, from 250 to 263.5 for zombies, so it
// is mostly the fresh jitter that moves the spot. Jitter on both axes can shift it by about 212
// units, which can bring a zombie's spot to within about 38 units of the player.
bool cAINecromancer::FindRingPoint(const cEntity* creature, float angle, float radius, V3D* out) const {
    cEntity* player = GetPlayerEntity();
    if (!creature || !player)
        return false;
    const V3D p = EnemyEntityPosition(player);
    const auto* w = dynamic_cast<const cWalkCharEntity*>(creature);
    const float height = w ? w->GetFloorDist() : 0.0f;
    for (int k = 0; k < 10; ++k) {
        const float r = radius + 1.5f * float(k);
        V3D candidate(p.x + std::sin(angle) * r, p.y, p.z + std::cos(angle) * r);
        candidate.x += RingJitter();
        candidate.z += RingJitter();
        V3D floor;
        AIProbeFloorForEntity(creature, candidate, &floor, height, 5000.0f);
        // Free, and reachable from the player (the player's body stands at P).
        if (AIIsPointReachable(creature, floor, &p) && std::fabs(floor.y - p.y) < 300.0f) {
            *out = floor;
            return true;
        }
    }
    // On failure out is left untouched, so callers may read it only after true.
    return false;
}

void cAINecromancer::InvokeZombies() {
    cWorld* world = GetWorld();
    cWalkCharEntity* self = GetWalkChar();
    if (!world || !self)
        return;
    // Ten is the limit of one cast, on top of the life, the maximum and the pool.
    const int n = std::min(CountAffordableZombies(), 10);
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->SetTimeStamp("NecromancerLastZombieInvocation");
    stats->SetTimeStamp("PlayerAttackedByZombie");
    // This is the life taken for each zombie, rounded down: 10 from a full life of 1050.
    // "ZombieCostPercent" affects only how many are counted as affordable.
    const int cost = int(std::floor(float(FullLife()) * 0.01f));
    const float step = RingStep(n);
    float angle = 0.0f;
    std::vector<std::string> raised;
    // The walk ends when the angle passes the full turn or the pool is empty; n only sets the
    // spacing.
    while (!lZombiePool.empty()) {
        const std::string name = lZombiePool.front();
        // The name leaves the pool before the zombie is looked up, so it is used once whatever
        // comes of it.
        lZombiePool.erase(lZombiePool.begin());
        auto* w = dynamic_cast<cWalkCharEntity*>(world->FindEntity(name.c_str()));
        auto* zombie = w ? dynamic_cast<cAIZombie*>(AIOfEntity(w)) : nullptr;
        V3D at;
        if (!zombie) {
            DebugPrintf("could not create zombie\n");
        } else if (FindRingPoint(w, angle, 250.0f, &at)) {
            // Life is paid only once a spot is found, and read afresh each time, so failed tries
            // cost nothing.
            ChangeLifeProtected(self->GetLife() - cost);
            zombie->risingPoint = at;
            zombie->Appear(false);
            // The zombie is left disabled with its root node hidden, and is handed to the ball
            // script in that condition once the ring is complete.
            zombie->SetEnable(false);
            w->SetNodeVisibleByName("DC_Root", false);
            // LeechZombies takes only zombies found in this crew, and HasZombieCrew reports on it.
            Teams()->AddMember(kZombieCrew, kMeta, w->GetName());
            w->SetInvulnerable(false);
            zombie->ChaseAtDistance(0.0f, 400.0f);
            raised.push_back(w->GetName());
        } else {
            DebugPrintf("invalid pos for zombie\n");
            // A zombie without a spot is deleted and not put back, so the pool shrinks by it as
            // well.
            w->Delete();
        }
        angle += step;
        if (angle > kFullTurn)
            break;
    }
    // Names are looked up again here, so a creature that vanished since it was raised is passed
    // over.
    for (const std::string& name : raised)
        if (cEntity* e = world->FindEntity(name.c_str()))
            CallBall("Necromancer.CreateBall", EntityName(), e);
    // The circle is fixed where the player stands now and does not follow;
    // IsPlayerOutsideInvokeCircle measures against it.
    vInvokePoint = EnemyEntityPosition(GetPlayerEntity());
    fInvokeRadius = 375.0f;
    stats->SetTimeStamp("NecromancerLastZombieInvocation");
    cAIBehavParamManager* params = cAIBehavParamManager::GetInstance();
    // These settings go to the behaviour name "Zombie", not to the single zombies raised above.
    params->SetBehavParamValue("Zombie", "MedFarDist", 10000.0f, 1.0f, 100.0f);
    params->SetBehavParamValue("Zombie", "TooFarDist", 10000.0f, 1.0f, 10000.0f);
    params->SetBehavParamValue("Zombie", "DisappearProbability", 0.0f, 0.0f, 100.0f);
    params->SetBehavParamValue("Zombie", "CheckCollisionsToAppear", 1.0f, 0.0f, 1.0f);
    params->SetBehavParamValue("Zombie", "CheckCollisionsToAttack", 1.0f, 0.0f, 1.0f);
    params->SetBehavParamValue("Zombie", "AppearMaxDist", 200.0f, 100.0f, 1000.0f);
    LeaveEngagement();
}

void cAINecromancer::InvokeReapers() {
    cWorld* world = GetWorld();
    cWalkCharEntity* self = GetWalkChar();
    // Set before the checks below, so it takes effect even when no reaper is raised.
    cAIAttackParamsTable::GetInstance()->SetParams("Reaper", 5, 2, 1, 1, 1.0f);
    if (!world || !self)
        return;
    const int n = std::min(int(GetEnemyParam("MaxReapersAtATimeNecro2")), CountAffordableReapers());
    cAIStatisticsManager* stats = cAIStatisticsManager::GetInstance();
    stats->SetTimeStamp("NecromancerLastReaperInvocation");
    stats->SetTimeStamp("PlayerAttackedByReaper");
    const int cost = int(std::floor(float(FullLife()) * 0.05f));
    const float step = RingStep(n);
    float angle = 0.0f;
    std::vector<std::string> raised;
    // Bounded by n as well as by the angle, so with none affordable no reaper is tried.
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Reaper%d", i);
        auto* w = dynamic_cast<cWalkCharEntity*>(world->CreateEntity(name, 0.0f, 0.0f, 0.0f, EntityType::WalkChar));
        if (!w)
            break;
        w->SetActClass("Reaper");
        auto* reaper = new cAIReaper(w, nullptr, "Reaper");
        w->SetAIChar(reaper);
        w->SetActive(false);
        V3D at;
        if (FindRingPoint(w, angle, 400.0f, &at)) {
            ChangeLifeProtected(self->GetLife() - cost);
            w->SetPosition(at);
            w->SetActive(true);
            reaper->SetEnable(false);
            w->SetNodeVisibleByName("DC_Root", false);
            // Reapers stay invulnerable after the cast, unlike the zombies, whose protection is
            // lifted.
            w->SetInvulnerable(true);
            Teams()->AddMember(kReaperCrew, kMeta, w->GetName());
            raised.push_back(w->GetName());
        }
        angle += step;
        if (angle > kFullTurn)
            break;
    }
    for (const std::string& name : raised)
        if (cEntity* e = world->FindEntity(name.c_str()))
            CallBall("Necromancer.CreateReaperBall", EntityName(), e);
    LeaveEngagement();
    stats->SetTimeStamp("NecromancerLastReaperInvocation");
}

void cAINecromancer::LeechZombies() {
    cWalkCharEntity* self = GetWalkChar();
    const int full = FullLife();
    // The gain equals what InvokeZombies took for one zombie, so a leeched zombie pays itself
    // back.
    const int gain = int(std::floor(float(full) * 0.01f));
    const std::vector<cWalkCharEntity*> zombies = EnabledMembers("Zombie");
    if (!self || zombies.empty())
        return;
    PlayAction("Leech");
    for (cWalkCharEntity* w : zombies) {
        cAITeam* crew = Teams()->FindTeam(kZombieCrew);
        // The list is chosen by behaviour, so zombies outside the crew are sorted out here, as are
        // the dead.
        if (w->GetLife() < 1 || !crew || !crew->Find(w->GetName()))
            continue;
        if (w->GetActCtrl())
            w->GetActCtrl()->PlayAction("DeathDisappear", true, 1.0f);
        // The zombie's life is not set to 0 here; leaving the crew is what keeps a second leech
        // from drawing on it again.
        Teams()->DeleteMember(kZombieCrew, w->GetName());
        CallLeechBall("Necromancer.CreateLeechBall", EnemyEntityPosition(w), EntityName());
        // Capped at the full life: 995 of 1000 with a gain of 10 becomes 1000.
        ChangeLifeProtected(std::min(self->GetLife() + gain, full));
    }
}

void cAINecromancer::LeechReapers() {
    cWalkCharEntity* self = GetWalkChar();
    const int full = FullLife();
    const int gain = int(std::floor(float(full) * 0.05f));
    const std::vector<cWalkCharEntity*> reapers = EnabledMembers("Reaper");
    if (!self || reapers.empty())
        return;
    PlayAction("Leech");
    for (cWalkCharEntity* w : reapers) {
        cAITeam* crew = Teams()->FindTeam(kReaperCrew);
        if (w->GetLife() < 1 || !crew || !crew->Find(w->GetName()))
            continue;
        CallLeechBall("Necromancer.CreateLeechReaperBall", EnemyEntityPosition(w), EntityName());
        // The reaper stays in its crew, and its life of 0 is what bars a second leech. The ball is
        // made first, from the place where the reaper still stands.
        KillCreature(w);
        ChangeLifeProtected(std::min(self->GetLife() + gain, full));
    }
}

// Chooses by behaviour with no look at the crews, and gives no life back.
void cAINecromancer::KillAllInvoked() {
    for (cWalkCharEntity* w : EnabledMembers("Reaper"))
        if (w->GetLife() >= 1)
            KillCreature(w);
    // A zombie that is falling is spared; reapers have no such exception.
    for (cWalkCharEntity* w : EnabledMembers("Zombie"))
        if (w->GetLife() > 0 && !w->IsFalling())
            KillCreature(w);
}
