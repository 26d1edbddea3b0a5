// Target selection and team relation (see Targeting.h).
#include "World/Targeting.h"

#include "AI/Generic/AIObject/AIObject.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Entities/Entity.h"
#include "Entities/WithLifeEntity.h"
#include "Global/Math/Matrix.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "World/WorldGvars.h"

#include <cfloat>
#include <cmath>

namespace {

const char kChaseState[] = "CHASE DO ACTION ENT CHAR STATE";
const int kNeutralTeam = 3;
const int kHostileTeam = 4;

// True means something blocks the line. The hit point and details are filled in for the call and
// then dropped.
bool PhysicsSightBlocked(const V3D& from, const V3D& to, bool player) {
    V3D point = to;
    sPhysicsLineHit hit = {};
    return WorldLine3DPhysicsTest(from, to, &point, &hit, player, 6);
}

TargetSightBlockedFn g_sightBlocked = &PhysicsSightBlocked;

// FindTargetEntity relies on this test before it casts a candidate to cWithLifeEntity.
bool IsLiving(const cEntity* e) {
    return e->IsTypeHash(EntityType::WithLife);
}

} // namespace

// Null brings back the physics test, so the pointer can be called without a check.
void SetTargetSightTest(TargetSightBlockedFn test) {
    g_sightBlocked = test ? test : &PhysicsSightBlocked;
}

// The neutral team is tested first and wins over the hostile one: 3 against 4 is false. Teams 1
// and 2 are hostile, 1 and 1 are not, but 4 and 4 are, since members of that team also fight each
// other.
bool AreHostileTeams(int a, int b) {
    if (a == kNeutralTeam || b == kNeutralTeam)
        return false;
    return a != b || a == kHostileTeam;
}

// The team rule of the mode comes first and the script filter second, so the filter can turn down
// a candidate but cannot bring back one the rule refused.
bool PassesTargetRelation(int mode, cEntity* searcher, cEntity* candidate) {
    if (!searcher || !candidate)
        return false;
    const int mine = searcher->GetTeam();
    const int theirs = candidate->GetTeam();
    bool passes = false;
    switch (mode) {
    case 0:
        passes = theirs != kNeutralTeam;
        break;
    case 1:
        passes = AreHostileTeams(mine, theirs);
        break;
    case 2:
        passes = true;
        break;
    case 3:
        // Two members of team 4 share a number but count as hostile to each other, so they are no
        // allies here.
        passes = mine == theirs && mine != kNeutralTeam && mine != kHostileTeam;
        break;
    default:
        return false;
    }
    if (!passes)
        return false;
    cPy_Function& filter = SelectionFilterFunction();
    if (!filter.IsSet())
        return true;
    filter.PushInt(mode);
    filter.PushObject(searcher);
    filter.PushObject(candidate);
    // Only a result of exactly 1 accepts; any other value rejects the candidate.
    return filter.Call(false) == 1;
}

// Walks the candidates and keeps the one with the lowest score among those that pass range, cone
// and sight. The out values are written only when a target is found, so callers must not read them
// after a null result.
cEntity* FindTargetEntity(cEntity* searcher, const sTgtData& r, float* outCosine, float* outDistance) {
    // A range that is not positive searches nothing (its square would not be).
    if (!searcher || !(r.FarDist > 0.0f))
        return nullptr;
    // The cone is compared by cosine, where a larger value means closer to the view axis, so no
    // angle has to be computed per candidate.
    const float cn = std::cos(r.nearAngle);
    const float cf = std::cos(r.farAngle);

    V3D eye, angles;
    searcher->GetPositionAndVelocity(&eye, &angles);
    V3D view;
    V3DRotateXY(&view, V3D(0.0f, 0.0f, 1.0f), angles.x, angles.y);

    // An AI-driven searcher only ever aims at what its chase state is after.
    cEntity* only = nullptr;
    bool single = false;
    cAIObject* ai = searcher->GetAIChar();
    const bool player = searcher->IsTypeHash(EntityType::WalkChar) && searcher->IsPlayer();
    if (ai && ai->IsEnabled() && !player) {
        cAIStateView* state = ai->GetCurrentState();
        if (!state || !state->IsA(kChaseState))
            return nullptr;
        only = state->GetTargetEntity();
        if (!only)
            return nullptr;
        // The chase target skips the team relation and the script filter, but it must still be
        // active, living, in range, inside the cone and in sight.
        single = true;
    }

    cPy_Function& selected = TargetSelectedFunction();
    const bool report = selected.IsSet();
    const bool isPlayer = searcher->IsPlayer();
    const float w = r.pressed ? r.aimingPress : r.aimingRelease;

    cEntity* best = nullptr;
    float bestScore = FLT_MAX, bestCos = 0.0f, bestD2 = 0.0f;
    cEntity* e = single ? only : GetWorld()->GetFirstEntity();
    for (; e; e = single ? nullptr : e->GetNextEntity()) {
        if (!e->IsActive() || e == searcher || !IsLiving(e))
            continue;
        // Modes 2 and 3 also accept candidates with no life left.
        if (r.mode != 2 && r.mode != 3 && static_cast<cWithLifeEntity*>(e)->GetLife() <= 0)
            continue;
        if (!single && !PassesTargetRelation(r.mode, searcher, e))
            continue;
        V3D aim;
        e->GetAimPoint(&aim);
        const V3D d = aim - eye;
        const float d2 = d.LengthSq();
        if (!(d2 < r.FarDist * r.FarDist))
            continue;
        const float dist = std::sqrt(d2);
        // A candidate on the eye itself has no direction: it lies on the view axis.
        const float cs = dist > 0.0f ? V3DDot(d, view) / dist : 1.0f;
        // Inside NearDist the cone takes the far angle.
        const float t = dist < r.NearDist ? 1.0f : (dist - r.NearDist) / (r.FarDist - r.NearDist);
        // With NearDist 10, FarDist 30 and a distance of 20, t is 0.5; cosines of 0.5 for cn and
        // 0.9 for cf then give an edge of 0.7.
        const float edge = (1.0f - t) * cn + t * cf;
        // Closer than MinorDistance the cone is waived, so even a candidate behind the searcher
        // can be chosen.
        if (!(dist < r.MinorDistance) && cs <= edge)
            continue;
        // Lower is better, and w shifts the weight from angle to distance. With w 0 and an edge of
        // 0.5, a candidate on the axis scores 1 / 1.5, about 0.67, and one at the edge scores 1.
        // With w 1 only the distance counts.
        const float score = (1.0f - w) * (2.0f - cs) / (2.0f - edge) + w * d2 / r.FarDist;
        // Without a script to tell, a candidate that cannot win is dropped before the sight test.
        // With one, it goes on, because the script hears of each visible candidate, not just the
        // best.
        if (!report && !(score < bestScore))
            continue;
        if (!r.throughWalls && g_sightBlocked(eye, aim, isPlayer))
            continue;
        if (report) {
            selected.PushObject(searcher);
            selected.PushObject(e);
            selected.Call(false);
            // The score test put off above for reported candidates is made here.
            if (!(score < bestScore))
                continue;
        }
        best = e;
        bestScore = score;
        bestCos = cs;
        bestD2 = d2;
    }
    if (best) {
        if (outDistance)
            *outDistance = std::sqrt(bestD2);
        if (outCosine)
            *outCosine = bestCos;
    }
    return best;
}

V3D GetTargetAimAngles(cEntity* searcher, cEntity* target) {
    if (!searcher || !target)
        return V3D(0.0f, 0.0f, 0.0f);
    V3D eye, angles, aim;
    searcher->GetPositionAndVelocity(&eye, &angles);
    target->GetAimPoint(&aim);
    V3D local, result;
    // Turning the offset into the searcher's own frame makes the result relative to where it
    // faces: a target straight ahead gives no turn, whatever the searcher's heading.
    V3DRotateEulerInverse(&local, aim - eye, angles);
    V3DToAngles(&result, local);
    result.z = 0.0f;
    return result;
}
