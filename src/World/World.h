// The world object as the application shell sees it: one per level, made
// when a level starts, stepped by the frame driver, cleared and deleted by
// the level reset; the Bezier movers and steering behaviours it releases;
// the split-screen setting.
//
// Minimal until the world is built: it holds no entities; it keeps its clock
// (the sum of its steps), its step count and its timer speed.
#pragma once

class cEntity;

// gvar-pending:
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
    // 0 while paused.
    float GetTimerSpeed() const { return m_timerSpeed; }
    double GetTime() const { return m_time; }
    int GetUpdateCount() const { return m_updates; }
    bool IsCleared() const { return m_cleared; }

private:
    double m_time = 0;
    float m_timerSpeed = 1.0f;
    int m_updates = 0;
    bool m_cleared = false;
};

void DestroyBezierModifiers();
void DestroySteeringBehaviours();
