// The level objects of the AI framework and the navigation graphs that a
// level reset releases, in the order the reset releases them (the behaviour
// table, second, goes with cAIBehaviourManager::Destroy).
//
// Minimal until the AI framework is built: none of them is ever created, so
// each release has nothing to delete; the whole release is noted in the log.
#pragma once

void ReleaseNavigationGraphs(); // 3D graph, 2D graph, 3D A*, 2D A*
void ReleaseAITeamList();
void ReleaseSmartObjectManager();
void ReleaseAIConvexTriggers();
void ReleaseSharedSteering();
void ReleaseHearingManager();
void ReleaseBehaviourParamManager();
