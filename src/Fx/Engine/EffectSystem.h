// The one manager of the visual effects: pools of ready instances by pool key
// (a type name, optionally 0xB7 and a pool name), live effects by instance
// name, one step of every live effect per world step.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Fx/Engine/EffectList.h"

#include <vector>

class CHashTable3;

// Called at the end of every effect update step with its time step (the
// particle update takes its frame time from it); unset: nothing.
void SetEffectStepEndHook(void (*hook)(float dt));

// Where the debug listing's lines go (the game's debug font); unset: nowhere.
typedef void (*EffectDebugTextSink)(float x, float y, unsigned colour, const char* text);
void SetEffectDebugTextSink(EffectDebugTextSink sink);
// True while "fx_show" or "fx_showpool" asks for the listing.
bool EffectDebugInfoWanted();

class CEffectSystem {
public:
    static CEffectSystem* CreateInstance();
    static void DestroyInstance();
    static CEffectSystem* GetInstance();

    // Level start: switches the system on.
    void LevelStart();
    void Reset();
    // Level end: live effects end, preloaded pools stay, the others go; off.
    void EndLevel();

    // name: null or empty means none.
    bool InitEffect(const char* key, int count, const char* initText);
    bool BeginEffect(const char* key, const char* name, const char* params = nullptr);
    bool EndEffect(const char* key, const char* name);
    bool EffectSet(const char* key, const char* name, const char* command);
    // answer holds 256 bytes.
    bool EffectGet(const char* key, const char* name, const char* query, char* answer);
    bool EffectGetFrameTime(const char* key, const char* name, float* out);
    Effects::CEffectBase* FindEffect(const char* key, const char* name);
    Effects::CEffectBase* FindByName(const char* name) const;
    // keyOut holds 256 bytes.
    bool IsEffect(const char* name, char* keyOut);
    bool PoolEffect(const char* key, int* inUse, int* waiting, int* total);
    bool CleanUpEffect(const char* key);
    void UpdateAll(float dt);
    // The pool and live-effect listing chosen by "fx_showpool", "fx_show" and
    // "fx_showtype", from (x, y) down; nextY gets the y below it.
    void DrawDebugInfo(float x, float y, float* nextY);

    bool IsEnabled() const { return m_enabled; }
    bool IsEffectLive(const char* name) const { return FindByName(name) != nullptr; }
    size_t LiveCount() const { return m_live.Size(); }

private:
    CEffectSystem();
    ~CEffectSystem();
    void SelectPool(const char* key);
    Effects::CEffectPool* CreatePool(int type, const char* name, const char* initText);
    Effects::CEffectBase* Addressed(const char* name) const;
    void Retire(Effects::CEffectBase* effect, VoidPtrNode* liveNode);
    // key holds 256 bytes.
    static void WritePoolKey(const Effects::CEffectPool* pool, char* key);
    int LiveCountOf(const Effects::CEffectPool* pool) const;

    bool m_enabled = false;
    Effects::CEffectList m_live;
    CHashTable3* m_named[Effects::kEffectTypeCount + 1] = {};
    std::vector<Effects::CEffectPool*> m_pools[Effects::kEffectTypeCount + 1];
    CHashTable3* m_liveNames = nullptr;
    Effects::CEffectBase* m_last = nullptr;
    // UpdateAll's walk: the effects live when it began, emptied as they end.
    struct WalkEntry {
        Effects::CEffectBase* effect = nullptr;
        VoidPtrNode* node = nullptr;
    };
    bool m_walking = false;
    std::vector<WalkEntry> m_walk;
    // Selection state of the last key.
    int m_type = 0;
    Effects::CEffectPool* m_pool = nullptr;
    bool m_keyUsable = false;
    char m_typePart[64] = {};
    char m_poolPart[64] = {};
};
