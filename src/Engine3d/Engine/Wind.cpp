// The wind object and its settings. The strength clamp compares with the
// lower limit first, so limits given the wrong way round still give one of
// them rather than a value outside both.
#include "Engine3d/Engine/Wind.h"

#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// Produces one wind direction and strength per tick from sums of random oscillators. CWind::Update
// passes the current settings to the oscillators, advances them, turns the base direction by the
// summed angles and scales it by the clamped strength. The result is kept in the object for
// DrawDebug and copied to WindOut. GustAt adds a variation by place, driven by the clock that
// Update advances.
WindVars& W = GetWindVars();
cVGvar WindDirGvar("WindDir", W.WindDir, 0, "Wind Direction");
cVGvar WindAngMultGvar("WindAngMult", W.WindAngMult, 0, "Wind Angle Multiplier");
cVGvar WindOscA0Gvar("WindOscA0", W.WindOscA[0], 0, "Wind Oscilator Angle 0");
cVGvar WindOscA1Gvar("WindOscA1", W.WindOscA[1], 0, "Wind Oscilator Angle 1");
cVGvar WindOscA2Gvar("WindOscA2", W.WindOscA[2], 0, "Wind Oscilator Angle 2");
cVGvar WindOscA3Gvar("WindOscA3", W.WindOscA[3], 0, "Wind Oscilator Angle 3");
cVGvar WindVelLimitGvar("WindVelLimit", W.WindVelLimit, 0, "Wind Vel Limit");
cVGvar WindOscV0Gvar("WindOscV0", W.WindOscV[0], 0, "Wind Oscilator Vel 0");
cVGvar WindOscV1Gvar("WindOscV1", W.WindOscV[1], 0, "Wind Oscilator Vel 1");
cVGvar WindOscV2Gvar("WindOscV2", W.WindOscV[2], 0, "Wind Oscilator Vel 2");
cVGvar WindOscV3Gvar("WindOscV3", W.WindOscV[3], 0, "Wind Oscilator Vel 3");
cVGvar WindOutGvar("WindOut", W.WindOut, 0, "Wind Out");
cIGvar WindDrawGvar("WindDraw", &W.WindDraw, 0, "Wind Draw");

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

WindVars& GetWindVars() {
    static WindVars v;
    return v;
}

CWind& GetWind() {
    static CWind wind;
    return wind;
}

void CWindOscillator::Reset() {
    // Each oscillator has its own generator, seeded from the shared one. The zero period makes the
    // next Update draw new values at once.
    random.Seed(uint32_t(Rand()));
    elapsed = period = 0;
    previous = current = next = 0;
    output = 0;
}

// The new limits do not touch the running period or its target; they count from the next draw in
// Update.
void CWindOscillator::SetRanges(float pMin, float pMax, float vMin, float vMax) {
    periodMin = pMin;
    periodMax = pMax;
    valueMin = vMin;
    valueMax = vMax;
}

void CWindOscillator::Update(float dt) {
    elapsed += dt;
    if (elapsed >= period) {
        elapsed = 0;
        // The order matters: each value must be passed down before it is overwritten. Time beyond
        // the end of the period is dropped, not carried over.
        previous = current;
        current = next;
        period = RandomRange(&random, periodMin, periodMax);
        next = RandomRange(&random, valueMin, valueMax);
    }
    // A period of 0 (both limits 0) holds at its start rather than dividing by it.
    const float u = period > 0.0f ? elapsed / period : 0.0f;
    // The three weights add up to 1. At u = 0 they are 0.5 previous and 0.5 current; at u = 1, 0.5
    // current and 0.5 next. As the values then move down one place, the next period starts from
    // the same mean and the output does not jump. Halfway, a and b are about 0.18 each and w is
    // 0.65.
    const float a = std::pow(Clamp01(1.0f - u), 1.5f) * 0.5f;
    const float b = std::pow(Clamp01(u), 1.5f) * 0.5f;
    const float w = Clamp01(1.0f - (a + b));
    output = w * current + b * next + a * previous;
}

CWind::CWind() = default;

void CWind::Update(float dt) {
    const WindVars& v = GetWindVars();
    time += dt;
    for (int layer = 0; layer < 4; ++layer) {
        // Each layer owns three neighbouring oscillators, one per axis, which share its limits:
        // layer 2, axis 1 is index 7.
        for (int axis = 0; axis < 3; ++axis)
            angles[layer * 3 + axis].SetRanges(v.WindOscA[layer][0], v.WindOscA[layer][1], v.WindOscA[layer][2],
                                               v.WindOscA[layer][3]);
        strengths[layer].SetRanges(v.WindOscV[layer][0], v.WindOscV[layer][1], v.WindOscV[layer][2],
                                   v.WindOscV[layer][3]);
    }
    float sum[3] = {0, 0, 0};
    for (int layer = 0; layer < 4; ++layer)
        for (int axis = 0; axis < 3; ++axis) {
            CWindOscillator& o = angles[layer * 3 + axis];
            o.Update(dt);
            sum[axis] += o.Output();
        }
    const V3D turn(sum[0] * v.WindAngMult[0], sum[1] * v.WindAngMult[1], sum[2] * v.WindAngMult[2]);
    V3D base(v.WindDir[0], v.WindDir[1], v.WindDir[2]);
    const float length = base.Length();
    // A zero WindDir has no direction to normalise and is left as it is, which avoids a division
    // by zero.
    if (length > 0.0f)
        base = base * (1.0f / length);
    direction = CCamara::RotateByAngles(base, turn);
    float s = 0;
    for (CWindOscillator& o : strengths) {
        o.Update(dt);
        s += o.Output();
    }
    // With limits 5 and 2, a sum of 3 fails to exceed 5 and becomes 5, while a sum of 6 reaches
    // the second test and becomes 2.
    if (s <= v.WindVelLimit[0])
        s = v.WindVelLimit[0];
    else if (s >= v.WindVelLimit[1])
        s = v.WindVelLimit[1];
    vector = direction * s;
    WindVars& out = GetWindVars();
    // WindOut is a result, overwritten on each Update, so a value set by hand does not last.
    out.WindOut[0] = direction.x;
    out.WindOut[1] = direction.y;
    out.WindOut[2] = direction.z;
    out.WindOut[3] = s;
}

float CWind::GustAt(const V3D& p) const {
    // Adds milliseconds to a distance, so a point 200 units further along x or z is one second
    // ahead. Points with equal x + z gust together, and height has no effect.
    const float x = (p.x + p.z) * 5.0f + time * 1000.0f;
    const float g =
        (std::cos(x * 0.00058823527f) * std::cos(x * 0.0006451613f) * std::cos(x * 0.0018181818f) + 1.0f) * 0.5f;
    return Clamp01(g);
}

void CWind::DrawDebug() const {
    const WindVars& v = GetWindVars();
    if (!v.WindDraw)
        return;
    const M4D& cam = GetCameraMatrix();
    const V3D forward(cam.m[8], cam.m[9], cam.m[10]);
    const V3D p = GetCameraPosition() + forward * 200.0f;
    DebugDrawAxisMarker(p, 10.0f, 0xFFFFFFFF);
    // All three points use 100 units per unit of strength. With limits 1 and 3 and a strength of
    // 2, they lie 100, 200 and 300 units from p, so the joints between the lines show where the
    // strength stands within its limits.
    const V3D low = p + direction * (100.0f * v.WindVelLimit[0]);
    const V3D now = p + vector * 100.0f;
    const V3D high = p + direction * (100.0f * v.WindVelLimit[1]);
    DebugDrawLine(p, low, 0xFF0000FF);
    DebugDrawLine(low, now, 0xFF00FF00);
    DebugDrawLine(now, high, 0xFF000080);
    DebugFontPrint(10, 400, 0xFFFFFFFF, "Wind: (%.02f %.02f %.02f)   Force: %.02f", double(vector.x), double(vector.y),
                   double(vector.z), double(vector.Length()));
}
