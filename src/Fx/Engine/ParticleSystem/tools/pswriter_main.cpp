// pswriter --sample-data <data folder>: writes the sample particle systems
// under the folder's "FX" (the same bytes on every run).
#include "Fx/Engine/ParticleSystem/tools/ParticleSamples.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--sample-data") != 0) {
        std::fprintf(stderr, "usage: pswriter --sample-data <data folder>\n");
        return 2;
    }
    const std::vector<std::string> failed = WriteParticleSampleData(argv[2]);
    for (const std::string& path : failed)
        std::fprintf(stderr, "pswriter: could not write %s\n", path.c_str());
    return failed.empty() ? 0 : 1;
}
