// pxswriter: writes the sample game's physics streams with our stream
// writer. "pxswriter --sample-data <data folder>" writes the moving
// platform's slab; the output is the same bytes on every run.
#include "platform/physx/NxuStream.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A closed box mesh of the given extents, exported with Z up (the importer
// exchanges Y and Z and centres it).
NxuTriangleMesh Slab(const char* name, float x, float y, float z) {
    NxuTriangleMesh m;
    m.name = name;
    for (int i = 0; i < 8; ++i)
        m.points.push_back(NxVec3((i & 1) ? x : 0, (i & 2) ? y : 0, (i & 4) ? z : 0));
    const NxU32 faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    m.triangles.assign(faces, faces + sizeof faces / sizeof faces[0]);
    return m;
}

bool Write(const std::string& path, const NxuPhysicsCollection& c) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << NxuWriteCollection(c);
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--sample-data") != 0) {
        std::fprintf(stderr, "usage: pxswriter --sample-data <data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[2]) + "/Models/Props/Platform";
    ::mkdir((std::string(argv[2]) + "/Models").c_str(), 0755);
    ::mkdir((std::string(argv[2]) + "/Models/Props").c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    NxuPhysicsCollection platform;
    // 300 x 300 wide, 60 high once Y is up
    platform.triangleMeshes.push_back(Slab("Platform", 300, 300, 60));
    if (!Write(folder + "/Platform.pxs", platform)) {
        std::fprintf(stderr, "pxswriter: could not write %s\n", (folder + "/Platform.pxs").c_str());
        return 1;
    }
    return 0;
}
