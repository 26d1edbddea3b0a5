// One rain frame of 100 drops over a stone floor (a floor query, a drop and a
// splash emitted for each) beside the same 100 floor queries alone (target:
// at most 1.5x); and one ambient grid frame with its 121 line tests against
// a walled floor beside the same line tests alone (target: at most 1.2x). The
// floor and walls are a map collision of the crypt's scale: a 40 x 40 grid of
// flagstone quads and a ring of walls.
//
// Each ratio prints its floor, the least work the data forces done plainly.
// Rain: the frame's floor queries (the roof over the camera, then each drop's
// fall at the place its draws give), the same random draws, and for each drop
// two whole particle records (the size of the particle system's dynamic
// record) copied from a seed into a ring and given their place, speed, size
// and life. Its second floor keeps each record where the particle system
// keeps a live particle (a block of a pool as large as its dynamic pool, a
// node of one as large as its list-node pool, linked into the emitter's
// list, given back when the frame clears them): the layout every live
// particle has, whatever code fills it.
// Ambient: the same line tests over one packed array of the 121 cells, each
// cell's place worked out and compared with the one it holds.
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Entities/Camera/CameraEntities.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Fx/Engine/Effects/EffectAmbient.h"
#include "Fx/Engine/Effects/EffectRain.h"
#include "Fx/Engine/ParticleSystem/IParticleSystem.h"
#include "Fx/Engine/ParticleSystem/Particle.h"
#include "Fx/Engine/ParticleSystem/ParticleQueries.h"
#include "Fx/Engine/ParticleSystem/ParticleRuntime.h"
#include "Global/Math/Random.h"
#include "PhysX/Suelo.h"
#include "PhysX/WorldCollisionQueries.h"
#include "World/World.h"

#include "DataCopy.h"
#include "RatioReporter.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Tri = std::array<V3D, 3>;

// Up-facing quad at height y over [x0, x1] x [z0, z1].
std::vector<Tri> Floor(float x0, float z0, float x1, float z1, float y) {
    return {Tri{V3D(x0, y, z0), V3D(x0, y, z1), V3D(x1, y, z0)}, Tri{V3D(x1, y, z0), V3D(x0, y, z1), V3D(x1, y, z1)}};
}

Effects::CEffectPool g_rainPool, g_dustPool;
Effects::CEffectRain* g_rain = nullptr;
Effects::CEffectAmbient* g_dust = nullptr;
// The meshes before the floor, so they outlive it at exit: the floor's
// destructor reads them.
std::vector<std::unique_ptr<sCollisionMesh>> g_meshes;
CSuelo g_floor;
// A frame's drops (its rate by its step), and the baseline's query columns.
constexpr int kDrops = 100;
std::vector<V3D> g_points;
std::vector<V3D> g_cells;  // the grid's cell points
cWorld* g_world = nullptr;
const V3D kCamera(0, 170, 0);

void AddMesh(const std::vector<Tri>& tris, int surface) {
    CMallaTri m;
    for (const Tri& t : tris) {
        CornerRecord c[3] = {};
        for (int k = 0; k < 3; ++k) {
            c[k].position[0] = t[size_t(k)].x;
            c[k].position[1] = t[size_t(k)].y;
            c[k].position[2] = t[size_t(k)].z;
        }
        m.AddTriangle(c[0], c[1], c[2], nullptr, uint32_t(surface) << 24);
    }
    g_meshes.push_back(std::make_unique<sCollisionMesh>());
    g_floor.AddMesh(g_meshes.back().get(), &m, nullptr);
}

void Setup() {
    // It runs on a copy: the engine writes its caches beside what it reads.
    const std::string data = CopySampleData(SampleDataFolder(BENCH_DATA_DIR));
    if (!data.empty() && chdir(data.c_str()) != 0)
        std::perror(data.c_str());
    MountGamePacks("", "");
    ParticleSystem_Init();
    g_world = new cWorld;
    SetWorld(g_world);
    new cCamControl("Cam", kCamera.x, kCamera.y, kCamera.z);
    g_world->SetCamera(0, "Cam");
    g_world->SetViewPosition(0, kCamera);
    CreateWorld3D();
    g_floor.grid.Setup(V3D(-2000, -100, -2000), V3D(2000, 500, 2000), 4000, 100.0f, V3D(-2000, 0, -2000),
                       V3D(2000, 0, 2000));
    std::vector<Tri> stones;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            for (const Tri& t : Floor(-2000 + 100.0f * i, -2000 + 100.0f * j, -1900 + 100.0f * i, -1900 + 100.0f * j, 0))
                stones.push_back(t);
    AddMesh(stones, 1);
    // Walls across the grid every 400 that hide part of it from the camera.
    std::vector<Tri> walls;
    for (int k = -4; k <= 4; k += 2) {
        const float x = 400.0f * float(k) + 50;
        walls.push_back(Tri{V3D(x, 0, -2000), V3D(x, 400, -2000), V3D(x, 0, 2000)});
        walls.push_back(Tri{V3D(x, 400, -2000), V3D(x, 400, 2000), V3D(x, 0, 2000)});
    }
    AddMesh(walls, 1);
    if (GetWorld3D())
        GetWorld3D()->mapCollision = &g_floor;
    InstallWorldCollisionQueries();

    g_rainPool.InitText = "FX/Crypt/RainDrop.ps.xml#FX/Crypt/RainSplash.ps.xml";
    g_rain = new Effects::CEffectRain;
    g_rain->Pool = &g_rainPool;
    g_rain->Init();
    g_rain->Begin("1200,10000");
    g_rain->SetParam("SurfaceEmitter 1,0");
    for (int i = 0; i < kDrops; ++i)
        g_points.push_back(V3D(RandRange(-1200, 1200), 0, RandRange(-1200, 1200)));

    g_dustPool.InitText = "FX/Crypt/AmbientDust.ps.xml";
    g_dust = new Effects::CEffectAmbient;
    g_dust->Pool = &g_dustPool;
    g_dust->Init();
    g_dust->Begin("200,50,30,1");
    g_dust->UpdateFrame(0.01f); // the reset and pre-simulation
    // The lines the frame tests: from each cell's instance, raised by the
    // effect's height offset (50), to the camera.
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j) {
            const V3D t = g_dust->GetCell(i, j)->GetTranslation();
            g_cells.push_back(V3D(t.x, t.y + 50, t.z));
        }
}

void BM_RainFrame(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        // A hundred drops a frame: the particles are cleared every ten frames, as they die in the game.
        if (++frames % 10 == 0) {
            g_rain->GetDropSystem()->ResetDynamicEmitters();
            g_rain->GetSplashSystem()->ResetDynamicEmitters();
        }
        benchmark::DoNotOptimize(g_rain->UpdateFrame(0.01f));
    }
}
BENCHMARK(BM_RainFrame);

void BM_FloorQueries(benchmark::State& state) {
    for (auto _ : state)
        for (const V3D& p : g_points) {
            float h = 0;
            int m = -1;
            benchmark::DoNotOptimize(FloorHeightAt(p.x, p.z, kCamera.y - 4000, 3.4028235e38f, &h, &m, false));
        }
}
BENCHMARK(BM_FloorQueries);

void BM_AmbientFrame(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_dust->UpdateFrame(0.01f));
}
BENCHMARK(BM_AmbientFrame);

void BM_CellLineTests(benchmark::State& state) {
    for (auto _ : state)
        for (const V3D& c : g_cells) {
            V3D hit;
            benchmark::DoNotOptimize(WorldLine3DTest(c, kCamera, &hit, nullptr, 2));
        }
}
BENCHMARK(BM_CellLineTests);

float Draw() {
    return float(Rand()) / 32767.0f;
}

// A particle record as large as the particle system's own.
struct Record {
    float place[3], speed[3], size, scale[2], life;
    unsigned char rest[sizeof(PS::CParticleDynamic) - 10 * sizeof(float)];
};
std::vector<Record> g_ring(1000);
Record g_seed = {};
size_t g_next = 0;

Record& Emit(const V3D& at, const V3D& speed, float size, float life) {
    Record& r = g_ring[g_next];
    g_next = (g_next + 1) % g_ring.size();
    std::memcpy(&r, &g_seed, sizeof(Record));
    r.place[0] = at.x, r.place[1] = at.y, r.place[2] = at.z;
    r.speed[0] = speed.x, r.speed[1] = speed.y, r.speed[2] = speed.z;
    r.size = size;
    r.life = life;
    return r;
}

// One rain frame's floor work: whether the camera stands under a roof, then
// for each drop its place drawn round the camera and the floor asked where it
// falls (a drop's query can only start once its place is drawn), its record
// and its splash's given by emit(drop, at, speed, size, life), drop true for
// the drop's own.
template <class EmitFn> __attribute__((always_inline)) inline void RainFloorFrame(EmitFn emit) {
    float roof = 0;
    int roofSurface = -1;
    benchmark::DoNotOptimize(FloorHeightAt(kCamera.x, kCamera.z, kCamera.y, 3.4028235e38f, &roof, &roofSurface, false));
    for (int k = 0; k < kDrops; ++k) {
        const float rho = Draw() * 1200, dx = 2 * Draw() - 1, dz = 2 * Draw() - 1;
        const V3D dir = V3D(dx, 0, dz).Normalized();
        const float x = kCamera.x + dir.x * rho, z = kCamera.z + dir.z * rho;
        const float height = kCamera.y + 90 + Draw() * 270;
        float h = 0;
        int m = -1;
        FloorHeightAt(x, z, kCamera.y - 4000, 3.4028235e38f, &h, &m, false);
        const V3D speed(160 * Draw() - 80, -950 - 200 * Draw(), 160 * Draw() - 80);
        Record& drop = emit(true, V3D(x, height, z), speed, 210 + 60 * Draw(), 0.3f);
        drop.scale[0] = 0.4f + 0.3f * Draw();
        drop.scale[1] = 1.2f + 0.1f * Draw();
        drop.rest[0] = static_cast<unsigned char>(1 + (Rand() & 1));
        emit(false, V3D(x, h + 1, z), V3D(), 0, 0);
    }
}

void BM_RainFloor(benchmark::State& state) {
    for (auto _ : state) {
        RainFloorFrame([](bool, const V3D& at, const V3D& speed, float size, float life) -> Record& {
            return Emit(at, speed, size, life);
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RainFloor);

// A ring of free slots over an array of blocks, handed out and taken back in
// order, as the particle system's pools keep theirs; each take asks for the
// next block's lines ahead of its writer, as theirs do.
class PlainPool {
public:
    void Init(uint32_t blocks, uint32_t stride) {
        m_bytes.assign(size_t(blocks) * stride, 0);
        m_stride = stride;
        m_ring.resize(size_t(blocks) + 1);
        for (uint32_t i = 0; i < blocks; ++i)
            m_ring[i] = i;
        m_read = 0;
        m_write = blocks;
    }
    unsigned char* Take(uint32_t* slot) {
        *slot = m_ring[m_read];
        m_read = Next(m_read);
        if (m_read != m_write) {
            const unsigned char* ahead = &m_bytes[size_t(m_ring[m_read]) * m_stride];
            for (uint32_t line = 0; line < m_stride; line += 64)
                __builtin_prefetch(ahead + line, 1);
        }
        return &m_bytes[size_t(*slot) * m_stride];
    }
    void Give(uint32_t slot) {
        m_ring[m_write] = slot;
        m_write = Next(m_write);
    }

private:
    uint32_t Next(uint32_t at) const { return at + 1 == m_ring.size() ? 0 : at + 1; }
    std::vector<unsigned char> m_bytes;
    std::vector<uint32_t> m_ring;
    uint32_t m_stride = 0, m_read = 0, m_write = 0;
};

// The drops' records where the particle system keeps a live particle: a
// block of its dynamic particles' pool (as many blocks, as large) and a node
// of its list-node pool linked at the back of the emitter's list, the record
// keeping its two slots. Every tenth frame the particles leave, as the frame
// above clears them: each list walked front to back, its slots given back.
struct PooledList {
    VoidPtrNode* first = nullptr;
    VoidPtrNode* last = nullptr;
};
PlainPool g_recordPool, g_nodePool;
PooledList g_drops, g_splashes;
struct Slots {
    uint32_t record, node;
};
// Where a record keeps its slots: past the values the drop writes.
constexpr size_t kSlotsAt = offsetof(Record, rest) + 8;

void SetupPooledRecords() {
    VMemPoolInfo records, nodes;
    ParticlePoolAt(PSPOOL_Dynamic).GetInfo(&records);
    VoidPtrPool().GetInfo(&nodes);
    g_recordPool.Init(uint32_t(records.pool), uint32_t(records.obj));
    g_nodePool.Init(uint32_t(nodes.pool), uint32_t(nodes.obj));
}

Record& EmitPooled(PooledList& list, const V3D& at, const V3D& speed, float size, float life) {
    Slots slots;
    Record& r = *new (g_recordPool.Take(&slots.record)) Record;
    VoidPtrNode* n = new (g_nodePool.Take(&slots.node)) VoidPtrNode;
    std::memcpy(&r, &g_seed, sizeof(Record));
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + kSlotsAt, &slots, sizeof(slots));
    r.place[0] = at.x, r.place[1] = at.y, r.place[2] = at.z;
    r.speed[0] = speed.x, r.speed[1] = speed.y, r.speed[2] = speed.z;
    r.size = size;
    r.life = life;
    n->value = &r;
    n->prev = list.last;
    n->next = nullptr;
    (list.last ? list.last->next : list.first) = n;
    list.last = n;
    return r;
}

void ReleasePooled(PooledList& list) {
    for (VoidPtrNode* n = list.first; n;) {
        VoidPtrNode* next = n->next;
        Slots slots;
        std::memcpy(&slots, static_cast<const unsigned char*>(n->value) + kSlotsAt, sizeof(slots));
        g_nodePool.Give(slots.node);
        g_recordPool.Give(slots.record);
        n = next;
    }
    list.first = list.last = nullptr;
}

void BM_PooledRainFloor(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        if (++frames % 10 == 0) {
            ReleasePooled(g_drops);
            ReleasePooled(g_splashes);
        }
        RainFloorFrame([](bool drop, const V3D& at, const V3D& speed, float size, float life) -> Record& {
            return EmitPooled(drop ? g_drops : g_splashes, at, speed, size, life);
        });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PooledRainFloor);

struct PlainCell {
    float x = 0, y = 0, z = 0;
    bool on = true;
};
std::vector<PlainCell> g_plainCells(121);

void BM_AmbientFloor(benchmark::State& state) {
    for (auto _ : state) {
        const int cx = int(std::floor(kCamera.x / 200)), cz = int(std::floor(kCamera.z / 200));
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j) {
                PlainCell& c = g_plainCells[size_t(i * 11 + j)];
                const V3D& line = g_cells[size_t(i * 11 + j)];
                const float x = float(cx - 5 + j) * 200, z = float(cz - 5 + i) * 200;
                if (x != c.x || z != c.z) {
                    c.x = x;
                    c.z = z;
                }
                V3D hit;
                const bool on = !WorldLine3DTest(V3D(line.x, line.y, line.z), kCamera, &hit, nullptr, 2);
                if (on != c.on)
                    c.on = on;
            }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AmbientFloor);

} // namespace

int main(int argc, char** argv) {
    Setup();
    SetupPooledRecords();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rain = reporter.Fastest("BM_RainFrame"), floor = reporter.Fastest("BM_FloorQueries");
    const double dust = reporter.Fastest("BM_AmbientFrame"), lines = reporter.Fastest("BM_CellLineTests");
    const double rainFloor = reporter.Fastest("BM_RainFloor"), dustFloor = reporter.Fastest("BM_AmbientFloor");
    const double pooledFloor = reporter.Fastest("BM_PooledRainFloor");
    if (rain > 0 && floor > 0 && rainFloor > 0 && pooledFloor > 0)
        std::printf("ratio BM_RainFrame / BM_FloorQueries: %.2fx (target at most 1.5x; floor %.2fx, the queries and "
                    "two particle records a drop; %.2fx with the records pooled and listed)\n",
                    rain / floor, rainFloor / floor, pooledFloor / floor);
    if (dust > 0 && lines > 0 && dustFloor > 0)
        std::printf("ratio BM_AmbientFrame / BM_CellLineTests: %.2fx (target at most 1.2x; floor %.2fx, the line "
                    "tests over packed cells)\n",
                    dust / lines, dustFloor / lines);
    delete g_rain;
    delete g_dust;
    if (GetWorld3D())
        GetWorld3D()->mapCollision = nullptr;
    ReleaseWorld3D();
    SetWorld(nullptr);
    delete g_world;
    ParticleSystem_CleanUp();
    UnmountPacks();
    benchmark::Shutdown();
    return 0;
}
