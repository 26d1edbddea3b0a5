// CModelo: one placed instance of a loaded scene.
//
// The scene is shared and counted; the instance owns what differs per
// placement: position, rotation, scale and pivot, one node entry per scene
// node (in node-index order) with cached world matrices, four animation
// channels over its list of animation instances, its copies of the scene's
// lights and cameras, its model-effect set, its level-of-detail sub-models,
// its visibility state and the settings of the scene's ini section "Model".
// The model manager (ModelManager.h) creates, lists and releases models;
// gameplay holds them through CModeloHandle. Main thread only.
#pragma once

#include "Engine3d/Engine/SectorPos.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Global/Malloc2/Malloc2.h"
#include "Global/Math/Matrix.h"
#include "Global/Name.h"

#include <cstdint>

class CEscena;
class CModelFX;
class CModelFXSet;
class CModelo;
class CNodo3D;
class CNodoR;

// The model's links and list positions in the model manager.
struct sModelManagerEntry {
    CModelo* model = nullptr; // null: not in the model list
    uint32_t flags = 0;
    sModelManagerEntry* next = nullptr;
    sModelManagerEntry* prev = nullptr;
    int32_t activeIndex = -1;
    int32_t visibleIndex = -1;
    float distance = 0.0f;
    float sortKey = 0.0f;

    void Clear() { *this = sModelManagerEntry(); }
};

// One of the ten keys of a morph animation.
struct sMorphKey {
    uint16_t tag = 0; // the first two characters of the key's tag text
    uint8_t frame = 0;
    uint8_t repeats = 0;
    uint8_t duration = 25; // hundredths of a second
    uint8_t lower = 0;
    uint8_t upper = 0;
    uint8_t chance = 100;
};
enum { MORPH_KEYS = 10 };

enum { MODEL_DRAW_LIST_MAX = 32 };
enum : uint32_t { POSE_DRAWN = 0x80000 };
enum { MODEL_GROUP_NONE = 0, MODEL_GROUP_CHARACTER = 1 };
// Render flags of an instance: 0x40000 keeps it out of the motion blur's velocities.
enum : uint32_t { MODEL_RENDER_NO_MOTION_BLUR = 0x40000 };

class CModelo : public sPoseSource, public CMemAlloc<MEMORY_TYPE_CModelo> {
public:
    CModelo();
    virtual ~CModelo();
    CModelo(const CModelo&) = delete;
    CModelo& operator=(const CModelo&) = delete;

    // Construction and scene.
    void SetScene(CEscena* scene);
    void BuildNodeTable();
    CNodoR* GetEntry(int index);

    // Placement and matrices.
    void GetWorldMatrix(M4D* out) const;
    // motionOut: the node's direction of motion, the tangent of its smooth
    // position track on the highest channel that has one, in world
    // orientation; (0, 0, 0) when no channel moves the node.
    void GetNodeMatrix(M4D* out, int index, V3D* motionOut, CModelPose* pose, bool useCache);
    // GetNodeMatrix without the cache for count nodes (an index outside the
    // table gives identity): a node shared by several chains is computed once.
    void GetNodeMatricesUncached(const int* nodes, int count, M4D* out, CModelPose* pose);
    // byteOut: the node's visibility channel at the channel's time (linear
    // between frames), left as it is when the node's track has none.
    void GetNodeAnimMatrix(M4D* out, int index, bool sample, int channel, V3D* scaleOut, float* fovOut,
                           bool withFraction, uint8_t* byteOut = nullptr);
    void CapturePose(CModelPose* pose);

    // Nodes.
    CNodoR* FindNode(const char* name, int* index, bool wildcard, bool ignoreCase);
    CNodo3D* FindSceneNode(const char* name);
    CNodo3D* NextNodeOfType(CNodo3D* after, uint32_t typeCode);

    // Animation.
    int AddAnimation(CEscena* animationScene);
    void PlayAnimation(int index, int channel);
    void UpdateChannelBlend(int channel, float dt);
    void UpdateAnimation(float dt);
    bool SetMorphKey(int channel, const char* tag);
    void StopChannel(int channel);
    void PauseChannel(int channel);
    void ResumeChannel(int channel);
    int GetChannelState(int channel) const;
    void SetChannel0Paused(bool paused);
    sAnimInstance* GetAnimation(int index) { return index >= 0 && index < animCount ? animations[index] : nullptr; }

    // Lights and model effects.
    void SetLightsEnabled(uint8_t bits, bool on);
    int CountLights(uint8_t mask);
    CModelFX* GetModelFX(int kind);
    CModelFX* GetModelFXChecked(int kind, bool report);
    CModelFX* SetModelFXEnabled(int kind, bool on);
    // The kind's record when available, enabled or not.
    CModelFX* FindModelFX(int kind, bool report);
    // One of the enabled model effects is among the current model-effect filter's kinds.
    bool HasModelFXInPass();
    // The set this model's effects come from (the LOD parent's for a sub-model).
    CModelFXSet* ModelFXSource() const;

    // Skinning: n slots, nodes added by exact name in slot order.
    void AllocSkinMatrices(int count);
    // The slot given, or −1 for an unknown name or a full set.
    int AddSkinNode(const char* name);
    void UpdateSkinMatrices();
    const M4D* GetSkinMatrix(int slot) const;
    // The skeleton the graphics card bends skinned meshes with: each node's
    // bind-space matrix (bind pose to world) and the previous frame's, in
    // node-index order, taken from the node entries as they stand now.
    void CaptureSkeleton();
    const M4D* SkeletonBones() const { return skeleton; }
    const M4D* SkeletonPreviousBones() const { return skeleton ? skeleton + skeletonCount : nullptr; }
    int SkeletonCount() const { return skeletonCount; }

    void Show();
    void Hide();
    // The model manager's switch (ModelManager.cpp): keeps the active list and
    // the lights' enable bit 0x2 in step.
    static void SetVisible(CModelo* model, bool visible);
    // The model's sector from its position.
    int UpdateSector();
    int RestoreDeviceObjects(bool doIt);
    int InvalidateDeviceObjects(bool doIt);

    // Visibility, drawing and level of detail (ModeloVis.cpp).
    void GetBoundCenter(V3D* out) const;
    float GetBoundRadius() const { return boundRadius; }
    float GetVisibilityRadius() const { return visibilityRadius != 0.0f ? visibilityRadius : boundRadius; }
    void GetVisibilityCenter(V3D* out);
    bool IsVisible();
    bool PassTest();
    void Prepare(CModelPose* pose);
    void CollectDrawNodes(CModelPose* pose);
    void UpdateVisibility();
    bool TestPass();
    void Render();
    void Draw();
    // The debug display (DebugDisplays.cpp), while a model setting is on.
    void DrawDebug();
    // The model's sector line at a screen position (its colour tells a visible model).
    void PrintSectorInfo(int x, int y);
    float GetFadeFactor() const;
    void AllocLODs(int count);
    int SetLOD(int index, CModelo* sub);
    void SelectLOD();
    void SyncLOD();
    // The camera distance the view-distance test and the fade read.
    float CameraDistance() const;

    CName name;
    V3D scale{1.0f, 1.0f, 1.0f};
    bool autoAnimate = false;
    bool dynamicLighting = true;
    bool alwaysVisible = false;
    bool emptyBounds = false;
    bool portalTest = true;
    bool hasDrawableMesh = false;
    bool skyShadows = false;
    sModelManagerEntry managerEntry;
    int lodCount = 0;
    CModelo** lods = nullptr;
    float lodUnit = 1.0f;
    float sortBias = 0.0f;
    float sortMult = 1.0f;
    float stencilDist = 4000.0f;
    float fadeDist = 0.0f;
    float viewDist = 0.0f;
    bool worldShadows = false;
    bool selfShadow = false;
    bool reflection = false;
    float ambientOcclusion = 0.0f;
    float extraFloat = 0.0f;
    CModelPose pose;
    uint8_t lodLevel = 0;
    bool visible = false;
    uint8_t lastTest = 0;
    bool cachedPass = false;
    uint32_t cachedPassStamp = 0;
    uint32_t lightSlotMask = 0;
    CEscena* scene = nullptr; // counted
    CModelo* lodParent = nullptr;
    CSectorPos sectorRecord;
    sAnimInstance** animations = nullptr;
    int animCapacity = 0;
    int animCount = 0;
    CModelFXSet* modelFX = nullptr;
    int skinCount = 0;
    int skinUsed = 0;
    M4D* skinMatrices = nullptr;
    M4D* skinMatricesCopy = nullptr;
    CNodoR** skinEntries = nullptr;
    // CaptureSkeleton's matrices: the current ones, then the previous ones.
    M4D* skeleton = nullptr;
    int skeletonCount = 0;
    bool channel0Paused = false;
    uint32_t modelGroup = MODEL_GROUP_NONE;
    V3D boundCentre;
    float boundRadius = 0.0f;
    CNodo3D* visibilityNode = nullptr;
    float visibilityRadius = 0.0f;
    bool playerModel = false;
    uint32_t renderFlags = 0;
    // The draw list's switch: at most 32 drawable nodes.
    bool useDrawList = false;
    int drawList[MODEL_DRAW_LIST_MAX] = {};

private:
    void FreeNodeTable();
    void FreeAnimations();
    void ReadSettings();
    void SetDefaultMorphKeys(sMorphKey* keys, int frames);
    void ReadMorphKeys(sMorphKey* keys, const char* animationName);
};

// "R_SkipAnimInterp" and "R_AnimInterpMult".
struct ModelBlendVars {
    int R_SkipAnimInterp = 0;
    float R_AnimInterpMult = 1.0f;
};
ModelBlendVars& GetModelBlendVars();

// The morph keys of an animation instance, null for a plain animation.
inline sMorphKey* MorphKeysOf(sAnimInstance* instance) {
    return instance ? static_cast<sMorphKey*>(instance->morphKeys) : nullptr;
}
