// Model node entries (see NodoR.h).
#include "Engine3d/Engine/NodoR.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Engine/animacion/ModelPose.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Fx/Engine/NodeFX.h"
#include "Global/Gvar/Gvar.h"

// Holds what one model instance keeps for a shared scene node, from binding to destruction.
// Binding takes a counted reference and builds instance copies from the node's object and effect,
// which the entry owns and deletes. Matrices set on an entry shift the earlier pair into the
// previous one by frame number, and opacity and animated values come from the node, its tracks and
// the parent's entry. An entry of a LOD sub-model reaches through its model's LOD parent to the
// twin entry for its transform and skin matrix.
int& NodoRCount() {
    static int count = 0;
    return count;
}

namespace {
// The address is taken during static initialisation. Reaching the counter through a function with
// a local static makes sure it exists by then.
cIGvar R_NodoR_Count("R_NodoR_Count", &NodoRCount(), 0, "NodoR counter");
cIGvar R_SkipNodeVis("R_SkipNodeVis", 0, 0, "Disable node visibility process (0/1)");
cIGvar R_SkipAnimUP("R_SkipAnimUP", 0, 0, "Disable node userparams anim (0/1)");

CAnimacion* AnimationOf(const sAnimInstance* instance) {
    return instance && instance->scene ? instance->scene->animation : nullptr;
}

void FreeRenderRecord(CNodoR* e) {
    // A pass asks the last drawn model's record for its facts until the next
    // draw names another; a model gone in between leaves it none.
    if (g_pCurrentModelRecord == e->renderRecord)
        g_pCurrentModelRecord = nullptr;
    delete e->renderRecord;
    delete[] e->renderSkins;
    // Cleared because both rebinding and destruction come through here, and GetRenderRecord tests
    // these fields to decide what to allocate.
    e->renderRecord = nullptr;
    e->renderSkins = nullptr;
    e->renderSkinCount = 0;
}

void FreeMeshParts(CNodoR* e) {
    FreeRenderRecord(e);
    for (int i = 0; i < e->meshPartCount; ++i)
        delete e->meshParts[i];
    delete[] e->meshParts;
    e->meshParts = nullptr;
    e->meshPartCount = 0;
}
} // namespace

CNodoR::CNodoR() {
    ++NodoRCount();
}

CNodoR::~CNodoR() {
    --NodoRCount();
    delete modifier;
    delete nodeEffect;
    delete objectCopy;
    FreeMeshParts(this);
    SetCountedNode(&node, nullptr);
}

void CNodoR::SetNode(CNodo3D* n) {
    // Counts the node before anything is read from it; unbinding with null ends after this step.
    SetCountedNode(&node, n);
    if (!n)
        return;
    switch (n->GetObjectType()) {
    case OBJ3D_MALLAD3D: {
        FreeMeshParts(this);
        int count = 0;
        // The first walk sizes the array exactly, the second fills it, one instance per piece in
        // chain order. FreeMeshParts has just reset meshPartCount to 0, so it can serve as the
        // write index.
        for (CMallaD3D* p = static_cast<CMallaD3D*>(n->object); p; p = p->next)
            ++count;
        meshParts = new CMallaD3DInstance*[count];
        for (CMallaD3D* p = static_cast<CMallaD3D*>(n->object); p; p = p->next)
            meshParts[meshPartCount++] = new CMallaD3DInstance(p);
        break;
    }
    case OBJ3D_CAMARA:
        delete objectCopy;
        objectCopy = new CCamara(*static_cast<CCamara*>(n->object));
        break;
    case OBJ3D_LUZ: {
        delete objectCopy;
        CLuz* light = new CLuz(*static_cast<CLuz*>(n->object));
        CEscena* scene = model ? model->scene : nullptr;
        // The setting comes from the model's scene, so model must be set before SetNode for it to
        // take effect.
        if (scene && scene->properties && scene->properties->GetInt("Model", "LocalLights", 0) != 0)
            light->SetLocalLights(1);
        objectCopy = light;
        break;
    }
    default:
        break;
    }
    if (n->nodeEffect) {
        delete nodeEffect;
        nodeEffect = CloneNodeFX(n->nodeEffect);
    }
}

sModelRenderRecord* CNodoR::GetRenderRecord(int pieces) {
    if (!renderRecord)
        renderRecord = new sModelRenderRecord;
    // The skin array is kept while the piece count stays the same. A different count replaces it,
    // so skin pointers from an earlier call must not be held across calls; a count of 0 leaves a
    // null array.
    if (pieces != renderSkinCount) {
        delete[] renderSkins;
        renderSkins = pieces > 0 ? new sSkinEntry[size_t(pieces)] : nullptr;
        renderSkinCount = renderSkins ? pieces : 0;
    }
    renderRecord->skins = renderSkins;
    renderRecord->skinCount = renderSkinCount;
    return renderRecord;
}

CNodoR* CNodoR::GetParentEntry() {
    if (!model || !node || !node->parent)
        return nullptr;
    return model->GetEntry(node->parent->nodeIndex);
}

CNodoR* CNodoR::GetLODTwinEntry() {
    if (!model || !model->lodParent || !node || node->lodTwinIndex < 0)
        return nullptr;
    return model->lodParent->GetEntry(node->lodTwinIndex);
}

V3D CNodoR::GetModelAngles() const {
    return model ? model->rotation : V3D();
}

sNodeModifier* CNodoR::SetModifierKind(uint32_t kind) {
    if (!modifier)
        modifier = new sNodeModifier();
    // An existing modifier keeps its rotations when the kind changes, so a caller that needs other
    // values has to write them.
    modifier->kind = kind;
    return modifier;
}

void CNodoR::SetMatrices(const M4D& w, const M4D& b) {
    const int32_t n = int32_t(MotionBlurFrameCounter);
    // With the last set in frame 41, a set in frame 42 moves the old pair to previous. A second
    // set in 42 matches neither branch and keeps that pair, so repeated updates don't lose the
    // motion. A set in 44 makes both pairs equal.
    if (n - lastSetFrame == 1) {
        previousWorld = world;
        previousBindSpace = bindSpace;
    } else if (n != lastSetFrame) {
        // A skipped frame or the first set: no motion to blur.
        previousWorld = w;
        previousBindSpace = b;
    }
    world = w;
    bindSpace = b;
    lastSetFrame = n;
}

void CNodoR::UpdateOpacity() {
    if (R_SkipNodeVis.GetValue()) {
        opacity = 1.0f;
        return;
    }
    uint8_t sample = 0;
    if (node && node->GetAnimatedVisibility(&sample))
        opacity = float(sample) / 255.0f;
    else
        opacity = node ? node->visibility : 1.0f;
    if (flags & FLAG_HIDDEN)
        opacity = 0.0f;
    // The parent's opacity is read as it stands, so parents must be updated before their children.
    // A sample of 128 gives about 0.502, and under a parent at 0.5 that becomes about 0.251; a
    // hidden parent brings it to 0.
    if (node && node->parent && (node->flags & NODO_INHERIT_VIS))
        if (CNodoR* p = GetParentEntry())
            opacity *= p->opacity;
}

bool CNodoR::SampleUserParams(float* out, const CModelPose* pose) {
    if (R_SkipAnimUP.GetValue() || !pose || !node)
        return false;
    // Channels are not blended: the highest one whose current animation has a track for this node,
    // and whose track yields values, wins outright.
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        CAnimacion* a = AnimationOf(s.current);
        CAnimNodo* t = a ? a->GetNodeTrack(node->id) : nullptr;
        if (t && t->SampleUserParams(out, s.currentFrame, s.currentFraction))
            return true;
    }
    return false;
}

bool CNodoR::SampleSmoothPos(V3D* position, V3D* tangent, const CModelPose* pose) {
    if (!pose || !node)
        return false;
    for (int ch = 3; ch >= 0; --ch) {
        const sChannelSample& s = pose->samples[ch];
        CAnimacion* a = AnimationOf(s.current);
        CAnimNodo* t = a ? a->GetNodeTrack(node->id) : nullptr;
        if (t && t->SampleSmoothPos(position, tangent, s.currentFrame, s.currentFraction))
            return true;
    }
    return false;
}

int CNodoR::RunNodeEffect(M4D* matrix) {
    if (model && model->lodParent)
        return 0;
    if (!nodeEffect)
        return -1;
    return nodeEffect->Apply(matrix, node, this);
}

void CNodoR::CopyFromLODParent() {
    CNodoR* twin = GetLODTwinEntry();
    if (!twin || !twin->node || !node)
        return;
    CNodo3D* t = twin->node;
    const V3D savedPosition = t->position;
    const V4D savedRotation = t->rotation;
    // The twin is posed with this node's local placement, lent to its node for one UpdateTransform
    // call and then put back, since other instances share that node.
    t->position = node->position;
    t->rotation = node->rotation;
    // Both models share one node structure, so this node's parent stands for the twin's.
    if (t->parent && node->parent)
        t->parent->world = node->parent->world;
    t->UpdateTransform(twin);
    t->position = savedPosition;
    t->rotation = savedRotation;
    node->world = twin->world;
    SetMatrices(twin->world, twin->bindSpace);
    matrixFrame = RenderFrameCounter();
}

void CNodoR::GetSkinMatrix(M4D* out) {
    CNodoR* use = this;
    // A LOD sub-model's node takes its matrix from the twin's model and slot; without a twin the
    // entry uses its own.
    if (node && node->lodTwinIndex >= 0)
        if (CNodoR* twin = GetLODTwinEntry())
            use = twin;
    if (!use->hasSkinSlot || !use->model)
        return;
    if (const M4D* m = use->model->GetSkinMatrix(use->skinSlot))
        *out = *m;
}
