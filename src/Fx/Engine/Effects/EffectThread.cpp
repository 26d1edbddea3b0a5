/*
 * Runs two effects on scripted particle systems. The dynamic thread empties its emitter each frame
 * and emits two particles from one seed, one at each linked node, so the thread follows both
 * entities. The blood puzzle keeps its particles between frames, and script commands add them,
 * remove them from either end or move the system; a script function is called when the emitter
 * runs empty. Both own the handles they take from the system and delete them before it.
 */
#include "Fx/Engine/Effects/EffectThread.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {
namespace {

// The result is never null: a failed load is logged and the object is returned anyway. The caller
// owns it.
IParticleSystem* LoadScriptedSystem(const char* file, const char* type) {
    IParticleSystem* s = new IParticleSystem;
    if (!file || !*file || !s->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file ? file : "");
    EnsureInstance(s);
    return s;
}

// Matches the callback form of ForEachDynamicEmitter; the pointer must refer to a bool that lives
// through the call.
void SetBirthsOf(void* on, CParticleEmitterHandle* e) {
    e->SetBirthEnable(*static_cast<bool*>(on));
}

} // namespace

// The dynamic thread -------------------------------------------------------------------

CEffectDynamicThread::~CEffectDynamicThread() {
    CEffectDynamicThread::Release();
}

bool CEffectDynamicThread::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    // Drops the system and handles of an earlier Init before new ones are stored over them.
    Release();
    particles = LoadScriptedSystem(Pool ? Pool->InitText.c_str() : "", GetTypeName());
    emitter = particles->GetDynamicEmitter(0, 0);
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
    start = Link();
    finish = Link();
    return true;
}

// Resets alpha, fade and size factors but leaves the links alone; Init and End clear those.
bool CEffectDynamicThread::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles) {
        particles->SetActive(true);
        particles->ResetDynamicEmitters();
    }
    alpha = fadeStart = fadeTarget = 1;
    fadeDuration = fadeRemaining = 0;
    baseSize = seed ? seed->GetSize() : 0;
    startFactor = endFactor = 1;
    return true;
}

bool CEffectDynamicThread::LinkTo(Link* link, const char* value) {
    char name[kNameLimit + 1];
    CModeloHandle* model = nullptr;
    int node = -1;
    // Resolves into locals first, so a failed lookup keeps the former link. The model pointer is
    // not stored; UpdateFrame finds the model again from the entity's name.
    if (!ResolveEntityNode(value, name, kNameLimit, &model, &node))
        return false;
    std::memcpy(link->entity, name, sizeof(name));
    link->node = node;
    return true;
}

// Returns false only when a link cannot be resolved; unknown commands and those without an
// argument give true.
bool CEffectDynamicThread::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    bool ok = true;
    if (SplitEffectCommand(command, &wl, &arg) && arg) {
        auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
        float a = 0, b = 0, c = 0;
        if (is("LinkToNodeIni")) {
            ok = LinkTo(&start, arg);
        } else if (is("LinkToNodeEnd")) {
            ok = LinkTo(&finish, arg);
        } else if (is("Alpha")) {
            std::sscanf(arg, "%f", &a);
            alpha = a;
            // Ends a running fade, which would replace this alpha on the next frame.
            fadeRemaining = 0;
        } else if (is("Fade")) {
            // Takes duration, start and target: "2,0,1" goes from invisible to full in 2 seconds.
            std::sscanf(arg, "%f,%f,%f", &a, &b, &c);
            fadeDuration = a;
            fadeStart = b;
            fadeTarget = c;
            fadeRemaining = a;
        } else if (is("FadeTo")) {
            std::sscanf(arg, "%f,%f", &a, &b);
            fadeDuration = fadeRemaining = a;
            // Starts from the current alpha, so it can interrupt another fade without a jump.
            fadeStart = alpha;
            fadeTarget = b;
        } else if (is("FadeIn") || is("FadeOut")) {
            std::sscanf(arg, "%f", &a);
            // Both are a FadeTo with a fixed target, 1 for FadeIn and 0 for FadeOut.
            fadeTarget = is("FadeIn") ? 1.0f : 0.0f;
            fadeDuration = fadeRemaining = a;
            fadeStart = alpha;
        } else if (is("SizeIni")) {
            std::sscanf(arg, "%f", &startFactor);
        } else if (is("SizeEnd")) {
            std::sscanf(arg, "%f", &endFactor);
        }
    }
    // The base class gets each command too, including those handled above.
    CEffectBase::SetParam(command);
    return ok;
}

bool CEffectDynamicThread::UpdateFrame(float dt) {
    // An end with an empty name is not tested, so a thread that is not linked yet keeps running,
    // while one whose entity has gone ends.
    if ((start.entity[0] && !FindLiveEntity(start.entity)) || (finish.entity[0] && !FindLiveEntity(finish.entity))) {
        DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(),
                    Pool ? Pool->Name.c_str() : "");
        return false;
    }
    if (particles)
        particles->ResetDynamicEmitters();
    if (fadeRemaining > 0) {
        fadeRemaining -= dt;
        // Stopping at 0 makes the last step give exactly the target, which the comparison with 0
        // below relies on.
        if (fadeRemaining < 0)
            fadeRemaining = 0;
        // With "Fade 2,0,1" and 0.5 seconds left, alpha is 1 + 0.25 * (0 - 1) = 0.75.
        alpha = fadeTarget + fadeRemaining / fadeDuration * (fadeStart - fadeTarget);
        // A fade that reaches 0 ends the effect. An Alpha command of 0 only hides the thread, as
        // no fade is running then.
        if (alpha == 0)
            return false;
    }
    if (emitter)
        emitter->SetAlphaFade(alpha);
    // Until both ends are linked there is no thread to draw; an end whose
    // node was not found is never asked of its model.
    M4D a, b;
    auto endAt = [](const Link& link, M4D* m) {
        cEntity* e = link.node >= 0 ? FindLiveEntity(link.entity) : nullptr;
        CModeloHandle* model = e ? e->GetModelHandle() : nullptr;
        // The index was resolved when the link was made, so it is checked against the node count
        // of the model the entity has now.
        return model && link.node < model->GetNodeCount() && NodeWorldMatrix(model, link.node, m);
    };
    if (!emitter || !seed || !endAt(start, &a) || !endAt(finish, &b))
        return true;
    // One seed serves both ends, so each Emit has to follow its own position and size. The start
    // particle is born first, then the end one.
    seed->SetPosition(a.GetTranslation());
    seed->SetSize(startFactor * baseSize);
    emitter->Emit(0);
    seed->SetPosition(b.GetTranslation());
    seed->SetSize(endFactor * baseSize);
    emitter->Emit(0);
    return true;
}

bool CEffectDynamicThread::End() {
    // The links are dropped, so the next run has to link both ends again.
    start = Link();
    finish = Link();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->DetachInstances();
        particles->SetActive(false);
    }
    return CEffectBase::End();
}

void CEffectDynamicThread::Release() {
    // The seed and emitter are handles owned here and go before the system they came from.
    delete seed;
    delete emitter;
    delete particles;
    seed = nullptr;
    emitter = nullptr;
    particles = nullptr;
}

// The blood puzzle ---------------------------------------------------------------------

CEffectBloodPuzzle::~CEffectBloodPuzzle() {
    CEffectBloodPuzzle::Release();
}

bool CEffectBloodPuzzle::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    particles = LoadScriptedSystem(Pool ? Pool->InitText.c_str() : "", GetTypeName());
    emitter = particles->GetDynamicEmitter(0, 0);
    onEmpty.clear();
    return true;
}

bool CEffectBloodPuzzle::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles) {
        particles->SetActive(true);
        particles->ResetDynamicEmitters();
    }
    removeFirst = removeFirstAccumulator = removeLast = 0;
    // Nothing has been born yet in this run; until it has, an empty emitter is not reported.
    seen = false;
    emptyReported = true;
    return true;
}

bool CEffectBloodPuzzle::UpdateFrame(float dt) {
    if (particles && particles->GetActiveParticleCount() > 0)
        seen = true;
    if (removeLast > 0 && emitter)
        emitter->DeleteLastParticle();
    if (removeFirst > 0) {
        removeFirstAccumulator += dt;
        // Counts whole periods in the saved-up time. With a period of 0.25 and 0.6 seconds saved,
        // 2.4 are due: two particles go and 0.1 second is carried over.
        const float due = removeFirstAccumulator / removeFirst;
        // However small the period, no more are due than the emitter can hold.
        const int k = due < 65536.0f ? int(due) : 65536;
        removeFirstAccumulator -= float(k) * removeFirst;
        // The negated test also catches a result that is not a number, as well as the large
        // remainder left when the count was capped.
        if (!(removeFirstAccumulator >= 0 && removeFirstAccumulator < removeFirst))
            removeFirstAccumulator = 0;
        // Stops once the emitter is empty, however many removals are still due.
        for (int i = 0; i < k && emitter && emitter->GetParticleCount() > 0; ++i)
            emitter->DeleteFirstParticle();
    }
    if (!seen) {
        emptyReported = false;
        return true;
    }
    const int n = emitter ? emitter->GetParticleCount() : 0;
    // A particle present arms the report again, so the script function is called once each time
    // the emitter runs empty and not on every empty frame.
    if (n > 0) {
        emptyReported = false;
    } else if (!emptyReported) {
        emptyReported = true;
        if (!onEmpty.empty()) {
            const char* name = Name.c_str();
            // Passes the effect's Name as the only text.
            CallScriptFunction(onEmpty.c_str(), nullptr, 0, &name, 1);
        }
    }
    return true;
}

bool CEffectBloodPuzzle::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    V3D v;
    int b = 0, e = 0;
    float f = 0;
    // Makes a fresh handle for each use, which the unique_ptr deletes; it is null without a
    // system, so callers test it.
    auto instance0 = [&]() { return std::unique_ptr<CParticleInstanceHandle>(particles ? particles->GetInstance(0) : nullptr); };
    if (arg && is("MatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (auto h = instance0())
                h->SetTranslation(v);
    } else if (arg && is("MatrixEuler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (auto h = instance0())
                h->SetRotation(v.x, v.y, v.z);
    } else if (arg && is("MatrixVector")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (auto h = instance0())
                h->SetMatrix(DirectionMatrix(v));
    } else if (arg && is("EmitterMatrixTranslation")) {
        // Batch and emitter come before the position: "0,2,(1,0,5)" puts emitter 2 of batch 0 at
        // (1, 0, 5).
        if (std::sscanf(arg, "%d,%d,(%f,%f,%f)", &b, &e, &v.x, &v.y, &v.z) == 5 && particles)
            if (std::unique_ptr<CParticleEmitterHandle> h{particles->GetDynamicEmitter(b, e)})
                h->SetTranslation(v);
    } else if (arg && is("RemoveLast")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            removeLast = f;
    } else if (arg && is("RemoveFirst")) {
        if (std::sscanf(arg, "%f", &f) == 1) {
            // The value is the time between removals, and 0 or less stops them. The saved time
            // restarts so that a new period begins in full.
            removeFirst = f;
            removeFirstAccumulator = 0;
        }
    } else if (is("InstantBirth")) {
        if (emitter) {
            emitter->Emit(0);
            // Born here is alive since the begin, whether or not the system has counted it yet.
            seen = seen || emitter->GetParticleCount() > 0;
        }
    } else if (is("InstantRemoveFirst")) {
        if (emitter)
            emitter->DeleteFirstParticle();
    } else if (is("InstantRemoveLast")) {
        if (emitter)
            emitter->DeleteLastParticle();
    } else if (is("BirthEnabledAll")) {
        // A missing or unreadable argument counts as 0 and turns births off.
        int on = 0;
        if (arg)
            std::sscanf(arg, "%d", &on);
        bool births = on != 0;
        if (particles)
            particles->ForEachDynamicEmitter(&births, SetBirthsOf);
    } else if (arg && is("AlphaFadeOutEmitterSpeed")) {
        if (std::sscanf(arg, "%f", &f) == 1 && emitter)
            emitter->SetAlphaFadeOutEmitterSpeed(f);
    } else if (arg && is("OnEmpty")) {
        // Kept through Begin, which does not clear it, until End or Init does.
        onEmpty = arg;
    }
    return true;
}

bool CEffectBloodPuzzle::End() {
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->DetachInstances();
        particles->SetActive(false);
    }
    // The script function belongs to one run; the next has to name it again with OnEmpty.
    onEmpty.clear();
    return true;
}

void CEffectBloodPuzzle::Release() {
    delete emitter;
    delete particles;
    emitter = nullptr;
    particles = nullptr;
}

} // namespace Effects
