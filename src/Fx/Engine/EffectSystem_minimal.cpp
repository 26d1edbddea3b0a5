// Minimal visual-effect manager.
#include "Fx/Engine/EffectSystem.h"

#include "Main/Debug/DebugOutput.h"

namespace {
CEffectSystem* g_instance = nullptr;
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

CEffectSystem* CEffectSystem::CreateInstance() {
    Note("CEffectSystem::CreateInstance");
    if (!g_instance)
        g_instance = new CEffectSystem;
    return g_instance;
}

void CEffectSystem::DestroyInstance() {
    Note("CEffectSystem::DestroyInstance");
    delete g_instance;
    g_instance = nullptr;
}

CEffectSystem* CEffectSystem::GetInstance() {
    return g_instance;
}

void CEffectSystem::LevelStart() {
    Note("CEffectSystem::LevelStart");
    ++levelStarts;
    enabled = true;
}
