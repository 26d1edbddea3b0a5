// The world object as the application shell sees it: one per level, made
// when a level starts, stepped by the frame driver, cleared and deleted by
// the level reset; the Bezier movers and steering behaviours it releases;
// the split-screen setting.
//
// Minimal until the world is built: it holds no entities; each step advances
// the world timer (WorldClock.h) and runs the delayed calls; it counts steps.
#pragma once

class cEntity;

// Configuration variable (declared over its storage in World_minimal.cpp):
// | name        | type | flags | default | description       |
// |-------------|------|-------|---------|-------------------|
// | SplitScreen | int  | 0     | 0       | "Is split Screen" |
int& SplitScreenVar();

class cWorld {
public:
    cWorld();
    virtual ~cWorld();
    cWorld(const cWorld&) = delete;
    cWorld& operator=(const cWorld&) = delete;

    void Update(float step);
    void ClearLevel();
    cEntity* FindEntity(const char* name);
    // The world timer's speed; 0 while paused.
    float GetTimerSpeed() const;
    double GetTime() const { return m_time; }
    int GetUpdateCount() const { return m_updates; }
    bool IsCleared() const { return m_cleared; }

private:
    double m_time = 0;
    int m_updates = 0;
    bool m_cleared = false;
};

void DestroyBezierModifiers();
void DestroySteeringBehaviours();
