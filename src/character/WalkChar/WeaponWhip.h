// cWeaponWhip: the chain weapon of a walking character.
//
// The chain follows up to four animated whip nodes of the character's
// model. Each step of a whip action it bends the chain toward the point it
// aims at (a wall or its target), reports wall contacts, measures the tip's
// movement, drags an attached body or character along and sweeps the chain
// between the action's hit-check events to find the living entities it
// hits; script handlers decide what a contact or a hit does. An entity is
// reported once per step however many sweeps touch it.
#pragma once

#include "Entities/Entity.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <string>
#include <vector>

class cActionMove;
class cWalkCharEntity;

struct sWhipConfig {
    float ColOffset = 20.0f; // added to the wall tests so the chain collides more often
    float Radius = 8.0f;     // scripts only
};
sWhipConfig& WhipConfig();

// What the whip reads of its character in one step.
struct sWhipFrame {
    cActionMove* action = nullptr; // the channel-0 action
    const char* actionName = "";
    float animTime = 0.0f; // its animation time
    V3D animated[4];       // whip node positions
    V3D hitNode;           // HitNode position when the action aims, else zero
};

class cWeaponWhip : public cBaseScriptType {
public:
    enum { MAX_POINTS = 4, NAME_LIMIT = 127 };

    cWeaponWhip() = default;
    cWeaponWhip(const cWeaponWhip&) = delete;
    cWeaponWhip& operator=(const cWeaponWhip&) = delete;

    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // One step of the owner's whip action (the owner's scaled step time).
    void Update(float dt);
    // The same from what was read of the owner (false: a whip node is missing).
    bool ReadFrame(sWhipFrame* frame);
    void Step(const sWhipFrame& frame, float dt);

    void SetTarget(cEntity* entity);
    void SetAttached(cEntity* entity);
    cEntity* GetTarget() const { return m_target.Get(); }
    cEntity* GetAttached() const { return m_attached.Get(); }
    // Tests every event pair of the current action with the class's "OnPreHit".
    void TestPreHits();
    virtual void DebugDraw();

    // Steps of the update, reachable for tests.
    void AdaptToHit(const cActionMove* action, const V3D* in, const V3D& hitNode, V3D* out);
    void CheckWallCollision(const cActionMove* action, const V3D* points);
    void TestHitEvent(const cActionMove* action, size_t event, cPy_Function* handler, bool preHit);

    const V3D* GetAdapted() const { return m_adapted; }
    const V3D* GetAnimated() const { return m_animated; }
    size_t GetHitCount() const { return m_hits.size(); }
    void ClearHitList() { m_hits.clear(); }
    cPy_Function& OnHitHandler() { return OnHit; }
    cPy_Function& OnWallCollideHandler() { return OnWallCollide; }

    cWalkCharEntity* owner = nullptr;
    float checkTime = 0.05f;
    int hitCounter = 0;
    int nUsedPoints = 4;
    V3D precHitPos, deltaHitPos, velocity;

private:
    int UsedPoints(const cActionMove* action);
    bool NodePosition(int node, V3D* out) const;
    bool TestBox(const cActionMove* action, const V3D& centre, const V3D& half) const;
    void DrawSweep(const cActionMove* action) const;

    float m_gridHalfSize = 500.0f;
    V3D m_triA[3], m_triB[3];
    V3D m_animated[MAX_POINTS], m_adapted[MAX_POINTS], m_prevAdapted[MAX_POINTS];
    V3D m_hitNode;
    EntityRef m_attached, m_target;
    std::vector<cEntity*> m_hits; // this step's; grows past 32 rather than forgetting
    cPy_Function OnWallCollide, OnHit;
    const cActionMove* m_pendingAction = nullptr;
    size_t m_pending = 0;
    std::string m_lastAction;
    float m_lastAnimTime = 0.0f;
    bool m_swingActive = false;
    std::string m_lastTarget;
    const cActionMove* m_warnedAction = nullptr;
    bool m_warnedOnePoint = false;
};

// The whip's part of the character's step: runs the update while the class
// has UseWhip and the channel-0 action IsWhip (false otherwise).
bool UpdateWalkCharWhip(cWalkCharEntity* character, float dt);
// The game frame's debug pass: every walking character's whip draws its
// debug view (which shows only while "CombatDebug" is above 2).
void DrawWalkCharWhipsDebug();
