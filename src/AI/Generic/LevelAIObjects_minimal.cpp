// Minimal AI level objects: nothing exists, nothing to release.
#include "AI/Generic/LevelAIObjects.h"

#include "Main/Debug/DebugOutput.h"

void ReleaseSharedSteering() {}
