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

// Limits a factor to 0..1: -0.2 gives 0 and 1.7 gives 1. The setters built with LIGHT_FLOAT apply
// it, so their getters need no check.
float Clamp01(float v) {
    return v <= 0.0f ? 0.0f : (v >= 1.0f ? 1.0f : v);
}

// Negative distances become 0 and infinity becomes FLT_MAX, so later arithmetic starts from a
// finite number.
float ClampDistance(float v) {
    return v <= 0.0f ? 0.0f : (v >= FLT_MAX ? FLT_MAX : v);
}

} // namespace

// Counts light nodes of the scene, not copies in the entries, in the same walk that LightCopy
// numbers them by. Valid light numbers are therefore 0 to this count minus 1.
int CModeloHandle::RealLightCount() const {
    if (!m_model || !m_model->hasLights || !m_model->scene)
        return 0;
    int count = 0;
    for (CNodo3D* n = m_model->scene->first; n; n = n->next)
        if (n->GetObjectType() == OBJ3D_LUZ)
            ++count;
    return count;
}

// Every light operation here that takes a light number gets its light through this lookup. It
// walks the scene's node list to the n-th light node, then crosses to this model's own copy by
// node index. The result is null for no model, a bad number or a missing copy, so callers must
// test it; op is the caller's name for the error text.
CLuz* CModeloHandle::LightCopy(int n, const char* op) const {
    if (!m_model)
        return nullptr;
    int i = 0;
    if (n >= 0 && m_model->scene)
        for (CNodo3D* node = m_model->scene->first; node; node = node->next) {
            if (node->GetObjectType() != OBJ3D_LUZ)
                continue;
            // The number is compared before it is raised. With nodes mesh, light, mesh, light and
            // n = 1, the first light compares 0 and is passed over, the second compares 1 and is
            // taken.
            if (i++ != n)
                continue;
            CNodoR* e = m_model->GetEntry(node->nodeIndex);
            IObjeto3D* o = e ? e->objectCopy : nullptr;
            // static_cast checks nothing itself, so the type code has to confirm that the copy
            // really is a light. A missing or different object gives null without a message.
            return o && o->typeCode == OBJ3D_LUZ ? static_cast<CLuz*>(o) : nullptr;
        }
    // Reached for a negative number, a model without a scene and a number past the last light. The
    // case of no model has left earlier, because the message needs the model's name.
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
    // snprintf cuts a long name to the buffer and still terminates it. A light without a node or
    // name yields an empty string and counts as success.
    std::snprintf(buffer, size_t(size), "%s", l->node && l->node->GetName() ? l->node->GetName() : "");
    return true;
}

// Maps the script's kind number to the light's fields. Kinds 2 and 3 are not kinds of their own in
// CLuz: 2 is an omni light with the box flag, 3 a spot light with the sky flag.
void CModeloHandle::SetLightKind(int n, int kind) {
    CLuz* l = LightCopy(n, "SetLightKind");
    if (!l)
        return;
    // Cleared ahead of the switch so that a light leaving box mode loses the flag whichever kind
    // follows; case 2 sets it again.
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
    // A box light's range is half the box diagonal, which reaches from the centre to a corner. A
    // size of (2, 4, 4) has a diagonal of 6 and gives range 3. Other lights just store the size
    // and keep their range.
    if (l->boxLight)
        l->range = 0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
}

void CModeloHandle::SetLightDirection(int n, const V3D& direction) {
    if (CLuz* l = LightCopy(n, "SetLightDirection"))
        l->localDirection = direction;
}

V3D CModeloHandle::GetLightDirection(int n) const {
    CLuz* l = LightCopy(n, "GetLightDirection");
    return l ? l->localDirection : V3D();
}

// False means either no such light or projection switched off. The id tells them apart no further:
// it is written whenever the light exists, even with projection off.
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
    // The id is kept within 1..100 and stored even when use is false: 0 becomes 1, 250 becomes
    // 100.
    l->projectionId = id > 1 ? (id > 100 ? 100 : id) : 1;
}

// Builds a setter and getter pair for one float field. The clamp runs on writing, so the getter
// returns the stored value as it is, or 0 without a light. #Name puts the public method name into
// LightCopy's error message.
#define LIGHT_FLOAT(Name, field, clamp)                                                                                \
    void CModeloHandle::SetLight##Name(int n, float v) {                                                               \
        if (CLuz* l = LightCopy(n, "SetLight" #Name))                                                                  \
            l->field = clamp(v);                                                                                       \
    }                                                                                                                  \
    float CModeloHandle::GetLight##Name(int n) const {                                                                 \
        CLuz* l = LightCopy(n, "GetLight" #Name);                                                                      \
        return l ? l->field : 0.0f;                                                                                    \
    }

// The first three are factors held to 0..1; the distances and the bias may be any finite value
// from 0 up.
LIGHT_FLOAT(AttStart, attStart, Clamp01)
LIGHT_FLOAT(DotAtt, dotAtt, Clamp01)
LIGHT_FLOAT(AmbientDotAtt, ambientDotAtt, Clamp01)
LIGHT_FLOAT(AttDist, lightAttDist, ClampDistance)
LIGHT_FLOAT(ShadowAttDist, shadowAttDist, ClampDistance)
LIGHT_FLOAT(ShadowMapBias, shadowMapBias, ClampDistance)

#undef LIGHT_FLOAT

bool CModeloHandle::CopyLight(int from, int to) {
    // Both lights are looked up before either is tested, so two bad numbers produce two messages.
    // Nothing is written unless both exist, which rules out a half-copied light.
    CLuz* a = LightCopy(from, "CopyLight");
    CLuz* b = LightCopy(to, "CopyLight");
    if (!a || !b)
        return false;
    // Enable bit 0x1 alone is carried over, by way of SetEnabled; the target keeps its other
    // enable bits.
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
    // These four values are the two pairs that the RenderPairA and RenderPairB methods expose, so
    // both pairs travel together.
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

// Finds the node by name, obtains its matrix and field of view, and splits the matrix into
// position and angles. Each output pointer may be null. On failure the method returns false before
// writing any of them.
bool CModeloHandle::GetNodeCameraPose(const char* name, V3D* position, V3D* angles, float* fov, bool keepAxes) {
    const int n = name ? FindNode(name) : -1;
    if (n < 0) {
        // The message needs the model's name, so a handle without a loaded model fails silently.
        if (m_model)
            DebugPrintf("ERROR: GetNodeCameraPose: no node '%s' in model '%s'\n", name ? name : "",
                        m_model->name.c_str());
        return false;
    }
    // A right angle in radians is the default field of view. It is what the caller receives when
    // no animated camera supplies one, as on the path without a loaded model.
    float f = 1.5707964f;
    M4D m;
    if (m_model) {
        // The first call is given f and can replace the default field of view. Position and angles
        // are taken from what m holds after the second call, so the order of the two matters.
        m_model->GetNodeAnimMatrix(&m, n, true, 0, nullptr, &f, true);
        m_model->GetNodeMatrix(&m, n, nullptr, nullptr, false);
    } else if (!GetNodeMatrix(&m, n, nullptr)) {
        // A model kept as its records only (no scene) has no animated camera.
        return false;
    }
    if (fov)
        *fov = f;
    // Read before the turn below, so keepAxes influences the angles and never the position.
    if (position)
        *position = m.GetTranslation();
    if (!keepAxes) {
        M4D turn, turned;
        // A quarter turn about X exchanges the roles of the Y and Z axes. The product goes to a
        // separate matrix because m is still an input of the multiplication.
        M4DRotationX(&turn, 1.5707964f);
        M4DMultiply(turn, &turned, m);
        m = turned;
    }
    if (angles)
        MatrixToEuler(angles, m);
    return true;
}

namespace {

// A null colour reads as black with zero intensity, which is how the getters answer for a missing
// light without a branch of their own. Either output may be null. Bytes map to 0..1, so 51 reads
// as 0.2; the fourth byte is not reported.
void ReadColour(const sColorIntensity* c, float rgb[3], float* intensity) {
    for (int i = 0; rgb && i < 3; ++i)
        rgb[i] = c ? float(c->rgba[i]) / 255.0f : 0.0f;
    if (intensity)
        *intensity = c ? c->intensity : 0.0f;
}

void WriteColour(sColorIntensity* c, const float rgb[3], float intensity) {
    for (int i = 0; rgb && i < 3; ++i) {
        const float v = rgb[i] < 0.0f ? 0.0f : (rgb[i] > 1.0f ? 1.0f : rgb[i]);
        c->rgba[i] = uint8_t(std::lround(v * 255.0f));
    }
    c->intensity = intensity;
}

// Holds sample counts to 1..100: 0 and -5 give 1, 250 gives 100.
int ClampCount(int v) {
    return v > 1 ? (v > 100 ? 100 : v) : 1;
}

} // namespace

// Builds the pair for one colour field. Without a light the getter still fills its outputs, with
// zeros, while the setter changes nothing.
#define LIGHT_COLOUR(Name, field)                                                                                      \
    void CModeloHandle::GetLight##Name(int n, float rgb[3], float* intensity) const {                                  \
        CLuz* l = LightCopy(n, "GetLight" #Name);                                                                      \
        ReadColour(l ? &l->field : nullptr, rgb, intensity);                                                           \
    }                                                                                                                  \
    void CModeloHandle::SetLight##Name(int n, const float rgb[3], float intensity) {                                   \
        if (CLuz* l = LightCopy(n, "SetLight" #Name))                                                                  \
            WriteColour(&l->field, rgb, intensity);                                                                    \
    }

LIGHT_COLOUR(Specular, specularColour)
LIGHT_COLOUR(FourthColor, fourthColour)
LIGHT_COLOUR(Ambient, ambientColour)
LIGHT_COLOUR(Fixed, fixedColour)

void CModeloHandle::GetLightColorEnd(int n, float rgb[3], float* intensity) const {
    CLuz* l = LightCopy(n, "GetLightColorEnd");
    ReadColour(l ? &l->colourEndSetting : nullptr, rgb, intensity);
}

void CModeloHandle::SetLightColorEnd(int n, const float rgb[3], float intensity) {
    if (CLuz* l = LightCopy(n, "SetLightColorEnd")) {
        WriteColour(&l->colourEndSetting, rgb, intensity);
        // Has to follow the write, since it acts on the setting just stored. The colours built
        // with LIGHT_COLOUR are plain stores and need no such step.
        l->ApplyColourEnd();
    }
}

// Groups are stored as 0..255, so -1 can only mean that there is no such light.
int CModeloHandle::GetLightStencilMask(int n) const {
    CLuz* l = LightCopy(n, "GetLightStencilMask");
    return l ? int(l->stencilGroup) : -1;
}

void CModeloHandle::SetLightStencilMask(int n, int v) {
    // A wrapped value could land on another group: out of range stays "other".
    if (CLuz* l = LightCopy(n, "SetLightStencilMask"))
        l->stencilGroup = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

#undef LIGHT_COLOUR

// The setter keeps the low eight bits, so 256 stores 0 and -1 stores 255. The getter's -1 for a
// missing light therefore cannot be confused with a stored value.
#define LIGHT_BYTE(Name, field)                                                                                        \
    int CModeloHandle::GetLight##Name(int n) const {                                                                   \
        CLuz* l = LightCopy(n, "GetLight" #Name);                                                                      \
        return l ? int(l->field) : -1;                                                                                 \
    }                                                                                                                  \
    void CModeloHandle::SetLight##Name(int n, int v) {                                                                 \
        if (CLuz* l = LightCopy(n, "SetLight" #Name))                                                                  \
            l->field = uint8_t(v);                                                                                     \
    }

LIGHT_BYTE(ByteA, byte1)
LIGHT_BYTE(ByteB, handleByte)
LIGHT_BYTE(ByteC, spareByte)
LIGHT_BYTE(ByteD, spareByte2)
LIGHT_BYTE(ByteE, spareByte4)
LIGHT_BYTE(CastsShadow, castsShadow)
LIGHT_BYTE(ShadowOnlyFrustum, shadowOnlyFrustum)
LIGHT_BYTE(Ortho, ortho)
LIGHT_BYTE(SelfShadow, selfShadow)
LIGHT_BYTE(OverShoot, overshoot)
LIGHT_BYTE(ShadowFadeBlack, fadeBlack)

#undef LIGHT_BYTE

bool CModeloHandle::GetLightInfo(int n, char* buffer, int size) const {
    CLuz* l = LightCopy(n, "GetLightInfo");
    if (!l || !buffer || size <= 0)
        return false;
    l->Describe(buffer, size);
    return true;
}

// Pair A is renderValues 0 and 1, pair B is 2 and 3. The array is left untouched if the light or
// the caller's pair is missing.
bool CModeloHandle::GetLightRenderPairA(int n, float pair[2]) const {
    CLuz* l = LightCopy(n, "GetLightRenderPairA");
    if (!l || !pair)
        return false;
    pair[0] = l->renderValues[0];
    pair[1] = l->renderValues[1];
    return true;
}

void CModeloHandle::SetLightRenderPairA(int n, const float pair[2]) {
    CLuz* l = LightCopy(n, "SetLightRenderPairA");
    if (l && pair) {
        l->renderValues[0] = pair[0];
        l->renderValues[1] = pair[1];
    }
}

bool CModeloHandle::GetLightRenderPairB(int n, float pair[2]) const {
    CLuz* l = LightCopy(n, "GetLightRenderPairB");
    if (!l || !pair)
        return false;
    pair[0] = l->renderValues[2];
    pair[1] = l->renderValues[3];
    return true;
}

void CModeloHandle::SetLightRenderPairB(int n, const float pair[2]) {
    CLuz* l = LightCopy(n, "SetLightRenderPairB");
    if (l && pair) {
        l->renderValues[2] = pair[0];
        l->renderValues[3] = pair[1];
    }
}

V3D CModeloHandle::GetLightVectorA(int n) const {
    CLuz* l = LightCopy(n, "GetLightVectorA");
    return l ? l->handleVector : V3D();
}

void CModeloHandle::SetLightVectorA(int n, const V3D& v) {
    if (CLuz* l = LightCopy(n, "SetLightVectorA"))
        l->handleVector = v;
}

V3D CModeloHandle::GetLightVectorB(int n) const {
    CLuz* l = LightCopy(n, "GetLightVectorB");
    return l ? l->handleVector2 : V3D();
}

void CModeloHandle::SetLightVectorB(int n, const V3D& v) {
    if (CLuz* l = LightCopy(n, "SetLightVectorB"))
        l->handleVector2 = v;
}

// The return value is the flag, not success. The sector is written whenever the light exists, and
// reads -1 after SetLightMultiSector until something else assigns one.
bool CModeloHandle::GetLightMultiSector(int n, int* sector) const {
    CLuz* l = LightCopy(n, "GetLightMultiSector");
    if (!l)
        return false;
    if (sector)
        *sector = l->sector;
    return l->multiSector != 0;
}

void CModeloHandle::SetLightMultiSector(int n, bool on) {
    if (CLuz* l = LightCopy(n, "SetLightMultiSector")) {
        l->multiSector = on ? 1 : 0;
        // Reset for both on and off, so that a sector number found under the previous setting does
        // not survive the switch.
        l->sector = -1;
    }
}

// Clamps to 0..3, so 7 stores 3 and -2 stores 0. This is the same field that SetLightCastsShadow
// writes as a raw byte.
void CModeloHandle::SetLightShadowCast(int n, int v) {
    if (CLuz* l = LightCopy(n, "SetLightShadowCast"))
        l->castsShadow = uint8_t(v < 0 ? 0 : (v > 3 ? 3 : v));
}

// Switching off stores mode 0. Switching on keeps the mode the light already has, so a light at 0
// needs SetLightShadowCast to get one.
void CModeloHandle::SetLightShadow(int n, bool on) {
    CLuz* l = LightCopy(n, "SetLightShadow");
    if (l && !on)
        l->castsShadow = 0;
}

void CModeloHandle::SetLightSectorTracking(int n, bool on) {
    // The lookup here makes a bad number appear in the log under this method's name, and it keeps
    // the second lookup in SetLightMultiSector from logging it again.
    if (LightCopy(n, "SetLightSectorTracking"))
        SetLightMultiSector(n, on);
}

bool CModeloHandle::GetLightEnvironment(int n, sEnvironment* out) const {
    CLuz* l = LightCopy(n, "GetLightEnvironment");
    if (!l || !out)
        return false;
    const sLightEnvironment& e = l->environment;
    out->enabled = e.enabled != 0;
    out->diffuseCount = e.diffuseCount;
    out->specularCount = e.specularCount;
    // The null skips the colour's intensity, which the caller's struct does not carry; brightness
    // is passed in the separate multipliers.
    ReadColour(&e.diffuse, out->diffuse, nullptr);
    out->diffuseMult = e.diffuseMult;
    out->diffuseMultC = e.diffuseMultC;
    ReadColour(&e.specular, out->specular, nullptr);
    out->specularMult = e.specularMult;
    out->specularMultC = e.specularMultC;
    return true;
}

void CModeloHandle::SetLightEnvironment(int n, const sEnvironment& v) {
    CLuz* l = LightCopy(n, "SetLightEnvironment");
    if (!l)
        return;
    sLightEnvironment& e = l->environment;
    e.enabled = v.enabled ? 1 : 0;
    // Both counts are limited on writing, so what GetLightEnvironment returns after this call lies
    // in 1..100.
    e.diffuseCount = ClampCount(v.diffuseCount);
    e.specularCount = ClampCount(v.specularCount);
    // Intensity is fixed at 1 because the input has none. Reading the settings and writing them
    // back therefore sets it to 1.
    WriteColour(&e.diffuse, v.diffuse, 1.0f);
    e.diffuseMult = v.diffuseMult;
    e.diffuseMultC = v.diffuseMultC;
    WriteColour(&e.specular, v.specular, 1.0f);
    e.specularMult = v.specularMult;
    e.specularMultC = v.specularMultC;
}

// Works like GetLightEnvironment: flags become bool, colours become 0..1 floats, and out stays
// untouched on failure.
bool CModeloHandle::GetLightFresnel(int n, sFresnel* out) const {
    CLuz* l = LightCopy(n, "GetLightFresnel");
    if (!l || !out)
        return false;
    const sLightFresnel& f = l->fresnel;
    out->enabled = f.enabled != 0;
    ReadColour(&f.inner, out->inner, nullptr);
    out->innerMult = f.innerMult;
    out->innerMultC = f.innerMultC;
    out->innerExp = f.innerExp;
    ReadColour(&f.edge, out->edge, nullptr);
    out->edgeMult = f.edgeMult;
    out->edgeMultC = f.edgeMultC;
    out->edgeExp = f.edgeExp;
    return true;
}

void CModeloHandle::SetLightFresnel(int n, const sFresnel& v) {
    CLuz* l = LightCopy(n, "SetLightFresnel");
    if (!l)
        return;
    sLightFresnel& f = l->fresnel;
    f.enabled = v.enabled ? 1 : 0;
    // As with the environment, the colour is clamped and its intensity set to 1, while multipliers
    // and exponents are stored exactly as given.
    WriteColour(&f.inner, v.inner, 1.0f);
    f.innerMult = v.innerMult;
    f.innerMultC = v.innerMultC;
    f.innerExp = v.innerExp;
    WriteColour(&f.edge, v.edge, 1.0f);
    f.edgeMult = v.edgeMult;
    f.edgeMultC = v.edgeMultC;
    f.edgeExp = v.edgeExp;
}

float CModeloHandle::GetLightVolumetric(int n) const {
    CLuz* l = LightCopy(n, "GetLightVolumetric");
    return l ? l->volumetricMult : 0.0f;
}

void CModeloHandle::SetLightVolumetric(int n, float v) {
    if (CLuz* l = LightCopy(n, "SetLightVolumetric"))
        l->volumetricMult = v;
}

void CModeloHandle::SetLightText(int n, const char* text) {
    // A null text clears the label instead of being handed to the string.
    if (CLuz* l = LightCopy(n, "SetLightText"))
        l->label = text ? text : "";
}

bool CModeloHandle::GetLightText(int n, char* buffer, int size) const {
    CLuz* l = LightCopy(n, "GetLightText");
    if (!l || !buffer || size <= 0)
        return false;
    std::snprintf(buffer, size_t(size), "%s", l->label.c_str() ? l->label.c_str() : "");
    return true;
}

// Takes no light number: it gives the slot to the first entry, in node index order, whose copy is
// a light. It returns false when the model has none. That order is the entry table's and not the
// node-list order used by LightCopy.
bool CModeloHandle::AssignLightSlot(int slot, const char* name) {
    if (!m_model)
        return false;
    // Slots count from 1, so 0 and 33 are both refused, before any light is looked for.
    if (slot < 1 || slot > 32) {
        DebugPrintf("ERROR: AssignLightSlot: slot %d out of range in model '%s'\n", slot, m_model->name.c_str());
        return false;
    }
    for (int i = 0; i < m_model->nodeCount; ++i) {
        CNodoR* e = m_model->GetEntry(i);
        IObjeto3D* o = e ? e->objectCopy : nullptr;
        if (o && o->typeCode == OBJ3D_LUZ) {
            SetLightSlot(slot, static_cast<CLuz*>(o), name);
            return true;
        }
    }
    return false;
}
