/*
 * Stretches twelve particle systems along the bones of a character's wings, one system to a bone.
 * Init creates the systems and their handles, Begin finds the wing nodes by name and switches on
 * the systems whose bones are complete, and UpdateFrame lays each system's emission line from one
 * node to the other. The character is kept by name and looked up again each frame, while the node
 * indices stay those found by Begin.
 */
#include "Fx/Engine/Effects/EffectWings.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace Effects {

// kBones refers to these names by position, so the order must not change: {4, 13, 8} runs from
// R_06 to Center01 and drives system 8.
const char* const CEffectWings::kNodeNames[kNodes] = {"R_01", "R_02", "R_03", "R_04", "R_06",   "R_07",    "L_01",
                                                      "L_02", "L_03", "L_04", "L_06", "L_07", "Center", "Center01"};

// From node, to node, system: both wings meet at Center and Center01.
const CEffectWings::Bone CEffectWings::kBones[kSystems] = {
    {0, 12, 0}, {1, 0, 1}, {2, 1, 2},  {3, 2, 3},  {4, 13, 8},  {5, 4, 9},
    {6, 12, 4}, {7, 6, 5}, {8, 7, 6},  {9, 8, 7},  {10, 13, 10}, {11, 10, 11},
};

namespace {

V3D WingCross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

void SetRow(M4D* m, int row, const V3D& v) {
    (*m)(row, 0) = v.x;
    (*m)(row, 1) = v.y;
    (*m)(row, 2) = v.z;
}

} // namespace

CEffectWings::~CEffectWings() {
    CEffectWings::Release();
}

bool CEffectWings::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    for (int i = 0; i < kSystems; ++i) {
        // Systems 8 to 11 belong to the bones that start at the 06 and 07 nodes; the other eight
        // use the first file.
        const char* file = i < 8 ? kFileA : kFileB;
        particles[i] = new IParticleSystem;
        if (!particles[i]->ParseFromXML(file))
            DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file);
        EnsureInstance(particles[i]);
        instances[i] = particles[i]->GetInstance(0);
        emitters[i] = particles[i]->GetDynamicEmitter(0, 0);
        lines[i] = emitters[i] ? emitters[i]->GetLineDistribution() : nullptr;
    }
    for (int& n : nodes)
        n = -1;
    return true;
}

// Searches by system number because it differs from the bone's place in the table: system 4
// belongs to bone 6.
bool CEffectWings::IsBonePlaced(int system) const {
    for (const Bone& b : kBones)
        if (b.system == system)
            return nodes[b.from] >= 0 && nodes[b.to] >= 0;
    return false;
}

bool CEffectWings::Begin(const char* params) {
    CEffectBase::Begin(params);
    CopyBounded(entity, kNameLimit, params, params ? std::strlen(params) : 0);
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    // Without a model Begin still succeeds, and the first UpdateFrame ends the effect.
    hasModel = model != nullptr;
    for (int i = 0; i < kNodes; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "DC_Wings_%s", kNodeNames[i]);
        nodes[i] = model ? model->FindNode(name) : -1;
    }
    // A bone without both its nodes is skipped and its system stays off.
    for (int i = 0; i < kSystems; ++i)
        if (particles[i])
            particles[i]->SetActive(!hasModel || IsBonePlaced(i));
    return true;
}

bool CEffectWings::UpdateFrame(float) {
    if (!hasModel)
        return false;
    // The model is the named character's now, so a character gone since the begin ends the wings.
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    if (!model)
        return false;
    const int count = model->GetNodeCount();
    // The count check guards against a model with fewer nodes than the one Begin saw; a skipped
    // node keeps its previous matrix.
    for (int i = 0; i < kNodes; ++i)
        if (nodes[i] >= 0 && nodes[i] < count)
            NodeWorldMatrix(model, nodes[i], &matrices[i]);
    for (const Bone& b : kBones) {
        if (nodes[b.from] < 0 || nodes[b.to] < 0)
            continue;
        const M4D& from = matrices[b.from];
        const V3D d = matrices[b.to].GetTranslation() - from.GetTranslation();
        const V3D u = d.Normalized();
        const V3D y(from(1, 0), from(1, 1), from(1, 2));
        // Row 0 follows the bone, and row 1 is the start node's own y row less its part along the
        // bone, so the system rolls with the node. For u (1,0,0) and y (0.6,0.8,0), w is (0,0,0.8)
        // and row 1 is (0,0.8,0).
        const V3D w = WingCross(u, y);
        M4D placement;
        SetRow(&placement, 0, u);
        SetRow(&placement, 1, WingCross(w, u));
        SetRow(&placement, 2, w);
        for (int c = 0; c < 4; ++c)
            placement(3, c) = from(3, c);
        if (instances[b.system])
            instances[b.system]->SetMatrix(placement);
        if (lines[b.system]) {
            lines[b.system]->SetPoint(0, V3D(0, 0, 0));
            // The line is in the system's own space, where x runs along the bone at unit scale, so
            // nodes 30 apart give (30,0,0), which lands on the end node.
            lines[b.system]->SetPoint(1, V3D(d.Length(), 0, 0));
        }
    }
    return true;
}

bool CEffectWings::End() {
    CEffectBase::End();
    for (IParticleSystem* s : particles)
        if (s) {
            s->DetachInstances();
            s->ResetDynamicEmitters();
            s->SetActive(false);
        }
    return true;
}

// The handles are owned here and go before the system they came from. Null entries are harmless to
// delete, so Init can call this before anything exists.
void CEffectWings::Release() {
    for (int i = 0; i < kSystems; ++i) {
        delete lines[i];
        delete emitters[i];
        delete instances[i];
        delete particles[i];
        lines[i] = nullptr;
        emitters[i] = nullptr;
        instances[i] = nullptr;
        particles[i] = nullptr;
    }
}

} // namespace Effects
