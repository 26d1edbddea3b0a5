// The enemy-side level objects that a level reset releases: the grenade
// controller, the AI team manager and the attack parameter table (the
// statistics manager's release is the enemy library's).
//
// Minimal until the enemy bases and managers are built: none is ever made.
#pragma once

void ReleaseGrenadeController();
void ReleaseAITeamManager();
void ReleaseAttackParamTable();
