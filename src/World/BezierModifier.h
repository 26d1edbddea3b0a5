// Bezier modifiers: an entity carried along a quadratic curve over a set time.
//
// The AI builds a three-point curve (start, raised middle, landing point),
// asks IsCurveBlocked, attaches the entity, sets the duration and an arrival
// callback. The manager steps every modifier once per world update (a zero
// step places without moving on); a modifier places its entity at the
// progress before the step, so the entity reaches the last point on the
// update after the progress passed 1, and the callback runs in that update.
// The entity is a weak reference: one destroyed on the way is no longer
// placed and gets no callback. Modifiers queued for deletion go at the end
// of the manager's next update; a level reset destroys the manager.
#pragma once

#include "Global/Array/RntList.h"
#include "Global/Math/Vector.h"
#include "Global/ParamFunctor.h"
#include "Global/Script/BaseScriptType.h"

class cEntity;
class CBezierModifierManager;

class CBezierModifier : public cBaseScriptType {
public:
    CBezierModifier();
    ~CBezierModifier() override;
    CBezierModifier(const CBezierModifier&) = delete;
    CBezierModifier& operator=(const CBezierModifier&) = delete;
    const char* GetTypeName() const override { return "CBezierModifier"; }

    // Arrival notification: the callback, when an entity is still attached.
    virtual void OnEnd();
    // Called at the start of every update.
    virtual void OnUpdate() {}

    void Update(float dt);
    void AddControlPoint(const V3D& point);
    int GetControlPointCount() const { return int(m_points.GetCount()); }
    // Keeps the control points (the AI adds them before attaching).
    void SetEntity(cEntity* entity);
    cEntity* GetEntity() const;
    // 0 or less ends the path at the next update.
    void SetDuration(float seconds);
    // Takes ownership of the callback (the previous one is deleted).
    void SetEndCallback(IParamFunctor<CBezierModifier*>* callback);
    // The curve of the first three points; with fewer, the last point (origin for none).
    V3D Evaluate(float t) const;
    // Pieces of length step from t = 0 on, each tested against the level's obstacles.
    bool IsCurveBlocked(float step, float radius, cEntity* entity, bool testStartPoints) const;

    float GetT() const { return m_t; }
    float GetSpeed() const { return m_speed; }
    const V3D& GetCurrentPoint() const { return m_current; }
    bool m_deleteAtEnd;
    bool m_bEnabled;

    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

private:
    bool Point(int index, V3D* out) const;

    CRntDList<V3D> m_points;
    CRntDList<V3D> m_secondPoints;
    float m_t;
    float m_speed;
    V3D m_current;
    cWeakRef m_entity;
    IParamFunctor<CBezierModifier*>* m_endCallback;
    friend class CBezierModifierManager;
    class CBezierModifierManager* m_manager;
};

class CBezierModifierManager {
public:
    CBezierModifierManager() = default;
    ~CBezierModifierManager() { RemoveAll(); }
    CBezierModifierManager(const CBezierModifierManager&) = delete;
    CBezierModifierManager& operator=(const CBezierModifierManager&) = delete;

    CBezierModifier* CreateModifier();
    void Update(float dt);
    void RemoveAll();
    // Deleted at the end of the next update; queue a modifier once only.
    void QueueForDeletion(CBezierModifier* modifier);
    int GetCount() const { return int(m_active.GetCount()); }

private:
    CRntDList<CBezierModifier*> m_active;
    CRntDList<CBezierModifier*> m_deleted;
};

// Created empty on first call.
CBezierModifierManager* GetBezierModifierManager();
// Null while none exists (the world steps only an existing manager).
CBezierModifierManager* FindBezierModifierManager();
void DestroyBezierModifierManager();
