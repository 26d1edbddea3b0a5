// CModeloHandle: the handle an object holds on one loaded model.
//
// A model file found in the data is loaded for real through the model manager
// (ModelManager.h) into one CModelo with its level-of-detail files, animation
// base rate and module groups; every index a caller passes (node, animation,
// channel, skin slot) is checked against the model and a bad one is logged
// with the model's name and answers failure, since scripts reach these calls.
//
// A name that is no data file is a model a test registered in memory, or a
// missing file. A missing file loads as an empty model: no nodes, lights or
// geometry, IsPlaceholder true (the callers that fear one, the object
// entities, load "Models/Unknown/Unknown.M3D" in its place). Test models
// stand in for files: the handle keeps what the world can observe: name,
// owner, pivot node, pivot offset and rotation, position, rotation, shown
// flag, collision switch, added animations and the one playing per channel,
// node visibility, node flags and node effect switches, the never-visible
// slot mask, the model's lights (kind, colour, range, cone, enable bit, owner
// name), the selection and focus effects, sky shadows and ambient occlusion,
// with the nodes (and their motion), lights, materials, model effects and bounding box the test
// registered; without the data, "Models/Unknown/Unknown.M3D" is such a model
// with one omni light. Neither kind is drawn, so WasRendered answers false;
// they have no geometry, so the light precalculation answers failure and
// collision meshes are empty. Loads and releases are counted for tests.
// Animation lengths and frame rates come from in-memory animations tests
// register or from the animation block of the file's scene; extra node
// rotations are kept per node for whoever bends them.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <cstdint>
#include <string>
class CModelo;
class CNodoR;
class CLuz;
class CMallaTri;
class CMaterial;
class IObjeto3D;
#include <memory>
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

// Triangle data of collidable nodes or of one node's device mesh.
struct sModelTriangleMesh {
    std::vector<float> points;       // three floats a vertex
    std::vector<uint16_t> triangles; // three indices a triangle
    uint32_t materialValue = 0;      // of the first triangle's material
    int VertexCount() const { return int(points.size() / 3); }
    int TriangleCount() const { return int(triangles.size() / 3); }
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
    // Inline: pools and objects place every element every step; only a loaded model needs the call.
    // The call is handed the member, not the argument: a caller's temporary
    // then never has its address taken and is written straight into place.
    void SetPosition(const V3D& position) {
        m_position = position;
        if (m_model)
            PlaceModelPosition(m_position);
    }
    V3D GetPosition() const { return m_position; }
    void SetRotation(const V3D& angles) {
        m_rotation = angles;
        if (m_model)
            PlaceModelRotation(m_rotation);
    }
    V3D GetRotation() const { return m_rotation; }
    // Both at once: the two lie side by side, so the six values go out in
    // wide stores after one look at the model pointer.
    void SetPlacement(const V3D& position, const V3D& angles) {
        m_position = position;
        m_rotation = angles;
        if (m_model) {
            PlaceModelPosition(m_position);
            PlaceModelRotation(m_rotation);
        }
    }
    // Pivot offset = -v, or with relative -(min + (max - min) * v) per axis of the box.
    void SetPivotOffset(const V3D& v, bool relative);
    V3D GetPivotOffset() const { return m_pivotOffset; }
    void SetPivotRotation(const V3D& angles) { m_pivotRotation = angles; }
    V3D GetPivotRotation() const { return m_pivotRotation; }
    V3D GetBBoxSize() const;
    void SetPivot(const V3D& point, bool relative) { SetPivotOffset(point, relative); }
    V3D GetBoundExtent() const { return GetBBoxSize(); }
    void UpdateNow() { ++m_immediateUpdates; }
    int GetImmediateUpdates() const { return m_immediateUpdates; }
    void Show();
    void Hide();
    bool IsShown() const;
    // Bit 0 of the model's last visibility test; always true in split screen.
    bool WasRendered() const;
    void EnableCollision(int world, int logic) { m_collision = world != 0 || logic != 0; }
    bool IsCollisionEnabled() const { return m_collision; }

    // Index of the added animation, -1 when none could be added.
    int AddAnimation(const char* file);
    const char* GetAnimationName(int index) const;
    int GetAnimationCount() const;
    bool PlayAnimation(int animation, int channel);
    int GetChannelAnimation(int channel) const;
    void UpdateAnimation(float step);
    float GetAnimationTime() const { return m_animationTime; }
    // The added animation whose file name (no folder, no extension) is the name; -1 when none.
    int FindAnimation(const char* name) const;
    // Length ((frames - 1) / rate), frame rate and first frame: registered in-memory animations, else
    // the animation block of the file's scene; false when neither gives one.
    bool GetAnimationInfo(int animation, float* length, float* fps, int* firstFrame) const;
    // Root displacement of an animation after time seconds (in-memory animations only; else none).
    V3D GetAnimationDisplacement(int animation, float time) const;
    // True when every displacement of the (loaded) animation is zero: its root has no moving positions.
    bool IsAnimationRootStill(int animation) const;
    void StopAllAnimations();
    // Extra rotation of a node on top of the animation (kind 1: first rotation set, second cleared).
    void SetNodeRotation(int node, int kind, const V3D& angles);
    V3D GetNodeRotation(int node) const;

    int FindNode(const char* name) const;
    int GetNodeCount() const;
    // The number of nodes; counts[i] (for i < max) the vertices of node i's shown mesh parts.
    int GetMeshVertexCounts(int* counts, int max) const;
    const char* GetNodeName(int node) const;
    // The node's world matrix (the model's placement applied); false for a bad node. With motion,
    // also its direction of motion in world orientation: the tangent of its animated position on the
    // highest channel that drives it, (0, 0, 0) when none moves it.
    bool GetNodeMatrix(M4D* out, int node, const V3D* offset, V3D* motion = nullptr) const;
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
    int GetLightCount() const;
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
    bool GetLightsFlag() const { return GetLightCount() > 0; }
    // Loaded models: light n is the n-th light node of the scene, its copy in the node entry.
    CLuz* GetLightCopy(int n) const;
    bool GetLightName(int n, char* buffer, int size) const;
    // 0 omni, 1 spot, 2 box, 3 sky spot.
    void SetLightKind(int n, int kind);
    V3D GetLightBoxSize(int n) const;
    // A box light also gets half the size's length as its range.
    void SetLightBoxSize(int n, const V3D& size);
    // The direction a spot or box light shines along, in the model's frame.
    void SetLightDirection(int n, const V3D& direction);
    V3D GetLightDirection(int n) const;
    bool GetLightProjection(int n, int* id) const;
    // Ids above 1 are capped at 100; any other id becomes 1.
    void SetLightProjection(int n, bool use, int id);
    // Stored clamped to 0..1.
    void SetLightAttStart(int n, float v);
    float GetLightAttStart(int n) const;
    void SetLightDotAtt(int n, float v);
    float GetLightDotAtt(int n) const;
    void SetLightAmbientDotAtt(int n, float v);
    float GetLightAmbientDotAtt(int n) const;
    // Stored clamped to 0..largest float.
    void SetLightAttDist(int n, float v);
    float GetLightAttDist(int n) const;
    void SetLightShadowAttDist(int n, float v);
    float GetLightShadowAttDist(int n) const;
    void SetLightShadowMapBias(int n, float v);
    float GetLightShadowMapBias(int n) const;
    // Colours as 0..1 floats; setters round them into bytes (a null output is skipped).
    void GetLightSpecular(int n, float rgb[3], float* intensity) const;
    void SetLightSpecular(int n, const float rgb[3], float intensity);
    void GetLightFourthColor(int n, float rgb[3], float* intensity) const;
    void SetLightFourthColor(int n, const float rgb[3], float intensity);
    void GetLightAmbient(int n, float rgb[3], float* intensity) const;
    void SetLightAmbient(int n, const float rgb[3], float intensity);
    void GetLightFixed(int n, float rgb[3], float* intensity) const;
    void SetLightFixed(int n, const float rgb[3], float intensity);
    // "ColorEnd": the colour the light reaches at its range.
    void GetLightColorEnd(int n, float rgb[3], float* intensity) const;
    void SetLightColorEnd(int n, const float rgb[3], float intensity);
    // The stencil group ("StencilMask"): 1, 2, 4 or another value; stored clamped to 0..255.
    int GetLightStencilMask(int n) const;
    void SetLightStencilMask(int n, int v);
    int GetLightSelfShadow(int n) const;
    void SetLightSelfShadow(int n, int v);
    int GetLightOverShoot(int n) const;
    void SetLightOverShoot(int n, int v);
    int GetLightShadowFadeBlack(int n) const;
    void SetLightShadowFadeBlack(int n, int v);
    bool GetLightInfo(int n, char* buffer, int size) const;
    int GetLightByteA(int n) const;
    void SetLightByteA(int n, int v);
    int GetLightByteB(int n) const;
    void SetLightByteB(int n, int v);
    int GetLightByteC(int n) const;
    void SetLightByteC(int n, int v);
    int GetLightByteD(int n) const;
    void SetLightByteD(int n, int v);
    int GetLightByteE(int n) const;
    void SetLightByteE(int n, int v);
    int GetLightCastsShadow(int n) const;
    void SetLightCastsShadow(int n, int v);
    int GetLightShadowOnlyFrustum(int n) const;
    void SetLightShadowOnlyFrustum(int n, int v);
    int GetLightOrtho(int n) const;
    void SetLightOrtho(int n, int v);
    // The first two and the last two of the four render values.
    bool GetLightRenderPairA(int n, float pair[2]) const;
    void SetLightRenderPairA(int n, const float pair[2]);
    bool GetLightRenderPairB(int n, float pair[2]) const;
    void SetLightRenderPairB(int n, const float pair[2]);
    V3D GetLightVectorA(int n) const;
    void SetLightVectorA(int n, const V3D& v);
    V3D GetLightVectorB(int n) const;
    void SetLightVectorB(int n, const V3D& v);
    // The multi-sector switch and the light's sector; switching resets the sector to -1.
    bool GetLightMultiSector(int n, int* sector) const;
    void SetLightMultiSector(int n, bool on);
    // What the light's shadow falls on ("ShadowCast": bit 0 the world, bit 1
    // the models), stored clamped to 0..3.
    void SetLightShadowCast(int n, int v);
    // The light's shadow switch ("Shadow"): off, it casts no shadow; on, the
    // kind its ShadowCast gives it.
    void SetLightShadow(int n, bool on);
    // On: the light finds its sector from its position at each update instead
    // of keeping a fixed one (the cached sector is forgotten).
    void SetLightSectorTracking(int n, bool on);
    struct sEnvironment {
        bool enabled = false;
        int diffuseCount = 1, specularCount = 1; // 1..100
        float diffuse[3] = {0, 0, 0};
        float diffuseMult = 0, diffuseMultC = 0;
        float specular[3] = {0, 0, 0};
        float specularMult = 0, specularMultC = 0;
    };
    bool GetLightEnvironment(int n, sEnvironment* out) const;
    void SetLightEnvironment(int n, const sEnvironment& v);
    struct sFresnel {
        bool enabled = false;
        float inner[3] = {0, 0, 0};
        float innerMult = 0, innerMultC = 0, innerExp = 0;
        float edge[3] = {0, 0, 0};
        float edgeMult = 0, edgeMultC = 0, edgeExp = 0;
    };
    bool GetLightFresnel(int n, sFresnel* out) const;
    void SetLightFresnel(int n, const sFresnel& v);
    float GetLightVolumetric(int n) const;
    void SetLightVolumetric(int n, float v);
    void SetLightText(int n, const char* text);
    bool GetLightText(int n, char* buffer, int size) const;
    // The model's first light (node-table order) goes into shadow-map slot 1..32 under the name.
    bool AssignLightSlot(int slot, const char* name);
    // Light to gets light from's enable bit and its copied settings.
    bool CopyLight(int from, int to);
    // Position, angles and field of view of a camera node; false (outputs kept) for a missing name.
    bool GetNodeCameraPose(const char* name, V3D* position, V3D* angles, float* fov, bool keepAxes);

    void SetSkyShadows(bool on);
    bool GetSkyShadows() const { return m_skyShadows; }
    void SetAO(float value);
    float GetAO() const { return m_ao; }
    // A material of the model by name (case-insensitive); false when it has none of that name.
    bool FindMaterial(const char* name, const void** material) const;

    bool HasModelFX(int type) const;
    void SetSelectionFX(bool enable, uint32_t color, float angle, const void* material, const float params[4]);
    const sSelectionFXState& GetSelectionFX() const { return m_selection; }
    void SetFocusFX(bool enable);
    bool GetFocusFX() const { return m_focus; }

    // Light precalculation over one shared mesh of the model's lit parts, from Begin to End.
    bool SetLightPrecalcSlot(int slot, const char* name) { return AssignLightSlot(slot, name); }
    bool BeginPrecalc();
    // False when the holder's model has no lights; occluded when no shadowing spot light reaches the mesh.
    bool LightOccluded(const CModeloHandle* holder, bool* occluded) const;
    bool IsLightOccluded(const CModeloHandle* holder, bool* occluded) const { return LightOccluded(holder, occluded); }
    // Mean sampled openness of the mesh's triangles; false without a precalculation mesh.
    bool PrecalcAmbientOcclusion(float* out) const;
    bool GetPrecalcAmbientOcclusion(float* out) const { return PrecalcAmbientOcclusion(out); }
    bool EndPrecalc();

    // The model's entry in the level's map collision.
    bool BuildCollision(bool allNodes, bool currentPose, int32_t value);
    void SetCollisionEnabled(bool on, bool create);
    bool HasCollision() const { return m_collisionRecord != nullptr && m_collisionOn; }
    int32_t GetCollisionMeshId() const { return m_collisionMesh; }
    uint32_t GetCollisionFlags() const { return m_collisionFlags; }
    // Collidable nodes in the model's own placement space: tags 1 and 2 (small set) or 1, 3 and 10.
    void BuildCollisionData(sModelTriangleMesh* out, bool smallSet) const;
    void BuildTriangleMesh(sModelTriangleMesh* out, int pass) const { BuildCollisionData(out, pass == 1); }
    // Node n's device mesh in its own space; false for a bad node or one without a device mesh.
    bool BuildNodeMeshData(int node, sModelTriangleMesh* out) const;

    // Cloth: every device mesh but "DC_Root"'s becomes a cloth made from the caller's data.
    bool AttachCloth(uint32_t factor, uint32_t vertexCount, uint32_t indexCount, const V3D* positions,
                     const uint16_t* indices, const float* uvs);
    bool ClothIsReady() const;
    // Hands the simulated vertices and triangles to the last cloth made.
    bool ClothCall(uint32_t count, const float* positions, const uint32_t* indices);

    // Node effects of node entries; false (with a log line) for a node without one.
    bool NodeEffectCall(int node, int value);
    bool NodeEffectReset(int node);
    bool SetNodeEffectValue(int node, float v);
    float GetNodeEffectValue(int node);

    // The model's scale on each axis (1 for every axis until set).
    void SetScale(const V3D& scale);
    V3D GetScale() const { return m_scale; }

    // ---- The model loaded through the model manager (null for in-memory and missing models) ----
    CModelo* GetModel() const { return m_model; }
    // Releases, then loads the file with its LODs and module groups; the module groups' result.
    bool LoadWithFlags(const char* name, const char* preset);
    // Private scene (no sharing); with writeTexCoords the scene's texture-coordinate file is written.
    void SetLoadOptions(bool writeTexCoords) {
        m_privateScene = true;
        m_writeTexCoords = writeTexCoords;
    }
    float GetAnimBaseRate() const { return m_animBaseRate; }
    int FindNodeWildcard(const char* pattern) const;
    void SetExtraRotation(const V3D& angles);
    void MoveLocalZ(float d);
    float GetBoundRadius() const;
    void SetSortParams(float bias, float multiplier);
    float GetMeshScale() const;
    void SetModelAO(float v) { SetAO(v); }
    float GetModelAO() const { return GetAO(); }
    void SetExtraFloat(float v);
    // Slot <= 0 changes nothing; slot s is bit s - 1 of the model's light-slot mask.
    void SetLightSlotExcluded(int slot, bool on);
    bool IsLightSlotExcluded(int slot) const;
    uint32_t GetLightSlotMask() const;
    void SetNodeDisabled(int node, bool on) { SetNodeExtDisabled(node, on); }
    bool IsNodeDisabled(int node) const { return IsNodeExtDisabled(node); }
    // byteOut: the node's animated visibility value (0..255, linear between
    // frames) when its track has that channel; untouched otherwise.
    bool GetNodeAnimMatrix(M4D* out, int node, bool sample, int channel, V3D* scaleOut, bool withFraction,
                           uint8_t* byteOut = nullptr);
    // Rest-pose world position of the node plus the scene's root offset.
    bool GetNodeReferenceOffset(V3D* out, int node, V3D* rootOffsetOut, M4D* bindInverseOut) const;
    // The node's inverse bind matrix and the origin of the model's scene (ModeloHandleRagdoll.cpp).
    bool GetNodeBindTransform(int node, M4D* bindInverse, V3D* sceneOrigin) const;
    // The ragdoll's physics nodes (slot i belongs to ragdoll piece i), their
    // driven flags, animated world matrices and the matrices the ragdoll
    // sets, the blend weight, and the switch to ragdoll skinning: while it
    // is on, a driven node whose matrix was set takes it as its world matrix
    // (through the model's skin matrices, so its children and the drawn
    // skin follow).
    struct sRagdollNodes {
        std::vector<int> nodes;
        std::vector<int> skin; // the model's skin slot of each slot, -1 without one
        std::vector<uint8_t> driven, hasSet;
        std::vector<M4D> animated, set;
        std::vector<int> checkedNodes; // the nodes posed for the slots, -1 where none
        float blend = 0.0f;
        bool skinning = false;
    };
    void AllocRagdollNodes(int count);
    // The slot given to the node (-1 for a missing name keeps a slot with no node).
    int AddRagdollNode(const char* name);
    void SetRagdollNodeDriven(int slot, bool on);
    bool IsRagdollNodeDriven(int slot) const;
    int GetRagdollNodeCount() const { return m_ragdollNodes ? int(m_ragdollNodes->nodes.size()) : 0; }
    // World matrices of the slots' nodes in the current animation; false without slots.
    bool ComputeRagdollNodeMatrices();
    const M4D* GetRagdollNodeMatrix(int slot) const;
    void SetRagdollNodeMatrix(int slot, const M4D& m);
    const M4D* GetRagdollSetMatrix(int slot) const;
    void SetRagdollBlend(float blend);
    float GetRagdollBlend() const { return m_ragdollNodes ? m_ragdollNodes->blend : 0.0f; }
    void SetRagdollSkinning(bool on);
    bool IsRagdollSkinning() const { return m_ragdollNodes && m_ragdollNodes->skinning; }
    std::unique_ptr<sRagdollNodes> m_ragdollNodes;
    // The set matrix that stands for the node's world matrix now, or null.
    const M4D* RagdollDrivenMatrix(int node) const;
    // Hands slot's set matrix to the model's skinning, or takes it back.
    void ApplyRagdollSkin(int slot);
    void InvalidateNodeCache();
    int GetCollideNodeIndices(int* out) const;
    // Kinds 0..6 map onto the entry's modifier kinds; false for a bad node or kind.
    bool SetNodeModifier(int node, int kind, const V3D& v);
    int GetNodeIniInt(int node, const char* section, const char* key, int def) const;
    float GetNodeIniFloat(int node, const char* section, const char* key, float def) const;
    uint32_t GetNodeIniRGBA(int node, const char* section, const char* key, uint32_t def) const;
    V3D GetNodeIniV3D(int node, const char* section, const char* key, const V3D& def) const;
    CNodoR* AddNodeReference(int node);
    bool SetAnimationFPS(int animation, float fps);
    bool SetAnimationSpeed(int animation, float speed);
    bool SetAnimationLoop(int animation, bool on);
    // Below 0.01 s there is no blend.
    bool SetAnimationBlendTime(int animation, float t);
    bool FrameToAnimationTime(int animation, float frame, float* out) const;
    bool AnimationHasNode(int animation, int node) const;
    void StopAnimation(int channel);
    // Every channel; the root motion comes from channel 0, loops (when given) holds four counts.
    void UpdateAnimation(float dt, V3D* rootMotion, int* loops, bool vertical);
    bool UpdateAnimationChannel(int channel, float dt, V3D* rootMotion, int* loops, bool vertical);
    bool GetChannelTime(int channel, float* out) const;
    void SetChannelTime(int channel, float t, bool vertical);
    bool GetChannelRootPosition(int channel, V3D* out, bool relative);
    bool GetChannelInfo(int channel, int* kind, int* index) const;
    bool IsChannelDone(int channel) const;
    bool IsChannelBlending(int channel) const;
    bool SetChannelWeight(int channel, float target, float rate);
    bool GetChannelWeight(int channel, float* out) const;
    void SetChannel0Paused(bool on);
    bool IsChannel0Paused() const;
    // "Morph,<channel>,<tag>"; any other text is false.
    bool RunMorphCommand(const char* text);
    void AllocSkinMatrices(int count);
    int AddSkinNode(const char* name);
    bool SetSkinIndex(int slot);
    void UpdateSkinMatrices();
    void FreeSkinMatrices();
    // Model effects: each enables or disables its kind and, when enabling,
    // writes the kind's parameters; false when the model lacks the kind.
    bool SetDisolve(bool on, float amount);
    bool SetDualMap(bool on, float amount, CMaterial* material, float value1, float value2, int32_t value3);
    bool SetAnimMat(bool on, float position);
    bool SetBlend(bool on, uint32_t argb);
    bool SetBurn(bool on, float amount, uint32_t rgb);
    bool SetGlowA(bool on, float amount, CMaterial* material);
    bool SetGlowB(bool on, float amount, CMaterial* material);
    bool SetSilhouette(bool on, uint32_t rgb, CMaterial* material);
    bool SetPhantom(bool on, float amount, int32_t reserved, const float extrude[3]);
    bool SetSelected(bool on, uint32_t argb, float angle, CMaterial* material, const float params[4]);
    bool SetFocus(bool on);
    bool SetMaterialEffectFrame(const char* material, int frame);
    bool HasActiveParam9() const;
    // Out null: the node count only; else also each node's number of device-mesh pieces.
    int GetMeshPartCounts(int* out) const;
    // Draws nothing; a hidden model stays hidden with a clear last test.
    void DrawNow(int mode);
    // Draws the model at once in the pass bits given, through the fixed
    // pipeline with depth, in the current camera and viewport (a 2D batch
    // open before is sent first); the pass, pipeline and depth states are
    // handed back. A hidden model is not drawn.
    void RenderPass(int pass);
    // Element i of the first and second skin matrix arrays; null for a bad slot.
    M4D* GetNodeMatrixPtr(int i) const;
    M4D* GetSkinMatrix2Ptr(int i) const;
    bool SetSkinMatrix(int i, const M4D& m);
    // Module groups: every group rolls 1..100; a module stays when low < roll <= high.
    bool ApplyModuleGroups();
    bool ApplyModuleGroup(int group, int roll);
    // Releases the model through the manager (full: also its animations and LODs, forced).
    void ReleaseModel(bool full);

private:
    bool LoadModel(const char* name, const char* preset);
    // The entry of a checked node index, null (with a log line) for a bad one.
    CNodoR* CheckedEntry(int node, const char* op) const;
    bool CheckedAnimation(int animation, const char* op) const;
    bool CheckedChannel(int channel, const char* op) const;
    bool CheckedSkinSlot(int slot, const char* op) const;
    template <class T> T* SetModelEffect(int kind, bool on);
    int RealLightCount() const;
    CLuz* LightCopy(int n, const char* op) const;

    void ReleaseCollision();
    void PlaceModelPosition(const V3D& position);
    void PlaceModelRotation(const V3D& angles);

    CModelo* m_model = nullptr;
    // Placement beside the model pointer: pooled props and objects write it
    // every step, after reading the loaded flag, in one cache line.
    V3D m_position, m_rotation;
    bool m_loaded = false, m_placeholder = false, m_shown = true, m_collision = false;
    IObjeto3D* m_cloth = nullptr; // owned by its node
    // The root position at an animation's first frame (GetAnimationDisplacement); gone with the model.
    struct sRootOrigin {
        const void* player = nullptr;
        int frame = 0;
        V3D position;
    };
    mutable sRootOrigin m_rootOrigin;
    void* m_collisionRecord = nullptr;
    int32_t m_collisionMesh = 0; // -1 after a build that gave no triangles
    uint32_t m_collisionFlags = 0;
    bool m_collisionOn = false;
    bool m_privateScene = false;
    bool m_writeTexCoords = false;
    float m_animBaseRate = 0.0f;

private:
    std::string m_name, m_pivot;
    bool m_skyShadows = false, m_focus = false;
    int m_loadFlags = 0, m_immediateUpdates = 0;
    void* m_owner = nullptr;
    V3D m_pivotOffset, m_pivotRotation;
    V3D m_scale{1.0f, 1.0f, 1.0f};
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
// Changes one node's model-space matrix of a registered model (moving scenery) and its direction of
// motion in model space, as an animation would give it.
bool SetMemoryModelNode(const char* model, const char* node, const M4D& matrix, const V3D& motion = V3D());
void ClearMemoryModels();
// In-memory animations for tests: frame count, frame rate, first frame and root velocity (per second),
// by file path (case-insensitive).
void RegisterMemoryAnimation(const char* file, int frameCount, float fps, int firstFrame, const V3D& rootVelocity);

class CName;
// The material presets of a model file: every "Preset:<name>" section of its ".ini", at most capacity
// names (the rest are left out with a log line); the count written.
int ReadModelPresets(const char* file, CName* names, int capacity);

// What the handle asks of the program: the preload phase keeps loaded scenes across levels.
struct ModelHandleHooks {
    bool (*preloadPhase)() = nullptr;
    // The light-map tools' occlusion at a point facing up (0 open, 1 closed).
    float (*sampleOcclusion)(const V3D& point) = nullptr;
};
ModelHandleHooks& GetModelHandleHooks();

// The map collision and the cloth object live in the physics layer above; it installs these.
struct ModelCollisionHooks {
    // Adds the mesh under a new record (flags, hybrid byte, the caller's value); the mesh id, or -1 and
    // no record. The mesh stays the caller's.
    int (*addRecord)(CMallaTri* mesh, uint32_t flags, uint8_t hybrid, int32_t value, void** record) = nullptr;
    // Takes the record out of the map collision and frees it.
    void (*removeRecord)(void* record) = nullptr;
    void (*enableRecord)(void* record, bool on, uint16_t flags) = nullptr;
    // The collide kind a node name asks for; unset, a colliding node is kind 1.
    int (*collideTag)(const char* nodeName) = nullptr;
};
ModelCollisionHooks& GetModelCollisionHooks();

struct ModelClothHooks {
    // A cloth object from the caller's data and the replaced mesh's material, device objects made; null
    // when the data makes no cloth.
    IObjeto3D* (*create)(uint32_t factor, uint32_t vertexCount, uint32_t indexCount, const V3D* positions,
                         const uint16_t* indices, const float* uvs, CMaterial* material) = nullptr;
    bool (*isReady)(IObjeto3D* cloth) = nullptr;
    void (*update)(IObjeto3D* cloth, uint32_t count, const float* positions, const uint32_t* indices) = nullptr;
};
ModelClothHooks& GetModelClothHooks();

struct sModelCounters {
    int loads;         // Load calls that loaded a model
    int unloads;       // loaded models unloaded
    int releases;      // Release calls (shared data dropped)
    int animationAdds; // AddAnimation calls that added one
};
sModelCounters& ModelCounters();
