// A model's entry for one scene node: what differs per model instance.
//
// The scene and its nodes are shared by every instance of a file; the entry
// keeps the node's world and bind-space matrices for this instance with the
// previous frame's pair (for motion blur), the instance's opacity, the node
// modifier gameplay sets, the instance's own copy of the node's light or
// camera, per-instance records of the node's device-mesh pieces and its own
// copy of the node effect. Entries are made as the model's node table, bound
// once to their node and destroyed with the table. Main thread only.
#pragma once

#include "Engine3d/Render/RenderMath.h"
#include "Global/Math/Matrix.h"

#include <cstdint>

class CModelo;
class CModelPose;
class CMallaD3DInstance;
class CNodo3D;
class IObjeto3D;
class INodeFX;
struct sModelRenderRecord;
struct sSkinEntry;

// Created on demand; the model handle and the node effects set the kind and
// the two parameter blocks.
struct sNodeModifier {
    uint32_t kind = 0;
    EulerRotation rotations[2];
};

class CNodoR {
public:
    enum : uint8_t { FLAG_DISABLED = 0x08, FLAG_HIDDEN = 0x10 };

    CNodoR();
    ~CNodoR();
    CNodoR(const CNodoR&) = delete;
    CNodoR& operator=(const CNodoR&) = delete;

    // Binds the entry (or unbinds with null) and makes the per-instance
    // objects for the node's object kind.
    void SetNode(CNodo3D* node);
    // The model's entry of the node's parent, null for a root.
    CNodoR* GetParentEntry();
    sNodeModifier* SetModifierKind(uint32_t kind);
    void SetMatrices(const M4D& world, const M4D& bindSpace);
    void UpdateOpacity();
    // Eight floats from the first channel (3 down to 0) whose animation has them.
    bool SampleUserParams(float* out, const CModelPose* pose);
    bool SampleSmoothPos(V3D* position, V3D* tangent, const CModelPose* pose);
    // 0 for a LOD sub-model, −1 without a node effect, else the effect's result.
    int RunNodeEffect(M4D* matrix);
    void CopyFromLODParent();
    // Untouched while the entry to use has no skin slot.
    void GetSkinMatrix(M4D* out);
    // The LOD parent model's entry of the same node, or null.
    CNodoR* GetLODTwinEntry();
    // The model's rotation angles (node modifiers of kind 2 turn against them).
    V3D GetModelAngles() const;
    // This instance's draw record for the node's mesh, with one skin entry
    // per piece: instances of one scene must not share palettes or poses.
    sModelRenderRecord* GetRenderRecord(int pieces);

    uint32_t word = 0;
    uint8_t hasSkinSlot = 0;
    uint8_t skinSlot = 0;
    uint8_t flags = 0;
    CModelo* model = nullptr;
    sNodeModifier* modifier = nullptr;
    M4D world;
    M4D bindSpace;
    uint32_t matrixFrame = 0;
    int32_t meshPartCount = 0;
    CMallaD3DInstance** meshParts = nullptr;
    M4D previousWorld;
    M4D previousBindSpace;
    int32_t lastSetFrame = -1;
    float opacity = 1.0f;
    IObjeto3D* objectCopy = nullptr; // owned
    INodeFX* nodeEffect = nullptr;   // owned
    CNodo3D* node = nullptr;         // counted
    sModelRenderRecord* renderRecord = nullptr; // owned, with renderSkins
    sSkinEntry* renderSkins = nullptr;
    int32_t renderSkinCount = 0;
};

// "R_NodoR_Count": entries alive.
int& NodoRCount();
