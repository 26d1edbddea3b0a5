/*
 * Runs particle systems loaded from XML as effects and steers them by text commands. A command is
 * split at its first blank into a name and an argument, then tried against a table that both
 * particle effects share; the pooled effect goes on to names of its own for links, periods and
 * callbacks. That pooled effect loads its system in Init and reuses it from Begin to End, while
 * the light one loads at Begin and deletes at End. A flickering variant sits on top of the pooled
 * one and varies one emitter's alpha or births, with sounds. Emitters and instances are reached
 * through small heap handles that the caller must delete.
 */
#include "Fx/Engine/Effects/EffectParticles.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Entities/Entity.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundEmitter.h"
#include "World/CollisionGrid.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace Effects {

// Cuts a command at its first blank without copying, so the argument points into the caller's text
// and lives only as long as it does. "Life 0,1,2.5" gives length 4 and the argument "0,1,2.5";
// "Activate" gives length 8 and a null argument. On null text both outputs stay unwritten.
bool SplitEffectCommand(const char* text, size_t* wordLength, const char** argument) {
    if (!text)
        return false;
    // Only the first blank splits, so later ones stay in the argument; the commands that carry
    // numbers and then a node reference rely on it.
    const char* blank = std::strchr(text, ' ');
    *wordLength = blank ? size_t(blank - text) : std::strlen(text);
    *argument = blank ? blank + 1 : nullptr;
    return true;
}

namespace {

// The system's getters hand out handles that the receiver deletes. These owners free them at the
// end of each command; deleting one drops the handle, not the emitter or instance behind it.
typedef std::unique_ptr<CParticleEmitterHandle> EmitterPtr;
typedef std::unique_ptr<CParticleInstanceHandle> InstancePtr;

// Returns a new[] copy with a terminator added, because the source may be a slice in the middle of
// a longer text. The caller frees it with delete[], as FreeCallbacks does.
char* CopyText(const char* text, size_t length) {
    char* out = new char[length + 1];
    std::memcpy(out, text, length);
    out[length] = 0;
    return out;
}

M4D TranslationMatrix(const V3D& p) {
    M4D m;
    m.SetTranslation(p);
    return m;
}

// "%d,%d" then a blank and a node reference.
const char* AfterBlank(const char* arg) {
    // A null argument and one without a blank both give null, which the link commands take as a
    // missing node reference and answer with false.
    const char* blank = arg ? std::strchr(arg, ' ') : nullptr;
    return blank ? blank + 1 : nullptr;
}

// One command on a system's emitters and instances, as both particle effects
// share them. *handled tells whether a name matched; the answer is false
// only for links to missing entities or nodes. owner is null for the light
// per-use effect, which watches no entity and keeps no link count.
bool RunSharedCommand(IParticleSystem* ps, CEffectParticles* owner, const char* text, size_t wl, const char* arg,
                      bool* handled, NodeRef* linked, int* linkCount, char* watched) {
    *handled = true;
    // Branches that test this first do not match a bare name, so such a command ends up unhandled.
    // "Life" without numbers sets *handled to false, while a bare "BirthRate" tests it inside its
    // branch and counts as handled with no effect.
    const bool has = arg != nullptr;
    auto is = [&](const char* name) { return EffectCommandIs(text, wl, name); };
    // Without a system, or when the getter finds nothing, the pointer is empty and the command
    // does nothing. That still counts as handled and answers true.
    auto emitter = [&](int b, int e) { return EmitterPtr(ps ? ps->GetDynamicEmitter(b, e) : nullptr); };
    auto instance = [&](int i) { return InstancePtr(ps ? ps->GetInstance(i) : nullptr); };
    // Records the entity whose removal ends the effect, as UpdateFrame checks. It does nothing for
    // a caller that passes no buffer.
    auto watch = [&](const char* name) {
        if (watched)
            CopyBounded(watched, kEntityNameLimit, name, std::strlen(name));
    };
    int b = 0, e = 0, n = 0;
    float f = 0, g = 0;
    V3D v;
    if (is("Activate")) {
        if (ps)
            ps->SetActive(true);
    } else if (is("DeActivate")) {
        if (ps)
            ps->SetActive(false);
    } else if (has && is("EmitterActivate")) {
        if (std::sscanf(arg, "%d,%d", &b, &e) == 2)
            if (EmitterPtr h = emitter(b, e))
                h->SetActive(true);
    } else if (has && is("EmitterDeActivate")) {
        if (std::sscanf(arg, "%d,%d", &b, &e) == 2)
            if (EmitterPtr h = emitter(b, e))
                h->SetActive(false);
    } else if (is("ResetDynamicEmitters")) {
        if (ps)
            ps->ResetDynamicEmitters();
    } else if (has && is("Preload")) {
        // The numbers are parted by a blank here, not a comma, and the second is optional:
        // "Preload 2" calls Preload(2, 0).
        if (std::sscanf(arg, "%f %f", &f, &g) < 2)
            g = 0;
        if (ps)
            ps->Preload(f, g);
    } else if (has && (is("Life") || is("EmitterLife"))) {
        // All three values must be read before the emitter is touched, so a malformed argument
        // changes nothing. The other numeric commands check their count in the same way.
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = emitter(b, e))
                h->SetLife(f);
    } else if (has && (is("LifeTime") || is("EmitterLifeTime"))) {
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = emitter(b, e))
                h->SetLifeTime(f);
    } else if (has && is("DistributionOffset")) {
        if (std::sscanf(arg, "%d,%d,(%f,%f,%f)", &b, &e, &v.x, &v.y, &v.z) == 5)
            if (EmitterPtr h = emitter(b, e))
                h->SetDistributionOffset(v);
    } else if (has && is("MatrixTranslation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = instance(0))
                h->SetMatrix(TranslationMatrix(v));
    } else if (has && is("InstanceMatrixTranslation")) {
        if (std::sscanf(arg, "%d,(%f,%f,%f)", &n, &v.x, &v.y, &v.z) == 4)
            if (InstancePtr h = instance(n))
                h->SetMatrix(TranslationMatrix(v));
    } else if (has && is("MatrixTranslate")) {
        // Sets the position alone through SetTranslation, whereas MatrixTranslation above hands
        // over a whole new matrix.
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = instance(0))
                h->SetTranslation(v);
    } else if (has && is("MatrixEuler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = instance(0))
                h->SetRotation(v.x, v.y, v.z);
    } else if (has && is("InstanceMatrixEuler")) {
        if (std::sscanf(arg, "%d,(%f,%f,%f)", &n, &v.x, &v.y, &v.z) == 4)
            if (InstancePtr h = instance(n))
                h->SetRotation(v.x, v.y, v.z);
    } else if (has && is("MatrixVector")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            if (InstancePtr h = instance(0))
                h->SetMatrix(DirectionMatrix(v));
    } else if (has && is("MatrixFromDummy")) {
        // Walks through all dummies that the search yields and keeps the last one, so with several
        // matches the final one places the instance. With no match the instance stays where it
        // was.
        BeginMapDummySearch(arg, true);
        char name[128];
        V3D position, angles, lastPosition, lastAngles;
        bool plain = false, any = false;
        while (NextMapDummy(name, sizeof(name), &position, &angles, &plain)) {
            any = true;
            lastPosition = position;
            lastAngles = angles;
        }
        if (any)
            if (InstancePtr h = instance(0)) {
                M4D m;
                // Only the first two angles are used; the third is fixed at 0.
                M4DFromEuler(&m, V3D(lastAngles.x, lastAngles.y, 0));
                m.SetTranslation(lastPosition);
                h->SetMatrix(m);
            }
    } else if (has && is("MatrixFromNode")) {
        NodeRef ref;
        M4D m;
        // Takes the node's world matrix once. Nothing is remembered, so the instance does not
        // follow the node afterwards, unlike with LinkToNode.
        if (!ResolveNodeRef(arg, &ref) || !NodeWorldMatrix(ref.model, ref.index, &m))
            return false;
        if (InstancePtr h = instance(0))
            h->SetMatrix(m);
    } else if (has && is("LinkToNode")) {
        NodeRef ref;
        // Resolved before anything is touched, so a failed link leaves the earlier attachment and
        // the watched name as they were.
        if (!ResolveNodeRef(arg, &ref))
            return false;
        if (InstancePtr h = instance(0))
            h->AttachToNode(ref.model, ref.index);
        watch(ref.entity);
    } else if (is("Unlink")) {
        if (InstancePtr h = instance(0))
            h->Detach();
        // This resets the caller's own NodeRef; CEffectParticles passes a local copy and clears
        // its members itself.
        if (linked)
            *linked = NodeRef();
        if (watched)
            watched[0] = 0;
    } else if (has && is("InstanceLinkToNode")) {
        NodeRef ref;
        const char* node = AfterBlank(arg);
        // The number is read from the start of the argument and the node from behind its first
        // blank. All three checks have to pass before the instance is attached.
        if (!node || std::sscanf(arg, "%d", &n) != 1 || !ResolveNodeRef(node, &ref))
            return false;
        if (InstancePtr h = instance(n))
            h->AttachToNode(ref.model, ref.index);
        watch(ref.entity);
    } else if (has && is("InsertInstances")) {
        // The bound of 1024 limits what one command can add; zero or a negative count adds none.
        if (std::sscanf(arg, "%d", &n) == 1 && ps)
            for (int i = 0; i < n && i < 1024; ++i)
                ps->AddInstance();
    } else if (has && is("ActiveInstance")) {
        if (std::sscanf(arg, "%d,%d ", &n, &b) == 2 && ps)
            ps->SetInstanceEnabled(n, b != 0);
    } else if (has && is("InstanceUnlink")) {
        if (std::sscanf(arg, "%d", &n) == 1)
            if (InstancePtr h = instance(n))
                h->Detach();
    } else if (has && is("EmitterLinkToNode")) {
        NodeRef ref;
        const char* node = AfterBlank(arg);
        if (!node || std::sscanf(arg, "%d,%d", &b, &e) != 2 || !ResolveNodeRef(node, &ref))
            return false;
        if (EmitterPtr h = emitter(b, e))
            h->AttachToNode(ref.model, ref.index);
        // Several emitters may be linked, but there is one watched name, and only the link that
        // raises the count from 0 sets it. After links to A and then B, A stays watched until the
        // count is back at 0.
        if (linkCount) {
            if (*linkCount == 0)
                watch(ref.entity);
            ++*linkCount;
        }
    } else if (is("EmitterUnlink")) {
        if (has && std::sscanf(arg, "%d,%d", &b, &e) == 2) {
            if (EmitterPtr h = emitter(b, e))
                h->Detach();
            // The count is held at 0, so an unlink without a matching link cannot drive it
            // negative and upset the test for the first link.
            if (linkCount && --*linkCount <= 0) {
                *linkCount = 0;
                if (watched)
                    watched[0] = 0;
            }
        }
    } else if (is("EmitterInstantBirth")) {
        if (has && std::sscanf(arg, "%d,%d", &b, &e) == 2)
            if (EmitterPtr h = emitter(b, e))
                h->Emit(0);
    } else if (is("BirthEnabled")) {
        if (has && std::sscanf(arg, "%d,%d,%d", &b, &e, &n) == 3)
            if (EmitterPtr h = emitter(b, e))
                h->SetBirthEnable(n != 0);
    } else if (owner && is("BirthEnabledAll")) {
        if (has && std::sscanf(arg, "%d", &n) == 1 && ps) {
            bool on = n != 0;
            // The callback is a plain function without captures, so the flag travels through the
            // context pointer. It is a local variable, so the calls must be made before this one
            // returns.
            ps->ForEachDynamicEmitter(&on, [](void* c, CParticleEmitterHandle* h) {
                h->SetBirthEnable(*static_cast<bool*>(c));
            });
        }
    } else if (is("BirthRate")) {
        if (has && std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = emitter(b, e))
                h->SetBirthRate(f);
    } else {
        *handled = false;
    }
    return true;
}

} // namespace

CEffectParticles::~CEffectParticles() {
    CEffectParticles::Release();
}

// Reads the pool's text as "file,life,empty", where both numbers are optional. "fire.xml,5,1"
// gives a life of 5 and ends the effect once its particles are gone; "fire.xml" alone runs without
// a time limit. A file that fails to load is only logged, and Init still answers true.
bool CEffectParticles::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    const char* text = Pool ? Pool->InitText.c_str() : "";
    const char* comma = std::strchr(text, ',');
    const std::string file = comma ? std::string(text, comma) : std::string(text);
    float life = 0;
    int empty = 0;
    if (comma)
        std::sscanf(comma + 1, "%f,%d", &life, &empty);
    delete particles;
    particles = new IParticleSystem;
    if (file.empty() || !particles->ParseFromXML(file.c_str()))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file.c_str());
    EnsureInstance(particles);
    particles->ResetDynamicEmitters();
    // A life of zero, a negative one or none at all means no limit. The value is kept apart from
    // LifeTime because LifeTimeRemain can change LifeTime during a use, and Begin restores it from
    // here.
    initialLifeTime = life > 0 ? life : kEffectForever;
    endWhenEmpty = empty > 0;
    accurateLink = positionLink = cameraLink = entityLink = started = false;
    resetEmittersOnPeriodicEnd = false;
    linkedModel = nullptr;
    linkedNode = -1;
    emitterLinks = 0;
    // An onBase of 0 means that there is no periodic switching; UpdateFrame tests just that.
    onBase = onSpread = onRemaining = offBase = offSpread = offRemaining = 0;
    disableDistance = 0;
    watched[0] = 0;
    return true;
}

void CEffectParticles::FreeCallbacks() {
    delete[] onCallback;
    delete[] offCallback;
    onCallback = offCallback = nullptr;
}

// Starts a new use of the system that Init loaded, without parsing the file again. Links, watched
// name, callbacks and distance limit of the previous use are cleared, so commands have to be sent
// after Begin.
bool CEffectParticles::Begin(const char* params) {
    CEffectBase::Begin(params);
    LifeTime = initialLifeTime;
    watched[0] = 0;
    if (particles) {
        particles->DetachInstances();
        particles->ResetDynamicEmitters();
        particles->SetActive(true);
    }
    disableDistance = 0;
    started = cameraLink = entityLink = false;
    emitterLinks = 0;
    resetEmittersOnPeriodicEnd = false;
    FreeCallbacks();
    return true;
}

// Fetches a fresh handle to instance 0 for the links that UpdateFrame applies each frame. The old
// handle is deleted first, so repeated link commands do not pile up handles.
void CEffectParticles::RenewInstanceHandle() {
    delete instance0;
    instance0 = particles ? particles->GetInstance(0) : nullptr;
}

void CEffectParticles::SetBirthsAll(bool on) {
    if (!particles)
        return;
    particles->ForEachDynamicEmitter(&on, [](void* c, CParticleEmitterHandle* h) {
        h->SetBirthEnable(*static_cast<bool*>(c));
    });
}

void CEffectParticles::Watch(const char* entity) {
    CopyBounded(watched, kEntityNameLimit, entity, std::strlen(entity));
}

// Order matters here: the watched entity is checked first, then distance, emptiness and the
// periodic phase, then the links place the system, and only then is it stepped. False tells the
// caller that the effect is over.
bool CEffectParticles::UpdateFrame(float dt) {
    cEntity* entity = nullptr;
    if (watched[0]) {
        // The entity is looked up by name on every frame and no pointer is kept, so a removed one
        // is noticed here before the links below use its nodes.
        entity = FindLiveEntity(watched);
        if (!entity) {
            DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(),
                        Pool ? Pool->Name.c_str() : "");
            return false;
        }
    }
    if (!particles)
        return false;
    // Switches the system off while the camera is farther from instance 0 than the limit, and on
    // again within it. Without a handle or a camera the state is left alone.
    if (disableDistance > 0) {
        V3D eye, angles;
        InstancePtr h(particles->GetInstance(0));
        if (h && CurrentCamera(&eye, &angles)) {
            if ((eye - h->GetTranslation()).Length() > disableDistance) {
                particles->ResetDynamicEmitters();
                particles->SetActive(false);
                // With started cleared, a system that is empty because it was switched off is not
                // taken for a finished one by the test below.
                started = false;
            } else {
                particles->SetActive(true);
            }
        }
    }
    const int live = particles->GetActiveParticleCount();
    if (live > 0)
        started = true;
    // The started flag keeps the effect alive before its first particle is born. Periodic effects
    // are exempt, since they are meant to be empty between their on phases.
    if (endWhenEmpty && live == 0 && started && onBase == 0)
        return false;
    // Alternates between births on and births off. "Periodic 2,1,3,0" gives on phases of 2 plus a
    // random part of up to 1, and off phases of 3. Both remainders start at 0 after Init, so the
    // first on phase begins in the first frame that gets here. Time beyond the end of a phase is
    // not carried over: with 0.1 left and a dt of 0.3, the next phase still gets its full length.
    if (onBase > 0) {
        const char* pool = Pool ? Pool->Name.c_str() : "";
        if (onRemaining > 0) {
            if (dt < onRemaining) {
                onRemaining -= dt;
            } else {
                onRemaining = 0;
                // Only births stop here; particles already in the air live on, and the system is
                // switched off later, once it is empty.
                SetBirthsAll(false);
                if (offCallback) {
                    const char* texts[2] = {Name.c_str(), pool};
                    CallScriptFunction(offCallback, nullptr, 0, texts, 2);
                }
                offRemaining = offBase + RandRange(0, offSpread);
            }
        } else {
            // Waits for the last particles to die before switching off, so that they do not vanish
            // at the start of the off phase.
            if (particles->GetActiveParticleCount() == 0 && started)
                particles->SetActive(false);
            if (dt < offRemaining) {
                offRemaining -= dt;
            } else {
                offRemaining = 0;
                particles->SetActive(true);
                SetBirthsAll(true);
                // Takes place as an off phase ends and births return, not when the births stop.
                if (resetEmittersOnPeriodicEnd)
                    particles->ResetDynamicEmitters();
                if (onCallback) {
                    V3D at;
                    if (InstancePtr h = InstancePtr(particles->GetInstance(0))) {
                        // The instance's own placement, carried by the node it follows.
                        M4D world;
                        M4DMultiply(h->GetMatrix(), &world, h->GetWorldMatrix());
                        at = world.GetTranslation();
                    }
                    const float floats[3] = {at.x, at.y, at.z};
                    const char* texts[2] = {Name.c_str(), pool};
                    // The on callback gets the position and the names of effect and pool; the off
                    // callback above gets the two names alone.
                    CallScriptFunction(onCallback, floats, 3, texts, 2);
                }
                onRemaining = onBase + RandRange(0, onSpread);
            }
        }
    }
    // Both links read the same linkedModel and linkedNode, so the later of two link commands sets
    // the node for both. The accurate link passes on the node's whole matrix, the position link
    // just its translation. If the node's matrix cannot be had, the last placement stays.
    M4D m;
    if (accurateLink && accurateEmitter && NodeWorldMatrix(linkedModel, linkedNode, &m))
        accurateEmitter->SetMatrix(m);
    if (positionLink && instance0 && NodeWorldMatrix(linkedModel, linkedNode, &m))
        instance0->SetTranslation(m.GetTranslation());
    if (cameraLink && instance0) {
        V3D eye, angles;
        if (CurrentCamera(&eye, &angles)) {
            instance0->SetTranslation(eye);
            instance0->SetRotation(angles.x, angles.y, angles.z);
        }
    }
    // The entity is non-null only while a name is watched, so Unlink, which clears the name, also
    // stops this following.
    if (entityLink && instance0 && entity) {
        V3D p;
        entity->GetPosition(&p);
        instance0->SetTranslation(p);
    }
    // Steps the system here only when its own updating is off, as after "AutoUpdate 0"; otherwise
    // it would be advanced twice. It comes last so that the step uses this frame's placements.
    if (!particles->IsUpdateEnabled())
        particles->Update(dt, true);
    return true;
}

// Drops the handles and silences the system but keeps it loaded for the next Begin; Release is
// what deletes it.
bool CEffectParticles::End() {
    CEffectBase::End();
    watched[0] = 0;
    accurateLink = positionLink = false;
    delete instance0;
    instance0 = nullptr;
    delete accurateEmitter;
    accurateEmitter = nullptr;
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->DetachInstances();
        particles->SetActive(false);
    }
    return true;
}

// Tries the shared table first, so a name found there never reaches the chain below. False means
// that a link target was missing; unknown names and malformed numbers are ignored with true.
bool CEffectParticles::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    NodeRef linked;
    linked.model = linkedModel;
    linked.index = linkedNode;
    bool handled = false;
    const bool ok = RunSharedCommand(particles, this, command, wl, arg, &handled, &linked, &emitterLinks, watched);
    if (handled) {
        // The shared code detaches instance 0 and clears the watched name, but it sees only a copy
        // of the link. The members, and the links applied frame by frame, have to be cleared here.
        if (EffectCommandIs(command, wl, "Unlink")) {
            linkedModel = nullptr;
            linkedNode = -1;
            accurateLink = positionLink = false;
        }
        return ok;
    }
    // Matches only when an argument is present, which is why ResetInstances and LinkToCamera below
    // are compared without it.
    auto is = [&](const char* name) { return arg && EffectCommandIs(command, wl, name); };
    int b = 0, e = 0, n = 0;
    float f = 0;
    if (is("EmitterMatrixTranslation")) {
        V3D v;
        if (std::sscanf(arg, "%d,%d,(%f,%f,%f)", &b, &e, &v.x, &v.y, &v.z) == 5)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                h->SetTranslation(v);
    } else if (is("EmitterMatrixEuler")) {
        V3D v;
        if (std::sscanf(arg, "%d,%d,(%f,%f,%f)", &b, &e, &v.x, &v.y, &v.z) == 5)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                h->SetRotation(v);
    } else if (is("EmitterLinkAccurate")) {
        // Unlike EmitterLinkToNode, this attaches nothing: it keeps the emitter's handle and
        // UpdateFrame copies the node's matrix to it each frame. It is not counted in
        // emitterLinks.
        NodeRef ref;
        const char* node = AfterBlank(arg);
        if (!node || std::sscanf(arg, "%d,%d", &b, &e) != 2 || !ResolveNodeRef(node, &ref))
            return false;
        linkedModel = ref.model;
        linkedNode = ref.index;
        delete accurateEmitter;
        accurateEmitter = particles ? particles->GetDynamicEmitter(b, e) : nullptr;
        accurateLink = true;
        Watch(ref.entity);
    } else if (is("PositionLinkToNode")) {
        NodeRef ref;
        if (!ResolveNodeRef(arg, &ref))
            return false;
        linkedModel = ref.model;
        linkedNode = ref.index;
        RenewInstanceHandle();
        positionLink = true;
        Watch(ref.entity);
    } else if (is("BirthFadeOut")) {
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr)) {
                // Moves the end of the emitter to its present life plus the fade: with a life of 4
                // and a fade of 1.5 the lifetime becomes 5.5.
                h->SetLifeTime(h->GetLife() + f);
                h->SetBirthFadeOut(f);
            }
    } else if (is("BirthFadeOutSpeed")) {
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                h->SetBirthFadeOutSpeed(f);
    } else if (is("AlphaFadeOutEmitterSpeed")) {
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                h->SetAlphaFadeOutEmitterSpeed(f);
    } else if (is("ParticleLifeTime")) {
        if (std::sscanf(arg, "%d,%d,%f", &b, &e, &f) == 3)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr)) {
                std::unique_ptr<CParticleHandle> seed(h->GetSeedParticle());
                if (seed)
                    seed->SetLifeTime(f);
            }
    } else if (EffectCommandIs(command, wl, "ResetInstances")) {
        if (particles)
            particles->DeleteInstances();
    } else if (std::strcmp(command, "LinkToCamera") == 0) {
        cameraLink = true;
        RenewInstanceHandle();
    } else if (is("LinkToEntity")) {
        // The whole rest of the command is the entity's name. UpdateFrame needs it watched,
        // because that lookup supplies the entity whose position is copied.
        Watch(arg);
        entityLink = true;
        RenewInstanceHandle();
    } else if (is("LifeTimeRemain")) {
        // Counts from now: at a FrameTime of 10, "LifeTimeRemain 3" sets LifeTime to 13. A
        // negative number removes the limit.
        if (std::sscanf(arg, "%f", &f) == 1)
            LifeTime = f < 0 ? kEffectForever : FrameTime + f;
    } else if (is("Periodic")) {
        // Read into locals first, so a list with fewer than four numbers leaves the present period
        // unchanged.
        float a = 0, s = 0, c = 0, d = 0;
        if (std::sscanf(arg, "%f,%f,%f,%f", &a, &s, &c, &d) == 4) {
            onBase = a;
            onSpread = s;
            offBase = c;
            offSpread = d;
        }
    } else if (is("ResetEmittersOnPeriodicEnd")) {
        if (std::sscanf(arg, "%d", &n) == 1)
            resetEmittersOnPeriodicEnd = n > 0;
    } else if (is("DisableDistance")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            disableDistance = f;
        RenewInstanceHandle();
    } else if (is("PeriodicCallback")) {
        // The argument is "on#off", and either side may be missing: "Start" sets just the on
        // callback, "#Stop" just the off one. Both old names are freed first, so a new command
        // replaces the pair.
        FreeCallbacks();
        const char* hash = std::strchr(arg, '#');
        const size_t onLength = hash ? size_t(hash - arg) : std::strlen(arg);
        if (onLength)
            onCallback = CopyText(arg, onLength);
        if (hash && hash[1])
            offCallback = CopyText(hash + 1, std::strlen(hash + 1));
    } else if (is("AutoUpdate")) {
        if (std::sscanf(arg, "%d", &n) == 1 && particles)
            particles->SetUpdateEnabled(n != 0);
    }
    return true;
}

// Writes the answer as text; the buffer must hold at least 256 bytes. An unknown query leaves it
// untouched, and the result is true in every case, so it does not tell whether an answer was
// written.
bool CEffectParticles::GetParam(const char* query, char* answer) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!answer || !SplitEffectCommand(query, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(query, wl, name); };
    int b = 0, e = 0;
    if (is("MatrixTranslation") || is("MatrixEuler")) {
        V3D v;
        if (InstancePtr h = InstancePtr(particles ? particles->GetInstance(0) : nullptr))
            v = is("MatrixTranslation") ? h->GetTranslation() : h->GetRotation();
        std::snprintf(answer, 256, "(%f,%f,%f)", v.x, v.y, v.z);
    } else if (is("EmitterParticlesCount")) {
        // Bad indices or a missing emitter are reported as "0", not as a failure.
        int count = 0;
        if (arg && std::sscanf(arg, "%d,%d", &b, &e) == 2)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                count = h->GetParticleCount();
        std::snprintf(answer, 256, "%d", count);
    } else if (is("EmittersCount")) {
        int count = 0;
        if (arg && std::sscanf(arg, "%d", &b) == 1 && particles)
            count = particles->GetEmitterCount(b);
        std::snprintf(answer, 256, "%d", count < 0 ? 0 : count);
    }
    return true;
}

// Every pointer is nulled after its delete, so this can run again from the destructor after an
// explicit call.
void CEffectParticles::Release() {
    delete particles;
    particles = nullptr;
    delete instance0;
    instance0 = nullptr;
    delete accurateEmitter;
    accurateEmitter = nullptr;
    FreeCallbacks();
}

// The flickering one.

CEffectAlphaRandom::~CEffectAlphaRandom() {
    DeleteSounds();
}

// Goes through all slots, not just the first soundCount, and stops each sound before deleting it.
// It is called from Init, Begin, End, Release and the destructor, and repeating it does no harm.
void CEffectAlphaRandom::DeleteSounds() {
    for (int i = 0; i < kSoundSlots; ++i) {
        if (sounds[i])
            sounds[i]->Stop();
        delete sounds[i];
        sounds[i] = nullptr;
    }
    soundCount = 0;
}

bool CEffectAlphaRandom::Init() {
    alphaMin = alphaMax = fadePeriod = fadeClock = alphaFrom = alphaTo = 0;
    waitTime = waitClock = holdTime = holdClock = 0;
    enabled = randomBirth = false;
    state = 0;
    DeleteSounds();
    return CEffectParticles::Init();
}

bool CEffectAlphaRandom::Begin(const char* params) {
    // The flicker works on emitter 0,0 through this handle. It is the same member that
    // EmitterLinkAccurate sets, so after that command the flicker acts on the linked emitter
    // instead.
    delete accurateEmitter;
    accurateEmitter = particles ? particles->GetDynamicEmitter(0, 0) : nullptr;
    soundActive = true;
    // Sounds of an earlier use are dropped here rather than leaked.
    DeleteSounds();
    const bool ok = CEffectParticles::Begin(params);
    return ok;
}

bool CEffectAlphaRandom::End() {
    delete accurateEmitter;
    accurateEmitter = nullptr;
    DeleteSounds();
    return CEffectParticles::End();
}

void CEffectAlphaRandom::Release() {
    DeleteSounds();
    CEffectParticles::Release();
}

// Every command is passed on to the base afterwards, even one matched here; the base does not know
// these names and lets them pass.
bool CEffectAlphaRandom::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (SplitEffectCommand(command, &wl, &arg)) {
        if (arg && EffectCommandIs(command, wl, "RandomAlphaEmitter")) {
            // The flicker starts only when all five numbers were read: lowest and highest alpha,
            // fade period, wait and hold.
            if (std::sscanf(arg, "%f,%f,%f,%f,%f", &alphaMin, &alphaMax, &fadePeriod, &waitTime, &holdTime) == 5)
                enabled = true;
        } else if (std::strcmp(command, "RandomBirthEnable") == 0) {
            randomBirth = true;
        } else if (arg && EffectCommandIs(command, wl, "Sound")) {
            const char* comma = std::strchr(arg, ',');
            // The fixed number of slots is checked before anything is allocated, so a sound too
            // many is logged and dropped.
            if (soundCount >= kSoundSlots) {
                DebugPrintf("Effects %s::SetParam - no room for another sound (%d slots): %s\n", GetTypeName(),
                            int(kSoundSlots), arg);
            } else if (!comma) {
                DebugPrintf("Effects %s::SetParam - a sound needs a name and a volume: %s\n", GetTypeName(), arg);
            } else {
                char key[64];
                CopyBounded(key, sizeof(key) - 1, arg, size_t(comma - arg));
                sSoundEmitter* s = new sSoundEmitter;
                s->SetSound(key);
                // A volume that cannot be read stays at 1.
                float volume = 1;
                std::sscanf(comma + 1, "%f", &volume);
                sounds[soundCount] = s;
                soundVolumes[soundCount] = volume;
                ++soundCount;
            }
        } else if (arg && EffectCommandIs(command, wl, "SoundActive")) {
            int n = 0;
            if (std::sscanf(arg, "%d", &n) == 1)
                soundActive = n != 0;
        }
    }
    return CEffectParticles::SetParam(command);
}

// Runs a cycle of four states: 0 waits, 1 flickers while the hold time runs, 2 lets the current
// fade finish, 3 fades out and returns to 0. With a wait of 2, a hold of 1 and a period of 0.4,
// about 2 seconds of waiting are followed by fades of 0.4 each; the hold ends during the third,
// which finishes at about 1.2, and a last one fades out.
bool CEffectAlphaRandom::UpdateFrame(float dt) {
    if (enabled) {
        if (state == 0) {
            waitClock += dt;
            if (waitClock > waitTime) {
                waitClock = 0;
                state = 1;
                if (randomBirth && accurateEmitter)
                    accurateEmitter->SetBirthEnable(true);
                if (soundCount > 0) {
                    // Picks one sound at random: with 3 sounds, 0.7 gives index 2. A draw of
                    // exactly 1 would give 3, so the index is brought back to the last sound.
                    int index = int(RandRange(0, 1) * float(soundCount));
                    if (index > soundCount - 1)
                        index = soundCount - 1;
                    if (soundActive && index < kSoundSlots && sounds[index]) {
                        sSoundEmitter* s = sounds[index];
                        s->Play();
                        s->params.volume = RandRange(soundVolumes[index] - 0.05f, soundVolumes[index] + 0.05f);
                        // A spread of a third of a semitone either way, as a frequency ratio.
                        s->params.pitch = SemitonesToRatio(RandRange(-0.3f, 0.3f));
                        s->Update();
                    }
                }
            }
        } else if (state == 1) {
            holdClock += dt;
            if (holdClock > holdTime) {
                holdClock = 0;
                state = 2;
            }
        }
        if (state >= 1) {
            fadeClock += dt;
            if (fadeClock > fadePeriod) {
                // Takes off whole periods so that the remainder carries into the next fade: a
                // clock of 1.0 with a period of 0.4 becomes 0.2. However many periods a long frame
                // spans, one new target is chosen. A period of 0 has to skip the loop, which would
                // never end.
                if (fadePeriod > 0)
                    while (fadeClock > fadePeriod)
                        fadeClock -= fadePeriod;
                else
                    fadeClock = 0;
                // The next fade starts where the last one was heading, so the alpha does not jump
                // between fades.
                alphaFrom = alphaTo;
                if (state == 2) {
                    state = 3;
                    alphaTo = 1e-6f;
                } else if (state == 3) {
                    state = 0;
                    // In this mode births were switched on when the wait ended and go off here;
                    // the alpha is left alone throughout.
                    if (randomBirth && accurateEmitter)
                        accurateEmitter->SetBirthEnable(false);
                } else {
                    alphaTo = RandRange(alphaMin, alphaMax);
                }
            }
            if (!randomBirth && accurateEmitter && state != 0) {
                // Blends linearly over the period: from 0.2 to 0.8, a quarter of the way gives
                // 0.35. Without a period the target applies at once.
                const float u = fadePeriod > 0 ? fadeClock / fadePeriod : 1.0f;
                accurateEmitter->SetAlphaFade(alphaFrom * (1 - u) + alphaTo * u);
            }
        }
    }
    // Sounds are updated in every state, also during the wait, so one started earlier is still
    // served after the flicker has ended.
    for (int i = 0; i < soundCount; ++i)
        if (sounds[i])
            sounds[i]->Update();
    return CEffectParticles::UpdateFrame(dt);
}

// The per-use one.

CEffectParticleSystem::~CEffectParticleSystem() {
    CEffectParticleSystem::Release();
}

// Loads nothing, because the file is named only at Begin.
bool CEffectParticleSystem::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    return true;
}

// Builds a new system for each use from the file named in params. A missing name or a failed load
// is logged, and the effect still goes on with what the system holds.
bool CEffectParticleSystem::Begin(const char* params) {
    CEffectBase::Begin(params);
    delete particles;
    particles = new IParticleSystem;
    if (!params || !*params || !particles->ParseFromXML(params))
        DebugPrintf("Effects EFFECT_PARTICLESYSTEM::Begin - %s could not be loaded\n", params ? params : "");
    EnsureInstance(particles);
    particles->ResetDynamicEmitters();
    particles->SetActive(true);
    return true;
}

// Deletes the system, so commands and queries that arrive after End meet a null pointer, which
// they check for.
bool CEffectParticleSystem::End() {
    CEffectBase::End();
    if (particles)
        particles->SetActive(false);
    delete particles;
    particles = nullptr;
    return true;
}

void CEffectParticleSystem::Release() {
    delete particles;
    particles = nullptr;
}

// Offers only the shared commands. The null owner and link arguments mean that no entity is
// watched, so nothing here ends the effect when a linked one disappears. The handled flag is not
// looked at: an unknown name simply answers true.
bool CEffectParticleSystem::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!SplitEffectCommand(command, &wl, &arg))
        return true;
    bool handled = false;
    return RunSharedCommand(particles, nullptr, command, wl, arg, &handled, nullptr, nullptr, nullptr);
}

// Answers fewer queries than the pooled effect: EmittersCount is not among them and leaves the
// buffer as it was. The buffer must again hold 256 bytes.
bool CEffectParticleSystem::GetParam(const char* query, char* answer) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!answer || !SplitEffectCommand(query, &wl, &arg))
        return true;
    int b = 0, e = 0;
    if (EffectCommandIs(query, wl, "MatrixTranslation") || EffectCommandIs(query, wl, "MatrixEuler")) {
        V3D v;
        if (InstancePtr h = InstancePtr(particles ? particles->GetInstance(0) : nullptr))
            v = EffectCommandIs(query, wl, "MatrixTranslation") ? h->GetTranslation() : h->GetRotation();
        std::snprintf(answer, 256, "(%f,%f,%f)", v.x, v.y, v.z);
    } else if (EffectCommandIs(query, wl, "EmitterParticlesCount")) {
        int count = 0;
        if (arg && std::sscanf(arg, "%d,%d", &b, &e) == 2)
            if (EmitterPtr h = EmitterPtr(particles ? particles->GetDynamicEmitter(b, e) : nullptr))
                count = h->GetParticleCount();
        std::snprintf(answer, 256, "%d", count);
    }
    return true;
}

} // namespace Effects
