// The cached sector of an object: models, lights and particle instances
// embed one. It remembers the position it last looked up, the sector found
// there and the sectors its bounding sphere reaches through portals, and is
// only looked up again when the position or the world changes.
//
// Sector -2 means not looked up (or no floor below): such an object, like
// one in no sector (-1), always counts as visible.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>

class CBox3D;

constexpr int kSectorPosListSize = 16;

class CSectorPos {
public:
    enum : int32_t { POS_VALID = 0x1, POS_UNCHANGED = 0x2, LIST_STALE = 0x4 };

    bool check_update_sector(const V3D& position);
    // False when nothing had to be looked up.
    bool Update(const V3D& position);
    void UpdateList(const V3D& position, const V3D& centre, float radius);
    int GetSector() const { return sector; }
    bool ListContains(int s) const;
    bool IsOwnSectorVisible() const;
    bool GetVisibleBox(CBox3D* out) const;
    bool IsVisible(const V3D& position);
    bool IsBaseLayerEnabled(const V3D& position);
    bool IsSphereVisible(const V3D& position, const V3D& centre, float radius);
    bool IsSphereVisibleOrAlt(const V3D& position, const V3D& centre, float radius);
    bool IsBoxVisible(const V3D& position, const V3D& extent, const M4D& matrix);
    bool IsAABBVisible(const V3D& position, const CBox3D& box, const M4D& matrix);
    void DrawDebug3D(const V3D& point, bool altColour, bool colourSwitch) const;
    void DrawDebug2D(int x, int y, bool altColour) const;

    int32_t flags = 0;
    V3D position;
    V3D listCentre;
    float listRadius = 0;
    int32_t sector = 0;
    uint8_t list[kSectorPosListSize] = {};
    int32_t listCount = 0;
    int32_t frame = 0;
    int32_t worldChange = -1;

private:
    bool ScreenTest(const V3D corners[8], bool sphere);
};

// Whether a layer of a sector is switched on, answered by the world mesh set
// (unset: every layer is on).
void SetSectorLayerEnabledQuery(bool (*query)(int sector, int layer));
