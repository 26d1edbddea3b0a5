/*
 * Runs two blood effects tied to a model node that the SetNode command names. In both, Init loads
 * a particle system and takes its handles, Begin clears the link and leaves the system inactive,
 * and SetNode resolves the node and switches the system on. The puddle attaches its emitters to
 * the node and then only turns their births on and off. The inertia steps its system itself,
 * setting birth rates by the node's speed and moving the birth lines along the path since the last
 * step. UpdateFrame returns false once the entity cannot be found.
 */
#include "Fx/Engine/Effects/EffectInertia.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdio>
#include <cstring>

namespace Effects {
namespace {

// The low 15 bits over 32767 give a value from 0 to 1, both ends included.
float PuddleRandom() {
    return float(Rand() & 0x7FFF) / 32767.0f;
}

// Does not return null: a file that fails to parse is logged and the system is handed back all the
// same. The caller owns it and deletes it in Release.
IParticleSystem* LoadBloodSystem(const char* file, const char* type) {
    IParticleSystem* s = new IParticleSystem;
    if (!s->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file);
    EnsureInstance(s);
    return s;
}

// The position the current player slot stands for: its player, else its view.
V3D CurrentSlotPosition(cWorld* world) {
    const int slot = world->GetCurrentView();
    V3D p = world->GetViewPosition(slot);
    if (cEntity* player = world->GetPlayer(slot))
        player->GetPosition(&p);
    return p;
}

} // namespace

// The blood puddle ---------------------------------------------------------------------

CEffectBloodPuddle::~CEffectBloodPuddle() {
    CEffectBloodPuddle::Release();
}

bool CEffectBloodPuddle::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    const char* text = Pool ? Pool->InitText.c_str() : "";
    particles = LoadBloodSystem(*text ? text : kDefaultFile, GetTypeName());
    emitters[0] = particles->GetDynamicEmitter(0, 0);
    emitters[1] = particles->GetDynamicEmitter(1, 0);
    phases[0] = Phase();
    phases[1] = Phase();
    // The two phases start opposite to each other, so that the emitters do not switch in step from
    // the outset.
    phases[0].births = true;
    return true;
}

bool CEffectBloodPuddle::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles) {
        particles->SetActive(false);
        particles->ResetDynamicEmitters();
    }
    entity[0] = 0;
    linked = false;
    // With duration and start at 0 the next Toggle switches at once. births keeps the value it
    // had.
    for (Phase& p : phases)
        p.duration = p.start = 0;
    wasStill = false;
    return true;
}

// Acts only when the current phase has run out. The duration is chosen before births flips, so it
// belongs to the phase being entered: 0.2 to 1 without births, 0.5 to 1.5 with them. A random
// value of 0.5 gives 0.6 off or 1 on.
void CEffectBloodPuddle::Toggle(Phase* phase) {
    if (FrameTime - phase->start < phase->duration)
        return;
    phase->duration = phase->births ? 0.2f + 0.8f * PuddleRandom() : 0.5f + PuddleRandom();
    phase->births = !phase->births;
    phase->start = FrameTime;
}

bool CEffectBloodPuddle::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(entity);
    if (!e)
        return false;
    // A step of no time gives no speed: everything stays as it was.
    if (!(dt > 0))
        return true;
    V3D at;
    e->GetPosition(&at);
    // Distance over step: 0.004 units in a step of 0.02 is a speed of 0.2, which is below
    // kStillSpeed and counts as still.
    const float speed = (at - previous).Length() / dt;
    previous = at;
    // The phases run on while the entity moves, so they are current when it comes to rest.
    Toggle(&phases[0]);
    Toggle(&phases[1]);
    if (speed >= kStillSpeed) {
        for (CParticleEmitterHandle* h : emitters)
            if (h)
                h->SetBirthEnable(false);
        wasStill = false;
    } else {
        // The first still frame only sets wasStill, and the phases reach the emitters from the
        // second one on. A single moving frame stops the births at once.
        if (wasStill)
            for (int i = 0; i < 2; ++i)
                if (emitters[i])
                    emitters[i]->SetBirthEnable(phases[i].births);
        wasStill = true;
    }
    return true;
}

// Commands other than SetNode are accepted and ignored; false means that the node could not be
// resolved.
bool CEffectBloodPuddle::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg) || !EffectCommandIs(command, wl, "SetNode"))
        return true;
    CModeloHandle* model = nullptr;
    int node = -1;
    if (!ResolveEntityNode(arg, entity, kNameLimit, &model, &node))
        return false;
    // The emitters are attached here, which is why UpdateFrame does not place them.
    for (CParticleEmitterHandle* h : emitters)
        if (h)
            h->AttachToNode(model, node);
    linked = true;
    if (particles) {
        particles->SetActive(true);
        particles->ResetDynamicEmitters();
    }
    return true;
}

bool CEffectBloodPuddle::End() {
    for (CParticleEmitterHandle* h : emitters)
        if (h)
            h->Detach();
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->SetActive(false);
    }
    return true;
}

// The emitter handles go before the system they came from. Pointers are set to null, so Init, End
// of life and a second call can all run this.
void CEffectBloodPuddle::Release() {
    for (CParticleEmitterHandle*& h : emitters) {
        delete h;
        h = nullptr;
    }
    delete particles;
    particles = nullptr;
}

// The inertia --------------------------------------------------------------------------

CEffectInertia::~CEffectInertia() {
    CEffectInertia::Release();
}

bool CEffectInertia::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    particles = LoadBloodSystem(kFile, GetTypeName());
    // UpdateFrame steps this system in sub-steps of its own, so the regular update is switched off
    // to keep it from being stepped twice.
    particles->SetUpdateEnabled(false);
    for (int b = 0; b < 3; ++b)
        emitters[b] = particles->GetDynamicEmitter(b, 0);
    instance = particles->GetInstance(0);
    // Only the two tentacle emitters have cones and lines. An entry is null where its emitter is
    // missing, so each use tests it.
    for (int i = 0; i < 2; ++i) {
        cones[i] = emitters[i] ? emitters[i]->GetConeDirection() : nullptr;
        lines[i] = emitters[i] ? emitters[i]->GetLineDistribution() : nullptr;
    }
    return true;
}

bool CEffectInertia::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles) {
        particles->SetActive(false);
        particles->ResetDynamicEmitters();
    }
    subStep = 0.03f;
    entity[0] = 0;
    linked = false;
    node = -1;
    birthRate = unread = 0;
    lastUpdate = 0;
    lastUpdateNode = previousNode = lastMovement = V3D();
    updates = 0;
    return true;
}

bool CEffectInertia::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    if (EffectCommandIs(command, wl, "SetNode")) {
        CModeloHandle* model = nullptr;
        if (!ResolveEntityNode(arg, entity, kNameLimit, &model, &node))
            return false;
        // A lastUpdate of 0 tells UpdateFrame that no step has been taken for this link. It then
        // starts at the new node instead of sweeping the lines across from the old one.
        lastUpdate = 0;
        lastUpdateNode = V3D();
        linked = true;
        if (particles) {
            particles->SetActive(true);
            particles->ResetDynamicEmitters();
        }
    } else if (EffectCommandIs(command, wl, "Setup")) {
        // Three numbers separated by spaces; a shorter text changes only the leading ones.
        if (arg)
            std::sscanf(arg, "%f %f %f", &unread, &birthRate, &speedThreshold);
    }
    return true;
}

bool CEffectInertia::UpdateFrame(float dt) {
    cEntity* e = FindLiveEntity(entity);
    CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
    if (!model)
        return false;
    bool visible = model->WasRendered();
    const V3D p = model->GetPosition();
    V3D n = p;
    M4D m;
    // A node that was never found is never asked of the model: the model's place stands in.
    if (node >= 0 && node < model->GetNodeCount() && NodeWorldMatrix(model, node, &m))
        n = m.GetTranslation();
    // When the node is at exactly the same place as in the last frame, the last movement stands
    // in, so speed and direction do not drop to zero.
    const V3D movement = n != previousNode ? n - previousNode : lastMovement;
    cWorld* world = GetWorld();
    // kNearSq is 1500 squared, which saves a square root. Beyond 1500 units the effect counts as
    // not visible: births stop and the sub-steps are dropped.
    if (visible && world && (n - CurrentSlotPosition(world)).LengthSq() > kNearSq)
        visible = false;
    // The speed divides by the step: a step of no time leaves the rates as they were.
    if (dt > 0) {
        // With a threshold of 200 and a birth rate of 50, a movement of 6 in a step of 0.02 is a
        // speed of 300, so the emitters get 50 and 15. At or below the threshold both get 0.
        const float rate = visible && movement.Length() / dt > speedThreshold ? birthRate : 0;
        if (emitters[0])
            emitters[0]->SetBirthRate(rate);
        if (emitters[1])
            emitters[1]->SetBirthRate(rate * 0.3f);
    }
    // lastMovement still holds the previous frame's movement here, as it is replaced further down.
    for (CParticleConeDirectionHandle* c : cones)
        if (c)
            c->SetVector(lastMovement.Normalized());
    float floor = 0;
    int surface = 0;
    if (emitters[2]) {
        // The floor is looked for from the model's height down to 5000 below it, and the splash
        // sits 2 above what is found. Without a floor, or out of sight, its births stop.
        if (visible && FloorHeightAt(p.x, p.z, p.y - 5000, p.y, &floor, &surface, false)) {
            emitters[2]->SetBirthEnable(true);
            emitters[2]->SetTranslation(V3D(p.x, floor + 2, p.z));
        } else {
            emitters[2]->SetBirthEnable(false);
        }
    }
    lastMovement = movement;
    const float gap = FrameTime - lastUpdate;
    // Out of sight the whole gap is taken as one step. In sight, time gathers over frames until it
    // fills a sub-step.
    const float u = visible ? subStep : gap;
    if (lastUpdate == 0) {
        lastUpdate = FrameTime;
        lastUpdateNode = n;
    } else if (gap >= u && u > 0 && particles) {
        // A gap of 0.1 with sub-steps of 0.03 gives k = 3, with q at one third, two thirds and the
        // whole of the way to n. The last point is therefore exactly the node's place. The test
        // for u above 0 keeps this division valid.
        const int k = int(gap / u);
        for (int i = 1; i <= k; ++i) {
            const V3D q = lastUpdateNode + (n - lastUpdateNode) * (float(i) / float(k));
            for (CParticleLineDistributionHandle* line : lines)
                if (line) {
                    // Each line starts where it ended in the sub-step before, so the births join
                    // into one trail without gaps.
                    line->SetPoint(0, line->GetPoint(1));
                    line->SetPoint(1, q);
                }
            particles->Update(u, i == k);
            ++updates;
        }
        lastUpdate = FrameTime;
        lastUpdateNode = n;
    }
    previousNode = n;
    return true;
}

bool CEffectInertia::End() {
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->SetActive(false);
    }
    return true;
}

// Goes from the handles taken from emitters, through the emitters and the instance, to the system
// they all came from.
void CEffectInertia::Release() {
    for (CParticleConeDirectionHandle*& c : cones) {
        delete c;
        c = nullptr;
    }
    for (CParticleLineDistributionHandle*& l : lines) {
        delete l;
        l = nullptr;
    }
    for (CParticleEmitterHandle*& h : emitters) {
        delete h;
        h = nullptr;
    }
    delete instance;
    instance = nullptr;
    delete particles;
    particles = nullptr;
}

} // namespace Effects
