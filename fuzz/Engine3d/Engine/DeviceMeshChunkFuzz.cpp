// Fuzz target: an "MD3D" chunk (with its nested pieces) and a triangle-mesh
// body read from a scratch file, the first byte choosing which. A read that
// succeeds is written again and must read back to the same bytes; a failed
// read leaves no piece and no triangle behind. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds made by the meshes' own writers.
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// Save and Load are templates that give CMallaD3D and CMallaTri one calling form, so both kinds of
// mesh go through the same steps: load input.bin, save again.bin, load that, save third.bin and
// compare. All of them share g_context, whose two materials must be created by
// LLVMFuzzerInitialize before any mesh is built or read. The files are named relative to the
// working directory, which initialization sets to a scratch folder or, when seeding, to the seed
// folder.
void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
void RemoveScratch() {
    std::string cmd = "rm -rf '" + g_scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

CMaterial* g_materials[2];
int32_t g_materialCount = 2;
CMaterial** g_list = g_materials;
// The context holds the addresses of the count and the list, not copies, so these globals have to
// outlive each load and save.
sChunkContext g_context{&g_materialCount, &g_list, nullptr};

template <typename Mesh> bool Save(Mesh& m, const char* path, char which) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return false;
    // The kind byte goes in front of the mesh, as in a fuzz input, so written files can go back
    // through Load or serve as seeds.
    s.WriteBytes(&which, 1);
    bool ok;
    // The two meshes have differently named methods, so the choice is made at compile time and
    // only the matching branch is instantiated.
    if constexpr (std::is_same<Mesh, CMallaD3D>::value)
        ok = m.Save(&s, &g_context);
    else {
        m.Write(&s, &g_context);
        // The triangle mesh's success is taken from the stream's status after the write.
        ok = s.GetStatus() == 0;
    }
    return s.Close() == 0 && ok;
}

template <typename Mesh> bool Load(Mesh& m, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return false;
    char which;
    // Read only to step over the kind byte; the caller has already chosen the mesh type.
    s.ReadBytes(&which, 1);
    bool ok;
    if constexpr (std::is_same<Mesh, CMallaD3D>::value)
        ok = m.Load(&s, &g_context);
    else
        ok = m.Read(&s, &g_context);
    s.Close();
    return ok;
}

std::vector<uint8_t> FileBytes(const char* path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return out;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out.push_back(uint8_t(c));
    std::fclose(f);
    return out;
}

CornerRecord Corner(float x, float y) {
    CornerRecord c;
    // Clearing the whole record gives the fields not set below a fixed value, so the seeds come
    // out the same on each run.
    std::memset(&c, 0, sizeof(c));
    c.position[0] = x;
    c.position[1] = y;
    c.normal[2] = 1.0f;
    c.uv[0] = x;
    return c;
}

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    CMallaTri m;
    // Four triangles alternate between the two materials, and only the last passes 1 as its final
    // argument.
    for (int t = 0; t < 4; ++t)
        m.AddTriangle(Corner(0, float(t)), Corner(1, float(t)), Corner(0, float(t) + 1), g_materials[t % 2],
                      t == 3 ? 1 : 0);
    m.CreateChannel(1);
    // Saved before the skin records are created, which are there for the chain built below.
    Save(m, "trimesh", 'T');
    m.CreateSkinRecords();
    for (int v = 0; v < m.GetVertexCount(); ++v) {
        m.GetSkinRecord(v).influenceCount = 1;
        // Every three vertices share a bone: 0 to 2 get bone 0, 3 to 5 get bone 1.
        m.GetSkinRecord(v).bones[0] = int16_t(v / 3);
        m.GetSkinRecord(v).weights[0] = 1.0f;
    }
    CMallaD3D chain;
    chain.BuildFromTriangleMesh(&m, 0x2, 0, nullptr, 0);
    Save(chain, "md3d_chain", 'D');
    CMallaD3D empty;
    Save(empty, "md3d_empty", 'D');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    g_materials[0] = new CMaterial();
    g_materials[1] = new CMaterial();
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzmd3dXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("input.bin", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Only 'T' picks the triangle mesh; any other first byte, or an empty input, falls through to
    // CMallaD3D.
    if (size > 0 && data[0] == 'T') {
        CMallaTri m;
        if (!Load(m, "input.bin")) {
            if (m.triangles || m.GetTriangleCount() != 0)
                std::abort();
            return 0;
        }
        CMallaTri again;
        if (!Save(m, "again.bin", 'T') || !Load(again, "again.bin") || !Save(again, "third.bin", 'T'))
            std::abort();
        if (FileBytes("again.bin") != FileBytes("third.bin"))
            std::abort();
        return 0;
    }
    CMallaD3D d;
    if (!Load(d, "input.bin")) {
        if (d.next || d.indices || d.vertices.count != 0)
            std::abort();
        return 0;
    }
    // Every piece of the chain is checked, since a loaded index equal to vertices.count is already
    // one past the end. Two triangles mean indices[0] to indices[5].
    for (const CMallaD3D* p = &d; p; p = p->next)
        for (int i = 0; i < p->triangleCount * 3; ++i)
            if (p->indices[i] >= p->vertices.count)
                std::abort();
    CMallaD3D again;
    if (!Save(d, "again.bin", 'D') || !Load(again, "again.bin") || !Save(again, "third.bin", 'D'))
        std::abort();
    if (FileBytes("again.bin") != FileBytes("third.bin"))
        std::abort();
    return 0;
}
