// Fuzz target: a "SCN" chunk read into a scene from a scratch file; a scene
// that reads is written again, read again and written a third time, and the
// last two writes must agree byte for byte. With FUZZ_WRITE_SEEDS=<folder>
// the target writes seeds made by the scene's own chunk writer.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/PackArchive.h"
#include "Main/Debug/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The input becomes input.scn, ReadScene parses it, and WriteScene and ReadScene carry the result
// through again.scn to third.scn, with any failure after the first read treated as a bug. Seeding
// builds an empty scene and one holding a camera, lights, a portal, a material, properties and an
// animation, so the fuzzer starts with many kinds of content. Both modes use bare file names, so
// the working directory and the loose-file setting must be in place before a scene is read or
// written.
void Quiet(DebugChannel, const char*, void*) {}

std::string g_scratch;
void RemoveScratch() {
    std::string cmd = "rm -rf '" + g_scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "cannot remove %s\n", g_scratch.c_str());
}

bool WriteScene(CEscena& scene, const char* path) {
    cChunkStream s;
    if (s.Open(path, "wb") != 0)
        return false;
    int r = scene.Write(&s, 0);
    // Closing comes before the check of r so that a failed write still closes its file, and an
    // error on closing also counts as failure.
    return s.Close() == 0 && r == 0;
}

int ReadScene(CEscena& scene, const char* path) {
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return -1;
    int r = scene.Read(&s, 0);
    s.Close();
    return r;
}

// The parent must already have been made, so seeds are built from the root down; a null parent is
// passed for the root itself. The node is added to the scene before it is linked to its parent.
CNodo3D* Node(CEscena& scene, const char* name, CNodo3D* parent) {
    CNodo3D* n = new CNodo3D();
    n->SetName(name);
    scene.AddNode(n);
    n->SetParent(parent);
    return n;
}

void WriteSeeds(const char* folder) {
    if (chdir(folder) != 0)
        return;
    LoadPackFile("NoData", nullptr);
    {
        CEscena empty;
        WriteScene(empty, "empty");
    }
    CEscena scene;
    scene.SetRootNodeName("Root");
    scene.properties = new CIniFile();
    scene.properties->InsertLine("[Model]", -1);
    scene.properties->InsertLine("LocalLights=1", -1);
    // Room for exactly one pointer, which has to agree with the materialCount of 1 set below.
    scene.materials = static_cast<CMaterial**>(MEM_ALLOC(sizeof(CMaterial*), MEMORY_TYPE_CMaterial));
    CMaterial* m = new CMaterial();
    m->SetName("Stone");
    // Counts the pointer that the scene keeps in its material table, while the same material also
    // goes into the global list.
    ++m->refCount;
    GetGlobalMaterialList().Add(m);
    scene.materials[0] = m;
    scene.materialCount = 1;
    CNodo3D* root = Node(scene, "Root", nullptr);
    CNodo3D* camNode = Node(scene, "Cam", root);
    CCamara* cam = new CCamara();
    // The link is set in both directions, object to node and node to object; the lights and the
    // portal below do the same.
    cam->SetNode(camNode);
    camNode->SetObject(cam);
    // One light of each kind, all under the same node name, so the seed also covers duplicate
    // names. Only the omni light gets boxLight.
    for (int kind : {CLuz::KIND_OMNI, CLuz::KIND_SPOT, CLuz::KIND_DIRECTIONAL}) {
        CNodo3D* n = Node(scene, "Light", root);
        CLuz* l = new CLuz();
        l->kind = kind;
        l->boxLight = kind == CLuz::KIND_OMNI;
        l->SetNode(n);
        n->SetObject(l);
    }
    CNodo3D* p = Node(scene, "Portal", root);
    CPortal* portal = new CPortal();
    portal->SetNode(p);
    portal->sectorIndexA = 1;
    p->SetObject(portal);
    scene.animation = new CAnimacion();
    WriteScene(scene, "full");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDebugSink(&Quiet, nullptr);
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS")) {
        WriteSeeds(folder);
        // The seed scene was local to WriteSeeds and is already destroyed here, so the materials
        // are deleted after the scene that pointed at them.
        GetGlobalMaterialList().DeleteAll();
        std::exit(0);
    }
    char tmpl[] = "/tmp/fuzzscnXXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        std::abort();
    g_scratch = tmpl;
    std::atexit(RemoveScratch);
    LoadPackFile("NoData", nullptr); // loose files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("input.scn", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    CEscena scene;
    if (ReadScene(scene, "input.scn") != 0)
        return 0; // a failed read leaves a scene that is only deleted
    // Bytes, not values, are compared: a NaN never equals itself.
    CEscena again;
    // Order matters, as each step uses the file or scene made by the one before. The first write
    // settles the data into the writer's own form, which the second must then repeat.
    if (!WriteScene(scene, "again.scn") || ReadScene(again, "again.scn") != 0 || !WriteScene(again, "third.scn"))
        std::abort();
    FILE* a = std::fopen("again.scn", "rb");
    FILE* b = std::fopen("third.scn", "rb");
    if (!a || !b)
        std::abort();
    // Kept as int so that EOF stays distinct from a 0xFF byte.
    int ca, cb;
    do {
        ca = std::fgetc(a);
        cb = std::fgetc(b);
    } while (ca == cb && ca != EOF);
    std::fclose(a);
    std::fclose(b);
    if (ca != cb)
        std::abort();
    return 0;
}
