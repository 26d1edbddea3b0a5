// Target selection: the hostility rule between teams that all gameplay code
// shares, the relation a candidate must have with the searcher, the search
// for the best target in a view cone, and the aim angles toward a target.
//
// Team 3 is neutral (never hostile) and team 4 is hostile to every team,
// itself included. Level scripts may filter candidates ("OnSelectionFilter")
// and watch every valid one ("OnTargetSelected").
#pragma once

#include "Global/Math/Vector.h"
#include "character/WeaponType/TgtData.h"

class cEntity;

bool AreHostileTeams(int a, int b);
// Relation modes: 0 not neutral, 1 hostile, 2 anyone, 3 same non-special team.
bool PassesTargetRelation(int mode, cEntity* searcher, cEntity* candidate);
// The best target for the record, or null (outs untouched then).
cEntity* FindTargetEntity(cEntity* searcher, const sTgtData& record, float* outCosine, float* outDistance);
// Pitch and yaw toward the target's aim point in the searcher's view frame; zero without a target.
V3D GetTargetAimAngles(cEntity* searcher, cEntity* target);

// The line-of-sight test of the search (the physics segment test unless a
// test installs its own; null restores it). True when the segment is blocked.
typedef bool (*TargetSightBlockedFn)(const V3D& from, const V3D& to, bool player);
void SetTargetSightTest(TargetSightBlockedFn test);
