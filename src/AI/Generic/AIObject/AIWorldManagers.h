// The AI framework's level objects that the world steps: the area manager
// (one per world, made and deleted with it), the convex AI triggers and the
// smart-object manager.
//
// Minimal until the AI framework is built: the area manager counts its
// steps; the convex triggers and smart objects never exist, and no trigger
// area contains any point.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

class cEntity;

class cAreaManager : public cBaseScriptType {
public:
    const char* GetTypeName() const override { return "AreaManager"; }
    void Update(float step) {
        (void)step;
        ++updates;
    }
    int updates = 0;
};

class CAIConvexTriggerList {
public:
    // Null while none exists.
    static CAIConvexTriggerList* GetInstance() { return nullptr; }
    void Update(float step) { (void)step; }
};

class CSmartObjectManager {
public:
    static CSmartObjectManager* GetInstance() { return nullptr; }
    void Update(float step) { (void)step; }
    // No smart object exists, so none is found; drops are counted.
    static cBaseScriptType* FindSmartObject(const char* name) {
        (void)name;
        return nullptr;
    }
    static void DropSmartObjectByName(const char* name) {
        (void)name;
        ++DropCount();
    }
    static int& DropCount() {
        static int drops = 0;
        return drops;
    }
    // The positions of the smart objects flagged as floor-graph support.
    static std::vector<V3D> GetGraphSupportList() { return std::vector<V3D>(); }
};

// Whether the team orders' two hold buttons swap; true until the area manager is built.
inline bool AreaManagerOrderTest() {
    return true;
}

// The active trigger area that contains the point, or null.
inline cEntity* FindTriggerAreaAt(const V3D& point) {
    (void)point;
    return nullptr;
}
