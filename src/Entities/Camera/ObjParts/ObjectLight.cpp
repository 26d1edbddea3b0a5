// Object lights (see ObjectLight.h).
#include "Entities/Camera/ObjParts/ObjectLight.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Animates one light of a model and gives scripts named access to its properties. Attach binds the
// object to a model and a light number and records the base intensity; Update then advances the
// chosen effect and writes to the model values scaled from that base. The Bool, Int, Float and
// Vector accessors share one pattern: a name this object doesn't know goes to the base class, a
// known name fails while no model is attached, and the rest reads or writes either a member here
// or the model's light. Scripts and Update meet in the members, so a changed effect or frequency
// takes hold at the next Update.
sLightFxVars& LightFxVars() {
    static sLightFxVars v;
    return v;
}

namespace {

// This must stay above the console variables: statics in one source file are initialised from top
// to bottom, and they take the addresses of its fields. The function-local static behind it is
// built on first use, so code in other source files can call LightFxVars during their own start-up
// too.
sLightFxVars& V = LightFxVars();
cFGvar LightFxTorchIntensityGvar("LightFxTorchIntensity", &V.TorchIntensity, 0,
                                 "Intensity at the Torch Fx in the Lights");
cFGvar LightFxTorchGlowMultGvar("LightFxTorchGlowMult", &V.TorchGlowMult, 0,
                                "Multiplier for Glow at the Torch Fx in the Lights");
cFGvar LightFxTorchFrequencyGvar("LightFxTorchFrequency", &V.TorchFrequency, 0,
                                 "Frequency at the Torch Fx in the Lights");
cFGvar LightFxFlickIntensityGvar("LightFxFlickIntensity", &V.FlickIntensity, 0,
                                 "Intensity at the Flick Fx in the Lights");
cFGvar LightFxSightFrequencyGvar("LightFxSightFrequency", &V.SightFrequency, 0,
                                 "Frequency at the Sight Fx in the Lights");

const double kDegToRad = 0.017453292519943295;
const float kTwoPi = 6.28318530717958647692f;

bool Is(const char* a, const char* b) {
    return !std::strcmp(a, b);
}

float Random01() {
    return float(Rand()) / 32767.0f;
}

// The timer wraps by whole periods, keeping the part into the current one.
bool WrapPhase(float* timer, float period) {
    // A timer exactly equal to the period does not wrap yet. However many periods have passed, the
    // caller sees a single true: with a period of 0.15, a timer of 0.35 drops to 0.05 and the
    // effect advances one step, not two.
    if (!(*timer > period))
        return false;
    *timer -= period * std::trunc(*timer / period);
    return true;
}

V3D Read3(const float c[3], float scale = 1.0f) {
    return V3D(c[0] * scale, c[1] * scale, c[2] * scale);
}

// The product is formed in double and narrowed once, on storing. Colour callers pass 1/255 as the
// scale, so a script's 255 is stored as 1.0.
void Write3(float c[3], double x, double y, double z, double scale = 1.0) {
    c[0] = float(x * scale);
    c[1] = float(y * scale);
    c[2] = float(z * scale);
}

void Out(const V3D& v, double* x, double* y, double* z) {
    *x = v.x;
    *y = v.y;
    *z = v.z;
}

// The model's first glow follows the light's effect; it keeps the material it names.
void SetTorchGlow(CModeloHandle* model, float value) {
    // A model without this effect is left alone, so a torch or flick light never adds a glow to a
    // model that had none.
    if (!model->HasModelFX(MODELFX_GLOW_A))
        return;
    // SetGlowA takes the material along with the value, so the current one is looked up and handed
    // back. It stays null when the model or the effect can't be found.
    CMaterial* material = nullptr;
    if (CModelo* m = model->GetModel())
        if (auto* glow = static_cast<CModelFXGlow*>(m->FindModelFX(MODELFX_GLOW_A, false)))
            material = glow->Material;
    model->SetGlowA(true, value, material);
}

// Turns an effect's strength into the glow's swing around 1. The clamp to 0..1 keeps the lowest
// glow, 1 minus the share, from going negative. With the default multiplier of 2, a torch strength
// of 0.4 gives 0.8 and a flick strength of 0.05 gives 0.1.
float GlowShare(float strength) {
    return std::min(std::max(strength * V.TorchGlowMult, 0.0f), 1.0f);
}

} // namespace

// Picks a random direction and then a random length, giving a point the wobble in Update scales by
// its radius. Since the length is drawn evenly, points gather toward the centre rather than
// filling the ball evenly.
V3D cObjectLight::RandomPoint() {
    // One draw a statement, z first: as arguments their order would be the compiler's.
    V3D d;
    d.z = RandRange(-1.0f, 1.0f);
    d.y = RandRange(-1.0f, 1.0f);
    d.x = RandRange(-1.0f, 1.0f);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A vector this short can't be normalised reliably, and a zero one would divide by zero, so a
    // fixed unit vector along y stands in.
    if (len < 1e-6f)
        d = V3D(0.0f, 1.0f, 0.0f);
    else
        d = V3D(d.x / len, d.y / len, d.z / len);
    const float s = Random01();
    return V3D(d.x * s, d.y * s, d.z * s);
}

// The light number and the copy index start at -1, meaning none. All four wobble points are filled
// here because the curve in Update reads all of them from its first step.
cObjectLight::cObjectLight()
    : m_model(nullptr), m_light(-1), m_copyIndex(-1), m_fx(FX_NONE), m_baseIntensity(0.0f), m_sightTime(0.0f),
      m_torchPrevious(0.0f), m_torchNext(0.0f), m_torchTimer(0.0f), m_torchIntens(0.0f), m_torchFrequency(0.0f),
      m_moveTimer(0.0f), m_moveRadius(0.0f), m_moveFrequency(0.0f), m_shadow(false), m_optMask(0), m_envDiffuseID(0),
      m_envSpecularID(0), m_fixedIntensC(0.0f) {
    for (V3D& p : m_move)
        p = RandomPoint();
}

// Call this before the other methods are of use: without a model, Update does nothing and the
// accessors refuse the names they know. The intensity the light has at this moment becomes the
// base that torch and flick scale. Effect settings and timers carry over from any earlier
// attachment.
void cObjectLight::Attach(int light, CModeloHandle* model) {
    m_light = light;
    m_model = model;
    float rgb[3];
    m_baseIntensity = 0.0f;
    if (m_model)
        m_model->GetLightColor(m_light, rgb, &m_baseIntensity);
}

void cObjectLight::Update(float dt) {
    if (!m_model)
        return;
    // A model with no lights still has its glow driven by torch and flick; the flag guards the
    // light colour, sight and pivot writes.
    const bool lights = m_model->GetLightCount() > 0;
    float rgb[3], intensity;
    if (m_fx == FX_TORCH) {
        // The object's own frequency wins when it is above zero; otherwise the shared console
        // value applies. The torch strength below is chosen the same way. If both frequencies are
        // zero or less, the torch stands still, which also keeps the period from dividing by zero.
        const float frequency = m_torchFrequency > 0.0f ? m_torchFrequency : V.TorchFrequency;
        if (frequency > 0.0f) {
            m_torchTimer += dt;
            const float period = 1.0f / frequency;
            // The old target becomes the new start, so the brightness stays continuous across a
            // wrap while a fresh random target is drawn.
            if (WrapPhase(&m_torchTimer, period)) {
                m_torchPrevious = m_torchNext;
                m_torchNext = Random01();
            }
            // This equals timer / period, so it runs from 0 at the previous value to 1 at the next
            // one.
            const float l = 1.0f - (period - m_torchTimer) / period;
            const float m = (1.0f - l) * m_torchPrevious + l * m_torchNext;
            const float t = m_torchIntens > 0.0f ? m_torchIntens : V.TorchIntensity;
            if (lights) {
                // Read only for the colour, which SetLightColor needs beside the intensity. The
                // intensity read is dropped: scaling the base instead keeps one frame's flicker
                // from building on the last. With t = 0.4 the factor runs from 0.6 at m = 0,
                // through 1 at m = 0.5, to 1.4 at m = 1.
                m_model->GetLightColor(m_light, rgb, &intensity);
                m_model->SetLightColor(m_light, rgb, (t * m * 2.0f + 1.0f - t) * m_baseIntensity);
            }
            // The glow follows the same m as the light, so both brighten together. With t = 0.4
            // and the default multiplier, g is 0.8 and the glow ranges from 0.2 to 1.8.
            const float g = GlowShare(t);
            SetTorchGlow(m_model, m * g * 2.0f + 1.0f - g);
        }
    } else if (m_fx == FX_FLICK) {
        // Flick has no timer: it draws a new value on every Update, so its speed follows the
        // update rate. A strength of 0.05 keeps the light between 0.95 and 1.05 times the base.
        // The glow makes a draw of its own and so varies independently of the light.
        const float f = V.FlickIntensity;
        if (lights) {
            const float r = Random01();
            m_model->GetLightColor(m_light, rgb, &intensity);
            m_model->SetLightColor(m_light, rgb, (1.0f - f + r * 2.0f * f) * m_baseIntensity);
        }
        const float g = GlowShare(f);
        SetTorchGlow(m_model, 1.0f - g + Random01() * 2.0f * g);
    } else if (m_fx == FX_SIGHT) {
        m_sightTime += dt;
        if (lights) {
            // Sight leaves the intensity alone and turns the direction vector in the horizontal
            // plane. At the default frequency of 1, a time of 0.25 gives a quarter turn and the
            // vector (1, 0, 0). Scripts read the result as DirVector, and a value they write there
            // is replaced on the next Update while the effect runs.
            const float a = std::fmod(m_sightTime * V.SightFrequency * kTwoPi, kTwoPi);
            m_dirVector = V3D(std::sin(a), 0.0f, std::cos(a));
        }
    }
    // The wobble is independent of the chosen effect and runs beside any of them, but only while
    // both its frequency and its radius are above zero.
    if (m_moveFrequency > 0.0f && m_moveRadius > 0.0f) {
        m_moveTimer += dt;
        const float period = 1.0f / m_moveFrequency;
        // Shifting the points by one makes the point just reached the start of the next stretch,
        // so the path has no jump. The new point enters last and bends the curve before the path
        // heads for it.
        if (WrapPhase(&m_moveTimer, period)) {
            m_move[0] = m_move[1];
            m_move[1] = m_move[2];
            m_move[2] = m_move[3];
            m_move[3] = RandomPoint();
        }
        const float s = 1.0f - (period - m_moveTimer) / period;
        const V3D& p0 = m_move[0];
        const V3D& p1 = m_move[1];
        const V3D& p2 = m_move[2];
        const V3D& p3 = m_move[3];
        // A Catmull-Rom spline: s = 0 gives b, s = 1 gives c, and the outer points a and d only
        // shape the tangents. It can swing past its points: at s = 0.5 with a = d = -1 and b = c =
        // 1 it gives 1.25, so the offset may slightly exceed the move radius.
        auto curve = [s](float a, float b, float c, float d) {
            return 0.5f * (2.0f * b + (c - a) * s + (2.0f * a - 5.0f * b + 4.0f * c - d) * s * s +
                           (3.0f * b - a - 3.0f * c + d) * s * s * s);
        };
        const V3D point(curve(p0.x, p1.x, p2.x, p3.x), curve(p0.y, p1.y, p2.y, p3.y), curve(p0.z, p1.z, p2.z, p3.z));
        // The handle stores minus the value given.
        if (lights)
            m_model->SetPivotOffset(V3D(point.x * m_moveRadius, point.y * m_moveRadius, point.z * m_moveRadius), false);
    }
    // Copying comes after the effects, so it has the last word on this light in each Update. A
    // negative index turns it off, and the light's own index is skipped.
    if (m_copyIndex >= 0 && m_copyIndex != m_light)
        m_model->CopyLight(m_copyIndex, m_light);
}

// Returns an empty string while no model is attached. The light's text is limited by the 256-byte
// buffer.
std::string cObjectLight::GetDescriptor() const {
    char buffer[256] = "";
    if (m_model)
        m_model->GetLightInfo(m_light, buffer, int(sizeof(buffer)));
    return buffer;
}

// Returns false with the outputs untouched when no model is attached. Otherwise the requested
// outputs are filled even if the result is false, which then means the light's node was not found.
bool cObjectLight::GetNodeTransform(V3D* position, V3D* angles) const {
    if (!m_model)
        return false;
    char node[128] = "";
    m_model->GetLightNodeName(m_light, node, int(sizeof(node)));
    const int n = m_model->FindNode(node);
    M4D matrix;
    // Two failures share this fallback: no such node, or a node whose matrix can't be had. Both
    // give the light's own position and default angles, but the second still returns true because
    // the node exists.
    if (n < 0 || !m_model->GetNodeMatrix(&matrix, n, nullptr)) {
        if (position)
            *position = m_model->GetLightPosition(m_light);
        if (angles)
            *angles = V3D();
        return n >= 0;
    }
    if (position)
        *position = matrix.GetTranslation();
    if (angles)
        *angles = matrix.GetEuler();
    return true;
}

// The entity flag opens three more names; through the object itself they count as unknown and go
// to the base class.
bool cObjectLight::Bool(const char* name, bool* value, bool set, bool entity) {
    bool* own = nullptr;
    if (Is(name, "Shadow"))
        own = &m_shadow;
    // A name handled below must also be listed here, or it never reaches its branch. The last
    // branch has no test of its own, so a name listed here without a branch would be treated as
    // ProjOrtho.
    const bool known = own || Is(name, "Enable") || Is(name, "ProjEnable") || Is(name, "EnvEnable") ||
                       Is(name, "FresnelEnable") || Is(name, "OverShoot") || Is(name, "SelfShadow") ||
                       (entity && (Is(name, "SectorEnable") || Is(name, "ProjOrtho") || Is(name, "ShadowFadeBlack")));
    if (!known)
        return cBaseScriptType::AccessBool(name, value, set);
    // Tested after the name, so unknown names still reach the base class without a model. It also
    // covers members kept in this object, such as Shadow.
    if (!m_model)
        return false;
    CModeloHandle& m = *m_model;
    const int n = m_light;
    if (own) {
        if (set)
            *own = *value;
        else
            *value = *own;
    } else if (Is(name, "Enable")) {
        if (set)
            m.EnableLight(n, *value);
        else
            *value = m.IsLightEnabled(n);
    } else if (Is(name, "ProjEnable")) {
        // The enable flag and the projector id share one setter, so the current id is read first
        // and passed back unchanged.
        int id = 0;
        const bool on = m.GetLightProjection(n, &id);
        if (set)
            m.SetLightProjection(n, *value, id);
        else
            *value = on;
    } else if (Is(name, "EnvEnable")) {
        // The environment is written as a whole, so it is read, changed in one field and written
        // back; a fresh struct would wipe the other settings. The fresnel set below works the same
        // way.
        CModeloHandle::sEnvironment e;
        m.GetLightEnvironment(n, &e);
        if (set) {
            e.enabled = *value;
            m.SetLightEnvironment(n, e);
        } else {
            *value = e.enabled;
        }
    } else if (Is(name, "FresnelEnable")) {
        CModeloHandle::sFresnel f;
        m.GetLightFresnel(n, &f);
        if (set) {
            f.enabled = *value;
            m.SetLightFresnel(n, f);
        } else {
            *value = f.enabled;
        }
    } else if (Is(name, "OverShoot")) {
        if (set)
            m.SetLightOverShoot(n, *value ? 1 : 0);
        else
            *value = m.GetLightOverShoot(n) > 0;
    } else if (Is(name, "SelfShadow")) {
        if (set)
            m.SetLightSelfShadow(n, *value ? 1 : 0);
        else
            *value = m.GetLightSelfShadow(n) > 0;
    } else if (Is(name, "ShadowFadeBlack")) {
        if (set)
            m.SetLightShadowFadeBlack(n, *value ? 1 : 0);
        else
            *value = m.GetLightShadowFadeBlack(n) > 0;
    } else if (Is(name, "SectorEnable")) {
        // Only there to receive the sector number the getter also reports; the number is not used.
        int sector = -1;
        if (set)
            m.SetLightMultiSector(n, *value);
        else
            *value = m.GetLightMultiSector(n, &sector);
    } else { // ProjOrtho
        if (set)
            m.SetLightOrtho(n, *value ? 1 : 0);
        else
            *value = m.GetLightOrtho(n) != 0;
    }
    return true;
}

// Effect numbers are stored unchecked. One that matches no effect animates nothing in Update, yet
// the Intens property still treats it as an active effect, because it tests only for FX_NONE.
bool cObjectLight::Int(const char* name, int* value, bool set, bool entity) {
    int* own = nullptr;
    if (Is(name, "iFX"))
        own = &m_fx;
    else if (Is(name, "CopyFromIndex"))
        own = &m_copyIndex;
    else if (Is(name, "OptMask"))
        own = &m_optMask;
    else if (Is(name, "EnvDiffuseID"))
        own = &m_envDiffuseID;
    else if (Is(name, "EnvSpecularID"))
        own = &m_envSpecularID;
    const bool known = own || Is(name, "Mode") || Is(name, "ShadowCast") || Is(name, "ProjID") ||
                       (entity && Is(name, "StencilMask"));
    if (!known)
        return cBaseScriptType::AccessInt(name, value, set);
    if (!m_model)
        return false;
    CModeloHandle& m = *m_model;
    const int n = m_light;
    if (own) {
        if (set)
            *own = *value;
        else
            *value = *own;
    } else if (Is(name, "Mode")) {
        if (set)
            m.SetLightKind(n, *value);
        else
            *value = m.GetLightKind(n);
    } else if (Is(name, "ShadowCast")) {
        if (set)
            m.SetLightCastsShadow(n, *value);
        else
            *value = m.GetLightCastsShadow(n);
    } else if (Is(name, "StencilMask")) {
        if (set)
            m.SetLightStencilMask(n, *value);
        else
            *value = m.GetLightStencilMask(n);
    } else { // ProjID, grouped with the projector's enable
        // The counterpart of ProjEnable: here the enable flag is read and kept while the id
        // changes. This branch also takes any listed name that has no test above.
        int id = 0;
        const bool on = m.GetLightProjection(n, &id);
        if (set)
            m.SetLightProjection(n, on, *value);
        else
            *value = id;
    }
    return true;
}

bool cObjectLight::Float(const char* name, double* value, bool set, bool entity) {
    float* own = nullptr;
    if (Is(name, "FX_MoveRadius"))
        own = &m_moveRadius;
    else if (Is(name, "FX_MoveFrequency"))
        own = &m_moveFrequency;
    else if (Is(name, "FX_TorchIntens"))
        own = &m_torchIntens;
    else if (Is(name, "FX_TorchFrequency"))
        own = &m_torchFrequency;
    else if (entity && Is(name, "FixedIntensC"))
        own = &m_fixedIntensC;
    // The position in this table is the case number in the switch below, and two groups of cases
    // also use it to index pointer arrays. Inserting or reordering names means renumbering both; a
    // name added at the end needs a case of its own, or it falls into the fresnel default.
    static const char* const kLight[] = {
        "Range",           "RangeIni",         "ConeInner",        "ConeOuter",         "AttStart",
        "Intens",          "DotAtt",           "AmbientIntens",    "AmbientDotAtt",     "FixedIntens",
        "LightAttDist",    "ShadowAttDist",    "ShadowMapBias",    "EnvDiffuseMult",    "EnvDiffuseMultC",
        "EnvSpecularMult", "EnvSpecularMultC", "FresnelInnerMult", "FresnelInnerMultC", "FresnelInnerExp",
        "FresnelEdgeMult", "FresnelEdgeMultC", "FresnelEdgeExp",   "VolumetricMult"};
    int which = -1;
    for (int i = 0; !own && i < int(sizeof(kLight) / sizeof(kLight[0])); ++i)
        if (Is(name, kLight[i]))
            which = i;
    if (!own && which < 0)
        return cBaseScriptType::AccessFloat(name, value, set);
    // NaN and infinity are refused on writing, before they can reach the light or a timer's
    // period.
    if (!m_model || (set && !std::isfinite(*value)))
        return false;
    if (own) {
        if (set)
            *own = float(*value);
        else
            *value = *own;
        return true;
    }
    CModeloHandle& m = *m_model;
    const int n = m_light;
    // When reading, *value is only an output and may be uninitialised, so it is not looked at.
    const float v = float(set ? *value : 0.0);
    float a = 0.0f, b = 0.0f, rgb[3] = {0, 0, 0};
    float result = 0.0f;
    switch (which) {
    case 0: // Range
    case 1: // RangeIni
        // Both ends are set together, so the one not named is passed back as read. Writing Range =
        // 20 to a light that runs from 5 to 10 gives 5 to 20. The cone angles below follow the
        // same scheme.
        m.GetLightRange(n, &a, &b);
        if (set)
            m.SetLightRange(n, which == 1 ? v : a, which == 0 ? v : b);
        result = which == 0 ? b : a;
        break;
    case 2: // ConeInner
    case 3: // ConeOuter
        m.GetLightCone(n, &a, &b);
        if (set)
            m.SetLightCone(n, which == 2 ? v : a, which == 3 ? v : b);
        result = which == 2 ? a : b;
        break;
    case 4:
        if (set)
            m.SetLightAttStart(n, v);
        result = m.GetLightAttStart(n);
        break;
    case 5: // Intens: an effect owns the light's intensity, so scripts see the base
        m.GetLightColor(n, rgb, &a);
        // The new intensity goes to the start and end colours alike, each keeping its own rgb. The
        // base must change too, or torch and flick would go on scaling the old value at the next
        // Update.
        if (set) {
            m.SetLightColor(n, rgb, v);
            float end[3];
            m.GetLightColorEnd(n, end, nullptr);
            m.SetLightColorEnd(n, end, v);
            m_baseIntensity = v;
        }
        // If the base is 2 and the torch currently scales it by 1.4, the light holds 2.8 but a
        // script reads 2, so reading and writing back doesn't fix a momentary flicker in place.
        result = m_fx != FX_NONE ? m_baseIntensity : a;
        break;
    case 6:
        if (set)
            m.SetLightDotAtt(n, v);
        result = m.GetLightDotAtt(n);
        break;
    case 7: // AmbientIntens
        m.GetLightAmbient(n, rgb, &a);
        if (set)
            m.SetLightAmbient(n, rgb, v);
        result = a;
        break;
    case 8:
        if (set)
            m.SetLightAmbientDotAtt(n, v);
        result = m.GetLightAmbientDotAtt(n);
        break;
    case 9: // FixedIntens
        m.GetLightFixed(n, rgb, &a);
        if (set)
            m.SetLightFixed(n, rgb, v);
        result = a;
        break;
    case 10:
        if (set)
            m.SetLightAttDist(n, v);
        result = m.GetLightAttDist(n);
        break;
    case 11:
        if (set)
            m.SetLightShadowAttDist(n, v);
        result = m.GetLightShadowAttDist(n);
        break;
    case 12:
        if (set)
            m.SetLightShadowMapBias(n, v);
        result = m.GetLightShadowMapBias(n);
        break;
    case 13:
    case 14:
    case 15:
    case 16: {
        CModeloHandle::sEnvironment e;
        m.GetLightEnvironment(n, &e);
        // The order must match names 13 to 16 in the table: EnvSpecularMult is 15, so it picks
        // entry 2. The pointers lead into the local copy, which reaches the light only through the
        // setter.
        float* f[] = {&e.diffuseMult, &e.diffuseMultC, &e.specularMult, &e.specularMultC};
        float* target = f[which - 13];
        if (set) {
            *target = v;
            m.SetLightEnvironment(n, e);
        }
        result = *target;
        break;
    }
    case 23:
        if (set)
            m.SetLightVolumetric(n, v);
        result = m.GetLightVolumetric(n);
        break;
    default: { // the fresnel set
        CModeloHandle::sFresnel fr;
        m.GetLightFresnel(n, &fr);
        // Same scheme for names 17 to 22: FresnelEdgeMult is 20 and picks entry 3. Index 23 has
        // its own case above, which keeps this lookup within its six entries.
        float* f[] = {&fr.innerMult, &fr.innerMultC, &fr.innerExp, &fr.edgeMult, &fr.edgeMultC, &fr.edgeExp};
        float* target = f[which - 17];
        if (set) {
            *target = v;
            m.SetLightFresnel(n, fr);
        }
        result = *target;
        break;
    }
    }
    // On a write the caller's value is left as it was. Some cases then hold the figure read before
    // the write, so result is only meaningful when reading.
    if (!set)
        *value = result;
    return true;
}

bool cObjectLight::AccessString(const char* name, const char** value, bool set) {
    if (!Is(name, "Descriptor"))
        return cBaseScriptType::AccessString(name, value, set);
    // The descriptor is read only.
    if (set || !m_model)
        return false;
    // The caller receives a bare pointer, so the text has to outlive this call. The member holds
    // it until the next Descriptor read or the end of this object.
    m_descriptor = GetDescriptor();
    *value = m_descriptor.c_str();
    return true;
}

bool cObjectLight::Vector(const char* name, double* x, double* y, double* z, bool set, bool entity) {
    V3D* own = nullptr;
    if (Is(name, "DirVector"))
        own = &m_dirVector;
    else if (Is(name, "AmbientDirVector"))
        own = &m_ambientDirVector;
    else if (entity && Is(name, "FixedColorC"))
        own = &m_fixedColorC;
    // As in Float, the position in this table is the case number below. Pos and Rot, 13 and 14,
    // are the ones left to the default case.
    static const char* const kLight[] = {"Box",
                                         "HBox",
                                         "Color",
                                         "AmbientColor",
                                         "FixedColor",
                                         "ProjUVScale",
                                         "ProjUVScroll",
                                         "EnvDiffuseColor",
                                         "EnvSpecularColor",
                                         "FresnelInnerColor",
                                         "FresnelEdgeColor",
                                         "ModelPos",
                                         "ModelRot",
                                         "Pos",
                                         "Rot",
                                         "ColorEnd"};
    int which = -1;
    for (int i = 0; !own && i < int(sizeof(kLight) / sizeof(kLight[0])); ++i)
        if (Is(name, kLight[i]))
            which = i;
    if (!own && which < 0)
        return cBaseScriptType::AccessVector3(name, x, y, z, set);
    if (!m_model)
        return false;
    // All three components must be finite, or nothing is written.
    if (set && (!std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*z)))
        return false;
    if (own) {
        if (set)
            *own = V3D(float(*x), float(*y), float(*z));
        else
            Out(*own, x, y, z);
        return true;
    }
    CModeloHandle& m = *m_model;
    const int n = m_light;
    float rgb[3], intensity = 0.0f;
    V3D result;
    switch (which) {
    case 0:
    case 1: { // HBox is half of Box
        // Writing an HBox of 3 stores a box size of 6, and reading divides by the same factor to
        // give 3 again.
        const double s = which == 1 ? 2.0 : 1.0;
        if (set)
            m.SetLightBoxSize(n, V3D(float(*x * s), float(*y * s), float(*z * s)));
        const V3D b = m.GetLightBoxSize(n);
        result = V3D(float(b.x / s), float(b.y / s), float(b.z / s));
        break;
    }
    case 2:
    case 3:
    case 4: { // colours: 0..255 in scripts, the intensity kept
        // One reader for the three colours, used before a write to fetch the intensity that must
        // be kept and after it so that result shows what the light now holds.
        auto get = [&](float c[3], float* i) {
            if (which == 2)
                m.GetLightColor(n, c, i);
            else if (which == 3)
                m.GetLightAmbient(n, c, i);
            else
                m.GetLightFixed(n, c, i);
        };
        get(rgb, &intensity);
        if (set) {
            Write3(rgb, *x, *y, *z, 1.0 / 255.0);
            if (which == 2)
                m.SetLightColor(n, rgb, intensity);
            else if (which == 3)
                m.SetLightAmbient(n, rgb, intensity);
            else
                m.SetLightFixed(n, rgb, intensity);
            get(rgb, &intensity);
        }
        result = Read3(rgb, 255.0f);
        break;
    }
    // The projector's scale and scroll are kept in this object, not sent to the model here. Only x
    // and y count; z is stored and returned as 0.
    case 5:
        if (set)
            m_projUVScale = V3D(float(*x), float(*y), 0.0f);
        result = V3D(m_projUVScale.x, m_projUVScale.y, 0.0f);
        break;
    case 6:
        // Scripts give the scroll in hundredths: 50 is stored as 0.5 and read back as 50.
        if (set)
            m_projUVScroll = V3D(float(*x * 0.01), float(*y * 0.01), 0.0f);
        result = V3D(m_projUVScroll.x * 100.0f, m_projUVScroll.y * 100.0f, 0.0f);
        break;
    case 7:
    case 8: {
        CModeloHandle::sEnvironment e;
        m.GetLightEnvironment(n, &e);
        float* c = which == 7 ? e.diffuse : e.specular;
        if (set) {
            Write3(c, *x, *y, *z, 1.0 / 255.0);
            m.SetLightEnvironment(n, e);
        }
        result = Read3(c);
        break;
    }
    case 9:
    case 10: {
        CModeloHandle::sFresnel f;
        m.GetLightFresnel(n, &f);
        float* c = which == 9 ? f.inner : f.edge;
        if (set) {
            Write3(c, *x, *y, *z, 1.0 / 255.0);
            m.SetLightFresnel(n, f);
        }
        result = Read3(c);
        break;
    }
    case 11:
        if (set)
            m.SetPosition(V3D(float(*x), float(*y), float(*z)));
        result = m.GetPosition();
        break;
    case 12:
        if (set)
            m.SetRotation(V3D(float(*x * kDegToRad), float(*y * kDegToRad), float(*z * kDegToRad)));
        result = m.GetRotation();
        break;
    case 15: // ColorEnd: 0..255 in scripts like Color, its intensity kept
        m.GetLightColorEnd(n, rgb, &intensity);
        if (set) {
            Write3(rgb, *x, *y, *z, 1.0 / 255.0);
            m.SetLightColorEnd(n, rgb, intensity);
            m.GetLightColorEnd(n, rgb, &intensity);
        }
        result = Read3(rgb, 255.0f);
        break;
    default: // Pos, Rot: read only
        if (set)
            return false;
        // The return value can be ignored because a model is known to be attached here, so
        // GetNodeTransform fills the output even when the node is not found.
        if (which == 13)
            GetNodeTransform(&result, nullptr);
        else
            GetNodeTransform(nullptr, &result);
        break;
    }
    if (!set)
        Out(result, x, y, z);
    return true;
}
