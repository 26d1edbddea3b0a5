// soundwriter --sample-data <data folder>: writes the sample sounds.
// soundwriter --tone <file.wav|file.ogg> <Hz> <seconds>: a test tone.
#include "Sound/tools/SoundWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Runs one of two jobs picked from the command line, and sends each buffer to the WAV or the Ogg
// writer by the ending of the file name. The exit code is 0 on success, 1 as soon as a file cannot
// be written and 2 for arguments that fit neither job.
int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--sample-data")) {
        for (const SampleSound& s : MakeSampleSounds()) {
            const std::filesystem::path out = std::filesystem::path(argv[2]) / s.path;
            // With an error code the call does not throw; a folder that is still missing shows up
            // as a failed write below.
            std::error_code ec;
            std::filesystem::create_directories(out.parent_path(), ec);
            const std::string name = out.string();
            // The size test comes first because size() - 4 would wrap around for shorter names.
            const bool ogg = name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0;
            if (!(ogg ? WriteOggFile(name, s.pcm, s.rate, 1, 0.4) : WriteWavFile(name, s.pcm, s.rate, 1))) {
                std::fprintf(stderr, "soundwriter: cannot write %s\n", out.string().c_str());
                return 1;
            }
            std::printf("%s\n", out.string().c_str());
        }
        return 0;
    }
    if (argc == 5 && !std::strcmp(argv[1], "--tone")) {
        const std::string path = argv[2];
        // SineTone takes the length before the frequency, the reverse of the command line.
        const std::vector<int16_t> pcm = SineTone(44100, std::atof(argv[4]), std::atof(argv[3]), 0.5);
        const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
        const bool ok = ogg ? WriteOggFile(path, pcm, 44100, 1, 0.4) : WriteWavFile(path, pcm, 44100, 1);
        if (!ok) {
            std::fprintf(stderr, "soundwriter: cannot write %s\n", path.c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: soundwriter --sample-data <data folder> | --tone <file> <Hz> <seconds>\n");
    return 2;
}
