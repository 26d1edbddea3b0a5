// The server's full snapshot of 200 network items for one client (header,
// records with their numbers, resources and distances, each entity's data)
// beside the same entities' WriteNetData into one buffer in a plain loop.
// Target: the snapshot takes at most 1.3x the plain loop.
#include "RatioReporter.h"

#include "Entities/Entity.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/msgman.h"
#include "World/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

enum { ENTITIES = 200 };
std::vector<cObjEntity*> g_entities;

void BM_ServerSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        uint8_t full = 0; // a full snapshot: every entity writes its data
        cFileMem& f = NetBeginMessage();
        WriteSnapshot(f, 0, &full, 0);
        benchmark::DoNotOptimize(NetMessageLength());
        NetScratchDone(NET_MESSAGE_BUFFER);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTITIES);
}
BENCHMARK(BM_ServerSnapshot);

void BM_PlainWriteNetData(benchmark::State& state) {
    for (auto _ : state) {
        cFileMem& f = NetBeginMessage();
        for (cObjEntity* e : g_entities)
            e->WriteNetData(0.0f, &f, true);
        benchmark::DoNotOptimize(NetMessageLength());
        NetScratchDone(NET_MESSAGE_BUFFER);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * ENTITIES);
}
BENCHMARK(BM_PlainWriteNetData);

} // namespace

int main(int argc, char** argv) {
    NetAppHooks().netFlags = [] { return int(NET_FLAG_GAME | NET_FLAG_SERVER); };
    cWorld* world = new cWorld;
    SetWorld(world);
    for (int i = 0; i < ENTITIES; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "net%d", i == 0 ? 0 : 512 + i);
        cEntity* e =
            world->CreateEntity(name, float(i * 37 % 900), float(i % 7) * 40.0f, float(i * 53 % 700), EntityType::Item);
        if (!e || !e->IsTypeHash(EntityType::Obj)) {
            std::printf("no network entity %s\n", name);
            return 1;
        }
        g_entities.push_back(static_cast<cObjEntity*>(e));
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double snapshot = reporter.Fastest("BM_ServerSnapshot");
    const double plain = reporter.Fastest("BM_PlainWriteNetData");
    if (snapshot > 0 && plain > 0) {
        const double r = snapshot / plain;
        std::printf("snapshot of %d entities: %.2f us, plain WriteNetData: %.2f us, %.2fx (target <= 1.3) %s\n",
                    int(ENTITIES), snapshot * 1e6, plain * 1e6, r, r <= 1.3 ? "ok" : "MISSED");
    }
    delete world;
    SetWorld(nullptr);
    NetAppHooks() = sNetAppHooks();
    return 0;
}
