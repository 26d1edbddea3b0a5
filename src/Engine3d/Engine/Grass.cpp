// The grass map's state, its file and the grass geometry it feeds. The
// renumbering table has one entry per file name plus entry 0 (no material),
// so names beyond 63 are dropped with a log line and point values beyond the
// table read as 0.
#include "Engine3d/Engine/Grass.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/LevelWorld.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuildFiles.h"
#include "Engine3d/Engine/MaterialPresets.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/PointGrid.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/VegetationMesh.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Keeps one grass map in the shared state G: the file path, the point grid, and the names and
// pointers of the grass materials. GrassInit sets the path, takes the material list and makes an
// empty grid; loading and saving return false until that has happened. A point holds only a
// number, where 1 means the first material, so LoadGrassMap renumbers the points from the file's
// name order to the present one. The preview and the level meshes then turn each number back into
// a material through PointMaterial.
GrassVars& GV = GetGrassVars();
// These take the addresses of GV's fields, so GV has to stay above them: globals of one file are
// initialised from top to bottom.
cIGvar BuildGrassDrawGvar("BuildGrassDraw", &GV.BuildGrassDraw, 0, "Build Grass Draw");
cFGvar BuildGrassDrawDistGvar("BuildGrassDrawDist", &GV.BuildGrassDrawDist, 0, "Build Grass Draw Distance");

constexpr int kNameBytes = 256;
constexpr int kPreviewPoints = 8192;

constexpr int kGrassTypeIndex = 8; // shader type 9, "Grass"

int GrassPresetCount() {
    return CountPresets(kGrassTypeIndex);
}

// The scene whose materials a preset's blades take while its map is built.
const CEscena* g_materialScene = nullptr;

bool InScene(const CMaterial* material, const CEscena* scene) {
    for (int i = 0; scene && i < scene->materialCount; ++i)
        if (scene->materials[i] == material)
            return true;
    return false;
}

struct PresetPick {
    CMaterial* first = nullptr;
    CMaterial* own = nullptr;
};

// Notes the first material seen as a fallback and one from g_materialScene as the better choice.
// With no scene set, InScene is false for each material and only the fallback is filled.
bool TakeOwn(CMaterial* material, int, void* user) {
    PresetPick* pick = static_cast<PresetPick*>(user);
    if (!pick->first)
        pick->first = material;
    if (InScene(material, g_materialScene))
        pick->own = material;
    return pick->own != nullptr;
}

// An earlier level's material with the same preset can still be listed (the
// menu level lives on beside the next one); its blades would lose their
// material when that level goes, so the scene's own material comes first.
CMaterial* GrassPresetMaterial(int preset) {
    PresetPick pick;
    ForEachPresetMaterial(kGrassTypeIndex, preset, &TakeOwn, &pick);
    return pick.own ? pick.own : pick.first;
}

void GrassPresetName(int preset, char* buffer, int size) {
    GetPresetName(kGrassTypeIndex, preset, buffer, size);
}

GrassPresetSource PresetEnumeration() {
    GrassPresetSource s;
    s.count = &GrassPresetCount;
    s.material = &GrassPresetMaterial;
    s.name = &GrassPresetName;
    return s;
}

// names and materials run in parallel: entry i of both belongs to point value i + 1. G owns the
// grid and the preview, but the material pointers are only borrowed.
struct GrassState {
    char path[256] = "";
    CPointGrid* grid = nullptr;
    std::vector<std::string> names;
    std::vector<CMaterial*> materials;
    CMallaD3D* preview = nullptr;
    GrassPresetSource source = PresetEnumeration();
};
GrassState G;

void DropPreview() {
    if (G.preview) {
        G.preview->InvalidateDeviceObjects();
        delete G.preview;
        G.preview = nullptr;
    }
}

// The part of a name from its first "/map/" on, lower-cased.
std::string MatchKey(const std::string& name) {
    // Lower-casing comes before the search so that "/Map/" is found too: "D:/Old/Map/Grass/A.tga"
    // gives "/map/grass/a.tga". A name without that part is compared whole.
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const size_t at = lower.find("/map/");
    return at == std::string::npos ? lower : lower.substr(at);
}

// The material of a point's value; null beyond the table.
CMaterial* PointMaterial(int value) {
    // Value 1 gives materials[0], and a value equal to the list's size gives the last entry.
    // Testing for at least 1 first keeps value - 1 from wrapping round on 0.
    return value >= 1 && size_t(value) <= G.materials.size() ? G.materials[size_t(value - 1)] : nullptr;
}

} // namespace

GrassVars& GetGrassVars() {
    // A static inside the function is built on the first call, so start-up code of other files can
    // call this before this file's globals exist.
    static GrassVars v;
    return v;
}

void SetGrassPresetSource(const GrassPresetSource& source) {
    // Takes effect at the next GrassBuildMaterialList; a list already built stays as it is.
    G.source = source.count ? source : PresetEnumeration();
}

void GrassFreeMaterialList() {
    G.names.clear();
    G.materials.clear();
}

void GrassBuildMaterialList() {
    GrassFreeMaterialList();
    const GrassPresetSource& s = G.source;
    const int n = s.count ? s.count() : 0;
    for (int p = 0; p < n; ++p) {
        char name[kNameBytes] = "";
        if (s.name)
            s.name(p, name, int(sizeof(name)));
        // A preset without a name or material still gets its entry, so preset p keeps the point
        // value p + 1.
        G.names.push_back(name);
        G.materials.push_back(s.material ? s.material(p) : nullptr);
    }

}

int GrassMaterialIndex(const CMaterial* material) {
    for (size_t i = 0; i < G.materials.size(); ++i)
        if (G.materials[i] == material)
            return int(i) + 1;
    return 0;
}

int GrassMaterialCount() {
    return int(G.names.size());
}

const char* GrassMaterialName(int index) {
    // The index counts from 0, unlike the point values. The text belongs to the list and is gone
    // once the list is rebuilt or freed.
    return index >= 0 && index < int(G.names.size()) ? G.names[size_t(index)].c_str() : nullptr;
}

const char* GrassPath() {
    return G.path;
}

CPointGrid* GrassGrid() {
    return G.grid;
}

void GrassInit(const char* levelPath, const V3D& boxMin, const V3D& boxMax) {
    ExpandFileNameTemplate(G.path, levelPath ? levelPath : "", "&U&DGrass.bin", int(sizeof(G.path)));
    // The list is a snapshot: grass materials loaded after this are not in it until it is built
    // again.
    GrassBuildMaterialList();
    delete G.grid;
    G.grid = new CPointGrid();
    G.grid->Create(boxMin, boxMax, 1500.0f, 5000.0f, 1500.0f);
}

void GrassRelease() {
    DropPreview();
    GrassFreeMaterialList();
    delete G.grid;
    G.grid = nullptr;
}

bool LoadGrassMap() {
    if (!G.grid || !G.path[0] || !DataFileExists(G.path))
        return false;
    cChunkStream s;
    if (s.Open(G.path, "rb") != 0) {
        DebugPrintf("ERROR : LoadGrassMap: cannot open '%s'\n", G.path);
        s.Close();
        return false;
    }
    s.ReadChunkHeader("MATG");
    int32_t n = 0;
    s.ReadIntTo(&n);
    std::vector<std::string> fileNames;
    if (n < 0) {
        DebugPrintf("ERROR : LoadGrassMap: '%s' has a negative material count\n", G.path);
        // The status check after the name loop then rejects the file.
        s.SetError();
    } else if (n > kGrassMaxMaterials) {
        DebugPrintf("WARNING : LoadGrassMap: '%s' names %d grass materials; only the first %d are used\n", G.path,
                    int(n), kGrassMaxMaterials);
    }
    // A damaged count runs into the file's end: the first failed read stops.
    for (int32_t i = 0; i < n && s.GetStatus() == 0; ++i) {
        char name[kNameBytes];
        if (s.ReadString(name, int(sizeof(name))) < 0)
            break;
        // Names past the limit are still read, since the points follow them in the stream: of 70
        // names, all are read and 63 kept.
        if (i < kGrassMaxMaterials)
            fileNames.push_back(name);
    }
    if (s.GetStatus() != 0) {
        DebugPrintf("ERROR : LoadGrassMap: '%s' is damaged\n", G.path);
        s.Close();
        return false;
    }
    // The old points go only now, so a file with damaged names leaves the grid untouched.
    G.grid->Clear();
    const bool pointsRead = G.grid->Read(&s);
    s.Close();
    // Maps the file's numbers to the present ones; what stays 0 has no material. If the file names
    // A, B and the list is now B, C, A, then table[1] is 3 and table[2] is 1. Among equal names in
    // the list the first wins.
    uint32_t table[kGrassMaxMaterials + 1] = {};
    for (size_t i = 0; i < fileNames.size(); ++i) {
        const std::string key = MatchKey(fileNames[i]);
        for (size_t j = 0; j < G.names.size(); ++j)
            if (strcasecmp(key.c_str(), MatchKey(G.names[j]).c_str()) == 0) {
                table[i + 1] = uint32_t(j + 1);
                break;
            }
    }
    // Done even after a short read, so that points which did arrive don't keep the file's
    // numbering.
    G.grid->RemapValues(table, kGrassMaxMaterials + 1);
    if (!pointsRead)
        DebugPrintf("ERROR : LoadGrassMap: the points of '%s' are cut short\n", G.path);
    return pointsRead;
}

void SetGrassMaterialScene(const CEscena* scene) {
    // Set this before GrassInit or GrassBuildMaterialList, because the materials are chosen there.
    // Only the pointer is kept, so it must be replaced before the scene is destroyed.
    g_materialScene = scene;
}

bool LoadLevelGrass(const char* levelPath) {
    V3D lo, hi;
    CMundo* world = GetWorld3D();
    if (world && world->levelScene) {
        lo = world->levelScene->bounds.min;
        hi = world->levelScene->bounds.max;
    } else {
        GetLevelBoundingBox(&lo, &hi);
    }
    // Written as a negated test so that a NaN bound also ends up here.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z))
        lo = hi = V3D(0, 0, 0); // an empty level: one cell
    GrassInit(levelPath, lo, hi);
    return LoadGrassMap();
}

bool SaveGrassMap() {
    if (!G.grid || !G.path[0])
        return false;
    const int count = std::min(int(G.names.size()), kGrassMaxMaterials);
    if (int(G.names.size()) > count)
        DebugPrintf("WARNING : SaveGrassMap: %d grass materials; only the first %d are saved\n", int(G.names.size()),
                    count);
    // Names first, then points: LoadGrassMap reads them in this order.
    const int result = WriteChunkFileAtomically(G.path, "wb", [count](cChunkStream& s) {
        s.BeginUnsizedChunk("MATG");
        s.WriteInt(count);
        for (int i = 0; i < count; ++i)
            s.WriteString(G.names[size_t(i)].c_str());
        s.EndChunk("MATG");
        G.grid->Write(&s);
    });
    return result == 0;
}

bool GrassFindInSphere(float x, float y, float z, float r, int capacity, sGridPoint** out, int* count) {
    if (!G.grid) {
        *count = 0;
        return false;
    }
    return G.grid->FindInSphere(x, y, z, r, capacity, out, count);
}

void GrassRemoveIf(const std::function<bool(const sGridPoint&)>& predicate) {
    if (G.grid)
        G.grid->RemoveIf(predicate);
}

bool GrassInsertPoint(sGridPoint* point) {
    return G.grid && G.grid->Insert(point);
}

void GrassRemovePoint(sGridPoint* point) {
    if (G.grid)
        G.grid->Remove(point);
}

bool BuildGrassPreview(float r) {
    // Runs before the checks, so the old preview is gone even when the call fails. A pointer from
    // GrassPreviewMesh is no longer valid after this.
    DropPreview();
    if (!(r > 0.0f))
        return true;
    if (!G.grid || G.names.empty())
        return false;
    CMallaTri* mesh = new CMallaTri();
    mesh->CreateChannel(0);
    mesh->CreateChannel(1);
    // Static keeps 8192 pointers off the stack; the array is shared between calls, so two must not
    // overlap.
    static sGridPoint* found[kPreviewPoints];
    int count = 0;
    const V3D eye = GetCameraPosition();
    G.grid->FindInSphere(eye.x, eye.y, eye.z, r, kPreviewPoints, found, &count);
    int added = 0;
    for (int i = 0; i < count; ++i)
        if (found[i]->value != 0 && PlaceSceneGrassBlade(V3D(found[i]->x, found[i]->y, found[i]->z),
                                                         PointMaterial(int(found[i]->value)), mesh))
            ++added;
    // With no blade placed the preview stays null, yet the call still returns true.
    if (added > 0) {
        CMallaD3D* d = new CMallaD3D();
        uint32_t passMask = 0;
        d->BuildFromTriangleMesh(mesh, 0x80, 0, &passMask, 0);
        d->RestoreDeviceObjects();
        G.preview = d;
    }
    delete mesh;
    return true;
}

CMallaD3D* GrassPreviewMesh() {
    return G.preview;
}

bool AddGrassToMeshes(CMallaTri** sectorMeshes, int meshCount) {
    if (!G.grid || !sectorMeshes || meshCount <= 0)
        return false;
    bool any = false;
    // Entry 0 holds faces without a sector; the ground face's group is its sector.
    G.grid->ForEach([&](const sGridPoint& p) {
        // The array is passed from its second entry, with a count one lower to match: for
        // meshCount 5, groups 0 to 3 are sectorMeshes[1] to [4].
        if (p.value != 0 && PlaceSceneGrassBladeInGroup(V3D(p.x, p.y, p.z), PointMaterial(int(p.value)),
                                                        sectorMeshes + 1, meshCount - 1))
            any = true;
    });
    return any;
}

void DrawGrassPoints(float r) {
    if (r > 0.0f && G.grid)
        G.grid->DrawDebug(r);
}
