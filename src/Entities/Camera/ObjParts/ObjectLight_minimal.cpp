// Minimal object lights and model mover (see ObjectLight.h).
#include "Entities/Camera/ObjParts/ObjectLight.h"

#include "Engine3d/Engine/ModeloHandle.h"

#include <cstring>

namespace {

// The position of a name here is its index into m_bools, so the order must stay in step with the
// storage and with B_ENABLE: "Enable" stands fifth, hence 4. Moving a name without the constant
// would send its writes to the wrong model call.
const char* const kBools[cObjectLight::BOOLS] = {"Shadow",          "ProjEnable",   "EnvEnable", "FresnelEnable",
                                                 "Enable",          "SectorEnable", "OverShoot", "ProjOrtho",
                                                 "ShadowFadeBlack", "SelfShadow"};
const char* const kInts[cObjectLight::INTS] = {"Mode",          "ShadowCast", "StencilMask",  "OptMask",      "iFX",
                                               "CopyFromIndex", "ProjID",     "EnvDiffuseID", "EnvSpecularID"};
// The order is tied to the F_ constants in the same way: "Intens" is the sixth entry, so F_INTENS
// is 5.
const char* const kFloats[cObjectLight::FLOATS] = {
    "Range",           "RangeIni",         "ConeInner",        "ConeOuter",
    "AttStart",        "Intens",           "DotAtt",           "AmbientIntens",
    "AmbientDotAtt",   "FixedIntens",      "FixedIntensC",     "LightAttDist",
    "ShadowAttDist",   "ShadowMapBias",    "EnvDiffuseMult",   "EnvDiffuseMultC",
    "EnvSpecularMult", "EnvSpecularMultC", "FresnelInnerMult", "FresnelInnerMultC",
    "FresnelInnerExp", "FresnelEdgeMult",  "FresnelEdgeMultC", "FresnelEdgeExp",
    "FX_MoveRadius",   "FX_MoveFrequency", "FX_TorchIntens",   "FX_TorchFrequency",
    "VolumetricMult"};
const char* const kVectors[cObjectLight::VECTORS] = {"Box",
                                                     "HBox",
                                                     "Color",
                                                     "ColorEnd",
                                                     "DirVector",
                                                     "AmbientColor",
                                                     "FixedColor",
                                                     "FixedColorC",
                                                     "AmbientDirVector",
                                                     "ProjUVScale",
                                                     "ProjUVScroll",
                                                     "EnvDiffuseColor",
                                                     "EnvSpecularColor",
                                                     "FresnelInnerColor",
                                                     "FresnelEdgeColor",
                                                     "Pos",
                                                     "Rot"};

// Only the fields that the bound model itself holds or supplies need a named index; the others are
// reached through the table position alone.
enum { B_ENABLE = 4 };
enum { F_RANGE = 0, F_RANGE_INI = 1, F_CONE_INNER = 2, F_CONE_OUTER = 3, F_INTENS = 5 };
enum { V_COLOR = 2, V_POS = 15, V_ROT = 16 };

// Linear, case-sensitive search that returns the first match. A null or unknown name gives -1,
// which the Access methods take as the signal to ask the base class.
int Find(const char* const* table, int n, const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < n; ++i)
        if (!std::strcmp(table[i], name))
            return i;
    return -1;
}

} // namespace

// Until Bind supplies a model, the getters answer from these zeroed arrays, and -1 marks that no
// light is chosen.
cObjectLight::cObjectLight() : m_model(nullptr), m_light(-1), m_cachedIntensity(0.0f) {
    for (bool& b : m_bools)
        b = false;
    for (int& i : m_ints)
        i = 0;
    for (float& f : m_floats)
        f = 0.0f;
}

int cObjectLight::BoolIndex(const char* name) {
    return Find(kBools, BOOLS, name);
}
int cObjectLight::IntIndex(const char* name) {
    return Find(kInts, INTS, name);
}
int cObjectLight::FloatIndex(const char* name) {
    return Find(kFloats, FLOATS, name);
}
int cObjectLight::VectorIndex(const char* name) {
    return Find(kVectors, VECTORS, name);
}

// Stores the pair first because the colour query uses both. Values already held in the arrays are
// not pushed to the model, and a null model leaves the cached intensity as it was.
void cObjectLight::Bind(int light, CModeloHandle* model) {
    m_light = light;
    m_model = model;
    float rgb[3];
    if (m_model)
        m_model->GetLightColor(m_light, rgb, &m_cachedIntensity);
}

// While a model is bound its own light state wins over the stored flag. The index is not checked
// here, so it must come from BoolIndex or be below BOOLS.
bool cObjectLight::GetBool(int i) const {
    if (i == B_ENABLE && m_model)
        return m_model->IsLightEnabled(m_light);
    return m_bools[i];
}

// The flag is written to the array even when the model takes it, so an unbound light still reads
// back the last value set.
void cObjectLight::SetBool(int i, bool v) {
    if (i == B_ENABLE && m_model)
        m_model->EnableLight(m_light, v);
    m_bools[i] = v;
}

float cObjectLight::GetFloat(int i) const {
    if (m_model) {
        float a = 0.0f, b = 0.0f, rgb[3];
        switch (i) {
        case F_RANGE:
        case F_RANGE_INI:
            // The model returns the range as a pair, start first: a answers "RangeIni" and b
            // answers "Range".
            m_model->GetLightRange(m_light, &a, &b);
            return i == F_RANGE ? b : a;
        case F_CONE_INNER:
        case F_CONE_OUTER:
            m_model->GetLightCone(m_light, &a, &b);
            return i == F_CONE_INNER ? a : b;
        case F_INTENS:
            // Colour and intensity come from one call; the colour is dropped here.
            m_model->GetLightColor(m_light, rgb, &a);
            return a;
        default:
            break;
        }
    }
    return m_floats[i];
}

void cObjectLight::SetFloat(int i, float v) {
    // Stored before the model check, so the value is kept with no model bound.
    m_floats[i] = v;
    if (!m_model)
        return;
    float a = 0.0f, b = 0.0f, rgb[3];
    switch (i) {
    case F_RANGE:
    case F_RANGE_INI:
        // The model sets both ends at once, so the other end is read first and passed back
        // unchanged. With a range of 2 to 10, setting "Range" to 15 writes 2 and 15.
        m_model->GetLightRange(m_light, &a, &b);
        m_model->SetLightRange(m_light, i == F_RANGE_INI ? v : a, i == F_RANGE ? v : b);
        break;
    case F_CONE_INNER:
    case F_CONE_OUTER:
        m_model->GetLightCone(m_light, &a, &b);
        m_model->SetLightCone(m_light, i == F_CONE_INNER ? v : a, i == F_CONE_OUTER ? v : b);
        break;
    case F_INTENS:
        // Reads the present colour so that a new intensity does not disturb it.
        m_model->GetLightColor(m_light, rgb, &a);
        m_model->SetLightColor(m_light, rgb, v);
        break;
    default:
        break;
    }
}

// Position and colour come live from the model when there is one; other vectors, and both of these
// without a model, come from the array.
V3D cObjectLight::GetVector(int i) const {
    if (m_model) {
        if (i == V_POS)
            return m_model->GetLightPosition(m_light);
        if (i == V_COLOR) {
            float rgb[3], intensity;
            m_model->GetLightColor(m_light, rgb, &intensity);
            return V3D(rgb[0], rgb[1], rgb[2]);
        }
    }
    return m_vectors[i];
}

void cObjectLight::SetVector(int i, const V3D& v) {
    // Position and rotation follow the model's node.
    if (i == V_POS || i == V_ROT)
        return;
    m_vectors[i] = v;
    if (i == V_COLOR && m_model) {
        float rgb[3] = {v.x, v.y, v.z}, old[3], intensity;
        // Fetches the intensity to hand it back with the new colour; the old colour is not used.
        m_model->GetLightColor(m_light, old, &intensity);
        m_model->SetLightColor(m_light, rgb, intensity);
    }
}

bool cObjectLight::AccessBool(const char* name, bool* value, bool set) {
    const int i = BoolIndex(name);
    if (i < 0)
        return cBaseScriptType::AccessBool(name, value, set);
    if (set)
        SetBool(i, *value);
    else
        *value = GetBool(i);
    return true;
}

// Integers have no counterpart in the model, so they live in m_ints alone.
bool cObjectLight::AccessInt(const char* name, int* value, bool set) {
    const int i = IntIndex(name);
    if (i < 0)
        return cBaseScriptType::AccessInt(name, value, set);
    if (set)
        m_ints[i] = *value;
    else
        *value = m_ints[i];
    return true;
}

bool cObjectLight::AccessFloat(const char* name, double* value, bool set) {
    const int i = FloatIndex(name);
    if (i < 0)
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        SetFloat(i, float(*value));
    else
        *value = GetFloat(i);
    return true;
}

// A write to "Pos" or "Rot" still returns true: the name is known, although SetVector drops the
// value.
bool cObjectLight::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    const int i = VectorIndex(name);
    if (i < 0)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (set) {
        SetVector(i, V3D(float(*x), float(*y), float(*z)));
    } else {
        const V3D v = GetVector(i);
        *x = v.x;
        *y = v.y;
        *z = v.z;
    }
    return true;
}

// Moves the weight linearly and stops the rate once a bound is passed. With rate 2 and weight 0.9,
// a step of 0.1 gives 1.1, which is held at 1 with the rate cleared.
void cModMover::Blend(float time) {
    m_link.weight += m_link.rate * time;
    if (m_link.weight < 0.0f) {
        m_link.weight = 0.0f;
        m_link.rate = 0.0f;
    } else if (m_link.weight > 1.0f) {
        m_link.weight = 1.0f;
        m_link.rate = 0.0f;
    }
}

void cModMover::SetTargetNode(const char* entity, const char* node, float blend) {
    m_targetEntity = entity ? entity : "";
    m_targetNode = node ? node : "";
    m_link = sModLink();
    // Very short, zero and negative blends take full weight at once, which also keeps the division
    // below away from zero. A blend of 0.5 gives rate 2, so Blend reaches weight 1 after 0.5 of
    // its time units.
    if (blend <= 0.01f) {
        m_link.weight = 1.0f;
    } else {
        m_link.weight = 0.0f;
        m_link.rate = 1.0f / blend;
    }
}
