// Smart objects: level objects the AI uses (a spot to operate, an object to
// pick up and carry or throw) and their smart data, the usage points.
//
// Owner and object entity are held by name and looked up in the world at
// every use, so a deleted entity simply stops being found. The manager
// (SmartObjectManager.h) creates, updates and deletes the objects; the
// objects own their data.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <string>
#include <vector>

class cAIObject;
class cEntity;
class cObjEntity;
class CSmartObject;

class CSmartData : public cBaseScriptType {
public:
    explicit CSmartData(CSmartObject* object) : oSmartObject(object) {}

    const char* GetTypeName() const override { return "SmartData"; }
    const char* GetDescription() const override { return "Smart Data"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // False when there is no object or its owner is not found.
    bool PickObject();
    void UpdatePicked(float step);
    void TestCapsuleCollision(const V3D& start, const V3D& end, float radius);
    void TestSphereCollision(const V3D& centre, float radius);
    void TestLineCollision(const V3D& start, const V3D& end);
    void TestEntitiesAlongCollider(const V3D& start, const V3D& end);
    void TestEntitiesInSphere(const V3D& centre, float radius);
    bool IsPlaceColliding() const;
    void SetModelPivot();

    V3D Pos;
    V3D Ang; // radians
    CSmartObject* oSmartObject;
    std::string UsableBy, PickAction, AnimSet, PickNode, PivotNode = "DC_Root";
    bool bPicked = false;
    V3D previousColliderEnd;
    bool bLocalRotate = false;
    V3D RotationOffset;

private:
    cEntity* FindOwner() const;
    // The scenario half of the three tests.
    void ScenarioHit(const V3D& point);
    void CallEntityHandler(cEntity* owner, cEntity* hit);
};

class CSmartObject : public cBaseScriptType {
public:
    CSmartObject() = default;
    ~CSmartObject() override;
    CSmartObject(const CSmartObject&) = delete;
    CSmartObject& operator=(const CSmartObject&) = delete;

    const char* GetTypeName() const override { return "SmartObject"; }
    const char* GetDescription() const override { return "Smart Object"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    CSmartData* CreateSmartData();
    // Null for an index outside the list.
    CSmartData* GetSmartDataAt(int index) const;
    int GetNumSmartData() const { return int(m_data.size()); }
    // The data usable by the enemy's behaviour that lies nearest to it.
    CSmartData* FindSmartDataForEnemy(cAIObject* enemy) const;
    void MoveSmartData(const V3D& position);
    void RotateSmartData(const V3D& angles);
    void SnapSmartDataToObject();
    void SetPicked(bool on);
    void SetOwner(cEntity* entity);
    void SetObjectEntity(cEntity* entity);
    bool IsAnyDataColliding(V3D* out) const;
    // The object's type: the model's name lowered without its extension, cached.
    const char* GetModelName();
    void SetOnFloor();
    void Update(float step);

    cEntity* FindOwnerEntity() const;
    cObjEntity* FindObjectEntity() const;
    const char* GetOwnerName() const { return oOwner.c_str(); }
    const char* GetObjectEntityName() const { return m_object.c_str(); }
    void ClearObjectEntityName() { m_object.clear(); }
    bool IsPicked() const { return m_picked; }
    bool IsDropped() const { return m_dropped; }
    void SetDropped() { m_dropped = true; }
    const V3D& GetRememberedPosition() const { return m_position; }
    const V3D& GetRememberedAngles() const { return m_angles; }

    std::string Name;
    std::string oOwner;
    bool bEnableCollisions = false;
    std::string sColliderType;
    float fCollisionRadius = 0.0f, fCollisionLength = 0.0f, fTimeBetweenCollisions = 0.15f;
    float lastScenarioCollision = 0.0f, lastEntityCollision = 0.0f;
    bool bActivated = false;
    float fOriginalYOffset = 0.0f;
    std::string RawType, OnCollisionWithScenario, OnCollisionWithEntity;

private:
    std::string m_modelName;
    std::vector<CSmartData*> m_data;
    std::string m_object;
    bool m_picked = false;
    V3D m_position, m_angles;
    bool m_dropped = false;
};

// The running world's time in seconds (0 without a world).
float SmartObjectWorldTime();
