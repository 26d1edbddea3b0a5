// The AI framework's level objects that the world steps: the convex AI
// triggers and the smart-object manager (the area manager comes through the
// world's services).
//
// Minimal until the AI framework is built: the convex triggers and smart
// objects never exist.
#pragma once

#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <vector>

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
