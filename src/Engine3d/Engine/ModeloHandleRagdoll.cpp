// The model calls of ragdolls: the bind pose of a node, in which the
// effect ragdoll holds its shapes, and the physics nodes through which a
// ragdoll reads the animated nodes and then drives them.
#include "Engine3d/Engine/ModeloHandle.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/RenderDevice.h"

// Links ragdoll slots to model nodes, in both directions. AddRagdollNode gives each body a slot,
// ComputeRagdollNodeMatrices fills the slots with the animated pose, and SetRagdollNodeMatrix
// stores the pose that the ragdoll wants shown. ApplyRagdollSkin is where a stored pose reaches
// the model or is withdrawn, so each change of a slot's driven flag, matrix or the skinning switch
// goes through it. The arrays in m_ragdollNodes run in parallel, indexed by slot, while the skin
// array maps a slot to the model's own skin table.
bool CModeloHandle::GetNodeBindTransform(int node, M4D* bindInverse, V3D* sceneOrigin) const {
    V3D position;
    if (GetNodeReferenceOffset(&position, node, sceneOrigin, bindInverse))
        return true;
    if (!IsLoaded() || node < 0 || node >= GetNodeCount())
        return false;
    // In-memory models keep a position per node and no scene: the bind pose is that position.
    bindInverse->SetIdentity();
    // A node at (1, 2, 3) gets the translation (-1, -2, -3), which brings the node itself to the
    // origin.
    bindInverse->SetTranslation(-GetNodePosition(node, true));
    if (sceneOrigin)
        *sceneOrigin = V3D();
    return true;
}

void CModeloHandle::AllocRagdollNodes(int count) {
    // Entries still marked as driven would go on using a skin slot of the table that is replaced
    // below.
    if (m_model && m_model->skinEntries)
        for (int i = 0; i < m_model->skinUsed; ++i)
            if (m_model->skinEntries[i])
                m_model->skinEntries[i]->hasSkinSlot = 0;
    m_ragdollNodes = std::make_unique<sRagdollNodes>();
    if (count < 0)
        count = 0;
    m_ragdollNodes->nodes.reserve(size_t(count));
    // The ragdoll owns the model's skin matrices: one per slot at most.
    if (m_model)
        m_model->AllocSkinMatrices(count);
}

// Every call appends to all the arrays, even for a name that is not found, so slots follow the
// order of the calls. With one unknown name after two known ones, the results are 0, 1, -1 and the
// next known node gets 3.
int CModeloHandle::AddRagdollNode(const char* name) {
    if (!m_ragdollNodes)
        AllocRagdollNodes(0);
    const int node = name ? FindNode(name) : -1;
    int skin = -1;
    // Without a free skin entry the slot keeps skin -1: its matrices are still stored, but
    // ApplyRagdollSkin passes over it.
    if (m_model && node >= 0 && m_model->skinUsed < m_model->skinCount && m_model->skinEntries) {
        CNodoR* e = m_model->GetEntry(node);
        if (e && e->node) {
            e->node->SetRagdollBone(1);
            skin = m_model->skinUsed++;
            m_model->skinEntries[skin] = e;
        }
    }
    sRagdollNodes& r = *m_ragdollNodes;
    r.nodes.push_back(node);
    r.skin.push_back(skin);
    r.driven.push_back(0);
    r.hasSet.push_back(0);
    r.animated.emplace_back();
    r.set.emplace_back();
    return node >= 0 ? int(r.nodes.size()) - 1 : -1;
}

void CModeloHandle::SetRagdollNodeDriven(int slot, bool on) {
    if (m_ragdollNodes && slot >= 0 && slot < GetRagdollNodeCount()) {
        m_ragdollNodes->driven[size_t(slot)] = on ? 1 : 0;
        ApplyRagdollSkin(slot);
    }
}

bool CModeloHandle::IsRagdollNodeDriven(int slot) const {
    return m_ragdollNodes && slot >= 0 && slot < GetRagdollNodeCount() && m_ragdollNodes->driven[size_t(slot)];
}

void CModeloHandle::ApplyRagdollSkin(int slot) {
    const sRagdollNodes& r = *m_ragdollNodes;
    const int s = r.skin[size_t(slot)];
    if (!m_model || s < 0 || s >= m_model->skinUsed || !m_model->skinMatrices || !m_model->skinEntries[s])
        return;
    CNodoR* e = m_model->skinEntries[s];
    // All three must hold, so the driven flag, the matrix and the skinning switch may be set in
    // any order.
    const bool drive = r.skinning && r.driven[size_t(slot)] && r.hasSet[size_t(slot)];
    if (drive) {
        m_model->skinMatrices[s] = r.set[size_t(slot)];
        e->skinSlot = uint8_t(s);
    }
    // An entry that was not driven and still is not needs no new pose.
    if (!drive && !e->hasSkinSlot)
        return;
    e->hasSkinSlot = drive ? 1 : 0;
    m_model->pose.dirty = 1;
    // Matrices cached earlier in this frame would still show the old pose.
    const uint32_t stale = RenderFrameCounter() - 2;
    for (int i = 0; i < m_model->nodeCount; ++i)
        m_model->GetEntry(i)->matrixFrame = stale;
}

const M4D* CModeloHandle::RagdollDrivenMatrix(int node) const {
    if (!m_ragdollNodes || !m_ragdollNodes->skinning || node < 0)
        return nullptr;
    const sRagdollNodes& r = *m_ragdollNodes;
    // If two slots name the same node, the lowest driven slot with a matrix wins.
    for (size_t i = 0; i < r.nodes.size(); ++i)
        if (r.nodes[i] == node && r.driven[i] && r.hasSet[i])
            return &r.set[i];
    return nullptr;
}

bool CModeloHandle::ComputeRagdollNodeMatrices() {
    if (!m_ragdollNodes || m_ragdollNodes->nodes.empty())
        return false;
    sRagdollNodes& r = *m_ragdollNodes;
    // The animation alone: the ragdoll's own matrices step aside meanwhile.
    const bool skinning = r.skinning;
    r.skinning = false;
    // With skinning off, this pass takes every slot off the model, so the pose captured below is
    // free of the ragdoll's last result.
    if (skinning)
        for (size_t i = 0; i < r.nodes.size(); ++i)
            ApplyRagdollSkin(int(i));
    if (!m_model) {
        for (size_t i = 0; i < r.nodes.size(); ++i)
            if (r.nodes[i] < 0 || !GetNodeMatrix(&r.animated[i], r.nodes[i], nullptr))
                r.animated[i].SetIdentity();
    } else {
        // One pose for every node: nothing between the nodes changes what it captures.
        CModelPose pose;
        m_model->CapturePose(&pose);
        // the bodies' chains share their upper nodes: each is posed once
        std::vector<int>& nodes = r.checkedNodes;
        nodes.resize(r.nodes.size());
        // A rejected node stays in the list as -1, because results are written by slot and
        // dropping it would shift all later ones.
        for (size_t i = 0; i < r.nodes.size(); ++i)
            nodes[i] = r.nodes[i] >= 0 && CheckedEntry(r.nodes[i], "GetNodeMatrix") ? r.nodes[i] : -1;
        m_model->GetNodeMatricesUncached(nodes.data(), int(nodes.size()), r.animated.data(), &pose);
    }
    r.skinning = skinning;
    // Puts back the matrices that were set before, which the pass above left untouched in the
    // slots.
    if (skinning)
        for (size_t i = 0; i < r.nodes.size(); ++i)
            ApplyRagdollSkin(int(i));
    return true;
}

// Holds the result of the last ComputeRagdollNodeMatrices. The pointer goes into a vector that
// AddRagdollNode may move.
const M4D* CModeloHandle::GetRagdollNodeMatrix(int slot) const {
    if (!m_ragdollNodes || slot < 0 || slot >= GetRagdollNodeCount())
        return nullptr;
    return &m_ragdollNodes->animated[size_t(slot)];
}

// The matrix is kept even while the slot is not driven, and shows once it is.
void CModeloHandle::SetRagdollNodeMatrix(int slot, const M4D& m) {
    if (!m_ragdollNodes || slot < 0 || slot >= GetRagdollNodeCount())
        return;
    m_ragdollNodes->set[size_t(slot)] = m;
    m_ragdollNodes->hasSet[size_t(slot)] = 1;
    ApplyRagdollSkin(slot);
}

const M4D* CModeloHandle::GetRagdollSetMatrix(int slot) const {
    if (!m_ragdollNodes || slot < 0 || slot >= GetRagdollNodeCount())
        return nullptr;
    return &m_ragdollNodes->set[size_t(slot)];
}

void CModeloHandle::SetRagdollBlend(float blend) {
    if (!m_ragdollNodes)
        AllocRagdollNodes(0);
    m_ragdollNodes->blend = blend;
}

void CModeloHandle::SetRagdollSkinning(bool on) {
    if (!m_ragdollNodes)
        AllocRagdollNodes(0);
    m_ragdollNodes->skinning = on;
    for (int i = 0; i < GetRagdollNodeCount(); ++i)
        ApplyRagdollSkin(i);
}
