// Fuzzes the trigger's box text reader: any bytes (cut at the first zero)
// read as a box text must end without a crash, a hang or an out-of-bounds
// access; a text that is accepted reads back (when it fits the reader's
// buffer) as a text that is accepted again with as many boxes. Degrees go
// through radians and are truncated, so the numbers themselves may drift.
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the box
// text writer (GetBoxesString) for a few box layouts.
#include "Entities/TriggerEntity.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

struct sBoxSeed {
    V3D position, degrees, half;
};

void WriteSeeds(const char* folder) {
    const std::vector<std::vector<sBoxSeed>> layouts = {
        {{V3D(0, 100, 0), V3D(0, 90, 0), V3D(50, 100, 50)}, {V3D(300, 0, 0), V3D(), V3D(20, 20, 20)}},
        {{V3D(-5, 7, 12), V3D(45, -30, 10), V3D(7, 8, 9)}},
        {{V3D(1, 2, 3), V3D(), V3D(10, 10, 10)},
         {V3D(4, 5, 6), V3D(0, 0, 180), V3D(1, 1, 1)},
         {V3D(-100000, 0, 100000), V3D(359, 0, 0), V3D(0, 0, 0)}},
    };
    cWorld* world = new cWorld;
    SetWorld(world);
    // Owned by the world.
    cTriggerEntity& trigger = *new cTriggerEntity("Seed", 0, 0, 0);
    int n = 0;
    for (const auto& layout : layouts) {
        trigger.SetBoxCount(int(layout.size()));
        for (size_t i = 0; i < layout.size(); ++i) {
            trigger.SetBoxPosition(int(i), layout[i].position);
            trigger.SetBoxRotation(int(i), layout[i].degrees * 0.017453292519943295f);
            trigger.SetBoxHalfSize(int(i), layout[i].half);
        }
        const std::string path = std::string(folder) + "/boxes_" + std::to_string(n++);
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            const char* text = trigger.GetBoxesString();
            std::fwrite(text, 1, std::string(text).size(), f);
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    cWorld* world = new cWorld;
    SetWorld(world);
    cTriggerEntity* trigger = new cTriggerEntity("Fuzz", 0, 0, 0); // owned by the world
    if (trigger->SetBoxesString(text.c_str())) {
        const std::string first = trigger->GetBoxesString();
        const int count = trigger->GetBoxCount();
        trigger->ContainsPoint(V3D(0, 0, 0));
        if (!first.empty() && first.size() < cTriggerEntity::BOX_TEXT_CAPACITY) {
            if (!trigger->SetBoxesString(first.c_str()) || trigger->GetBoxCount() != count)
                std::abort();
        }
    }
    delete world;
    SetWorld(nullptr);
    return 0;
}
