// CModeloHandle: the handle an object holds on one loaded model.
//
// Minimal until the scene graph is built: loading checks the name through the
// file layer (a missing file gives the placeholder model, as a real load
// would), and the handle keeps what the world can observe: name, pivot node,
// position, rotation, shown flag, collision switch, added animations and the
// one playing per channel. Node names and their world matrices exist only for
// in-memory models that tests register by name. Nothing is drawn, so
// WasRendered answers false. Loads and releases are counted for tests.
#pragma once

#include "Global/Math/Matrix.h"
#include "Global/Math/Vector.h"

#include <string>
#include <vector>

class CModeloHandle {
public:
    enum { MAX_CHANNELS = 4 };

    CModeloHandle() = default;
    explicit CModeloHandle(const char* name) { Load(name); }
    ~CModeloHandle() { Unload(); }
    CModeloHandle(const CModeloHandle&) = delete;
    CModeloHandle& operator=(const CModeloHandle&) = delete;

    // Null or "" unloads.
    void Load(const char* name);
    void Unload();
    // Unloads together with the model's shared (animation) data.
    void Release(bool withAnimations);
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaceholder() const { return m_placeholder; }
    const char* GetName() const { return m_name.c_str(); }

    void SetPivotNode(const char* node);
    const char* GetPivotNode() const { return m_pivot.c_str(); }
    void SetPosition(const V3D& position) { m_position = position; }
    V3D GetPosition() const { return m_position; }
    void SetRotation(const V3D& angles) { m_rotation = angles; }
    V3D GetRotation() const { return m_rotation; }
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

    int FindNode(const char* name) const;
    int GetNodeCount() const;
    const char* GetNodeName(int node) const;
    // The node's world matrix (the model's placement applied); false for a bad node.
    bool GetNodeMatrix(M4D* out, int node, const V3D* offset) const;

private:
    // Placement first: pooled props write it every step.
    V3D m_position, m_rotation;
    std::string m_name, m_pivot;
    bool m_loaded = false, m_placeholder = false, m_shown = true, m_collision = false;
    std::vector<std::string> m_animations;
    int m_channels[MAX_CHANNELS] = {-1, -1, -1, -1};
    float m_animationTime = 0.0f;
};

// In-memory models for tests: node names with their matrices in model space.
struct sRegisteredModelNode {
    std::string name;
    M4D matrix;
};
void RegisterMemoryModel(const char* name, const std::vector<sRegisteredModelNode>& nodes);
// Changes one node's model-space matrix of a registered model (moving scenery).
bool SetMemoryModelNode(const char* model, const char* node, const M4D& matrix);
void ClearMemoryModels();

struct sModelCounters {
    int loads;         // Load calls that loaded a model
    int unloads;       // loaded models unloaded
    int releases;      // Release calls (shared data dropped)
    int animationAdds; // AddAnimation calls that added one
};
sModelCounters& ModelCounters();
