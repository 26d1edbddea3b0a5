// The second elite vampire's life thresholds and what follows them: the
// first trip to a lycanthrope, the leeches while its allies live, the
// vanishing and coming back beside the player, and the final hit.
#include "AI/Specific/AIEliteVampB.h"

#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/Math/Matrix.h"
#include "Global/Sched/SchedFunctor.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharControl.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstring>

namespace {

V3D PosOf(const cEntity* e) {
    V3D p;
    if (e)
        e->GetPosition(&p);
    return p;
}

// Gives 0 for a null entity or one that is not a cObjEntity, so callers can add radii without
// checking.
float RadiusOf(const cEntity* e) {
    const auto* o = dynamic_cast<const cObjEntity*>(e);
    return o ? o->GetRadius() : 0.0f;
}

// Pitch, yaw and zero roll that turn a model at one point towards another. Models face -z at yaw
// 0, hence the half turn: a target along -z gives atan2(0, -1) - 3.1416, about 0, and one along +z
// gives -3.1416. A higher target gives a negative pitch. Coinciding points skip the division and
// yield pitch 0, yaw -3.1416.
V3D FacingAngles(const V3D& from, const V3D& to) {
    V3D u = to - from;
    const float len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    if (len > 0.0f)
        u = u * (1.0f / len);
    return V3D(std::atan2(-u.y, std::sqrt(u.x * u.x + u.z * u.z)), std::atan2(u.x, u.z) - 3.1416f, 0.0f);
}

bool PlayOnEntity(cEntity* e, const char* action) {
    auto* w = dynamic_cast<cWalkCharEntity*>(e);
    return w && w->GetActCtrl() && w->GetActCtrl()->PlayAction(action, true, 1.0f);
}

void Refuse(const char* format, const char* name) { DebugPrintfCh(DEBUG_CH_AI_TRACE, format, name); }

} // namespace

// Damage ---------------------------------------------------------------------------------------------------------

void cAIEliteVampB::OnDamage(int damage, const char* attacker) {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // During a leech a hit is charged to leechTolerance and the same amount goes back onto the
    // life, so the thresholds below are not consulted. Once the tolerance is used up, each further
    // hit plays LeechHit.
    if (Leeching) {
        leechTolerance -= float(damage);
        w->SetLife(w->GetLife() + damage);
        if (leechTolerance <= 0.0f)
            PlayOn("LeechHit", true);
        return;
    }
    const float full = FullLife();
    const float drain = GetEnemyParam("NeedToDrainThresholdPercent") * 0.01f;
    const float crazy = GetEnemyParam("CrazyThresholdPercent") * 0.01f;
    const float life = float(w->GetLife());
    // Ordinary damage handling applies while something is mounted or the life is at or above both
    // thresholds. The comparison is strict: with 1000 full life and a 50 percent drain threshold,
    // 500 stays ordinary and 499 goes on.
    if (cAIStatisticsManager::GetInstance()->GetMountedEntity() || !(full * drain > life || full * crazy > life)) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    if (bIsCrazy && iCrazyState == 0) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Special state 2 is ended before a scripted phase begins; state 0 has already returned above.
    if (bIsCrazy && iCrazyState == 2)
        SetSpecialState(false, 0);
    const bool belowCrazy = full * crazy > life;
    float factor = crazy;
    // With allies alive either threshold starts a phase; with none, only the crazy one does.
    // Taking 1000 full life, drain 50 and crazy 20: life 450 picks factor 0.5 with allies and is
    // ordinary damage without them, while life 150 picks 0.2 in both cases.
    if (UpdateAliveLycans()) {
        factor = belowCrazy ? crazy : drain;
    } else if (!belowCrazy) {
        cAIEnemy::OnDamage(damage, attacker);
        return;
    }
    // Life is lifted back to the threshold just crossed, 450 to 500 in that example, so a heavy
    // hit cannot skip the phase. A later hit can cross the same threshold again and start another
    // leech.
    w->SetLife(int(full * factor));
    if (FirstLeechDone) {
        StartLeech();
        return;
    }
    // Taken once: the first crossing makes the trip to the ally, and FirstLeechDone sends later
    // ones to StartLeech.
    EnemyCallScript("EliteVampB.TeleportToLycanPos", EntityName());
    PlayOn("FirstLeech", true);
    TeleportPlayerToCenter(true);
    FirstLeechDone = true;
}

bool cAIEliteVampB::CanGoCrazy(int kind) {
    if (!cAIEnemy::CanGoCrazy(kind))
        return false;
    cWalkCharEntity* w = GetWalkChar();
    const char* name = EntityName();
    const char* running = GetChannel0Action();
    if (w && !w->IsActive()) {
        Refuse("%s no se puede poner en crazy pq se esta teleportando\n", name);
        return false;
    }
    if (EnemyNameContains(running, "AttackBoom")) {
        Refuse("%s no se puede poner en crazy pq esta con el boomerang\n", name);
        return false;
    }
    // The substring covers FirstLeech, LeechHit and LeechDisappear alike.
    if (EnemyNameContains(running, "Leech") || EnemyNameContains(running, "MoreAppear")) {
        Refuse("%s no se puede poner en crazy pq esta en morematicas\n", name);
        return false;
    }
    if (kind == 2 && EnemyNameContains(running, "FinalHit")) {
        Refuse("%s no se puede poner en crazy pq es ud. un cansino con la holy cross\n", name);
        return false;
    }
    // Invulnerability blocks the special state except at the arena centre, where AppearAtCenter
    // puts the vampire and makes it invulnerable itself. The comparison is exact, so any offset
    // from arenaCentre counts as elsewhere.
    if (w && w->IsInvulnerable()) {
        const V3D at = PosOf(w);
        if (!(at.x == arenaCentre.x && at.y == arenaCentre.y && at.z == arenaCentre.z)) {
            Refuse("%s no se puede poner en crazy pq esta invulnerable\n", name);
            return false;
        }
    }
    return true;
}

// The leech and the player's fixed spot -----------------------------------------------------------------------------

void cAIEliteVampB::ScheduleReturnControl(const char* name) {
    // One return at a time: passing a threshold again keeps the pending one.
    if (returnControl)
        return;
    // The pointer is kept because this call stays pending until ReturnControlToPlayer cancels it.
    returnControl = new CSchedFunctor0<cAIEliteVampB>(this, &cAIEliteVampB::ReturnControlToPlayer, name);
    CSchedFunctorManager::GetInstance()->AddFunctor(returnControl, 0.5f, true, false);
}

void cAIEliteVampB::StartLeech() {
    cWalkCharEntity* w = GetWalkChar();
    // The allies are counted afresh here, and this decides between another leech and the final
    // hit. The player is taken out of play for the leech; both TeleportPlayerToCenter and
    // AppearAtCenter make it active again.
    if (UpdateAliveLycans()) {
        if (cWalkCharEntity* player = GetPlayerWalkChar()) {
            PlayOnEntity(player, "Relax");
            player->SetActive(false);
        }
        Leeching = true;
        // The parameter is a percentage of full life: 10 with 1000 full life lets the leech absorb
        // 100 damage.
        leechTolerance = GetEnemyParam("LeechDamageTolerance") * FullLife() * 0.01f;
        // A LeechDisappear already running is left alone rather than restarted.
        if (w && std::strcmp(GetChannel0Action(), "LeechDisappear") != 0)
            PlayOn("LeechDisappear", true);
    } else {
        AppearAtCenter();
    }
    ScheduleReturnControl("VampB::ReturnControlToPlayer");
}

void cAIEliteVampB::TeleportPlayerToCenter(bool schedule) {
    // The destination is playerSpot, not arenaCentre.
    cWalkCharEntity* player = GetPlayerWalkChar();
    if (!player)
        return;
    player->SetActive(true);
    EnemyCallScript("Kestrel.IgnoreUsrControl", nullptr);
    player->SetPosition(playerSpot);
    // The angles are worked out from the player's current position, so the move has to come first.
    player->SetAngles(FacingAngles(PosOf(player), PosOf(GetEntity())));
    PlayOnEntity(player, "Relax");
    if (schedule)
        ScheduleReturnControl("cAIEliteVampB::ReturnControlToPlayer");
}

void cAIEliteVampB::ReturnControlToPlayer() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    // While user control is ignored and the player is off screen, the call leaves itself pending
    // and tries again later.
    if (player && player->GetControl().IgnoreUserControl && !player->IsInFrustum())
        return;
    if (player)
        player->GetControl().SetIgnoreUserControl(false);
    // Without a player there is nobody to wait for: the call ends itself.
    if (returnControl)
        if (CSchedFunctorManager* sched = CSchedFunctorManager::PeekInstance())
            sched->CancelFunctor(returnControl);
    // Must be cleared, since ScheduleReturnControl does nothing while this is set and the
    // scheduler owns the object.
    returnControl = nullptr;
}

// Vanishing and coming back ---------------------------------------------------------------------------------------------

void cAIEliteVampB::DisappearAfterLeech() {
    cWalkCharEntity* w = GetWalkChar();
    EnemyCallScript("EliteVampB.MakeLycanVulnerable", EntityName());
    EnemyCallScript("EliteVampB.SetupOurMomentCam", EntityName());
    if (w) {
        w->SetGhostTime(0.5f);
        if (w->GetActCtrl())
            w->GetActCtrl()->ResetChannels();
        w->SetActive(false);
    }
    // From here damage is measured against the thresholds again, and AppearAfterLeech follows five
    // seconds later.
    Leeching = false;
    CSchedFunctorManager::GetInstance()->AddFunctor(
        new CSchedFunctor0<cAIEliteVampB>(this, &cAIEliteVampB::AppearAfterLeech, "VampB::AppearAfterLeech"), 5.0f,
        false, false);
}

// A point passes when nothing blocks the line from the player, a sphere of the vampire's radius
// fits there, and it projects onto the screen. Without a player or a vampire body no point passes.
bool cAIEliteVampB::IsAppearPointValid(const V3D& point) const {
    const cWalkCharEntity* w = GetWalkChar();
    const cEntity* player = GetPlayerEntity();
    if (!w || !player)
        return false;
    const unsigned mask = unsigned(w->GetWorldCollisionMask());
    V3D hit;
    sWorldLineHit info;
    if (WorldLine3DTest(PosOf(player), point, &hit, &info, mask))
        return false;
    if (WorldSphereTest(point, point, RadiusOf(w), &hit, mask, nullptr))
        return false;
    ScreenPoint screen;
    float depth = 0.0f;
    return ProjectToScreen(point, &screen, &depth, true);
}

V3D cAIEliteVampB::ChooseAppearPoint() const {
    const cEntity* player = GetPlayerEntity();
    const cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return arenaCentre;
    const V3D p = PosOf(player);
    V3D e(arenaCentre.x - p.x, 0.0f, arenaCentre.z - p.z);
    const float len = std::sqrt(e.x * e.x + e.z * e.z);
    // A player standing exactly at the centre in x and z gets a fixed direction; a zero one would
    // put all four candidates on the player.
    e = len > 0.0f ? e * (1.0f / len) : V3D(0.0f, 0.0f, 1.0f);
    const V3D k(-e.z, 0.0f, e.x);
    // Candidates keep 350 units between the two bodies: radii of 50 each give 450. They are tried
    // towards the centre first, then away from it, then to the two sides.
    const float m = RadiusOf(player) + RadiusOf(w) + 350.0f;
    const V3D candidates[4] = {p + e * m, p - e * m, p + k * m, p - k * m};
    for (const V3D& c : candidates)
        if (IsAppearPointValid(c))
            return c;
    return arenaCentre;
}

void cAIEliteVampB::AppearAfterLeech() {
    cWalkCharEntity* w = GetWalkChar();
    if (!w)
        return;
    // Runs in two passes. The first finds the vampire inactive, places it and schedules this
    // method again 0.1 seconds later; the second finds it active and plays the appearance. A
    // vampire already active goes straight to the second part.
    if (!w->IsActive()) {
        w->SetActive(true);
        const V3D chosen = ChooseAppearPoint();
        // Only x and z come from the chosen point; the vampire keeps its own height.
        const V3D at(chosen.x, PosOf(w).y, chosen.z);
        w->PlaceAt(at);
        if (cEntity* player = GetPlayerEntity())
            w->SetAngles(FacingAngles(at, PosOf(player)));
        RejoinFight();
        CSchedFunctorManager::GetInstance()->AddFunctor(
            new CSchedFunctor0<cAIEliteVampB>(this, &cAIEliteVampB::AppearAfterLeech, "VampB::AppearAfterLeech"),
            0.1f, false, false);
        return;
    }
    teleportStamp = GetWorldTime();
    if (w->GetActCtrl())
        w->GetActCtrl()->ContinuePlaying();
    PlayOn("Appear2", true);
    EnemyCallScript("EliteVampB.CloseIronMaiden", EntityName());
    EnemyCallScript("EliteVampB.RestoreFreeCam", EntityName());
}

void cAIEliteVampB::RejoinFight() {
    // Undoes what IronMaidenDisappear set: the vampire is a team candidate again, may join attacks
    // and can be hurt.
    canJoinAttacks = true;
    cAITeamManager::GetInstance()->AddCandidate(this, false);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(false);
    teleportStamp = GetWorldTime();
    cAITeamManager::GetInstance()->ReleaseAttacker(this);
}

void cAIEliteVampB::IronMaidenDisappear() {
    cAITeamManager::GetInstance()->RemoveCandidate(this);
    canJoinAttacks = false;
    bIsAttacking = false;
    EnterRequestedState("STATIC STATE", nullptr);
    if (cWalkCharEntity* w = GetWalkChar())
        w->SetInvulnerable(true);
    PlayOn("IronMaidenDisappear", true);
}

bool cAIEliteVampB::UpdateAliveLycans() {
    // AliveLycans is read straight after the call, so the script has to update it before
    // returning.
    EnemyCallScript("EliteVampB.UpdateAliveLycans", EntityName());
    return AliveLycans > 0;
}

// The final hit ---------------------------------------------------------------------------------------------------------------

void cAIEliteVampB::AppearAtCenter() {
    cWalkCharEntity* player = GetPlayerWalkChar();
    cWalkCharEntity* w = GetWalkChar();
    if (player && !player->IsActive())
        player->SetActive(true);
    canJoinAttacks = true;
    cAITeamManager::GetInstance()->AddCandidate(this, false);
    Leeching = false;
    if (!w)
        return;
    w->SetInvulnerable(true);
    w->SetActive(true);
    PlayOn("FinalHit", true);
    w->SetGhostTime(0.5f);
    w->PlaceAt(arenaCentre);
    w->SetAngles(arenaAngles);
    M4D rotation;
    M4DFromEuler(&rotation, arenaAngles);
    V3D dir;
    // The -z facing turned by the arena angles gives the direction the vampire looks. With the
    // default yaw of 3.0089 that is nearly +z, so the player lands about 793 units further along
    // z, near 2084.
    M4DTransformPoint(&dir, V3D(0.0f, 0.0f, -1.0f), rotation);
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0.0f)
        dir = dir * (1.0f / len);
    if (player) {
        const V3D v = PosOf(w);
        player->SetPosition(v + dir * 800.0f);
        const V3D p = PosOf(player);
        // Only yaw is set, so the player stays upright whatever the height difference.
        player->SetAngles(V3D(0.0f, std::atan2(v.x - p.x, v.z - p.z) - 3.1416f, 0.0f));
    }
    SetBossInvulnerable(1);
    StartSpecialStateFor(GetEnemyParam("TimeCrazyByPlayer"), 0);
    // User control stays ignored after this; StartLeech schedules its return once this method is
    // done.
    EnemyCallScript("Kestrel.IgnoreUsrControl", nullptr);
}
