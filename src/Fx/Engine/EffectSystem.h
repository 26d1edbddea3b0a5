// The visual-effect manager as the application shell sees it: one instance
// made at start-up, told when a level starts, destroyed at shutdown.
//
// Minimal until the effects are built: no effect exists; the instance is
// plain state (steps counted, the on switch) and its calls are noted in the
// log as "minimal: <call>".
#pragma once

#include <map>
#include <string>
#include <vector>

class CEffectSystem {
public:
    static CEffectSystem* CreateInstance();
    static void DestroyInstance();
    static CEffectSystem* GetInstance();
    void LevelStart();
    // Steps every live effect (the world step).
    void UpdateAll(float step) {
        (void)step;
        ++updates;
    }
    // Ends and frees every live effect and switches the system off (the world's clearing).
    void EndAll() { enabled = false; }
    // An effect instance by name: begun (false while the system is off or the
    // instance lives already), given parameter lines, ended. Minimal: an
    // instance keeps its effect name and parameter lines; nothing is drawn.
    bool BeginEffect(const char* effect, const char* instance);
    void EffectSet(const char* instance, const char* parameter);
    void EndEffect(const char* instance);
    bool IsEffectLive(const char* instance) const { return instance && live.count(instance) != 0; }
    struct sLiveEffect {
        std::string effect;
        std::vector<std::string> parameters;
    };
    std::map<std::string, sLiveEffect> live;
    int levelStarts = 0;
    int updates = 0;
    bool enabled = true;
};
