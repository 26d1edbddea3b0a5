// Minimal AI level objects: nothing exists, nothing to release.
#include "AI/Generic/LevelAIObjects.h"

#include "Main/Debug/DebugOutput.h"

void ReleaseNavigationGraphs() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: ReleaseNavigationGraphs\n");
}
void ReleaseSmartObjectManager() {}
void ReleaseAIConvexTriggers() {}
void ReleaseSharedSteering() {}
