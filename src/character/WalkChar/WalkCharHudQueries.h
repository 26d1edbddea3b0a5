// What the HUD's squad displays ask of a walking character: the control
// state's button summaries and aim offset, the aim query with a lock
// distance, the friendly aim target, the usable entity in front, the climb
// test at the character's place and the action it runs.
//
// Least forms (see ARCHITECTURE.md): the aim query answers the character's
// aim entity ("AimEntity") when it lies within the lock distance, the
// friendly aim target is the selected entity ("SelectedEntity"), the usable entity in front is the arrow indicator's automatic
// choice ("AutoSelectedEntity"), and the world has no lock candidate yet.
#pragma once

#include "Global/Math/Vector.h"

class cActionMove;
class cEntity;
class cWalkCharEntity;
struct sWalkCharControl;

// One of the five action buttons (jump, hit, use, special, area attack) down.
bool WalkCharAnyButtonDown(const sWalkCharControl& control);
// One of the six weapon buttons (shot, reload, switch weapon, ranged attack,
// main and second shoot) down, or the main trigger past TimeToHoldingToMenu.
bool WalkCharWeaponActivity(const sWalkCharControl& control);
// The pad's aim offset: the view turn axes (yaw, pitch).
V3D WalkCharAimOffset(const sWalkCharControl& control);
// Seconds the character has kept its lock target.
float WalkCharLockTime(const cWalkCharEntity* character);
// The entity the character aims at within the lock distance, or none.
cEntity* WalkCharAimQuery(cWalkCharEntity* character, const V3D& offset, float lockDistance);
// The friendly entity under the aim, or none.
cEntity* WalkCharFriendlyAimTarget(cWalkCharEntity* character);
// The entity in front that the character may use, or none.
cEntity* WalkCharUsableInFront(cWalkCharEntity* character);
// The class's hold test at the character's place (false without one).
bool WalkCharClimbTest(cWalkCharEntity* character);
// The action of channel 0, or none.
cActionMove* WalkCharCurrentAction(const cWalkCharEntity* character);
// The world's lock candidate: none until the lock search keeps one.
cEntity* WorldLockCandidate();
