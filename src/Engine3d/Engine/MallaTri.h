// Triangle meshes in memory, as the scene graph uses them.
//
// Minimal until the triangle meshes are built: corner positions, a triangle
// count and a skinned flag; bounds and transforms work on the positions. The
// mesh's own chunk does not exist yet: it saves and loads nothing, so a scene
// keeps only its type code.
#pragma once

#include "Engine3d/Engine/Objeto3D.h"
#include "Global/Math/Geometry.h"
#include "Global/Math/Matrix.h"

#include <vector>

class CMallaTri : public IObjeto3D {
public:
    CMallaTri() : IObjeto3D(OBJ3D_MALLATRI) {}

    void Update(CNodoR*) override {}
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
    bool Load(cChunkStream*, sChunkContext*) override { return true; }

    void GetBounds(BBox3D* box, int mode) const;
    void Transform(const M4D& matrix);
    bool IsSkinned() const { return skinned; }
    int GetTriangleCount() const { return triangleCount; }

    std::vector<V3D> positions;
    int triangleCount = 0;
    bool skinned = false;
};
