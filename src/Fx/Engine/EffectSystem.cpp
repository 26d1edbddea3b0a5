// The visual-effect manager.
#include "Fx/Engine/EffectSystem.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>

using Effects::CEffectBase;
using Effects::CEffectPool;

namespace {

CEffectSystem* g_instance = nullptr;
int g_fxUpdate = 1;
cIGvar FxUpdateGvar("fx_update", &g_fxUpdate, 0, "Effect System Update");
// The preload phase's pools outlive the levels; the shell's setting tells it.
bool PreloadPhase() {
    const cGvar* g = FindGvar("PreloadMode");
    return g && g->GetType() == GVAR_TYPE_INT && static_cast<const cIGvar*>(g)->GetValue() != 0;
}

void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}

const char* Text(const char* s) {
    return s ? s : "";
}

bool HasName(const char* name) {
    return name && *name;
}

} // namespace

CEffectSystem::CEffectSystem() {
    Effects::CreateEffectTypeRegistry();
}

CEffectSystem::~CEffectSystem() {
    for (int type = 1; type <= Effects::kEffectTypeCount; ++type) {
        while (!m_pools[type].empty()) {
            const std::string key = PoolKey(m_pools[type].front());
            CleanUpEffect(key.c_str());
        }
    }
    Effects::DestroyEffectTypeRegistry();
}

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
    Reset();
}

void CEffectSystem::Reset() {
    m_enabled = true;
    m_last = nullptr;
}

void CEffectSystem::SelectPool(const char* key) {
    const std::string k = Text(key);
    const size_t dot = k.rfind('\xB7');
    // Each part holds 63 characters, as the selection buffers do.
    m_typePart = k.substr(0, dot).substr(0, 63);
    m_poolPart = dot == std::string::npos ? std::string() : k.substr(dot + 1).substr(0, 63);
    m_type = Effects::GetEffectTypeByName(m_typePart.c_str());
    m_pool = nullptr;
    if (m_type != 0) {
        auto it = m_named[m_type].find(m_poolPart);
        if (it != m_named[m_type].end())
            m_pool = it->second;
    }
}

CEffectPool* CEffectSystem::CreatePool(int type, const std::string& name, const char* initText) {
    auto* pool = new CEffectPool;
    pool->Name = name;
    pool->InitText = Text(initText);
    pool->Preloaded = PreloadPhase();
    pool->type = type;
    m_named[type].emplace(name, pool);
    m_pools[type].push_back(pool);
    return pool;
}

std::string CEffectSystem::PoolKey(const CEffectPool* pool) const {
    std::string key = Effects::EffectTypeName(pool->type);
    if (!pool->Name.empty())
        key += '\xB7' + pool->Name;
    return key;
}

CEffectBase* CEffectSystem::FindByName(const char* name) const {
    if (!HasName(name))
        return nullptr;
    auto it = m_liveNames.find(name);
    return it == m_liveNames.end() ? nullptr : it->second;
}

CEffectBase* CEffectSystem::Addressed(const char* name) const {
    return HasName(name) ? FindByName(name) : m_last;
}

// Ends a live effect and puts it back at the end of its pool's waiting list.
void CEffectSystem::Retire(CEffectBase* effect) {
    effect->End();
    if (!effect->Name.empty()) {
        m_liveNames.erase(effect->Name);
        effect->Name.clear();
    }
    m_live.remove(effect);
    effect->Pool->waiting.push_back(effect);
}

bool CEffectSystem::InitEffect(const char* key, int count, const char* initText) {
    SelectPool(key);
    if (m_type == 0) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::InitEffect - Unknown Effect Type (%s)\n", Text(key));
        m_last = nullptr;
        return true;
    }
    if (!m_pool)
        m_pool = CreatePool(m_type, m_poolPart, initText);
    else if (PreloadPhase() && !m_pool->waiting.empty())
        DebugPrintfCh(DEBUG_CH_WARNING,
                      "Effects CEffectSystem::InitEffect - Preloaded Effect ReInit (%s) (poolsize: %d) (count: %d)\n",
                      Text(key), int(m_pool->waiting.size()), count);
    for (int i = 0; i < count; ++i) {
        CEffectBase* effect = Effects::CreateEffectByType(m_type);
        if (!effect)
            break;
        effect->Pool = m_pool;
        if (effect->Init()) {
            m_pool->waiting.push_back(effect);
        } else {
            delete effect;
            DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::InitEffect - Effect can't Init (%s))\n", Text(key));
        }
    }
    m_last = nullptr;
    return true;
}

bool CEffectSystem::BeginEffect(const char* key, const char* name, const char* params) {
    if (!m_enabled || g_fxUpdate == 0)
        return false;
    m_last = nullptr;
    if (FindByName(name)) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Duplicated Effect (%s)/(%s)\n", Text(key),
                      name);
        return false;
    }
    SelectPool(key);
    if (!m_pool) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Effect not Initialized (%s)\n", Text(key));
        return false;
    }
    if (m_pool->waiting.empty()) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Out of Pool (%s)\n", Text(key));
        return false;
    }
    CEffectBase* effect = m_pool->waiting.front();
    m_pool->waiting.erase(m_pool->waiting.begin());
    if (!effect->Begin(params)) {
        effect->End();
        m_pool->waiting.push_back(effect);
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Effect can't Begin (%s)\n", Text(key));
        return true;
    }
    m_live.push_back(effect);
    if (HasName(name)) {
        effect->Name = name;
        m_liveNames[name] = effect;
    }
    m_last = effect;
    return true;
}

bool CEffectSystem::EndEffect(const char* key, const char* name) {
    if (!m_enabled)
        return false;
    SelectPool(key);
    m_last = nullptr;
    if (HasName(name)) {
        CEffectBase* effect = FindByName(name);
        if (!effect) {
            DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::EndEffect - Not Found (%s)/(%s)\n", Text(key), name);
            return false;
        }
        Retire(effect);
        return true;
    }
    if (!m_pool)
        return true;
    std::vector<CEffectBase*> ending;
    for (CEffectBase* effect : m_live)
        if (effect->GetType() == m_type && effect->Pool == m_pool)
            ending.push_back(effect);
    for (CEffectBase* effect : ending)
        Retire(effect);
    return true;
}

bool CEffectSystem::EffectSet(const char* key, const char* name, const char* command) {
    if (!m_enabled || g_fxUpdate == 0)
        return false;
    SelectPool(key);
    CEffectBase* effect = Addressed(name);
    if (!effect) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::EffectSet - Not Found (%s)/(%s)\n", Text(key), Text(name));
        return false;
    }
    if (effect->GetType() != m_type || effect->Pool != m_pool)
        DebugPrintfCh(DEBUG_CH_ERROR, "Effects CEffectSystem::EffectSet - Mismatched Effect Found (%s)/(%s) (%s)\n",
                      effect->GetTypeName(), effect->Name.c_str(), effect->Pool->Name.c_str());
    m_last = effect;
    effect->SetParam(Text(command));
    return true;
}

bool CEffectSystem::EffectGet(const char* key, const char* name, const char* query, char* answer) {
    if (!m_enabled || g_fxUpdate == 0)
        return false;
    SelectPool(key);
    CEffectBase* effect = Addressed(name);
    if (!effect) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::EffectGet - Not Found (%s)/(%s)\n", Text(key), Text(name));
        return false;
    }
    m_last = effect;
    if (answer)
        effect->GetParam(Text(query), answer);
    return true;
}

bool CEffectSystem::EffectGetFrameTime(const char* key, const char* name, float* out) {
    if (!m_enabled || g_fxUpdate == 0)
        return false;
    SelectPool(key);
    CEffectBase* effect = Addressed(name);
    if (!effect) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::EffectGetFrameTime - Not Found (%s)/(%s)\n", Text(key),
                      Text(name));
        return false;
    }
    m_last = effect;
    if (out)
        *out = effect->FrameTime;
    return true;
}

CEffectBase* CEffectSystem::FindEffect(const char* key, const char* name) {
    if (!m_enabled)
        return nullptr;
    SelectPool(key);
    return FindByName(name);
}

bool CEffectSystem::IsEffect(const char* name, char* keyOut) {
    if (!m_enabled)
        return false;
    CEffectBase* effect = Addressed(name);
    if (!effect)
        return false;
    if (keyOut) {
        const std::string key = PoolKey(effect->Pool).substr(0, 255);
        std::memcpy(keyOut, key.c_str(), key.size() + 1);
    }
    return true;
}

bool CEffectSystem::PoolEffect(const char* key, int* inUse, int* waiting, int* total) {
    if (!m_enabled)
        return false;
    SelectPool(key);
    if (!m_pool)
        return false;
    const int wait = int(m_pool->waiting.size());
    int use = 0;
    for (CEffectBase* effect : m_live)
        use += effect->GetType() == m_type && effect->Pool == m_pool;
    if (waiting)
        *waiting = wait;
    if (inUse)
        *inUse = use;
    if (inUse && waiting && total)
        *total = use + wait;
    return true;
}

bool CEffectSystem::CleanUpEffect(const char* key) {
    SelectPool(key);
    if (CEffectPool* pool = m_pool) {
        const int type = m_type;
        // Ends the pool's live effects whether or not the system is on.
        std::vector<CEffectBase*> ending;
        for (CEffectBase* effect : m_live)
            if (effect->Pool == pool)
                ending.push_back(effect);
        for (CEffectBase* effect : ending)
            Retire(effect);
        while (!pool->waiting.empty()) {
            CEffectBase* effect = pool->waiting.front();
            pool->waiting.erase(pool->waiting.begin());
            if (pool->waiting.empty())
                effect->ReleaseLast();
            else
                effect->Release();
            delete effect;
        }
        m_named[type].erase(pool->Name);
        auto& list = m_pools[type];
        list.erase(std::remove(list.begin(), list.end(), pool), list.end());
        delete pool;
    }
    m_pool = nullptr;
    m_last = nullptr;
    return true;
}

namespace {
void (*g_stepEndHook)(float dt) = nullptr;
}

void SetEffectStepEndHook(void (*hook)(float dt)) {
    g_stepEndHook = hook;
}

void CEffectSystem::UpdateAll(float dt) {
    if (g_fxUpdate != 0) {
        for (auto it = m_live.begin(); it != m_live.end();) {
            CEffectBase* effect = *it++;
            if (!effect->Step(dt))
                Retire(effect);
        }
    }
    if (g_stepEndHook)
        g_stepEndHook(dt);
}

void CEffectSystem::EndLevel() {
    for (int type = 1; type <= Effects::kEffectTypeCount; ++type) {
        const std::vector<CEffectPool*> pools = m_pools[type];
        for (CEffectPool* pool : pools) {
            const std::string key = PoolKey(pool);
            if (pool->Preloaded) {
                const bool was = m_enabled;
                m_enabled = true;
                EndEffect(key.c_str(), nullptr);
                m_enabled = was;
            } else {
                CleanUpEffect(key.c_str());
            }
        }
    }
    m_liveNames.clear();
    m_enabled = false;
    m_last = nullptr;
}
