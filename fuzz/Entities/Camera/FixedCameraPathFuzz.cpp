// Fuzzes the fixed-view camera's path text reader: any bytes (cut at the
// first zero) read as a path text must end without a crash, a hang or an
// out-of-bounds access, and the camera must answer its positions and angles
// for every mode. A text that is accepted reads back as a text that is
// accepted again with as many points.
//
// With FUZZ_WRITE_SEEDS=<folder> the target writes seeds made by the path
// text writer (GetPathText) for a few paths.
#include "Entities/Camera/CameraEntities.h"
#include "Entities/Camera/FixedCamera.h"
#include "Main/Debug/DebugOutput.h"
#include "World/World.h"
#include "World/WorldServices.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

cFixedViewCameraEntity* MakeCamera(cWorld* world) {
    return static_cast<cFixedViewCameraEntity*>(world->CreateEntity("Fuzz", 0, 0, 0, EntityType::FixCam));
}

void WriteSeeds(const char* folder) {
    const std::vector<std::string> paths = {
        "1,2,3\n4,5,6",
        "0,0,0!0,0,0|300,250,600\n0.3,0.3,0.5!-5,-10,0|350,300,1000\n0,0,0!0,0,0|300,250,1400",
        "0,10,0|1,2,3\n0,-10,0|4,5,6\n0,0,0|7,8,9\n0,5,5|-100000,0,100000",
        "0.5,0.5,1!0,0,0|0,0,0",
    };
    cWorld* world = new cWorld;
    SetWorld(world);
    cFixedViewCameraEntity* camera = MakeCamera(world);
    int n = 0;
    for (const std::string& path : paths) {
        camera->SetPath(path.c_str());
        const std::string file = std::string(folder) + "/path_" + std::to_string(n++);
        if (FILE* f = std::fopen(file.c_str(), "wb")) {
            const std::string text = camera->GetPathText();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    delete world;
    SetWorld(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    WorldServices() = sWorldServices{};
    RegisterCameraEntities();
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
    cFixedViewCameraEntity* camera = MakeCamera(world);
    camera->LineEnd = V3D(0, 0, 1000);
    const bool accepted = camera->SetPath(text.c_str());
    const int count = camera->GetPathCount();
    for (int mode = 0; mode < cFixedViewCameraEntity::MODES; ++mode) {
        camera->SetCameraMode(cFixedViewCameraEntity::ModeName(mode));
        for (float z : {-100.0f, 0.0f, 333.0f, 500.0f, 1000.0f, 2000.0f}) {
            V3D p, a;
            camera->GetCameraPosition(&p, V3D(10, 0, z));
            camera->GetDeltaView(&a, V3D(10, 0, z));
        }
    }
    if (accepted) {
        const std::string back = camera->GetPathText();
        if (!camera->SetPath(back.c_str()) || camera->GetPathCount() != count)
            std::abort();
    }
    delete world;
    SetWorld(nullptr);
    return 0;
}
