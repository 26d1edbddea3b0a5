// Minimal model node entries (see NodoR.h).
#include "Engine3d/Engine/NodoR.h"

#include "Engine3d/Engine/Nodo3D.h"
#include "Fx/Engine/NodeFX.h"

// Keeps a node entry down to its counted node link, modifier, matrices and a plain opacity:
// binding makes no per-instance objects, and the LOD copy and skin matrix calls do nothing.
CNodoR::~CNodoR() {
    delete modifier;
    delete nodeEffect;
    delete objectCopy;
    SetCountedNode(&node, nullptr);
}

void CNodoR::SetNode(CNodo3D* n) {
    SetCountedNode(&node, n);
}

sNodeModifier* CNodoR::SetModifierKind(uint32_t kind) {
    if (!modifier)
        modifier = new sNodeModifier();
    modifier->kind = kind;
    return modifier;
}

void CNodoR::SetMatrices(const M4D& w, const M4D& b) {
    // Every call shifts the pair, whatever the frame, so previous means the last set here, not the
    // last frame.
    previousWorld = world;
    previousBindSpace = bindSpace;
    world = w;
    bindSpace = b;
}

void CNodoR::UpdateOpacity() {
    opacity = node ? node->visibility : 1.0f;
    if (flags & FLAG_HIDDEN)
        opacity = 0.0f;
}

int CNodoR::RunNodeEffect(M4D* matrix) {
    if (!nodeEffect)
        return -1;
    return nodeEffect->Update(matrix, node, this);
}

void CNodoR::CopyFromLODParent() {}

void CNodoR::GetSkinMatrix(M4D*) {}
