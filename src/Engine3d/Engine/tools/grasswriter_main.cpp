// grasswriter: writes a level's grass map "Grass.bin" with SaveGrassMap: a
// square patch of grass points on a regular grid (no randomness, so a second
// run gives the same bytes), all of one grass material preset.
//   grasswriter DATA_FOLDER LEVEL_PATH PRESET CENTRE_X CENTRE_Z HEIGHT SIZE COUNT
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/PointGrid.h"
#include "FileSys/FilePak/PackArchive.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_preset;

int OnePreset() {
    return 1;
}

void PresetName(int, char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", g_preset.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: grasswriter DATA_FOLDER LEVEL_PATH PRESET CENTRE_X CENTRE_Z HEIGHT SIZE COUNT\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "grasswriter: no folder '%s'\n", argv[1]);
        return 1;
    }
    MountGamePacks("", "");
    g_preset = argv[3];
    const float cx = float(std::atof(argv[4])), cz = float(std::atof(argv[5]));
    const float y = float(std::atof(argv[6])), size = float(std::atof(argv[7]));
    const int count = std::atoi(argv[8]);
    if (!(size > 0.0f) || count <= 0 || count > 100000) {
        std::fprintf(stderr, "grasswriter: size must be above 0 and count within 1..100000\n");
        return 2;
    }
    GrassPresetSource source;
    source.count = &OnePreset;
    source.name = &PresetName;
    SetGrassPresetSource(source);
    const float half = size * 0.5f;
    GrassInit(argv[2], V3D(cx - half, y - 100.0f, cz - half), V3D(cx + half, y + 100.0f, cz + half));
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        const float u = (float(i % side) + 0.5f) / float(side), v = (float(i / side) + 0.5f) / float(side);
        GrassInsertPoint(new sGridPoint{cx - half + u * size, y, cz - half + v * size, 1u});
    }
    const bool saved = SaveGrassMap();
    if (!saved)
        std::fprintf(stderr, "grasswriter: '%s' not written\n", GrassPath());
    GrassRelease();
    UnmountPacks();
    return saved ? 0 : 1;
}
