// The sample game's particle systems: each built in memory and written with
// the particle system's own writer, so the files are always what the reader
// reads. A later kind adds its samples as rows of the table.
#pragma once

#include <string>
#include <vector>

namespace PS {
class CParticleSystem;
}

struct ParticleSample {
    const char* path; // under the data folder
    PS::CParticleSystem* (*build)();
    // Files that are not particle systems (a curve) give their text instead.
    std::string (*text)() = nullptr;
    // The curve file of the system's B-spline distribution, named in the
    // text here: the writer keeps no curve file name, so reading such a
    // file and writing it again loses the name.
    const char* curveFile = nullptr;
};

const std::vector<ParticleSample>& ParticleSamples();
// The document's bytes (the same on every run).
std::string ParticleSampleText(const ParticleSample& sample);
// Writes every sample under the folder; the paths not written (empty: all were).
std::vector<std::string> WriteParticleSampleData(const std::string& folder);
