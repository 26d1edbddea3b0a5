// Fuzzes the named slot callbacks' argument streams: any bytes handed to
// "PhysicsSlotCall", the door callbacks or "ChangeDoorState" as their
// argument buffer must end without a crash, a hang or an out-of-bounds
// access, with a door, a player, a walking character and a twister present.
//
// Input: one byte choosing the callback (modulo their count), then the
// argument bytes. With FUZZ_WRITE_SEEDS=<folder> the target writes seeds of
// well-formed streams (a name, then a number; a state text for the last).
#include "Actions/ActCtrl.h"
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Twister.h"
#include "Entities/WithLifeEntity.h"
#include "FileSys/AbstractFile/FileMem.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/PhysicsScene.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "character/WalkChar/WalkCharEntity.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kCallbacks[] = {"PhysicsSlotCall", "AutoDoorSlot", "AutoDoorUsrSlot",  "CloseDoorSlot",
                                  "FrontDoorSlot",   "BackDoorSlot", "Usr0AutoDoorSlot", "ChangeDoorState"};
const int kCount = int(sizeof(kCallbacks) / sizeof(kCallbacks[0]));

void Quiet(DebugChannel, const char*, void*) {}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(uint8_t(v >> (8 * i)));
}
void PutText(std::vector<uint8_t>* out, const char* text) {
    Put32(out, uint32_t(std::strlen(text)));
    out->insert(out->end(), text, text + std::strlen(text));
}

void WriteSeeds(const char* folder) {
    for (int i = 0; i < kCount; ++i) {
        std::vector<uint8_t> seed{uint8_t(i)};
        PutText(&seed, i == 0 ? "Barrel" : "Door");
        if (i == kCount - 1)
            PutText(&seed, "on");
        float number = 0.04f;
        uint32_t bits;
        std::memcpy(&bits, &number, 4);
        Put32(&seed, bits);
        const std::string path = std::string(folder) + "/" + kCallbacks[i];
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(seed.data(), 1, seed.size(), f);
            std::fclose(f);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    RegisterCameraEntities();
    InstallPhysicsWorldServices();
    InstallWalkCharClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    cWorld* world = new cWorld;
    SetWorld(world);
    cEntity* door = world->CreateEntity("Door", 0, 0, 0, EntityType::WithLife);
    cActCtrl ctrl;
    SetEntityActCtrl(door, &ctrl);
    auto* player = new cWalkCharEntity("Kestrel", 0, 0, -100);
    player->SetPlayerIndex(0);
    new cWalkCharEntity("Walker", 0, 0, 100);
    world->Update(0.04f);
    // Owned by the world from here on.
    cTwister* twister = new cTwister("Tw", 0, 0, 0, 1000, 700, 200);
    twister->UpdatePhysics(0.04f);

    std::vector<uint8_t> args(data + 1, data + size);
    args.push_back(0); // a non-null buffer; the file ends before it
    cFileMem file(args.data(), int(size - 1), 0);
    file.Open("", 0);
    if (PyNativeFunc f = FindNativeScriptFunc(kCallbacks[data[0] % kCount]))
        f(&file);
    SetEntityActCtrl(door, nullptr);
    delete world;
    SetWorld(nullptr);
    return 0;
}
