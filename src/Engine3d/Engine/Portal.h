// Portals: rectangles placed by level-scene nodes that join two sectors.
//
// The rectangle lies in the node's xz plane (width along x, height along z).
// Its world corners and plane are computed once, at first use after a load,
// from the node's world matrix; a portal that moves keeps its first corners.
// Saved as the unsized chunk "PORT"; the sector nodes are found later from
// the stored node indices.
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

class CPortal : public CObjBase3D {
public:
    CPortal() : CObjBase3D(OBJ3D_PORTAL) {}
    ~CPortal() override;

    void ResolveSectors();
    void ComputeCorners(const M4D& world);
    // The intersection (may be null) of the segment with the rectangle.
    bool IntersectSegment(const V3D& p, const V3D& q, V3D* point);
    float Distance(const V3D& point);
    float SignedDistance(const V3D& point) const;
    // Clip-space box (min x, y, z, max x, y, z) of the corners in front of the eye.
    bool ScreenBounds(float box[6]);

    void DrawDebug(CNodoR* entry) override;
    bool Save(cChunkStream* stream, sChunkContext* context) override;
    bool Load(cChunkStream* stream, sChunkContext* context) override;

    float width = 1.0f;
    float height = 1.0f;
    uint8_t open = 1;
    uint8_t debugState = 0;
    CNodo3D* sectorNodeA = nullptr; // counted
    CNodo3D* sectorNodeB = nullptr; // counted
    int32_t sectorIndexA = -1;
    int32_t sectorIndexB = -1;
    uint8_t cornersValid = 0;
    V3D corners[4];
    Plane plane;

private:
    void MakeCornersValid();
};
