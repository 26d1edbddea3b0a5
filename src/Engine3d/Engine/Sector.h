// A sector of the world and the set of sectors a view sees.
//
// Minimal until sectors and portals are built: the records hold the fields
// the front end's look-ups read and the clear, release and fill operations;
// nothing fills them from a map yet. The sector's objects are counted
// references: dropping the last one deletes the object.
#pragma once

#include "Global/Math/Vector.h"

#include <cstdint>

class CNodo3D;

constexpr int kSectorObjects = 64;
constexpr int kVisibilitySectors = 128;

class CSector {
public:
    CSector() { Clear(); }
    ~CSector() { Release(); }
    CSector(const CSector&) = delete;
    CSector& operator=(const CSector&) = delete;

    void Clear();
    // Drops the name node's and the objects' references; a second call does nothing.
    void Release();

    int32_t id;
    uint32_t spare;
    CNodo3D* nameNode;
    CNodo3D* objects[kSectorObjects];
    int32_t objectCount;
    uint8_t flags[3];
};

struct sSectorEntry {
    int32_t sector;
    V3D boxMin;
    V3D boxMax;
    int32_t visible;
};

class CSectorVisibility {
public:
    CSectorVisibility() { Clear(); }
    void Clear();
    void SetAll(bool visible);
    bool IsVisible(int i) const { return i >= 0 && i < kVisibilitySectors && visible[i] != 0; }
    const sSectorEntry& Entry(int i) const { return entries[i]; }
    int Count() const { return count; }
    uint16_t VisibleItem(int i) const { return list[i]; }
    void SetFlag(uint8_t value) { flag2 = value; }

    int32_t id;
    float numbers[4];
    uint8_t flag1;
    uint8_t flag2;
    uint8_t visible[kVisibilitySectors];
    sSectorEntry entries[kVisibilitySectors];
    uint16_t list[kVisibilitySectors];
    int32_t count;
};
