// The model calls of ragdolls: the bind pose of a node, in which the
// effect ragdoll holds its shapes.
#include "Engine3d/Engine/ModeloHandle.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/animacion/ModelPose.h"

bool CModeloHandle::GetNodeBindTransform(int node, M4D* bindInverse, V3D* sceneOrigin) const {
    V3D position;
    if (GetNodeReferenceOffset(&position, node, sceneOrigin, bindInverse))
        return true;
    if (!IsLoaded() || node < 0 || node >= GetNodeCount())
        return false;
    // In-memory models keep a position per node and no scene: the bind pose is that position.
    bindInverse->SetIdentity();
    bindInverse->SetTranslation(-GetNodePosition(node, true));
    if (sceneOrigin)
        *sceneOrigin = V3D();
    return true;
}

// Minimal until the models draw ragdoll skinning: the slots, flags, blend
// and matrices are kept as state that nothing draws yet.

void CModeloHandle::AllocRagdollNodes(int count) {
    m_ragdollNodes = std::make_unique<sRagdollNodes>();
    if (count < 0)
        count = 0;
    m_ragdollNodes->nodes.reserve(size_t(count));
}

int CModeloHandle::AddRagdollNode(const char* name) {
    if (!m_ragdollNodes)
        AllocRagdollNodes(0);
    const int node = name ? FindNode(name) : -1;
    sRagdollNodes& r = *m_ragdollNodes;
    r.nodes.push_back(node);
    r.driven.push_back(0);
    r.animated.emplace_back();
    r.set.emplace_back();
    return node >= 0 ? int(r.nodes.size()) - 1 : -1;
}

void CModeloHandle::SetRagdollNodeDriven(int slot, bool on) {
    if (m_ragdollNodes && slot >= 0 && slot < GetRagdollNodeCount())
        m_ragdollNodes->driven[size_t(slot)] = on ? 1 : 0;
}

bool CModeloHandle::IsRagdollNodeDriven(int slot) const {
    return m_ragdollNodes && slot >= 0 && slot < GetRagdollNodeCount() && m_ragdollNodes->driven[size_t(slot)];
}

bool CModeloHandle::ComputeRagdollNodeMatrices() {
    if (!m_ragdollNodes || m_ragdollNodes->nodes.empty())
        return false;
    sRagdollNodes& r = *m_ragdollNodes;
    if (!m_model) {
        for (size_t i = 0; i < r.nodes.size(); ++i)
            if (r.nodes[i] < 0 || !GetNodeMatrix(&r.animated[i], r.nodes[i], nullptr))
                r.animated[i].SetIdentity();
        return true;
    }
    // One pose for every node: nothing between the nodes changes what it captures.
    CModelPose pose;
    m_model->CapturePose(&pose);
    for (size_t i = 0; i < r.nodes.size(); ++i) {
        if (r.nodes[i] < 0 || !CheckedEntry(r.nodes[i], "GetNodeMatrix"))
            r.animated[i].SetIdentity();
        else
            m_model->GetNodeMatrix(&r.animated[i], r.nodes[i], nullptr, &pose, false);
    }
    return true;
}

const M4D* CModeloHandle::GetRagdollNodeMatrix(int slot) const {
    if (!m_ragdollNodes || slot < 0 || slot >= GetRagdollNodeCount())
        return nullptr;
    return &m_ragdollNodes->animated[size_t(slot)];
}

void CModeloHandle::SetRagdollNodeMatrix(int slot, const M4D& m) {
    if (!m_ragdollNodes || slot < 0 || slot >= GetRagdollNodeCount())
        return;
    m_ragdollNodes->set[size_t(slot)] = m;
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
}
