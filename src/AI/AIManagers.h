// The enemy-side level objects that a level reset releases: the grenade
// controller, the AI team manager and the attack parameter table (the
// statistics manager's, team manager's and table's releases are the enemy
// library's: GetInstance, then Destroy).
//
// The grenade controller (AI/Specific/AIGrenadeController.h) is made on first use.
#pragma once

void ReleaseGrenadeController();
void ReleaseAITeamManager();
void ReleaseAttackParamTable();
