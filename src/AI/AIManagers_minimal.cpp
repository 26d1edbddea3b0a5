// The grenade controller is minimal: it never exists, nothing to release.
#include "AI/AIManagers.h"

void ReleaseGrenadeController() {}
