// The visual-effect manager as the application shell sees it: one instance
// made at start-up, told when a level starts, destroyed at shutdown.
//
// Minimal until the effects are built: no effect exists; the instance is
// plain state (steps counted, the on switch) and its calls are noted in the
// log as "minimal: <call>".
#pragma once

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
    int levelStarts = 0;
    int updates = 0;
    bool enabled = true;
};
