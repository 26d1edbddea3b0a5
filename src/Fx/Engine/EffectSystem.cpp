// The visual-effect manager.
#include "Fx/Engine/EffectSystem.h"

#include "Global/Gvar/Gvar.h"
#include "Global/HashTable3.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using Effects::CEffectBase;
using Effects::CEffectPool;

namespace {

// Manages pooled visual effects: InitEffect fills a pool, BeginEffect moves an instance from the
// pool's waiting list to the live list, UpdateAll steps the live ones, and Retire brings them
// back. Calls name a pool by a text key, which SelectPool resolves into m_type, m_pool and
// m_keyUsable; each later key overwrites these. m_last remembers the effect last begun or
// addressed, so calls without a name reach it. A level runs between LevelStart, which enables the
// system, and EndLevel, which empties or drops the pools and disables it.
CEffectSystem* g_instance = nullptr;
// At zero, beginning, setting, querying and stepping are refused, while EndEffect and
// CleanUpEffect still work.
int g_fxUpdate = 1;
cIGvar FxUpdateGvar("fx_update", &g_fxUpdate, 0, "Effect System Update");
std::string g_fxShow, g_fxShowType, g_fxShowPool;
cSGvar FxShowGvar("fx_show", &g_fxShow, nullptr, 0, "Show Effect System Debug Info");
cSGvar FxShowTypeGvar("fx_showtype", &g_fxShowType, nullptr, 0, "Show Effect System Debug Info");
cSGvar FxShowPoolGvar("fx_showpool", &g_fxShowPool, nullptr, 0, "Show Effect System Debug Info");
// The most effects one pool holds (waiting and live): a count a script
// gives is data, and a pool past this is refused rather than allocated.
int g_fxPoolMax = 1024;
cIGvar FxPoolMaxGvar("fx_poolmax", &g_fxPoolMax, 0, "Most effects one effect pool holds");
EffectDebugTextSink g_debugSink = nullptr;
// Called by UpdateAll once its walk is over, with the same dt.
void (*g_stepEndHook)(float dt) = nullptr;

constexpr uint32_t kBuckets = 457;
// Stands between the type name and the pool name in a key; a key without it means the type's
// default pool.
constexpr char kSeparator = '\xB7';

// The preload phase's pools outlive the levels; the shell's setting tells it.
bool PreloadPhase() {
    // Looked up afresh on each call; a variable that is absent or not an integer counts as no
    // preload phase.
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

// The attribute lets the compiler check the arguments from the fifth on against the format in the
// fourth.
void DebugText(float x, float y, unsigned colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void DebugText(float x, float y, unsigned colour, const char* format, ...) {
    if (!g_debugSink)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters and stays terminated.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_debugSink(x, y, colour, line);
}

// Shows an endless time as 0, since the largest float would print as a very long number.
float Shown(float value) {
    return value >= Effects::kEffectForever ? 0.0f : value;
}

} // namespace

void SetEffectStepEndHook(void (*hook)(float dt)) {
    g_stepEndHook = hook;
}

void SetEffectDebugTextSink(EffectDebugTextSink sink) {
    g_debugSink = sink;
}

// fx_showtype does not count here because it only narrows the list that fx_show turns on.
bool EffectDebugInfoWanted() {
    return !g_fxShow.empty() || !g_fxShowPool.empty();
}

CEffectSystem::CEffectSystem() {
    Effects::CreateEffectTypeRegistry();
    // Pool names are kept per type, so two types can each have a pool of the same name. Index 0
    // gets no table, as type 0 is EFFECT_NONE.
    for (int type = 1; type <= Effects::kEffectTypeCount; ++type)
        m_named[type] = new CHashTable3(kBuckets, true);
    m_liveNames = new CHashTable3(kBuckets, true);
}

CEffectSystem::~CEffectSystem() {
    char key[256];
    for (int type = 1; type <= Effects::kEffectTypeCount; ++type) {
        while (!m_pools[type].empty()) {
            // CleanUpEffect selects by key and takes the pool out of the vector, so the front is a
            // different pool on the next turn. The size check below keeps the loop moving if
            // nothing was taken out.
            WritePoolKey(m_pools[type].front(), key);
            const size_t before = m_pools[type].size();
            CleanUpEffect(key);
            if (m_pools[type].size() == before) // a key that no longer selects its pool
                m_pools[type].erase(m_pools[type].begin());
        }
        // Deleted only after the type's pools are gone, because selecting and removing a pool both
        // use this table.
        delete m_named[type];
        m_named[type] = nullptr;
    }
    m_live.Clear();
    // Retire removes names from this table, so it has to outlast the pool clean-up above.
    delete m_liveNames;
    m_liveNames = nullptr;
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
    // The pointer is cleared after the destructor has run, so GetInstance still answers while
    // effects are being released.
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

// Splits at the last 0xB7. A part over 63 characters or an unknown type
// selects no pool: parts are never cut, so two long keys cannot meet.
void CEffectSystem::SelectPool(const char* key) {
    const char* k = Text(key);
    const char* dot = std::strrchr(k, kSeparator);
    // For a key of EFFECT_RAIN, the separator and "storm", typeLength is 11 and poolLength is 5.
    // The type becomes 7, and "storm" is looked up among the pools of type 7.
    const size_t typeLength = dot ? size_t(dot - k) : std::strlen(k);
    const size_t poolLength = dot ? std::strlen(dot + 1) : 0;
    m_pool = nullptr;
    m_type = 0;
    m_keyUsable = typeLength < sizeof(m_typePart) && poolLength < sizeof(m_poolPart);
    if (!m_keyUsable) {
        m_typePart[0] = m_poolPart[0] = 0;
        return;
    }
    std::memcpy(m_typePart, k, typeLength);
    m_typePart[typeLength] = 0;
    std::memcpy(m_poolPart, dot ? dot + 1 : "", poolLength);
    m_poolPart[poolLength] = 0;
    m_type = Effects::GetEffectTypeByName(m_typePart);
    // A usable key can still leave m_pool null: the type is known but no such pool exists yet.
    // InitEffect relies on this difference to create the pool.
    m_keyUsable = m_type != 0;
    if (!m_keyUsable)
        return;
    void* found = nullptr;
    if (m_named[m_type]->Lookup(m_poolPart, &found))
        m_pool = static_cast<CEffectPool*>(found);
}

CEffectPool* CEffectSystem::CreatePool(int type, const char* name, const char* initText) {
    auto* pool = new CEffectPool;
    pool->Name = Text(name);
    pool->InitText = Text(initText);
    // Fixed at creation: it decides whether EndLevel keeps the pool, even if the setting changes
    // later.
    pool->Preloaded = PreloadPhase();
    pool->type = type;
    // The table keeps the name's text: the pool's own copy outlives the entry.
    m_named[type]->InsertUnique(pool->Name.c_str(), pool, false);
    m_pools[type].push_back(pool);
    return pool;
}

// The inverse of SelectPool. The key buffer must hold 256 bytes.
void CEffectSystem::WritePoolKey(const CEffectPool* pool, char* key) {
    if (pool->Name.empty())
        std::snprintf(key, 256, "%s", Effects::EffectTypeName(pool->type));
    else
        std::snprintf(key, 256, "%s%c%s", Effects::EffectTypeName(pool->type), kSeparator, pool->Name.c_str());
}

CEffectBase* CEffectSystem::FindByName(const char* name) const {
    if (!HasName(name) || !m_liveNames)
        return nullptr;
    void* found = nullptr;
    return m_liveNames->Lookup(name, &found) ? static_cast<CEffectBase*>(found) : nullptr;
}

// A given name must match a live effect; it does not fall back to m_last. Only a null or empty
// name does.
CEffectBase* CEffectSystem::Addressed(const char* name) const {
    return HasName(name) ? FindByName(name) : m_last;
}

int CEffectSystem::LiveCountOf(const CEffectPool* pool) const {
    int count = 0;
    for (VoidPtrNode* n = m_live.First(); n; n = n->next) {
        const CEffectBase* effect = static_cast<const CEffectBase*>(n->value);
        // Adds 1 when both tests hold and 0 otherwise.
        count += effect->Pool == pool && effect->GetType() == pool->type;
    }
    return count;
}

// Ends a live effect and puts it back at the end of its pool's waiting list.
void CEffectSystem::Retire(CEffectBase* effect, VoidPtrNode* liveNode) {
    // The name entry goes before Name is cleared, because Name is the lookup key.
    effect->End();
    if (!effect->Name.empty()) {
        void* value = nullptr;
        m_liveNames->Remove(effect->Name.c_str(), &value);
        effect->Name.clear();
    }
    // A step's callbacks may end any effect: UpdateAll's walk must neither
    // step it again nor retire it twice, nor keep its freed node.
    for (WalkEntry& entry : m_walk)
        if (entry.effect == effect)
            entry = WalkEntry{};
    // Callers that are already walking the live list pass the node and spare this search.
    if (!liveNode)
        liveNode = m_live.Find(effect);
    if (liveNode)
        m_live.RemoveNode(liveNode);
    // Going to the back while BeginEffect takes from the front means the instance that has rested
    // longest is used next.
    effect->Pool->waiting.PushBack(effect);
}

// Works while the system is disabled too, so pools can be filled before LevelStart. An unknown
// type is logged and still returns true; false means the count was refused.
bool CEffectSystem::InitEffect(const char* key, int count, const char* initText) {
    SelectPool(key);
    m_last = nullptr;
    if (!m_keyUsable) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::InitEffect - Unknown Effect Type (%s)\n", Text(key));
        return true;
    }
    // The init text is stored only when the pool is created; a later call for the same pool adds
    // instances and ignores its text.
    if (!m_pool)
        m_pool = CreatePool(m_type, m_poolPart, initText);
    else if (PreloadPhase() && !m_pool->waiting.Empty())
        DebugPrintfCh(DEBUG_CH_WARNING,
                      "Effects CEffectSystem::InitEffect - Preloaded Effect ReInit (%s) (poolsize: %d) (count: %d)\n",
                      Text(key), int(m_pool->waiting.Size()), count);
    CEffectPool* pool = m_pool;
    size_t held = pool->waiting.Size();
    for (VoidPtrNode* n = m_live.First(); n; n = n->next)
        if (static_cast<CEffectBase*>(n->value)->Pool == pool)
            ++held;
    // With fx_poolmax 1024, 30 waiting and 10 live, held is 40 and room is 984. A count of 985 is
    // refused whole, not trimmed. The test for a positive limit comes first because a negative one
    // would turn into a huge size_t.
    const size_t room = g_fxPoolMax > 0 && size_t(g_fxPoolMax) > held ? size_t(g_fxPoolMax) - held : 0;
    if (count > 0 && size_t(count) > room) {
        DebugPrintfCh(
            DEBUG_CH_WARNING,
            "Effects CEffectSystem::InitEffect - count %d refused (%s): the pool holds %d, fx_poolmax is %d\n", count,
            Text(key), int(held), g_fxPoolMax);
        m_last = nullptr;
        return false;
    }
    // A zero or negative count makes no instances, but the pool itself exists by now.
    for (int i = 0; i < count; ++i) {
        CEffectBase* effect = Effects::CreateEffectByType(m_type);
        if (!effect)
            break;
        // Set before Init runs, so Init can already read the pool's InitText.
        effect->Pool = pool;
        if (effect->Init()) {
            // A failed Init costs only that one instance; the loop goes on, and the result stays
            // true.
            pool->waiting.PushBack(effect);
        } else {
            delete effect;
            DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::InitEffect - Effect can't Init (%s))\n", Text(key));
        }
    }
    m_last = nullptr;
    return true;
}

// Takes the next waiting instance and makes it live. No instance is created here: an empty pool
// means failure. A call that gets past the enabled check clears m_last first, so after a later
// failure a nameless EffectSet does not reach the previous effect.
bool CEffectSystem::BeginEffect(const char* key, const char* name, const char* params) {
    if (!m_enabled || g_fxUpdate == 0)
        return false;
    m_last = nullptr;
    // Names are unique over all types and pools, since m_liveNames is one table. This is checked
    // before an instance is taken out, so a refusal has nothing to put back.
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
    CEffectBase* effect = m_pool->waiting.PopFront();
    if (!effect) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Out of Pool (%s)\n", Text(key));
        return false;
    }
    if (!effect->Begin(params)) {
        // Not live: the caller must not be told it began.
        effect->End();
        m_pool->waiting.PushBack(effect);
        DebugPrintfCh(DEBUG_CH_WARNING, "Effects CEffectSystem::BeginEffect - Effect can't Begin (%s)\n", Text(key));
        return false;
    }
    if (!m_live.PushBack(effect)) {
        // Begin had already succeeded, so End has to balance it before the instance goes back to
        // waiting.
        effect->End();
        m_pool->waiting.PushBack(effect);
        return false;
    }
    // A nameless effect gets no table entry; it is reached through m_last or ended through its
    // pool's key.
    if (HasName(name)) {
        effect->Name = name;
        m_liveNames->Insert(effect->Name.c_str(), m_liveNames->Hash(effect->Name.c_str()), effect);
    }
    m_last = effect;
    return true;
}

// fx_update is not checked, so effects can be ended while stepping is frozen. With a name, that
// one effect ends whatever the key says; without one, all live effects of the key's pool end, and
// finding no pool counts as success.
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
        Retire(effect, nullptr);
        return true;
    }
    if (!m_pool)
        return true;
    for (VoidPtrNode* n = m_live.First(); n;) {
        // Read before Retire, which frees the node.
        VoidPtrNode* next = n->next;
        CEffectBase* effect = static_cast<CEffectBase*>(n->value);
        if (effect->GetType() == m_type && effect->Pool == m_pool)
            Retire(effect, n);
        n = next;
    }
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
    // The name or m_last picks the effect, not the key. A mismatch is logged, and the command is
    // still passed on.
    if (effect->GetType() != m_type || effect->Pool != m_pool)
        DebugPrintfCh(DEBUG_CH_ERROR, "Effects CEffectSystem::EffectSet - Mismatched Effect Found (%s)/(%s) (%s)\n",
                      effect->GetTypeName(), effect->Name.c_str(), effect->Pool->Name.c_str());
    // Later nameless calls now address this effect.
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
    // With a null answer the call only checks that the effect exists and makes it the last
    // addressed one.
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

// Found by name alone, over all pools; the key changes the selection but does not filter the
// result. Unlike the other lookups, an empty name gives null rather than m_last.
CEffectBase* CEffectSystem::FindEffect(const char* key, const char* name) {
    if (!m_enabled)
        return nullptr;
    SelectPool(key);
    return FindByName(name);
}

// Without a name it asks about m_last. keyOut, when given, must hold 256 bytes and receives a key
// that selects the effect's pool.
bool CEffectSystem::IsEffect(const char* name, char* keyOut) {
    if (!m_enabled)
        return false;
    CEffectBase* effect = Addressed(name);
    if (!effect)
        return false;
    if (keyOut)
        WritePoolKey(effect->Pool, keyOut);
    return true;
}

// False when disabled or when the key selects no pool; the outputs are then left as they were.
bool CEffectSystem::PoolEffect(const char* key, int* inUse, int* waiting, int* total) {
    if (!m_enabled)
        return false;
    SelectPool(key);
    if (!m_pool)
        return false;
    const int wait = int(m_pool->waiting.Size());
    const int use = LiveCountOf(m_pool);
    if (waiting)
        *waiting = wait;
    if (inUse)
        *inUse = use;
    // The total is written only when all three pointers are given.
    if (inUse && waiting && total)
        *total = use + wait;
    return true;
}

// Destroys one pool: live effects are retired into the waiting list first, so the loop below it
// finds them all there. A key that selects no pool changes nothing but the selection and m_last,
// and still returns true.
bool CEffectSystem::CleanUpEffect(const char* key) {
    SelectPool(key);
    if (CEffectPool* pool = m_pool) {
        // The pool and type are held in locals because m_pool and m_type change with every key
        // that is resolved.
        const int type = m_type;
        // Ends the pool's live effects whether or not the system is on.
        for (VoidPtrNode* n = m_live.First(); n;) {
            VoidPtrNode* next = n->next;
            CEffectBase* effect = static_cast<CEffectBase*>(n->value);
            if (effect->Pool == pool && effect->GetType() == type)
                Retire(effect, n);
            n = next;
        }
        while (CEffectBase* effect = pool->waiting.PopFront()) {
            // Tested after the pop, so only the final instance sees an empty list. Three waiting
            // effects get Release, Release and ReleaseLast.
            if (pool->waiting.Empty())
                effect->ReleaseLast();
            else
                effect->Release();
            if (effect == m_last)
                m_last = nullptr;
            delete effect;
        }
        void* value = nullptr;
        // Must come before the delete, as the name is read from the pool.
        m_named[type]->Remove(pool->Name.c_str(), &value);
        auto& list = m_pools[type];
        list.erase(std::remove(list.begin(), list.end(), pool), list.end());
        delete pool;
    }
    m_pool = nullptr;
    m_last = nullptr;
    return true;
}

// Steps each live effect once. The walk uses a copy of the list because a step may begin or end
// effects; Retire blanks the entries of those that end. An effect that ends and begins again
// within the walk keeps its blank entry and waits for the next call.
void CEffectSystem::UpdateAll(float dt) {
    if (g_fxUpdate == 0)
        return;
    // A step that steps the list again would step effects twice.
    if (m_walking)
        return;
    // The walk goes over the effects live when it starts, in list order; one
    // begun during it takes its first step in the next world step.
    m_walking = true;
    m_walk.clear();
    for (VoidPtrNode* n = m_live.First(); n; n = n->next)
        m_walk.push_back({static_cast<CEffectBase*>(n->value), n});
    for (size_t i = 0; i < m_walk.size(); ++i) {
        CEffectBase* effect = m_walk[i].effect;
        if (!effect) // ended by an earlier step
            continue;
        // The entry is read again by index afterwards, because Retire may have blanked it while
        // Step ran.
        const bool goesOn = effect->Step(dt);
        // Empty when it ended during its own step; its node is still live otherwise.
        if (!goesOn && m_walk[i].effect)
            Retire(effect, m_walk[i].node);
    }
    m_walk.clear();
    // Cleared before the hook runs, so a call to UpdateAll from the hook is not turned away.
    m_walking = false;
    if (g_stepEndHook)
        g_stepEndHook(dt);
}

void CEffectSystem::EndLevel() {
    char key[256];
    for (int type = 1; type <= Effects::kEffectTypeCount; ++type) {
        // A copy, because CleanUpEffect erases pools from the member vector during the loop.
        const std::vector<CEffectPool*> pools = m_pools[type];
        for (CEffectPool* pool : pools) {
            // A preloaded pool only gets its live effects back into waiting and stays ready for
            // the next level; the other pools are destroyed.
            if (pool->Preloaded) {
                for (VoidPtrNode* n = m_live.First(); n;) {
                    VoidPtrNode* next = n->next;
                    CEffectBase* effect = static_cast<CEffectBase*>(n->value);
                    if (effect->Pool == pool)
                        Retire(effect, n);
                    n = next;
                }
            } else {
                WritePoolKey(pool, key);
                CleanUpEffect(key);
            }
        }
    }
    m_liveNames->Clear();
    // Calls that check the flag are refused from here until Reset sets it again.
    m_enabled = false;
    m_last = nullptr;
}

void CEffectSystem::DrawDebugInfo(float x, float y, float* nextY) {
    char key[256];
    if (!g_fxShowPool.empty()) {
        DebugText(x, y, 0xFFFF20, "Effect System Pool Info (Type) (InList/InPool/Total):");
        const bool all = g_fxShowPool == "*";
        for (int type = 1; type <= Effects::kEffectTypeCount; ++type) {
            for (const CEffectPool* pool : m_pools[type]) {
                WritePoolKey(pool, key);
                // The text matches anywhere in the key, so it can be part of a type name or of a
                // pool name.
                if (!all && !std::strstr(key, g_fxShowPool.c_str()))
                    continue;
                const int live = LiveCountOf(pool);
                const int waiting = int(pool->waiting.Size());
                y += 10;
                DebugText(x + 10, y, 0xC0C0DE, "(%s)", key);
                DebugText(x + 220, y, 0xA4A4C0, "%4d %4d %4d", live, waiting, live + waiting);
            }
        }
    }
    // Added even when no pool was listed. Starting at y 100, three pool rows land on 110, 120 and
    // 130, the effect heading on 150, and with fx_show empty nextY becomes 170.
    y += 20;
    if (!g_fxShow.empty()) {
        DebugText(x, y, 0xFFFF20,
                  "Effect System Effect Info (Type/ID) (LifeTime/FrameTime/SlotTimeStep/SlotTime):");
        const bool all = g_fxShow == "*";
        const bool byType = !g_fxShowType.empty() && g_fxShowType != "*";
        for (VoidPtrNode* n = m_live.First(); n; n = n->next) {
            const CEffectBase* effect = static_cast<const CEffectBase*>(n->value);
            // Unnamed effects appear only with "*", since no non-empty filter is found in an empty
            // name.
            if (!all && !std::strstr(effect->Name.c_str(), g_fxShow.c_str()))
                continue;
            WritePoolKey(effect->Pool, key);
            if (byType && !std::strstr(key, g_fxShowType.c_str()))
                continue;
            y += 10;
            DebugText(x + 10, y, 0xC0C0DE, "(%s) / (%s)", key, effect->Name.c_str());
            DebugText(x + 380, y, 0xA4A4C0, "%7.02f %7.02f %7.02f %7.02f", double(Shown(effect->LifeTime)),
                      double(effect->FrameTime), double(Shown(effect->SlotTimeStep)), double(effect->SlotTime));
        }
    }
    if (nextY)
        *nextY = y + 20;
}
