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
    // A second call hands back the manager that is already there, so its live effects are kept.
    if (!g_instance)
        g_instance = new CEffectSystem;
    return g_instance;
}

void CEffectSystem::DestroyInstance() {
    Note("CEffectSystem::DestroyInstance");
    delete g_instance;
    // Cleared so that GetInstance answers null and a later CreateInstance builds a new manager
    // instead of returning the deleted one.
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

bool CEffectSystem::BeginEffect(const char* effect, const char* instance) {
    Note("CEffectSystem::BeginEffect");
    // An instance name can be live once: beginning it again fails until EndEffect has removed it,
    // and nothing begins while the system is off.
    if (!enabled || !effect || !instance || live.count(instance))
        return false;
    live[instance].effect = effect;
    return true;
}

void CEffectSystem::EffectSet(const char* instance, const char* parameter) {
    auto it = instance ? live.find(instance) : live.end();
    if (it != live.end() && parameter)
        it->second.parameters.push_back(parameter);
}

void CEffectSystem::EndEffect(const char* instance) {
    Note("CEffectSystem::EndEffect");
    // Erasing a name that is not live does nothing.
    if (instance)
        live.erase(instance);
}
