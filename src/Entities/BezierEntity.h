// CBezierEntity ("BezierEntity"): a living entity that travels a quadratic
// Bezier curve in a given time, carrying an optional parent entity along.
//
// The first three control points shape the curve; the last one is where the
// entity ends. Each step places the entity at B(progress) before progress
// grows, so the entity runs one step behind its progress. At the end it stops,
// tells the end functor (with a parent only) and, by default, deletes itself.
// A path with fewer than three points waits (logged once) until it has them.
#pragma once

#include "Entities/WithLifeEntity.h"
#include "Global/Array/RntList.h"
#include "Global/ParamFunctor.h"

class CBezierEntity : public cWithLifeEntity {
public:
    CBezierEntity(const char* name, float x, float y, float z);
    ~CBezierEntity() override;

    const char* GetTypeName() const override { return "CBezierEntity"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    const char* GetEntityTypeName() const override { return "BezierEntity"; }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::BezierEntity || cWithLifeEntity::IsTypeHash(hash);
    }
    bool IsTypeName(const char* typeName) const override;
    void DebugRender() override {}
    void UpdateTimers(float step) override;

    virtual void OnPathEnd();

    // Seconds for the whole path; 0 or less ends it at the next step.
    void SetTotalTime(float seconds);
    void SetParent(cEntity* parent);
    cEntity* GetParent() const { return m_parent.Get(); }
    void AddControlPoint(const V3D& point) { m_points.PushBack(point); }
    // Owned; called with this entity when the path ends (with a parent only).
    void SetEndFunctor(IParamFunctor<CBezierEntity*>* functor);
    void SetDeleteAtEnd(bool on) { m_deleteAtEnd = on; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    float GetProgress() const { return m_progress; }

private:
    V3D PointAt(unsigned index) const;

    CRntDList<V3D> m_points;
    CRntDList<V3D> m_spare;
    float m_progress;
    float m_speed;
    EntityRef m_parent;
    bool m_deleteAtEnd;
    bool m_enabled;
    bool m_waitLogged;
    IParamFunctor<CBezierEntity*>* m_endFunctor;
};

cEntity* MakeBezierEntity(const char* name, float x, float y, float z);
