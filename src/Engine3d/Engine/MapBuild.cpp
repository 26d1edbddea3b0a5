// The map build: settings and "BuildMap.ini", the CRC-keyed "BuildMap.mpc" cache, the mesh collection and the
// begin and end of a requested build.
#include "Engine3d/Engine/MapBuild.h"
#include "Engine3d/Engine/Grass.h"
#include "Engine3d/Engine/SceneInfo.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuildFiles.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Render/MapBuildServices.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/crash/ProcessSettings.h"
#include "platform/thread/ThreadPriority.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {

// Handles the settings of a map build, gathers a level's meshes into one part list and keeps the
// result in a cache tied to the scene file by its CRC. PrepareMapBuildSettings turns the request
// into default, stored, chosen or forced settings. BuildMapMeshes loads the level, copies its
// meshes into world space and runs optional stages whose order matters, noting them in
// params->flags. ReadBuildCache and WriteBuildCache depend on one field order. BeginMapBuild and
// EndMapBuild bracket the work and share the start time, ray count and thread priority through
// file-level variables.
const char* const kSection = "BuildMap";
const uint32_t kBuildLoadFlags = 0x20004;
// Decals meet their support within this distance per corner.
const float kDecalTolerance = 2.0f;
// Wider than kDecalTolerance, so the box test keeps meshes whose triangles could match. A decal
// spanning x 100 to 120 is tried against meshes touching 92 to 128.
const float kDecalBoxMargin = 8.0f;

// Shared by the console variable and MapBuildRequest, which hands out a reference, so code
// elsewhere can change it directly.
int g_request = 0;
cIGvar RebuildWorldMeshGvar("RebuildWorldMesh", &g_request, 0, "Rebuild mpc file (0=no/1=dlg/2=full)");

// Stays -1 until BuildMapFromScript stores the camera's sector.
int g_oneSector = -1;
int g_savedPriority = 0;
// Records which way BeginMapBuild took, lowering this thread's priority or starting the hook's
// workers, so that EndMapBuild undoes the same one.
bool g_loweredHere = false;
std::chrono::steady_clock::time_point g_buildStart;
uint32_t g_raysAtStart = 0;

uint32_t MapBuildRays() {
    const MapBuildHooks& h = GetMapBuildHooks();
    return h.rayCounter ? h.rayCounter() : 0;
}

// A plain, case-sensitive search anywhere in the name; a null name has no tag. Tagged meshes are
// kept out of the merging in CollectShadowGroup.
bool HasLayerTag(const char* name) {
    return name && (std::strstr(name, "(+lod)") || std::strstr(name, "(+layer)"));
}

int IndexOf(const MapBuildMaterials& list, const CMaterial* m) {
    if (!m)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == m)
            return int(i);
    return -1;
}

} // namespace

sMapBuildSettings& GetMapBuildSettings() {
    static sMapBuildSettings s;
    return s;
}

int& MapBuildRequest() {
    return g_request;
}

MapBuildHooks& GetMapBuildHooks() {
    static MapBuildHooks h;
    return h;
}

int MapBuildOneSector() {
    return g_oneSector;
}

// Settings ----------------------------------------------------------------------

namespace {

// The current values serve as defaults, so a key missing from the file leaves its setting alone.
// The switches are folded to 0 or 1, which lets WriteMapBuildSettings compare them directly.
void ReadInto(CIniFile& ini, sMapBuildSettings* s) {
    s->occlusion = ini.GetBool(kSection, "occlusion", s->occlusion != 0) ? 1 : 0;
    s->vegetation = ini.GetBool(kSection, "vegetation", s->vegetation != 0) ? 1 : 0;
    s->shadowMesh = ini.GetBool(kSection, "shadowmesh", s->shadowMesh != 0) ? 1 : 0;
    s->multitexture = ini.GetBool(kSection, "multitexture", s->multitexture != 0) ? 1 : 0;
    s->vcolorIlum = ini.GetBool(kSection, "vcolorilum", s->vcolorIlum != 0) ? 1 : 0;
    s->numRays = ini.GetBool(kSection, "numrays", s->numRays != 0) ? 1 : 0;
    s->distRays = ini.GetFloat(kSection, "distrays", s->distRays);
    s->resolution = ini.GetFloat(kSection, "resolution", s->resolution);
}

} // namespace

// Starts from defaults on each call, so nothing carries over from the previous level. With no
// request the file is not even read.
void PrepareMapBuildSettings(const char* levelPath) {
    sMapBuildSettings& s = GetMapBuildSettings();
    s = sMapBuildSettings();
    if (levelPath && *levelPath)
        ExpandFileNameTemplate(s.path, levelPath, "&U&DBuildMap.ini", int(sizeof(s.path)));
    if (g_request == 0)
        return;
    ReadMapBuildSettings();
    // A full build asks nothing and forces the switches, while the ray distance and resolution
    // keep the values read from the file.
    if (g_request == 2) {
        s.occlusion = s.vegetation = s.shadowMesh = s.multitexture = s.vcolorIlum = 1;
        s.numRays = 0;
    } else if (ShowMapBuildOptions() == IDOK) {
        WriteMapBuildSettings();
    } else {
        // Cancelled: no build, and the settings as they were before the file.
        g_request = 0;
        char path[sizeof(s.path)];
        // Resetting the structure also resets the path, so the path is carried across.
        std::memcpy(path, s.path, sizeof(path));
        s = sMapBuildSettings();
        std::memcpy(s.path, path, sizeof(path));
    }
}

// Returns -1 and leaves the settings as they are when there is no path, no file or the file does
// not load.
int ReadMapBuildSettings() {
    sMapBuildSettings& s = GetMapBuildSettings();
    if (!s.path[0] || !DataFileExists(s.path))
        return -1;
    CIniFile ini;
    if (ini.Load(s.path, nullptr, true) != 0)
        return -1;
    ReadInto(ini, &s);
    return 0;
}

int WriteMapBuildSettings() {
    const sMapBuildSettings& s = GetMapBuildSettings();
    if (!s.path[0])
        return -1;
    CIniFile ini;
    sMapBuildSettings stored;
    const bool exists = DataFileExists(s.path) && ini.Load(s.path, nullptr, true) == 0;
    if (exists)
        ReadInto(ini, &stored);
    // The float tolerances are half a unit of the first and second decimal, in line with the 1 and
    // 2 passed to SetFloat below. A ray distance of 250.04 against a stored 250.0 differs by less
    // than 0.05, so the file is not rewritten.
    const bool same = exists && stored.occlusion == s.occlusion && stored.vegetation == s.vegetation &&
                      stored.shadowMesh == s.shadowMesh && stored.multitexture == s.multitexture &&
                      stored.vcolorIlum == s.vcolorIlum && stored.numRays == s.numRays &&
                      std::fabs(stored.distRays - s.distRays) < 0.05f &&
                      std::fabs(stored.resolution - s.resolution) < 0.005f;
    if (same)
        return 0;
    ini.SetInt(kSection, "occlusion", s.occlusion);
    ini.SetInt(kSection, "vegetation", s.vegetation);
    ini.SetInt(kSection, "shadowmesh", s.shadowMesh);
    ini.SetInt(kSection, "multitexture", s.multitexture);
    ini.SetInt(kSection, "vcolorilum", s.vcolorIlum);
    ini.SetInt(kSection, "numrays", s.numRays);
    ini.SetFloat(kSection, "distrays", s.distRays, 1);
    ini.SetFloat(kSection, "resolution", s.resolution, 2);
    return ini.Save(s.path, nullptr, false, true);
}

// Cache -------------------------------------------------------------------------

bool SceneFileCrc(const char* path, uint32_t* crc) {
    void* buffer = nullptr;
    uint32_t size = 0;
    // On failure the caller's crc is left unchanged, and a null buffer counts as failure too.
    if (!path || !LoadFileToMemory(path, &buffer, &size, 0) || !buffer) {
        DebugPrintf("WARNING : BuildMap: cannot read '%s' for its CRC\n", path ? path : "");
        return false;
    }
    // This call yields zlib's starting value, which the next call carries over the whole file.
    uLong value = crc32(0L, Z_NULL, 0);
    value = crc32(value, static_cast<const Bytef*>(buffer), uInt(size));
    MemFree(buffer);
    *crc = uint32_t(value);
    return true;
}

// The caller sets params->sceneCrc beforehand, since it is compared here. The other fields of
// params change just on success.
bool ReadBuildCache(CMapPartList* list, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                    const char* levelPath, sMapBuildParams* params) {
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, levelPath, "&U&DBuildMap.mpc");
    if (!DataFileExists(path))
        return false;
    cChunkStream s;
    // Only the compressed form is read: a plain "MPC" file does not open here.
    if (s.Open(path, "rz") != 0) {
        DebugPrintf("WARNING : BuildMap: '%s' is not a compressed cache\n", path);
        return false;
    }
    s.ReadChunkHeader("MPC");
    s.ReadInt(); // format
    const uint32_t crc = uint32_t(s.ReadInt());
    const uint32_t flags = uint32_t(s.ReadInt());
    const int32_t names = s.ReadInt();
    // One status check covers the header and the four integers; none of them is used before it.
    if (s.GetStatus() != 0) {
        DebugPrintf("WARNING : BuildMap: '%s' is damaged\n", path);
        return false;
    }
    // A cache of another scene is an ordinary case after the level changes, so it is logged
    // without a warning and reported as no cache.
    if (crc != params->sceneCrc) {
        DebugPrintf("BuildMap: '%s' was made for another scene (crc %08X, scene %08X)\n", path, crc, params->sceneCrc);
        return false;
    }
    // The count is checked before it bounds the loop that fills the fixed array below.
    if (names < 0 || names > kMapBuildGroupNames) {
        DebugPrintf("WARNING : BuildMap: '%s' has %d group names\n", path, names);
        return false;
    }
    // Names are held here until the mesh list has been read as well, so a damaged list does not
    // leave params half replaced.
    CName read[kMapBuildGroupNames];
    for (int i = 0; i < names; ++i) {
        char text[256];
        bool wasNull = false;
        if (s.ReadStringOrNull(text, sizeof(text), &wasNull) != 0) {
            DebugPrintf("WARNING : BuildMap: '%s' is damaged\n", path);
            return false;
        }
        read[i] = wasNull ? nullptr : text;
    }
    if (list->ReadSceneMaterialList(&s, materials, lightmaps, levelPath) != 0) {
        DebugPrintf("WARNING : BuildMap: the mesh list of '%s' is damaged\n", path);
        return false;
    }
    params->flags = flags;
    params->groupCount = names;
    // Slots past the stored count are cleared, so names from an earlier build do not linger.
    for (int i = 0; i < kMapBuildGroupNames; ++i)
        params->groupNames[i] = i < names ? read[i] : CName();
    return true;
}

int WriteBuildCache(const CMapPartList& list, const MapBuildMaterials& materials, const MapBuildMaterials& lightmaps,
                    const char* levelPath, const sMapBuildParams& params) {
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, levelPath, "&U&DBuildMap.mpc");
    // Keeps the count within what ReadBuildCache accepts: -3 is written as 0, and a count above
    // the limit as the limit.
    const int names = std::min<int>(std::max<int>(params.groupCount, 0), kMapBuildGroupNames);
    // The order of these writes has to match ReadBuildCache: format, CRC, flags, name count,
    // names, mesh list. The reader skips the format number, so changing it alone does not turn old
    // caches away.
    return WriteChunkFileAtomically(path, "wz", [&](cChunkStream& s) {
        s.BeginUnsizedChunk("MPC");
        s.WriteInt(1);
        s.WriteInt(int32_t(params.sceneCrc));
        s.WriteInt(int32_t(params.flags));
        s.WriteInt(names);
        for (int i = 0; i < names; ++i)
            s.WriteString(params.groupNames[i].c_str());
        list.WriteSceneMaterialList(&s, materials, lightmaps);
        s.EndChunk("MPC");
    });
}

// Collection --------------------------------------------------------------------

int ShadowSlice(float mid, float nearest, float farthest) {
    const float range = farthest - nearest;
    // Written as a negated comparison so that a NaN range, like a zero or negative one, ends in
    // slice 0 before the division.
    if (!(range > 0.0f))
        return 0;
    // If there were 4 slices, a range of 100 to 500 and a middle of 250 would give 150 / 400 * 4 =
    // 1.5, so slice 1.
    const float f = std::floor((mid - nearest) / range * float(kShadowSlices));
    if (!(f > 0.0f))
        return 0;
    // A middle at the far end gives exactly kShadowSlices and is folded into the last slice. The
    // comparison is made in float, so a huge value is not converted to int.
    return f >= float(kShadowSlices - 1) ? kShadowSlices - 1 : int(f);
}

// Moves a decal triangle's corners exactly onto the first coinciding triangle in the list that can
// support it. False means that nothing was moved.
bool SnapDecalTriangle(CMallaTri* mesh, int triangle, const CMapPartList& list) {
    if (!mesh || triangle < 0 || triangle >= mesh->triangleCount)
        return false;
    BBox3D box = mesh->GetTriangleBounds(triangle);
    const V3D margin(kDecalBoxMargin, kDecalBoxMargin, kDecalBoxMargin);
    box.min = box.min - margin;
    box.max = box.max + margin;
    const TriangleRecord& tri = mesh->GetTriangle(triangle);
    // Copied by value, so the search compares against fixed corners.
    const V3D corners[3] = {mesh->positions[tri.vertices[0]], mesh->positions[tri.vertices[1]],
                            mesh->positions[tri.vertices[2]]};
    for (const sMapPart* e : list) {
        CMallaTri* other = e->mesh;
        if (!other || other->triangleCount <= 0)
            continue;
        BBox3D b;
        // Recomputed because earlier snaps may have moved positions in this mesh. It also
        // refreshes the bounds stored in it.
        other->GetBounds(&b, true);
        if (b.min.x > box.max.x || b.max.x < box.min.x || b.min.y > box.max.y || b.max.y < box.min.y ||
            b.min.z > box.max.z || b.max.z < box.min.z)
            continue;
        for (int t = 0; t < other->triangleCount; ++t) {
            // Set anew for each search, because a hit overwrites it with the measured distance.
            float tolerance = kDecalTolerance;
            // The result goes back into the loop variable, so the next round resumes just behind a
            // match that was rejected.
            t = other->FindCoincidentTriangle(t, corners, &tolerance);
            if (t < 0)
                break;
            // The list may contain the decal's own mesh, where the triangle would match itself.
            if (other == mesh && t == triangle)
                continue;
            const TriangleRecord& found = other->GetTriangle(t);
            const CMaterial* m = found.material;
            // Transparent surfaces are no support to rest on, while a triangle without a material
            // is accepted.
            if (m && (m->IsTransparent() || (m->flags & 0x20)))
                continue;
            // Positions are written through the vertex indices, so other corners of the decal mesh
            // that share them move too. Normals and UVs stay.
            for (int k = 0; k < 3; ++k)
                mesh->positions[tri.vertices[k]] = other->positions[found.vertices[k]];
            return true;
        }
    }
    return false;
}

namespace {

// A lit part of one mesh awaiting its slice. The cut owns its mesh until it is merged or handed to
// a part, and a null mesh marks a cut already used up; source is the index of the original part in
// the list.
struct sShadowCut {
    CMallaTri* mesh;
    float mid;
    int source;
};

bool QualifiesForShadowMesh(const CLuz* light) {
    // The third flag byte and the shadow-enable byte of the light each have bit 0.
    return light->kind == CLuz::KIND_SPOT && light->HasShadow() && (light->handleByte & 1) && (light->spareByte4 & 1);
}

// Cuts the lit triangles out of the listed parts for one light and appends them to aside as shadow
// parts numbered with group. The list itself is just read, so the source indices stay valid
// throughout.
void CollectShadowGroup(CMapPartList* list, CLuz* light, int group, CMapPartList* aside) {
    std::vector<sShadowCut> cuts;
    float nearest = FLT_MAX, farthest = -FLT_MAX;
    const uint32_t skip = NODO_NO_CAST_SHADOWS | NODO_NO_RENDER | NODO_GRASS;
    for (int i = 0; i < list->Count(); ++i) {
        const sMapPart* e = (*list)[i];
        if (!e->mesh || (e->nodeFlags & skip))
            continue;
        float lo = 0.0f, hi = 0.0f;
        CMallaTri* cut = ComputeLitTriangles(e->mesh, light, &lo, &hi);
        if (!cut || cut->triangleCount <= 0) {
            // An empty cut is still an allocated mesh, so it is deleted; deleting null does
            // nothing.
            delete cut;
            continue;
        }
        // The middle of the cut's range decides its slice: a range of 100 to 300 gives 200. The
        // nearest and farthest values below span the cuts together.
        cuts.push_back({cut, lo + (hi - lo) * 0.5f, i});
        nearest = std::min(nearest, lo);
        farthest = std::max(farthest, hi);
    }
    // Plain meshes of one sector and kind merge into the first such cut.
    for (size_t i = 0; i < cuts.size(); ++i) {
        const sMapPart& a = *(*list)[cuts[i].source];
        if (!cuts[i].mesh || HasLayerTag(a.name.c_str()))
            continue;
        for (size_t j = i + 1; j < cuts.size(); ++j) {
            const sMapPart& b = *(*list)[cuts[j].source];
            if (!cuts[j].mesh || HasLayerTag(b.name.c_str()) || a.sector != b.sector || a.passBits != b.passBits ||
                a.nodeFlags != b.nodeFlags)
                continue;
            // The merged cut keeps the middle of the first one, so the joined meshes are sliced by
            // that value.
            cuts[i].mesh->Merge(cuts[j].mesh);
            delete cuts[j].mesh;
            cuts[j].mesh = nullptr;
        }
    }
    // Slices form the outer loop, so parts are appended from near to far, and in list order within
    // a slice.
    for (int slice = 0; slice < kShadowSlices; ++slice) {
        for (sShadowCut& c : cuts) {
            if (!c.mesh || ShadowSlice(c.mid, nearest, farthest) != slice)
                continue;
            const sMapPart& src = *(*list)[c.source];
            sMapPart* e = new sMapPart();
            e->passBits = RENDERPASS_SHADOWS_OPT;
            e->nodeFlags = src.nodeFlags;
            e->sector = src.sector;
            e->reserved = src.reserved;
            e->lightmap1 = src.lightmap1;
            e->lightmap2 = src.lightmap2;
            e->mesh = c.mesh;
            e->name = src.name;
            e->lightNumber = group;
            // The part now holds the mesh; clearing the pointer also makes later slices skip this
            // cut.
            c.mesh = nullptr;
            aside->Append(e);
        }
    }
}

// A split moves triangles onto materials it made and put in the global list;
// without them in the build's list the cache writes their triangles as having
// no material and the pieces built from them draw with no shader. The global
// list's reference is the one the build's list drops.
void KeepSplitMaterials(const CMallaTri* mesh, MapBuildMaterials* materials) {
    if (!mesh)
        return;
    const CMaterial* last = nullptr;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        CMaterial* m = mesh->triangles[t].material;
        // Neighbouring triangles often share a material, so a repeat of the last one skips the
        // search through the list.
        if (!m || m == last)
            continue;
        last = m;
        if (IndexOf(*materials, m) < 0)
            materials->push_back(m);
    }
}

void LightCorners(sMapPart* e) {
    CMallaTri* mesh = e->mesh;
    if (!mesh->GetChannel(0))
        mesh->CreateChannel(0);
    const CornerChannel* channel = mesh->GetChannel(0);
    // A mesh without triangles gets a channel with null entries, so there is nothing to light.
    if (!channel || !channel->entries)
        return;
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; };
    for (int t = 0; t < mesh->triangleCount; ++t)
        for (int k = 0; k < 3; ++k) {
            // Light is scaled to a quarter and then clamped to 0 to 1: a sample of 2 is stored as
            // 0.5, and a sample of 6 gives 1.5 and is stored as 1.
            const V3D c = SampleLightAtPoint(mesh->positions[mesh->triangles[t].vertices[k]]) * 0.25f;
            channel->entries[t][k] = V3D(clamp(c.x), clamp(c.y), clamp(c.z));
        }
}

} // namespace

bool BuildMapMeshes(CMapPartList* list, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                    const char* levelPath, sMapBuildParams* params) {
    list->Clear();
    // Both material lists are dropped before the new level is loaded, so a failed load leaves them
    // and the part list without the previous build's contents.
    DropMaterials(materials);
    DropMaterials(lightmaps);
    list->Reserve(kMapPartsReserve);
    // 1
    CModelo* model = CreateModel(levelPath, kBuildLoadFlags, nullptr);
    if (!model || !model->scene) {
        DebugPrintf("ERROR : BuildMap: cannot load '%s'\n", levelPath ? levelPath : "");
        // A model can exist without a scene, and then it still has to be released.
        if (model)
            ReleaseModel(&model, false);
        return false;
    }
    CEscena* scene = model->scene;
    // The node matrices have to be current before meshes are moved to world space in step 5.
    scene->UpdateAllTransforms();
    // 2: the grass map finds its materials by their presets, which only
    // materials with their shader data have; the level is not prepared yet.
    for (int i = 0; i < scene->materialCount; ++i)
        if (CMaterial* m = scene->materials[i]; m && m->shaderType == SHADER_TYPE_GRASS && !m->shaderData)
            CreateShaderData(m);
    // Set just around the grass loading and cleared afterwards, so it does not outlast the scene
    // released in step 14.
    SetGrassMaterialScene(scene);
    LoadLevelGrass(levelPath);
    SetGrassMaterialScene(nullptr);
    // 3
    for (int i = 0; i < scene->materialCount; ++i)
        if (CMaterial* m = scene->materials[i]) {
            // The build's list holds its own reference, because the scene releases its materials
            // in step 14.
            ++m->refCount;
            materials->push_back(m);
        }
    // 4
    for (CModelo* m = FirstManagedModel(); m; m = NextManagedModel(m))
        if (m->scene) {
            m->CapturePose(&m->pose);
            m->scene->UpdateTransforms(&m->pose);
        }
    // 5
    for (CNodo3D* n = scene->first; n; n = n->next) {
        if (n->GetObjectType() != OBJ3D_MALLATRI || (n->flags & NODO_NO_RENDER))
            continue;
        sMapPart* e = new sMapPart();
        // A copy, because the original belongs to the level model released at the end and is still
        // in the node's own space.
        e->mesh = new CMallaTri(static_cast<CMallaTri*>(n->object));
        e->mesh->Transform(n->world);
        // The copy starts without valid bounds and has just been moved, so they are computed here.
        e->mesh->ComputeBounds(nullptr, true);
        e->passBits = n->passMask;
        e->nodeFlags = n->flags;
        e->sector = FindSectorOfNode(n);
        e->name = n->GetName();
        list->Append(e);
    }
    const sMapBuildSettings& settings = GetMapBuildSettings();
    params->flags = 0;
    // 6: one mesh per sector plus one for the grass map's tufts.
    CMapPartList vegetation;
    vegetation.Reserve(kMapPartsGrassReserve);
    if (settings.vegetation) {
        params->flags |= MAPBUILD_VEGETATION;
        std::vector<CMallaTri*> grass(size_t(std::max(GetSectorCount(), 0)) + 1);
        for (CMallaTri*& m : grass) {
            m = new CMallaTri();
            m->CreateChannel(0);
            m->CreateChannel(1);
        }
        AddGrassToMeshes(grass.data(), int(grass.size()));
        int bladeTriangles = 0;
        for (CMallaTri* m : grass)
            bladeTriangles += m->triangleCount;
        if (bladeTriangles > 0)
            DebugPrintf("BuildMap: grass map grew %d blade triangles\n", bladeTriangles);
        for (size_t i = 0; i < grass.size(); ++i) {
            if (grass[i]->triangleCount <= 0) {
                delete grass[i];
                continue;
            }
            sMapPart* e = new sMapPart();
            e->mesh = grass[i];
            e->passBits = RENDERPASS_VEGETATION;
            // Slot 0 belongs to no sector and becomes -1; slot i belongs to sector i - 1. With 3
            // sectors there are 4 slots, and slot 3 is sector 2.
            e->sector = int32_t(i) - 1;
            e->name = "Grass";
            vegetation.Append(e);
        }
    }
    // 7: the grass map replaces the scene's own grass.
    for (sMapPart* e : *list)
        if (e->nodeFlags & NODO_GRASS) {
            // Just the mesh is dropped here. Removing entries while looping over the list would
            // upset the loop, so that follows in one step.
            delete e->mesh;
            e->mesh = nullptr;
        }
    list->RemoveEmptyParts();
    // 8
    CMapPartList shadows;
    shadows.Reserve(kMapPartsShadowReserve);
    int shadowGroups = 0;
    if (settings.shadowMesh) {
        params->flags |= MAPBUILD_SHADOWS;
        // The level scene's own lights first (the level model is not in the
        // model list), then those of the listed models.
        std::vector<CEscena*> lit = {scene};
        for (CModelo* m = FirstManagedModel(); m; m = NextManagedModel(m))
            if (m->scene && std::find(lit.begin(), lit.end(), m->scene) == lit.end())
                lit.push_back(m->scene);
        for (CEscena* litScene : lit) {
            for (CNodo3D* n = litScene->NextNodeOfType(nullptr, OBJ3D_LUZ); n;
                 n = litScene->NextNodeOfType(n, OBJ3D_LUZ)) {
                CLuz* light = static_cast<CLuz*>(n->object);
                if (!QualifiesForShadowMesh(light))
                    continue;
                // Group 0 is not given to a light, so one name slot fewer is available: with 8
                // slots, lights get groups 1 to 7.
                if (shadowGroups + 1 >= kMapBuildGroupNames) {
                    DebugPrintf("WARNING : BuildMap: more than %d shadow lights, '%s' left out\n",
                                kMapBuildGroupNames - 1, n->GetName() ? n->GetName() : "");
                    continue;
                }
                const int group = ++shadowGroups;
                params->groupNames[group] = n->GetName();
                // Runs before the material split of step 9, so the cuts come from unsplit meshes,
                // and their parts wait in shadows so that later lights do not cut them again.
                CollectShadowGroup(list, light, group, &shadows);
            }
        }
    }
    // 9
    if (settings.multitexture) {
        params->flags |= MAPBUILD_MULTITEXTURE;
        for (sMapPart* e : *list)
            if (SplitMultitextureMesh(e) || SplitTerrainMesh(e))
                KeepSplitMaterials(e->mesh, materials);
    }
    // 10
    if (settings.vcolorIlum) {
        params->flags |= MAPBUILD_VCOLOR_ILUM;
        for (sMapPart* e : *list)
            if (e->mesh && (e->nodeFlags & NODO_VCOLOR_ILUM))
                LightCorners(e);
    }
    // 11
    for (CMapPartList* aside : {&vegetation, &shadows})
        for (sMapPart* e : *aside)
            list->AppendCopy(e, true);
    // 12
    if (settings.occlusion) {
        params->flags |= MAPBUILD_OCCLUSION;
        if (GetMapBuildHooks().ambientOcclusion)
            GetMapBuildHooks().ambientOcclusion(list);
        else
            DebugPrintf("WARNING : BuildMap: no ambient-occlusion pass in this program, occlusion skipped\n");
    }
    // 13
    for (sMapPart* e : *list) {
        // Decals come last, so they snap to the meshes as the stages above left them.
        if (!(e->passBits & RENDERPASS_DECAL) || !e->mesh)
            continue;
        for (int t = 0; t < e->mesh->triangleCount; ++t) {
            const CMaterial* m = e->mesh->GetTriangle(t).material;
            if (m && (m->IsTransparent() || (m->flags & 0x1000) || (m->flags & 0x80)))
                SnapDecalTriangle(e->mesh, t, *list);
        }
    }
    // 14
    scene->ReleaseMaterials(false);
    ReleaseModel(&model, false);
    // Counts the unused group 0 as well, so the highest group number stays below it.
    params->groupCount = shadowGroups + 1;
    return true;
}

// Requested builds ----------------------------------------------------------------

void BeginMapBuild() {
    // A fixed seed restarts the random sequence, so repeated builds draw the same numbers.
    SRand(30757);
    g_buildStart = std::chrono::steady_clock::now();
    g_raysAtStart = MapBuildRays();
    SetMainThreadAffinity(false);
    const MapBuildHooks& h = GetMapBuildHooks();
    if (h.beginWorkers) {
        h.beginWorkers();
        g_loweredHere = false;
    } else {
        // Without worker hooks this thread does the work, so its own priority is lowered and the
        // old one kept for EndMapBuild.
        g_savedPriority = LowerCurrentThreadPriority();
        g_loweredHere = true;
    }
    for (int i = 0; i < ActiveModelCount(); ++i) {
        CModelo* m = ActiveModel(i);
        if (!m || !m->scene)
            continue;
        m->CapturePose(&m->pose);
        m->scene->UpdateTransforms(&m->pose);
        // Lights are updated after their scene's transforms, so they see the nodes in their
        // current places.
        for (CNodo3D* n = m->scene->NextNodeOfType(nullptr, OBJ3D_LUZ); n; n = m->scene->NextNodeOfType(n, OBJ3D_LUZ))
            static_cast<CLuz*>(n->object)->Update(nullptr);
    }
}

// Returns false when the user chose to exit, and true when the program goes on. A full build,
// request 2, goes on without asking.
bool EndMapBuild() {
    const long seconds =
        long(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - g_buildStart).count());
    char cache[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(cache, GetMapBuildSettings().path, "&U&D&N.mpc");
    char text[1024];
    // 3725 seconds print as 1h 02m 05s. The ray count is an unsigned difference, so it stays right
    // if the counter wraps once during the build.
    std::snprintf(text, sizeof(text), "Map compilation finished in %ldh %02ldm %02lds \n\npath: %s \n\nrays: %u \n",
                  seconds / 3600, (seconds / 60) % 60, seconds % 60, cache,
                  unsigned(MapBuildRays() - g_raysAtStart));
    DebugPrintf("%s", text);
    SetMainThreadAffinity(true);
    const MapBuildHooks& h = GetMapBuildHooks();
    if (!g_loweredHere && h.endWorkers)
        h.endWorkers();
    else if (g_loweredHere && !RestoreCurrentThreadPriority(g_savedPriority))
        DebugPrintf("BuildMap: the main thread's priority could not be restored\n");
    g_loweredHere = false;
    if (g_request == 2)
        return true;
    // The limit is the room left after the text and its terminator, so the question is cut short
    // if the buffer is nearly full.
    std::strncat(text, "\nExit now?", sizeof(text) - std::strlen(text) - 1);
    if (MessageBox(text, "Message", MB_YESNO | MB_TASKMODAL) != IDYES)
        return true;
    // Through the normal quit path, so the configuration is saved.
    if (h.quit)
        h.quit(-1);
    return false;
}

// Lists the active lights in the log, then reloads the world meshes with a build request for the
// camera's sector.
void BuildMapFromScript() {
    const LightPassSelection& sel = GetLightPassSelection();
    const int count = GetActiveLightCount();
    DebugPrintf("**** %d\n", count);
    DebugPrintf("**** sh ss os as da dv\n");
    for (int i = 0; i < count; ++i) {
        // An R_OneLight of -1 means no restriction; otherwise just that light is listed.
        // R_SkipLight leaves one out in both cases.
        if ((sel.R_OneLight != -1 && sel.R_OneLight != i) || sel.R_SkipLight == i)
            continue;
        const CLuz* l = GetActiveLight(i);
        if (!l)
            continue;
        DebugPrintf(" %d  %-5s  %d  %d  %d  %.2f  %.2f  %d  [%s]  [%s]\n", i, l->KindName(), l->castsShadow,
                    l->handleByte, l->spareByte4, double(l->attStart), double(l->dotAtt), l->sector,
                    l->label.c_str() ? l->label.c_str() : "", l->node && l->node->GetName() ? l->node->GetName() : "");
    }
    g_oneSector = GetCameraSector();
    DebugPrintf("**** %d\n", count);
    DebugPrintf("lmap_one_sector: %d\n", g_oneSector);
    // Set before the reload below; a request of 2 already made is kept.
    if (g_request == 0)
        g_request = 1;
    FreeWorldMeshes();
    LoadWorldMeshes();
    GetGlobalMaterialList().PrepareAll();
}
