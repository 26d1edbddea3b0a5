// The level objects of the AI framework and the navigation graphs that a
// level reset releases, in the order the reset releases them (the behaviour
// table, second, goes with cAIBehaviourManager::Destroy).
//
// The navigation graphs with their searches, the team list, the hearing
// manager and the parameter sections are here (LevelAIObjects.cpp); the
// smart-object manager, the convex triggers and the shared steering helper
// are released in their own files.
#pragma once

void ReleaseNavigationGraphs(); // 3D graph, 2D graph, 3D A*, 2D A*
void ReleaseAITeamList();
void ReleaseSmartObjectManager();
void ReleaseAIConvexTriggers();
void ReleaseSharedSteering();
void ReleaseHearingManager();
void ReleaseBehaviourParamManager();
