// The later content's boss: its attack choice by range tables, taunts, its
// chase goals and the air attacks of its do-action.
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Specific/AIEnemyKindRules.h"
#include "AI/Specific/AIEnemyShared.h"
#include "AI/Specific/AILegion.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Global/Math/Random.h"
#include "World/World.h"
#include "World/WorldClock.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Yes if the name a contains part at any place, so "Spear" also matches "SpearXLL180"; the checks
// on action names in this file lean on that.
bool Has(const char* a, const char* part) {
    return EnemyNameContains(a, part);
}

cAIStatisticsManager* Stats() {
    return cAIStatisticsManager::GetInstance();
}

constexpr float kPi = 3.14159265358979f;

struct sRangeGroup {
    const char* suffix;
    const char* words[3];
    int count;
};

// The index into this table is the value kept in rangeKind, so the order of the rows must stay in
// step with the cases of ChooseNextAction. A full action name is word, suffix, then side letter:
// "Blade" and "Mid" with L give "BladeMidL". The count of 2 in the last row keeps loops off its
// null word.
const sRangeGroup kGroups[5] = {{"Short", {"Crusher", "Stomp", "Spear"}, 3},
                                {"Mid", {"Blade", "Swing", "DoubleSwing"}, 3},
                                {"Long", {"Spear", "FrontFlail", "DeathArc"}, 3},
                                {"XL", {"Spear", "FrontFlail", "DeathArc"}, 3},
                                {"", {"DashMove", "JumpInitMove", nullptr}, 2}};

// Looked up by name on each call, and null when there is no world or no such entity. Callers then
// keep the plain attack name or the base class's chase direction.
cEntity* ArenaCentre() {
    cWorld* world = GetWorld();
    return world ? world->FindEntity("oArenaCenter") : nullptr;
}

// The heading's horizontal unit vector for a yaw (forward is -z turned by yaw).
V3D Heading(float yaw) {
    // Yaw 0 gives (0, 0, -1) and a yaw of pi/2 gives (-1, 0, 0), so a growing yaw turns the
    // heading towards -x.
    return V3D(-std::sin(yaw), 0.0f, -std::cos(yaw));
}

float Yaw(const cEntity* e) {
    auto* o = dynamic_cast<const cObjEntity*>(e);
    return o ? o->GetLogicAngles().y : 0.0f;
}

// Unsigned angle between two vectors on the ground plane, from 0 to pi, with height ignored. A
// vector of no horizontal length gives 0, which callers read as straight ahead.
float HorizontalAngle(const V3D& a, const V3D& b) {
    const float la = std::sqrt(a.x * a.x + a.z * a.z), lb = std::sqrt(b.x * b.x + b.z * b.z);
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    const float c = (a.x * b.x + a.z * b.z) / (la * lb);
    // Rounding can push the cosine of two parallel vectors just past 1, where acos returns NaN;
    // the clamp prevents that.
    return std::acos(c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c);
}

std::string StripSuffix(std::string name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0)
        name.erase(name.size() - n);
    return name;
}

} // namespace

// Range bounds, taunts and the helpers of the choice ---------------------------------------------------

bool cAILegion::IsSameAttack(const char* a, const char* b) {
    // Compares two attacks without their turn and side: "SwingMidL180" loses "180", then "L", and
    // becomes "SwingMid", the same as "SwingMidR". The order matters, since the side letter is at
    // the end only once "180" is gone. Each suffix is cut once, so "SpearXLL" keeps the L of its
    // range and ends as "SpearXL". Null counts as an empty name.
    auto strip = [](const char* n) { return StripSuffix(StripSuffix(StripSuffix(n ? n : "", "180"), "L"), "R"); };
    return strip(a) == strip(b);
}

// Short (0) and mid (1) match only themselves, while long (2) and extra long (3) count as one
// class. Kind 4, the approach, matches nothing, not even another 4, so an approach resets the run
// counted in sameRangeCount.
bool cAILegion::IsSameRangeClass(int previous, int next) {
    if (previous < 2 || next < 2)
        return previous == next;
    return previous != 4 && next != 4;
}

int cAILegion::GetNumDodgesToTaunt() const {
    // With more than three broken the limit is so high that the count cannot reach it in practice.
    // Values 2 and 3 read the second parameter, lower ones the first. The count it is held against
    // rises with each attack that DoAttack writes.
    if (LastPustuleBroken > 3)
        return 10000000;
    return int(GetEnemyParam(LastPustuleBroken > 1 ? "NumDodgesToTaunt2" : "NumDodgesToTaunt1"));
}

int cAILegion::GetNumDamagesToTaunt() const {
    if (LastPustuleBroken > 3)
        return 10000000;
    return int(GetEnemyParam(LastPustuleBroken > 1 ? "NumDamagesToTaunt2" : "NumDamagesToTaunt1"));
}

// Angle between the boss's heading, turned by turn radians, and the direction to the player. It
// gives -1 when either of them is absent; as real angles are never negative, tests of the form
// "greater than" then fail.
float cAILegion::AngleToPlayer(float turn) const {
    const cEntity* player = GetCurrentPlayerEntity();
    const cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return -1.0f;
    V3D b, p;
    w->GetPosition(&b);
    player->GetPosition(&p);
    return HorizontalAngle(Heading(Yaw(w) + turn), p - b);
}

bool cAILegion::IsPlayerBehindNear() {
    if (!GetCurrentPlayerEntity() || Has(GetChannel0Action(), "180"))
        return false;
    // The heading is first swung 45 degrees to one side, so "behind" is lopsided. At yaw 0 with
    // side 0 the reference points to (0.7, 0, -0.7): a player at -x is 135 degrees off and counts
    // as behind, one at +x is 45 degrees off and does not.
    return AngleToPlayer(side == 0 ? -kPi / 4.0f : kPi / 4.0f) > kPi / 2.0f;
}

float cAILegion::GetPlayerAngleMid(bool* beyond) {
    const float angle = AngleToPlayer(0.0f);
    // The limit is 112.5 degrees. Callers split the zone beyond it once more at 157.5 degrees to
    // pick between the two kinds of turning swing.
    if (beyond)
        *beyond = angle > 1.9634954084936207f;
    return angle;
}

bool cAILegion::CanDash() {
    cEntity* player = GetCurrentPlayerEntity();
    cWalkCharEntity* w = GetWalkChar();
    if (!player || !w)
        return true;
    // The parameter is in degrees and the angle in radians, hence the conversion.
    if (!(AngleToPlayer(0.0f) < GetEnemyParam("MaxDashAngleDiff") * kPi / 180.0f))
        return false;
    V3D b, p;
    w->GetPosition(&b);
    player->GetPosition(&p);
    V3D d(p.x - b.x, 0.0f, p.z - b.z);
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Scales the direction to the length MinDistanceToDash, so the line test covers that stretch
    // however near or far the player is. With the player straight above or below, the vector stays
    // zero and is not divided.
    if (length > 0.0f)
        d = d * (GetEnemyParam("MinDistanceToDash") / length);
    V3D hit;
    return !AILineCheckBothWaysForEntity(w, b, b + d, w->GetRadius(), true, &hit);
}

std::string cAILegion::AddDeathArcSuffix(const std::string& name) {
    cEntity* centre = ArenaCentre();
    const cWalkCharEntity* w = GetWalkChar();
    if (!centre || !w)
        return name;
    const float d = EnemyDistanceSq(w, centre);
    V3D b, c;
    w->GetPosition(&b);
    centre->GetPosition(&c);
    // Squared ground distance to the arena centre, compared with squared limits: 4000000 is 2000
    // units for the long arc and 1440000 is 1200 for the extra long one. At 2100 units the square
    // is 4410000, so "DeathArcLongL" becomes "DeathArcLongL140".
    const float horizontal = (b.x - c.x) * (b.x - c.x) + (b.z - c.z) * (b.z - c.z);
    (void)d;
    if (name.find("DeathArcLong") != std::string::npos && horizontal > 4000000.0f)
        return name + "140";
    if (name.find("DeathArcXL") != std::string::npos && horizontal > 1440000.0f)
        return name + "130";
    return name;
}

// Collects each attack whose distance bounds hold x and draws one of them. x is a squared distance
// while the parameters are plain lengths, so these are squared for the test: with bounds 300 and
// 800, a player 500 away passes as 90000 <= 250000 <= 640000. An empty result means nothing
// fitted, and rangeKind is then left as it was.
std::string cAILegion::ChooseByRange(float x) {
    struct sCandidate {
        std::string name;
        int group;
    };
    std::vector<sCandidate> candidates;
    for (int g = 0; g < 5; ++g)
        for (int i = 0; i < kGroups[g].count; ++i) {
            const char* word = kGroups[g].words[i];
            char key[96];
            std::snprintf(key, sizeof(key), "AttDistMin_%s%s", word, kGroups[g].suffix);
            const float minimum = GetEnemyParam(key);
            std::snprintf(key, sizeof(key), "AttDistMax_%s%s", word, kGroups[g].suffix);
            const float maximum = GetEnemyParam(key);
            if (!(minimum * minimum <= x && x <= maximum * maximum))
                continue;
            if (std::strstr(word, "Spear") && !bEnableSpearsAttack)
                continue;
            // Tested after the distance bounds, so the line check of CanDash runs only when a dash
            // is in range.
            if (std::strstr(word, "DashMove") && !CanDash())
                continue;
            candidates.push_back({std::string(word) + kGroups[g].suffix + SideLetter(), g});
        }
    if (candidates.empty())
        return std::string();
    const int count = int(candidates.size());
    // The cast to unsigned keeps the index from going negative. If the draw repeats the last
    // attack, the next candidate is taken instead, and the modulo wraps at the end of the list. A
    // lone candidate comes back to itself, as (0 + 1) % 1 is 0, so it may repeat.
    int i = int(unsigned(Rand()) % unsigned(count));
    if (IsSameAttack(candidates[i].name.c_str(), chosenAttack.c_str()))
        i = (i + 1) % count;
    std::string name = candidates[i].name;
    const int group = candidates[i].group;
    if (group == 0 && IsPlayerBehindNear())
        name += "180";
    // When the player is beyond the mid angle, the drawn name is dropped entirely for a turning
    // swing, whichever mid attack had been picked.
    if (group == 1) {
        bool beyond = false;
        const float angle = GetPlayerAngleMid(&beyond);
        // The range table gives the near-behind turn to the single swing.
        if (beyond)
            name = angle < 2.748893571891069f ? (side == 0 ? "SwingMidL180" : "SwingMidR180")
                                              : (side == 0 ? "DoubleSwingMidL180" : "DoubleSwingMidR180");
    }
    if (name.find("DeathArc") != std::string::npos)
        name = AddDeathArcSuffix(name);
    // Stored for DoAttack, which decides by it whether to change sides, and for the run count in
    // EvaluateAttackChoice.
    rangeKind = group;
    return name;
}

// The decision -----------------------------------------------------------------------------------------

void cAILegion::EvaluateAttackChoice() {
    // Stays false on each early return below, taunts included, so a set flag means that
    // chosenAttack and rangeKind were worked out in this call.
    decisionPending = false;
    if (!attackMode || specialActive)
        return;
    sEnemyDoActionParams* record = GetDoActionParams();
    // Only a running chase tests its line (one held under an attack turn is
    // not stepped and says nothing).
    auto* chase =
        dynamic_cast<cAICharStChase*>(FindSubComponent(cAICharStChaseEnemyDLC::kDesc, false, AI_STATUS_ACTIVE));
    if (chase && !chase->IsLineClear())
        record->action = " ";
    // A single blank is the mark for "no attack set". Any other value is an attack still waiting,
    // and no new one is chosen over it.
    if (!(record->action == " "))
        return;
    const char* action = GetChannel0Action();
    if (IsDifficultToBlendDefense())
        return;
    for (const char* word : {"180", "Taunt", "Hit", "Regeneration", "Blind", "Crazy"})
        if (Has(action, word))
            return;
    auto* player = dynamic_cast<cWalkCharEntity*>(GetCurrentPlayerEntity());
    if (player) {
        // playerLifeSeen was taken at the last ChooseNextAction, so a lower life now means the
        // player was hurt since then. One decision without a loss sets the run of damages back to
        // 0.
        const bool hurt = player->GetLife() < playerLifeSeen;
        playerDamages = hurt ? playerDamages + 1 : 0;
        // Taunts are considered only with the player within 120 degrees of the heading. An overdue
        // taunt goes to TauntAttack if the player was just hurt and to TauntDodge if not; with the
        // fourth broken, time alone no longer brings one.
        if (AngleToPlayer(0.0f) < 2.0944f) {
            const float since = GetWorldTime() - Stats()->GetTimeStamp("LegionLastTaunt");
            bool overdue = LastPustuleBroken < 2 ? since > GetEnemyParam("MaxTimeWithoutTaunt1")
                                                 : since > GetEnemyParam("MaxTimeWithoutTaunt2");
            if (LastPustuleBroken == 4)
                overdue = false;
            if (attacksSinceTaunt >= GetNumDodgesToTaunt() || (overdue && !hurt)) {
                TauntDodge();
                attacksSinceTaunt = 0;
                return;
            }
            if (playerDamages >= GetNumDamagesToTaunt() || (overdue && hurt)) {
                TauntAttack();
                playerDamages = 0;
                return;
            }
        }
    }
    // The old kind is kept for the run count, since ChooseByRange or the ladder below overwrites
    // it. Starting from 0 makes near range the result when neither sets a kind.
    const int previous = rangeKind;
    rangeKind = 0;
    if (player) {
        const cWalkCharEntity* w = GetWalkChar();
        V3D b, p;
        if (w)
            w->GetPosition(&b);
        player->GetPosition(&p);
        const float d = (p.x - b.x) * (p.x - b.x) + (p.z - b.z) * (p.z - b.z);
        const float sinceApproach = GetWorldTime() - Stats()->GetTimeStamp("LegionLastApproach");
        // Two things force an approach: a run of attacks from the same range class, or too long
        // since the last approach with the player beyond near range. With a limit of 3 the first
        // applies once sameRangeCount is 2. The table is then asked with a fixed distance in place
        // of the real one.
        if (float(sameRangeCount) >= GetEnemyParam("SameAttackDistanceLimit") - 1.0f ||
            (sinceApproach > GetEnemyParam("TimeBetweenApproach") && d > s_nearDistance)) {
            chosenAttack = ChooseByRange(kApproachDistance);
            Stats()->SetTimeStamp("LegionLastApproach");
            sameRangeCount = 0;
        } else {
            chosenAttack = ChooseByRange(d);
            // No row fitted, so the kind comes from the distance alone, and ChooseNextAction will
            // pick from that group without looking at bounds. The limits are compared with the
            // squared d, so they must be squared values too.
            if (chosenAttack.empty()) {
                if (d > s_nearDistance && d <= s_middleDistance)
                    rangeKind = 1;
                else if (d > s_middleDistance && d <= s_farDistance)
                    rangeKind = 2;
                else if (d > s_farDistance && d <= kExtraLongDistance)
                    rangeKind = 3;
                else if (d > kExtraLongDistance)
                    rangeKind = 4;
            }
            sameRangeCount = IsSameRangeClass(previous, rangeKind) ? sameRangeCount + 1 : 0;
        }
    }
    decisionPending = true;
}

void cAILegion::ChooseNextAction() {
    // Sets the mark against which the next EvaluateAttackChoice sees whether the player lost life.
    if (auto* player = dynamic_cast<cWalkCharEntity*>(GetCurrentPlayerEntity()))
        playerLifeSeen = player->GetLife();
    // A pending special attack goes before the chosen one. Its flag is cleared first, so the
    // request is used up once.
    if (specialPending) {
        specialPending = false;
        SetSpecialAttack();
        return;
    }
    if (!chosenAttack.empty()) {
        DoAttack(chosenAttack.c_str());
        return;
    }
    // With both ToolMode and EnableRangeCheck set, nothing is done when the range table gave no
    // attack; otherwise the range kind picks one.
    if (AIGvarInt("ToolMode", 0) != 0 && GetEnemyParam("EnableRangeCheck") != 0.0f)
        return;
    switch (rangeKind) {
    case 0:
        ChooseNearAttack();
        break;
    case 1:
        ChooseMidAttack();
        break;
    case 2:
        ChooseLongAttack();
        break;
    case 3:
        ChooseExtraLongAttack();
        break;
    default:
        ChooseApproachAttack();
        break;
    }
}

void cAILegion::ChooseNearAttack() {
    int i = int(unsigned(Rand()) % 3u);
    if (i == lastNearAttack)
        i = (i + 1) % 3;
    lastNearAttack = i;
    // From ChooseNextAction this runs with rangeKind 0, so the suffix is "Short" and the names
    // match the first row of the table, such as "StompShort" plus the side letter.
    std::string name = std::string(kGroups[0].words[i]) + kGroups[rangeKind < 4 ? rangeKind : 0].suffix + SideLetter();
    if (IsPlayerBehindNear())
        name += "180";
    DoAttack(name.c_str());
}

void cAILegion::ChooseMidAttack() {
    std::string name = std::string(kGroups[1].words[unsigned(Rand()) % 3u]) + kGroups[1].suffix + SideLetter();
    bool beyond = false;
    const float angle = GetPlayerAngleMid(&beyond);
    // The split at 157.5 degrees is the reverse of the one in ChooseByRange: here the double swing
    // covers the nearer part and the single swing the part right behind.
    if (beyond)
        name = angle <= 2.748893571891069f ? (side == 0 ? "DoubleSwingMidL180" : "DoubleSwingMidR180")
                                           : (side == 0 ? "SwingMidL180" : "SwingMidR180");
    DoAttack(name.c_str());
}

void cAILegion::ChooseLongAttack() {
    std::string name = std::string(kGroups[2].words[unsigned(Rand()) % 3u]) + kGroups[2].suffix + SideLetter();
    if (name.find("DeathArcLong") != std::string::npos)
        name = AddDeathArcSuffix(name);
    DoAttack(name.c_str());
}

void cAILegion::ChooseExtraLongAttack() {
    std::string name = std::string(kGroups[3].words[unsigned(Rand()) % 3u]) + kGroups[3].suffix + SideLetter();
    if (name.find("DeathArcXL") != std::string::npos)
        name = AddDeathArcSuffix(name);
    DoAttack(name.c_str());
}

void cAILegion::ChooseApproachAttack() {
    const std::string name = std::string(kGroups[4].words[unsigned(Rand()) % 2u]) + SideLetter();
    DoAttack(name.c_str());
    // Restarts the wait of TimeBetweenApproach, just as an approach forced in EvaluateAttackChoice
    // does.
    Stats()->SetTimeStamp("LegionLastApproach");
}

void cAILegion::DoAttack(const char* name) {
    cAICharStChaseDoActionEnt* state = EnemyChaseDoAction(this);
    if (!state || !name)
        return;
    // The sides alternate after mid, long and extra long attacks, apart from the death arcs. The
    // name was built by the caller with the old side, so the swap affects the resting loop now and
    // the letter of the next attack.
    if (rangeKind >= 1 && rangeKind <= 3 && !Has(name, "DeathArc")) {
        side = 1 - side;
        SetDefLoop(side ? "RelaxR" : "RelaxL");
    }
    stChaseDoActionParams record;
    // The current record is read first, so fields not set here keep their values. Distance and
    // angle are opened wide, since the choice was already made by range: 3.1416 allows every
    // direction, and only the height limit of 500 still narrows it.
    state->GetParams(&record);
    record.fActMinDist = 0.0f;
    record.fActMaxDist = 100000.0f;
    record.fMaxDist = 100000.0f;
    record.fMinDist = 0.0f;
    record.fActMinVert = 0.0f;
    record.fActMaxVert = 500.0f;
    record.fActAngle = 3.1416f;
    record.sAction = name;
    record.bActionStopped = false;
    EnemyApplyRecord(this, state, record);
    ++attacksSinceTaunt;
}

void cAILegion::TauntAttack() {
    // Stamped before the control is looked up, so the time without a taunt starts again even if no
    // action can be played.
    Stats()->SetTimeStamp("LegionLastTaunt");
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr)
        ctrl->PlayAction(side ? "TauntAttackR" : "TauntAttackL", false, 1.0f);
    // The flag is shared with TauntDodge, so whichever taunt comes first starts the camera script
    // and the other then leaves it alone.
    if (firstTauntCamPending) {
        firstTauntCamPending = false;
        EnemyCallScript("Vizavo.FirstTauntCamOn", EntityName());
    }
}

void cAILegion::TauntDodge() {
    Stats()->SetTimeStamp("LegionLastTaunt");
    cWalkCharEntity* w = GetWalkChar();
    if (cActCtrl* ctrl = w ? w->GetActCtrl() : nullptr) {
        ctrl->PlayAction(side ? "TauntDodgeR" : "TauntDodgeL", false, 1.0f);
        ctrl->SetDefLoop(side ? "RelaxR" : "RelaxL");
    }
    if (firstTauntCamPending) {
        firstTauntCamPending = false;
        EnemyCallScript("Vizavo.FirstTauntCamOn", EntityName());
    }
}

// The chase --------------------------------------------------------------------------------------------

void cAICharStChaseLegion::TurnTowards(const V3D& direction, float defaultValue) {
    const char* action = EnemyChannel0(GetEntity());
    // These two attacks replace the caller's turn value with 6. The value used is also kept in
    // lastTurnValue before the base class turns.
    if (Has(action, "BladeMid") || Has(action, "FrontFlail"))
        defaultValue = 6.0f;
    lastTurnValue = defaultValue;
    cAICharStChaseEnemyDLC::TurnTowards(direction, defaultValue);
}

bool cAICharStChaseLegion::GetArcGoal(const V3D& centre, V3D* goal) {
    const char* action = EnemyChannel0(GetEntity());
    if (!Has(action, "DeathArc"))
        return false;
    stChaseParams p;
    GetParams(&p);
    if (!p.pTarget)
        return false;
    V3D b, t;
    GetEntity()->GetPosition(&b);
    p.pTarget->GetPosition(&t);
    const V3D r(t.x - b.x, 0.0f, t.z - b.z), w(centre.x - b.x, 0.0f, centre.z - b.z);
    // A death arc aims at the arena centre instead of the player when three things hold: the
    // player is more than 1 unit away, the centre is farther than this reach, and the two lie less
    // than 90 degrees apart. Otherwise the goal is left untouched.
    const float reach = Has(action, "DeathArcLong") ? 1000.0f : 350.0f;
    if (!(std::sqrt(r.x * r.x + r.z * r.z) > 1.0f) || !(std::sqrt(w.x * w.x + w.z * w.z) > reach) ||
        !(HorizontalAngle(r, w) < kPi / 2.0f))
        return false;
    *goal = centre;
    return true;
}

bool cAICharStChaseLegion::GetSpearGoal(int s, const V3D& centre, V3D* goal) {
    stChaseParams p;
    GetParams(&p);
    if (!p.pTarget)
        return false;
    V3D b, t;
    GetEntity()->GetPosition(&b);
    p.pTarget->GetPosition(&t);
    const V3D v(t.x - b.x, 0.0f, t.z - b.z);
    // This yaw is measured from +z towards +x, unlike the one Heading takes, and must be used with
    // sin for x and cos for z as below.
    const float yaw = std::atan2(v.x, v.z);
    const float reach = Has(EnemyChannel0(GetEntity()), "SpearXL") ? 2500.0f : 1600.0f;
    const float stabYaw = yaw + float(s) * 0.8f;
    // Where the spear would end, 0.8 radians off the line to the target on side s. If that is
    // within 3000 units of the centre (9000000 squared), the aim needs no change.
    const V3D end(b.x + reach * std::sin(stabYaw), b.y, b.z + reach * std::cos(stabYaw));
    if ((end.x - centre.x) * (end.x - centre.x) + (end.z - centre.z) * (end.z - centre.z) <= 9000000.0f)
        return false;
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    // Turns the aim as far to the other side, at the target's distance. With the boss at the
    // origin, the target 1000 units along +z and s = 1, the goal is about (-717, 697).
    const float goalYaw = yaw - float(s) * 0.8f;
    *goal = V3D(b.x + length * std::sin(goalYaw), b.y, b.z + length * std::cos(goalYaw));
    return true;
}

void cAICharStChaseLegion::GetTargetDirection(V3D* direction, V3D* point) {
    cEntity* centre = ArenaCentre();
    if (centre && GetEntity()) {
        V3D c;
        centre->GetPosition(&c);
        const char* action = EnemyChannel0(GetEntity());
        V3D goal;
        bool found = GetArcGoal(c, &goal);
        // Side 1 is tried first, and side -1 only if the first end point stays inside, so side 1
        // wins when both would leave the circle.
        if (!found && Has(action, "Spear") && !Has(action, "Short"))
            found = GetSpearGoal(1, c, &goal) || GetSpearGoal(-1, c, &goal);
        if (found) {
            // The direction starts at the vision point, or at the entity's position if there is no
            // AI.
            const V3D eye = m_ai ? m_ai->GetVisionPoint() : Position();
            *point = goal;
            *direction = goal - eye;
            return;
        }
    }
    cAICharStChaseEnemyDLC::GetTargetDirection(direction, point);
}

// The do-action ----------------------------------------------------------------------------------------

bool cAICharDoActionEntLegion::IsPlayerInAirCombo(const cEntity* player) {
    auto* w = dynamic_cast<const cWalkCharEntity*>(player);
    // The player must be both falling and in an action with "Combo" in its name; stomps are
    // excluded although they may carry that word.
    if (!w || !w->IsFalling())
        return false;
    const char* action = EnemyChannel0(w);
    return Has(action, "Combo") && !Has(action, "Stomp");
}

void cAICharDoActionEntLegion::ConvertToAirAttack() {
    auto* boss = dynamic_cast<cAILegion*>(Enemy());
    cEntity* player = cAIEnemyDLC::GetCurrentPlayerEntity();
    const cEntity* self = GetEntity();
    if (!boss || !player || !self)
        return;
    V3D b, p;
    self->GetPosition(&b);
    player->GetPosition(&p);
    const float d = (p.x - b.x) * (p.x - b.x) + (p.z - b.z) * (p.z - b.z);
    // The chance is drawn only once the distance fits, and again at each call that gets this far.
    // A name that already holds "Air" is left alone, so an air attack is not exchanged a second
    // time.
    if (!(d < cAILegion::s_middleDistance) || !(RandRange(0.0f, 1.0f) <= boss->GetEnemyParam("AirAttackProb")) ||
        !IsPlayerInAirCombo(player) || Has(m_params.sAction.c_str(), "Air"))
        return;
    auto* o = dynamic_cast<const cObjEntity*>(self);
    const float yaw = o ? o->GetLogicAngles().y : 0.0f;
    const float angle = HorizontalAngle(Heading(yaw), p - b);
    // In front, the near claw takes the letter of the current side and the farther swing the
    // opposite one. Between 90 and 135 degrees, or behind but near, the requested action stays.
    if (angle < kPi / 2.0f) {
        if (d < cAILegion::s_nearDistance)
            m_params.sAction = boss->side == 0 ? "ClawAirL" : "ClawAirR";
        else
            m_params.sAction = boss->side == 0 ? "SwingAirR" : "SwingAirL";
    } else if (angle > 3.0f * kPi / 4.0f && d > cAILegion::s_nearDistance) {
        // The side changes before the name is built, so a boss on side 0 moves to side 1 and plays
        // "SwingAirR180".
        boss->side = 1 - boss->side;
        m_params.sAction = boss->side == 0 ? "SwingAirL180" : "SwingAirR180";
    }
}

bool cAICharDoActionEntLegion::CanDoAction() {
    if (!cAICharDoActionEnt::CanDoAction())
        return false;
    const cWalkCharEntity* w = dynamic_cast<const cWalkCharEntity*>(GetEntity());
    const cActClass* cls = w ? w->GetActClass() : nullptr;
    const cActionMove* requested = cls ? cls->FindAction(m_params.sAction.c_str()) : nullptr;
    // An action that the class does not know, or whose length is practically zero, is refused
    // unless the entity is in a resting action.
    if ((!requested || requested->AnmTotalTime <= 0.00001f) && !Has(EnemyChannel0(GetEntity()), "Relax"))
        return false;
    // Comes after the tests, so a refused action neither draws the chance nor changes sides.
    ConvertToAirAttack();
    return true;
}
