// Writes the seed corpus of fuzz_cooked_mesh with the layer's own cooking:
// a floor with materials, a ramp without, a box hull and a cone-like hull.
#include "CookedMeshStream.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// True only if the whole buffer was written and the close succeeded. fclose stands left of && so
// the file is closed even after a short write, and because buffered data may only fail to reach
// the disk at that point.
bool Save(const std::string& path, const BytesStream& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(s.Bytes().data(), 1, s.Bytes().size(), f) == s.Bytes().size();
    return std::fclose(f) == 0 && ok;
}

// Points are flat x, y, z triples and triangles flat index triples, hence the divisions by 3 and
// the strides of 12 bytes. The descriptor only borrows the vectors' memory, so they must live
// until cooking returns.
bool Triangles(const std::string& path, const std::vector<float>& points, const std::vector<NxU32>& triangles,
               const std::vector<NxMaterialIndex>& materials) {
    NxTriangleMeshDesc desc;
    desc.numVertices = NxU32(points.size() / 3), desc.numTriangles = NxU32(triangles.size() / 3);
    desc.pointStrideBytes = 12, desc.triangleStrideBytes = 12;
    desc.points = points.data(), desc.triangles = triangles.data();
    if (!materials.empty())
        desc.materialIndices = materials.data(), desc.materialIndexStride = 2;
    BytesStream s;
    return NxCookTriangleMesh(desc, s) && Save(path, s);
}

bool Hull(const std::string& path, const std::vector<float>& points) {
    NxConvexMeshDesc desc;
    desc.numVertices = NxU32(points.size() / 3), desc.pointStrideBytes = 12, desc.points = points.data();
    // Only points are given, no faces: this flag has the cooker build the hull from them.
    desc.flags = NX_CF_COMPUTE_CONVEX;
    BytesStream s;
    return NxCookConvexMesh(desc, s) && Save(path, s);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: physx_seeds <corpus folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    // Cooking must be initialised before the first Triangles or Hull call and closed after the
    // last.
    NxInitCooking();
    bool ok = Triangles(dir + "/floor", {-100, 0, -100, 100, 0, -100, 100, 0, 100, -100, 0, 100}, {0, 2, 1, 0, 3, 2},
                        {3, 17});
    ok = Triangles(dir + "/ramp", {0, 0, 0, 200, 50, 0, 200, 50, 100, 0, 0, 100, 100, 25, 50},
                   {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}, {}) &&
         ok;
    std::vector<float> box, cone;
    // The low three bits of i pick the sign of x, y and z, giving all eight corners: i = 5 (binary
    // 101) gives (30, -10, 20).
    for (int i = 0; i < 8; ++i)
        box.insert(box.end(), {i & 1 ? 30.f : -30.f, i & 2 ? 10.f : -10.f, i & 4 ? 20.f : -20.f});
    ok = Hull(dir + "/box_hull", box) && ok;
    cone.insert(cone.end(), {0, 80, 0});
    // The step is 30 degrees in radians, so twelve points close a base circle of radius 40 under
    // the apex.
    for (int i = 0; i < 12; ++i)
        cone.insert(cone.end(), {40 * std::cos(i * 0.5235988f), 0, 40 * std::sin(i * 0.5235988f)});
    ok = Hull(dir + "/cone_hull", cone) && ok;
    NxCloseCooking();
    return ok ? 0 : 1;
}
