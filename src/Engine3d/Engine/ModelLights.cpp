// The handle's light and camera-node access on a loaded model.
//
// Each placed model has its own copy of every light of its scene in the light
// node's entry; these operations switch and colour only that copy. Light
// numbers count the scene's light nodes in node-list order and are checked:
// scripts pass them in.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/RenderMath.h"
#include "Main/Debug/DebugOutput.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

float Clamp01(float v) {
    return v <= 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v);
}

float ClampDistance(float v) {
    return v <= 0.0f ? 0.0f : (v >= FLT_MAX ? FLT_MAX : v);
}

} // namespace

int CModeloHandle::RealLightCount() const {
    if (!m_model || !m_model->hasLights || !m_model->scene)
        return 0;
    int count = 0;
    for (CNodo3D* n = m_model->scene->first; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_LUZ)
            ++count;
    return count;
}

CLuz* CModeloHandle::LightCopy(int n, const char* op) const {
    if (!m_model)
        return nullptr;
    int i = 0;
    if (n >= 0 && m_model->scene)
        for (CNodo3D* node = m_model->scene->first; node; node = node->next) {
            if (node->GetObjectType() != OBJ3D_LUZ)
                continue;
            if (i++ != n)
                continue;
            CNodoR* e = m_model->GetEntry(node->nodeIndex);
            IObjeto3D* o = e ? e->objectCopy : nullptr;
            return o && o->typeCode == OBJ3D_LUZ ? static_cast<CLuz*>(o) : nullptr;
        }
    DebugPrintf("ERROR: %s: light %d out of range in model '%s'\n", op, n, m_model->name.c_str());
    return nullptr;
}

CLuz* CModeloHandle::GetLightCopy(int n) const {
    return LightCopy(n, "GetLight");
}

bool CModeloHandle::GetLightName(int n, char* buffer, int size) const {
    CLuz* l = LightCopy(n, "GetLightName");
    if (!l || !buffer || size <= 0)
        return false;
    std::snprintf(buffer, size_t(size), "%s", l->node && l->node->GetName() ? l->node->GetName() : "");
    return true;
}

void CModeloHandle::SetLightKind(int n, int kind) {
    CLuz* l = LightCopy(n, "SetLightKind");
    if (!l)
        return;
    l->boxLight = 0;
    switch (kind) {
    case 0:
        l->kind = CLuz::KIND_OMNI;
        break;
    case 1:
        l->kind = CLuz::KIND_SPOT;
        break;
    case 2:
        l->kind = CLuz::KIND_OMNI;
        l->boxLight = 1;
        break;
    case 3:
        l->sky = 1;
        l->kind = CLuz::KIND_SPOT;
        break;
    default:
        break;
    }
}

V3D CModeloHandle::GetLightBoxSize(int n) const {
    CLuz* l = LightCopy(n, "GetLightBoxSize");
    return l ? l->boxSize : V3D();
}

void CModeloHandle::SetLightBoxSize(int n, const V3D& size) {
    CLuz* l = LightCopy(n, "SetLightBoxSize");
    if (!l)
        return;
    l->boxSize = size;
    if (l->boxLight)
        l->range = 0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
}

bool CModeloHandle::GetLightProjection(int n, int* id) const {
    CLuz* l = LightCopy(n, "GetLightProjection");
    if (!l)
        return false;
    if (id)
        *id = l->projectionId;
    return l->useProjection != 0;
}

void CModeloHandle::SetLightProjection(int n, bool use, int id) {
    CLuz* l = LightCopy(n, "SetLightProjection");
    if (!l)
        return;
    l->useProjection = use ? 1 : 0;
    l->projectionId = id > 1 ? (id > 100 ? 100 : id) : 1;
}

#define LIGHT_FLOAT(Name, field, clamp)                                                                                \
    void CModeloHandle::SetLight##Name(int n, float v) {                                                               \
        if (CLuz* l = LightCopy(n, "SetLight" #Name))                                                                  \
            l->field = clamp(v);                                                                                       \
    }                                                                                                                  \
    float CModeloHandle::GetLight##Name(int n) const {                                                                 \
        CLuz* l = LightCopy(n, "GetLight" #Name);                                                                      \
        return l ? l->field : 0.0f;                                                                                    \
    }

LIGHT_FLOAT(AttStart, attStart, Clamp01)
LIGHT_FLOAT(DotAtt, dotAtt, Clamp01)
LIGHT_FLOAT(AmbientDotAtt, ambientDotAtt, Clamp01)
LIGHT_FLOAT(AttDist, lightAttDist, ClampDistance)
LIGHT_FLOAT(ShadowAttDist, shadowAttDist, ClampDistance)
LIGHT_FLOAT(ShadowMapBias, shadowMapBias, ClampDistance)

#undef LIGHT_FLOAT

bool CModeloHandle::CopyLight(int from, int to) {
    CLuz* a = LightCopy(from, "CopyLight");
    CLuz* b = LightCopy(to, "CopyLight");
    if (!a || !b)
        return false;
    b->SetEnabled(0x1, (a->enableBits & 0x1) != 0);
    b->spareByte3 = a->spareByte3;
    b->byte1 = a->byte1;
    b->handleByte = a->handleByte;
    b->spareByte4 = a->spareByte4;
    b->castsShadow = a->castsShadow;
    b->localPosition = a->localPosition;
    b->localDirection = a->localDirection;
    b->colour = a->colour;
    b->attenuationStart = a->attenuationStart;
    b->range = a->range;
    b->hotspot = a->hotspot;
    b->falloff = a->falloff;
    b->multiplier = a->multiplier;
    b->radiusCoef = a->radiusCoef;
    b->boxLight = a->boxLight;
    b->boxSize = a->boxSize;
    b->useProjection = a->useProjection;
    b->projectionId = a->projectionId;
    for (int i = 0; i < 4; ++i)
        b->renderValues[i] = a->renderValues[i];
    b->tint = a->tint;
    b->specularColour = a->specularColour;
    b->attStart = a->attStart;
    b->dotAtt = a->dotAtt;
    b->handleVector = a->handleVector;
    b->shadowOnlyFrustum = a->shadowOnlyFrustum;
    b->lightAttDist = a->lightAttDist;
    b->shadowAttDist = a->shadowAttDist;
    b->shadowMapBias = a->shadowMapBias;
    b->spareByte = a->spareByte;
    b->localLights = a->localLights;
    b->sky = a->sky;
    b->ortho = a->ortho;
    b->spareByte2 = a->spareByte2;
    b->multiSector = a->multiSector;
    b->environment = a->environment;
    b->fresnel = a->fresnel;
    b->volumetricMult = a->volumetricMult;
    return true;
}

bool CModeloHandle::GetNodeCameraPose(const char* name, V3D* position, V3D* angles, float* fov, bool keepAxes) {
    const int n = name ? FindNode(name) : -1;
    if (n < 0) {
        if (m_model)
            DebugPrintf("ERROR: GetNodeCameraPose: no node '%s' in model '%s'\n", name ? name : "",
                        m_model->name.c_str());
        return false;
    }
    float f = 1.5707964f;
    M4D m;
    m_model->GetNodeAnimMatrix(&m, n, true, 0, nullptr, &f, true);
    m_model->GetNodeMatrix(&m, n, nullptr, nullptr, false);
    if (fov)
        *fov = f;
    if (position)
        *position = m.GetTranslation();
    if (!keepAxes) {
        M4D turn, turned;
        M4DRotationX(&turn, 1.5707964f);
        M4DMultiply(turn, &turned, m);
        m = turned;
    }
    if (angles)
        MatrixToEuler(angles, m);
    return true;
}
