// Minimal model handle (see ModeloHandle.h).
#include "Engine3d/Engine/ModeloHandle.h"

#include "FileSys/FilePak/StdFile.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>
#include <map>
#include <strings.h>

namespace {

// Keeps a table of models registered in memory and answers the handle's node queries from it. A
// handle stores just the model's name and looks it up again on each query, so changing or clearing
// the table also affects handles that are already loaded. A model known only as a file loads too,
// but reports no nodes. Loads, unloads, releases and added animations are counted in one shared
// set of counters.
struct MemoryModel {
    std::vector<sRegisteredModelNode> nodes;
};

// Orders names without regard to case, so "Tree" and "tree" are one entry.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::map<std::string, MemoryModel, NoCase>& Models() {
    // Built on first use, so models can be registered even during static initialisation.
    static std::map<std::string, MemoryModel, NoCase> models;
    return models;
}

const MemoryModel* FindModel(const std::string& name) {
    auto it = Models().find(name);
    return it == Models().end() ? nullptr : &it->second;
}

} // namespace

sModelCounters& ModelCounters() {
    static sModelCounters counters{};
    return counters;
}

void RegisterMemoryModel(const char* name, const std::vector<sRegisteredModelNode>& nodes) {
    // Registering a name again replaces its whole node list.
    if (name && *name)
        Models()[name].nodes = nodes;
}

bool SetMemoryModelNode(const char* model, const char* node, const M4D& matrix) {
    auto it = Models().find(model ? model : "");
    if (it == Models().end())
        return false;
    for (sRegisteredModelNode& n : it->second.nodes) {
        if (!strcasecmp(n.name.c_str(), node ? node : "")) {
            n.matrix = matrix;
            return true;
        }
    }
    return false;
}

void ClearMemoryModels() {
    Models().clear();
}

void CModeloHandle::Load(const char* name) {
    // Runs before the name is checked, so loading an empty name leaves the handle unloaded.
    Unload();
    if (!name || !*name)
        return;
    m_name = name;
    m_loaded = true;
    m_shown = true;
    // A missing file shows the engine's placeholder model instead.
    m_placeholder = !FindModel(m_name) && !DataFileExists(name);
    ++ModelCounters().loads;
}

void CModeloHandle::Unload() {
    // Only a loaded handle counts, so repeated calls add nothing.
    if (m_loaded)
        ++ModelCounters().unloads;
    m_name.clear();
    m_pivot.clear();
    m_loaded = m_placeholder = m_collision = false;
    m_animations.clear();
    for (int& c : m_channels)
        c = -1;
    m_animationTime = 0.0f;
}

void CModeloHandle::Release(bool) {
    // Must come before Unload, which clears m_loaded. One release therefore also counts as one
    // unload.
    if (m_loaded)
        ++ModelCounters().releases;
    Unload();
}

void CModeloHandle::SetPivotNode(const char* node) {
    // The pivot moves only to a node the model has.
    const MemoryModel* model = FindModel(m_name);
    // A model that is not in the table has no nodes to check against, so any name is taken.
    if (!m_loaded || (model && FindNode(node) < 0))
        return;
    m_pivot = node ? node : "";
}

int CModeloHandle::AddAnimation(const char* file) {
    if (!m_loaded || !file || !*file)
        return -1;
    // Adding the same file twice gives two indices.
    m_animations.emplace_back(file);
    ++ModelCounters().animationAdds;
    return int(m_animations.size()) - 1;
}

const char* CModeloHandle::GetAnimationName(int index) const {
    return index >= 0 && index < int(m_animations.size()) ? m_animations[size_t(index)].c_str() : "";
}

bool CModeloHandle::PlayAnimation(int animation, int channel) {
    if (animation < 0 || animation >= int(m_animations.size()) || channel < 0 || channel >= MAX_CHANNELS)
        return false;
    m_channels[channel] = animation;
    return true;
}

// An idle channel and one out of range both give -1.
int CModeloHandle::GetChannelAnimation(int channel) const {
    return channel >= 0 && channel < MAX_CHANNELS ? m_channels[channel] : -1;
}

int CModeloHandle::FindNode(const char* name) const {
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || !name)
        return -1;
    for (size_t i = 0; i < model->nodes.size(); ++i)
        if (!strcasecmp(model->nodes[i].name.c_str(), name))
            return int(i);
    return -1;
}

int CModeloHandle::GetNodeCount() const {
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    return model ? int(model->nodes.size()) : 0;
}

// The pointer goes into the table and lasts until the model is registered again or the table is
// cleared.
const char* CModeloHandle::GetNodeName(int node) const {
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    return model && node >= 0 && node < int(model->nodes.size()) ? model->nodes[size_t(node)].name.c_str() : "";
}

bool CModeloHandle::GetNodeMatrix(M4D* out, int node, const V3D* offset) const {
    const MemoryModel* model = m_loaded ? FindModel(m_name) : nullptr;
    if (!model || node < 0 || node >= int(model->nodes.size()))
        return false;
    M4D placement;
    placement.SetPositionAndEuler(m_position, m_rotation);
    // The node's own matrix comes first, then the handle's placement. Without rotations, a node at
    // (0, 2, 0) in a handle at (10, 0, 0) ends at (10, 2, 0).
    M4DMultiply(model->nodes[size_t(node)].matrix, out, placement);
    // The offset is in the node's space: (0, 0, 1) moves that result to (10, 2, 1), and the
    // rotation stays as it was.
    if (offset) {
        V3D p;
        M4DTransformPoint(&p, *offset, *out);
        out->SetTranslation(p);
    }
    return true;
}
