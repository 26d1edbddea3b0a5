// The fixed-mode step of a follow camera (look-ahead, the framing walk over
// the world's 200 walking characters with its hostility and life tests,
// the look-point blend and the view from a fixed-view camera) beside a plain
// loop over the same characters in a std::vector making the same hostility,
// life and box tests. Target: the step at most 1.5x the loop.
#include "QuickRun.h"
#include "RatioReporter.h"

#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Entities/ObjEntity.h"
#include "Entities/WithLifeEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "World/Targeting.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kCharacters = 200;

// The player as the camera sees it.
class Walker : public cObjEntity {
public:
    using cObjEntity::cObjEntity;
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cObjEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return 0; }
};

// A walking character on the world's walking list; every third one is a friend, every fifth one dead.
class Other : public cWithLifeEntity {
public:
    Other(const char* name, float x, float y, float z, int index) : cWithLifeEntity(name, x, y, z) {
        walk.element = this;
        team = index % 3 == 0 ? 0 : 4;
        SetLife(index % 5 == 0 ? 0 : 100);
        GetWorld()->LinkWalking(&walk);
    }
    bool IsTypeHash(uint32_t hash) const override {
        return hash == EntityType::WalkChar || cWithLifeEntity::IsTypeHash(hash);
    }
    int GetTeam() const override { return team; }
    cLinkNode walk;
    int team = 4;
};

cFollowCamEntity* g_cam = nullptr;
Walker* g_hero = nullptr;
std::vector<cEntity*> g_list;

void BM_FixedModeTrack(benchmark::State& state) {
    for (auto _ : state) {
        g_cam->FixedModeTrack();
        benchmark::DoNotOptimize(g_cam->GetLastFixedTgtPos());
    }
}

void BM_PlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        V3D target, lo, hi;
        g_hero->GetPosition(&target);
        const int team = g_hero->GetTeam();
        int count = 0;
        for (cEntity* e : g_list) {
            if (!AreHostileTeams(team, e->GetTeam()) || static_cast<cWithLifeEntity*>(e)->GetLife() <= 0)
                continue;
            V3D at;
            e->GetPosition(&at);
            const V3D off = at - target;
            if (count++ == 0) {
                lo = hi = off;
            } else {
                V3DMin(&lo, lo, off);
                V3DMax(&hi, hi, off);
            }
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(count);
    }
}

void Quiet(DebugChannel, const char*, void*) {}

// Shared machines are noisy: each runs several times and the ratio uses the fastest runs.
BENCHMARK(BM_PlainLoop)->Repetitions(QuickCount(5));
BENCHMARK(BM_FixedModeTrack)->Repetitions(QuickCount(5));

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    benchmark::Initialize(&argc, argv);
    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
    WorldServices().playerIndex = [](cEntity* e) {
        return e->GetTeam() == 0 && !e->IsTypeHash(EntityType::WithLife) ? 0 : -1;
    };
    WorldServices().walkingLink = [](cEntity* e) { return &static_cast<Other*>(e)->walk; };
    cWorld* world = new cWorld;
    SetWorld(world);
    g_hero = new Walker("Hero", 0, 0, 0);
    for (int i = 0; i < kCharacters; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Other%d", i);
        g_list.push_back(new Other(name, float(i % 20) * 100.0f - 1000.0f, 0.0f, float(i / 20) * 100.0f, i));
    }
    cFixedViewCameraEntity* fixed =
        static_cast<cFixedViewCameraEntity*>(world->CreateEntity("Fixed", 0, 0, 0, EntityType::FixCam));
    fixed->SetCameraMode("path");
    fixed->SetPath("0,0,0!0,0,0|0,300,-800\n0.3,0.3,0.5!0,10,0|500,300,0\n0,0,0!0,0,0|0,300,800");
    fixed->LineEnd = V3D(0, 0, 1000);
    g_cam = static_cast<cFollowCamEntity*>(world->CreateEntity("Eye", 0, 0, 0, EntityType::FCam));
    g_cam->SetTarget(g_hero);
    g_cam->SetFixedCamera(fixed);
    world->GetTimer().Update(0.016f);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double track = reporter.Fastest("BM_FixedModeTrack");
    const double plain = reporter.Fastest("BM_PlainLoop");
    if (track > 0 && plain > 0)
        std::printf("ratio BM_FixedModeTrack / BM_PlainLoop (%d characters): %.2fx (target at most 1.5x)\n",
                    kCharacters, track / plain);
    delete world;
    SetWorld(nullptr);
    return 0;
}
