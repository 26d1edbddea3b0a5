// Fuzzes the readers that apply a peer's data to the world: snapshots
// (header and entity records) and user descriptors, against a world with a
// few network entities. Any bytes must end without a crash, a hang or a read
// past the payload.
//
// Input: one byte selects the reader (even: snapshot, odd: descriptors),
// the rest is the payload. With FUZZ_WRITE_SEEDS=<folder> the target writes
// seeds made by our writers.
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/Game/NetWorld.h"
#include "Net/NetHooks.h"
#include "Net/NetMessages.h"
#include "Net/msgman.h"
#include "World/World.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

int Flags() {
    return NET_FLAG_GAME | NET_FLAG_SERVER;
}

cWorld* MakeWorld() {
    cWorld* world = new cWorld;
    SetWorld(world);
    world->CreateEntity("net0", 100, 0, 0, EntityType::Obj);
    world->CreateEntity("net300", 0, 50, 0, EntityType::Obj);
    world->CreateEntity("net600", 0, 0, -70, EntityType::Obj);
    return world;
}

void Run(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    cWorld* world = MakeWorld();
    if (data[0] % 2 == 0) {
        int own = 0;
        ReadSnapshot(data + 1, int(size - 1), &own, nullptr);
    } else {
        ReadUsrDescriptor(NetOpenReceived(data + 1, int(size - 1)));
    }
    delete world;
    SetWorld(nullptr);
}

void SeedMessage(const char* folder, const char* name, uint8_t kind) {
    const std::string path = std::string(folder) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputc(kind, f);
        std::fwrite(NetMessageData(), 1, size_t(NetMessageLength()), f);
        std::fclose(f);
    }
    NetScratchDone(NET_MESSAGE_BUFFER);
}

void WriteSeeds(const char* folder) {
    cWorld* world = MakeWorld();
    uint8_t full = 0;
    WriteSnapshot(NetBeginMessage(), 0, &full, 0);
    SeedMessage(folder, "snapshot_full", 0);
    full = 5;
    WriteSnapshot(NetBeginMessage(), 0, &full, 0);
    SeedMessage(folder, "snapshot", 0);
    WriteDescriptors(NetBeginMessage(), world->GetFirstEntity());
    SeedMessage(folder, "descriptors", 1);
    delete world;
    SetWorld(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    NetAppHooks().netFlags = Flags;
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 15)
        return 0;
    Run(data, size);
    return 0;
}
