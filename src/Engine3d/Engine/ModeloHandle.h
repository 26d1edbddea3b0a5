// CModeloHandle: the handle an object holds on one loaded model.
//
// Minimal until the scene graph is built: loading checks the name through the
// file layer (a missing file gives the placeholder model, as a real load
// would), and the handle keeps what the world can observe: name, owner, pivot
// node, pivot offset and rotation, position, rotation, shown flag, collision
// switch, added animations and the one playing per channel, node visibility,
// node flags and node effect switches, the never-visible slot mask, the
// model's lights (kind, colour, range, cone, enable bit, owner name), the
// selection and focus effects, sky shadows and ambient occlusion. Nodes,
// lights, materials, model effects and the bounding box exist only for
// in-memory models that tests register by name; the placeholder model
// "Models/Unknown/Unknown.M3D" has one omni light. Nothing is drawn, so
// WasRendered answers false; the light precalculation answers failure and
// collision meshes are empty. Loads and releases are counted for tests.
// Animation lengths and frame rates come from in-memory animations tests
// register or from the animation block of the file's scene; extra node
// rotations are kept per node for whoever bends them.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

// One light node of a model.
struct sModelLight {
    enum { OMNI = 0, SPOT = 1, BOX = 2, SPOT_EXTRA = 3 };
    std::string node;
    int kind = OMNI;
    float color[3] = {1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float startRange = 0.0f, range = 100.0f;
    float coneInner = 0.5f, coneOuter = 0.8f;
    bool enabled = true;
    V3D position;
    std::string owner;
};

// The selection highlight (model effect 10) as last set.
struct sSelectionFXState {
    bool enabled = false;
    uint32_t color = 0;
    float angle = 0.0f;
    const void* material = nullptr;
    float params[4] = {1.0f, 8.0f, 2.0f, 2.5f};
};

// A collision mesh taken from the model's tagged mesh nodes.
struct sModelTriangleMesh {
    std::vector<float> points;       // three floats a vertex
    std::vector<uint16_t> triangles; // three indices a triangle
};

class CModeloHandle {
public:
    enum { MAX_CHANNELS = 4 };
    enum { FX_SELECTION = 10, FX_FOCUS = 11 };
    enum { NODE_EXT_DISABLED = 0x08 };

    CModeloHandle() = default;
    explicit CModeloHandle(const char* name) { Load(name); }
    ~CModeloHandle() { Unload(); }
    CModeloHandle(const CModeloHandle&) = delete;
    CModeloHandle& operator=(const CModeloHandle&) = delete;

    // Null or "" unloads.
    void Load(const char* name);
    void LoadWithFlags(const char* name, int flags) {
        Load(name);
        m_loadFlags = flags;
    }
    // Whether a model of that name can be loaded (a registered model or a data file).
    static bool Exists(const char* name);
    void Unload();
    // Unloads together with the model's shared (animation) data.
    void Release(bool withAnimations);
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaceholder() const { return m_placeholder; }
    const char* GetName() const { return m_name.c_str(); }
    const char* GetSceneName() const { return m_name.c_str(); }
    int GetLoadFlags() const { return m_loadFlags; }
    void SetOwner(void* owner) { m_owner = owner; }
    void* GetOwner() const { return m_owner; }

    void SetPivotNode(const char* node);
    const char* GetPivotNode() const { return m_pivot.c_str(); }
    void SetPosition(const V3D& position) { m_position = position; }
    V3D GetPosition() const { return m_position; }
    void SetRotation(const V3D& angles) { m_rotation = angles; }
    V3D GetRotation() const { return m_rotation; }
    // Pivot offset = -v, or with relative -(min + (max - min) * v) per axis of the box.
    void SetPivotOffset(const V3D& v, bool relative);
    V3D GetPivotOffset() const { return m_pivotOffset; }
    void SetPivotRotation(const V3D& angles) { m_pivotRotation = angles; }
    V3D GetPivotRotation() const { return m_pivotRotation; }
    V3D GetBBoxSize() const;
    void UpdateNow() { ++m_immediateUpdates; }
    int GetImmediateUpdates() const { return m_immediateUpdates; }
    void Show() { m_shown = true; }
    void Hide() { m_shown = false; }
    bool IsShown() const { return m_shown; }
    bool WasRendered() const { return false; }
    void EnableCollision(int world, int logic) { m_collision = world != 0 || logic != 0; }
    bool IsCollisionEnabled() const { return m_collision; }

    // Index of the added animation, -1 when none could be added.
    int AddAnimation(const char* file);
    const char* GetAnimationName(int index) const;
    int GetAnimationCount() const { return int(m_animations.size()); }
    bool PlayAnimation(int animation, int channel);
    int GetChannelAnimation(int channel) const;
    void UpdateAnimation(float step) { m_animationTime += step; }
    float GetAnimationTime() const { return m_animationTime; }
    // The added animation whose file name (no folder, no extension) is the name; -1 when none.
    int FindAnimation(const char* name) const;
    // Length ((frames - 1) / rate), frame rate and first frame: registered in-memory animations, else
    // the animation block of the file's scene; false when neither gives one.
    bool GetAnimationInfo(int animation, float* length, float* fps, int* firstFrame) const;
    // Root displacement of an animation after time seconds (in-memory animations only; else none).
    V3D GetAnimationDisplacement(int animation, float time) const;
    void StopAllAnimations() {
        for (int& c : m_channels)
            c = -1;
    }
    // Extra rotation of a node on top of the animation (kind 1: first rotation set, second cleared).
    void SetNodeRotation(int node, int kind, const V3D& angles);
    V3D GetNodeRotation(int node) const;

    int FindNode(const char* name) const;
    int GetNodeCount() const;
    const char* GetNodeName(int node) const;
    // The node's world matrix (the model's placement applied); false for a bad node.
    bool GetNodeMatrix(M4D* out, int node, const V3D* offset) const;
    // The node's bind-pose position in model space (zero for a bad node).
    V3D GetNodePosition(int node, bool animated) const;
    void SetNodeVisible(int node, bool on);
    bool IsNodeVisible(int node) const;
    void SetNodeExtDisabled(int node, bool on);
    bool IsNodeExtDisabled(int node) const;
    void SetNodeFXEnabled(int node, bool on);
    bool IsNodeFXEnabled(int node) const;
    // Bit n - 1 of the never-visible slot mask; n outside 1..32 is false and changes nothing.
    void SetNeverVisibleSlot(int n, bool on);
    bool IsNeverVisibleSlot(int n) const;
    uint32_t GetNeverVisibleMask() const { return m_neverVisible; }

    // Lights (index 0..count - 1; other indices answer defaults and change nothing).
    int GetLightCount() const { return int(m_lights.size()); }
    const sModelLight* GetLight(int n) const;
    void EnableLight(int n, bool on);
    bool IsLightEnabled(int n) const;
    int GetLightKind(int n) const;
    void GetLightColor(int n, float rgb[3], float* intensity) const;
    void SetLightColor(int n, const float rgb[3], float intensity);
    void GetLightRange(int n, float* start, float* range) const;
    void SetLightRange(int n, float start, float range);
    void GetLightCone(int n, float* inner, float* outer) const;
    void SetLightCone(int n, float inner, float outer);
    V3D GetLightPosition(int n) const;
    void GetLightNodeName(int n, char* buffer, int size) const;
    void SetLightOwnerName(int n, const char* name);
    bool GetLightsFlag() const { return !m_lights.empty(); }

    void SetSkyShadows(bool on) { m_skyShadows = on; }
    bool GetSkyShadows() const { return m_skyShadows; }
    void SetAO(float value) { m_ao = value; }
    float GetAO() const { return m_ao; }
    // A material of the model by name (case-insensitive); false when it has none of that name.
    bool FindMaterial(const char* name, const void** material) const;

    bool HasModelFX(int type) const;
    void SetSelectionFX(bool enable, uint32_t color, float angle, const void* material, const float params[4]);
    const sSelectionFXState& GetSelectionFX() const { return m_selection; }
    void SetFocusFX(bool enable) { m_focus = enable; }
    bool GetFocusFX() const { return m_focus; }

    // Light precalculation: not available here, so the steps answer failure (End succeeds).
    bool SetLightPrecalcSlot(int slot, const char* name);
    bool BeginPrecalc() { return false; }
    bool IsLightOccluded(const CModeloHandle* model, bool* occluded) const;
    bool GetPrecalcAmbientOcclusion(float* value) const;
    bool EndPrecalc() { return true; }

    // The collision mesh of one pass (pass 0: tags 1, 3, 10; pass 1: tags 1, 2).
    void BuildTriangleMesh(sModelTriangleMesh* out, int pass) const;

private:
    // Placement first: pooled props and objects write it every step, after reading the loaded flag.
    V3D m_position, m_rotation;
    bool m_loaded = false, m_placeholder = false, m_shown = true, m_collision = false;
    std::string m_name, m_pivot;
    bool m_skyShadows = false, m_focus = false;
    int m_loadFlags = 0, m_immediateUpdates = 0;
    void* m_owner = nullptr;
    V3D m_pivotOffset, m_pivotRotation;
    uint32_t m_neverVisible = 0;
    float m_ao = 1.0f;
    std::vector<uint8_t> m_nodeFlags; // per node: 1 visible, 2 effect on, NODE_EXT_DISABLED
    std::vector<sModelLight> m_lights;
    sSelectionFXState m_selection;
    std::vector<std::string> m_animations;
    int m_channels[MAX_CHANNELS] = {-1, -1, -1, -1};
    std::vector<std::pair<int, V3D>> m_nodeRotations;
    float m_animationTime = 0.0f;
};

// In-memory models for tests: node names with their matrices in model space.
struct sRegisteredModelNode {
    std::string name;
    M4D matrix;
};
void RegisterMemoryModel(const char* name, const std::vector<sRegisteredModelNode>& nodes);
// What else a registered model has: lights, material names, model effects, bounding box.
struct sRegisteredModelExtras {
    std::vector<sModelLight> lights;
    std::vector<std::string> materials;
    std::vector<int> effects;
    V3D boxMin, boxMax;
};
void RegisterMemoryModelExtras(const char* name, const sRegisteredModelExtras& extras);
// The placeholder a missing model file is replaced by.
extern const char* const kUnknownModelName;
// Changes one node's model-space matrix of a registered model (moving scenery).
bool SetMemoryModelNode(const char* model, const char* node, const M4D& matrix);
void ClearMemoryModels();
// In-memory animations for tests: frame count, frame rate, first frame and root velocity (per second),
// by file path (case-insensitive).
void RegisterMemoryAnimation(const char* file, int frameCount, float fps, int firstFrame, const V3D& rootVelocity);

struct sModelCounters {
    int loads;         // Load calls that loaded a model
    int unloads;       // loaded models unloaded
    int releases;      // Release calls (shared data dropped)
    int animationAdds; // AddAnimation calls that added one
};
sModelCounters& ModelCounters();
