// Minimal world: a clock and counts, no entities.
#include "World/World.h"

#include "Entities/Camera/ScenePresets.h"
#include "Main/Debug/DebugOutput.h"

namespace {
int g_splitScreen = 0;
} // namespace

int& SplitScreenVar() { return g_splitScreen; }

cWorld::cWorld() { DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: cWorld\n"); }

cWorld::~cWorld() = default;

void cWorld::Update(float step)
{
    m_time += step;
    ++m_updates;
}

void cWorld::ClearLevel()
{
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: cWorld::ClearLevel\n");
    DeletePresetManagers();
    m_cleared = true;
}

cEntity* cWorld::FindEntity(const char*) { return nullptr; }

void DestroyBezierModifiers() {}
void DestroySteeringBehaviours() {}
