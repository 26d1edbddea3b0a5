// The level collision actor made from a level's cooked collision files
// (read through the file layer, checked, turned into Bullet meshes and one
// static actor) beside raw Bullet building the same meshes from arrays in
// memory and adding them to a world as one static object. The cooked files
// are made fresh in a scratch folder, as a level load makes them: the sample
// data written there, its first level's scene read and its map collision
// built; only if that cooks nothing do four grid meshes of its own stand in.
// Nothing an earlier run left beside the data is read. Prints the time
// ratio layer / raw; the aim is at most 1.2. A third run adds to the raw
// build the plain reads of the same files (one look at their folder, then
// open, size, read and close each): what no loader of these files can go
// below, printed as the floor of the ratio. The printed ratios are medians
// of rounds that run the three in turn, as a loaded machine moves the
// separate runs of the table apart.
#include "PhysX/PhysicsScene.h"

#include "FileSys/FilePak/PackArchive.h"
#include "FreshLevel.h"
#include "Global/Gvar/Gvar.h"
#include "RatioReporter.h"
#include "DataCopy.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RawMesh {
    std::vector<float> points;
    std::vector<int> triangles;
};
std::vector<RawMesh> g_meshes;
std::vector<std::string> g_files;

// A bumpy grid of cells × cells squares, 100 cm each.
RawMesh Grid(int cells, float height) {
    RawMesh m;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m.points.insert(m.points.end(), {100.0f * x, height + float((x * 7 + z * 13) % 5) * 10.0f, 100.0f * z});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            int a = z * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
            m.triangles.insert(m.triangles.end(), {a, c, b, b, c, d});
        }
    return m;
}

// The level folder "Lv" of the scratch root, and the meshes it holds.
bool PrepareLevel() {
    int found = CookSampleLevelInto("Lv");
    if (found > 0)
        std::printf("The sample level's collision, freshly cooked: %d files.\n", found);
    if (found == 0) {
        std::printf("The sample level cooked no collision files: four grids of 20000 triangles stand in.\n");
        for (int n = 1; n <= 4; ++n) {
            RawMesh m = Grid(100, 100.0f * float(n));
            NxTriangleMeshDesc desc;
            desc.numVertices = NxU32(m.points.size() / 3), desc.numTriangles = NxU32(m.triangles.size() / 3);
            desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
            desc.points = m.points.data(), desc.triangles = m.triangles.data();
            MemoryWriteBuffer cooked;
            if (!NxCookTriangleMesh(desc, cooked))
                return false;
            std::ofstream out("Lv/Map/Map3D_" + std::to_string(n) + ".pxm", std::ios::binary);
            out.write(reinterpret_cast<const char*>(cooked.data), cooked.currentSize);
        }
    }
    // the raw side starts from the same vertices and triangles, in memory
    if (!GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv"))
        return false;
    NxActor* level = GetPhysicsManager()->GetLevelCollisionActor();
    for (NxU32 i = 0; i < level->getNbShapes(); ++i) {
        NxTriangleMesh& mesh = level->getShapes()[i]->isTriangleMesh()->getTriangleMesh();
        RawMesh m;
        const float* p = static_cast<const float*>(mesh.getBase(0, NX_ARRAY_VERTICES));
        const int* t = static_cast<const int*>(mesh.getBase(0, NX_ARRAY_TRIANGLES));
        m.points.assign(p, p + 3 * mesh.getCount(0, NX_ARRAY_VERTICES));
        m.triangles.assign(t, t + 3 * mesh.getCount(0, NX_ARRAY_TRIANGLES));
        g_meshes.push_back(std::move(m));
    }
    GetPhysicsManager()->Clear();
    for (int n = 1; n <= 13; ++n) {
        const std::string name = "Lv/Map/Map3D_" + std::to_string(n) + ".pxm";
        if (fs::exists(name))
            g_files.push_back(name);
    }
    return true;
}

// The same files read with the fewest system calls a bounded read takes.
void PlainReads() {
    struct stat st;
    benchmark::DoNotOptimize(::stat("Lv/Map", &st));
    for (const std::string& name : g_files) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        std::vector<unsigned char> bytes(size_t(st.st_size));
        benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
        ::close(fd);
    }
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// One level collision load; the release that follows is not timed.
double LayerOnce() {
    const Clock::time_point start = Clock::now();
    const bool made = GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), "Lv");
    const double t = Seconds(start);
    GetPhysicsManager()->Clear();
    return made ? t : -1.0;
}

// What one raw build makes; released untimed, as the layer's actor is.
struct RawBuild {
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> arrays;
    std::vector<std::vector<btScalar>> metres;
    // the same kind of shape the layer's actor takes: one mesh alone,
    // more in a compound with its own tree of children
    btCompoundShape compound;
    std::vector<std::unique_ptr<btBvhTriangleMeshShape>> shapes;
    std::unique_ptr<btRigidBody> body;
};

struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// One raw build of the same meshes, with the plain reads first when asked.
double RawOnce(RawWorld& w, bool reads) {
    const Clock::time_point start = Clock::now();
    if (reads)
        PlainReads();
    auto raw = std::make_unique<RawBuild>();
    raw->metres.resize(g_meshes.size());
    for (size_t i = 0; i < g_meshes.size(); ++i) {
        const RawMesh& m = g_meshes[i];
        raw->metres[i].resize(m.points.size());
        for (size_t k = 0; k < m.points.size(); ++k)
            raw->metres[i][k] = btScalar(m.points[k]) * btScalar(0.01);
        btIndexedMesh part;
        part.m_numTriangles = int(m.triangles.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.triangles.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(m.points.size() / 3);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(raw->metres[i].data());
        part.m_vertexStride = 3 * sizeof(btScalar);
        raw->arrays.emplace_back(new btTriangleIndexVertexArray());
        raw->arrays.back()->addIndexedMesh(part, PHY_INTEGER);
        raw->shapes.emplace_back(new btBvhTriangleMeshShape(raw->arrays.back().get(), true));
    }
    btCollisionShape* use = &raw->compound;
    if (raw->shapes.size() == 1)
        use = raw->shapes[0].get();
    else
        for (auto& shape : raw->shapes)
            raw->compound.addChildShape(btTransform::getIdentity(), shape.get());
    raw->body.reset(new btRigidBody(0, nullptr, use));
    w.world.addRigidBody(raw->body.get());
    benchmark::DoNotOptimize(raw->body->getBroadphaseHandle());
    const double t = Seconds(start);
    w.world.removeRigidBody(raw->body.get());
    return t;
}

void BM_LayerLevelCollision(benchmark::State& state) {
    for (auto _ : state) {
        const double t = LayerOnce();
        if (t < 0)
            state.SkipWithError("no level collision");
        state.SetIterationTime(t);
    }
}

void BM_RawBulletMeshes(benchmark::State& state, bool reads) {
    RawWorld w;
    for (auto _ : state)
        state.SetIterationTime(RawOnce(w, reads));
}

double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The three, round after round, so that a machine growing busier or quieter
// moves them alike: their medians give the printed ratios.
struct Interleaved {
    double layer = 0, raw = 0, floor = 0;
};
Interleaved RunInterleaved(int rounds) {
    RawWorld w;
    std::vector<double> layer, raw, floor;
    for (int i = 0; i < rounds; ++i) {
        layer.push_back(LayerOnce());
        raw.push_back(RawOnce(w, false));
        floor.push_back(RawOnce(w, true));
    }
    Interleaved r;
    r.layer = Median(layer), r.raw = Median(raw), r.floor = Median(floor);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string& folder = ScratchFolder();
    if (folder.empty() || ::chdir(folder.c_str()) != 0)
        return 1;
    MountGamePacks("", "");
    // the game indexes its variables at start-up, before any level loads
    BuildGvarIndex();
    if (!InitPhysics() || !PrepareLevel()) {
        std::printf("the level collision could not be prepared\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_LayerLevelCollision", BM_LayerLevelCollision)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawBulletMeshes", BM_RawBulletMeshes, false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RawReadsAndMeshes", BM_RawBulletMeshes, true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.Fastest("BM_LayerLevelCollision") > 0 && reporter.Fastest("BM_RawBulletMeshes") > 0) {
        const Interleaved t = RunInterleaved(3000);
        const double r = t.layer / t.raw;
        std::printf("\nMedians of 3000 interleaved rounds: layer %.1f us, raw %.1f us, raw with plain reads %.1f us\n",
                    t.layer * 1e6, t.raw * 1e6, t.floor * 1e6);
        std::printf(
            "Level collision from cooked files / raw Bullet meshes (target <= 1.20): %.3f (%.3f ms, %.3f ms) %s\n", r,
            t.layer * 1e3, t.raw * 1e3, r <= 1.2 ? "ok" : "ABOVE TARGET");
        std::printf("Floor: raw meshes with plain reads of the %zu files / raw Bullet meshes: %.3f\n", g_files.size(),
                    t.floor / t.raw);
    }
    ShutdownPhysics();
    UnmountPacks();
    benchmark::Shutdown();
    return 0;
}
