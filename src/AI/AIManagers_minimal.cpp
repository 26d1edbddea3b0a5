// Minimal AI managers: nothing exists, nothing to release.
#include "AI/AIManagers.h"

void ReleaseGrenadeController() {}
void ReleaseAITeamManager() {}
void ReleaseAttackParamTable() {}
