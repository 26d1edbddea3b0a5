// The wind that sways vegetation and spring node effects: a direction turned
// about a base direction by summed random oscillators, a strength summed from
// four more and clamped, and a gust factor that rolls over the level.
//
// Each oscillator blends the previous, current and next of its random values
// so that its output has no jump when a period ends. Ranges come from the
// wind settings on every update, so a change applies at once. Main thread.
#pragma once

#include "Engine3d/Util/RandomState.h"
#include "Global/Math/Vector.h"

class CWindOscillator {
public:
    CWindOscillator() { Reset(); }
    // New generator seed from the shared Rand; elapsed, period and values 0.
    void Reset();
    void SetRanges(float periodMin, float periodMax, float valueMin, float valueMax);
    void Update(float dt);
    float Output() const { return output; }

    RandomState random;
    float elapsed, period;
    float previous, current, next;
    float periodMin = 0, periodMax = 0, valueMin = 0, valueMax = 0;
    float output;
};

class CWind {
public:
    CWind();
    void Update(float dt);
    // In [0, 1]; the height does not count.
    float GustAt(const V3D& position) const;
    // Only while "WindDraw" is on.
    void DrawDebug() const;

    float time = 0;
    CWindOscillator angles[12]; // layer × 3 + axis
    CWindOscillator strengths[4];
    V3D direction;
    V3D vector;
};

CWind& GetWind();

// The wind settings (four floats each unless noted).
struct WindVars {
    float WindDir[4] = {1, 0, 0, 0};
    float WindAngMult[4] = {0.2f, 1, 0.2f, 0};
    float WindOscA[4][4] = {{6, 12, -1, 1}, {4, 8, -0.4f, 0.4f}, {2, 4, -0.2f, 0.2f}, {0.4f, 0.8f, -0.1f, 0.1f}};
    float WindVelLimit[4] = {0, 1, 0, 0};
    float WindOscV[4][4] = {{4, 8, 0, 0.6f}, {2, 6, -0.1f, 0.5f}, {0.9f, 3, -0.2f, 0.4f}, {0.3f, 0.6f, -0.1f, 0.1f}};
    float WindOut[4] = {1, 0, 0, 0};
    int WindDraw = 0;
};
WindVars& GetWindVars();
