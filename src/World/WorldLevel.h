// The level services the world owns besides its entities: the floor table,
// the map elements, the object pools and the traversal lines.
#pragma once

#include "World/LineHelper.h"
#include "World/MapElements.h"
#include "World/ObjPool.h"

#include <string>
#include <unordered_map>

struct sWorldLevel {
    sFloorTable floors{};
    cMapElement* elements = nullptr;
    std::unordered_map<std::string, cObjPool*> pools;
    cObjPool* poolList = nullptr;
    cLineHelperManager lineHelpers;
};
