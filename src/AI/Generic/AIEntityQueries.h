// The AI's questions about entities: body gaps and floor distances, floor
// probes and line checks with an entity's own collision mask, view cones,
// the proximity query, path and jump tests. Points that are not finite
// answer false.
#pragma once

#include "AI/Generic/AIObject/AIGeometry.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Vector.h"

#include <vector>

class cEntity;
class cPy_Function;

// Missing, inactive, or a living entity with no life left.
bool IsEntityGone(const cEntity* entity);
// A living entity's life, 0 for any other or none.
int AIEntityLife(const cEntity* entity);
// The action on channel 0 of a living entity's controller, "" when none.
const char* AIEntityChannel0Action(const cEntity* entity);
// Whether a living entity's action controller leads or follows a synchronised one.
bool AIEntityHasSynced(const cEntity* entity);
// min² ≤ squared distance between the two positions ≤ max².
bool AIIsWithinDistanceRange(const cEntity* e1, const cEntity* e2, float min, float max);

// The entity's body: its collision radius and its heights above and below
// its position (living entities; others are a line of their radius).
AIBody AIBodyOf(const cEntity* entity);
// The entity's size value: its collision radius.
float AIEntitySize(const cEntity* entity);
float AIBodyDistanceAt(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2);
float AIBodyDistance(const cEntity* e1, const cEntity* e2);
float AIBodyHorizontalGap(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2);
float AIBodyVerticalGap(const cEntity* e1, const cEntity* e2, const V3D& p1, const V3D& p2);
float AIBodyMaxExtent(const cEntity* entity);
// A walking character's movement collision flags; other entities use 6.
unsigned AIEntityMoveMask(const cEntity* entity);
// With an AI object its answer; else a walking character of a flying class
// or playing a flying action.
bool AIEntityCanFly(const cEntity* entity);
float AIMoveDistance(const cEntity* entity, const V3D& p1, const V3D& p2);
float AIMoveDistanceSq(const cEntity* entity, const V3D& p1, const V3D& p2);
// Between the floor points below both points (raised 100, probed 5000
// deep), or straight when a probe misses.
float AIFloorDistanceSq(const cEntity* entity, const V3D& p1, const V3D& p2);
float AIFloorDistance(const cEntity* entity, const V3D& p1, const V3D& p2);
bool AIProbeFloorForEntity(const cEntity* entity, const V3D& point, V3D* out, float raise, float depth);
bool AILineCheckForEntity(const cEntity* entity, const V3D& from, const V3D& to, V3D* point, sWorldLineHit* hit);
bool AILineCheckBothWaysForEntity(const cEntity* entity, const V3D& a, const V3D& b, float radius, bool bothWays,
                                  V3D* point);

// The cached eye point of the entity's AI character, else its position.
V3D AIGetEyePoint(V3D* out, const cEntity* entity);
// Within max distance of the eye (negative: no limit), within the whole
// angle of the eye direction, and on a clear line from the eye.
bool AIIsPointInViewCone(const cEntity* entity, const V3D& point, float angle, float maxDistance);
bool AIIsInViewCone(const cEntity* entity, const cEntity* target, float angle, float maxDistance);
// (0, 0, -1) turned by the model's wrapped rotation angles.
V3D AIGetModelForward(V3D* out, const cEntity* entity);
// Some member of the team "ENEMIES" plays, on channel 0, an action whose
// name contains the text.
bool AIIsEnemyInAction(const char* text);

// Living entities (mask shares a bit) whose bodies lie within the distance
// of the asking body placed at the point, seen from the point. Without a
// function the first found answers; with one, the function is called with
// each found entity's name after the grid's walk has ended.
bool AIFindEntitiesNearPoint(const cEntity* entity, unsigned mask, const V3D& point, float distance, cEntity** found,
                             cPy_Function* function);
// Mask 16 at the point (the entity's position when none is given).
bool AIIsPointOccupied(const cEntity* entity, const V3D* point, float distance, cEntity** found,
                       cPy_Function* function);
bool AIIsPathClear(const cEntity* entity, const V3D& destination, const V3D* from);
bool AIIsPointReachable(const cEntity* entity, const V3D& destination, const V3D* from);
// The jump's arc tested every DistTestJumpCharAI units.
bool AICanJump(const cEntity* entity, const V3D& destination, float speed);
// The segments the last jump test looked at.
const std::vector<AISegment>& AIJumpDebugList();
float& DistTestJumpCharAIValue();

// Calls the script's "AIGen.DebugLine" with the two points and the value.
void AIScriptDebugLine(const V3D& from, const V3D& to, float value);
