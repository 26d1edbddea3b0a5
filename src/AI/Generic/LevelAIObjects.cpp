// The level AI objects built so far, released at a level reset.
#include "AI/Generic/LevelAIObjects.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIHearing.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/AStar.h"

void ReleaseAITeamList() {
    cAITeamList::Destroy();
}

void ReleaseBehaviourParamManager() {
    cAIBehavParamManager::Destroy();
}

void ReleaseHearingManager() {
    cAIHearingManager::Destroy();
}

void ReleaseNavigationGraphs() {
    CNodesWorld::Destroy();
    CNodesWorld2D::Destroy();
    CAStar::Destroy();
    CAStar2D::Destroy();
}
