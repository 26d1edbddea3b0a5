// Lattice gradient noise over permutation and gradient tables extended by
// B + 2 entries, so that lattice indexes never need a second wrap.
#include "Engine3d/Util/Noise.h"

#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdint>

namespace {
// Computes smooth pseudo-random values by blending gradients stored at the whole-number points
// around a coordinate. SetNoiseTableSize leaves the filling of the shared tables to the next noise
// call, which does it through EnsureTables; Setup then splits each coordinate into a table cell
// and the distances to its two ends. The permutation turns cells into gradient indexes, and Lerp
// with SCurve weights mixes the corner values. The PerlinNoise functions add up such results at
// changing frequencies.
const int kMaxSize = 256;
const int kTableLength = kMaxSize + kMaxSize + 2;

struct NoiseTables {
    int size = 4;
    int mask = 3;
    bool refill = true;
    int perm[kTableLength];
    float g1[kTableLength];
    float g2[kTableLength][2];
    float g3[kTableLength][3];
};

NoiseTables g_noise;

void EnsureTables() {
    if (g_noise.refill)
        FillNoiseTables();
}

// For a non-negative draw the result is a multiple of 1 / size from -1 up to, but not including,
// 1: size 4 gives -1, -0.75 and so on to 0.75.
float RandomGradientComponent(int size) {
    return static_cast<float>(Rand() % (size + size) - size) / size;
}

template <int N> void NormaliseGradient(float (&v)[N]) {
    double sq = 0.0;
    for (float c : v)
        sq += double(c) * c;
    // An all-zero draw stays zero rather than dividing by nothing.
    if (sq == 0.0)
        return;
    double inv = 1.0 / std::sqrt(sq);
    for (float& c : v)
        c = static_cast<float>(c * inv);
}

// Lattice cell and offsets along one axis; false when the coordinate cannot be
// placed on the lattice.
bool Setup(double v, int& b0, int& b1, double& r0, double& r1) {
    // Shifting by 4096, a multiple of every allowed size, leaves the cell unchanged and makes
    // truncation act as floor for v from -4096 up. With size 4, v = -0.25 gives t = 4095.75, b0 =
    // 3, b1 = 0, r0 = 0.75 and r1 = -0.25.
    double t = v + 4096.0;
    // The test is negated so that NaN fails it too; the bound keeps the cast inside the range of
    // int64_t.
    if (!(std::fabs(t) < 9.0e18))
        return false;
    int64_t it = static_cast<int64_t>(t);
    b0 = static_cast<int>(it & g_noise.mask);
    b1 = (b0 + 1) & g_noise.mask;
    r0 = t - static_cast<double>(it);
    r1 = r0 - 1.0;
    return true;
}

// Runs from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease.
double SCurve(double t) {
    return t * t * (3.0 - 2.0 * t);
}
double Lerp(double t, double a, double b) {
    return a + t * (b - a);
}
} // namespace

void SetNoiseTableSize(int size) {
    if (size < 1 || size > kMaxSize || (size & (size - 1)) != 0) {
        DebugPrintf("WARNING : noise table size %d is not a power of two up to %d\n", size, kMaxSize);
        return;
    }
    g_noise.size = size;
    g_noise.mask = size - 1;
    g_noise.refill = true;
}

int GetNoiseTableSize() {
    return g_noise.size;
}

void FillNoiseTables() {
    const int B = g_noise.size;
    // The fixed seed and the order of the draws below decide the tables; moving a Rand call
    // changes the noise.
    SRand(30757);
    for (int i = 0; i < B; ++i) {
        g_noise.perm[i] = i;
        g_noise.g1[i] = RandomGradientComponent(B);
        for (float& c : g_noise.g2[i])
            c = RandomGradientComponent(B);
        NormaliseGradient(g_noise.g2[i]);
        for (float& c : g_noise.g3[i])
            c = RandomGradientComponent(B);
        NormaliseGradient(g_noise.g3[i]);
    }
    for (int i = B - 1; i > 0; --i) {
        int j = Rand() % B;
        int k = g_noise.perm[i];
        g_noise.perm[i] = g_noise.perm[j];
        g_noise.perm[j] = k;
    }
    // From i = B on this reads entries it has just written (perm[2B] comes from perm[B]), so the
    // loop must run upwards.
    for (int i = 0; i < B + 2; ++i) {
        g_noise.perm[B + i] = g_noise.perm[i];
        g_noise.g1[B + i] = g_noise.g1[i];
        for (int k = 0; k < 2; ++k)
            g_noise.g2[B + i][k] = g_noise.g2[i][k];
        for (int k = 0; k < 3; ++k)
            g_noise.g3[B + i][k] = g_noise.g3[i][k];
    }
    g_noise.refill = false;
}

double Noise1(double x) {
    EnsureTables();
    int b0, b1;
    double r0, r1;
    if (!Setup(x, b0, b1, r0, r1))
        return 0.0;
    const int* p = g_noise.perm;
    double u = r0 * g_noise.g1[p[b0]];
    double v = r1 * g_noise.g1[p[b1]];
    return Lerp(SCurve(r0), u, v);
}

double Noise2(double x, double y) {
    EnsureTables();
    int bx0, bx1, by0, by1;
    double rx0, rx1, ry0, ry1;
    if (!Setup(x, bx0, bx1, rx0, rx1) || !Setup(y, by0, by1, ry0, ry1))
        return 0.0;
    const int* p = g_noise.perm;
    // i and by0 are at most B - 1 each, so their sum stays within 2B - 2, inside the extended
    // permutation.
    int i = p[bx0], j = p[bx1];
    int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
    auto dot = [](int idx, double rx, double ry) { return rx * g_noise.g2[idx][0] + ry * g_noise.g2[idx][1]; };
    double sx = SCurve(rx0), sy = SCurve(ry0);
    double a = Lerp(sx, dot(b00, rx0, ry0), dot(b10, rx1, ry0));
    double b = Lerp(sx, dot(b01, rx0, ry1), dot(b11, rx1, ry1));
    return Lerp(sy, a, b);
}

double Noise3(double x, double y, double z) {
    EnsureTables();
    int bx0, bx1, by0, by1, bz0, bz1;
    double rx0, rx1, ry0, ry1, rz0, rz1;
    if (!Setup(x, bx0, bx1, rx0, rx1) || !Setup(y, by0, by1, ry0, ry1) || !Setup(z, bz0, bz1, rz0, rz1))
        return 0.0;
    const int* p = g_noise.perm;
    int i = p[bx0], j = p[bx1];
    int b00 = p[i + by0], b10 = p[j + by0], b01 = p[i + by1], b11 = p[j + by1];
    auto dot = [](int idx, double rx, double ry, double rz) {
        return rx * g_noise.g3[idx][0] + ry * g_noise.g3[idx][1] + rz * g_noise.g3[idx][2];
    };
    double sx = SCurve(rx0), sy = SCurve(ry0), sz = SCurve(rz0);
    double a, b, c, d;
    // The z cell is added to the permuted x and y corner and indexes g3 directly, without another
    // permutation lookup.
    a = Lerp(sx, dot(b00 + bz0, rx0, ry0, rz0), dot(b10 + bz0, rx1, ry0, rz0));
    b = Lerp(sx, dot(b01 + bz0, rx0, ry1, rz0), dot(b11 + bz0, rx1, ry1, rz0));
    c = Lerp(sy, a, b);
    a = Lerp(sx, dot(b00 + bz1, rx0, ry0, rz1), dot(b10 + bz1, rx1, ry0, rz1));
    b = Lerp(sx, dot(b01 + bz1, rx0, ry1, rz1), dot(b11 + bz1, rx1, ry1, rz1));
    d = Lerp(sy, a, b);
    return Lerp(sz, c, d);
}

double PerlinNoise1D(double x, double alpha, double beta, int n) {
    double sum = 0.0, scale = 1.0, p = x;
    // With alpha 2 and beta 2 the sum is Noise1(x) + Noise1(2x) / 2 + Noise1(4x) / 4. The test on
    // scale also stops the loop when a small alpha underflows to zero; n of 0 or less gives 0.
    for (int i = 0; i < n && scale != 0.0; ++i) {
        sum += Noise1(p) / scale;
        scale *= alpha;
        p *= beta;
    }
    return sum;
}

double PerlinNoise2D(double x, double y, double alpha, double beta, int n) {
    double sum = 0.0, scale = 1.0, px = x, py = y;
    for (int i = 0; i < n && scale != 0.0; ++i) {
        sum += Noise2(px, py) / scale;
        scale *= alpha;
        px *= beta;
        py *= beta;
    }
    return sum;
}

double PerlinNoise3D(double x, double y, double z, double alpha, double beta, int n) {
    double sum = 0.0, scale = 1.0, px = x, py = y, pz = z;
    for (int i = 0; i < n && scale != 0.0; ++i) {
        sum += Noise3(px, py, pz) / scale;
        scale *= alpha;
        px *= beta;
        py *= beta;
        pz *= beta;
    }
    return sum;
}
