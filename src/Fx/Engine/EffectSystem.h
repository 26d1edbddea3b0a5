// The visual-effect manager as the application shell sees it: one instance
// made at start-up, told when a level starts, destroyed at shutdown.
//
// Minimal until the effects are built: no effect exists; the instance is
// plain state and its calls are noted in the log as "minimal: <call>".
#pragma once

class CEffectSystem {
public:
    static CEffectSystem* CreateInstance();
    static void DestroyInstance();
    static CEffectSystem* GetInstance();
    void LevelStart();
    int levelStarts = 0;
};
