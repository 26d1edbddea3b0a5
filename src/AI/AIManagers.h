// The enemy-side level objects that a level reset releases: the grenade
// controller, the AI team manager, the statistics manager and the attack
// parameter table.
//
// Minimal until the enemy bases and managers are built: none is ever made.
#pragma once

void ReleaseGrenadeController();
void ReleaseAITeamManager();
void ReleaseAIStatsManager();
void ReleaseAttackParamTable();
