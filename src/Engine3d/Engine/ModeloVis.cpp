// Model visibility, pass tests, draw lists, drawing, fade and level of
// detail (see Modelo.h). The visibility test answers in a fixed order (the
// first answer wins) so that the cheap switches decide before the frustum
// and the portals are asked.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Render/SceneFrameState.h"
#include "Global/Gvar/Gvar.h"

// The static is built on the first call, so the console variables below, which take addresses
// inside it during static initialisation, find it constructed whatever order the program's files
// are initialised in.
ModelVisVars& GetModelVisVars() {
    static ModelVisVars vars;
    return vars;
}

ModelFrameCounters& GetModelFrameCounters() {
    static ModelFrameCounters counters;
    return counters;
}

namespace {
ModelVisVars& MV = GetModelVisVars();
cIGvar R_ModelPortalVis("R_ModelPortalVis", &MV.R_ModelPortalVis, 0, "Use portals for model visibility test (0/1)");
cIGvar R_ModelViewDist("R_ModelViewDist", &MV.R_ModelViewDist, 0, "Use ViewDist for model visibility test (0/1)");
cIGvar R_SkipUpdateVis("R_SkipUpdateVis", &MV.R_SkipUpdateVis, 0, "Skip model visibility test (0/1)");
// The front end keeps these two with its switches (it raises the distance while zoomed in).
cIGvar R_UseMLOD("R_UseMLOD", &GetEngineSwitches().R_UseMLOD, 0, "Use model LODs");
cFGvar R_DistMLOD1("R_DistMLOD1", &GetEngineSwitches().R_DistMLOD1, 0, "Model LOD 1 distance coef.");
cIGvar R_DrawMLODMin("R_DrawMLODMin", &MV.R_DrawMLODMin, 0, "Set most detailed LOD to draw (1..n)");
cFGvar R_CoefMLODDefault("R_CoefMLODDefault", &MV.R_CoefMLODDefault, 0, "Default LOD coef.");
cIGvar R_LoadModelLODMin("R_LoadModelLODMin", &MV.R_LoadModelLODMin, 0, "Model LOD min (1..10)");
cIGvar R_ShowModelLights("R_ShowModelLights", &MV.R_ShowModelLights, 0, "Show model lights (0/1/2)");
cIGvar R_ModelLightVis("R_ModelLightVis", &MV.R_ModelLightVis, 0, "Use lights for model rendering test (0/1)");
cIGvar R_LightLimit("R_LightLimit", &MV.R_LightLimit, 0, "Max. enabled lights per model (0..6)");
cIGvar R_DrawMLODMask("R_DrawMLODMask", &MV.R_DrawMLODMask, 0, "Draw model LOD Mask");
cIGvar R_DrawMLODPart("R_DrawMLODPart", &MV.R_DrawMLODPart, 0, "Draw model LOD particles (0/1)");

// Sets numbered past the 32 light slots exclude no model.
uint32_t AltSetBit() {
    return AltSectorVisibilityBit();
}

// With no hook installed the answer is true, which keeps the player's model subject to the portal
// tests in IsVisible like the others.
bool PlayerPortalTest() {
    ModelManagerHooks& h = GetModelManagerHooks();
    return h.playerPortalTest ? h.playerPortalTest() : true;
}
} // namespace

// A level-of-detail model answers with its parent's distance, so its view distance and fade are
// measured from the same value as the model it stands in for.
float CModelo::CameraDistance() const {
    return (lodParent ? lodParent : this)->managerEntry.distance;
}

void CModelo::GetBoundCenter(V3D* out) const {
    TransformCoord(out, boundCentre, pose.baseMatrix);
}

// The node's world translation is used when the node is set and its table entry is found;
// otherwise the centre falls back to the transformed bounds.
void CModelo::GetVisibilityCenter(V3D* out) {
    if (visibilityNode)
        if (CNodoR* e = GetEntry(visibilityNode->nodeIndex)) {
            *out = e->world.GetTranslation();
            return;
        }
    GetBoundCenter(out);
}

bool CModelo::IsVisible() {
    const ModelVisVars& v = GetModelVisVars();
    // Skipping the test repeats the last stored answer, which freezes visibility instead of
    // showing everything.
    if (v.R_SkipUpdateVis)
        return (lastTest & 1) != 0;
    // Empty bounds win over alwaysVisible because they are asked first.
    if (emptyBounds)
        return false;
    if (alwaysVisible)
        return true;
    if (portalTest && !sectorRecord.IsVisible(position))
        return false;
    // A viewDist of zero or less means no distance limit.
    if (viewDist > 0.0f && CameraDistance() > viewDist && v.R_ModelViewDist)
        return false;
    V3D centre;
    GetBoundCenter(&centre);
    if (!IsSphereInView(centre, boundRadius, nullptr))
        return false;
    if (!portalTest || !v.R_ModelPortalVis || (playerModel && !PlayerPortalTest()))
        return true;
    if (!sectorRecord.IsBaseLayerEnabled(position))
        return false;
    return sectorRecord.IsSphereVisibleOrAlt(position, centre, boundRadius);
}

// The tests that need no geometry run first. Bit 0 of lastTest, left by UpdateVisibility, answers
// for the main view; while an alternative sector set is selected it describes another view, so
// IsVisible is asked again and its answer is not stored in lastTest.
bool CModelo::PassTest() {
    if (!scene || !(scene->passMask & CurrentPassMask))
        return false;
    CRenderPipeline* pipeline = GetRenderPipeline();
    if (pipeline && !pipeline->AcceptModel(this))
        return false;
    if (GetModelFXPassMask() && !HasModelFXInPass())
        return false;
    if (RenderModeFlags[0] == 1 && !hasDrawableMesh)
        return false;
    if (RenderModeFlags[0] == 1 && RenderModeFlags[1] == 1 && !skyShadows)
        return false;
    bool seen = (lastTest & 1) != 0;
    if (AltSectorVisibilitySet() > 0)
        seen = IsVisible();
    if (!seen)
        return false;
    return !pipeline || pipeline->AcceptPart(this);
}

// Runs once per pose until the prepared mark is cleared, so UpdateVisibility and TestPass may both
// call it. Transforms are updated before the draw nodes are collected.
void CModelo::Prepare(CModelPose* p) {
    if (p->prepared)
        return;
    ++GetModelFrameCounters().prepared;
    p->changeFlags |= POSE_PREPARED;
    p->prepared = 1;
    if (scene)
        scene->UpdateTransforms(p);
    CollectDrawNodes(p);
}

// Lists the drawable nodes and merges their pass masks, which lets Render drop the whole model
// when no listed node belongs to the current pass. The pose receives a pointer to the model's own
// array, not a copy, so the next collection overwrites what an earlier pose points at.
void CModelo::CollectDrawNodes(CModelPose* p) {
    if (!useDrawList) {
        p->drawList = nullptr;
        p->drawListCount = 0;
        p->drawListPassMask = scene ? scene->passMask : 0;
        return;
    }
    uint32_t mask = 0;
    int count = 0;
    for (int i = 0; i < nodeCount && count < MODEL_DRAW_LIST_MAX; ++i) {
        CNodoR* e = &nodeTable[i];
        CNodo3D* n = e->node;
        if (!n)
            continue;
        // The first unused node ends the scan, so nodes placed after it are never listed.
        if (n->flags & NODO_UNUSED)
            break;
        if ((n->flags & (NODO_HIDDEN | NODO_NO_RENDER)) || (e->flags & CNodoR::FLAG_DISABLED) || e->opacity < 0.5f ||
            !n->object)
            continue;
        drawList[count++] = i;
        mask |= n->passMask;
    }
    p->drawList = drawList;
    p->drawListCount = count;
    p->drawListPassMask = mask;
}

// With a level of detail selected, the sub-model does the test and its answer is copied up, so
// callers reading lastTest here see the result for the model that is drawn.
void CModelo::UpdateVisibility() {
    if (lodLevel != 0) {
        if (CModelo* sub = lodLevel <= lodCount ? lods[lodLevel - 1] : nullptr) {
            sub->UpdateVisibility();
            lastTest = sub->lastTest;
        }
        return;
    }
    // Lights need their node matrices even when the model itself is not seen.
    if (CountLights(0x1))
        Prepare(&pose);
    bool seen = IsVisible();
    // Only bit 0 is replaced; the other bits of lastTest are kept.
    lastTest = uint8_t((lastTest & ~1u) | (seen ? 1u : 0u));
    if (seen)
        Prepare(&pose);
}

bool CModelo::TestPass() {
    if (lodLevel != 0) {
        CModelo* sub = lodLevel <= lodCount ? lods[lodLevel - 1] : nullptr;
        if (!sub)
            return false;
        bool r = sub->TestPass();
        lastTest = sub->lastTest;
        return r;
    }
    // A model whose mask holds the selected set's bit is left out of that set without running the
    // pass test.
    bool r = (lightSlotMask & AltSetBit()) ? false : PassTest();
    cachedPass = r;
    // The stamp ties the cached answer to this set; Render tests again when the stamp has moved
    // on.
    cachedPassStamp = AltSectorVisibilityStamp();
    if (r)
        Prepare(&pose);
    return r;
}

void CModelo::Render() {
    bool r = (AltSectorVisibilitySet() > 0 && cachedPassStamp == AltSectorVisibilityStamp()) ? cachedPass : PassTest();
    // Passing also guarantees a scene, since PassTest fails without one; the call through scene
    // below relies on that.
    if (!r || !(CurrentPassMask & pose.drawListPassMask))
        return;
    ++GetModelFrameCounters().drawn;
    pose.changeFlags |= POSE_DRAWN;
    scene->Render(&pose);
}

// Follows the selected levels down through nested models and stops at the last one reachable, so
// an empty slot or level 0 draws the model reached so far.
void CModelo::Draw() {
    CModelo* m = this;
    while (m->lodLevel > 0 && m->lodLevel <= m->lodCount && m->lods[m->lodLevel - 1])
        m = m->lods[m->lodLevel - 1];
    m->Render();
}

// Returns 0 for no fade up to 1 for fully faded. With fadeDist 30 and viewDist 50, a distance of
// 35 gives (35 - 30) / 20 = 0.25.
float CModelo::GetFadeFactor() const {
    if (viewDist <= 0.0f || fadeDist <= 0.0f)
        return 0.0f;
    float d = CameraDistance();
    // No fading range: the model is either inside the fade distance or beyond it.
    if (viewDist <= fadeDist)
        return d > fadeDist ? 1.0f : 0.0f;
    float f = (d - fadeDist) / (viewDist - fadeDist);
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Releases the old sub-models before their array goes. New slots start null, and a count of zero
// or less leaves no array.
void CModelo::AllocLODs(int count) {
    for (int i = 0; i < lodCount; ++i)
        ReleaseModel(&lods[i], false);
    delete[] lods;
    lodCount = count > 0 ? count : 0;
    lods = lodCount ? new CModelo*[lodCount]() : nullptr;
}

int CModelo::SetLOD(int index, CModelo* sub) {
    if (index < 0 || index >= lodCount)
        return -1;
    lods[index] = sub;
    if (sub)
        sub->lodParent = this;
    return index;
}

// Compares squared distances, from the coarsest level inwards, so the farthest threshold passed
// wins. With R_DistMLOD1 2, lodUnit 10 and three levels the thresholds are 20, 40 and 60; a
// distance of 45 gives 2025 > 1600 and picks level 2.
void CModelo::SelectLOD() {
    lodLevel = 0;
    const EngineSwitches& sw = GetEngineSwitches();
    if (!lodCount || !sw.R_UseMLOD)
        return;
    const float d2 = (pose.position - GetCameraPosition()).LengthSq();
    for (int k = lodCount; k >= 1; --k) {
        float r = sw.R_DistMLOD1 * lodUnit * float(k);
        if (d2 > r * r) {
            lodLevel = uint8_t(k);
            break;
        }
    }
    const int minimum = GetModelVisVars().R_DrawMLODMin;
    if (minimum) {
        // The minimum also lifts level 0, and the result is capped at lodCount: a minimum of 3
        // with two levels gives 2.
        int level = lodLevel > minimum ? lodLevel : minimum;
        lodLevel = uint8_t(level < lodCount ? level : lodCount);
    }
}

// The selected sub-model runs its own visibility, pass and fade tests, so the settings those read
// are copied to it after each selection. A new field that they depend on has to be copied here
// too.
void CModelo::SyncLOD() {
    SelectLOD();
    if (lodLevel == 0)
        return;
    CModelo* sub = lods[lodLevel - 1];
    if (!sub)
        return;
    sub->position = pose.position;
    sub->rotation = pose.rotation;
    sub->pivot = pivot;
    sub->extraRotation = extraRotation;
    sub->dynamicLighting = dynamicLighting;
    sub->alwaysVisible = alwaysVisible;
    sub->emptyBounds = emptyBounds;
    sub->portalTest = portalTest;
    sub->hasDrawableMesh = hasDrawableMesh;
    sub->skyShadows = skyShadows;
    sub->channels[0] = channels[0];
    sub->channels[1] = channels[1];
    sub->channel0Paused = channel0Paused;
    sub->extraFloat = extraFloat;
    sub->worldShadows = worldShadows;
    sub->reflection = reflection;
    sub->ambientOcclusion = ambientOcclusion;
    sub->fadeDist = fadeDist;
    sub->viewDist = viewDist;
    sub->lightSlotMask = lightSlotMask;
    // Captured last, once the sub-model's fields above hold this frame's values.
    sub->pose.Capture(sub);
}
