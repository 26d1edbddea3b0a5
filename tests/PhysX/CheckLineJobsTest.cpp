// The line-check worker pool: batches of visibility rays over a generated
// level give the same answers on any number of workers, and the pool's
// start, stop and empty batches behave.
#include "Global/Gvar/Gvar.h"
#include "MapCollisionQueryKit.h"
#include "PhysX/CheckLineJobs.h"
#include "platform/thread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

namespace {

// Equality is exact, with no tolerance, so a result differing in the last bit of a coordinate
// fails. The point is compared for misses too.
struct RayResult {
    bool hit = false;
    V3D point;
    bool operator==(const RayResult& o) const {
        return hit == o.hit && point.x == o.point.x && point.y == o.point.y && point.z == o.point.z;
    }
};

// A job receives nothing but its number, so level, rays and results reach it through these
// globals. Jobs share the level and the rays, while each writes just the result slot of its own
// number, which is why no lock is taken.
CSuelo* g_level = nullptr;
std::vector<std::pair<V3D, V3D>> g_rays;
std::vector<RayResult> g_results;

void RayJob(int job) {
    // The cache lives on the job's stack, so no two threads share one and no ray sees what an
    // earlier ray left in it.
    sSegmentHitCache cache;
    RayResult& r = g_results[size_t(job)];
    r.hit = g_level->CheckSegment(g_rays[size_t(job)].first, g_rays[size_t(job)].second, &r.point, 0.1f, &cache, 0);
}

// Jobs may run on several threads at once, so both counters are atomic. The caller's id is a plain
// value and has to be set before a batch starts.
std::atomic<int> g_ran{0};
std::thread::id g_caller;
std::atomic<int> g_offCaller{0};
void CountJob(int) {
    g_ran.fetch_add(1);
    if (std::this_thread::get_id() != g_caller)
        g_offCaller.fetch_add(1);
}

struct CheckLineJobsTest : MapQueryFixture {
    void SetUp() override {
        MapQueryFixture::SetUp();
        // Rolling ground of 20 x 20 quads with a few walls standing on it.
        std::mt19937 rng(7);
        // The seed is fixed, so each run builds the same ground and rays.
        std::uniform_real_distribution<float> h(-3.0f, 3.0f);
        // Twenty quads need 21 corner heights along each side.
        float height[21][21];
        for (auto& row : height)
            for (float& y : row)
                y = h(rng);
        std::vector<Tri> tris;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                V3D p00(i * 5.0f, height[i][j], j * 5.0f), p10((i + 1) * 5.0f, height[i + 1][j], j * 5.0f);
                V3D p01(i * 5.0f, height[i][j + 1], (j + 1) * 5.0f);
                V3D p11((i + 1) * 5.0f, height[i + 1][j + 1], (j + 1) * 5.0f);
                tris.push_back(Tri{p00, p01, p10});
                tris.push_back(Tri{p10, p01, p11});
            }
        for (int w = 0; w < 12; ++w) {
            // The walls stand at x = 4, 12, ... 92, each a single triangle that rises from -5 to
            // 15.
            float x = 8.0f * float(w) + 4.0f;
            tris.push_back(Tri{V3D(x, -5, 10), V3D(x, 15, 10), V3D(x, -5, 90)});
        }
        Add(tris);
        g_level = &s;
        // Rays may start or end up to 10 outside the ground, which spans 0 to 100, and above or
        // below it, so the set holds both hits and misses.
        std::uniform_real_distribution<float> xz(-10.0f, 110.0f), y(-6.0f, 18.0f);
        g_rays.clear();
        for (int k = 0; k < 4000; ++k)
            g_rays.push_back({V3D(xz(rng), y(rng), xz(rng)), V3D(xz(rng), y(rng), xz(rng))});
        savedThreads = ChecklineThreadsVar().GetValue();
    }
    void TearDown() override {
        // This also covers a test that ended early with its workers still running. They are
        // stopped before the variable and the simulated failure are put back for the next test.
        StopCheckLineThreads();
        ChecklineThreadsVar().SetValue(savedThreads);
        CThread::SimulateStartFailure(0);
    }
    std::vector<RayResult> RunAll() {
        // Fresh results each time, so a job that was skipped can't pass on the answer of an
        // earlier batch.
        g_results.assign(g_rays.size(), RayResult());
        RunCheckLineJobs(RayJob, int(g_rays.size()));
        return g_results;
    }
    int savedThreads = 0;
};

TEST_F(CheckLineJobsTest, AnswersDoNotDependOnTheWorkerCount) {
    // The pool has not been started yet, so this is the reference computed on the calling thread.
    const std::vector<RayResult> alone = RunAll();
    int hits = 0;
    for (const RayResult& r : alone)
        hits += r.hit ? 1 : 0;
    // Guards the comparison below: if every ray missed, or every ray hit, equal answers would
    // prove little.
    EXPECT_GT(hits, 500);
    EXPECT_LT(hits, int(alone.size()));
    for (int workers : {1, 2, 8}) {
        ChecklineThreadsVar().SetValue(workers);
        StartCheckLineThreads();
        EXPECT_EQ(CheckLineWorkersRunning(), workers);
        // Several batches on one pool show that the workers park and wake again between them.
        for (int batch = 0; batch < 3; ++batch)
            EXPECT_TRUE(RunAll() == alone) << workers << " workers, batch " << batch;
        StopCheckLineThreads();
        EXPECT_EQ(CheckLineWorkersRunning(), 0);
    }
}

TEST_F(CheckLineJobsTest, PoolLifecycle) {
    g_caller = std::this_thread::get_id();
    // Not started: everything on the calling thread.
    g_ran = 0;
    g_offCaller = 0;
    RunCheckLineJobs(CountJob, 50);
    EXPECT_EQ(g_ran, 50);
    EXPECT_EQ(g_offCaller, 0);

    // More than the table holds is clamped; starting twice starts once.
    ChecklineThreadsVar().SetValue(20);
    StartCheckLineThreads();
    EXPECT_EQ(CheckLineWorkersRunning(), kMaxCheckLineWorkers);
    StartCheckLineThreads();
    EXPECT_EQ(CheckLineWorkersRunning(), kMaxCheckLineWorkers);

    g_ran = 0;
    RunCheckLineJobs(CountJob, 0); // wakes and parks, runs nothing
    EXPECT_EQ(g_ran, 0);
    RunCheckLineJobs(CountJob, 3); // fewer jobs than participants
    // The counter needs no reset before this batch, because the empty one left it at 0.
    EXPECT_EQ(g_ran, 3);
    g_ran = 0;
    RunCheckLineJobs(CountJob, 20000);
    // The exact total shows that no job is lost or run twice when many are handed out.
    EXPECT_EQ(g_ran, 20000);

    // After a stop a batch neither wakes nor waits for the gone workers.
    StopCheckLineThreads();
    g_ran = 0;
    g_offCaller = 0;
    RunCheckLineJobs(CountJob, 100);
    EXPECT_EQ(g_ran, 100);
    EXPECT_EQ(g_offCaller, 0);
}

TEST_F(CheckLineJobsTest, AWorkerThatFailsToStartIsLeftOut) {
    ChecklineThreadsVar().SetValue(2);
    CThread::SimulateStartFailure(3);
    StartCheckLineThreads();
    // Two workers were asked for and one start fails, so the pool must go on with the other.
    EXPECT_EQ(CheckLineWorkersRunning(), 1);
    const std::vector<RayResult> results = RunAll();
    StopCheckLineThreads();
    // The pool is stopped by now, so this compares the reduced pool's answers with those of the
    // calling thread alone.
    EXPECT_TRUE(RunAll() == results);
}

} // namespace
