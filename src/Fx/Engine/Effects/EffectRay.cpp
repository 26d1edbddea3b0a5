/*
 * Drives a ray effect from a timer: UpdateFrame counts down and, at zero, has Rebuild recompute
 * the whole point array and EmitPoints replace the old particles with new ones. Script commands
 * set the ends, as positions in two spare slots of the array or as entity links, and EndPoint
 * picks between them at each rebuild. Begin clears both, so these commands must follow it. The
 * bounding sphere left by the last rebuild decides whether the ray is drawn.
 */
#include "Fx/Engine/Effects/EffectRay.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/Spline.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

int g_raySpecialHide = 0;
cIGvar RaySpecialHideGvar("RaySpecialHide", &g_raySpecialHide, 0, "Hides rays tagged as SpecialHide");

// The mask keeps 15 bits, 0 to 32767, so the quotient covers 0 to 1 with both ends reachable.
float RayRandom() {
    return float(Rand() & 0x7FFF) / 32767.0f;
}

V3D RayCross(const V3D& a, const V3D& b) {
    V3D out;
    V3DCross(&out, a, b);
    return out;
}

} // namespace

CEffectRay::~CEffectRay() {
    CEffectRay::Release();
}

bool CEffectRay::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = kEffectForever;
    Release();
    const char* file = Pool ? Pool->InitText.c_str() : "";
    particles = new IParticleSystem;
    // A failed load is only logged and Init still succeeds; if no emitter comes back, the seed
    // stays null and EmitPoints returns early.
    if (!*file || !particles->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file);
    EnsureInstance(particles);
    instance = particles->GetInstance(0);
    emitter = particles->GetDynamicEmitter(0, 0);
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
    return true;
}

bool CEffectRay::Begin(const char* params) {
    CEffectBase::Begin(params);
    float life = 0;
    // Zeroed first because sscanf leaves fields missing from the text untouched: "2,0.1" gives a
    // life of 2, a period of 0.1 and no displacement, hence a straight ray.
    period = size = minDisplacement = maxDisplacement = 0;
    if (params)
        std::sscanf(params, "%f,%f,%f,%f,%f", &life, &period, &size, &minDisplacement, &maxDisplacement);
    LifeTime = life > 0 ? life : kEffectForever;
    for (V3D& p : points)
        p = V3D();
    pointCount = 0;
    sphereCentre = V3D();
    sphereRadius = 0;
    countdown = 0;
    ini = Link();
    end = Link();
    specialHide = false;
    rebuilds = 0;
    if (particles)
        particles->SetActive(true);
    return true;
}

bool CEffectRay::Visible() const {
    const float r = sphereRadius;
    return IsBoxAroundPointVisible(sphereCentre, V3D(r, r, r));
}

bool CEffectRay::UpdateFrame(float dt) {
    // A hidden ray drops its particles but stays alive by returning true; its countdown stands
    // still and its links are not checked meanwhile.
    if ((g_raySpecialHide > 0 && specialHide) || !Visible()) {
        if (particles)
            particles->ResetDynamicEmitters();
        return true;
    }
    if ((ini.entity[0] && !FindLiveEntity(ini.entity)) || (end.entity[0] && !FindLiveEntity(end.entity))) {
        DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(),
                    Pool ? Pool->Name.c_str() : "");
        return false;
    }
    countdown -= dt;
    if (countdown <= 0) {
        Rebuild();
        EmitPoints();
    }
    return true;
}

// The node is read through the entity found by name now, so a model the
// entity has dropped since the link command is never touched; a link whose
// node was not found keeps the configured position.
V3D CEffectRay::EndPoint(const Link& link, int slot) const {
    if (link.entity[0] && link.node >= 0) {
        cEntity* e = FindLiveEntity(link.entity);
        CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
        M4D m;
        if (model && link.node < model->GetNodeCount() && NodeWorldMatrix(model, link.node, &m))
            return m.GetTranslation();
    }
    return points[slot];
}

void CEffectRay::Rebuild() {
    // The configured ends live in slots 82 and 83, outside the drawn range 0 to 81, so overwriting
    // the first and last point here does not lose them.
    const V3D start = EndPoint(ini, kIniSlot), finish = EndPoint(end, kEndSlot);
    points[0] = start;
    points[kRayPoints - 1] = finish;
    Subdivide(0, kRayPoints - 1, 0);
    countdown = period;
    pointCount = kRayPoints;
    sphereCentre = (start + finish) * 0.5f;
    sphereRadius = (finish - start).Length() * 0.5f;
    ++rebuilds;
}

void CEffectRay::Subdivide(int i, int k, int depth) {
    if (k - i < 3)
        return;
    // The full span of 81 is 3 to the fourth power, so it splits evenly into 27, 9, 3 and 1 and
    // every point between the ends gets placed. A new point count would have to keep this form.
    const int s = int(float(k - i) * 0.33333334f);
    const int a = i + s, b = i + 2 * s;
    const V3D d = points[k] - points[i];
    const float length = d.Length();
    const V3D u = d.Normalized();
    points[a] = points[i] + u * (length * 0.3333f);
    points[b] = points[i] + u * (length * 0.6666f);
    // At depth 3 the limits are divided by 27: a maximum of 54 moves the finest points by up to 2.
    float scale = 1;
    for (int n = 0; n < depth; ++n)
        scale *= 3;
    const float lo = minDisplacement / scale, hi = maxDisplacement / scale;
    for (int p : {a, b}) {
        // The double cross product leaves the part of the random direction perpendicular to the
        // span, so points move sideways, not along it.
        const V3D n = RayCross(RayCross(d, PickRandomDirection()), d).Normalized();
        const float amplitude = lo + RayRandom() * (hi - lo);
        points[p] = points[p] + n * amplitude;
    }
    // Both inner points have moved by now, so the smaller pieces follow the bent line.
    Subdivide(i, a, depth + 1);
    Subdivide(a, b, depth + 1);
    Subdivide(b, k, depth + 1);
}

void CEffectRay::EmitPoints() {
    if (particles)
        particles->ResetDynamicEmitters();
    if (!emitter || !seed)
        return;
    for (int i = 0; i < pointCount; ++i) {
        seed->SetPosition(points[i]);
        if (size > 0)
            seed->SetSize(size);
        emitter->Emit(0);
    }
}

bool CEffectRay::LinkTo(Link* link, const char* value, bool randomNode) {
    CModeloHandle* model = nullptr;
    const bool found = ResolveEntityNode(value, link->entity, kNameLimit, &model, &link->node);
    if (!model || !randomNode || std::strcmp(std::strchr(value, '#') + 1, "Random") != 0)
        return found;
    const int count = model->GetNodeCount();
    // A model without nodes has no node to pick.
    if (count < 1) {
        link->node = -1;
        return false;
    }
    // The node is drawn once per command, not per rebuild. Truncation keeps the index below count:
    // with 5 nodes it is at most 4.
    link->node = int(RandRange(0.0f, float(count - 1)));
    return true;
}

bool CEffectRay::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    V3D v;
    if (is("IniLinkToNode"))
        return LinkTo(&ini, arg, false);
    if (is("EndLinkToNode"))
        return LinkTo(&end, arg, true);
    if (is("IniPos")) {
        if (arg && std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            points[kIniSlot] = v;
    } else if (is("EndPos")) {
        if (arg && std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            points[kEndSlot] = v;
    } else if (is("Launch")) {
        // Rebuild must come first, because Visible tests the sphere it sets.
        Rebuild();
        if (Visible())
            EmitPoints();
    } else if (is("SpecialHide")) {
        int value = 0;
        if (arg)
            std::sscanf(arg, "%i", &value);
        specialHide = value > 0;
    }
    return true;
}

bool CEffectRay::End() {
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->SetActive(false);
    }
    return true;
}

void CEffectRay::Release() {
    // Nulling the pointers afterwards lets Init and the destructor both call this without a double
    // delete.
    delete seed;
    delete emitter;
    delete instance;
    delete particles;
    seed = nullptr;
    emitter = nullptr;
    instance = nullptr;
    particles = nullptr;
}

} // namespace Effects
