/*
 * Draws two particle effects: a wavering vein between two points and a burst of curved streaks
 * around a centre. Init loads the system and takes the emitter handles and one seed particle from
 * it; the seed is rewritten before every Emit. The vein's Begin only lays out its points, and
 * UpdateFrame emits the whole line again each frame as it grows, wavers and fades. The explosion
 * emits all its streak particles at once in Begin. Release deletes the handles and then the
 * system, and Init calls it first so that a second Init doesn't leak.
 */
#include "Fx/Engine/Effects/EffectVeins.h"

#include "Engine3d/Engine/Bezier.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/Spline.h"
#include "Global/Math/Matrix.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Effects {
namespace {

constexpr float kTwoPi = 6.2831855f;

// Keeps 15 bits of Rand and divides by their largest value, so both 0 and exactly 1 can come out.
float VeinRandom() {
    return float(Rand() & 0x7FFF) / 32767.0f;
}

// A failed load is only logged. The caller still gets a system, never null, and owns it.
IParticleSystem* LoadVeinSystem(const char* file, const char* type) {
    IParticleSystem* s = new IParticleSystem;
    if (!file || !*file || !s->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file ? file : "");
    EnsureInstance(s);
    return s;
}

} // namespace

// The veins ---------------------------------------------------------------------------

CEffectVeins::~CEffectVeins() {
    CEffectVeins::Release();
}

bool CEffectVeins::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = 0.5f;
    Release();
    particles = LoadVeinSystem(Pool ? Pool->InitText.c_str() : "", GetTypeName());
    instance = particles->GetInstance(0);
    emitter = particles->GetDynamicEmitter(0, 0);
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
    return true;
}

bool CEffectVeins::Begin(const char* params) {
    CEffectBase::Begin(params);
    start = end = V3D();
    size = 0;
    if (params)
        std::sscanf(params, "(%f,%f,%f),(%f,%f,%f),%f", &start.x, &start.y, &start.z, &end.x, &end.y, &end.z, &size);
    direction = (end - start).Normalized();
    length = (end - start).Length();
    // Measured before the count is made an integer, so no length from a script overflows it.
    const float count = length * 0.033333335f;
    // One point per 30 units: 300 units give 10. The test is written as a negated range so that a
    // NaN length is refused too. The zero count then makes UpdateFrame return before it emits.
    if (!(count >= float(kMinPoints) && count < float(kMaxPoints + 1))) {
        DebugPrintf("Effects %s::Begin - %.0f units make no count of points from %d to %d\n", GetTypeName(), length,
                    int(kMinPoints), int(kMaxPoints));
        pointCount = 0;
        return false;
    }
    pointCount = int(count);
    for (int i = 0; i < pointCount; ++i) {
        // Dividing by pointCount - 1 puts the first point on start and the last on end. Only the
        // points between are pushed aside, by 5 to 25 units, and given an amplitude.
        points[i] = start + direction * (length * float(i) / float(pointCount - 1));
        amplitudes[i] = 0;
        if (i > 0 && i < pointCount - 1) {
            // One draw a statement, the length first: in one expression their
            // order would be the compiler's.
            const float reach = 5 + 20 * VeinRandom();
            points[i] = points[i] + RandomRotatedVector() * reach;
            amplitudes[i] = 10 + 15 * VeinRandom();
        }
        angles[i] = 2 * kTwoPi * VeinRandom() - kTwoPi;
        // Each point turns at 2 to 4 radians a second, in either direction with about equal
        // chance.
        speeds[i] = 2 * (1 + VeinRandom());
        if (!(VeinRandom() > 0.5f))
            speeds[i] = -speeds[i];
    }
    if (particles)
        particles->SetActive(true);
    return true;
}

bool CEffectVeins::UpdateFrame(float dt) {
    if (particles)
        particles->ResetDynamicEmitters();
    if (pointCount < kMinPoints)
        return true;
    V3D control[kSlots];
    // The two ends are added around the points, so the curve takes pointCount + 2 controls and
    // control has to have room for them.
    control[0] = start;
    for (int i = 0; i < pointCount; ++i) {
        V3D p = points[i];
        if (i > 0 && i < pointCount - 1) {
            V3D wobble;
            V3DRotateEuler(&wobble, V3D(0.2f, 1.0f, 0.2f), V3D(angles[i], 0, 0));
            p = p + wobble * amplitudes[i];
        }
        control[i + 1] = p;
        angles[i] += dt * speeds[i];
    }
    control[pointCount + 1] = end;
    float growth = 1;
    // The vein grows over 0.0004 seconds per unit, 0.4 at most: 500 units take 0.2 seconds, and
    // the cap applies from 1000 units on.
    RangeFraction(FrameTime, 0, std::min(length * 0.0004f, 0.4f), &growth);
    // One step per 20 units grown, with both ends left out: 500 units fully grown give n = 25 and
    // 24 particles.
    const int n = int(length * growth * 0.05f);
    if (n < 3 || !emitter || !seed)
        return true;
    float alpha = 1;
    float fade = 0;
    if (RangeFraction(FrameTime, LifeTime - 0.1f, LifeTime, &fade))
        alpha = 1 - fade;
    // Alpha goes in the top byte over white: 0.5 becomes 127, giving 0x7FFFFFFF.
    const uint32_t colour = uint32_t(int(alpha * 255) & 0xFF) << 24 | 0x00FFFFFFu;
    for (int j = 1; j < n; ++j) {
        V3D p;
        BezierWindowEvaluate(pointCount + 2, control, &p, float(j) / float(n) * growth);
        seed->SetPosition(p);
        if (size > 0)
            seed->SetSize(size);
        seed->SetColor(colour);
        emitter->Emit(0);
    }
    return true;
}

bool CEffectVeins::End() {
    CEffectBase::End();
    if (particles) {
        particles->ResetDynamicEmitters();
        particles->SetActive(false);
    }
    return true;
}

void CEffectVeins::Release() {
    delete seed;
    delete emitter;
    delete instance;
    delete particles;
    seed = nullptr;
    emitter = nullptr;
    instance = nullptr;
    particles = nullptr;
}

// The explosion -----------------------------------------------------------------------

CEffectExplosion::~CEffectExplosion() {
    CEffectExplosion::Release();
}

bool CEffectExplosion::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = 10.0f;
    Release();
    particles = LoadVeinSystem(kFile, GetTypeName());
    for (int b = 0; b < kBatches; ++b)
        emitters[b] = particles->GetDynamicEmitter(b, 0);
    seed = emitters[0] ? emitters[0]->GetSeedParticle() : nullptr;
    return true;
}

bool CEffectExplosion::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles)
        particles->SetActive(true);
    centre = V3D();
    if (params)
        std::sscanf(params, "(%f,%f,%f)", &centre.x, &centre.y, &centre.z);
    for (CParticleEmitterHandle* e : emitters)
        if (e)
            e->SetDistributionOffset(centre);
    const float base = kTwoPi * VeinRandom();
    // Usually 5 or 6 streaks; 7 needs a draw of exactly 1.
    streaks = 4 + int(1 + 2 * VeinRandom());
    const float step = kTwoPi / float(streaks);
    for (int k = 0; k < streaks; ++k) {
        // Each streak strays at most 0.3 radians from its even place. With 5 streaks, 1.257 apart,
        // neighbours stay at least 0.657 apart.
        const float yaw = 0.6f * VeinRandom() - 0.3f + float(k) * step + base;
        V3D turned;
        V3DRotateEuler(&turned, V3D(0, 0.3f + 0.2f * VeinRandom(), 1), V3D(0, yaw, 0));
        const V3D direction = turned.Normalized();
        V3D curve[4];
        curve[0] = centre + direction * (70 + 80 * VeinRandom());
        curve[3] = centre + direction * (550 + 200 * VeinRandom());
        const float lift = 180 + 130 * VeinRandom();
        const float bendLength = 30 + 65 * VeinRandom();
        const V3D bend = RandomRotatedVector();
        // The second control is lifted above the middle of the streak and the third lies halfway
        // from it to the end, so the streak arches and then comes down.
        curve[1] = (curve[0] + curve[3]) * 0.5f + bend * bendLength + V3D(0, lift, 0);
        curve[2] = (curve[1] + curve[3]) * 0.5f;
        V3D weighted[4];
        BezierPrepare(4, curve, weighted);
        const float s = 0.2f * VeinRandom();
        if (!emitters[0] || !seed)
            continue;
        for (int j = 0; j < kStreakParticles; ++j) {
            // u falls from 1 at the inner end by 1/60 a particle while t rises, so size, growth,
            // lifetime and brightness all shrink outwards. At j = 30 both are 0.5 and the size
            // factor is 1.45.
            const float u = 1 - float(j) * 0.016666668f, t = 1 - u;
            V3D p;
            BezierEvaluate(4, weighted, &p, t);
            const float spread = 15 * VeinRandom();
            seed->SetPosition(p + RandomRotatedVector() * spread);
            seed->SetSize((60 + 20 * VeinRandom()) * (0.5f + 1.9f * u));
            seed->SetSizeSpeed((25 + 10 * VeinRandom()) * (0.3f + 1.6f * u));
            seed->SetLife(-0.15f * t);
            seed->SetLifeTime(2.4f + 0.3f * VeinRandom() + 0.15f * u + s);
            seed->SetRotation(kTwoPi * VeinRandom());
            const float spin = 0.2f * (1 + VeinRandom());
            seed->SetRotationSpeed(j % 2 ? spin : -spin);
            seed->SetSpriteIndex(1 + int(8 * VeinRandom()));
            // Equal red, green and blue make a grey, with the top byte left at zero: u = 0.5 gives
            // 108, or 0x6C6C6C.
            const uint32_t g = uint32_t(int((0.25f + 0.35f * u) * 255)) & 0xFF;
            seed->SetColor(g | g << 8 | g << 16);
            emitters[0]->Emit(0);
        }
    }
    return true;
}

bool CEffectExplosion::End() {
    CEffectBase::End();
    if (particles) {
        particles->SetActive(false);
        particles->ResetDynamicEmitters();
    }
    return true;
}

void CEffectExplosion::Release() {
    // The seed came from the first emitter and the emitters from the system, so they are deleted
    // in the reverse order. Nulling each pointer lets Release run again from the destructor.
    delete seed;
    seed = nullptr;
    for (CParticleEmitterHandle*& e : emitters) {
        delete e;
        e = nullptr;
    }
    delete particles;
    particles = nullptr;
}

} // namespace Effects
