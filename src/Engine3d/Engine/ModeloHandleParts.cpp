// The model handle by name and its parts: loading, animations and channels,
// nodes, lights, materials and model effects (see ModeloHandle.h).
#include "Engine3d/Engine/ModeloHandle.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/animacion/AnimPlayer.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/TextHelpers.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MatrixOps.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

// A model registered from code instead of read from a file. The motion entries pair with nodes by
// index, but the vector may be empty until SetMemoryModelNode runs, so readers check its size
// before indexing.
struct MemoryModel {
    std::vector<sRegisteredModelNode> nodes;
    std::vector<V3D> motion; // one per node
    sRegisteredModelExtras extras;
};

// Orders names without regard to case, so "Models/A.M3D" and "models/a.m3d" share one entry.
// Slashes are not unified: the same path written with backslashes is a different key.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The map is built on the first call, so code that registers models during static initialisation
// does not depend on the order in which source files are initialised.
std::map<std::string, MemoryModel, NoCase>& Models() {
    static std::map<std::string, MemoryModel, NoCase> models;
    return models;
}

// Returns a pointer into the registry or null. Later registrations do not move map entries, so the
// pointer survives them, but ClearMemoryModels ends its life. A model registered under the
// placeholder's name wins over the built-in one.
const MemoryModel* FindModel(const std::string& name) {
    auto it = Models().find(name);
    if (it != Models().end())
        return &it->second;
    // The placeholder is always there: one omni light at its origin.
    if (!strcasecmp(name.c_str(), kUnknownModelName)) {
        // Built once and held outside the map, so ClearMemoryModels cannot remove it. It has no
        // nodes, so node lookups on it find nothing.
        static MemoryModel unknown = [] {
            MemoryModel m;
            sModelLight light;
            light.node = "Omni01";
            m.extras.lights.push_back(light);
            return m;
        }();
        return &unknown;
    }
    return nullptr;
}

} // namespace

const char* const kUnknownModelName = "Models/Unknown/Unknown.M3D";

// The registry is asked first, so the file system is consulted just for names that were not
// registered. Null and empty names do not exist.
bool CModeloHandle::Exists(const char* name) {
    return name && *name && (FindModel(name) || DataFileExists(name));
}

// Creates the entry when the name is new, so extras may be registered before or after the nodes.
// Handles already loaded keep the lights they copied in Load, while boxes, materials and effects
// are looked up again at each query.
void RegisterMemoryModelExtras(const char* name, const sRegisteredModelExtras& extras) {
    if (name && *name)
        Models()[name].extras = extras;
}

// One set of counters shared by all handles, starting at zero and returned by reference so that
// callers can change it.
sModelCounters& ModelCounters() {
    static sModelCounters counters{};
    return counters;
}

// Replaces the node list but keeps any extras under that name. The motion is dropped because its
// entries belonged to the old node indices.
void RegisterMemoryModel(const char* name, const std::vector<sRegisteredModelNode>& nodes) {
    if (name && *name) {
        MemoryModel& m = Models()[name];
        m.nodes = nodes;
        m.motion.clear();
    }
}

// Updates the first node whose name matches without regard to case, and returns false when the
// model or node is not registered. Null names are treated as empty ones.
bool SetMemoryModelNode(const char* model, const char* node, const M4D& matrix, const V3D& motion) {
    auto it = Models().find(model ? model : "");
    if (it == Models().end())
        return false;
    MemoryModel& m = it->second;
    for (size_t i = 0; i < m.nodes.size(); ++i) {
        if (!strcasecmp(m.nodes[i].name.c_str(), node ? node : "")) {
            m.nodes[i].matrix = matrix;
            // Registration leaves the motion empty, so it is grown here before the write. With
            // three nodes and the first update going to node 1, it goes from zero to three
            // entries, and entries 0 and 2 hold a default V3D.
            m.motion.resize(m.nodes.size());
            m.motion[i] = motion;
            return true;
        }
    }
    return false;
}

// Handles stay loaded after this, but they find their record by name on each query, so their node
// counts drop to 0 and node lookups give -1. Flags and lights copied in Load remain.
void ClearMemoryModels() {
    Models().clear();
}

// A registered model wins over a data file of the same name. Just an unregistered name with an
// existing file takes the real loading path.
void CModeloHandle::Load(const char* name) {
    // Data files load for real; in-memory models and missing files keep the records below.
    if (name && *name && !FindModel(name) && DataFileExists(name)) {
        LoadWithFlags(name, static_cast<const char*>(nullptr));
        return;
    }
    // The old state goes before the name is tested, so loading a null or empty name leaves the
    // handle empty.
    Unload();
    if (!name || !*name)
        return;
    m_name = name;
    // A handle counts as loaded even when its file is missing; m_placeholder is what tells the two
    // cases apart.
    m_loaded = true;
    m_shown = true;
    // A missing file shows the engine's placeholder model instead.
    m_placeholder = !FindModel(m_name) && !DataFileExists(name);
    const MemoryModel* model = FindModel(m_name);
    // The start value 1 sets just the visible bit, so nodes begin shown and with their effect
    // switch off. With no registered model there are no flags, and the setters then ignore every
    // index.
    m_nodeFlags.assign(model ? model->nodes.size() : 0, uint8_t(1));
    // The lights are copied, so switching or recolouring one through this handle leaves the
    // registry and other handles alone.
    m_lights = model ? model->extras.lights : std::vector<sModelLight>();
    ++ModelCounters().loads;
}

// Puts the handle back to its empty state and may be called on one that is already empty; the
// counter moves just when something was loaded. The position and rotation are not reset here.
void CModeloHandle::Unload() {
    ReleaseModel(false);
    if (m_loaded)
        ++ModelCounters().unloads;
    m_name.clear();
    m_pivot.clear();
    m_loaded = m_placeholder = m_collision = false;
    m_animations.clear();
    // Minus one marks a channel with no animation, and GetChannelAnimation hands it out as such.
    for (int& c : m_channels)
        c = -1;
    m_animationTime = 0.0f;
    m_nodeRotations.clear();
    m_nodeFlags.clear();
    m_lights.clear();
    m_neverVisible = 0;
    m_selection = sSelectionFXState();
    m_focus = false;
    m_loadFlags = 0;
    m_pivotOffset = m_pivotRotation = V3D();
    m_scale = V3D(1.0f, 1.0f, 1.0f);
}

// The count is taken first because Unload clears m_loaded. Unload calls ReleaseModel again with
// false, so the call with the caller's flag has to come before it.
void CModeloHandle::Release(bool full) {
    if (m_loaded)
        ++ModelCounters().releases;
    ReleaseModel(full);
    Unload();
}

// With a loaded model, a null or unknown node leaves the pivot as it was.
void CModeloHandle::SetPivotNode(const char* node) {
    if (m_model) {
        CNodo3D* n = node && m_model->scene ? m_model->scene->first : nullptr;
        if (n)
            n = n->FindNode(node, true);
        if (!n)
            return;
        m_pivot = node;
        // The pivot is held as the offset that brings the node to the origin, hence the sign: a
        // node at (0, 2, 0) gives (0, -2, 0). The handle and the model must hold the same value.
        m_pivotOffset = -n->position;
        m_model->pivot = m_pivotOffset;
        return;
    }
    // The pivot moves only to a node the model has.
    const MemoryModel* model = FindModel(m_name);
    // A registered model refuses names it does not have, null included. A handle whose file is
    // missing has no nodes to check against, so it accepts any name, and null clears the pivot.
    if (!m_loaded || (model && FindNode(node) < 0))
        return;
    m_pivot = node ? node : "";
}

// Returns the index that the other animation methods take, or -1 on failure. A loaded model gives
// back the existing index for a name it already has; without one, each call appends, so the same
// file can hold several indices.
int CModeloHandle::AddAnimation(const char* file) {
    if (m_model) {
        if (!file || !*file)
            return -1;
        // The hook is optional, so it is tested before it is called.
        const bool preload = GetModelHandleHooks().preloadPhase && GetModelHandleHooks().preloadPhase();
        CEscena* scene = LoadAnimationScene(file, m_model, preload ? 11u : 3u);
        const char* animName = scene && scene->animation ? scene->animation->GetName() : nullptr;
        if (!animName)
            return -1;
        // The name to compare comes from inside the animation, not from the file name, so
        // duplicates can be found only after loading.
        const int existing = FindAnimation(animName);
        if (existing >= 0) {
            DebugPrintf("INFO: Animation '%s' already in model '%s'\n", animName, m_model->name.c_str());
            return existing;
        }
        ++ModelCounters().animationAdds;
        return m_model->AddAnimation(scene);
    }
    if (!m_loaded || !file || !*file)
        return -1;
    m_animations.emplace_back(file);
    ++ModelCounters().animationAdds;
    return int(m_animations.size()) - 1;
}

int CModeloHandle::GetAnimationCount() const {
    return m_model ? m_model->animCount : int(m_animations.size());
}

// Failure gives an empty string, never null. Without a loaded model this is the whole string
// passed to AddAnimation, such as "Anim/Walk.m3d", while FindAnimation matches just "Walk". That
// pointer may go stale when another animation is added.
const char* CModeloHandle::GetAnimationName(int index) const {
    if (m_model) {
        if (!CheckedAnimation(index, "GetAnimationName"))
            return "";
        CEscena* s = m_model->animations[index]->scene;
        return s && s->animation && s->animation->GetName() ? s->animation->GetName() : "";
    }
    return index >= 0 && index < int(m_animations.size()) ? m_animations[size_t(index)].c_str() : "";
}

// Without a loaded model this just notes the index for the channel. That path refuses -1, so it
// cannot be used to free a channel.
bool CModeloHandle::PlayAnimation(int animation, int channel) {
    if (m_model) {
        if (!CheckedChannel(channel, "PlayAnimation") || !CheckedAnimation(animation, "PlayAnimation"))
            return false;
        m_model->PlayAnimation(animation, channel);
        m_model->autoAnimate = false;
        return true;
    }
    if (animation < 0 || animation >= int(m_animations.size()) || channel < 0 || channel >= MAX_CHANNELS)
        return false;
    m_channels[channel] = animation;
    return true;
}

// Gives -1 both for a channel out of range and for one with nothing playing.
int CModeloHandle::GetChannelAnimation(int channel) const {
    if (m_model) {
        int index = -1;
        return GetChannelInfo(channel, nullptr, &index) ? index : -1;
    }
    return channel >= 0 && channel < MAX_CHANNELS ? m_channels[channel] : -1;
}

// The index found here is what the other node methods take. On a registered model they refuse -1,
// so a failed lookup can be passed straight on.
int CModeloHandle::FindNode(const char* name) const {
    if (m_model) {
        int index = -1;
        return name && m_model->FindNode(name, &index, false, true) ? index : -1;
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || !name)
        return -1;
    for (size_t i = 0; i < model->nodes.size(); ++i)
        if (!strcasecmp(model->nodes[i].name.c_str(), name))
            return int(i);
    return -1;
}

int CModeloHandle::GetNodeCount() const {
    if (m_model)
        return m_model->nodeCount;
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    return model ? int(model->nodes.size()) : 0;
}

// The pointer belongs to the model or the registry, so registering the nodes again can invalidate
// it. A bad index gives an empty string.
const char* CModeloHandle::GetNodeName(int node) const {
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "GetNodeName");
        return e && e->node && e->node->GetName() ? e->node->GetName() : "";
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    return model && node >= 0 && node < int(model->nodes.size()) ? model->nodes[size_t(node)].name.c_str() : "";
}

// Returns false, with the outputs unwritten on the registered-model path, when the node does not
// exist. The offset is in the node's own space and the motion pointer may be null.
bool CModeloHandle::GetNodeMatrix(M4D* out, int node, const V3D* offset, V3D* motion) const {
    if (m_model) {
        if (!CheckedEntry(node, "GetNodeMatrix"))
            return false;
        m_model->GetNodeMatrix(out, node, motion, nullptr, false);
        if (offset) {
            V3D p;
            // The offset goes through the finished matrix and then replaces its translation,
            // leaving the rotation alone. An unrotated node at (10, 0, 0) with offset (0, 0, 2)
            // ends at (10, 0, 2).
            M4DTransformPoint(&p, *offset, *out);
            out->SetTranslation(p);
        }
        return true;
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || node < 0 || node >= int(model->nodes.size()))
        return false;
    // Registered matrices are relative to the model, so the handle's position and rotation are
    // applied on top. The output is the middle argument of the multiplication.
    M4D placement;
    placement.SetPositionAndEuler(m_position, m_rotation);
    M4DMultiply(model->nodes[size_t(node)].matrix, out, placement);
    if (motion)
        TransformNormal(motion, size_t(node) < model->motion.size() ? model->motion[size_t(node)] : V3D(), placement);
    // A ragdoll matrix replaces the result outright, so this has to come before the offset, which
    // must follow the node where the ragdoll put it. The motion keeps its registered value.
    if (const M4D* ragdoll = RagdollDrivenMatrix(node))
        *out = *ragdoll;
    if (offset) {
        V3D p;
        M4DTransformPoint(&p, *offset, *out);
        out->SetTranslation(p);
    }
    return true;
}

// For a loaded model, rest selects the bind position, recovered by inverting the stored inverse; a
// matrix that cannot be inverted gives a default V3D. A registered model ignores rest and answers
// relative to the model, without the handle's placement.
V3D CModeloHandle::GetNodePosition(int node, bool rest) const {
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "GetNodePosition");
        if (!e || !e->node)
            return V3D();
        if (!rest)
            return e->node->position;
        M4D m;
        return M4DInverseAffine(&m, e->node->bindInverse) ? m.GetTranslation() : V3D();
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || node < 0 || node >= int(model->nodes.size()))
        return V3D();
    return model->nodes[size_t(node)].matrix.GetTranslation();
}

// The two paths store opposite meanings: a loaded model's flag is set when the node is hidden,
// while bit 1 in m_nodeFlags is set when it is shown.
void CModeloHandle::SetNodeVisible(int node, bool on) {
    if (m_model) {
        if (CNodoR* e = CheckedEntry(node, "SetNodeVisible")) {
            e->flags = uint8_t(on ? (e->flags & ~CNodoR::FLAG_HIDDEN) : (e->flags | CNodoR::FLAG_HIDDEN));
            // A visibility change also marks the pose dirty, which SetNodeExtDisabled does not do
            // for its flag.
            m_model->pose.dirty = 1;
        }
        return;
    }
    if (node >= 0 && node < int(m_nodeFlags.size()))
        m_nodeFlags[size_t(node)] = uint8_t(on ? (m_nodeFlags[size_t(node)] | 1) : (m_nodeFlags[size_t(node)] & ~1));
}

// A node that does not exist reads as not visible.
bool CModeloHandle::IsNodeVisible(int node) const {
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "IsNodeVisible");
        return e && !(e->flags & CNodoR::FLAG_HIDDEN);
    }
    return node >= 0 && node < int(m_nodeFlags.size()) && (m_nodeFlags[size_t(node)] & 1);
}

void CModeloHandle::SetNodeExtDisabled(int node, bool on) {
    if (m_model) {
        if (CNodoR* e = CheckedEntry(node, "SetNodeDisabled"))
            e->flags = uint8_t(on ? (e->flags | CNodoR::FLAG_DISABLED) : (e->flags & ~CNodoR::FLAG_DISABLED));
        return;
    }
    if (node >= 0 && node < int(m_nodeFlags.size()))
        m_nodeFlags[size_t(node)] = uint8_t(on ? (m_nodeFlags[size_t(node)] | NODE_EXT_DISABLED)
                                               : (m_nodeFlags[size_t(node)] & ~NODE_EXT_DISABLED));
}

// A node that does not exist reads as not disabled, so a false answer does not prove the index is
// good.
bool CModeloHandle::IsNodeExtDisabled(int node) const {
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "IsNodeDisabled");
        return e && (e->flags & CNodoR::FLAG_DISABLED);
    }
    return node >= 0 && node < int(m_nodeFlags.size()) && (m_nodeFlags[size_t(node)] & NODE_EXT_DISABLED);
}

void CModeloHandle::SetNodeFXEnabled(int node, bool on) {
    // A loaded model's switch is its node's own effect (a node without one has none to switch).
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "SetNodeFXEnabled");
        if (e && e->nodeEffect)
            e->nodeEffect->SetEnabled(on);
        return;
    }
    // Bit 2 of the node's flags stands in for the effect switch, apart from the visible bit 1, so
    // neither setter disturbs the other.
    if (node >= 0 && node < int(m_nodeFlags.size()))
        m_nodeFlags[size_t(node)] = uint8_t(on ? (m_nodeFlags[size_t(node)] | 2) : (m_nodeFlags[size_t(node)] & ~2));
}

bool CModeloHandle::IsNodeFXEnabled(int node) const {
    if (m_model) {
        CNodoR* e = CheckedEntry(node, "IsNodeFXEnabled");
        return e && e->nodeEffect && e->nodeEffect->IsEnabled();
    }
    return node >= 0 && node < int(m_nodeFlags.size()) && (m_nodeFlags[size_t(node)] & 2);
}

// Slots count from 1: slot 1 is bit 0 and slot 32 is bit 31. The range test keeps the shift within
// the 32-bit word, and other slots are ignored.
void CModeloHandle::SetNeverVisibleSlot(int n, bool on) {
    if (n < 1 || n > 32)
        return;
    const uint32_t bit = 1u << (n - 1);
    m_neverVisible = on ? (m_neverVisible | bit) : (m_neverVisible & ~bit);
}

bool CModeloHandle::IsNeverVisibleSlot(int n) const {
    return n >= 1 && n <= 32 && (m_neverVisible & (1u << (n - 1))) != 0;
}

int CModeloHandle::GetLightCount() const {
    return m_model ? RealLightCount() : int(m_lights.size());
}

// Reads the handle's own light records, not a loaded model's lights. The pointer is good until the
// records are replaced or cleared by Load or Unload.
const sModelLight* CModeloHandle::GetLight(int n) const {
    return n >= 0 && n < int(m_lights.size()) ? &m_lights[size_t(n)] : nullptr;
}

void CModeloHandle::EnableLight(int n, bool on) {
    if (m_model) {
        if (CLuz* l = LightCopy(n, "EnableLight")) {
            // IsLightEnabled reads this same bit, so the mask must match in both.
            l->SetEnabled(0x1, on);
            l->spareByte3 = 1;
        }
        return;
    }
    if (n >= 0 && n < int(m_lights.size()))
        m_lights[size_t(n)].enabled = on;
}

bool CModeloHandle::IsLightEnabled(int n) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "IsLightEnabled");
        return l && (l->enableBits & 0x1);
    }
    const sModelLight* l = GetLight(n);
    return l && l->enabled;
}

// A loaded model's answer is worked out from several fields: 3 for a spot with sky set, 2 for a
// box light, 1 for another spot, 0 for the rest.
int CModeloHandle::GetLightKind(int n) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "GetLightKind");
        if (!l)
            return -1;
        // This test must stay ahead of the others, or a spot with sky set would be reported as 2
        // or 1.
        if (l->kind == CLuz::KIND_SPOT && l->sky)
            return 3;
        if (l->boxLight)
            return 2;
        return l->kind == CLuz::KIND_SPOT ? 1 : 0;
    }
    const sModelLight* l = GetLight(n);
    return l ? l->kind : sModelLight::OMNI;
}

// A loaded model stores channels as bytes, so they are scaled to the 0 to 1 range. A missing light
// gives black with zero intensity, and the intensity pointer may be null.
void CModeloHandle::GetLightColor(int n, float rgb[3], float* intensity) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "GetLightColor");
        for (int i = 0; i < 3; ++i)
            rgb[i] = l ? float(l->tint.rgba[i]) / 255.0f : 0.0f;
        if (intensity)
            *intensity = l ? l->tint.intensity : 0.0f;
        return;
    }
    const sModelLight* l = GetLight(n);
    for (int i = 0; i < 3; ++i)
        rgb[i] = l ? l->color[i] : 0.0f;
    if (intensity)
        *intensity = l ? l->intensity : 0.0f;
}

void CModeloHandle::SetLightColor(int n, const float rgb[3], float intensity) {
    if (m_model) {
        if (CLuz* l = LightCopy(n, "SetLightColor")) {
            for (int i = 0; i < 3; ++i) {
                // Clamping has to come before the byte conversion: 1.5 would otherwise round to
                // 383 and wrap to 127 instead of full 255. Rounding makes 0.5 become 128, which
                // reads back as about 0.502.
                const float c = rgb[i] < 0.0f ? 0.0f : (rgb[i] > 1.0f ? 1.0f : rgb[i]);
                l->tint.rgba[i] = uint8_t(std::lround(c * 255.0f));
            }
            l->tint.intensity = intensity;
        }
        return;
    }
    if (n < 0 || n >= int(m_lights.size()))
        return;
    // The records keep floats as given, so here 1.5 reads back as 1.5.
    for (int i = 0; i < 3; ++i)
        m_lights[size_t(n)].color[i] = rgb[i];
    m_lights[size_t(n)].intensity = intensity;
}

void CModeloHandle::GetLightRange(int n, float* start, float* range) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "GetLightRange");
        if (start)
            *start = l ? l->attenuationStart : 0.0f;
        if (range)
            *range = l ? l->range : 0.0f;
        return;
    }
    const sModelLight* l = GetLight(n);
    *start = l ? l->startRange : 0.0f;
    *range = l ? l->range : 0.0f;
}

void CModeloHandle::SetLightRange(int n, float start, float range) {
    if (m_model) {
        CLuz* l = LightCopy(n, "SetLightRange");
        // Box lights are left unchanged, the same rule as for the records below.
        if (l && !l->boxLight) {
            l->attenuationStart = start;
            l->range = range;
        }
        return;
    }
    // A box light has a size, not a range.
    if (n < 0 || n >= int(m_lights.size()) || m_lights[size_t(n)].kind == sModelLight::BOX)
        return;
    m_lights[size_t(n)].startRange = start;
    m_lights[size_t(n)].range = range;
}

void CModeloHandle::GetLightCone(int n, float* inner, float* outer) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "GetLightCone");
        if (inner)
            *inner = l ? l->hotspot : 0.0f;
        if (outer)
            *outer = l ? l->falloff : 0.0f;
        return;
    }
    const sModelLight* l = GetLight(n);
    *inner = l ? l->coneInner : 0.0f;
    *outer = l ? l->coneOuter : 0.0f;
}

void CModeloHandle::SetLightCone(int n, float inner, float outer) {
    if (m_model) {
        if (CLuz* l = LightCopy(n, "SetLightCone")) {
            l->hotspot = inner;
            l->falloff = outer;
        }
        return;
    }
    if (n < 0 || n >= int(m_lights.size()))
        return;
    m_lights[size_t(n)].coneInner = inner;
    m_lights[size_t(n)].coneOuter = outer;
}

// Both paths answer in world space. A record's position is relative to the model, so a model at
// (5, 0, 0) with a light at (0, 3, 0) gives (5, 3, 0).
V3D CModeloHandle::GetLightPosition(int n) const {
    if (m_model) {
        CLuz* l = LightCopy(n, "GetLightPosition");
        return l ? l->GetWorldPosition() : V3D();
    }
    const sModelLight* l = GetLight(n);
    return l ? m_position + l->position : V3D();
}

void CModeloHandle::GetLightNodeName(int n, char* buffer, int size) const {
    if (!buffer || size <= 0)
        return;
    if (m_model) {
        if (!GetLightName(n, buffer, size))
            buffer[0] = 0;
        return;
    }
    const sModelLight* l = GetLight(n);
    // The text is cut to fit and still terminated: "Omni01" in a buffer of four becomes "Omn". An
    // unknown light gives an empty string.
    std::snprintf(buffer, size_t(size), "%s", l ? l->node.c_str() : "");
}

// Null clears the name.
void CModeloHandle::SetLightOwnerName(int n, const char* name) {
    if (m_model) {
        if (CLuz* l = LightCopy(n, "SetLightText"))
            l->label = name ? name : "";
        return;
    }
    if (n >= 0 && n < int(m_lights.size()))
        m_lights[size_t(n)].owner = name ? name : "";
}

// Searches the materials registered for this name. The handle given out is the address of the
// registry's own string, so it is an opaque key that lasts until those extras are replaced or
// cleared. It is null on every failure.
bool CModeloHandle::FindMaterial(const char* name, const void** material) const {
    *material = nullptr;
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || !name || !*name)
        return false;
    for (const std::string& m : model->extras.materials) {
        if (!strcasecmp(m.c_str(), name)) {
            *material = &m;
            return true;
        }
    }
    return false;
}

bool CModeloHandle::HasModelFX(int type) const {
    if (m_model) {
        CModelFXSet* set = m_model->ModelFXSource();
        return set && set->Get(type) != nullptr;
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model)
        return false;
    for (int e : model->extras.effects)
        if (e == type)
            return true;
    return false;
}

// The request is recorded even when the model has no such effect. Switching off changes just the
// enabled flag in the record, so the last colour, angle, material and parameters stay, and params
// is not read and may be null.
void CModeloHandle::SetSelectionFX(bool enable, uint32_t color, float angle, const void* material,
                                   const float params[4]) {
    m_selection.enabled = enable;
    // The model's own highlight effect, when its settings give it one, is what the passes draw.
    const bool drawn = m_model && m_model->FindModelFX(FX_SELECTION, false);
    if (!enable) {
        if (drawn)
            SetSelected(false, 0, 0.0f, nullptr, nullptr);
        return;
    }
    m_selection.color = color;
    m_selection.angle = angle;
    m_selection.material = material;
    for (int i = 0; i < 4; ++i)
        m_selection.params[i] = params[i];
    // The cast relies on the caller having passed a CMaterial, or null, whenever a loaded model
    // draws the effect.
    if (drawn)
        SetSelected(true, color, angle, static_cast<CMaterial*>(const_cast<void*>(material)), params);
}

void CModeloHandle::SetFocusFX(bool enable) {
    m_focus = enable;
    if (m_model && m_model->FindModelFX(FX_FOCUS, false))
        SetFocus(enable);
}

// A relative v is a fraction of the bounding box on each axis: 0 is the minimum, 1 the maximum.
// With a box from -1 to 3, 0.5 picks the point 1, stored as -1 because the pivot is the offset
// that brings the point to the origin.
void CModeloHandle::SetPivotOffset(const V3D& v, bool relative) {
    if (m_model) {
        const V3D mn = m_model->scene ? m_model->scene->bounds.min : V3D();
        const V3D mx = m_model->scene ? m_model->scene->bounds.max : V3D();
        if (relative)
            for (int i = 0; i < 3; ++i)
                m_pivotOffset[i] = -(mn[i] + (mx[i] - mn[i]) * v[i]);
        else
            m_pivotOffset = -v;
        m_model->pivot = m_pivotOffset;
        return;
    }
    if (!relative) {
        m_pivotOffset = -v;
        return;
    }
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    const V3D mn = model ? model->extras.boxMin : V3D();
    const V3D mx = model ? model->extras.boxMax : V3D();
    for (int i = 0; i < 3; ++i)
        m_pivotOffset[i] = -(mn[i] + (mx[i] - mn[i]) * v[i]);
}

// The size is that of the unscaled box; m_scale is not applied.
V3D CModeloHandle::GetBBoxSize() const {
    if (m_model)
        return m_model->scene ? m_model->scene->bounds.max - m_model->scene->bounds.min : V3D();
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    return model ? model->extras.boxMax - model->extras.boxMin : V3D();
}

namespace {
// What is known of an animation registered from code: its frame count, rate and first frame, and
// the root's constant speed in units per second.
struct MemoryAnimation {
    int frames;
    float fps;
    int first;
    V3D velocity;
};
// The map compares keys exactly, so names must pass through LowerName both when storing and when
// looking up.
std::map<std::string, MemoryAnimation>& MemoryAnimations() {
    static std::map<std::string, MemoryAnimation> animations;
    return animations;
}
std::string LowerName(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
// Matches the whole path as it was registered, unlike FindAnimation, which compares base names.
const MemoryAnimation* FindMemoryAnimation(const std::string& file) {
    auto it = MemoryAnimations().find(LowerName(file.c_str()));
    return it == MemoryAnimations().end() ? nullptr : &it->second;
}
// Strips the folder and the last extension: "Anim/Walk.Run.m3d" gives "Walk.Run". The path must
// not be null.
std::string FileBaseName(const char* path) {
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            start = p + 1;
    // Searching from the start of the name keeps a dot in a folder from being taken for the
    // extension.
    const char* dot = std::strrchr(start, '.');
    return std::string(start, dot ? size_t(dot - start) : std::strlen(start));
}
} // namespace

void RegisterMemoryAnimation(const char* file, int frameCount, float fps, int firstFrame, const V3D& rootVelocity) {
    // The values fill the struct in order of declaration, so reordering its fields would mix them
    // up. Registering the same file again replaces the entry.
    if (file)
        MemoryAnimations()[LowerName(file)] = {frameCount, fps, firstFrame, rootVelocity};
}

// A loaded model is searched by the animation's internal name, the records by the file's base
// name. Both ignore case and return the first match.
int CModeloHandle::FindAnimation(const char* name) const {
    if (!name)
        return -1;
    if (m_model) {
        const uint32_t hash = HashString32(name, true);
        for (int i = 0; i < m_model->animCount; ++i) {
            sAnimInstance* a = m_model->animations[i];
            CEscena* s = a ? a->scene : nullptr;
            // The hash rules out most entries cheaply; the string comparison is still needed
            // because two names can share a hash.
            if (a && a->nameHash == hash && s && s->animation && s->animation->GetName() &&
                !strcasecmp(s->animation->GetName(), name))
                return i;
        }
        return -1;
    }
    for (size_t i = 0; i < m_animations.size(); ++i)
        if (!strcasecmp(FileBaseName(m_animations[i].c_str()).c_str(), name))
            return int(i);
    return -1;
}

// The length counts the gaps between frames: 31 frames at 30 per second last 1 second, and a
// single frame lasts 0. On failure the outputs are left untouched.
bool CModeloHandle::GetAnimationInfo(int animation, float* length, float* fps, int* firstFrame) const {
    if (m_model) {
        if (!CheckedAnimation(animation, "GetAnimationInfo"))
            return false;
        const CAnimPlayer& p = m_model->animations[animation]->player;
        // No rate, no duration: a zero rate would divide by zero.
        if (!(p.frameRate > 0.0f) || p.frameCount < 1)
            return false;
        *length = float(p.frameCount - 1) / p.frameRate;
        *fps = p.frameRate;
        *firstFrame = p.firstFrame;
        return true;
    }
    if (animation < 0 || animation >= int(m_animations.size()))
        return false;
    const std::string& file = m_animations[size_t(animation)];
    int frames = 0, first = 0;
    float rate = 0.0f;
    // A registered animation wins over a data file of the same name.
    if (const MemoryAnimation* m = FindMemoryAnimation(file)) {
        frames = m->frames;
        rate = m->fps;
        first = m->first;
    } else {
        // The whole scene is loaded to read three numbers and then deleted, on success and failure
        // alike, so each call on this path pays for a file load.
        CEscena* scene = DataFileExists(file.c_str()) ? LoadM3DScene(file.c_str()) : nullptr;
        if (!scene || !scene->animation) {
            delete scene;
            return false;
        }
        frames = scene->animation->frameCount;
        rate = scene->animation->frameRate;
        first = scene->animation->firstFrame;
        delete scene;
    }
    // Written as a negated comparison so that a NaN rate is refused too.
    if (!(rate > 0.0f) || frames < 1)
        return false;
    *length = float(frames - 1) / rate;
    *fps = rate;
    *firstFrame = first;
    return true;
}

namespace {
// A root track without positions, or with one stored position, never moves: every displacement
// it gives is zero, and sampling it (rotation included) is the cost of a character standing still.
bool RootStandsStill(const CAnimNodo* root) {
    if (!root || !root->channel[0])
        return true;
    // Just a position that is packed and not compressed is a single stored value; any other form
    // may move and has to be sampled.
    if (!(root->packedMask & ANIMCH_POS) || (root->compressedMask & ANIMCH_POS))
        return false;
    float v[3];
    // Copying the bytes avoids assuming that the channel data is aligned or typed as floats.
    std::memcpy(v, root->channel[0], sizeof(v));
    // A position that is not finite does not count as still, so it goes on to normal sampling.
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
} // namespace

// True means GetAnimationDisplacement can skip sampling. Without a loaded model the answer is
// false, even for a registered animation with zero velocity.
bool CModeloHandle::IsAnimationRootStill(int animation) const {
    if (!m_model || animation < 0 || animation >= m_model->animCount || !m_model->animations[animation])
        return false;
    return RootStandsStill(m_model->animations[animation]->player.rootTrack);
}

// Gives how far the root has moved from the first frame after the given time in seconds. A bad
// index or a failed sample gives a default V3D.
V3D CModeloHandle::GetAnimationDisplacement(int animation, float time) const {
    if (m_model) {
        if (!CheckedAnimation(animation, "GetAnimationDisplacement"))
            return V3D();
        CAnimPlayer& p = m_model->animations[animation]->player;
        if (!(p.frameRate > 0.0f) || RootStandsStill(p.rootTrack))
            return V3D();
        V3D a, b;
        V4D q;
        // The start of the root track is asked for on every call: keep the last one.
        sRootOrigin& o = m_rootOrigin;
        // The cache holds one entry, keyed by player and first frame, so alternating between two
        // animations samples the start each time.
        if (o.player == &p && o.frame == p.firstFrame) {
            a = o.position;
        } else {
            if (!p.SampleRootPose(float(p.firstFrame), &a, &q, false))
                return V3D();
            // Stored just after a successful sample, so a failure never leaves a false origin
            // behind.
            o = sRootOrigin{&p, p.firstFrame, a};
        }
        // Seconds become a frame number counted from the first frame: first frame 10, time 0.5 and
        // rate 30 give frame 25. The rotation is required by the call but not used.
        if (!p.SampleRootPose(float(p.firstFrame) + time * p.frameRate, &b, &q, false))
            return V3D();
        return b - a;
    }
    if (animation < 0 || animation >= int(m_animations.size()))
        return V3D();
    const MemoryAnimation* m = FindMemoryAnimation(m_animations[size_t(animation)]);
    // The registered root moves at constant speed: velocity (0, 0, 2) after 1.5 seconds gives (0,
    // 0, 3).
    return m ? m->velocity * time : V3D();
}

void CModeloHandle::SetNodeRotation(int node, int kind, const V3D& angles) {
    // With a loaded model, angles are remembered just when the modifier was accepted, so
    // GetNodeRotation does not report a refused one.
    if (m_model && !SetNodeModifier(node, kind, angles))
        return;
    // One entry is kept per node and the kind is not stored, so new angles replace the old ones
    // whatever their kind.
    for (auto& r : m_nodeRotations)
        if (r.first == node) {
            r.second = angles;
            return;
        }
    m_nodeRotations.emplace_back(node, angles);
}

// Returns the angles last set through SetNodeRotation, not the animated pose. A node never set
// gives a default V3D, and Unload forgets all entries.
V3D CModeloHandle::GetNodeRotation(int node) const {
    for (const auto& r : m_nodeRotations)
        if (r.first == node)
            return r.second;
    return V3D();
}
