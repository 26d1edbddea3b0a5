// 100,000 live dynamic particles updated by their emitters (gravity only,
// births off, endless life) against a plain structure-of-arrays loop doing
// the same arithmetic: at most 2x. The same particles with a colour ramp, a
// size ramp and alpha fades against the plain loop doing that too: at most 8x.
// Both sides age each particle and test its life; a particle past it would be
// dropped (the plain arrays swap the last one into its place). The floor: the
// emitters' own particle records walked through their lists with only the
// life test and the gravity arithmetic and the update's look-ahead, which is
// what the records' layout (a list node and a 200-byte record per particle)
// costs the update at least.
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleEmitterDynamic.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Fx/Engine/ParticleSystem/ValueRamp.h"
#include "Global/Math/Vector.h"
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kParticles = 100000;
constexpr int kEmitters = 10;
constexpr float kStep = 1.0f / 60;
const float kGravity = -9.8f;
const float kColourTimes[3] = {0.0f, 0.5f, 1.0f};
const float kColours[3][4] = {{1, 0.9f, 0.2f, 1}, {1, 0.5f, 0.1f, 0.8f}, {0.8f, 0.1f, 0, 0}};

struct Emitters {
    std::vector<PS::CParticleEmitterDynamic*> list;
    PS::CValueRamp colour, size;
    explicit Emitters(bool ramps) {
        colour.SetChannelCount(4);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c)
                colour.AddKey(c, kColourTimes[k], kColours[k][c]);
        size.SetChannelCount(1);
        size.AddKey(0, 0, 0.3f);
        size.AddKey(0, 1, 0.8f);
        for (int e = 0; e < kEmitters; ++e) {
            auto* d = new PS::CParticleEmitterDynamic;
            d->BirthEnable = false;
            d->Gravity = V3D(0, kGravity, 0);
            if (ramps) {
                d->AlphaFade = 1;
                d->AlphaFadeInTime = 0.2f;
                d->AlphaFadeOutTime = 0.5f;
            }
            for (int i = 0; i < kParticles / kEmitters; ++i) {
                auto* p = static_cast<PS::CParticleDynamic*>(d->NewParticle());
                if (!p)
                    break;
                p->Velocity = V3D(float(i % 7), 1, 0);
                // Ramps need a life to run over: a long one, so none dies.
                p->LifeTime = ramps ? 1.0e6f : 0;
                if (ramps) {
                    p->ColorRamp = &colour;
                    p->SizeRamp = &size;
                }
            }
            list.push_back(d);
        }
    }
    ~Emitters() {
        for (auto* d : list)
            delete d;
    }
};

void BM_EmitterGravity(benchmark::State& state) {
    Emitters e(false);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmitterGravity)->Unit(benchmark::kMicrosecond);

void BM_EmitterRampsAndFades(benchmark::State& state) {
    Emitters e(true);
    for (auto _ : state)
        for (auto* d : e.list)
            d->Update(kStep, false, true);
}
BENCHMARK(BM_EmitterRampsAndFades)->Unit(benchmark::kMicrosecond);

// The emitters' records, walked as the update walks them (asking for the
// record a dozen places ahead, as the update does), doing only the gravity
// side's arithmetic.
void BM_RecordsGravityFloor(benchmark::State& state) {
    Emitters e(false);
    constexpr int kAhead = 12;
    for (auto _ : state) {
        for (auto* d : e.list) {
            PS::PtrList::Node* ahead = d->GetParticles().First();
            for (int k = 0; k < kAhead && ahead; ++k)
                ahead = ahead->next;
            for (PS::PtrList::Node* n = d->GetParticles().First(); n; n = n->next) {
                if (ahead) {
                    const char* block = static_cast<const char*>(ahead->value);
                    for (int line = 0; line < 256; line += 64)
                        __builtin_prefetch(block + line);
                    ahead = ahead->next;
                }
                auto* p = static_cast<PS::CParticleDynamic*>(n->value);
                p->Life += kStep;
                const float lifeTime = p->LifeTime == 0 ? 3.4e38f : p->LifeTime;
                if (lifeTime < p->Life)
                    continue;
                const float gy = kGravity * kStep, h = 0.5f * kStep;
                const float ax = kStep * p->Acceleration.x, ay = kStep * p->Acceleration.y,
                            az = kStep * p->Acceleration.z;
                const float vx = p->Velocity.x, vy = p->Velocity.y, vz = p->Velocity.z;
                p->Velocity.x = vx + ax;
                p->Velocity.y = vy + gy + ay;
                p->Velocity.z = vz + az;
                p->Position.x += kStep * vx + h * ax;
                p->Position.y += kStep * vy + h * (gy + ay);
                p->Position.z += kStep * vz + h * az;
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecordsGravityFloor)->Unit(benchmark::kMicrosecond);

struct Plain {
    size_t live = size_t(kParticles);
    std::vector<float> px, py, pz, vx, vy, vz, ax, ay, az, life, lifeTime, size, r, g, b, a;
    Plain() {
        for (auto* v : {&px, &py, &pz, &vx, &vy, &vz, &ax, &ay, &az, &life, &lifeTime, &size, &r, &g, &b, &a})
            v->assign(kParticles, 0.0f);
        for (int i = 0; i < kParticles; ++i) {
            vx[size_t(i)] = float(i % 7);
            vy[size_t(i)] = 1;
            lifeTime[size_t(i)] = 1.0e6f;
        }
    }
    // Ages particle i by s; false (and the last one moved into its place) when its life is over.
    bool Age(size_t i, float s) {
        life[i] += s;
        if (!(lifeTime[i] < life[i]))
            return true;
        --live;
        for (auto* v : {&px, &py, &pz, &vx, &vy, &vz, &ax, &ay, &az, &life, &lifeTime, &size, &r, &g, &b, &a})
            (*v)[i] = (*v)[live];
        return false;
    }
    void Move(size_t i, float s) {
        const float gx = 0, gy = kGravity * s, gz = 0;
        const float sx = ax[i] * s, sy = ay[i] * s, sz = az[i] * s;
        px[i] += vx[i] * s + 0.5f * s * (gx + sx);
        py[i] += vy[i] * s + 0.5f * s * (gy + sy);
        pz[i] += vz[i] * s + 0.5f * s * (gz + sz);
        vx[i] += gx + sx;
        vy[i] += gy + sy;
        vz[i] += gz + sz;
    }
};

void BM_PlainGravity(benchmark::State& state) {
    Plain p;
    for (auto _ : state) {
        for (size_t i = 0; i < p.live;)
            if (p.Age(i, kStep))
                p.Move(i++, kStep);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainGravity)->Unit(benchmark::kMicrosecond);

void BM_PlainRampsAndFades(benchmark::State& state) {
    Plain p;
    for (auto _ : state) {
        for (size_t i = 0; i < p.live;) {
            if (!p.Age(i, kStep))
                continue;
            const float f = p.life[i] / p.lifeTime[i];
            p.Move(i, kStep);
            const int k = f > kColourTimes[1] ? 1 : 0;
            const float u = std::min(1.0f, (f - kColourTimes[k]) / (kColourTimes[k + 1] - kColourTimes[k]));
            p.r[i] = kColours[k][0] + u * (kColours[k + 1][0] - kColours[k][0]);
            p.g[i] = kColours[k][1] + u * (kColours[k + 1][1] - kColours[k][1]);
            p.b[i] = kColours[k][2] + u * (kColours[k + 1][2] - kColours[k][2]);
            const float alpha = kColours[k][3] + u * (kColours[k + 1][3] - kColours[k][3]);
            p.size[i] = 0.3f + f * 0.5f;
            const float in = std::min(1.0f, p.life[i] / 0.2f);
            const float out = std::min(1.0f, (p.lifeTime[i] - p.life[i]) / 0.5f);
            p.a[i] = std::min(alpha, std::min(in, out));
            ++i;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainRampsAndFades)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ParticleSystem_Init();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double e1 = reporter.Fastest("BM_EmitterGravity"), p1 = reporter.Fastest("BM_PlainGravity");
    const double e2 = reporter.Fastest("BM_EmitterRampsAndFades"), p2 = reporter.Fastest("BM_PlainRampsAndFades");
    const double f1 = reporter.Fastest("BM_RecordsGravityFloor");
    if (e1 > 0 && p1 > 0 && f1 > 0)
        std::printf("Dynamic emitters, gravity only / plain loop: %.3f (at most 2; floor %.3f, the records walked "
                    "with the same arithmetic)\n",
                    e1 / p1, f1 / p1);
    if (e2 > 0 && p2 > 0)
        std::printf("Dynamic emitters, ramps and fades / plain loop: %.3f (at most 8)\n", e2 / p2);
    ParticleSystem_CleanUp();
    benchmark::Shutdown();
    return 0;
}
