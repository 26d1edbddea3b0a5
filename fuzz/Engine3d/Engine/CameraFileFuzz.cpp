// Fuzz target: a "camera.set" read into a viewer camera. Any input of 36
// bytes or more gives a placement, anything shorter leaves the camera as it
// was. With FUZZ_WRITE_SEEDS=<folder> the target writes seeds with the
// camera file's own writer.
#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ViewerCamera.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Quiet(DebugChannel, const char*, void*) {}

void WriteSeed(const std::string& path, const CModelCamera& camera, size_t size) {
    uint8_t bytes[kCameraFileSize];
    WriteCameraPlacement(camera, bytes);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        CModelCamera camera;
        camera.angles = V3D(0.1f, 1.5f, 0);
        camera.position = V3D(120, 40, -300);
        camera.target = V3D(0, 1, 0);
        WriteSeed(std::string(folder) + "/placement", camera, kCameraFileSize);
        WriteSeed(std::string(folder) + "/short", camera, 20);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CModelCamera camera;
    camera.position = V3D(1, 2, 3);
    const bool read = ReadCameraPlacement(data, size, &camera);
    if (read != (size >= kCameraFileSize))
        std::abort();
    if (!read && camera.position.x != 1.0f)
        std::abort();
    return 0;
}
