/*
 * Feeds the near distance, far distance and strength of the depth of field post effect while the
 * effect lives. Each UpdateFrame takes them either from a ramp over the entity's animation frame
 * (mode 1) or from three marker nodes of its model seen from the main camera (mode 3), then scales
 * the strength by a second multiplier that can itself be blended over time. Begin must run first,
 * since it stores the entity name and node indices the updates use. The settings and the blend
 * state are globals shared by all instances.
 */
#include "Fx/Engine/Effects/EffectSceneDOF.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/Passes/PostEffects.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/WithLifeEntity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Spline.h"
#include "Actions/ActCtrl.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// These two must stay above the variables registered below, which take their addresses: objects in
// one source file are constructed in order of definition. The second copy supplies the default
// values.
SceneDOFVars g_dof;
SceneDOFVars g_dofDefaults;

cIGvar SceneDOFLogGvar("SceneDOFLog", &g_dof.SceneDOFLog, &g_dofDefaults.SceneDOFLog, 0,
                       "Scene Depth Of Field Log (0/1)");
cFGvar SceneDOFMultGvar("SceneDOFMult", &g_dof.SceneDOFMult, &g_dofDefaults.SceneDOFMult, 0,
                        "Scene Depth Of Field Multiplier");
cFGvar SceneDOFMult2Gvar("SceneDOFMult2", &g_dof.SceneDOFMult2, &g_dofDefaults.SceneDOFMult2, 0,
                         "Scene Depth Of Field Multiplier");
cFGvar SceneDOFMult2EndGvar("SceneDOFMult2End", &g_dof.SceneDOFMult2End, &g_dofDefaults.SceneDOFMult2End, 0,
                            "Scene Depth Of Field Mult End");
cFGvar SceneDOFMult2TimeGvar("SceneDOFMult2Time", &g_dof.SceneDOFMult2Time, &g_dofDefaults.SceneDOFMult2Time, 0,
                             "Scene Depth Of Field Mult Time");
cIGvar SceneDOFModeGvar("SceneDOFMode", &g_dof.SceneDOFMode, &g_dofDefaults.SceneDOFMode, 0,
                        "Scene Depth Of Field Mode (0-Disable / 1-NotLink / 2-MasterLink / 3-AllLink)");
cIGvar SceneDOFInitFrameGvar("SceneDOFInitFrame", &g_dof.SceneDOFInitFrame, &g_dofDefaults.SceneDOFInitFrame, 0,
                             "Scene Depth Of Field Init Frame");
cIGvar SceneDOFEndFrameGvar("SceneDOFEndFrame", &g_dof.SceneDOFEndFrame, &g_dofDefaults.SceneDOFEndFrame, 0,
                            "Scene Depth Of Field End Frame");
cFGvar SceneDOFInitNearGvar("SceneDOFInitNear", &g_dof.SceneDOFInitNear, &g_dofDefaults.SceneDOFInitNear, 0,
                            "Scene Depth Of Field Init Near Offset");
cFGvar SceneDOFEndNearGvar("SceneDOFEndNear", &g_dof.SceneDOFEndNear, &g_dofDefaults.SceneDOFEndNear, 0,
                           "Scene Depth Of Field End Near Offset");
cFGvar SceneDOFInitFarGvar("SceneDOFInitFar", &g_dof.SceneDOFInitFar, &g_dofDefaults.SceneDOFInitFar, 0,
                           "Scene Depth Of Field Init Far Offset");
cFGvar SceneDOFEndFarGvar("SceneDOFEndFar", &g_dof.SceneDOFEndFar, &g_dofDefaults.SceneDOFEndFar, 0,
                          "Scene Depth Of Field End Far Offset");
cFGvar SceneDOFInitValueGvar("SceneDOFInitValue", &g_dof.SceneDOFInitValue, &g_dofDefaults.SceneDOFInitValue, 0,
                             "Scene Depth Of Field Init Value");
cFGvar SceneDOFEndValueGvar("SceneDOFEndValue", &g_dof.SceneDOFEndValue, &g_dofDefaults.SceneDOFEndValue, 0,
                            "Scene Depth Of Field End Value");

// Elapsed time and starting multiplier of the running SceneDOFMult2 blend; -1 means that none is
// running. They outlive any single effect, as SceneDOFMult2 does.
float g_blendTime = -1;
float g_blendStart = -1;

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// The entity's "AnimFrame"; a living entity answers through its action controller.
int AnimFrameOf(cEntity* e) {
    int frame = 0;
    if (e->AccessInt("AnimFrame", &frame, false))
        return frame;
    if (auto* living = dynamic_cast<cWithLifeEntity*>(e))
        if (cActCtrl* act = living->GetActCtrl())
            act->AccessInt("AnimFrame", &frame, false);
    return frame;
}

} // namespace

SceneDOFVars& GetSceneDOFVars() {
    return g_dof;
}

void GetSceneDOFBlend(float* time, float* start) {
    *time = g_blendTime;
    *start = g_blendStart;
}

// If SceneDOFMult2Time is still above zero, the next update that reaches the blend starts it
// afresh from the current SceneDOFMult2.
void ResetSceneDOFBlend() {
    g_blendTime = g_blendStart = -1;
}

// Position of the frame within the ramp, held to 0..1: with init 10 and end 30, frame 15 gives
// 0.25 and frame 40 gives 1. Equal limits would divide by zero, so they act as a step at that
// frame instead.
float SceneDOFPhase(int frame, int init, int end) {
    if (end == init)
        return frame < init ? 0.0f : 1.0f;
    return Clamp01(float(frame - init) / float(end - init));
}

// Depth of a node along the view direction. The result is 0 for a node behind the camera or no
// more than 5 units from the master node, so a marker left beside the master counts as unset.
float SceneDOFNodeDepth(const V3D& eye, const V3D& view, const V3D& node, const V3D& master) {
    const float e[3] = {eye.x, eye.y, eye.z}, d[3] = {view.x, view.y, view.z}, p[3] = {node.x, node.y, node.z};
    const float depth = PlaneDistance(e, d, p);
    return depth > 0 && (node - master).Length() > 5 ? depth : 0;
}

bool CEffectSceneDOF::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    return true;
}

bool CEffectSceneDOF::Begin(const char* params) {
    CEffectBase::Begin(params);
    entity[0] = 0;
    master = close = far = -1;
    missingLogged = false;
    if (params) {
        const char* start = params;
        while (*start == ' ' || *start == '\t')
            ++start;
        // Only the first word is the entity name; anything after it is ignored.
        const size_t length = std::strcspn(start, " \t\r\n");
        CopyBounded(entity, kEntityNameMax, start, length);
    }
    cEntity* e = FindLiveEntity(entity);
    if (!e) {
        DebugPrintf("Effects CEffectSceneDOF::Begin - Entity Not Found (%s)\n", entity);
        return false;
    }
    CModeloHandle* model = e->GetModelHandle();
    if (model) {
        master = model->FindNode("DF_DOF_MASTER");
        close = model->FindNode("DF_DOF_Close");
        far = model->FindNode("DF_DOF_Far");
    }
    // Missing nodes are logged but do not stop the effect, because only mode 3 reads them; mode 1
    // works from the settings alone.
    if (master < 0)
        DebugPrintf("Effects CEffectSceneDOF::Begin - Node Not Found (DF_DOF_MASTER)\n");
    if (close < 0 || far < 0)
        DebugPrintf("Effects CEffectSceneDOF::Begin - Node Not Found (DF_DOF_Close/DF_DOF_Far)\n");
    GetPostEffectVars().RT_DOFValue = 0;
    return true;
}

bool CEffectSceneDOF::End() {
    CEffectBase::End();
    // The strength is a global that outlives the effect, so the blur would otherwise remain on
    // screen.
    GetPostEffectVars().RT_DOFValue = 0;
    return true;
}

// Computes the mode 3 values. All three node matrices are fetched before anything is written, so a
// false return leaves the previous post effect values intact and UpdateFrame can keep them.
bool CEffectSceneDOF::Linked(CModeloHandle* model, const float eye[3], const float view[3]) {
    if (!model || master < 0 || close < 0 || far < 0)
        return false;
    M4D m;
    uint8_t value = 0;
    V3D positions[3];
    const int nodes[3] = {master, close, far};
    for (int i = 0; i < 3; ++i) {
        // Only the master node is asked for its animated byte, which carries the strength; the
        // other two give positions alone.
        if (!model->GetNodeAnimMatrix(&m, nodes[i], true, 0, nullptr, false, i == 0 ? &value : nullptr))
            return false;
        positions[i] = m.GetTranslation();
    }
    const V3D e(eye[0], eye[1], eye[2]), d(view[0], view[1], view[2]);
    PostEffectVars& pv = GetPostEffectVars();
    pv.RT_DOFNearDist = SceneDOFNodeDepth(e, d, positions[1], positions[0]);
    pv.RT_DOFFarDist = SceneDOFNodeDepth(e, d, positions[2], positions[0]);
    // The byte maps 0..255 to 0..1 before scaling. With SceneDOFMult at 1, a byte of 10 gives
    // about 0.039 and is cut to 0 below, while 11 gives about 0.043 and stays.
    pv.RT_DOFValue = float(value) * (1.0f / 255) * g_dof.SceneDOFMult;
    if (pv.RT_DOFValue < 0.04f)
        pv.RT_DOFValue = 0;
    if (g_dof.SceneDOFLog >= 3)
        DebugPrintf("  PosMaster:(%.02f,%.02f,%.02f) PosNear:(%.02f,%.02f,%.02f) PosFar:(%.02f,%.02f,%.02f)\n",
                    double(positions[0].x), double(positions[0].y), double(positions[0].z), double(positions[1].x),
                    double(positions[1].y), double(positions[1].z), double(positions[2].x), double(positions[2].y),
                    double(positions[2].z));
    return true;
}

bool CEffectSceneDOF::UpdateFrame(float dt) {
    SceneDOFVars& v = g_dof;
    // Returning false here makes mode 0 finish a running effect rather than pause it.
    if (v.SceneDOFMode <= 0)
        return false;
    cEntity* e = FindLiveEntity(entity);
    if (!e) {
        DebugPrintf("Effects CEffectSceneDOF::UpdateFrame - Entity Not Found (%s)\n", entity);
        return false;
    }
    const int frame = AnimFrameOf(e);
    const float phase = SceneDOFPhase(frame, v.SceneDOFInitFrame, v.SceneDOFEndFrame);
    if (CModelCamera* active = GetActiveCamera())
        SetActiveCamera(active);
    V3D eye, dir;
    bool haveCamera = false;
    if (auto* cam = dynamic_cast<cCamControl*>(FindLiveEntity("MainCam")))
        if (CModelCamera* c = cam->GetCamera()) {
            eye = c->position;
            // The camera's forward axis is +Z in its own space, turned here into world space by
            // its angles.
            V3DRotateEuler(&dir, V3D(0, 0, 1), c->angles);
            dir = dir.Normalized();
            haveCamera = true;
        }
    PostEffectVars& pv = GetPostEffectVars();
    bool computed = false;
    if (v.SceneDOFMode == 3) {
        const float eyeArray[3] = {eye.x, eye.y, eye.z}, dirArray[3] = {dir.x, dir.y, dir.z};
        // Without the main camera there is no eye or direction to measure from, so Linked is not
        // called at all.
        computed = haveCamera && Linked(e->GetModelHandle(), eyeArray, dirArray);
        if (!computed && !missingLogged) {
            // The values of the last good frame stay.
            DebugPrintf("Effects CEffectSceneDOF::UpdateFrame - %s missing, values kept (%s)\n",
                        haveCamera ? "DF_DOF nodes" : "MainCam", entity);
            // Logged once per Begin, not on every frame the data is missing.
            missingLogged = true;
        }
    } else if (v.SceneDOFMode == 1) {
        computed = true;
        // Linear ramps between the init and end settings: near offsets of 100 and 200 at phase
        // 0.25 give 125. The strength ramp is scaled by SceneDOFMult too, but has no low cut-off
        // as in Linked.
        pv.RT_DOFNearDist = v.SceneDOFInitNear + phase * (v.SceneDOFEndNear - v.SceneDOFInitNear);
        pv.RT_DOFFarDist = v.SceneDOFInitFar + phase * (v.SceneDOFEndFar - v.SceneDOFInitFar);
        pv.RT_DOFValue = (v.SceneDOFInitValue + phase * (v.SceneDOFEndValue - v.SceneDOFInitValue)) * v.SceneDOFMult;
        if (v.SceneDOFLog >= 3)
            DebugPrintf("Frame:%d Phase:%.02f\n", frame, double(phase));
    }
    // The strength printed here does not yet include this frame's SceneDOFMult2 factor, which is
    // applied last.
    if (v.SceneDOFLog != 0) {
        DebugPrintf("Value:%.02f Near:%.02f Far:%.02f\n", double(pv.RT_DOFValue), double(pv.RT_DOFNearDist),
                    double(pv.RT_DOFFarDist));
        if (v.SceneDOFLog >= 2)
            DebugPrintf(" PosCam:(%.02f,%.02f,%.02f) DirCam:(%.02f,%.02f,%.02f)\n", double(eye.x), double(eye.y),
                        double(eye.z), double(dir.x), double(dir.y), double(dir.z));
    }
    if (v.SceneDOFMult2Time > 0) {
        // The first frame only records the starting multiplier and counts no time. Going from 1 to
        // 0 over 2 seconds, the multiplier is 0.75 once 0.5 seconds have been added.
        if (g_blendTime == -1 || g_blendStart == -1) {
            g_blendTime = 0;
            g_blendStart = v.SceneDOFMult2;
        } else {
            g_blendTime += dt;
        }
        v.SceneDOFMult2 = g_blendStart + Clamp01(g_blendTime / v.SceneDOFMult2Time) * (v.SceneDOFMult2End - g_blendStart);
        // Clearing SceneDOFMult2Time ends the blend; left above zero, it would start another one
        // on the next update. The multiplier then stays at its end value.
        if (g_blendTime >= v.SceneDOFMult2Time) {
            g_blendTime = g_blendStart = -1;
            v.SceneDOFMult2 = v.SceneDOFMult2End;
            v.SceneDOFMult2Time = 0;
        }
    }
    // Only a value computed this frame is scaled: one kept (mode 2, or mode 3
    // without its nodes) would compound frame after frame.
    if (computed)
        pv.RT_DOFValue *= v.SceneDOFMult2;
    return true;
}

} // namespace Effects
