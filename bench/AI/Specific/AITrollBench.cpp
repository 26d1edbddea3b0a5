// The small troll's escape search with all three passes on the sample
// arena: its map collision and its committed floor graph, the troll backed
// against the south wall on the graph's column, the player and three
// teammates at graph points. Straight away from the player the wall is too
// near, so the first two passes find nothing and the third finds a point
// along the wall: all fifteen candidates are tested. Beside it a plain loop
// makes the same fifteen line checks, floor probes, teammate tests and
// floor-graph walk tests (target: at most 1.2x); prints the time per search.
#include "PhysX/FreshLevel.h"

#include "AI/Generic/AIBehavParam.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/AIEntityQueries.h"
#include "AI/Generic/AIState.h"
#include "AI/Generic/AITeam.h"
#include "AI/Generic/NodesWorld2D.h"
#include "AI/Specific/AITrollSmall.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"
#include "PhysX/PhysicsScene.h"
#include "PhysX/SurfaceTable.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "RatioReporter.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"
#include "DataCopy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The troll 200 from the south wall (z = -3000), the player 600 north of it.
const float kWallGap = 200.0f;
// Make() puts every character at this height and ignores the y it is given; the threat point uses
// it too.
const float kHeight = 100.0f;

// The arena, the troll and its surroundings, built in one go by the constructor. Any failed load
// returns early and leaves ready false with troll and ai null, so users must check ready before
// touching either.
struct Level {
    cWorld* world = nullptr;
    cWalkCharEntity* troll = nullptr;
    cAITrollSmall* ai = nullptr;
    V3D threat;
    bool ready = false;

    // The graph point nearest to a spot on the floor.
    static V3D NearestPoint(CNodesWorld2D* graph, const V3D& spot) {
        // An empty graph gives the spot itself back. The -1 below means that no point has been
        // taken yet, so the first one is accepted whatever its distance.
        V3D best = spot;
        float bestSq = -1.0f;
        for (int i = 0; i < graph->PointCount(); ++i) {
            const V3D p = graph->GetPointVis(i)->position;
            // Height is left out, and squared distances are enough for comparing: a point 30 away
            // in x and 40 in z counts as 2500.
            const float sq = (p.x - spot.x) * (p.x - spot.x) + (p.z - spot.z) * (p.z - spot.z);
            if (bestSq < 0.0f || sq < bestSq) {
                bestSq = sq;
                best = p;
            }
        }
        return best;
    }

    // The class named by cls has to be registered beforehand; the constructor does so before its
    // first call.
    cWalkCharEntity* Make(const char* name, const char* cls, const V3D& at) {
        auto* w = static_cast<cWalkCharEntity*>(world->CreateEntity(name, at.x, kHeight, at.z, EntityType::WalkChar));
        w->SetActClass(cls);
        return w;
    }

    Level() {
        // The arena's map and graph files in the scratch folder.
        const std::string folder = ScratchFolder();
        // The paths "Levels/Arena" below are relative, so the working directory must be the
        // scratch folder before anything is copied or loaded.
        if (folder.empty() || chdir(folder.c_str()) != 0)
            return;
        const std::string data = SampleDataFolder(ENGINE_SOURCE_DIR "/data");
        if (!CopyInto(data + "/Levels/Arena", "Levels/Arena"))
            return;
        MountGamePacks("", "");
        if (!InitPhysics())
            return;
        CreateSurfaceTable();
        InstallPhysicsWorldServices();
        NxInitCooking();
        // The map's collision is built only after physics, the surface table and cooking have been
        // started.
        CSuelo* map = BuildSampleMapCollision("Levels/Arena/Map/Map3D.m3d");
        if (!map)
            return;
        CreateWorld3D();
        // Needs the object made by CreateWorld3D just above.
        GetWorld3D()->mapCollision = map;
        InstallWorldCollisionQueries();
        WorldQueryVars& v = GetWorldQueryVars();
        v.PhysxTestLine3D = v.PhysxTestSphere = v.PhysxTestSlideSphere = v.PhysxTestSlide2DSphere = v.PhysxTestBox = 0;
        SetLevelBoundingBox(map->collisionBox[0], map->collisionBox[1]);
        CNodesWorld2D* graph = CNodesWorld2D::Create(-1, "Levels/Arena", V3D(), 1);
        if (!graph || !graph->IsLoaded() || graph->PointCount() < 5)
            return;

        // Created after all the loads have passed, so an early return leaves no half-filled world
        // behind.
        world = new cWorld;
        SetWorld(world);
        InstallWalkCharClass();
        WorldServices().playerIndex = [](cEntity* w) { return std::strcmp(w->GetName(), "Kestrel") ? -1 : 0; };
        for (const char* n : {"Kestrel", "TrollSmall"}) {
            cActClass* c = RegisterActClass(n);
            c->DefAction = c->CreateAction("Relax");
            // The radius of 35 sets two distances in the plain loop: candidates are pulled back
            // from a wall by 70 and must keep 70 from teammates.
            c->Radius = 35.0f;
            c->SRadius = 10.0f;
        }
        cAIBehaviourManager::GetInstance()->CreateAIBehav("TrollSmall");
        // The plain loop writes this 600 out as a number, so the two must change together.
        cAIBehavParamManager::GetInstance()->SetBehavParamValue("TrollSmall", "EscapeDistance", 600.0f, 0, 5000);
        // The troll on the column of the graph point nearest the middle of the south wall.
        const V3D column = NearestPoint(graph, V3D(0.0f, 0.0f, -3000.0f));
        // The troll is at z = -2800 and the threat at z = -2200 on the same column, so straight
        // away from the player means straight at the wall.
        troll = Make("TrollSmall01", "TrollSmall", V3D(column.x, 0.0f, -3000.0f + kWallGap));
        threat = V3D(column.x, kHeight, -3000.0f + kWallGap + 600.0f);
        Make("Kestrel", "Kestrel", threat);
        ai = new cAITrollSmall(troll, nullptr, "TrollSmall");
        troll->SetAIChar(ai);
        // The team refers to members by entity name, so this string must equal the name given to
        // Make.
        cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", "TrollSmall01");
        const V3D mates[3] = {NearestPoint(graph, V3D(-1500, 0, -1500)), NearestPoint(graph, V3D(1500, 0, -1500)),
                              NearestPoint(graph, V3D(0, 0, 0))};
        for (int i = 0; i < 3; ++i) {
            // Gives TrollSmall02 to TrollSmall04, following the searching troll's 01.
            const std::string name = "TrollSmall0" + std::to_string(i + 2);
            cWalkCharEntity* w = Make(name.c_str(), "TrollSmall", mates[i]);
            w->SetAIChar(new cAITrollSmall(w, nullptr, "TrollSmall"));
            cAITeamList::GetInstance()->AddMember("Trolls", "ENEMIES", name.c_str());
        }
        // Reached only when every step above succeeded.
        ready = true;
    }
};

Level& TheLevel() {
    static Level* level = new Level;
    return *level;
}

// Tries seeds from 1 upwards until the first number drawn leaves 2 when divided by 3, which makes
// 1 + 2 = 3 passes. The test itself uses up that number, so callers must seed again with the
// result before they search.
unsigned ThreePassSeed() {
    for (unsigned s = 1;; ++s) {
        SRand(s);
        if (Rand() % 3 == 2)
            return s;
    }
}

void BM_FindEscapePoint(benchmark::State& state) {
    Level& level = TheLevel();
    // SkipWithError does not leave the function, so the return is needed to keep the null ai from
    // being used.
    if (!level.ready) {
        state.SkipWithError("the arena's map or graph did not load");
        return;
    }
    const unsigned seed = ThreePassSeed();
    int found = 0;
    for (auto _ : state) {
        // Seeded in every iteration; otherwise later searches could draw one or two passes and
        // test fewer candidates.
        SRand(seed);
        V3D point;
        found += level.ai->FindEscapePoint(level.threat, &point);
    }
    // A search that never succeeds is not the case meant to be timed, so its result is marked as
    // an error.
    if (!found)
        state.SkipWithError("the search found no point along the wall");
}

// The same tests, written out.
void BM_PlainEscapeTests(benchmark::State& state) {
    Level& level = TheLevel();
    if (!level.ready) {
        state.SkipWithError("the arena's map or graph did not load");
        return;
    }
    const unsigned seed = ThreePassSeed();
    const cEntity* self = level.troll;
    V3D t;
    self->GetPosition(&t);
    V3D p = level.threat;
    // Brought to the troll's height, so the direction away from the player is level.
    p.y = t.y;
    const V3D d = (t - p).Normalized();
    // 600 beyond the troll, away from the player: z = -3400, which is 400 past the wall. The
    // candidates are this point turned about the troll.
    const V3D a = t + d * 600.0f;
    const float radius = level.troll->GetRadius();
    // Filled once, since the troll's size, class and mask do not change between iterations.
    PathQueryParams walk;
    walk.radius = AIEntitySize(self);
    walk.mask = int32_t(AIEntityMoveMask(self));
    walk.name = CName(level.troll->GetActClassName());
    walk.rootHeight = walk.sphereHeight = level.troll->GetBodyHeight();
    if (const cActClass* c = level.troll->GetActClass())
        walk.probeRadius = c->SRadius;
    // First angle of each pass, with five candidates 0.25 apart. The passes cover -0.5 to 0.5,
    // -0.8 to 0.2 and 0.8 to 1.8, so only the third turns far enough aside to follow the wall.
    static const float starts[3] = {-0.5f, -0.8f, 0.8f};
    int valid = 0;
    cAITeam* team = level.ai->GetTeam();
    std::vector<V3D> mates;
    for (auto _ : state) {
        SRand(seed);
        // Gathering the teammates is part of the timed work, so the list is emptied and refilled
        // in each iteration.
        mates.clear();
        for (int i = 0; i < team->GetNumMembers(); ++i) {
            const cAIInfoMemberTeam* m = team->GetMemberAt(i);
            cEntity* e = m ? m->GetEntity() : nullptr;
            // The troll itself is left out, as are members without an entity.
            if (!e || e == self)
                continue;
            V3D at;
            e->GetPosition(&at);
            mates.push_back(at);
            const auto* ai = dynamic_cast<const cAIChar*>(m->GetAI());
            // Each look-up passes a null on to the next, so a teammate without an AI, a controller
            // or a movement state adds only the place where it stands.
            cAIStateController* states = ai ? ai->GetStateController() : nullptr;
            if (const auto* mov = dynamic_cast<const cAICharStMov*>(states ? states->GetState() : nullptr))
                mates.push_back(mov->GetObjective());
        }
        const int passes = 1 + Rand() % 3;
        bool found = false;
        // found is checked between passes and not inside one, so a pass always tests its five
        // candidates. With nothing found in the first two, that makes fifteen.
        for (int pass = 0; pass < passes && !found; ++pass)
            for (int i = 0; i < 5; ++i) {
                V3D q = cAICharSpec::RotateAroundY(t, a, starts[pass] + 0.25f * float(i));
                V3D hit;
                // On a hit the candidate moves back by 70 against d, towards the player. Straight
                // at the wall, a hit at z = -3000 gives z = -2930.
                if (AILineCheckForEntity(self, t, q, &hit, nullptr))
                    q = hit - d * (2.0f * radius);
                V3D floor;
                // With a floor below, the candidate goes 60 above it; without one it keeps its
                // height.
                if (AIProbeFloorForEntity(self, q, &floor, 0.0f, 5000.0f))
                    q = floor + V3D(0, 60, 0);
                bool near = false;
                // The limit is two radii, 70, compared as squares. Once one teammate is near, the
                // remaining distances are not worked out.
                for (const V3D& at : mates)
                    near = near || (at - q).LengthSq() < 4.0f * radius * radius;
                // The point must be farther from the player than the troll is, more than 500 from
                // the player and more than 300 from the troll. The candidate at z = -2930 is only
                // about 130 from the troll and fails. The walk through the graph comes last and
                // runs only when the other tests pass.
                const bool ok = (q - p).LengthSq() > (t - p).LengthSq() && (q - p).LengthSq() > 250000.0f &&
                                (q - t).LengthSq() > 90000.0f && !near &&
                                CNodesWorld2D::CanWalkBetween(t, q, walk, nullptr);
                valid += ok;
                found = found || ok;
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
    // Builds the level here if a filter kept both benchmarks from running.
    Level& level = TheLevel();
    V3D point, from;
    // The same seed as in the timed loops, so the printed escape point comes from the same
    // three-pass search.
    SRand(ThreePassSeed());
    // ready is tested first, because ai is null when loading failed.
    if (level.ready && level.ai->FindEscapePoint(level.threat, &point)) {
        level.troll->GetPosition(&from);
        std::printf("the troll at (%.0f, %.0f) escapes along the wall to (%.0f, %.0f)\n", double(from.x),
                    double(from.z), double(point.x), double(point.z));
    }
    if (search > 0)
        std::printf("time per escape search of three passes: %.3f us\n", search * 1e6);
    if (search > 0 && loop > 0)
        std::printf("ratio BM_FindEscapePoint / BM_PlainEscapeTests: %.2fx (target at most 1.2x)\n", search / loop);
    return 0;
}
