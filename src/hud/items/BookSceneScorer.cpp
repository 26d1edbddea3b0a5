// The book scene item's state keeping, preset and redraw requests.
#include "hud/items/BookSceneScorer.h"

#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Global/Math/Vector.h"
#include "hud/BookScene.h"
#include "hud/settings/TextSettings.h"

#include <cstdio>

uint8_t BookSceneActive = 0;

namespace {

cBookSceneScorer* g_current = nullptr;

const char* const kMask = "2D/Menu/dds/PiPMask.alpha.dds";

int ReadInt(const char* name) {
    cGvar* g = FindGvar(name);
    if (!g)
        return 0;
    if (g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    if (g->GetType() == GVAR_TYPE_BOOL)
        return static_cast<cBGvar*>(g)->GetValue() ? 1 : 0;
    return 0;
}

void WriteInt(const char* name, int value) {
    cGvar* g = FindGvar(name);
    if (!g)
        return;
    if (g->GetType() == GVAR_TYPE_INT)
        static_cast<cIGvar*>(g)->SetValue(value);
    else if (g->GetType() == GVAR_TYPE_BOOL)
        static_cast<cBGvar*>(g)->SetValue(value != 0);
}

} // namespace

cBookSceneScorer* CurrentBookScene() {
    return g_current;
}

int& RenderThisFrameAldricOnBook() {
    return GetTextSettings().RenderThisFrameAldricOnBook;
}

void EnsureSceneInBookPreset() {
    CEnviromentManager* m = GetEnvironmentPresetManager();
    if (!m || m->HasPreset("SceneInBook"))
        return;
    CEnviromentPreset* p = m->CreatePreset("SceneInBook", false);
    if (!p)
        return;
    const struct {
        const char* name;
        float value;
    } floats[] = {{"RT_HDRBrightPassThreshold", 1}, {"RT_HDRBrightPassOffset", 3}, {"RT_DOFValue", 0.4f},
                  {"RT_DOFNearDist", 390},          {"RT_DOFNearRange", 210},      {"RT_DOFFarDist", 900},
                  {"RT_DOFFarRange", 600},          {"RT_VFogValue", 0.7f},        {"RT_VFogDistance", 80},
                  {"RT_VFogRange", 3350},           {"RT_VFogHorizon", -18750},    {"RT_VFogOffset", 1},
                  {"RT_GodRaysValue", 1},           {"RT_HDRLevelsContrast", 1},   {"R_SkyLightMult", 1}};
    for (const auto& f : floats)
        if (!p->ModifyProperty(f.name, f.value))
            p->AddProperty(f.name, EP_FLOAT, f.value);
    const V4D horizon(0.992157f, 0.815686f, 0.670588f, 0.0f), fog(0.337255f, 0.470588f, 1.0f, 0.3f);
    if (!p->ModifyProperty("RT_VFogHorizonColor", horizon))
        p->AddProperty("RT_VFogHorizonColor", EP_COLOR, horizon);
    if (!p->ModifyProperty("RT_VFogColor", fog))
        p->AddProperty("RT_VFogColor", EP_COLOR, fog);
}

cBookSceneScorer::cBookSceneScorer() {
    g_current = this;
    BookSceneActive = 1;
    EnterSceneState();
    AcquireMask();
    ReadSettings(lastSettings);
    GetTextSettings().RenderThisFrameAldricOnBook = 1;
}

cBookSceneScorer::~cBookSceneScorer() {
    if (g_current == this)
        g_current = nullptr;
    BookSceneActive = 0;
    ReleaseMask();
    LeaveSceneState();
}

void cBookSceneScorer::AcquireMask() {
    // A missing mask leaves the slot empty: the composite then draws nothing.
    CreateTextureObject(kMask, nullptr, 0, 288);
    mask = AcquireTexture(kMask, nullptr);
    maskDevice = mask ? CTextura::GetDeviceTexture(mask) : nullptr;
}

void cBookSceneScorer::ReleaseMask() {
    if (!mask)
        return;
    while (CTextura::Release(mask) > 0) {
    }
    DeleteTexture(mask);
    mask = nullptr;
    maskDevice = nullptr;
}

void cBookSceneScorer::InvalidateDeviceObjects() {
    ReleaseMask();
}

void cBookSceneScorer::RestoreDeviceObjects() {
    if (!mask)
        AcquireMask();
}

void BookScene_InvalidateDeviceObjects() {
    if (g_current)
        g_current->InvalidateDeviceObjects();
}

void BookScene_RestoreDeviceObjects() {
    if (g_current)
        g_current->RestoreDeviceObjects();
}

bool cBookSceneScorer::Composite() {
    CRenderStateCache* c = g_pRenderStateCache;
    CRenderTarget* picture = g_pRenderFrame ? g_pRenderFrame->GetTarget(23) : nullptr;
    CShaderProgram* program = g_pRenderFrame ? g_pRenderFrame->GetProgram(14) : nullptr;
    if (!c || !maskDevice || !picture || !picture->GetTexture() || !program)
        return false;
    EndVertexBatch();
    c->SetTexture(0, maskDevice);
    c->SetTexture(1, picture->GetTexture());
    for (int stage = 0; stage < 2; ++stage) {
        c->SetSamplerAddressUV(stage, 3, 3);
        c->SetSamplerFilter(stage, 2, 0, 1);
    }
    c->SetZEnable(false);
    c->SetAlphaBlendEnable(true);
    c->SetBlendFunc(4, 5); // engine codes: source alpha, inverse source alpha
    c->SetShaderProgram(program, true, true);
    float r[4];
    ScreenRect(r);
    g_pRenderFrame->DrawScreenQuad(r[0], r[1], r[2], r[3], 0, 0, 1, 1, false, 0xFFFFFFu);
    static bool s_logged = false;
    if (!s_logged) {
        s_logged = true;
        DebugPrintf("BookScene: the picture composited through its mask\n");
    }
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
    c->SetTexture(1, nullptr);
    return true;
}

void cBookSceneScorer::EnterSceneState() {
    savedRenderSky = ReadInt("RenderSky");
    WriteInt("RenderSky", 0);
    savedNoWind = ReadInt("VegetationNoWind");
    WriteInt("VegetationNoWind", 0);
    CEnviromentManager* m = GetEnvironmentPresetManager();
    std::snprintf(savedPreset, sizeof(savedPreset), "%s", m ? m->forcedName : "");
    EnsureSceneInBookPreset();
    if (m)
        m->SetPreset("SceneInBook", 0);
    WriteInt("ps_update", 0);
    WriteInt("ps_render", 0);
    stateSaved = true;
}

void cBookSceneScorer::LeaveSceneState() {
    if (stateSaved) {
        WriteInt("RenderSky", savedRenderSky);
        WriteInt("VegetationNoWind", savedNoWind);
        if (CEnviromentManager* m = GetEnvironmentPresetManager())
            m->SetPreset(savedPreset, 0);
        stateSaved = false;
    }
    WriteInt("ps_update", 1);
    WriteInt("ps_render", 1);
}

void cBookSceneScorer::ReadSettings(int out[4]) const {
    out[0] = ReadInt("R_ShadowMaps") ? ReadInt("R_ShadowMapsSize") : 0;
    out[1] = ReadInt("RP_Antialias");
    out[2] = ReadInt("R_Anisotropy");
    out[3] = ReadInt("RT_AmbientOcclusion");
}

void cBookSceneScorer::ScreenRect(float r[4]) const {
    r[0] = x / 640.0f;
    r[1] = y / 480.0f;
    r[2] = x / 640.0f + w / 640.0f;
    r[3] = y / 480.0f + h / 480.0f;
}

void cBookSceneScorer::Render(int) {
    Composite();
    int now[4];
    ReadSettings(now);
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        changed = changed || now[i] != lastSettings[i];
        lastSettings[i] = now[i];
    }
    GetTextSettings().RenderThisFrameAldricOnBook = changed ? 1 : 0;
}
