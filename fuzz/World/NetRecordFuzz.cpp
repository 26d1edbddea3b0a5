// Fuzzes the reader of the entity sync record: any bytes read as a sequence
// of records, each applied to an object entity, must end without a crash, a
// hang or an out-of-bounds access, and a refused record must leave the
// controller as it was.
//
// Input: one byte of apply options (bit 0 extrapolates), then records back
// to back. With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by
// the record writer: every flag combination, full and quantised.
#include "Entities/NetController.h"
#include "Entities/ObjEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetGame.h"
#include "World/World.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

bool Same(const cNetController& a, const cNetController& b) {
    return a.flags == b.flags && a.position == b.position && a.velocity == b.velocity && a.timeLeft == b.timeLeft &&
           std::memcmp(a.anglesXY, b.anglesXY, sizeof(a.anglesXY)) == 0 && a.angleZ == b.angleZ &&
           std::memcmp(a.angularXY, b.angularXY, sizeof(a.angularXY)) == 0 && a.angularZ == b.angularZ;
}

void Run(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    cWorld* world = new cWorld;
    SetWorld(world);
    cObjEntity* obj = static_cast<cObjEntity*>(world->CreateEntity("net7", 0, 0, 0, EntityType::Obj));
    const bool extrapolate = data[0] & 1;
    std::vector<uint8_t> bytes(data + 1, data + size);
    bytes.push_back(0);
    cFileMem file(bytes.data(), int(size - 1), 0);
    file.Open("", 0);
    cNetController c;
    for (int i = 0; i < 512 && file.Tell() < int(size - 1); ++i) {
        const cNetController before = c;
        if (!c.Read(&file)) {
            if (!Same(before, c))
                std::abort();
            break;
        }
        c.Apply(*obj, 0.04f, extrapolate);
        c.Apply(*obj, 0.04f, extrapolate);
    }
    delete world;
    SetWorld(nullptr);
}

void WriteSeeds(const char* folder) {
    cWorld* world = new cWorld;
    SetWorld(world);
    cObjEntity* obj = static_cast<cObjEntity*>(world->CreateEntity("net3", 0, 0, 0, EntityType::Obj));
    obj->MoveTo(V3D(1234.5f, -20, 800000));
    obj->SetLogicAngles(V3D(1.5f, -3.0f, 0.25f));
    obj->SetVelocity(V3D(40000, -50, 7));
    obj->SetAngularVelocity(V3D(20, -0.5f, 3));
    for (int full = 0; full < 2; ++full) {
        std::vector<uint8_t> all(1, uint8_t(full));
        for (int flags = full; flags < 0x80; flags += 2) {
            uint8_t buffer[64];
            cFileMem file(buffer, sizeof(buffer), 0);
            file.Open("", FILE_MODE_NEW);
            cNetController c;
            c.Write(uint8_t(flags), *obj, &file, true);
            all.insert(all.end(), buffer, buffer + file.Tell());
        }
        const std::string path = std::string(folder) + (full ? "/full" : "/quantised");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(all.data(), 1, all.size(), f);
            std::fclose(f);
        }
    }
    delete world;
    SetWorld(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14)
        return 0;
    Run(data, size);
    return 0;
}
