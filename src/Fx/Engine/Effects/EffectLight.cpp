/*
 * Drives two light effects built on light models. CEffectLight moves one light with a node and
 * sets its range, colour and intensity from a ramp of up to three keys, capped by a random
 * flicker; it remembers what it last wrote, so unchanged values are not sent again.
 * CEffectLightBeam measures a beam from a node in UpdateStep, and UpdateFrame uses that length to
 * place the end particles, two lights and a sound. Init must come before Begin, which uses the
 * models without testing them, and SetParam commands belong after Begin, which resets most of what
 * they set.
 */
#include "Fx/Engine/Effects/EffectLight.h"

#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Entities/Entity.h"
#include "Fx/Engine/Effects/EffectParticles.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "Sound/SoundEmitter.h"
#include "World/World.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Effects {

const char* const kLightModelFile = "FX/Lighting/Lighting.M3D";

namespace {

const float kPi = 3.1415927f;

float Clamp(float x, float low, float high) {
    return x < low ? low : x > high ? high : x;
}

// Every light effect runs these each frame: kept inline.
inline float Lower(float a, float b) {
    return b < a ? b : a;
}

// The caller owns the model and frees it through DeleteModel. It starts hidden: Begin shows it and
// End hides it.
CModeloHandle* LoadLightModel() {
    CModeloHandle* m = new CModeloHandle;
    m->Load(kLightModelFile);
    m->Hide();
    return m;
}

// Takes the pointer by reference to set it to null, so Init, Release and the destructor can each
// call it without deleting a model twice.
void DeleteModel(CModeloHandle*& m) {
    if (!m)
        return;
    m->Unload();
    delete m;
    m = nullptr;
}

// Light 0 of a light model set dark and plain.
void ResetLight(CModeloHandle* m, int kind) {
    static const float kBlack[3] = {0, 0, 0};
    m->SetLightAttStart(0, 0);
    m->SetLightDotAtt(0, 0);
    m->SetLightDirection(0, V3D());
    m->SetLightKind(0, kind);
    m->SetLightBoxSize(0, V3D());
    m->SetLightColor(0, kBlack, 0);
    m->SetLightCone(0, 0, 0);
    m->SetLightProjection(0, false, 1);
    m->SetLightSectorTracking(0, true);
    m->SetLightStencilMask(0, 0);
}

// "Entity#Node" into its two halves; a text without '#' names the entity's root.
void SplitNodeText(const char* text, char* entity, size_t entitySize, char* node, size_t nodeSize) {
    const char* hash = std::strchr(text, '#');
    const size_t n = hash ? size_t(hash - text) : std::strlen(text);
    // One less than the buffer size is passed, to leave room for the ending zero.
    CopyBounded(entity, entitySize - 1, text, n);
    if (hash)
        std::snprintf(node, nodeSize, "%s", hash + 1);
    else
        std::snprintf(node, nodeSize, "%s", "DC_Root");
}

} // namespace

// ---- the light ----

CEffectLight::~CEffectLight() {
    CEffectLight::Release();
}

bool CEffectLight::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    // Init can run again on the same object, so the model from an earlier run is dropped first.
    DeleteModel(model);
    model = LoadLightModel();
    ForgetShownLight();
    ForgetHeldRamp();
    return true;
}

// An empty text, or one that does not start with a number, leaves LifeTime as it was.
bool CEffectLight::Begin(const char* params) {
    if (params && *params)
        std::sscanf(params, "%f", &LifeTime);
    CEffectBase::Begin(params);
    keyCount = 0;
    entity[0] = 0;
    node = -1;
    offset = V3D();
    accurateLink = flicker = false;
    flickerMin = flickerMax = flickerPeriod = flickerRate = flickerClock = flickerFrom = flickerTo = 0;
    std::memset(keyTime, 0, sizeof(keyTime));
    std::memset(keyRange, 0, sizeof(keyRange));
    std::memset(keyIntensity, 0, sizeof(keyIntensity));
    std::memset(keyUnused, 0, sizeof(keyUnused));
    std::memset(keyColour, 0, sizeof(keyColour));
    std::memset(keySpan, 0, sizeof(keySpan));
    model->Show();
    ResetLight(model, 0);
    // ResetLight wrote to the light directly, so the remembered values no longer describe it and
    // must be dropped. The held ramp belongs to the old keys and goes too.
    ForgetShownLight();
    ForgetHeldRamp();
    model->SetPlacement(V3D(), V3D());
    return true;
}

// lightOn mirrors the model's state, so the call is made once and not on each frame.
inline void CEffectLight::SwitchLightOn() {
    if (!lightOn) {
        model->EnableLight(0, true);
        lightOn = true;
    }
}

// Writes only what differs from the last write. The first of the two range values is at most 20
// and does not exceed the second: a range of 300 is sent as 20 and 300, a range of 12 as 12 and
// 12.
inline void CEffectLight::ShowLight(float range, const float colour[3], float intensity) {
    if (!(range == shownRange)) {
        model->SetLightRange(0, Lower(20.0f, range), range);
        shownRange = range;
    }
    // The test is a negated equality, so that not a number counts as changed. With shownIntensity
    // in that state the write is forced, whatever shownColour holds.
    if (!(intensity == shownIntensity && colour[0] == shownColour[0] && colour[1] == shownColour[1] &&
          colour[2] == shownColour[2])) {
        model->SetLightColor(0, colour, intensity);
        shownIntensity = intensity;
        for (int c = 0; c < 3; ++c)
            shownColour[c] = colour[c];
    }
}

// No FrameTime reaches infinity, so the ramp is worked out on each frame until its end is held
// again.
void CEffectLight::ForgetHeldRamp() {
    heldFrom = std::numeric_limits<float>::infinity();
}

void CEffectLight::ForgetShownLight() {
    lightOn = false;
    // Not a number never compares equal: the next frame writes both.
    shownRange = shownIntensity = std::nanf("");
}

// Places the light at its node, then works out the flicker cap f, then shows the ramp under that
// cap. It returns false only when a linked entity is gone; without keys it leaves range, colour
// and intensity alone.
bool CEffectLight::UpdateFrame(float dt) {
    if (node >= 0 && entity[0]) {
        cEntity* e = FindLiveEntity(entity);
        if (!e)
            return false;
        M4D m;
        // Without a node matrix the light stays at its last placement and the ramp goes on.
        if (NodeWorldMatrix(e->GetModelHandle(), node, &m)) {
            V3D turned;
            // The offset is given in the node's axes, so it is turned by the node's matrix before
            // it is added to the position.
            if (offset.x != 0 || offset.y != 0 || offset.z != 0)
                M4DTransformVector(&turned, offset, m);
            model->SetPlacement(m.GetTranslation() + turned, m.GetEuler());
        }
    }
    // Without flicker this value goes into Lower against the ramp's intensity, so it has to be
    // above any intensity in use.
    float f = kEffectForever;
    if (flicker) {
        // With a period of 0.5, a clock of 0.4 and dt of 0.2, the clock passes the period and
        // wraps to 0.1. The old target becomes the start, a new target is drawn, and with a rate
        // of 2, u is 0.2 of the way between them.
        float clock = flickerClock + dt;
        if (clock > flickerPeriod) {
            // A period of 0 would never be used up: the clock starts again.
            if (flickerPeriod > 0)
                while (clock > flickerPeriod)
                    clock -= flickerPeriod;
            else
                clock = 0;
            flickerFrom = flickerTo;
            flickerTo = RandRange(flickerMin, flickerMax);
        }
        flickerClock = clock;
        // For a period of 0, u is 1, so f is the newest random value itself, drawn again on each
        // frame with dt above 0.
        const float u = flickerPeriod > 0 ? clock * flickerRate : 1.0f;
        f = flickerFrom + u * (flickerTo - flickerFrom);
    }
    // A single key has nothing to move towards: its values are shown as they are, whatever its
    // time.
    if (keyCount == 1) {
        SwitchLightOn();
        ShowLight(keyRange[0], keyColour[0], Lower(f, keyIntensity[0]));
    } else if (keyCount >= 2) {
        // t only grows with the frame time, so once the last segment's t is 1
        // every later frame gives the same values.
        if (FrameTime >= heldFrom) {
            SwitchLightOn();
            ShowLight(heldRange, heldColour, Lower(heldIntensity, f));
            return true;
        }
        // a is the key that starts the current segment. Only a ramp of three keys has a second
        // segment, entered at the time of its middle key.
        const int a = keyCount == 3 && FrameTime >= keyTime[1] ? 1 : 0;
        // A rate of 0 marks a segment whose end is not after its start.
        const float t = keyRate[a] > 0 ? Clamp((FrameTime - keyTime[a]) * keyRate[a], 0, 1) : 1.0f;
        // Eases in and out. Take keys at 0 and 2 with ranges 100 and 300: at FrameTime 0.5 the
        // rate is 0.5, t is 0.25 and w is 2.5 * 0.0625 = 0.15625, so the range is 131.25.
        const float w = (3 - 2 * t) * t * t;
        const float* span = keySpan[a];
        const float range = keyRange[a] + w * span[0];
        const float intensity = keyIntensity[a] + w * span[1];
        const float colour[3] = {keyColour[a][0] + w * span[2], keyColour[a][1] + w * span[3],
                                 keyColour[a][2] + w * span[4]};
        // Only the last segment can be held, which is index 0 for two keys and 1 for three. The
        // intensity is held without the flicker cap, because that still changes and is applied
        // anew on each frame.
        if (t >= 1 && a == keyCount - 2) {
            heldFrom = FrameTime;
            heldRange = range;
            heldIntensity = intensity;
            for (int c = 0; c < 3; ++c)
                heldColour[c] = colour[c];
        }
        SwitchLightOn();
        ShowLight(range, colour, Lower(intensity, f));
    }
    return true;
}

// The model is hidden but kept, so the next Begin can show it without loading.
bool CEffectLight::End() {
    CEffectBase::End();
    model->Hide();
    return true;
}

void CEffectLight::Release() {
    DeleteModel(model);
}

// Commands sent while there is no model are accepted and dropped. Unlink and AccurateLink take no
// argument and so come before the test for one; the others do nothing without it. False is
// returned only for a link that cannot be resolved.
bool CEffectLight::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!model || !SplitEffectCommand(command, &wl, &arg))
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    // A command may change the light's kind, and with it what a range write does.
    ForgetShownLight();
    // The light stays where the last frame put it, since UpdateFrame no longer places it.
    if (is("Unlink")) {
        entity[0] = 0;
        node = -1;
        return true;
    }
    if (is("AccurateLink")) {
        accurateLink = true;
        return true;
    }
    if (!arg)
        return true;
    V3D v;
    // On a linked light this lasts only until the next UpdateFrame that finds the node, which
    // writes position and rotation again. The same goes for Euler.
    if (is("Translation")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            model->SetPosition(v);
    } else if (is("Euler")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            model->SetRotation(v);
    } else if (is("LinkToNode")) {
        NodeRef ref;
        // A reference that cannot be resolved leaves the earlier link in place.
        if (!ResolveNodeRef(arg, &ref))
            return false;
        std::snprintf(entity, sizeof(entity), "%s", ref.entity);
        node = ref.index;
    } else if (is("ValueRamp")) {
        int count = 0;
        if (std::sscanf(arg, "%d", &count) != 1)
            return true;
        // Keys past the third are refused.
        count = count < 0 ? 0 : count > kMaxKeys ? kMaxKeys : count;
        // Each key is found by the space in front of it, so a key must hold no spaces itself. "2
        // 0,[100,1,0,(1,1,1)] 2,[300,0,0,(1,0,0)]" gives two keys, at times 0 and 2.
        const char* p = std::strchr(arg, ' ');
        for (int i = 0; i < count && p; ++i, p = std::strchr(p + 1, ' '))
            std::sscanf(p + 1, "%f,[%f,%f,%f,(%f,%f,%f)]", &keyTime[i], &keyRange[i], &keyIntensity[i], &keyUnused[i],
                        &keyColour[i][0], &keyColour[i][1], &keyColour[i][2]);
        keyCount = count;
        ForgetHeldRamp();
        // Rates and spans are worked out once here, so UpdateFrame needs no division. Where the
        // next key is not later the rate is 0, which avoids dividing by zero and makes UpdateFrame
        // go straight to that segment's end.
        for (int i = 0; i + 1 < kMaxKeys; ++i) {
            keyRate[i] = keyTime[i + 1] > keyTime[i] ? 1 / (keyTime[i + 1] - keyTime[i]) : 0;
            float* span = keySpan[i];
            span[0] = keyRange[i + 1] - keyRange[i];
            span[1] = keyIntensity[i + 1] - keyIntensity[i];
            for (int c = 0; c < 3; ++c)
                span[2 + c] = keyColour[i + 1][c] - keyColour[i][c];
        }
        // Shows the new ramp at once instead of on the next frame. The dt of 0 adds nothing to the
        // flicker clock.
        UpdateFrame(0);
    } else if (is("LocalOffset")) {
        std::sscanf(arg, "(%f,%f,%f)", &offset.x, &offset.y, &offset.z);
    } else if (is("LightAtt")) {
        float start = 0, dot = 0;
        if (std::sscanf(arg, "%f,%f", &start, &dot) == 2) {
            model->SetLightAttStart(0, start);
            model->SetLightDotAtt(0, dot);
        }
    } else if (is("Direction")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3)
            model->SetLightDirection(0, v);
    } else if (is("RandomInt")) {
        // Flicker starts only when all three numbers are read. The values are the lowest
        // intensity, the highest and the period.
        if (std::sscanf(arg, "%f,%f,%f", &flickerMin, &flickerMax, &flickerPeriod) == 3) {
            flicker = true;
            flickerRate = flickerPeriod > 0 ? 1 / flickerPeriod : 0;
        }
    } else if (is("BoxLight")) {
        if (std::sscanf(arg, "(%f,%f,%f)", &v.x, &v.y, &v.z) == 3) {
            model->SetLightKind(0, 2);
            model->SetLightBoxSize(0, v);
        }
    } else if (is("SpotLight")) {
        float angle = 0;
        int count = 0;
        // "45" sets only the cone, while "45,8" also turns the projection on. The count is kept
        // within 1 to 100, so "45,250" uses 100.
        const int n = std::sscanf(arg, "%f,%d", &angle, &count);
        if (n >= 1) {
            model->SetLightKind(0, 1);
            model->SetLightCone(0, angle, angle);
            if (n == 2)
                model->SetLightProjection(0, true, count < 1 ? 1 : count > 100 ? 100 : count);
        }
    } else if (is("AttDistance")) {
        float d = 0;
        if (std::sscanf(arg, "%f", &d) == 1)
            model->SetLightAttDist(0, d);
    } else if (is("CheckSector")) {
        int on = 0;
        if (std::sscanf(arg, "%d", &on) == 1)
            model->SetLightSectorTracking(0, on > 0);
    } else if (is("StencilMode")) {
        int mode = 0;
        if (std::sscanf(arg, "%d", &mode) == 1)
            model->SetLightStencilMask(0, mode);
    }
    return true;
}

// ---- the beam ----

CEffectLightBeam::CEffectLightBeam() : emitSound(new sSoundEmitter), hitSound(new sSoundEmitter) {}

CEffectLightBeam::~CEffectLightBeam() {
    CEffectLightBeam::Release();
}

// Releases what an earlier Init made, then loads the system, its handles and the two light models
// that Begin relies on.
bool CEffectLightBeam::Init() {
    SlotTimeStep = 0.01f;
    LifeTime = kEffectForever;
    Release();
    const char* file = Pool ? Pool->InitText.c_str() : "";
    particles = new IParticleSystem;
    // An empty text counts as a failed load. The system object exists either way, and handles that
    // come back null are tested where they are used.
    if (!*file || !particles->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", GetTypeName(), file);
    EnsureInstance(particles);
    particles->ResetDynamicEmitters();
    fadeIn = fadeOut = fadeRemaining = 0;
    inputAngles = V3D();
    entity[0] = 0;
    instance = particles->GetInstance(0);
    beamEmitter = particles->GetDynamicEmitter(2, 0);
    bodyEmitter = particles->GetDynamicEmitter(0, 0);
    endEmitter = particles->GetDynamicEmitter(1, 0);
    CParticleEmitterHandle* const emitters[3] = {beamEmitter, bodyEmitter, endEmitter};
    CParticleHandle** const seeds[3] = {&beamSeed, &bodySeed, &endSeed};
    // alphaFade keeps the values as loaded. Begin writes them back and UpdateFrame scales from
    // them, so fades do not build up from frame to frame.
    for (int i = 0; i < 3; ++i) {
        alphaFade[i] = emitters[i] ? emitters[i]->GetAlphaFade() : 0;
        *seeds[i] = emitters[i] ? emitters[i]->GetSeedParticle() : nullptr;
    }
    farLight = LoadLightModel();
    boxLight = LoadLightModel();
    emitSound->params.spatial = 0;
    hitSound->params.spatial = 1;
    return true;
}

// Dims the beam as it turns away from the node's direction. The factor is 1 up to 67.5 degrees,
// about 0.44 at 80 and at its floor of 0.0001 from 90 on.
float CEffectLightBeam::AngleFactor(float second) {
    return Clamp((1 - std::fabs(second) / kPi) * 8 - 4, 0.0001f, 1);
}

// params is "Entity#Node". The node is looked up before particles, lights and sounds are touched,
// so a false return leaves those alone. After that the beam's settings go back to their defaults,
// and commands from an earlier use do not carry over.
bool CEffectLightBeam::Begin(const char* params) {
    CEffectBase::Begin(params);
    char name[128] = "", nodeName[128] = "";
    SplitNodeText(params ? params : "", name, sizeof(name), nodeName, sizeof(nodeName));
    cEntity* e = FindLiveEntity(name);
    CModeloHandle* m = e ? e->GetModelHandle() : nullptr;
    const int index = m ? m->FindNode(nodeName) : -1;
    if (index < 0)
        return false;
    std::snprintf(entity, sizeof(entity), "%s", name);
    // The model pointer is kept next to the name because node is an index into this very model;
    // EntityMatrix checks that the two still belong together.
    entityModel = m;
    node = index;
    particles->DetachInstances();
    particles->ResetDynamicEmitters();
    particles->SetActive(true);
    if (instance) {
        instance->AttachToNode(m, node);
        instance->SetRotation(0, 0, 0);
    }
    CParticleEmitterHandle* const emitters[3] = {beamEmitter, bodyEmitter, endEmitter};
    // Takes back the fade that an earlier beam may have left on the emitters.
    for (int i = 0; i < 3; ++i)
        if (emitters[i])
            emitters[i]->SetAlphaFade(alphaFade[i]);
    if (bodyEmitter)
        bodyEmitter->SetDistributionOffset(V3D());
    length = 0;
    isEmitter = false;
    maxLength = 50000;
    height = 0;
    fadeIn = fadeOut = fadeRemaining = 0;
    strength = 1;
    inputAngles = V3D();
    lightColour[0] = lightColour[1] = lightColour[2] = 1;
    lightIntensity = 1;
    static const float kWhite[3] = {1, 1, 1};
    for (CModeloHandle* light : {farLight, boxLight}) {
        light->Show();
        light->SetLightAttStart(0, 0);
        light->SetLightDotAtt(0, 0);
        light->SetLightAttDist(0, 0);
        light->EnableLight(0, true);
        light->SetLightColor(0, kWhite, 1);
    }
    // The far light is shaped by its range, the box light by a box that UpdateStep stretches to
    // the length of the beam.
    farLight->SetLightKind(0, 0);
    farLight->SetLightRange(0, 0, 100);
    boxLight->SetLightKind(0, 2);
    boxLight->SetLightBoxSize(0, V3D());
    boxLight->SetLightDirection(0, V3D());
    emitSound->SetSound("");
    hitSound->SetSound("");
    e->GetPosition(&emitSound->params.position);
    return true;
}

// Returns false when the entity is gone or now has another model, since the stored index and
// pointer would no longer fit it. The pointer is compared before it is used. A node without a
// matrix gives the identity and the beam goes on.
bool CEffectLightBeam::EntityMatrix(M4D* m) {
    cEntity* e = FindLiveEntity(entity);
    if (!e || e->GetModelHandle() != entityModel) {
        DebugPrintf("Object linked to FX System has been removed. Ending FX : %s:%s\n", GetTypeName(),
                    Pool ? Pool->Name.c_str() : "");
        return false;
    }
    if (!NodeWorldMatrix(entityModel, node, m))
        m->SetIdentity();
    return true;
}

// Measures the beam: a line is tested from the node out to maxLength, and the distance to the hit
// becomes length. UpdateFrame builds its placement on that value.
bool CEffectLightBeam::UpdateStep(float) {
    M4D m;
    if (!EntityMatrix(&m))
        return false;
    V3D start, end(0, height, -maxLength);
    M4DTransformPoint(&start, V3D(0, height, 0), m);
    // An emitter beam runs straight along the node's negative z axis. Any other is first turned by
    // the node's angles less inputAngles, in the node's own space, and only then taken into the
    // world.
    if (!isEmitter) {
        V3D turned;
        V3DRotateEuler(&turned, end, m.GetEuler() - inputAngles);
        end = turned;
    }
    M4DTransformPoint(&end, end, m);
    if (DebugLinesBuffer* lines = GetDebugLinesBuffer())
        lines->AddLine(start, end, 0x800000);
    // The hit point, or the end when nothing is in the way (or it lies within a hair).
    V3D hit = end;
    cWorld* world = GetWorld();
    cPhysicsScene* scene = world ? world->GetPhysicsScene() : nullptr;
    cPhysicsScene::sLineHit h;
    if (scene && (end - start).Length() > 0.0001f && scene->LineTest(1030, start, end, nullptr, &h))
        hit = h.point;
    length = (hit - start).Length();
    // The second scale of the body particle carries the beam's length; the first is read back so
    // that the width stays as it was.
    if (bodySeed) {
        float sx = 0, sy = 0;
        bodySeed->GetScale(&sx, &sy);
        bodySeed->SetScale(sx, length);
    }
    // Only y follows the beam. The other two sides belong to the LightBoxSide command and are read
    // back to keep them.
    V3D box = boxLight->GetLightBoxSize(0);
    box.y = length;
    boxLight->SetLightBoxSize(0, box);
    return true;
}

// Both lights share one colour and intensity, and e is the current fade and angle factor.
void CEffectLightBeam::LightColours(float e) {
    for (CModeloHandle* light : {farLight, boxLight})
        light->SetLightColor(0, lightColour, e * lightIntensity);
}

// Places the parts of the beam in the node's space, works out the factor e from fade and angle,
// and then moves everything into the world. It reads length but does not measure it.
bool CEffectLightBeam::UpdateFrame(float dt) {
    M4D m;
    if (!EntityMatrix(&m))
        return false;
    const V3D a = m.GetEuler();
    // The far point stops 10 short of the hit and the middle point is half of that: a length of
    // 500 gives z of -490 and -245.
    V3D far(0, height, -(length - 10)), mid(0, height, -(length - 10) * 0.5f);
    if (endEmitter)
        endEmitter->SetTranslation(far);
    float e = 1;
    const bool fading = fadeRemaining > 0;
    // With 0.5 left of a fade of 2, fading in gives 1 - 0.25 = 0.75 and fading out gives 0.25. The
    // factor is taken before dt is subtracted, so the first frame of a fade shows its starting
    // value.
    if (fading) {
        if (fadeIn > 0)
            e = Clamp(1 - fadeRemaining / fadeIn, 0.0001f, 1);
        else if (fadeOut > 0)
            e = Clamp(fadeRemaining / fadeOut, 0.0001f, 1);
        fadeRemaining -= dt;
        if (fadeRemaining < 0)
            fadeIn = fadeOut = fadeRemaining = 0;
    }
    if (!isEmitter) {
        V3D g = a - inputAngles;
        if (g.y > kPi)
            g = g - V3D(2 * kPi, 2 * kPi, 2 * kPi);
        else if (g.x < -kPi && g.y < -kPi && g.z < -kPi)
            g = g + V3D(2 * kPi, 2 * kPi, 2 * kPi);
        if (instance)
            instance->SetRotation(g.x, g.y, g.z);
        // far and mid turn by the same angles as the instance, so the lights and the sound stay on
        // the drawn beam.
        V3D turned;
        V3DRotateEuler(&turned, far, g);
        far = turned;
        V3DRotateEuler(&turned, mid, g);
        mid = turned;
        e *= AngleFactor(g.y);
    }
    // Kept so that a light command between frames can use the same factor.
    strength = e;
    // For an emitter beam outside a fade e is 1 on each frame, so alpha and light colour are not
    // written again.
    if (fading || !isEmitter) {
        CParticleEmitterHandle* const emitters[3] = {beamEmitter, bodyEmitter, endEmitter};
        for (int i = 0; i < 3; ++i)
            if (emitters[i])
                emitters[i]->SetAlphaFade(alphaFade[i] * e);
        LightColours(e);
    }
    M4DTransformPoint(&far, far, m);
    M4DTransformPoint(&mid, mid, m);
    farLight->SetPlacement(far, a);
    boxLight->SetPlacement(mid, a);
    // The box light points along the node's z axis, which has to be turned by hand because the
    // direction is set apart from the placement.
    V3D forward;
    V3DRotateEuler(&forward, V3D(0, 0, 1), a);
    boxLight->SetLightDirection(0, forward);
    // The sound moves to the far point on each frame, but is updated only when one has been set.
    hitSound->params.position = far;
    if (hitSound->HasSound())
        hitSound->Update();
    if (bodyEmitter) {
        bodyEmitter->Reset();
        bodyEmitter->Emit(dt);
    }
    return true;
}

// Hides and stops the beam but keeps what Init loaded, so Begin can start it again. It needs the
// objects from Init to exist.
bool CEffectLightBeam::End() {
    CEffectBase::End();
    entity[0] = 0;
    if (instance)
        instance->Detach();
    particles->ResetDynamicEmitters();
    particles->DetachInstances();
    particles->SetActive(false);
    farLight->Hide();
    boxLight->Hide();
    emitSound->Stop();
    hitSound->Stop();
    return true;
}

// Seeds go before the emitters they came from, and emitters and the instance before the system.
// Everything is set to null, which lets Init call this on an object that holds nothing yet.
void CEffectLightBeam::Release() {
    for (CParticleHandle** seed : {&beamSeed, &bodySeed, &endSeed}) {
        delete *seed;
        *seed = nullptr;
    }
    for (CParticleEmitterHandle** em : {&beamEmitter, &bodyEmitter, &endEmitter}) {
        delete *em;
        *em = nullptr;
    }
    delete instance;
    instance = nullptr;
    delete particles;
    particles = nullptr;
    DeleteModel(farLight);
    DeleteModel(boxLight);
}

// All of these commands need an argument; without one, or without a particle system, the call does
// nothing and still returns true.
bool CEffectLightBeam::SetParam(const char* command) {
    size_t wl = 0;
    const char* arg = nullptr;
    if (!particles || !SplitEffectCommand(command, &wl, &arg) || !arg)
        return true;
    auto is = [&](const char* name) { return EffectCommandIs(command, wl, name); };
    float f = 0, g = 0;
    V3D v;
    auto sound = [&](sSoundEmitter* s) {
        float volume = 0, low = 0, high = 0;
        char name[64] = "";
        // Volume, two distances and a name, all four needed. The 63 in the format leaves room for
        // the ending zero in name.
        if (std::sscanf(arg, "%f,%f,%f,%63s", &volume, &low, &high, name) != 4)
            return;
        s->params.volume = volume;
        s->params.attenIni = low;
        s->params.attenEnd = high;
        s->SetSound(name);
        s->Play();
    };
    if (is("InputAngle")) {
        // Only the y angle can be set; x and z stay at the zero that Begin gave them.
        std::sscanf(arg, "%f", &inputAngles.y);
    } else if (is("IsEmitter")) {
        int n = 0;
        if (std::sscanf(arg, "%d", &n) == 1)
            isEmitter = n != 0;
    } else if (is("MaxLength")) {
        std::sscanf(arg, "%f", &maxLength);
    } else if (is("Height")) {
        // Moves the beam and body emitters at once. UpdateStep and UpdateFrame read height for the
        // line test, the lights and the end emitter.
        if (std::sscanf(arg, "%f", &height) == 1) {
            if (beamEmitter)
                beamEmitter->SetTranslation(V3D(0, height, 0));
            if (bodyEmitter)
                bodyEmitter->SetDistributionOffset(V3D(0, height, 0));
        }
    } else if (is("Color")) {
        if (std::sscanf(arg, "(%f, %f, %f)", &v.x, &v.y, &v.z) == 3) {
            // Each part is held within 0 to 255, so that none spills into its neighbour's bits:
            // (1, 0.5, 0) packs to 0xFF7F00.
            auto byte = [](float c) { return uint32_t(c > 1 ? 255 : c < 0 ? 0 : c * 255); };
            const uint32_t rgb = byte(v.x) << 16 | byte(v.y) << 8 | byte(v.z);
            for (CParticleHandle* seed : {beamSeed, bodySeed, endSeed})
                if (seed)
                    seed->SetColor(rgb);
        }
    } else if (is("FadeIn")) {
        // Starting one fade clears the other. UpdateFrame looks at fadeIn first, so a value left
        // there would hide a fade-out.
        if (std::sscanf(arg, "%f", &f) == 1) {
            fadeIn = fadeRemaining = f;
            fadeOut = 0;
        }
    } else if (is("FadeOut")) {
        if (std::sscanf(arg, "%f", &f) == 1) {
            fadeOut = fadeRemaining = f;
            fadeIn = 0;
        }
    } else if (is("LightRadius")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            farLight->SetLightRange(0, 0, f);
    } else if (is("LightColor")) {
        // Uses the factor from the last frame, so a change of colour does not break into a running
        // fade.
        if (std::sscanf(arg, "(%f, %f, %f)", &lightColour[0], &lightColour[1], &lightColour[2]) == 3)
            LightColours(strength);
    } else if (is("LightIntensity")) {
        if (std::sscanf(arg, "%f", &lightIntensity) == 1)
            LightColours(strength);
    } else if (is("LightAtt")) {
        if (std::sscanf(arg, "%f,%f", &f, &g) == 2) {
            farLight->SetLightAttStart(0, f);
            farLight->SetLightDotAtt(0, g);
        }
    } else if (is("LightAttDistance")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            farLight->SetLightAttDist(0, f);
    } else if (is("LightBoxSide")) {
        // Sets the two sides across the beam. The middle value is the last measured length, which
        // UpdateStep goes on updating.
        if (std::sscanf(arg, "%f", &f) == 1)
            boxLight->SetLightBoxSize(0, V3D(f, length, f));
    } else if (is("LightBoxAtt")) {
        if (std::sscanf(arg, "%f,%f", &f, &g) == 2) {
            boxLight->SetLightAttStart(0, f);
            boxLight->SetLightDotAtt(0, g);
        }
    } else if (is("SoundEmit")) {
        sound(emitSound.get());
    } else if (is("SoundHit")) {
        sound(hitSound.get());
    }
    return true;
}

} // namespace Effects
