// Queries against a generated map collision of about 100,000 triangles:
// visibility rays beside a brute-force scan of every triangle and beside
// Bullet's BVH raycast over the same triangles, sphere contacts beside a
// brute-force scan, and a batch of 100,000 rays on 0..8 line-check workers.
// Targets: rays >= 20x the scan and <= 2x Bullet's time; spheres >= 10x the
// scan; 4 workers and the caller >= 3x one thread (with 5+ hardware threads).
#include "RatioReporter.h"

#include "Engine3d/Engine/MallaTri.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CheckLineJobs.h"
#include "PhysX/Suelo.h"

#include "Global/Gvar/Gvar.h"

#include <btBulletCollisionCommon.h>
#include <sys/resource.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kQuads = 224; // 2 x 224 x 224 = 100,352 triangles
constexpr float kStep = 100.0f;

CSuelo* g_suelo = nullptr;
sCollisionMesh g_mesh;
std::vector<std::pair<V3D, V3D>> g_rays;
std::vector<V3D> g_spheres;
// One byte per ray and not vector<bool>, whose packed bits would make neighbouring jobs write to
// the same memory.
std::vector<uint8_t> g_batchHits;

// The height depends on the grid corner alone, so squares that share a corner meet without a gap.
// The waves give at most 150 either way and the steps add 0 to 40 (x = 2, z = 0: 14 % 5 = 4, so
// 40). Heights therefore stay between -150 and 190, inside the -400 to 400 handed to the grid.
float Height(int x, int z) {
    return 150.0f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + float((x * 7 + z * 13) % 5) * 10.0f;
}

// Builds the terrain as a triangle mesh, sets up the grid and adds the mesh to it, which also
// fills g_mesh for the scans and for Bullet. The rays and spheres are drawn last, over the same
// extent.
void BuildLevel() {
    CMallaTri m;
    for (int x = 0; x < kQuads; ++x)
        for (int z = 0; z < kQuads; ++z) {
            V3D p00(x * kStep, Height(x, z), z * kStep), p10((x + 1) * kStep, Height(x + 1, z), z * kStep);
            V3D p01(x * kStep, Height(x, z + 1), (z + 1) * kStep);
            V3D p11((x + 1) * kStep, Height(x + 1, z + 1), (z + 1) * kStep);
            // Both halves share the diagonal p01 to p10 and have the same winding, so their
            // normals point to the same side of the terrain.
            const V3D tris[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
            for (const auto& t : tris) {
                CornerRecord c[3];
                // Only the position is filled in below; the zeroing gives the other fields of the
                // corner a defined value.
                std::memset(c, 0, sizeof(c));
                for (int k = 0; k < 3; ++k) {
                    c[k].position[0] = t[k].x;
                    c[k].position[1] = t[k].y;
                    c[k].position[2] = t[k].z;
                }
                m.AddTriangle(c[0], c[1], c[2], nullptr, 0);
            }
        }
    const float extent = kQuads * kStep;
    g_suelo = new CSuelo;
    // Setup takes the triangle count, so it has to wait until the loop above has added every
    // triangle, and it comes before AddMesh.
    g_suelo->grid.Setup(V3D(0, -400, 0), V3D(extent, 400, extent), m.triangleCount, 0.0f, V3D(0, 0, 0),
                        V3D(extent, 0, extent));
    g_suelo->AddMesh(&g_mesh, &m, nullptr);

    // The seed is fixed, so a given build draws the same rays and spheres on each run and its
    // results can be compared.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(0.0f, extent), len(-1500.0f, 1500.0f), y(-100.0f, 400.0f);
    for (int i = 0; i < 100000; ++i) {
        V3D a(xz(rng), y(rng), xz(rng));
        // The end lies up to 1,500 units from the start along x and along z and may fall outside
        // the terrain. Its height is drawn afresh, not added to the start's.
        g_rays.push_back({a, V3D(a.x + len(rng), y(rng), a.z + len(rng))});
    }
    for (int i = 0; i < 1024; ++i)
        g_spheres.push_back(V3D(xz(rng), y(rng) * 0.5f, xz(rng)));
}

float Dot(const V3D& a, const V3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Tests the segment against the plane of each triangle and keeps the nearest crossing that lies
// inside its triangle. `hit` is written only when the result is true.
bool BruteSegment(const V3D& a, const V3D& b, V3D* hit) {
    // A crossing has a fraction between 0 and 1, so 2 stands for "nothing found yet" and the test
    // after the loop needs no separate flag.
    float best = 2.0f;
    const V3D* v = g_mesh.vertices.data();
    for (const sCollisionTri& t : g_mesh.triangles) {
        V3D n(t.nx, t.ny, t.nz);
        float pa = Dot(n, a) + t.d, pb = Dot(n, b) + t.d;
        // Both ends on one side means no crossing. A segment lying in the plane has pa = pb = 0
        // and is skipped here too, so the division below never has a zero divisor.
        if ((pa >= 0.0f) == (pb >= 0.0f))
            continue;
        // The fraction of the way from a to b: with pa = 3 and pb = -1 it is 3 / 4 = 0.75.
        // Comparing it with `best` first spares the inside test for crossings that are farther
        // away.
        float f = pa / (pa - pb);
        if (f < best && PointInTriangleSameSide(a + (b - a) * f, v[t.v[0]], v[t.v[1]], v[t.v[2]], false))
            best = f;
    }
    if (best > 1.0f)
        return false;
    *hit = a + (b - a) * best;
    return true;
}

// Finds whether some triangle's plane is closer than r to the centre and has the centre's foot
// point inside the triangle. It stops at the first one, so a sphere without contact costs the full
// scan.
bool BruteSphere(const V3D& p, float r) {
    const V3D* v = g_mesh.vertices.data();
    for (const sCollisionTri& t : g_mesh.triangles) {
        float s = t.nx * p.x + t.ny * p.y + t.nz * p.z + t.d;
        // Squaring covers both sides of the plane: s = -30 with r = 50 gives 900 < 2,500 and goes
        // on. A plane exactly r away does not count.
        if (s * s >= r * r)
            continue;
        // Moves the centre along the normal onto the plane, which relies on the stored normal
        // having length 1.
        V3D q = p - V3D(t.nx, t.ny, t.nz) * s;
        if (PointInTriangleSameSide(q, v[t.v[0]], v[t.v[1]], v[t.v[2]]))
            return true;
    }
    return false;
}

// One scanned ray visits all 100,352 triangles, so the scans take 20 queries a pass where the fast
// paths take 1,000. Times of a pass are thus not comparable until main divides them by these
// counts.
constexpr int kRaySet = 1000, kBruteRays = 20;

void BM_CheckSegment(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kRaySet; ++i) {
            // A fresh cache for each ray, so no ray can gain from what an earlier one left in it.
            sSegmentHitCache cache;
            V3D hit;
            benchmark::DoNotOptimize(g_suelo->CheckSegment(g_rays[i].first, g_rays[i].second, &hit, 0, &cache, 0));
        }
    state.SetItemsProcessed(state.iterations() * kRaySet);
}

// Uses the first 20 of the rays that BM_CheckSegment casts.
void BM_BruteForceSegment(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kBruteRays; ++i) {
            V3D hit;
            benchmark::DoNotOptimize(BruteSegment(g_rays[i].first, g_rays[i].second, &hit));
        }
    state.SetItemsProcessed(state.iterations() * kBruteRays);
}

// The triangle array keeps pointers into `indices` and `points` and does not copy them. Both
// vectors have to outlive the shape and must not grow once it is made.
struct BulletLevel {
    btTriangleIndexVertexArray* arrays = nullptr;
    btBvhTriangleMeshShape* shape = nullptr;
    btCollisionObject* object = nullptr;
    btDefaultCollisionConfiguration* config = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    btCollisionWorld* world = nullptr;
    std::vector<int> indices;
    std::vector<float> points;
};
BulletLevel* g_bullet = nullptr;

void BuildBullet() {
    g_bullet = new BulletLevel;
    BulletLevel& b = *g_bullet;
    // Both vectors are filled completely before their data() is handed over, as a later insert
    // could move the storage and leave Bullet with dangling pointers.
    for (const V3D& p : g_mesh.vertices)
        b.points.insert(b.points.end(), {p.x, p.y, p.z});
    for (const sCollisionTri& t : g_mesh.triangles)
        b.indices.insert(b.indices.end(), {t.v[0], t.v[1], t.v[2]});
    // Strides are in bytes, 12 for a triangle and 12 for a point. The points are passed as float,
    // which matches a Bullet build whose btScalar is float.
    b.arrays = new btTriangleIndexVertexArray(int(g_mesh.triangles.size()), b.indices.data(), 3 * sizeof(int),
                                              int(g_mesh.vertices.size()), b.points.data(), 3 * sizeof(float));
    b.shape = new btBvhTriangleMeshShape(b.arrays, true);
    b.object = new btCollisionObject;
    b.object->setCollisionShape(b.shape);
    b.config = new btDefaultCollisionConfiguration;
    b.dispatcher = new btCollisionDispatcher(b.config);
    b.broadphase = new btDbvtBroadphase;
    b.world = new btCollisionWorld(b.dispatcher, b.broadphase, b.config);
    b.world->addCollisionObject(b.object);
    b.world->updateAabbs();
}

void BM_BulletRaycast(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kRaySet; ++i) {
            const V3D& a = g_rays[i].first;
            const V3D& e = g_rays[i].second;
            btVector3 from(a.x, a.y, a.z), to(e.x, e.y, e.z);
            // Asks for the nearest hit along the ray. The callback is made anew for each ray
            // because it holds the closest fraction found so far.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            g_bullet->world->rayTest(from, to, cb);
            benchmark::DoNotOptimize(cb.hasHit());
        }
    state.SetItemsProcessed(state.iterations() * kRaySet);
}

void BM_SphereContact(benchmark::State& state) {
    // Both position arguments are the same point, and the radius of 50 is the one
    // BM_BruteForceSphere uses. This loop takes all 1,024 spheres, the scan only the first 20.
    for (auto _ : state)
        for (const V3D& p : g_spheres)
            benchmark::DoNotOptimize(g_suelo->SphereContact(p, p, 50.0f, nullptr, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations() * int64_t(g_spheres.size()));
}

void BM_BruteForceSphere(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < kBruteRays; ++i)
            benchmark::DoNotOptimize(BruteSphere(g_spheres[size_t(i)], 50.0f));
    state.SetItemsProcessed(state.iterations() * kBruteRays);
}

// Runs on several threads at once. Each job has its own cache on the stack and writes only the
// byte of its own ray, so the jobs need no lock between them. g_batchHits must already have its
// full size.
void BatchJob(int job) {
    sSegmentHitCache cache;
    g_batchHits[size_t(job)] =
        g_suelo->CheckSegment(g_rays[size_t(job)].first, g_rays[size_t(job)].second, nullptr, 0, &cache, 0x40);
}

// Seconds of CPU every thread of the process has used.
double ProcessCpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    // User and system time added, with the microseconds scaled to seconds: 2 s and 500,000 us give
    // 2.5.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// The least CPU time of all threads per batch, by worker count.
std::map<int, double> g_batchCpu;

void BM_Batch(benchmark::State& state) {
    const int workers = int(state.range(0));
    // The worker count is set before the pool starts, and the pool is stopped at the end, so each
    // run begins with its own number of workers.
    ChecklineThreadsVar().SetValue(workers);
    StartCheckLineThreads();
    g_batchHits.assign(g_rays.size(), 0);
    const double cpu = ProcessCpuSeconds();
    for (auto _ : state)
        RunCheckLineJobs(BatchJob, int(g_rays.size()));
    // Read before the pool stops, and divided by the passes, as the library picks their number
    // itself.
    const double perBatch = (ProcessCpuSeconds() - cpu) / double(state.iterations());
    StopCheckLineThreads();
    auto it = g_batchCpu.find(workers);
    // The library may call this function several times for one worker count, so an entry is
    // replaced only by a lower value.
    if (it == g_batchCpu.end() || perBatch < it->second)
        g_batchCpu[workers] = perBatch;
    state.SetItemsProcessed(state.iterations() * int64_t(g_rays.size()));
}

// Jobs of arithmetic alone, about as long as a ray, through the same pool:
// how far the machine and the pool scale with no memory or shared data in
// the jobs, the ceiling the rays' batch is measured against.
std::vector<float> g_computeOut;

void ComputeJob(int job) {
    // The low eight bits give starting values from 1.0 to 1.255; job 256 starts at 1.0 again, like
    // job 0.
    float x = float(job & 255) * 0.001f + 1.0f;
    // Each step needs the result of the one before, so the steps of a job cannot run side by side.
    // The value drifts towards 0.5 and stays an ordinary number: a start of 1.0 ends near 0.77.
    for (int i = 0; i < 600; ++i)
        x = x * 0.999f + 0.0005f;
    // Storing the result keeps the compiler from dropping the loop, and each job has its own
    // element.
    g_computeOut[size_t(job)] = x;
}

// Runs as many jobs as there are rays, so the pool hands out the same number as in BM_Batch.
void BM_PoolArithmetic(benchmark::State& state) {
    ChecklineThreadsVar().SetValue(int(state.range(0)));
    StartCheckLineThreads();
    g_computeOut.assign(g_rays.size(), 0.0f);
    for (auto _ : state)
        RunCheckLineJobs(ComputeJob, int(g_rays.size()));
    StopCheckLineThreads();
    state.SetItemsProcessed(state.iterations() * int64_t(g_rays.size()));
}

BENCHMARK(BM_CheckSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceSegment)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SphereContact)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceSphere)->Unit(benchmark::kMicrosecond);
// The argument is the number of workers beside the caller, and 0 is the single-thread base. Real
// time is needed because the main thread's CPU time would leave out the workers' share.
BENCHMARK(BM_Batch)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PoolArithmetic)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void Quiet(DebugChannel, const char*, void*) {}

} // namespace

int main(int argc, char** argv) {
    SetDebugSink(&Quiet, nullptr);
    // BuildBullet copies its points and indices from g_mesh, so the level has to be built first.
    BuildLevel();
    BuildBullet();
    std::printf("map collision: %zu triangles, %d x %d cells\n", g_mesh.triangles.size(), g_suelo->grid.columns,
                g_suelo->grid.rows);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Turns the time of a pass into the time of one query: 500 us for 1,000 rays is 0.5 us, 4,000
    // us for 20 scanned rays is 200 us, and the scan is then 400 times slower.
    const double ray = reporter.Fastest("BM_CheckSegment") / kRaySet;
    const double brute = reporter.Fastest("BM_BruteForceSegment") / kBruteRays;
    const double bullet = reporter.Fastest("BM_BulletRaycast") / kRaySet;
    if (ray > 0 && brute > 0)
        std::printf("CheckSegment: %.1f x faster than the scan of every triangle (target >= 20) %s\n", brute / ray,
                    brute / ray >= 20 ? "ok" : "MISSED");
    if (ray > 0 && bullet > 0)
        std::printf("CheckSegment: %.2f x Bullet's BVH raycast time (target <= 2) %s\n", ray / bullet,
                    ray / bullet <= 2 ? "ok" : "MISSED");
    const double sphere = reporter.Fastest("BM_SphereContact") / double(g_spheres.size());
    const double bruteSphere = reporter.Fastest("BM_BruteForceSphere") / kBruteRays;
    if (sphere > 0 && bruteSphere > 0)
        std::printf("SphereContact: %.1f x faster than the scan (target >= 10) %s\n", bruteSphere / sphere,
                    bruteSphere / sphere >= 10 ? "ok" : "MISSED");
    const double one = reporter.Fastest("BM_Batch/0");
    // Four workers and the caller make five threads, so the target is judged only from five
    // hardware threads up. The call may return 0 when the number is unknown, and that also prints
    // the note in place of a verdict.
    const unsigned hw = std::thread::hardware_concurrency();
    for (int w : {1, 2, 4, 8}) {
        const double t = reporter.Fastest("BM_Batch/" + std::to_string(w));
        // The job count is the same for each worker count, so the ratio of times is the ratio of
        // rates: 40 ms alone and 12.5 ms with four workers give 3.20.
        if (one > 0 && t > 0)
            std::printf("batch of %zu rays, %d workers and the caller: %.2f x the single-thread rate%s\n",
                        g_rays.size(), w, one / t,
                        w == 4 ? (hw >= 5 ? (one / t >= 3 ? " (target >= 3) ok" : " (target >= 3) MISSED")
                                          : " (target needs 5 hardware threads)")
                               : "");
    }
    // The same ratio for the arithmetic jobs, to be read beside the rays' figure: where both stay
    // low at one worker count, the limit is not in the ray queries alone.
    const double arithmeticOne = reporter.Fastest("BM_PoolArithmetic/0");
    for (int w : {1, 2, 4, 8}) {
        const double t = reporter.Fastest("BM_PoolArithmetic/" + std::to_string(w));
        if (arithmeticOne > 0 && t > 0)
            std::printf("batch of arithmetic jobs, %d workers and the caller: %.2f x the single-thread rate\n", w,
                        arithmeticOne / t);
    }
    // CPU time of all threads per batch against one thread's: work the
    // workers add (shared lines, waiting) shows here, cores that others hold
    // only in the rates above.
    if (g_batchCpu.count(0) && g_batchCpu[0] > 0)
        for (const auto& [w, cpu] : g_batchCpu)
            std::printf("batch CPU time, %d workers and the caller: %.1f ms, %.2f x one thread's\n", w, cpu * 1e3,
                        cpu / g_batchCpu[0]);
    std::printf("hardware threads: %u\n", hw);
    return 0;
}
