// A sector of the level and the set of sectors one viewpoint sees.
//
// A sector is a node of the level scene; its record keeps counted references
// on that node and on the portal nodes that lead out of it, with the record
// on the other side of each portal. A visibility set holds, per sector, a
// visible byte and the clip-space screen box (x, y from -1 to 1, y up; z from
// 0 to 1) through which the sector is seen, merged over every path that
// reached it, and the visible sectors listed in increasing order.
#pragma once

#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CNodo3D;
class CPortal;

constexpr int kMaxSectors = 128;
constexpr int kMaxSectorPortals = 32;
constexpr int kVisibilitySectors = kMaxSectors;

class CSector {
public:
    CSector() { Clear(); }
    ~CSector() { Release(); }
    CSector(const CSector&) = delete;
    CSector& operator=(const CSector&) = delete;

    void Clear();
    // Drops the node's and the portals' references; a second call does nothing.
    void Release();
    const char* GetName() const;
    CPortal* GetPortal(int i) const;

    int32_t index;
    int32_t walkFlag;
    CNodo3D* node;
    CNodo3D* portals[kMaxSectorPortals];
    CSector* neighbours[kMaxSectorPortals];
    int32_t portalCount;
    uint8_t end, sky, out;
};

struct sSectorVisEntry {
    int32_t index;
    CBox3D box;
    int32_t count;
};

// The screen box of the visible sky sectors.
struct sSkyView {
    int32_t sector = -1;
    CBox3D box{V3D(-1, -1, 0), V3D(1, 1, 1)};
    int32_t count = 1;
};

class CSectorVisibility {
public:
    CSectorVisibility() { Clear(); }
    void Clear();
    void SetAll(bool visible);
    // Walks the current sector table from the start sector through the open portals.
    void Compute(const V3D& viewpoint, int start, bool defaultVisible);
    void ComputeSkyView(sSkyView* view) const;
    bool IsVisible(int i) const { return i >= 0 && i < kVisibilitySectors && visible[i] != 0; }
    const sSectorVisEntry& Entry(int i) const { return entries[i]; }
    int Count() const { return listCount; }
    uint16_t VisibleItem(int i) const { return list[i]; }
    void SetFlag(uint8_t value) { debug = value; }

    int32_t startSector;
    V3D viewpoint;
    float nearDistance;
    uint8_t defaultVisible;
    uint8_t debug;
    uint8_t visible[kVisibilitySectors];
    sSectorVisEntry entries[kVisibilitySectors];
    uint16_t list[kVisibilitySectors];
    int32_t listCount;

private:
    void Walk(CSector* s, const CBox3D& box, int depth);
};
