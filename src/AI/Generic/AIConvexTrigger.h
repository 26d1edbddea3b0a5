// Convex AI triggers: closed convex volumes made from the triangles of an
// entity's model that watch the enemies (meta-team "ENEMIES") and the player
// and call script functions when one enters, leaves, or the last one leaves.
// A trigger follows its entity's position and yaw. One list owns them all;
// the world ticks it and a level reset destroys it.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class cEntity;
class cObjEntity;

// One triangle of a volume, in world space once placed.
struct CRntFace {
    V3D normal;
    V3D centre;
    float planeDistance = 0.0f;
    V3D vertices[3];
    void Set(const V3D& p0, const V3D& p1, const V3D& p2);
    void Recompute() { Set(vertices[0], vertices[1], vertices[2]); }
};

class CAIConvexTrigger : public cBaseScriptType {
public:
    enum : uint32_t { COLOUR_IDLE = 0xBBBBAACC, COLOUR_ENTERED = 0x55FFFF55 };

    explicit CAIConvexTrigger(cObjEntity* entity);
    ~CAIConvexTrigger() override = default;
    CAIConvexTrigger(const CAIConvexTrigger&) = delete;
    CAIConvexTrigger& operator=(const CAIConvexTrigger&) = delete;

    const char* GetTypeName() const override { return "AIConvexTrigger"; }
    const char* GetDescription() const override { return "AI convex trigger"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    virtual void DebugDraw();
    virtual void Init();
    virtual void CheckEntities(float step);
    virtual void Tick(float step);
    virtual void OnEnter(cEntity* entity);
    virtual void OnExit(cEntity* entity);
    virtual void OnAllExit();

    void Translate(const V3D& position);
    void Rotate(const V3D& angles);
    void SetPosition(const V3D& point);
    bool PointInsideFaces(const V3D& point) const;
    bool IsEntityInside(cEntity* entity) const;
    bool IsSphereInside(const V3D& point, float radius) const;
    void PruneDead();
    void SetEnable(bool on);
    void SetEntityCollisionGroup(int group);

    // An empty text outside the list.
    const char* GetEntityNameAt(int index) const;
    int GetNumEntitiesInside() const { return int(m_inside.size()); }
    // Looked up by name: a deleted entity is simply not found.
    cObjEntity* GetEntity() const;
    void DetachEntity() { m_entity.clear(); }
    bool IsEnabled() const { return m_enabled; }
    const std::vector<CRntFace>& GetFaces() const { return m_faces; }
    float GetBoundingRadius() const { return m_boundingRadius; }
    const V3D& GetCentre() const { return m_centre; }
    uint32_t GetDebugColour() const { return m_colour; }

    std::string Name, Type;
    std::string OnEnterFunc, OnExitFunc, OnAllExitFunc, OnInitFunc, OnEnableFunc, OnDisableFunc;

private:
    bool IsListed(const char* name) const;
    void Unlist(const char* name);
    // Enter or exit as the entity's place asks.
    void Examine(cEntity* entity);
    bool WithinBounds(cEntity* entity) const;
    void Raise(const std::string& function, cEntity* entity);

    uint32_t m_colour = COLOUR_IDLE;
    std::string m_entity;
    bool m_enabled = false;
    V3D m_centre, m_angles;
    std::vector<CRntFace> m_faces;
    std::deque<std::string> m_inside;
    float m_boundingRadius = 0.0f;
    float m_tickTimer = 1.05f;
    float m_tickPeriod = 0.05f;
};

class CAIConvexTriggerList {
public:
    // Created on first use.
    static CAIConvexTriggerList* GetInstance();
    // Null while none exists.
    static CAIConvexTriggerList* Existing();
    static void DestroyInstance();

    CAIConvexTrigger* CreateConvexTrigger(cObjEntity* entity);
    // Names compared without regard to case.
    CAIConvexTrigger* GetConvexTriggerByName(const char* name) const;
    void EnableConvexTrigger(const char* name, bool on);
    // Types compared exactly; a trigger without type never matches.
    void EnableConvexTriggersOfType(const char* type, bool on);
    void DeleteConvexTrigger(const char* name);
    void QueueDeletion(CAIConvexTrigger* trigger);
    void Update(float step);
    void ProcessPendingDeletions();
    void DeleteTrigger(CAIConvexTrigger* trigger);
    // Detaches the trigger from its entity, takes it out of the list and
    // frees it; false for none or one the list does not hold.
    bool ReleaseConvexTrigger(CAIConvexTrigger* trigger);
    void Remove(CAIConvexTrigger* trigger);
    void DebugDrawAll();

    bool IsPlayerInside() const { return m_playerInside; }
    void SetPlayerInside(bool on) { m_playerInside = on; }
    const std::vector<CAIConvexTrigger*>& GetTriggers() const { return m_triggers; }
    const std::vector<std::string>& GetPendingDeletions() const { return m_pending; }

    // The world's step reaches the list through the world's services.
    static void InstallWorldServices();

private:
    CAIConvexTriggerList() = default;
    ~CAIConvexTriggerList();

    std::vector<CAIConvexTrigger*> m_triggers;
    std::vector<std::string> m_pending;
    bool m_playerInside = false;
};
