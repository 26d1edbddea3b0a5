// A model's entry for one scene node: what differs per model instance.
//
// Minimal until the model node entries are built: matrices, opacity, the
// node modifier, the object copy and a counted node; the LOD parent's twin
// entry, skin matrices and per-instance meshes do not exist yet (no LOD
// parent, no skin slot), the previous-frame matrices follow each set, and the
// opacity is the node's own visibility (0 when the entry is hidden).
#pragma once

#include "Engine3d/Render/RenderMath.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CNodo3D;
class IObjeto3D;
class INodeFX;

struct sNodeModifier {
    uint32_t kind = 0;
    EulerRotation rotations[2];
};

class CNodoR {
public:
    enum : uint8_t { FLAG_DISABLED = 0x08, FLAG_HIDDEN = 0x10 };

    CNodoR() = default;
    ~CNodoR();
    CNodoR(const CNodoR&) = delete;
    CNodoR& operator=(const CNodoR&) = delete;

    void SetNode(CNodo3D* node);
    sNodeModifier* SetModifierKind(uint32_t kind);
    void SetMatrices(const M4D& world, const M4D& bindSpace);
    void UpdateOpacity();
    // −1 without a node effect, else the effect's result.
    int RunNodeEffect(M4D* matrix);
    void CopyFromLODParent();
    // Untouched while the entry has no skin slot.
    void GetSkinMatrix(M4D* out);
    // The LOD parent model's entry of the same node, or null.
    CNodoR* GetLODTwinEntry() { return nullptr; }
    // The model's rotation angles (node modifiers of kind 2 turn against them).
    V3D GetModelAngles() const { return V3D(); }

    uint8_t flags = 0;
    sNodeModifier* modifier = nullptr;
    M4D world;
    M4D bindSpace;
    uint32_t matrixFrame = 0;
    M4D previousWorld;
    M4D previousBindSpace;
    float opacity = 1.0f;
    IObjeto3D* objectCopy = nullptr; // owned
    INodeFX* nodeEffect = nullptr;   // owned
    CNodo3D* node = nullptr;         // counted
};
