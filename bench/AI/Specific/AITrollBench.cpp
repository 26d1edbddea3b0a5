// The small troll's escape search with all three passes (a level of boxes
// whose floor ring around the troll lies far below it: every candidate is
// tested to the end) beside a plain loop making the same fifteen line
// checks, floor probes, teammate tests and floor-graph walk tests (target:
// at most 1.2x); prints the time per search.
#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "AI/Specific/AITeamManager.h"
#include "AI/Specific/AITrollSmall.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Box {
    V3D min, max;
};
std::vector<Box> g_boxes;

bool SegmentBox(const V3D& a, const V3D& b, const Box& box, float r, float* t) {
    float lo = 0.0f, hi = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        const float mn = box.min[axis] - r, mx = box.max[axis] + r;
        if (std::fabs(d) < 1e-9f) {
            if (a[axis] < mn || a[axis] > mx)
                return false;
            continue;
        }
        float t0 = (mn - a[axis]) / d, t1 = (mx - a[axis]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
        if (lo > hi)
            return false;
    }
    *t = lo;
    return true;
}

bool FirstHit(const V3D& a, const V3D& b, float r, V3D* at) {
    bool hit = false;
    float best = 2.0f;
    for (const Box& box : g_boxes) {
        float t;
        if (SegmentBox(a, b, box, r, &t) && t < best) {
            best = t;
            hit = true;
        }
    }
    if (hit && at)
        *at = a + (b - a) * best;
    return hit;
}

bool BoxLine(const V3D& a, const V3D& b, V3D* point, sWorldLineHit* hit, unsigned) {
    *point = b;
    const bool struck = FirstHit(a, b, 0.0f, point);
    if (struck && hit)
        hit->plane = V4D(0, 1, 0, 0);
    return struck;
}

bool BoxSphere(const V3D& from, const V3D& to, float radius, V3D* contact, unsigned, sSphereBoxCache*) {
    *contact = to;
    return FirstHit(from, to, radius, contact);
}

struct Level {
    cWorld* world;
    cWalkCharEntity* troll;
    cAITrollSmall* ai;
    std::vector<cWalkCharEntity*> mates;

    Level() : world(new cWorld) {
        SetWorld(world);
        InstallWalkCharClass();
        SetWorldLine3DTestHook(&BoxLine);
        WorldShapeQueryHooks hooks;
        hooks.sphereTest = &BoxSphere;
        SetWorldShapeQueryHooks(hooks);
        // A floor under the troll, and a ring of floor 350 to 800 away, 1000 below: out of reach.
        g_boxes = {{V3D(-150, -100, -150), V3D(150, 0, 150)},
                   {V3D(-800, -1100, -800), V3D(800, -1000, -350)},
                   {V3D(-800, -1100, 350), V3D(800, -1000, 800)},
                   {V3D(-800, -1100, -350), V3D(-350, -1000, 350)},
                   {V3D(350, -1100, -350), V3D(800, -1000, 350)}};
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        for (const char* n : {"Kestrel", "TrollSmall"}) {
            cActClass* c = RegisterActClass(n);
            c->DefAction = c->CreateAction("Relax");
        }
        cAIBehaviourManager::GetInstance()->CreateAIBehav("TrollSmall");
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("TrollSmall", "EscapeDistance", 600.0f, 0, 5000);
        auto* player = static_cast<cWalkCharEntity*>(world->CreateEntity("Kestrel", 0, 100, 1000, EntityType::WalkChar));
        player->SetActClass("Kestrel");
        troll = static_cast<cWalkCharEntity*>(world->CreateEntity("TrollSmall01", 0, 100, 0, EntityType::WalkChar));
        troll->SetActClass("TrollSmall");
        ai = new cAITrollSmall(troll, nullptr, "TrollSmall");
        troll->SetAIChar(ai);
        cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", "TrollSmall01");
        for (int i = 0; i < 3; ++i) {
            const std::string name = "TrollSmall0" + std::to_string(i + 2);
            auto* w = static_cast<cWalkCharEntity*>(
                world->CreateEntity(name.c_str(), 2000.0f + 300.0f * float(i), 100, 0, EntityType::WalkChar));
            w->SetActClass("TrollSmall");
            w->SetAIChar(new cAITrollSmall(w, nullptr, "TrollSmall"));
            cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", name.c_str());
            mates.push_back(w);
        }
    }
};

Level& TheLevel() {
    static Level* level = new Level;
    return *level;
}

unsigned ThreePassSeed() {
    for (unsigned s = 1;; ++s) {
        SRand(s);
        if (Rand() % 3 == 2)
            return s;
    }
}

void BM_FindEscapePoint(benchmark::State& state) {
    Level& level = TheLevel();
    const unsigned seed = ThreePassSeed();
    const V3D threat(0, 100, 1000);
    int found = 0;
    for (auto _ : state) {
        SRand(seed);
        V3D point;
        found += level.ai->FindEscapePoint(threat, &point);
    }
    if (found)
        state.SkipWithError("the search found a point: not every candidate was tested");
}

// The same tests, written out.
void BM_PlainEscapeTests(benchmark::State& state) {
    Level& level = TheLevel();
    const unsigned seed = ThreePassSeed();
    const cEntity* self = level.troll;
    const V3D t(0, 100, 0), p(0, 100, 1000);
    const V3D d(0, 0, -1);
    const V3D a = t + d * 600.0f;
    const float radius = level.troll->GetRadius();
    PathQueryParams walk;
    walk.radius = AIEntitySize(self);
    walk.mask = int32_t(AIEntityMoveMask(self));
    walk.name = CName(level.troll->GetActClassName());
    walk.rootHeight = walk.sphereHeight = level.troll->GetBodyHeight();
    static const float starts[3] = {-0.5f, -0.8f, 0.8f};
    int valid = 0;
    cAITeam* team = level.ai->GetTeam();
    std::vector<V3D> mates;
    for (auto _ : state) {
        SRand(seed);
        mates.clear();
        for (int i = 0; i < team->GetNumMembers(); ++i) {
            const cAIInfoMemberTeam* m = team->GetMemberAt(i);
            cEntity* e = m ? m->GetEntity() : nullptr;
            if (!e || e == self)
                continue;
            V3D at;
            e->GetPosition(&at);
            mates.push_back(at);
            const auto* ai = dynamic_cast<const cAIChar*>(m->GetAI());
            cAIStateController* states = ai ? ai->GetStateController() : nullptr;
            if (const auto* mov = dynamic_cast<const cAICharStMov*>(states ? states->GetState() : nullptr))
                mates.push_back(mov->GetObjective());
        }
        const int passes = 1 + Rand() % 3;
        for (int pass = 0; pass < passes; ++pass)
            for (int i = 0; i < 5; ++i) {
                V3D q = cAICharSpec::RotateAroundY(t, a, starts[pass] + 0.25f * float(i));
                V3D hit;
                if (AILineCheckForEntity(self, t, q, &hit, nullptr))
                    q = hit - d * (2.0f * radius);
                V3D floor;
                if (AIProbeFloorForEntity(self, q, &floor, 0.0f, 5000.0f))
                    q = floor + V3D(0, 60, 0);
                bool near = false;
                for (const V3D& at : mates)
                    near = near || (at - q).LengthSq() < 4.0f * radius * radius;
                valid += (q - p).LengthSq() > (t - p).LengthSq() && (q - t).LengthSq() > 90000.0f && !near &&
                         CNodesWorld2D::CanWalkBetween(t, q, walk, nullptr);
            }
    }
    benchmark::DoNotOptimize(valid);
}

BENCHMARK(BM_FindEscapePoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainEscapeTests)->Unit(benchmark::kMicrosecond);

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=10";
    if (argc == 1)
        args.push_back(repetitions);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double search = reporter.Fastest("BM_FindEscapePoint");
    const double loop = reporter.Fastest("BM_PlainEscapeTests");
    if (search > 0)
        std::printf("time per escape search of three passes: %.3f us\n", search * 1e6);
    if (search > 0 && loop > 0)
        std::printf("ratio BM_FindEscapePoint / BM_PlainEscapeTests: %.2fx (target at most 1.2x)\n", search / loop);
    return 0;
}
