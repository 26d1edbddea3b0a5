/*
 * Rebuilds lines of particles from nothing every frame: an update empties its dynamic emitters,
 * works out points along a line or Bezier curve and emits one copy of a seed particle per point,
 * in order. A small helper owns each emitter with its seed, and both effects draw through it. Init
 * loads the system named by the pool's text and takes the emitters, so it must come before Begin.
 * End only hides the system; Release frees the handles first and then the system.
 */
#include "Fx/Engine/Effects/EffectTracer.h"

#include "Engine3d/Engine/Bezier.h"
#include "Fx/Engine/Effects/EffectLinks.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Effects {

namespace {

constexpr uint32_t kClearWhite = 0x00FFFFFFu;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

uint32_t White(int alpha) {
    return uint32_t(alpha & 0xFF) << 24 | 0x00FFFFFFu;
}

float Clamp01(float v) {
    return std::max(0.0f, std::min(1.0f, v));
}

// Hands back a system even when the name is empty or the file fails to load, so callers get a
// message and not a null. The caller owns it.
IParticleSystem* LoadLineSystem(const char* file, const char* type) {
    IParticleSystem* s = new IParticleSystem;
    if (!file || !*file || !s->ParseFromXML(file))
        DebugPrintf("Effects %s::Init - %s could not be loaded\n", type, file ? file : "");
    EnsureInstance(s);
    return s;
}

// Doubles both end points to fill the five control points, so every BezierEvaluate on this curve
// must also be given a count of 5.
void PrepareCurve(V3D* curve, const V3D& p, const V3D& q, const V3D& r) {
    const V3D points[5] = {p, p, q, r, r};
    BezierPrepare(5, points, curve);
}

} // namespace

// Frees the old pair first, so it can be called again. With no system or no dynamic emitter both
// pointers end up null, and Emit and Reset then do nothing.
void LineEmitter::Take(IParticleSystem* system, int batch) {
    Free();
    emitter = system ? system->GetDynamicEmitter(batch, 0) : nullptr;
    seed = emitter ? emitter->GetSeedParticle() : nullptr;
}

void LineEmitter::Free() {
    delete seed;
    delete emitter;
    seed = nullptr;
    emitter = nullptr;
}

void LineEmitter::Reset() {
    if (emitter)
        emitter->Reset();
}

void LineEmitter::Emit(const V3D& p, uint32_t argb, bool keepColour) {
    if (!emitter || !seed)
        return;
    seed->SetPosition(p);
    if (!keepColour)
        seed->SetColor(argb);
    emitter->Emit(0);
}

// The tracer ---------------------------------------------------------------------------

CEffectBulletTracer::~CEffectBulletTracer() {
    CEffectBulletTracer::Release();
}

bool CEffectBulletTracer::Init() {
    SlotTimeStep = 0.05f;
    LifeTime = 10.0f;
    Release();
    particles = LoadLineSystem(Pool ? Pool->InitText.c_str() : "", GetTypeName());
    glow.Take(particles, 0);
    streak.Take(particles, 1);
    return true;
}

// A leading 'I' marks a curved shot, which has a middle point as well.
// "(0,0,0),(300,0,0),1000,150" is a straight shot over 300 units at speed 1000 with a streak 150
// long.
bool CEffectBulletTracer::Begin(const char* params) {
    CEffectBase::Begin(params);
    const char* text = params ? params : "";
    V3D end, middle;
    curved = text[0] == 'I';
    const int read = curved ? std::sscanf(text + 1, "(%f,%f,%f),(%f,%f,%f),(%f,%f,%f),%f,%f", &start.x, &start.y,
                                          &start.z, &middle.x, &middle.y, &middle.z, &end.x, &end.y, &end.z, &speed,
                                          &length)
                            : std::sscanf(text, "(%f,%f,%f),(%f,%f,%f),%f,%f", &start.x, &start.y, &start.z, &end.x,
                                          &end.y, &end.z, &speed, &length);
    // Three points and two numbers make 11 values, two points and two numbers make 8; a shorter
    // read is refused.
    if (read != (curved ? 11 : 8)) {
        DebugPrintf("Effects %s::Begin - \"%s\" is not a shot\n", GetTypeName(), text);
        return false;
    }
    span = end - start;
    distance = span.Length();
    // Its flight time would divide by zero.
    if (!(distance > 0) || !(speed > 0)) {
        DebugPrintf("Effects %s::Begin - a shot needs a length and a speed above 0: \"%s\"\n", GetTypeName(), text);
        return false;
    }
    if (particles)
        particles->SetActive(true);
    if (curved)
        PrepareCurve(curve, start, middle, end);
    delay = 0;
    return true;
}

V3D CEffectBulletTracer::PointAt(float t) const {
    if (!curved)
        return start + span * t;
    V3D p;
    BezierEvaluate(5, curve, &p, Clamp01(t));
    return p;
}

// The outer points are clear and the inner two carry alpha a and b, each g in from its end, so the
// glow fades out towards both ends.
void CEffectBulletTracer::GlowLine(float to, float g, int a, int b) {
    glow.Emit(PointAt(0), kClearWhite);
    glow.Emit(PointAt(g), White(a));
    glow.Emit(PointAt(to - g), White(b));
    glow.Emit(PointAt(to), kClearWhite);
}

bool CEffectBulletTracer::UpdateFrame(float dt) {
    glow.Reset();
    streak.Reset();
    const float flight = distance / speed;
    // When dt is the whole clock so far, a random delay between 0 and FrameTime is drawn, so shots
    // begun together don't all show their heads at one distance. Later frames keep it.
    if (dt == FrameTime)
        delay = float(Rand() & 0x7FFF) / 32767.0f * FrameTime;
    const float travelled = (FrameTime - delay) * speed;
    // With distance 300, speed 1000, length 150, FrameTime 0.2 and no delay, travelled is 200,
    // head 0.667, tail 0.167 and s 0.1. rawTail stays unclamped because reaching 1 is the sign
    // that the whole streak has arrived.
    const float rawTail = (travelled - length) / distance;
    const float head = Clamp01(travelled / distance);
    const float tail = Clamp01(rawTail);
    float s = 30.0f / distance;
    // Both fades last 0.3 seconds, a from the start and b from the end of the flight. At FrameTime
    // 0.2, a is 255 - 170 = 85.
    const int a = 255 - int(Clamp01(FrameTime * 3.3333333f) * 255);
    const int b = 255 - int(Clamp01((FrameTime - flight) * 3.3333333f) * 255);
    if (rawTail < 1) {
        // For a streak shorter than s, head - s would fall behind the tail; half the length puts
        // that point in the middle.
        if (tail > head - s)
            s = (head - tail) / 2;
        const bool longStreak = head - s > tail + s;
        // The glow covers only the part the tail has left behind. A third of it at most keeps the
        // inner points in order while that part is short.
        if (!curved)
            GlowLine(tail, std::min(s, tail / 3), a, b);
        if (curved) {
            streak.Emit(PointAt(tail), kClearWhite);
            uint32_t last = longStreak ? kClearWhite : kOpaqueWhite;
            if (longStreak) {
                streak.Emit(PointAt(tail + s), kClearWhite);
                // Alpha climbs from tail to head: with tail 0.2 and head 0.8, the point at 0.5
                // gets int(0.5 * 255) = 127.
                for (float u = tail + 2 * s; u < head - 2 * s; u += s) {
                    last = White(int((u - tail) / (head - tail) * 255));
                    streak.Emit(PointAt(u), last);
                }
            }
            streak.Emit(PointAt(head - s), last);
            streak.Emit(PointAt(head), kClearWhite);
        } else {
            // The straight streak keeps the seed's colour, the file's own.
            streak.Emit(PointAt(tail), 0, true);
            if (longStreak)
                streak.Emit(PointAt(tail + s), 0, true);
            streak.Emit(PointAt(head - s), 0, true);
            streak.Emit(PointAt(head), 0, true);
        }
        return true;
    }
    if (!curved)
        GlowLine(1, std::min(s, 1.0f / 3), a, b);
    // The end glow is fully clear 0.3 seconds after the flight time, so finishing after 0.35 cuts
    // off nothing visible.
    return !(flight + 0.35f < FrameTime);
}

bool CEffectBulletTracer::End() {
    CEffectBase::End();
    glow.Reset();
    streak.Reset();
    if (particles)
        particles->SetActive(false);
    return true;
}

void CEffectBulletTracer::Release() {
    glow.Free();
    streak.Free();
    delete particles;
    particles = nullptr;
}

// The guide ----------------------------------------------------------------------------

CEffectShapedGuide::~CEffectShapedGuide() {
    CEffectShapedGuide::Release();
}

bool CEffectShapedGuide::Init() {
    SlotTimeStep = kEffectForever;
    LifeTime = kEffectForever;
    Release();
    particles = LoadLineSystem(Pool ? Pool->InitText.c_str() : "", GetTypeName());
    dots.Take(particles, 0);
    for (V3D& p : curve)
        p = V3D();
    colour = 0;
    return true;
}

bool CEffectShapedGuide::Begin(const char* params) {
    CEffectBase::Begin(params);
    if (particles)
        particles->SetActive(true);
    // A step of 0 draws nothing until "StepSize" arrives. The curve and colour are cleared by
    // Init, not here.
    step = 0;
    return true;
}

bool CEffectShapedGuide::UpdateFrame(float) {
    dots.Reset();
    // Also keeps the loop below finite, as x would never pass 1 with a step of 0.
    if (!(step > 0))
        return true;
    for (int i = 0;; ++i) {
        // Multiplying, not adding up, keeps rounding errors from growing. A step of 0.25 gives
        // five dots, sized 8, 12, 16, 20 and 24.
        const float x = float(i) * step;
        if (!(x <= 1.0f))
            break;
        V3D p;
        BezierEvaluate(5, curve, &p, Clamp01(x));
        if (dots.seed)
            dots.seed->SetSize(x * 16 + 8);
        dots.Emit(p, colour);
    }
    return true;
}

bool CEffectShapedGuide::SetParam(const char* command) {
    const char* blank = command ? std::strchr(command, ' ') : nullptr;
    if (!blank)
        return true;
    const size_t wl = size_t(blank - command);
    const char* arg = blank + 1;
    V3D p, q, r;
    int red = 0, green = 0, blue = 0;
    float f = 0;
    if (EffectCommandIs(command, wl, "Curve")) {
        // Read into locals first, so a malformed command leaves the previous curve whole.
        if (std::sscanf(arg, "(%f,%f,%f),(%f,%f,%f),(%f,%f,%f)", &p.x, &p.y, &p.z, &q.x, &q.y, &q.z, &r.x, &r.y,
                        &r.z) == 9)
            PrepareCurve(curve, p, q, r);
    } else if (EffectCommandIs(command, wl, "StepSize")) {
        if (std::sscanf(arg, "%f", &f) == 1)
            step = f;
    } else if (EffectCommandIs(command, wl, "Color")) {
        // Shifted and or-ed as given: a component above 255 spills into its neighbour.
        if (std::sscanf(arg, "(%d,%d,%d)", &red, &green, &blue) == 3)
            colour = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    }
    return true;
}

bool CEffectShapedGuide::End() {
    CEffectBase::End();
    dots.Reset();
    if (particles)
        particles->SetActive(false);
    return true;
}

void CEffectShapedGuide::Release() {
    dots.Free();
    delete particles;
    particles = nullptr;
}

} // namespace Effects
