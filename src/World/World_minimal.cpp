// Minimal world: a clock and counts, no entities.
#include "World/World.h"

#include "Entities/Camera/ScenePresets.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Sched/SchedFunctorManager.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/WorldClock.h"
#include "Main/Debug/DebugOutput.h"

namespace {
int g_splitScreen = 0;
cIGvar SplitScreenGvar("SplitScreen", &g_splitScreen, 0, "Is split Screen");
} // namespace

int& SplitScreenVar() {
    return g_splitScreen;
}

cWorld::cWorld() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: cWorld\n");
    // Each level's clock starts at zero.
    GetWorldTimer()->SetTime(0);
}

cWorld::~cWorld() = default;

void cWorld::Update(float step) {
    m_time += step;
    ++m_updates;
    cTimer* timer = GetWorldTimer();
    float before = timer->GetTime();
    timer->Update(step);
    // Delayed calls run once per world step in which the world clock advanced.
    if (timer->GetTime() != before) {
        CSchedFunctorManager::GetInstance()->Update(timer->GetTime());
        GetWorldScheduledFuncs().Run(timer->GetTime());
    }
}

float cWorld::GetTimerSpeed() const {
    return GetWorldTimer()->GetSpeed();
}

void cWorld::ClearLevel() {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: cWorld::ClearLevel\n");
    DeletePresetManagers();
    CSchedFunctorManager::DestroyInstance();
    GetWorldScheduledFuncs().Clear();
    m_cleared = true;
}

cEntity* cWorld::FindEntity(const char*) {
    return nullptr;
}

void DestroyBezierModifiers() {}
void DestroySteeringBehaviours() {}
