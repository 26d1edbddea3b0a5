// CSmartObjectManager: the level-wide owner of every smart object.
//
// It creates objects for the level scripts, finds them by name and type,
// keeps the active set the AI searches, deletes dropped objects at the end
// of its update (never inside a script call or an AI step), feeds the 2D
// navigation graph with support points and checks the level for smart data
// placed inside geometry. A level reset releases it.
#pragma once

#include "AI/Generic/SmartObject.h"

#include <vector>

class CSmartObjectManager {
public:
    // Created on first use.
    static CSmartObjectManager* GetInstance();
    // Null while none exists.
    static CSmartObjectManager* Existing();
    static void ReleaseInstance();

    CSmartObject* CreateSmartObject();
    // Dropped objects included; names compared exactly.
    CSmartObject* FindSmartObject(const char* name) const;
    void Activate(CSmartObject* object);
    void ActivateSmartObject(const char* name);
    void ActivateSmartObjectsOfType(const char* type);
    void RemoveSmartObject(CSmartObject* object);
    void DeActivateSmartObject(const char* name);
    void DeActivateSmartObjects();
    void DropSmartObject(CSmartObject* object);
    void DropSmartObjectByName(const char* name);
    void DeleteSmartObjectsOfType(const char* type);
    void ReturnSmartObject(CSmartObject* object);
    void GoToPickSmartObject(const char* objectName, const char* entityName);

    CSmartData* FindSmartDataForEnemy(cAIObject* enemy, float minimum, float maximum, bool skipOccupied) const;
    CSmartData* FindBestSmartObjectDataIgnoringOwner(cAIObject* enemy, float minimum, float maximum) const;
    CSmartData* FindNearestSmartData(cAIObject* enemy, const char* type, float minimum, float maximum,
                                     bool skipOccupied, bool skipNearPlayer) const;
    CSmartData* FindRandomSmartData(cAIObject* enemy, const char* type, float minimum, float maximum,
                                    bool skipOccupied, bool skipNearPlayer) const;

    static bool IsSmartDataOccupied(const V3D& point);
    static bool IsPlayerNearPoint(const V3D& point);
    static bool IsSecurePlaceForSmartObject(const V3D& point, float radius, float maxFloorDistance, bool useSphere);

    void GetGraphSupportList(std::vector<V3D>* out);
    // The number of colliding objects (a warning box when not 0).
    int CheckSmartDataCollision();
    void ReportSmartDataCollisions();
    void Update(float step);

    const std::vector<CSmartObject*>& GetAll() const { return m_all; }
    const std::vector<CSmartObject*>& GetActive() const { return m_active; }
    const std::vector<CSmartObject*>& GetDropped() const { return m_dropped; }

    // What the world and the entities reach through the world's services.
    static void InstallWorldServices();

private:
    CSmartObjectManager() = default;
    ~CSmartObjectManager();
    CSmartObjectManager(const CSmartObjectManager&) = delete;
    CSmartObjectManager& operator=(const CSmartObjectManager&) = delete;

    bool IsActive(const CSmartObject* object) const;
    // Candidates of the nearest and random searches, in active order.
    void Candidates(cAIObject* enemy, const char* type, float minimum, float maximum, bool skipOccupied,
                    bool skipNearPlayer, std::vector<std::pair<CSmartData*, float>>* out) const;

    std::vector<CSmartObject*> m_all, m_active, m_dropped;
};
