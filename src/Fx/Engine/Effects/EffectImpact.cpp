/*
 * Plays one-shot particle bursts from up to two particle systems, a and b, loaded from the pool's
 * text. Init loads them, Begin reads a placement command that either places them once or sets up a
 * link (entity, node, offset), and UpdateFrame moves a linked burst along and returns false once
 * its particles have shown and died. System a is moved through its instance and b through its
 * emitters, and both go through Place. Begin clears the link and restores the life times that
 * SetParam may have scaled, so one Init serves many bursts.
 */
#include "Fx/Engine/Effects/EffectImpact.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {

namespace {

M4D TranslationOnly(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

} // namespace

// An entity that is not a cObjEntity gets zero angles, so an offset on it is taken along the world
// axes.
void EntityFrame(cEntity* e, V3D* position, V3D* angles) {
    e->GetPosition(position);
    const auto* obj = dynamic_cast<const cObjEntity*>(e);
    *angles = obj ? obj->GetAngles() : V3D();
}

CEffectImpact::~CEffectImpact() {
    CEffectImpact::Release();
}

// The name is cut out by length because file may point into a longer text, as it does for system
// a. An empty name leaves particles null and both vectors empty, which the other methods test for.
void CEffectImpact::Load(System* s, const char* file, size_t length) {
    Free(s);
    if (!length)
        return;
    const std::string name(file, length);
    s->particles = new IParticleSystem;
    if (!s->particles->ParseFromXML(name.c_str()))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), name.c_str());
    const int batches = s->particles->GetEmitterCount(-1);
    // emitters and lifeTimes are filled side by side. A null handle keeps its place, so that one
    // index means the same emitter in both.
    for (int bi = 0; bi < batches; ++bi)
        for (int e = 0, n = s->particles->GetEmitterCount(bi); e < n; ++e) {
            CParticleEmitterHandle* h = s->particles->GetDynamicEmitter(bi, e);
            s->emitters.push_back(h);
            s->lifeTimes.push_back(h ? h->GetLifeTime() : 0.0f);
        }
}

// Emitter handles go before the system they were taken from. What is left is empty or null, so
// Free can run again, as it does at the start of each Load.
void CEffectImpact::Free(System* s) {
    for (CParticleEmitterHandle* h : s->emitters)
        delete h;
    s->emitters.clear();
    s->lifeTimes.clear();
    delete s->particles;
    s->particles = nullptr;
}

bool CEffectImpact::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* text = Pool ? Pool->InitText.c_str() : "";
    // "hit.xml#smoke.xml" gives a the first 7 characters and b the text after the '#'. Without a
    // '#', b gets length 0 and stays empty.
    const char* hash = std::strchr(text, '#');
    // Without '#' the whole text names system A.
    const size_t lengthA = hash ? size_t(hash - text) : std::strlen(text);
    Load(&a, text, lengthA);
    Load(&b, hash ? hash + 1 : "", hash ? std::strlen(hash + 1) : 0);
    delete instanceA;
    instanceA = nullptr;
    if (a.particles) {
        EnsureInstance(a.particles);
        instanceA = a.particles->GetInstance(0);
    }
    linked = fixedNormal = seen = false;
    entity[0] = 0;
    node = -1;
    return true;
}

// Undoes ScaleLifeTimes by writing back the values that Load stored. Emitters are listed only
// after a system was created, so the early return also covers a null particles.
void CEffectImpact::RestoreLifeTimes(System* s) {
    if (s->emitters.empty())
        return;
    for (size_t i = 0; i < s->emitters.size(); ++i)
        if (s->emitters[i])
            s->emitters[i]->SetLifeTime(s->lifeTimes[i]);
    s->particles->ResetDynamicEmitters();
}

// Multiplies the current value, not the loaded one: a factor of 2 sent twice gives 4 times the
// life, until Begin restores it.
void CEffectImpact::ScaleLifeTimes(System* s, float k) {
    for (CParticleEmitterHandle* h : s->emitters)
        if (h)
            h->SetLifeTime(h->GetLifeTime() * k);
}

void CEffectImpact::Place(const M4D& m) {
    if (instanceA)
        instanceA->SetMatrix(m);
    for (CParticleEmitterHandle* h : b.emitters)
        if (h)
            h->SetMatrix(m);
}

void CEffectImpact::PlaceFixed(const V3D& point, const V3D& direction) {
    M4D m = DirectionMatrix(direction);
    m.SetTranslation(point);
    Place(m);
}

// Stores the hit point in the entity's own axes, by turning its distance from the entity's
// position back through the angles. UpdateFrame turns it forward by the current angles, so the
// burst keeps to the same spot while the entity moves and turns. This needs node at -1, as Begin
// leaves it.
bool CEffectImpact::FollowPoint(const char* name, const V3D& point) {
    CopyBounded(entity, kEntityNameLimit, name, std::strlen(name));
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    linked = true;
    V3D position, angles;
    EntityFrame(e, &position, &angles);
    V3DRotateEulerInverse(&offset, point - position, angles);
    return true;
}

// With nodeLength 0 the entity's own position is followed: node stays -1 and the offset is
// cleared, because UpdateFrame adds it whenever node is below 0. A named node that the model lacks
// is a failure.
bool CEffectImpact::Follow(const char* name, size_t length, const char* nodeName, size_t nodeLength) {
    CopyBounded(entity, kEntityNameMax, name, length);
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    linked = true;
    node = -1;
    offset = V3D();
    if (nodeLength) {
        char nodeText[kNodeNameMax + 1];
        CopyBounded(nodeText, kNodeNameMax, nodeName, nodeLength);
        CModeloHandle* model = e->GetModelHandle();
        node = model ? model->FindNode(nodeText) : -1;
        if (node < 0)
            return false;
    }
    return true;
}

// Places once and leaves linked false, so the burst stays where the node was at that moment. The
// name goes into a local buffer because entity is kept for links.
bool CEffectImpact::FromNode(const char* name, size_t length, const char* nodeName, size_t nodeLength) {
    char who[kEntityNameMax + 1];
    CopyBounded(who, kEntityNameMax, name, length);
    cEntity* e = FindLiveEntity(who);
    if (!e)
        return false;
    if (!nodeLength) {
        V3D position;
        e->GetPosition(&position);
        Place(TranslationOnly(position));
        return true;
    }
    char nodeText[kNodeNameMax + 1];
    CopyBounded(nodeText, kNodeNameMax, nodeName, nodeLength);
    CModeloHandle* model = e->GetModelHandle();
    const int index = model ? model->FindNode(nodeText) : -1;
    M4D m;
    if (!NodeWorldMatrix(model, index, &m))
        return false;
    Place(m);
    return true;
}

// Returns false for a command that is recognised but cannot be carried out, which makes Begin
// fail. A text that does not split, an unknown word or a missing argument returns true and leaves
// the placement as it was.
bool CEffectImpact::Place(const char* text) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(text, &wl, &arg))
        return true;
    // A word compares over its own length, so an empty one is "DoFLW" too.
    auto is = [&](const char* name) { return wl == 0 || EffectCommandIs(text, wl, name); };
    // "Entity#Node": false without the '#'.
    auto split = [](const char* s, size_t* nameLength, const char** nodeName) {
        const char* hash = std::strchr(s, '#');
        if (!hash)
            return false;
        *nameLength = size_t(hash - s);
        *nodeName = hash + 1;
        return true;
    };
    // Must stay the first test, since an empty word matches whatever name is tried.
    if (is("DoFLW")) {
        cWorld* world = GetWorld();
        V3D point, vector;
        const char* name = "";
        int surface = 0, flag = 0;
        // No hit to read: nothing to place.
        if (!world || world->GetLastWeaponHitInfo(&point, &vector, &name, &surface, &flag) == 0)
            return false;
        // A hit on a named entity sticks to that entity. Any other hit stays at its point, turned
        // along the reported vector.
        if (name && *name)
            return FollowPoint(name, point);
        PlaceFixed(point, vector);
        return true;
    }
    if (is("DoFootStep")) {
        cWorld* world = GetWorld();
        if (!world)
            return false;
        Place(TranslationOnly(world->LastFootStepPos));
        return true;
    }
    if (!arg)
        return true;
    size_t nameLength = 0;
    const char* nodeName = nullptr;
    if (is("DoLTN")) {
        if (!split(arg, &nameLength, &nodeName))
            return false;
        return Follow(arg, nameLength, nodeName, std::strlen(nodeName));
    }
    // "(0,1,0)@Door#Hinge" follows node Hinge of entity Door with the normal (0,1,0). The '#' is
    // searched for after the '@', and the normal is kept only once the link has succeeded.
    if (is("DoLTN_FixedNormal")) {
        const char* at = std::strchr(arg, '@');
        V3D n;
        if (!at || std::sscanf(arg, "(%f,%f,%f)", &n.x, &n.y, &n.z) != 3 || !split(at + 1, &nameLength, &nodeName))
            return false;
        if (!Follow(at + 1, nameLength, nodeName, std::strlen(nodeName)))
            return false;
        fixedNormal = true;
        normal = n;
        return true;
    }
    if (is("DoFromNode")) {
        if (!split(arg, &nameLength, &nodeName))
            return false;
        return FromNode(arg, nameLength, nodeName, std::strlen(nodeName));
    }
    if (is("DoFixed")) {
        V3D p, d;
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f)", &p.x, &p.y, &p.z, &d.x, &d.y, &d.z) != 6)
            return false;
        PlaceFixed(p, d);
        return true;
    }
    return true;
}

// The link state is cleared before Place, which may set it again. The systems are switched on only
// after Place has succeeded, so a refused command does not start them.
bool CEffectImpact::Begin(const char* params) {
    CEffectBase::Begin(params);
    linked = fixedNormal = seen = false;
    entity[0] = 0;
    node = -1;
    RestoreLifeTimes(&b);
    RestoreLifeTimes(&a);
    if (!Place(params ? params : ""))
        return false;
    if (b.particles)
        b.particles->SetActive(true);
    if (a.particles)
        a.particles->SetActive(true);
    return true;
}

bool CEffectImpact::UpdateFrame(float dt) {
    // Systems the runtime does not step are stepped here, as the other particle effects do.
    for (System* s : {&a, &b})
        if (s->particles && !s->particles->IsUpdateEnabled())
            s->particles->Update(dt, true);
    const bool liveA = a.particles && a.particles->GetActiveParticleCount() > 0;
    const bool liveB = b.particles && b.particles->GetActiveParticleCount() > 0;
    if (liveA || liveB)
        seen = true;
    // The particle count is also zero before the first birth, so seen is what tells a finished
    // burst from one that has not started.
    if (dt < FrameTime && !liveA && !liveB && seen)
        return false;
    if (!linked)
        return true;
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    if (node < 0) {
        V3D position, angles, turned;
        EntityFrame(e, &position, &angles);
        M4D rotation;
        M4DFromEuler(&rotation, angles);
        M4DTransformVector(&turned, offset, rotation);
        Place(TranslationOnly(position + turned));
        return true;
    }
    M4D m;
    // A node without a matrix in this frame keeps the burst at its last place, while a lost entity
    // ends it.
    if (!NodeWorldMatrix(e->GetModelHandle(), node, &m))
        return true;
    // The position comes from the node and the rotation from the stored normal, so the node's own
    // turning has no effect.
    if (fixedNormal) {
        M4D turned = DirectionMatrix(normal);
        turned.SetTranslation(m.GetTranslation());
        m = turned;
    }
    Place(m);
    return true;
}

bool CEffectImpact::End() {
    CEffectBase::End();
    linked = false;
    entity[0] = 0;
    node = -1;
    for (System* s : {&a, &b})
        if (s->particles) {
            s->particles->DetachInstances();
            s->particles->ResetDynamicEmitters();
            s->particles->SetActive(false);
        }
    return true;
}

bool CEffectImpact::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    float k = 0;
    if (EffectCommandIs(command, wl, "LifeTimeMult") && std::sscanf(arg, "%f", &k) == 1) {
        ScaleLifeTimes(&b, k);
        ScaleLifeTimes(&a, k);
    }
    return true;
}

void CEffectImpact::Release() {
    delete instanceA;
    instanceA = nullptr;
    Free(&a);
    Free(&b);
}

} // namespace Effects
