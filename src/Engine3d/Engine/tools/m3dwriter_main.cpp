// m3dwriter: writes one of the sample scene descriptions as a ".M3D" file.
//   m3dwriter [--text] [--labelled] [--version N] model|skinned|animation OUT
//   m3dwriter --sample-data DATA_FOLDER   (the sample game's models)
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Engine/tools/M3DWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Writes sample scenes from the command line: either the whole sample data set into a folder, or
// one named scene to one path. The exit code is 0 when written, 1 when writing failed and 2 for a
// bad command line.
int main(int argc, char** argv) {
    m3dw::Options options;
    int version = 17;
    if (argc == 3 && !std::strcmp(argv[1], "--sample-data")) {
        int failed = 0;
        // An empty name in the returned list counts as a failed file; one is enough for exit code
        // 1.
        for (const std::string& name : m3dw::WriteSampleData(argv[2]))
            failed += name.empty();
        if (failed)
            std::fprintf(stderr, "m3dwriter: %d sample files not written\n", failed);
        return failed ? 1 : 0;
    }
    int i = 1;
    // Options end at the first argument without a dash, so they must come before the scene kind. A
    // trailing --version without a number ends up as an unknown option.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "--text"))
            options.binary = false;
        else if (!std::strcmp(argv[i], "--labelled"))
            options.labelled = true;
        else if (!std::strcmp(argv[i], "--version") && i + 1 < argc)
            version = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "m3dwriter: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    if (argc - i != 2) {
        std::fprintf(stderr, "usage: m3dwriter [--text] [--labelled] [--version N] model|skinned|animation OUT\n");
        return 2;
    }
    std::string kind = argv[i];
    m3dw::Scene scene;
    if (kind == "model")
        scene = m3dw::SampleModel();
    else if (kind == "skinned")
        scene = m3dw::SampleSkinned();
    else if (kind == "animation")
        scene = m3dw::SampleAnimation(0, 24);
    else {
        std::fprintf(stderr, "m3dwriter: unknown scene '%s'\n", kind.c_str());
        return 2;
    }
    // Set after the sample is chosen, because assigning the scene replaces its version too.
    scene.version = version;
    if (!m3dw::WriteFile(scene, options, argv[i + 1])) {
        std::fprintf(stderr, "m3dwriter: cannot write '%s'\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
