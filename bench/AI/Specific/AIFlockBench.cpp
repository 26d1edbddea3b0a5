// One steering step of a 63-crow formation (six ranks before their owner):
// each crow's force and motion update, beside a plain loop that computes the
// same son slots, formation points and seek forces directly (target: at most
// 1.5x).
#include "AI/Generic/AIBehaviour.h"
#include "AI/Specific/AICrowFlocks.h"
#include "Actions/ActClass.h"
#include "Actions/ActClassList.h"
#include "Actions/ActCtrl.h"
#include "Entities/ObjEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Compares the steering controls of a crow formation with plain arithmetic that does the same job.
// The constructor grows a tree of crows from one root, each rank twice the one before, so six
// ranks give 1 + 2 + 4 + 8 + 16 + 32 = 63, and flattens it into two parallel lists. Both
// benchmarks write to the same crows, so each starts from the velocities and angles the other left
// behind. main divides the step time by the crow count and prints the ratio.
struct Formation {
    enum { RANKS = 6 };
    cWorld* world;
    cWalkCharEntity* owner;
    cAICrowB* root = nullptr;
    std::vector<cAICrowB*> crows;
    std::vector<cAICrowBSteerCtrl*> controls;

    Formation() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        cActClass* c = RegisterActClass("CrowB");
        c->DefAction = c->CreateAction("StaticFly");
        for (const char* a : {"StaticFly0", "StaticFly1"})
            c->CreateAction(a);
        cAIBehaviourManager::GetInstance()->CreateAIBehav("CrowB");
        owner = static_cast<cWalkCharEntity*>(world->CreateEntity("Witch", 0, 0, 0, EntityType::WalkChar));
        owner->SetActClass("CrowB");
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity("Flock", 0, 0, 0, EntityType::WalkChar));
        w->SetActClass("CrowB");
        root = new cAICrowB(w, nullptr, "CrowB");
        w->SetAIChar(root);
        root->CreateSons(RANKS, 0, owner, 500.0f, 0.0f);
        root->SetSteerState(0);
        world->Update(1.0f / 60.0f);
        // Runs after CreateSons, since the lists hold only the crows that exist at this moment.
        root->ForSubtree([this](cAICrowB* crow) {
            crows.push_back(crow);
            // A crow without a control still adds its null entry, which keeps both lists in step;
            // the timed loop skips it.
            controls.push_back(crow->GetSteeringControl());
        });
    }
};

Formation& F() {
    static Formation* f = new Formation;
    return *f;
}

constexpr float kStep = 1.0f / 60.0f;

void BM_FormationStep63(benchmark::State& state) {
    Formation& f = F();
    for (auto _ : state)
        for (cAICrowBSteerCtrl* c : f.controls)
            if (c) {
                c->Integrate(kStep);
                c->ApplyVelocity(kStep);
            }
}

// Unit vector in the ground plane: angle 0 points along +z and a quarter turn along +x.
V3D Along(float a) {
    return V3D(std::sin(a), 0.0f, std::cos(a));
}

// Brings an angle into the range above -pi up to pi, one turn at a time: 4.0 becomes about -2.283.
// The angle must be finite, or the loops would not end.
float Wrap(float a) {
    while (a > 3.1415927f)
        a -= 6.2831855f;
    while (a <= -3.1415927f)
        a += 6.2831855f;
    return a;
}

// The same slots, formation points (from each father's yaw and side, the
// root's from the owner's), seek forces, headings and integrations, directly.
void BM_PlainSlots63(benchmark::State& state) {
    Formation& f = F();
    const size_t n = f.crows.size();
    std::vector<V3D> velocity(n), point(n);
    std::vector<int> father(n, -1);
    std::vector<float> side(n), lift(n);
    for (size_t i = 0; i < n; ++i) {
        // The quadratic search for fathers stays outside the timed loop. A crow whose father is
        // not in the list, such as the root, keeps -1.
        for (size_t j = 0; j < n; ++j)
            if (f.crows[i]->FatherCrow() == f.crows[j])
                father[i] = int(j);
        side[i] = f.crows[i]->leftie ? 0.5f : -0.5f;
        lift[i] = f.crows[i]->heightOffset;
    }
    const float floorY = f.root->flightHeight;
    for (auto _ : state) {
        V3D o;
        f.owner->GetPosition(&o);
        const float ownerYaw = Wrap(static_cast<cObjEntity*>(f.owner)->GetAngles().y);
        for (size_t i = 0; i < n; ++i) {
            auto* e = static_cast<cObjEntity*>(f.crows[i]->GetEntity());
            V3D p;
            e->GetPosition(&p);
            const float yaw = Wrap(e->GetAngles().y);
            // The two points 150 units ahead, 0.78 radians to either side, are not used further;
            // DoNotOptimize keeps their cost in the measurement.
            benchmark::DoNotOptimize(p + Along(yaw + 0.78f) * 150.0f);
            benchmark::DoNotOptimize(p + Along(yaw - 0.78f) * 150.0f);
            if (father[i] < 0) {
                // With six ranks the root aims (6 - 2) * 500 = 2000 units ahead of the owner.
                point[i] = o + Along(ownerYaw) * (float(Formation::RANKS - 2) * 500.0f);
            } else {
                const size_t j = size_t(father[i]);
                const float fatherYaw = Wrap(static_cast<cObjEntity*>(f.crows[j]->GetEntity())->GetAngles().y);
                // The son's point lies 500 behind its father's, turned by half a radian: with
                // father yaw 0 and side 0.5 the offset is about (-240, 0, -439). point[j] holds
                // this pass's value only if the father comes earlier in the list.
                point[i] = point[j] - Along(fatherYaw + side[i]) * 500.0f;
            }
            // Added after the father's point was copied with its own lift, so lifts add up down
            // the tree: three generations of 10 put the youngest at 30.
            point[i].y += lift[i];
            // Steers by the difference between the wanted velocity, 3800 towards the point, and
            // the current one, so the force fades as the crow reaches it.
            const V3D force = (point[i] - p).Normalized() * 3800.0f - velocity[i];
            // The factor is (1/60) / 0.2 = 1/12, so a crow at rest gains about 317 in its first
            // step. The velocity carries over from pass to pass.
            velocity[i] = velocity[i] + force * (kStep / 0.2f);
            if (velocity[i].LengthSq() > 3800.0f * 3800.0f)
                velocity[i] = velocity[i].Normalized() * 3800.0f;
            e->SetVelocity(velocity[i]);
            benchmark::DoNotOptimize(velocity[i].Normalized());
            // Measured from the owner to the crow, so the angles make it face away from the owner:
            // level and straight along +z gives pitch 0 and yaw 0.
            const V3D d = p - o;
            e->SetLogicAngles(V3D(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f));
            // Only lifts a crow that is too low; one above the floor height is left to its
            // velocity.
            if (p.y < floorY)
                e->SetPosition(V3D(p.x, floorY, p.z));
        }
    }
}

BENCHMARK(BM_FormationStep63)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSlots63)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(interleave);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double step = reporter.Fastest("BM_FormationStep63"), plain = reporter.Fastest("BM_PlainSlots63");
    // F() returns the formation already built, unless a filter skipped both benchmarks, in which
    // case step is not positive and it is not called.
    if (step > 0)
        std::printf("formation: %zu crows, %.2f us per crow\n", F().crows.size(), step * 1e6 / F().crows.size());
    if (step > 0 && plain > 0)
        std::printf("ratio BM_FormationStep63 / BM_PlainSlots63: %.2fx (target at most 1.5x)\n", step / plain);
    return 0;
}
