/*
 * Shows particles as whole models instead of sprites. Reading the attributes fills a cache of
 * hidden model instances, and Render then pairs the particle list with that cache by position,
 * moving one instance to the place PlaceOf works out for its particle and hiding those left over.
 * The cache array and its loaded count are the shared state: loading, adopting and releasing keep
 * them in step, and the loops over the cache stop at the loaded count, not at the ModelCache
 * property. The property methods reach the fields through one small table and pass other names on
 * to the base.
 */
#include "Fx/Engine/ParticleSystem/ParticleRenderModel.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/ModelFXSet.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderBuffers.h"
#include "Fx/Engine/ParticleSystem/ParticleRenderFields.h"
#include "Fx/xmlio/xmlinput/XmlParser.h"
#include "Fx/xmlio/xmlinput/XmlValueFormat.h"
#include "Fx/xmlio/xmlinput/XmlWriter.h"
#include "Global/Math/VectorInline.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>

namespace PS {

namespace {

V3D Cross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

// The fourth element is set to 0, so the row acts as a direction and carries no translation.
void SetRow(M4D& m, int r, const V3D& v) {
    m.m[4 * r] = v.x, m.m[4 * r + 1] = v.y, m.m[4 * r + 2] = v.z, m.m[4 * r + 3] = 0;
}

// The rotation of the unit quaternion (x, y, z, w) as a row-vector matrix.
void QuaternionMatrix(M4D* out, const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The identity supplies the fourth row and column, which the assignments below leave alone.
    out->SetIdentity();
    float* m = out->m;
    m[0] = 1 - 2 * (y * y + z * z), m[1] = 2 * (x * y - z * w), m[2] = 2 * (x * z + y * w);
    m[4] = 2 * (x * y + z * w), m[5] = 1 - 2 * (x * x + z * z), m[6] = 2 * (y * z - x * w);
    m[8] = 2 * (x * z - y * w), m[9] = 2 * (y * z + x * w), m[10] = 1 - 2 * (x * x + y * y);
}

// A missing or empty attribute leaves *out as it was, so the field keeps its earlier value.
void ReadV3D(const XML::Element& e, const char* name, V3D* out) {
    const char* text = e.GetAttribute(name, nullptr);
    if (text && *text)
        ParseV3D(out, text);
}

// The rows point into r itself, so the table is built anew for each call and must not outlive f.
// The result of f is passed back, which is how the setters learn whether a name was found.
template <class R, class F> auto WithModelRows(R& r, F f) {
    const RenderFieldRow rows[] = {
        {"ModelCache", "int", &r.ModelCache, sizeof(int32_t)},
        {"PositionOffset", "V3D", &r.PositionOffset, sizeof(V3D)},
        {"RotationOffset", "V3D", &r.RotationOffset, sizeof(V3D)},
        {"UseAlpha", "bool", &r.UseAlpha, sizeof(bool)},
    };
    return f(rows, int(sizeof(rows) / sizeof(rows[0])));
}

} // namespace

CParticleRenderModel::~CParticleRenderModel() {
    ReleaseCache();
}

// Hides an instance before giving it back to the model manager. The pointer and count are reset at
// the end, so a second call, or the destructor after an explicit release, finds nothing to do.
void CParticleRenderModel::ReleaseCache() {
    for (int i = 0; i < m_loaded; ++i) {
        if (!m_cache[i])
            continue;
        CModelo::SetVisible(m_cache[i], false);
        ReleaseModel(&m_cache[i], false);
    }
    delete[] m_cache;
    m_cache = nullptr;
    m_loaded = 0;
}

// Copies the pointers, not the models; the caller keeps its own array. The old cache is released
// first, so models must not point at this renderer's present cache. A count of 0 or less just
// empties it.
void CParticleRenderModel::AdoptCache(CModelo** models, int count) {
    ReleaseCache();
    if (count <= 0)
        return;
    m_cache = new CModelo*[size_t(count)];
    for (int i = 0; i < count; ++i)
        m_cache[i] = models[i];
    m_loaded = count;
}

// An empty file name or a count of 0 or less leaves the renderer with an empty cache, and Render
// then places nothing.
void CParticleRenderModel::LoadCache() {
    ReleaseCache();
    if (ModelFile.empty() || ModelCache <= 0)
        return;
    const uint32_t flags = ParticlePreloading() ? kPreloadFlags : kLoadFlags;
    m_cache = new CModelo*[size_t(ModelCache)];
    for (int i = 0; i < ModelCache; ++i) {
        CModelo* m = CreateModel(ModelFile.c_str(), flags, nullptr);
        if (!m) {
            // Not even a placeholder: the cache holds what loaded so far.
            DebugPrintfCh(DEBUG_CH_WARNING, "PS: Render Model \"%s\" not loaded\n", ModelFile.c_str());
            break;
        }
        // Render walks nodeTable for the instances it places, so the table is built here, once per
        // instance.
        m->BuildNodeTable();
        CModelo::SetVisible(m, false);
        // The count grows only after a successful load, so entries below m_loaded are set even
        // when the loop stops early.
        m_cache[m_loaded++] = m;
    }
}

// Works out the placement without touching a model. The position goes through the placement matrix
// when there is one; the orientation is used as it stands.
CParticleRenderModel::Placement CParticleRenderModel::PlaceOf(const CParticlePoint& p, const M4D* placement) const {
    Placement out{};
    V3D P = p.Position;
    if (placement)
        M4DTransformPoint(&P, P, *placement);
    const V3D view = V3DNormalizedInline(ParticleRender_Camera().position - P);
    const V3D O = V3DNormalizedInline(p.Orientation);
    M4D frame;
    // Both of these kinds are read as CParticleDynamic; for other kinds, or without PhysicsInfo,
    // the frame is built from the orientation and the view.
    const CParticleDynamic* d = p.GetType() == PARTICLE_DYNAMIC || p.GetType() == PARTICLE_LEAF
                                    ? static_cast<const CParticleDynamic*>(&p)
                                    : nullptr;
    if (d && d->PhysicsInfo) {
        QuaternionMatrix(&frame, d->PhysicsInfo->orientation);
    } else {
        // O along the view gives a zero X and a degenerate frame: angles of 0.
        const V3D X = V3DNormalizedInline(Cross(O, view));
        const V3D Y = V3DNormalizedInline(Cross(X, O));
        SetRow(frame, 0, Y);
        SetRow(frame, 1, X);
        SetRow(frame, 2, -O);
    }
    // The test on the three angles catches the NaN that a degenerate frame can give, before it
    // reaches the model's rotation.
    V3D angles = frame.GetEuler();
    if (!std::isfinite(angles.x) || !std::isfinite(angles.y) || !std::isfinite(angles.z))
        angles = V3D(0, 0, 0);
    // The offsets are added after the placement, so PositionOffset is not turned by the placement
    // matrix or by the particle's own angles.
    out.position = P + PositionOffset;
    out.angles = angles + RotationOffset;
    // A negative amount means no dissolve. With UseAlpha, an alpha of 0.25 gives 0.75, while an
    // alpha of 1 or more leaves the effect off.
    out.dissolve = -1;
    if (UseAlpha) {
        const float a = p.Color.w;
        if (a < 1) {
            const float amount = 1 - a;
            out.dissolve = amount < 0 ? 0 : amount > 1 ? 1 : amount;
        }
    }
    return out;
}

// With 5 instances loaded, 8 particles leave the last three without a model, and 3 particles leave
// instances 3 and 4 to be hidden by the closing loop. A reversed list changes which particles get
// the instances.
void CParticleRenderModel::Render(float, PtrList& particles, const M4D* placement) {
    int i = 0;
    for (const PtrList::Node* n = m_reverse ? particles.Last() : particles.First(); n;
         n = m_reverse ? n->prev : n->next, ++i) {
        if (i >= m_loaded)
            continue;
        // The list stores untyped pointers, so the value is first taken as CParticle and only then
        // narrowed by the checked cast.
        const CParticlePoint* p = dynamic_cast<const CParticlePoint*>(static_cast<const CParticle*>(n->value));
        CModelo* m = m_cache[i];
        if (!p || !m)
            continue;
        if (!m->visible)
            CModelo::SetVisible(m, true);
        const Placement at = PlaceOf(*p, placement);
        m->position = at.position;
        m->rotation = at.angles;
        // The model's motion history starts afresh at its new place.
        for (int k = 0; k < m->nodeCount; ++k)
            m->nodeTable[k].lastSetFrame = -1;
        if (UseAlpha) {
            // Called for both states, so an instance that dissolved for one particle has the
            // effect switched off when an opaque one takes it over.
            CModelFX* fx = m->SetModelFXEnabled(MODELFX_DISOLVE, at.dissolve >= 0);
            if (fx && at.dissolve >= 0)
                static_cast<CModelFXDisolve*>(fx)->Amount = at.dissolve;
        }
    }
    for (int k = i; k < m_loaded; ++k)
        if (m_cache[k] && m_cache[k]->visible)
            CModelo::SetVisible(m_cache[k], false);
}

void CParticleRenderModel::OnHide() {
    for (int k = 0; k < m_loaded; ++k)
        if (m_cache[k])
            CModelo::SetVisible(m_cache[k], false);
}

void CParticleRenderModel::WriteAttributes(XML::Writer& w) {
    CParticleRender::WriteAttributes(w);
    w.WriteAttribute("ModelFile", ModelFile.c_str());
    w.WriteAttribute("RootNode", RootNode.c_str());
    w.WriteAttributeInt("ModelCache", ModelCache);
    w.WriteAttributeV3D("PositionOffset", PositionOffset.x, PositionOffset.y, PositionOffset.z);
    w.WriteAttributeV3D("RotationOffset", RotationOffset.x, RotationOffset.y, RotationOffset.z);
    w.WriteAttributeBool("UseAlpha", UseAlpha);
}

// LoadCache comes last because it needs ModelFile and ModelCache as just read. Reading again
// therefore drops the old instances and loads new ones.
void CParticleRenderModel::ReadAttributes(XML::Element& e) {
    CParticleRender::ReadAttributes(e);
    const char* file = e.GetAttribute("ModelFile", "");
    ModelFile = file ? file : "";
    const char* root = e.GetAttribute("RootNode", "");
    RootNode = root ? root : "";
    ModelCache = e.GetAttributeInt("ModelCache", nullptr, 0);
    ReadV3D(e, "PositionOffset", &PositionOffset);
    ReadV3D(e, "RotationOffset", &RotationOffset);
    UseAlpha = e.GetAttributeBool("UseAlpha", nullptr, false);
    LoadCache();
}

void CParticleRenderModel::GetPropertyInfo(int index, char* name, char* typeName) const {
    if (index < kBasePropertyCount)
        return CParticleRender::GetPropertyInfo(index, name, typeName);
    // The row table needs pointers to non-const fields; here they serve only to describe the
    // properties.
    auto& self = const_cast<CParticleRenderModel&>(*this);
    WithModelRows(self, [&](const RenderFieldRow* rows, int count) {
        RenderFieldInfo(rows, count, index - kBasePropertyCount, name, typeName);
        return 0;
    });
}

void CParticleRenderModel::SetProperty(const char* name, const void* value) {
    if (!name || !value)
        return;
    // "ModelCache" changes the count only: Render never passes the loaded models.
    if (!WithModelRows(*this, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldSet(rows, count, name, value);
        }))
        CParticleRender::SetProperty(name, value);
}

void CParticleRenderModel::GetProperty(const char* name, void* value) const {
    if (!name || !value)
        return;
    auto& self = const_cast<CParticleRenderModel&>(*this);
    if (!WithModelRows(self, [&](const RenderFieldRow* rows, int count) {
            return RenderFieldGet(rows, count, name, value);
        }))
        CParticleRender::GetProperty(name, value);
}

CParticleRender* CParticleRenderModel::Clone() const {
    // The base makes the new object, and the checked cast guards the copying of this class's own
    // fields.
    CParticleRender* r = CParticleRender::Clone();
    if (CParticleRenderModel* m = dynamic_cast<CParticleRenderModel*>(r)) {
        // The count but no model: a clone places nothing until read again.
        m->ModelCache = ModelCache;
        m->PositionOffset = PositionOffset;
        m->RotationOffset = RotationOffset;
        m->UseAlpha = UseAlpha;
    }
    return r;
}

} // namespace PS
