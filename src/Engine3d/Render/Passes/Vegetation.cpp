#include "Engine3d/Render/Passes/Vegetation.h"

#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/SceneHelpers.h"
#include "Engine3d/Engine/Wind.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/ShaderProgram.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

RT::CVegetation* g_effect = nullptr;

enum {
    H_TIME,
    H_RIGHT,
    H_UP,
    H_LOOK,
    H_IMPULSE,
    H_FACTOR,
    H_GRASS1,
    H_GRASS2,
    H_GRASS3,
    H_CHARPOS,
    H_CHARDIR,
};

// Vegetation setting vars the scene does not declare.
struct VegetationPassVars {
    float R_GrassBend = 0.75f;
    float R_GrassFacing = 0.95f;
};
VegetationPassVars g_vars;
VegetationPassVars g_varDefaults;
cFGvar GrassBendGvar("R_GrassBend", &g_vars.R_GrassBend, &g_varDefaults.R_GrassBend, 0, "Grass Bend (0/1)");
cFGvar GrassFacingGvar("R_GrassFacing", &g_vars.R_GrassFacing, &g_varDefaults.R_GrassFacing, 0, "Grass Facing (0/1)");

Render::CMatParam* Param(const CMaterial* m, const char* name) {
    return m && m->shaderData ? m->shaderData->FindParam(name) : nullptr;
}

float ParamFloat(const CMaterial* m, const char* name, int i = 0) {
    Render::CMatParam* p = Param(m, name);
    if (!p || !p->GetData() || p->GetSize() < int(sizeof(float)) * (i + 1))
        return 0.0f;
    return static_cast<const float*>(p->GetData())[i];
}

int ParamInt(const CMaterial* m, const char* name) {
    Render::CMatParam* p = Param(m, name);
    if (!p || !p->GetData())
        return 0;
    if (p->GetType() == Render::MATPARAM_BOOL)
        return *static_cast<const uint8_t*>(p->GetData());
    if (p->GetType() == Render::MATPARAM_FLOAT)
        return int(*static_cast<const float*>(p->GetData()));
    return *static_cast<const int32_t*>(p->GetData());
}

const CWindPreset* MaterialPreset(const CMaterial* m) {
    return g_effect ? g_effect->GetWindPreset(ParamInt(m, "WindPreset")) : nullptr;
}

void Set(const CShaderConstant* const* handles, int which, float x, float y, float z, float w) {
    if (!handles || !handles[which])
        return;
    const float v[4] = {x, y, z, w};
    SetShaderConstantVector(*handles[which], v);
}

V3D Row(const M4D& m, int r) {
    return V3D(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]);
}

// Into the drawn object's space by the inverse rotation of M.
V3D IntoModel(const M4D& m, const V3D& v) {
    M4D inv;
    if (!M4DInverseAffine(&inv, m))
        return v;
    V3D out;
    M4DTransformVector(&out, v, inv);
    return out;
}

// M for the object drawn now: identity for a skinned part.
bool DrawnObjectMatrix(M4D* out) {
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    if (!record || !record->model)
        return false;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    if (part && part->skinned)
        out->SetIdentity();
    else
        *out = record->world;
    return true;
}

} // namespace

namespace RT {

CVegetation* GetVegetationEffect() {
    return g_effect;
}

void SetVegetationEffect(CVegetation* effect) {
    g_effect = effect;
}

CVegetation::CVegetation() {
    LoadWindPresets("bmp/WindPresets.ini");
}

CVegetation::~CVegetation() {
    FreeWindPresets();
    if (g_effect == this)
        g_effect = nullptr;
}

bool VegetationOn() {
    return GetSceneSettingVars().RT_Vegetation != 0;
}

bool CVegetation::Create() {
    g_effect = this;
    return true;
}

bool CVegetation::Release() {
    if (g_effect == this)
        g_effect = nullptr;
    return true;
}

bool CVegetation::IsActive() {
    if (!VegetationOn() || GetRenderFrameVars().RT == 0)
        return false;
    return LogName();
}

void CVegetation::FreeWindPresets() {
    for (CWindPreset*& p : presets) {
        delete p;
        p = nullptr;
    }
}

bool CVegetation::LoadWindPresets(const char* fileName, bool fromDataFiles) {
    FreeWindPresets();
    CIniFile ini;
    if (ini.Load(fileName, nullptr, fromDataFiles) != 0)
        return true;
    int used = 0;
    bool dropped = false;
    char section[256];
    for (int line = 0; line < ini.GetEntryCount(); ++line) {
        if (!ini.GetSectionName(line, section, int(sizeof(section))) || std::strncmp(section, "Preset", 6) != 0)
            continue;
        if (used == kWindPresetSlots) {
            if (!dropped)
                DebugPrintf("WARNING : %s: only %d wind presets are kept; '%s' and later are left out\n", fileName,
                            kWindPresetSlots, section);
            dropped = true;
            continue;
        }
        CWindPreset* p = new CWindPreset();
        ini.GetStringCopy(section, "Name", p->Name, int(sizeof(p->Name)), "");
        p->WindDirection = ini.GetFloat(section, "WindDirection", 0.0f);
        p->WindWave = ini.GetFloat(section, "WindWave", 0.0f);
        p->WindOscilation = ini.GetFloat(section, "WindOscilation", 0.0f);
        p->WindQuickMove = ini.GetFloat(section, "WindQuickMove", 0.0f);
        p->CharMov = ini.GetBool(section, "CharMov", false) ? 1 : 0;
        presets[used++] = p;
    }
    return true;
}

int CVegetation::GetWindPresetIndex(const char* name) const {
    for (int i = 0; name && i < kWindPresetSlots; ++i)
        if (presets[i] && std::strcmp(presets[i]->Name, name) == 0)
            return i;
    return 0;
}

const CWindPreset* CVegetation::GetWindPreset(int index) const {
    return presets[std::min(std::max(index, 0), kWindPresetSlots - 1)];
}

void CVegetation::UpdateWind(float dt) {
    if (GetSceneSettingVars().VegetationNoWind == 0) {
        wind = V3D(0.0f, 0.0f, 0.0f);
        windTime = 0.0f;
        return;
    }
    wind = GetWind().vector;
    windTime += (wind.Length() + 0.5f) * dt;
}

} // namespace RT

bool UsesCharMovement(const CMaterial* material) {
    const SceneSettingVars& s = GetSceneSettingVars();
    if (!material || s.RT_VegetationCharMov == 0)
        return false;
    const V3D ch(s.VegetationCharPos[0], s.VegetationCharPos[1], s.VegetationCharPos[2]);
    V3D centre;
    float radius = 0.0f;
    const sModelRenderRecord* record = g_pCurrentModelRecord;
    const sMeshPieceDraw* part = g_pCurrentMeshNode;
    if (record && record->model) {
        const CModelo* mo = static_cast<const CModelo*>(record->model);
        M4DTransformPoint(&centre, mo->boundCentre, record->world);
        radius = mo->boundRadius;
    } else if (part) {
        M4DTransformPoint(&centre, (part->boxMin + part->boxMax) * 0.5f, part->nodeMatrix);
        radius = (part->boxMax - part->boxMin).Length() * 0.5f;
    } else {
        return false;
    }
    if ((ch - centre).Length() > radius + 200.0f)
        return false;
    const CWindPreset* p = MaterialPreset(material);
    return p && p->CharMov != 0;
}

void SetVegetationConstants(CShaderProgram* program, const CShaderConstant* const* handles,
                            const CMaterial* material) {
    if (!program || !handles || !material)
        return;
    const RT::CVegetation* v = g_effect;
    const float windTime = v ? v->windTime : 0.0f;
    const V3D wind = v ? v->wind : V3D(0.0f, 0.0f, 0.0f);
    Set(handles, H_TIME, windTime, 0, 0, 0);

    const bool grass = material->shaderType == SHADER_TYPE_GRASS;
    const bool tree = material->shaderType == SHADER_TYPE_TREE;
    const bool leaf = material->shaderType == SHADER_TYPE_LEAF;
    const M4D& cam = GetCameraMatrix();
    const V3D right = Row(cam, 0), look = Row(cam, 2);
    V3D up = Row(cam, 1);
    if (grass && ParamInt(material, "GrassBend")) {
        const float h = std::min(std::max(-look.y, 0.0f), 1.0f - g_vars.R_GrassBend);
        up = (look * h - up * (1.0f - h)).Normalized();
    }
    Set(handles, H_RIGHT, right.x, right.y, right.z, 0);
    Set(handles, H_UP, up.x, up.y, up.z, 0);
    Set(handles, H_LOOK, look.x, look.y, look.z, 0);

    M4D m;
    const bool model = DrawnObjectMatrix(&m);
    V3D impulse = wind;
    if (model) {
        const V3D t = m.GetTranslation();
        const float n = (t.x + t.z) * 5.0f + GetWind().time * 1000.0f;
        const float gust = (std::cos(n / 1700.0f) * std::cos(n / 1550.0f) * std::cos(n / 550.0f) + 1.0f) * 0.5f * 0.75f +
                           0.25f;
        impulse = IntoModel(m, wind) * gust;
    }
    Set(handles, H_IMPULSE, impulse.x, impulse.y, impulse.z, GetWind().vector.Length());

    const CWindPreset* p = MaterialPreset(material);
    if (p)
        Set(handles, H_FACTOR, p->WindDirection, p->WindWave, p->WindOscilation, p->WindQuickMove);
    else
        Set(handles, H_FACTOR, 0, 0, 0, 0);

    if (grass) {
        Set(handles, H_GRASS1, ParamFloat(material, "GrassSize", 0), ParamFloat(material, "GrassSize", 1),
            ParamInt(material, "GrassInvert") ? 1.0f : 0.0f,
            ParamInt(material, "GrassFacing") ? g_vars.R_GrassFacing : 0.0f);
        Set(handles, H_GRASS2, ParamFloat(material, "GrassYOffset"), ParamFloat(material, "GrassSizeVariance"), 0,
            float(ParamInt(material, "GrassFrames")));
        const float distance = ParamFloat(material, "GrassDistance");
        Set(handles, H_GRASS3, distance * 2.0f / 3.0f, distance / 3.0f, ParamInt(material, "GrassBend") ? 1.0f : 0.0f,
            0);
    } else if (leaf) {
        Set(handles, H_GRASS1, ParamFloat(material, "LeafSize", 0), ParamFloat(material, "LeafSize", 1),
            ParamFloat(material, "LeafSizeVariance"), float(ParamInt(material, "LeafFrames")));
        Set(handles, H_GRASS2, ParamInt(material, "LeafBillboard") ? 1.0f : 0.0f, 0, 0, 0);
    }

    if ((grass || tree) && UsesCharMovement(material)) {
        const SceneSettingVars& s = GetSceneSettingVars();
        V3D pos(s.VegetationCharPos[0], s.VegetationCharPos[1], s.VegetationCharPos[2]);
        V3D dir(s.VegetationCharDir[0], s.VegetationCharDir[1], s.VegetationCharDir[2]);
        if (model) {
            M4D inv;
            if (M4DInverseAffine(&inv, m)) {
                V3D local;
                M4DTransformPoint(&local, pos, inv);
                pos = local;
            }
            dir = IntoModel(m, dir);
        }
        Set(handles, H_CHARPOS, pos.x, pos.y, pos.z, s.VegetationCharPos[3]);
        Set(handles, H_CHARDIR, dir.x, dir.y, dir.z, 0);
    }
}
