// The depth of field of a scripted scene: every frame the three values the
// depth-of-field pass reads ("RT_DOFNearDist", "RT_DOFFarDist",
// "RT_DOFValue") come from the scene model's dummy nodes measured along
// "MainCam"'s view (mode 3), or from the SceneDOF settings interpolated over
// a range of the scene entity's animation frames (mode 1); mode 2 sets
// nothing, mode 0 ends the effect. A timed blend of "SceneDOFMult2" is shared
// by every instance. Ending switches the pass off.
#pragma once

#include "Fx/Engine/EffectBase.h"
#include "Global/Math/Vector.h"

class CModeloHandle;

namespace Effects {

enum SceneDOFEffectType {
    EFFECT_SCENEDOF = 32,
};

struct SceneDOFVars {
    int SceneDOFLog = 0;
    float SceneDOFMult = 1.0f;
    float SceneDOFMult2 = 1.0f;
    float SceneDOFMult2End = 0;
    float SceneDOFMult2Time = 0;
    int SceneDOFMode = 3;
    int SceneDOFInitFrame = 0;
    int SceneDOFEndFrame = 0;
    float SceneDOFInitNear = 0;
    float SceneDOFEndNear = 0;
    float SceneDOFInitFar = 0;
    float SceneDOFEndFar = 0;
    float SceneDOFInitValue = 0;
    float SceneDOFEndValue = 0;
};
SceneDOFVars& GetSceneDOFVars();
// The shared blend of SceneDOFMult2: time and start value, -1 while none runs.
void GetSceneDOFBlend(float* time, float* start);
void ResetSceneDOFBlend();
// The interpolation phase of a frame over [init, end]; equal frames give 0
// before the frame and 1 from it.
float SceneDOFPhase(int frame, int init, int end);
// The depth of a close or far node along the view, 0 when it lies behind the
// eye or within 5 units of the master node (the rig leaves it unused).
float SceneDOFNodeDepth(const V3D& eye, const V3D& view, const V3D& node, const V3D& master);

class CEffectSceneDOF : public CEffectBase {
public:
    enum { kEntityNameMax = 127 };

    int GetType() const override { return EFFECT_SCENEDOF; }
    const char* GetTypeName() const override { return "EFFECT_SCENEDOF"; }
    bool Init() override;
    bool Begin(const char* params) override;
    bool UpdateFrame(float dt) override;
    bool End() override;
    void Release() override {}

    const char* GetEntityName() const { return entity; }
    int GetMasterNode() const { return master; }
    int GetCloseNode() const { return close; }
    int GetFarNode() const { return far; }

private:
    // Mode 3: false (values kept) without "MainCam" or the nodes.
    bool Linked(CModeloHandle* model, const float eye[3], const float view[3]);

    char entity[kEntityNameMax + 1] = "";
    int master = -1, close = -1, far = -1;
    bool missingLogged = false;
};

} // namespace Effects
