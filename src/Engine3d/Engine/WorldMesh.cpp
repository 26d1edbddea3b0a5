// World meshes: the set's construction, its ".msh" file (versions 102 to
// 106, with the scene's CRC after the groups), the build from the map
// build's list, layers, keys, the per-frame pre-test, group drawing, holders and debug views.
#include "Engine3d/Engine/WorldMesh.h"
#include "Engine3d/Engine/Grass.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/MallaD3D/MallaD3D.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MapBuildFiles.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/SectorPos.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/MaterialShader.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Render/MeshQueue.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Owns the level's static geometry as groups of single mesh pieces and draws it pass by pass.
// Construct loads or builds the pieces, then makes layers, packs keys and restores device objects,
// in that order. With WorldMeshesVis on, the pre-test must run before drawing in each frame,
// because it fills the lists that RenderGroup and GetGroupPassMask read. Sector numbers start at
// -1 for "no sector", so layer tables and keys use the sector plus one. The free functions act on
// the set in the selected holder.
sWorldMeshVars& V = GetWorldMeshVars();
cIGvar ShowWorldMeshesGvar("ShowWorldMeshes", &V.ShowWorldMeshes, 0, "Show world sectors debug info (0/1/2)");
cIGvar ShowWorldLayersGvar("ShowWorldLayers", &V.ShowWorldLayers, 0, "Show world layers debug info (0/1/2)");
cIGvar WorldMeshesVisGvar("WorldMeshesVis", &V.WorldMeshesVis, 0, "Pretest world meshes visibility (0/1)");
cIGvar WorldUseLayersGvar("WorldUseLayers", &V.WorldUseLayers, 0, "Use world meshes layers (0/1)");
cIGvar WorldSortMeshesGvar("WorldSortMeshes", &V.WorldSortMeshes, 0, "Sort world meshes (0/1)");
cIGvar WorldUseShadowOptGvar("WorldUseShadowOpt", &V.WorldUseShadowOpt, 0, "Use World shadow opt (0/1)");
cIGvar WorldMeshesExtensGvar("WorldMeshesExtens", &V.WorldMeshesExtens, 0,
                             "Use World meshes extens for visibility (0/1)");

// Later versions add fields that ReadMeshStream reads by version: 103 the extra materials, 104 a
// reserved word, 105 named groups and 106 the build flags.
const int kMinMeshFileVersion = 102;
// Stored in place of a sector name when a mesh has none; the reader turns it back into sector -1.
const char* const kNoPortals = "_noportals_";
// BuildLayers puts this name at layer 0 and the next one at layer 1 of each table, and other code
// relies on those two positions.
const char* const kElementsLayer = "_Elements_";
const char* const kMapLayer = "_MapLayer0_";
// Tags the scene CRC written after the groups; readers of the groups stop before it.
const char kSourceTag[] = "SRC";
// More materials than this in one file is damage.
const int32_t kMaxFileMaterials = 65536;

CWorldMeshSet* g_holderA = nullptr;
CWorldMeshSet* g_holderB = nullptr;
// Points at a holder slot and not at a set, so a set replaced in that slot is seen at once. It is
// null until a load or a selection.
CWorldMeshSet** g_current = nullptr;

// A key packs the sector plus one in byte 0, the layer in byte 1 and the visible mark in byte 2.
// For example 0x010203 is sector 2, layer 2, visible; a low byte of 0 gives sector -1.
int KeySector(uint32_t key) {
    return int(key & 0xFF) - 1;
}
int KeyLayer(uint32_t key) {
    return int((key >> 8) & 0xFF);
}
bool KeyVisible(uint32_t key) {
    return ((key >> 16) & 0xFF) != 0;
}

// The layer name of a tagged mesh: its name without the bracketed parts and
// without trailing blanks.
void LayerNameOf(const char* name, char* out, size_t size) {
    // "Roof (+lod)" becomes "Roof". A closing bracket without an opening one is kept as text,
    // while an opening one that never closes drops the rest. The loop stops one character early to
    // leave room for the ending zero.
    size_t n = 0;
    int depth = 0;
    for (const char* p = name; *p && n + 1 < size; ++p) {
        if (*p == '(')
            ++depth;
        else if (*p == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            out[n++] = *p;
    }
    // Removing the bracketed tag usually leaves the blank before it, which would otherwise make a
    // different layer name.
    while (n > 0 && (out[n - 1] == ' ' || out[n - 1] == '\t'))
        --n;
    out[n] = 0;
}

V3D BoxCentre(const BBox3D& b) {
    return (b.min + b.max) * 0.5f;
}

// The radius of the sphere around the box, used with BoxCentre for view and distance tests.
float HalfDiagonal(const BBox3D& b) {
    return (b.max - b.min).Length() * 0.5f;
}

// Numbers out of range and empty names both give null, so callers have a single case to test.
const char* SectorNameOf(int sector) {
    const char* n = sector >= 0 && sector < GetSectorCount() ? GetSectorName(sector) : nullptr;
    return n && *n ? n : nullptr;
}

// Layer 0 of a sector, as the cached sector records ask.
bool SectorLayerEnabled(int sector, int layer) {
    // LoadWorldMeshes hands this function to the sector code. Without a set, each sector counts as
    // enabled.
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    return !set || set->IsLayerVisible(sector + 1, layer);
}

} // namespace

sWorldMeshVars& GetWorldMeshVars() {
    // The static is made on the first call, so V and the console variables above, which bind
    // during static initialisation, refer to a live object.
    static sWorldMeshVars v;
    return v;
}

// Each record owns exactly one piece, because the reader and the builder both cut the chain links.
CWorldMesh::~CWorldMesh() {
    delete mesh;
}

CWorldMeshSet::~CWorldMeshSet() {
    // Device objects are released while the meshes still exist; Clear then deletes the meshes.
    InvalidateDeviceObjects();
    GrassRelease();
    Clear();
}

// Empties the set but keeps its name, so Build can still find the scene after a failed or outdated
// mesh file has been cleared.
void CWorldMeshSet::Clear() {
    // A pass that queued these pieces and never flushed must not draw them freed.
    DropMeshQueue();
    // This list holds plain pointers to the meshes deleted below.
    lastDrawn.clear();
    DropMaterials(&materials);
    DropMaterials(&extras);
    tables.clear();
    for (CWorldMeshGroup& g : groups)
        for (CWorldMesh* m : g.meshes)
            delete m;
    groups.clear();
    buildFlags = 0;
    sceneCrc = 0;
}

int CWorldMeshSet::MeshCount() const {
    int n = 0;
    for (const CWorldMeshGroup& g : groups)
        n += int(g.meshes.size());
    return n;
}

// Construction ------------------------------------------------------------------

void CWorldMeshSet::Construct(const char* levelPath) {
    name = levelPath;
    buildFlags = 0;
    PrepareMapBuildSettings(levelPath);
    LoadLevelGrass(levelPath);
    // This is a reference to the shared request, so setting it to 0 further down also stops the
    // next level from being built again.
    int& request = MapBuildRequest();
    bool built = true;
    // A request builds without looking at the mesh file. Otherwise any failure to read that file
    // leads to a build, which may still use the build cache. The mesh file is written only after a
    // build that succeeded.
    if (request) {
        BeginMapBuild();
        if (Build(true))
            WriteMeshFile();
        EndMapBuild();
    } else if (ReadMeshFile() != 0) {
        if (Build(false))
            WriteMeshFile();
    } else {
        built = false;
    }
    DebugPrintf("World meshes: %d in %d groups, %s\n", MeshCount(), int(groups.size()),
                built ? "built" : "read from the mesh file");
    for (CMaterial* m : materials)
        m->Prepare();
    request = 0;
    // Layers come before keys, because BuildLayers sets each mesh's layer and may move its sector
    // to -1, and AssignKeys packs both.
    BuildLayers();
    AssignKeys();
    RestoreDeviceObjects();
}

// Mesh file -----------------------------------------------------------------------

int CWorldMeshSet::ReadMeshFile() {
    const char* scene = name.c_str();
    if (!scene || !*scene)
        return -1;
    char path[PATH_TEXT_SIZE], cache[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, scene, "&U&D&N.msh");
    ExpandFileNameTemplate(cache, scene, "&U&DBuildMap.mpc");
    if (!DataFileExists(path))
        return -1;
    // The mesh file has to be at least as new as both the scene and the build cache.
    if (CompareFileTimes(path, scene, 0) < 0 || CompareFileTimes(path, cache, 0) < 0) {
        DebugPrintf("World meshes: '%s' is older than its sources\n", path);
        return -1;
    }
    cChunkStream s;
    if (s.Open(path, "rb") != 0)
        return -1;
    int result = ReadMeshStream(&s);
    // ReadMeshStream has already emptied the set when it fails, so only the stream is left to
    // close.
    if (result != 0) {
        s.Close();
        DebugPrintf("WARNING : World meshes: '%s' is damaged, building again\n", path);
        return result;
    }
    // File times alone miss a scene copied or restored with an older time:
    // the scene's CRC kept after the groups decides. A shipped set without
    // its scene is used as it stands.
    int32_t tag = 0, kept = 0;
    s.ReadIntTo(&tag);
    s.ReadIntTo(&kept);
    // A file that stops after its groups fails these two reads and counts as having no recorded
    // CRC. That leads to a new build only when the scene is there to compare with.
    const bool recorded = s.GetStatus() == 0 && uint32_t(tag) == ChunkTagWord(kSourceTag);
    s.Close();
    uint32_t crc = 0;
    if (DataFileExists(scene) && SceneFileCrc(scene, &crc)) {
        if (!recorded || uint32_t(kept) != crc) {
            DebugPrintf("World meshes: '%s' was built from another '%s', building again\n", path, scene);
            // The whole set was loaded by now, so it must be thrown away before the caller builds.
            Clear();
            return -1;
        }
        sceneCrc = crc;
    }
    return 0;
}

// Fills the set from the stream, or empties it and returns -1. Counts and indices are checked
// before they size a container or select an element.
int CWorldMeshSet::ReadMeshStream(cChunkStream* s) {
    Clear();
    // One exit for all damage: it marks the stream, frees what was loaded so far and returns -1.
    // Inside the material reader below, comparing that result with 0 turns it into false.
    auto fail = [&](const char* what, int value) {
        DebugPrintf("ERROR : MAP: %s %d\n", what, value);
        s->SetError();
        Clear();
        return -1;
    };
    s->ReadChunkHeader("MAP");
    const int32_t version = s->ReadInt();
    if (s->GetStatus() != 0 || version < kMinMeshFileVersion || version > kWorldMeshFileVersion)
        return fail("unknown version", version);
    // The flags wait in a local and reach the set only at the end, after the last status check.
    const uint32_t flags = version >= 106 ? uint32_t(s->ReadInt()) : 0u;
    auto readMaterials = [&](MapBuildMaterials* list) {
        const int32_t n = s->ReadInt();
        if (s->GetStatus() != 0 || n < 0 || n > kMaxFileMaterials)
            return fail("bad material count", n) == 0;
        for (int32_t i = 0; i < n; ++i) {
            CMaterial* m = new CMaterial();
            if (m->Read(s) != 0) {
                // This material is in no list yet, so nothing else would free it.
                delete m;
                return fail("bad material", i) == 0;
            }
            GetGlobalMaterialList().Add(m);
            list->push_back(m);
        }
        return true;
    };
    if (!readMaterials(&materials))
        return -1;
    if (version >= 103 && !readMaterials(&extras))
        return -1;
    // Files older than version 105 have no group count and hold one unnamed group.
    const int32_t groupCount = version >= 105 ? s->ReadInt() : 1;
    if (s->GetStatus() != 0 || groupCount < 1 || groupCount > kWorldMeshGroups)
        return fail("bad group count", groupCount);
    int32_t materialCount = int32_t(materials.size());
    // The context points at these locals and at the vector's storage, so the material list must
    // not grow while meshes are loading.
    CMaterial** array = materials.data();
    sChunkContext context = {&materialCount, &array, nullptr};
    int total = 0;
    groups.resize(size_t(groupCount));
    for (int g = 0; g < groupCount; ++g) {
        CWorldMeshGroup& group = groups[size_t(g)];
        char text[256];
        bool wasNull = false;
        if (version >= 105) {
            s->ReadStringOrNull(text, sizeof(text), &wasNull);
            group.name = wasNull ? nullptr : text;
        }
        const int32_t count = s->ReadInt();
        group.passMask = uint32_t(s->ReadInt());
        // Comparing with the room left avoids adding an unchecked count to the total, which could
        // overflow.
        if (s->GetStatus() != 0 || count < 0 || count > kWorldMeshMax - total)
            return fail("bad mesh count", count);
        for (int32_t i = 0; i < count; ++i) {
            CWorldMesh* m = new CWorldMesh();
            // The mesh joins its group before it is filled, so a failure further down lets Clear
            // free it.
            group.meshes.push_back(m);
            s->ReadChunkHeader("MESH");
            s->ReadStringOrNull(text, sizeof(text), &wasNull);
            m->name = wasNull ? nullptr : text;
            s->ReadInt(); // the stored index: the name decides
            s->ReadStringOrNull(text, sizeof(text), &wasNull);
            // The sector is looked up by name, so a mesh finds its sector again even if the
            // numbering has changed.
            m->sector = wasNull || !std::strcmp(text, kNoPortals) ? -1 : FindSectorByName(text);
            if (version >= 104)
                s->ReadInt(); // reserved
            int32_t x1 = -1, x2 = -1;
            if (version >= 103) {
                x1 = s->ReadInt();
                x2 = s->ReadInt();
            }
            const int32_t extraCount = int32_t(extras.size());
            // An index of -1 means no extra material. Anything else must lie inside the extras
            // list, so with 4 extras the valid values are -1 to 3.
            if (s->GetStatus() != 0 || x1 < -1 || x1 >= extraCount || x2 < -1 || x2 >= extraCount)
                return fail("damaged mesh record", i);
            m->extra1 = x1 >= 0 ? extras[size_t(x1)] : nullptr;
            m->extra2 = x2 >= 0 ? extras[size_t(x2)] : nullptr;
            m->mesh = new CMallaD3D();
            if (!m->mesh->Load(s, &context))
                return fail("bad device mesh", i);
            // A stored chain is drawn as one mesh per piece elsewhere; keep the first.
            delete m->mesh->next;
            m->mesh->next = nullptr;
            // The file has no separate mask for the record, so it takes the device mesh's mask, in
            // which Build has already made its changes.
            m->passMask = m->mesh->passMask;
            m->group = g;
            ++total;
        }
    }
    if (s->GetStatus() != 0)
        return fail("short file, version", version);
    buildFlags = flags;
    return 0;
}

int CWorldMeshSet::WriteMeshFile() {
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, name.c_str() ? name.c_str() : "", "&U&D&N.msh");
    // The result of the atomic write is passed on, but Construct does not use it: the set in
    // memory serves either way.
    return WriteChunkFileAtomically(path, "wb", [&](cChunkStream& s) { WriteMeshStream(&s); });
}

// The order and size of the fields must match what ReadMeshStream expects for the newest version,
// so the two have to change together.
void CWorldMeshSet::WriteMeshStream(cChunkStream* s) {
    s->BeginUnsizedChunk("MAP");
    s->WriteInt(kWorldMeshFileVersion);
    s->WriteInt(int32_t(buildFlags));
    s->WriteInt(int32_t(materials.size()));
    for (CMaterial* m : materials)
        m->Write(s);
    s->WriteInt(int32_t(extras.size()));
    for (CMaterial* m : extras)
        m->Write(s);
    s->WriteInt(int32_t(groups.size()));
    int32_t materialCount = int32_t(materials.size());
    CMaterial** array = materials.data();
    sChunkContext context = {&materialCount, &array, nullptr};
    // With no sectors loaded, a sector number cannot be turned into a name, so each mesh is stored
    // without a sector.
    const bool noSectors = GetSectorCount() == 0;
    for (const CWorldMeshGroup& g : groups) {
        s->WriteString(g.name.c_str());
        s->WriteInt(int32_t(g.meshes.size()));
        s->WriteInt(int32_t(g.passMask));
        for (CWorldMesh* m : g.meshes) {
            s->BeginUnsizedChunk("MESH");
            s->WriteString(m->name.c_str());
            s->WriteInt(m->sector);
            const char* sectorName = noSectors ? kNoPortals : SectorNameOf(m->sector);
            s->WriteString(sectorName ? sectorName : kNoPortals);
            // The reader steps over this word as reserved, so its place in the record matters and
            // its value does not.
            s->WriteFloat(0.0f);
            // Finds a material's place in the extras list by pointer. Null or unlisted materials
            // give -1, which reads back as null.
            auto indexOf = [&](const CMaterial* x) {
                for (size_t i = 0; x && i < extras.size(); ++i)
                    if (extras[i] == x)
                        return int32_t(i);
                return int32_t(-1);
            };
            s->WriteInt(indexOf(m->extra1));
            s->WriteInt(indexOf(m->extra2));
            m->mesh->Save(s, &context);
            s->EndChunk("MESH");
        }
    }
    // The tag and CRC follow the last group, where ReadMeshFile looks for them after
    // ReadMeshStream has returned.
    s->WriteInt(int32_t(ChunkTagWord(kSourceTag)));
    s->WriteInt(int32_t(sceneCrc));
    s->EndChunk("MAP");
}

// Build -------------------------------------------------------------------------

bool CWorldMeshSet::Build(bool requested) {
    // Starts from an empty set, takes the part list from the cache or a full build, turns each
    // part into single pieces, then fixes their pass masks and sorts group 0.
    Clear();
    const char* scene = name.c_str() ? name.c_str() : "";
    sMapBuildParams params;
    SceneFileCrc(scene, &params.sceneCrc);
    sceneCrc = params.sceneCrc;
    params.flags = 0;
    params.groupCount = 0;
    CMapPartList list;
    // The short circuit matters: a requested build does not even open the cache. Otherwise the
    // parts are made anew only when the cache cannot be read.
    if (requested || !ReadBuildCache(&list, &materials, &extras, scene, &params)) {
        // A build nobody asked for still takes the level's own options.
        if (!requested)
            ReadMapBuildSettings();
        if (!BuildMapMeshes(&list, &materials, &extras, scene, &params))
            return false;
        WriteBuildCache(list, materials, extras, scene, params);
    }
    buildFlags = params.flags;
    // There is at least one group even when the build reports none, because group 0 takes each
    // part that has no group of its own.
    const int groupCount = std::min(std::max(params.groupCount, 1), kWorldMeshGroups);
    groups.resize(size_t(groupCount));
    for (int g = 0; g < groupCount; ++g)
        groups[size_t(g)].name = params.groupNames[g];
    int total = 0;
    bool full = false;
    for (sMapPart* part : list) {
        sMapPart& e = *part;
        if (!e.mesh)
            continue;
        CMallaD3D* chain = new CMallaD3D();
        uint32_t passMask = 0;
        chain->BuildFromTriangleMesh(e.mesh, 0, e.nodeFlags, &passMask, 0);
        // The triangle mesh is not needed once the device pieces exist. Clearing the pointer keeps
        // the part list from referring to freed memory.
        delete e.mesh;
        e.mesh = nullptr;
        // A light number outside the groups goes to group 0. With 3 groups, 2 stays 2, while -1
        // and 3 both become 0.
        const int group = e.lightNumber >= 0 && e.lightNumber < groupCount ? e.lightNumber : 0;
        for (CMallaD3D* piece = chain; piece;) {
            // The next link is read first, because the piece is cut loose and may be deleted
            // before the loop moves on.
            CMallaD3D* next = piece->next;
            piece->next = nullptr;
            if (piece->vertices.count <= 0 || full) {
                delete piece;
            } else if (total >= kWorldMeshMax) {
                DebugPrintf("WARNING : World meshes: more than %d meshes, '%s' and later ones left out\n",
                            kWorldMeshMax, e.name.c_str() ? e.name.c_str() : "");
                // The flag limits the warning to one line; later pieces are then deleted without a
                // message.
                full = true;
                delete piece;
            } else {
                // Drawn anyway with the material state before it (a part without a
                // material skips its material), which is never what was meant.
                if (!piece->material)
                    DebugPrintf("WARNING : World meshes: '%s' has a piece of %d triangles without a material\n",
                                e.name.c_str() ? e.name.c_str() : "", piece->triangleCount);
                // The piece now stands alone, so its chain box, which the visibility and light
                // tests use, must cover only itself.
                piece->chainBox = piece->pieceBox;
                CWorldMesh* m = new CWorldMesh();
                m->passMask = e.passBits;
                m->nodeFlags = e.nodeFlags;
                m->sector = e.sector;
                // This value is provisional, since BuildLayers assigns the real layer from the
                // mesh's name.
                m->layer = e.reserved;
                m->extra1 = e.lightmap1;
                m->extra2 = e.lightmap2;
                m->name = e.name;
                m->mesh = piece;
                m->group = group;
                groups[size_t(group)].meshes.push_back(m);
                ++total;
            }
            piece = next;
        }
    }
    // The masks are settled in a second walk. The group mask is the union of the final mesh masks,
    // and RenderGroup uses it to skip a whole group in a pass that none of its meshes wants.
    for (CWorldMeshGroup& g : groups) {
        g.passMask = 0;
        for (CWorldMesh* m : g.meshes) {
            CMallaD3D* d = m->mesh;
            // Vegetation boxes grow by 50 units on each side, so an extent of 0 to 100 becomes -50
            // to 150. Plants bent past their resting shape then still pass the culling tests.
            if (m->passMask & RENDERPASS_VEGETATION) {
                const V3D grow(50.0f, 50.0f, 50.0f);
                d->chainBox.min = d->chainBox.min - grow;
                d->chainBox.max = d->chainBox.max + grow;
                d->pieceBox = d->chainBox;
            }
            // A node marked as casting no shadow loses both shadow passes, so the next test does
            // not give the optimised one back.
            if (m->nodeFlags & NODO_NO_CAST_SHADOWS)
                d->passMask &= ~uint32_t(RENDERPASS_SHADOWS | RENDERPASS_SHADOWS_OPT);
            // Without the shadow build flag, a mesh that casts normal shadows must also answer in
            // the optimised shadow pass.
            if (!(buildFlags & MAPBUILD_SHADOWS) && (d->passMask & RENDERPASS_SHADOWS))
                d->passMask |= RENDERPASS_SHADOWS_OPT;
            // A part meant only for the optimised shadow pass overrides the changes above, so this
            // test comes last.
            if (m->passMask == RENDERPASS_SHADOWS_OPT)
                d->passMask = RENDERPASS_SHADOWS_OPT;
            g.passMask |= d->passMask;
        }
    }
    // Only group 0 is sorted, by material and then by sector, which puts meshes that share a
    // material next to each other. Equal meshes keep their build order.
    if (!groups.empty())
        std::stable_sort(groups[0].meshes.begin(), groups[0].meshes.end(),
                         [](const CWorldMesh* a, const CWorldMesh* b) {
                             const int c = CompareMaterials(a->mesh->material, b->mesh->material, nullptr, nullptr);
                             if (c != 0)
                                 return c < 0;
                             return a->sector < b->sector;
                         });
    return true;
}

// Layers and keys ---------------------------------------------------------------

void CWorldMeshSet::AddLayer(CWorldMesh* mesh, const char* layerName, uint8_t flag) {
    // The sector must already fit the tables; BuildLayers sees to that before it calls here.
    CLayerTable& table = tables[size_t(mesh->sector + 1)];
    int found = -1;
    // Names are compared without regard to case, so "Roof" and "ROOF" share a layer.
    for (int i = 0; i < table.layerCount && found < 0; ++i)
        if (table.layers[i].name.c_str() && !strcasecmp(table.layers[i].name.c_str(), layerName))
            found = i;
    if (found < 0) {
        if (table.layerCount >= kWorldLayers) {
            DebugPrintf("WARNING : World meshes: sector %d has more than %d layers, '%s' goes to %s\n", mesh->sector,
                        kWorldLayers, layerName, kMapLayer);
            // A full table sends the mesh to layer 1, the map layer. The flag becomes 1 as well,
            // or a "(+lod)" mesh would hide that whole layer.
            found = 1;
            flag = 1;
        } else {
            found = table.layerCount++;
            table.layers[found].name = layerName;
        }
    }
    CLayerEntry& layer = table.layers[found];
    // Both flags are written for each mesh added, so the last one added to a layer decides its
    // starting visibility.
    layer.flagA = layer.flagB = flag;
    ++layer.meshCount;
    ++table.meshCount;
    mesh->layer = found;
}

// Makes one table for each sector plus table 0 for meshes without one, so 5 sectors give 6 tables.
// Each starts with the two fixed layers, both visible.
void CWorldMeshSet::BuildLayers() {
    int count = GetSectorCount() + 1;
    if (count > kWorldLayerTables) {
        DebugPrintf("WARNING : World meshes: %d sectors, only the first %d keep their layers\n", count - 1,
                    kWorldLayerTables - 1);
        count = kWorldLayerTables;
    }
    tables.assign(size_t(count), CLayerTable());
    for (CLayerTable& t : tables) {
        t.layers[0].name = kElementsLayer;
        t.layers[0].flagA = t.layers[0].flagB = 1;
        t.layers[1].name = kMapLayer;
        t.layers[1].flagA = t.layers[1].flagB = 1;
        t.layerCount = 2;
    }
    for (CWorldMeshGroup& g : groups)
        for (CWorldMesh* m : g.meshes) {
            // Sectors without a table fall back to -1. This has to happen before AddLayer, which
            // uses the number as an index unchecked.
            if (m->sector < -1 || m->sector >= count - 1)
                m->sector = -1;
            const char* n = m->name.c_str() ? m->name.c_str() : "";
            // "(+lod)" layers start hidden and "(+layer)" layers start visible; "Tower (+lod)"
            // makes layer "Tower" with both flags 0. Untagged meshes go to the map layer.
            const bool lod = std::strstr(n, "(+lod)") != nullptr;
            if (lod || std::strstr(n, "(+layer)")) {
                char layer[256];
                LayerNameOf(n, layer, sizeof(layer));
                AddLayer(m, layer, lod ? 0 : 1);
            } else {
                AddLayer(m, kMapLayer, 1);
            }
        }
}

// Run this again after any change to the order, sector or layer of the meshes, because keys and
// meshes are matched by position.
void CWorldMeshSet::AssignKeys() {
    for (size_t g = 0; g < groups.size(); ++g) {
        CWorldMeshGroup& group = groups[g];
        group.keys.assign(group.meshes.size(), 0u);
        for (size_t i = 0; i < group.meshes.size(); ++i) {
            CWorldMesh* m = group.meshes[i];
            // Sector 2 in layer 1 gives 0x0103. The visible byte stays 0 until the pre-test sets
            // it.
            group.keys[i] = uint32_t(m->sector + 1) | (uint32_t(m->layer & 0xFF) << 8);
            m->group = int32_t(g);
            // RenderGroup gets from a mesh in list A back to its key through this index.
            m->index = int32_t(i);
        }
        group.listA.clear();
        group.listB.clear();
    }
}

// Device objects ----------------------------------------------------------------

void CWorldMeshSet::InvalidateDeviceObjects() {
    for (CWorldMeshGroup& g : groups)
        for (CWorldMesh* m : g.meshes)
            if (m->mesh)
                m->mesh->InvalidateDeviceObjects();
}

void CWorldMeshSet::RestoreDeviceObjects() {
    for (CWorldMeshGroup& g : groups)
        for (CWorldMesh* m : g.meshes)
            if (m->mesh)
                m->mesh->RestoreDeviceObjects();
    // Materials are prepared in rising order of shader type, so those of one type follow each
    // other.
    for (int type = 0; type <= 16; ++type)
        for (CMaterial* m : materials)
            if (m->shaderType == type)
                m->Prepare();
}

// Visibility --------------------------------------------------------------------

bool CWorldMeshSet::IsLayerVisible(int table, int layer) const {
    // With layers switched off, or for a table or layer out of range, the answer is visible, so
    // missing layer data hides nothing.
    if (!V.WorldUseLayers)
        return true;
    if (table < 0 || table >= int(tables.size()) || layer < 0 || layer >= kWorldLayers)
        return true;
    const CLayerEntry& e = tables[size_t(table)].layers[layer];
    // Each layer has two flags: B counts while the alternative sector visibility set is active, A
    // otherwise.
    return AltSectorVisibilitySet() != 0 ? e.flagB != 0 : e.flagA != 0;
}

// The cheap flag tests come first. With WorldMeshesVis off, layer and sector alone decide, and no
// distance or view test is made.
bool CWorldMeshSet::IsWorldMeshVisible(const CWorldMesh* mesh) {
    if (!IsLayerVisible(mesh->sector + 1, mesh->layer))
        return false;
    if (mesh->sector >= 0 && !IsSectorVisible(mesh->sector))
        return false;
    if (!V.WorldMeshesVis)
        return true;
    const BBox3D& box = mesh->mesh->chainBox;
    const V3D centre = BoxCentre(box);
    const float radius = HalfDiagonal(box);
    // Grass is not drawn past its material's draw distance.
    const CMaterial* material = mesh->mesh->material;
    if (material && material->shaderType == SHADER_TYPE_GRASS && material->shaderData) {
        Render::CMatParam* p = material->shaderData->FindParam("GrassDistance");
        const float distance = p && p->GetType() == Render::MATPARAM_FLOAT && p->GetData()
                                   ? *static_cast<const float*>(p->GetData())
                                   : 0.0f;
        // The distance is measured to the box centre, so the radius is added to keep grass whose
        // near edge is in range. A draw distance of 1000 and a radius of 200 cut it beyond 1200. A
        // missing or zero parameter means no limit.
        if (distance > 0.0f && (GetCameraPosition() - centre).Length() > distance + radius)
            return false;
    }
    // The eight corners follow the box more closely than the sphere around it, at the cost of
    // testing more points.
    if (V.WorldMeshesExtens) {
        V3D corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = box.GetCorner(i);
        return IsBoxInView(corners, nullptr);
    }
    return IsSphereInView(centre, radius, nullptr);
}

// Works out once for the frame what the passes may draw, leaving it in the keys and the two lists.
// With WorldMeshesVis off the lists are left alone, and RenderGroup walks all the meshes instead.
void CWorldMeshSet::PretestVisibility() {
    if (!V.WorldMeshesVis)
        return;
    for (size_t t = 0; t < tables.size(); ++t)
        for (int l = 0; l < kWorldLayers; ++l) {
            const CLayerEntry& e = tables[t].layers[l];
            // The flags are copied with the layer switch already applied, so the mesh loop below
            // need not test it again.
            flagA[t][l] = V.WorldUseLayers ? e.flagA : 1;
            flagB[t][l] = V.WorldUseLayers ? e.flagB : 1;
        }
    for (CWorldMeshGroup& g : groups) {
        g.listA.clear();
        g.listB.clear();
        for (size_t i = 0; i < g.meshes.size(); ++i) {
            CWorldMesh* m = g.meshes[i];
            uint32_t& key = g.keys[i];
            // The key's low byte is already the table index, sector plus one. Values outside the
            // arrays fall back to entry 0.
            const int t = int(key & 0xFF) < kWorldLayerTables ? int(key & 0xFF) : 0;
            const int l = KeyLayer(key) < kWorldLayers ? KeyLayer(key) : 0;
            // List B depends only on the layer flag. Its meshes get their sector and view tests in
            // RenderGroup, while the alternative set is active.
            if (flagB[t][l])
                g.listB.push_back(m);
            bool visible;
            if (!flagA[t][l])
                visible = false;
            else if (KeySector(key) >= 0 && !IsSectorVisible(KeySector(key)))
                visible = false;
            else if ((key & 0xFF) == 3)
                visible = true;
            else
                visible = IsWorldMeshVisible(m);
            // The mask clears only the visible byte and keeps sector and layer, so 0x0103 becomes
            // 0x010103 when visible.
            key = (key & 0xFF00FFFFu) | (visible ? 0x10000u : 0u);
            if (visible)
                g.listA.push_back(m);
        }
    }
}

int CWorldMeshSet::FindWorldMeshGroup(const char* text) const {
    if (!text)
        return -1;
    // The match is exact and respects case. DrawWorldMeshesForLight looks up a light's node name
    // here.
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name.c_str() && !std::strcmp(groups[i].name.c_str(), text))
            return int(i);
    return -1;
}

CLayerTable* CWorldMeshSet::GetLayerTable(int sector) {
    // Sector -1 is valid and gives table 0; other numbers without a table give null.
    const int t = sector + 1;
    return t >= 0 && t < int(tables.size()) ? &tables[size_t(t)] : nullptr;
}

namespace {

// The grass painter's preview (only while its window is open) goes with the
// level's own meshes, in every pass its material asks for.
uint32_t PreviewPassMask(const CMallaD3D* preview) {
    uint32_t mask = 0;
    for (const CMallaD3D* p = preview; p; p = p->next)
        mask |= p->passMask;
    return mask;
}

int RenderGrassPreview(uint32_t pass, CLuz* light) {
    CMallaD3D* preview = GrassPreviewMesh();
    // The preview may be a chain, so the masks of all its pieces count. A null preview has mask 0
    // and is not drawn.
    if (!preview || !(PreviewPassMask(preview) & pass))
        return 0;
    if (light && light->range > 0.0f && !light->LightsWorldBox(preview->chainBox))
        return 0;
    preview->Render(nullptr);
    return 1;
}

} // namespace

// Tells which passes have something to draw now. Unlike the stored group mask, it counts only
// meshes that are currently visible, so with the pre-test on it must be asked after
// PretestVisibility.
uint32_t CWorldMeshSet::GetGroupPassMask(int group) {
    if (group < 0 || group >= int(groups.size()))
        return 0;
    uint32_t mask = 0;
    if (group == 0)
        mask |= PreviewPassMask(GrassPreviewMesh());
    CWorldMeshGroup& g = groups[size_t(group)];
    if (V.WorldMeshesVis) {
        for (CWorldMesh* m : g.listA)
            mask |= m->mesh->passMask;
    } else {
        for (CWorldMesh* m : g.meshes)
            if (IsWorldMeshVisible(m))
                mask |= m->mesh->passMask;
    }
    return mask;
}

// Drawing -----------------------------------------------------------------------

int CWorldMeshSet::RenderGroup(int group, CLuz* light) {
    // The member list is reused from call to call, which saves allocations. It is emptied before
    // the group check, so a bad group number leaves no old meshes in it.
    std::vector<CWorldMesh*>& kept = lastDrawn;
    kept.clear();
    if (group < 0 || group >= int(groups.size()))
        return 0;
    CWorldMeshGroup& g = groups[size_t(group)];
    const uint32_t pass = GetCurrentRenderPass();
    // The preview is drawn before the group mask is tested, because it may want a pass that no
    // mesh of the group uses.
    const int previews = group == 0 ? RenderGrassPreview(pass, light) : 0;
    if (!(g.passMask & pass))
        return previews;
    const bool alt = AltSectorVisibilitySet() != 0;
    // The last filter for each candidate: visible, wanted by this pass and, for a light with a
    // range, in a sector and box the light reaches. A light with range 0 skips the sector and box
    // tests.
    auto consider = [&](CWorldMesh* m, bool visible) {
        if (!visible || !(m->mesh->passMask & pass))
            return;
        if (light && light->range > 0.0f &&
            (!light->TouchesSector(m->sector) || !light->LightsWorldBox(m->mesh->chainBox)))
            return;
        kept.push_back(m);
    };
    if (alt) {
        // List B is made by the pre-test; without it every mesh is a candidate.
        for (CWorldMesh* m : V.WorldMeshesVis ? g.listB : g.meshes)
            consider(m, IsWorldMeshVisible(m));
    } else if (V.WorldMeshesVis) {
        // List A was tested by the pre-test, so the stored mark is enough and the view tests are
        // not repeated for each pass.
        for (CWorldMesh* m : g.listA)
            consider(m, KeyVisible(g.keys[size_t(m->index)]));
    } else {
        // Without the pre-test every mesh takes the full test.
        for (CWorldMesh* m : g.meshes)
            consider(m, IsWorldMeshVisible(m));
    }
    // Nearer meshes are drawn first, which lets them hide farther ones early. Equal ones keep
    // their list order, and the alternative set is not sorted.
    if (!alt && V.WorldSortMeshes) {
        const V3D eye = GetCameraPosition();
        std::stable_sort(kept.begin(), kept.end(), [&](const CWorldMesh* a, const CWorldMesh* b) {
            const BBox3D& ba = a->mesh->chainBox;
            const BBox3D& bb = b->mesh->chainBox;
            return (BoxCentre(ba) - eye).LengthSq() - HalfDiagonal(ba) <
                   (BoxCentre(bb) - eye).LengthSq() - HalfDiagonal(bb);
        });
    }
    for (CWorldMesh* m : kept)
        m->mesh->Render(nullptr);
    // The count includes the grass preview, so it can be one more than the length of the kept
    // list.
    return int(kept.size()) + previews;
}

void CWorldMeshSet::DrawBoxes(int group) {
    if (!V.ShowWorldMeshes || group < 0 || group >= int(groups.size()))
        return;
    const CWorldMeshGroup& g = groups[size_t(group)];
    for (size_t i = 0; i < g.meshes.size(); ++i) {
        const CWorldMesh* m = g.meshes[i];
        const BBox3D& box = m->mesh->chainBox;
        uint32_t colour;
        // Mode 2 shows the last pre-test result, bright green for visible and dark red for not.
        // Mode 3 adds names and indices, and other values colour by kind and size.
        if (V.ShowWorldMeshes == 2) {
            colour = KeyVisible(g.keys[i]) ? 0x00FF00u : 0x800000u;
        } else if (V.ShowWorldMeshes == 3) {
            colour = 0x0000FFu;
            TextPrintf3D(BoxCentre(box), "[%s,%d]", m->name.c_str() ? m->name.c_str() : "", int(i));
        } else {
            const bool transparent = m->mesh->material && m->mesh->material->IsTransparent();
            // Transparent meshes are green, large opaque ones red and the rest blue. A flat box of
            // 3000 by 3000 has a half diagonal of about 2121, so it counts as large.
            colour = transparent ? 0x00FF00u : HalfDiagonal(box) > 2000.0f ? 0xFF0000u : 0x0000FFu;
        }
        DebugDrawBox(box.min, box.max, colour);
    }
}

void CWorldMeshSet::DrawLayers() {
    if (!V.ShowWorldLayers)
        return;
    int lines = 1;
    for (const CLayerTable& t : tables)
        lines += 1 + (t.layerCount > 2 ? (t.layerCount - 2 + 3) / 4 : 0);
    GdiFillRect(6, 96, 628, 8 * (lines + 1), 0xA0000000u);
    int y = 100;
    TextColourPrintfAt(10, y, 0xC0C0C0u, "Layers:");
    y += 8;
    for (size_t ti = 0; ti < tables.size(); ++ti) {
        const CLayerTable& t = tables[ti];
        const int sector = int(ti) - 1;
        const char* sectorName = sector >= 0 ? SectorNameOf(sector) : nullptr;
        // The table without a sector counts as visible.
        const bool visible = sector < 0 || IsSectorVisible(sector);
        TextColourPrintfAt(10, y, visible ? 0x00FF00u : 0x80A080u, "%2d %-4d %s", sector, t.meshCount,
                           sectorName ? sectorName : "");
        int lineY = y;
        for (int k = 0; k < t.layerCount; ++k) {
            int column;
            if (k < 2) {
                // The fixed layers use columns 2 and 3 on the sector's own line. Later ones fill
                // columns 0 to 3 below, with a new line each time the column returns to 0.
                column = k + 2;
            } else {
                column = (k - 2) % 4;
                if (column == 0)
                    lineY += 8;
            }
            const CLayerEntry& e = t.layers[k];
            // Flag B brightens green from 120 to 192 and flag A brightens blue from 140 to 220, so
            // a layer with only A set shows as 0xC078DC. With both off it is grey.
            const uint32_t colour = e.flagA || e.flagB ? (0xC0u << 16) | ((120u + 72u * (e.flagB ? 1u : 0u)) << 8) |
                                                             (140u + 80u * (e.flagA ? 1u : 0u))
                                                       : 0x707080u;
            const char* name = e.name.c_str() ? e.name.c_str() : "";
            if (V.ShowWorldLayers == 2)
                TextColourPrintfAt(30 + 160 * column, k < 2 ? y : lineY, colour, "%s %d", name, e.meshCount);
            else
                TextColourPrintfAt(30 + 160 * column, k < 2 ? y : lineY, colour, "%s", name);
        }
        y = lineY + 8;
    }
}

// Holders and the frame ---------------------------------------------------------

CWorldMeshSet* LoadWorldMeshes(CMundo* world) {
    if (!g_current)
        g_current = &g_holderA;
    if (!world)
        world = GetWorld3D();
    // The level scene's name is preferred and the map file is the fallback. With neither, the
    // function returns here and the set already loaded stays in place.
    const char* path = world && world->levelScene && world->levelScene->GetName() ? world->levelScene->GetName()
                       : world && !world->mapFile.empty()                         ? world->mapFile.c_str()
                                                                                  : nullptr;
    if (!path)
        return nullptr;
    // The old set goes before the new one is made, so the two are not in memory together, and the
    // slot is null in between.
    delete *g_current;
    *g_current = nullptr;
    CWorldMeshSet* set = new CWorldMeshSet();
    *g_current = set;
    // The slot already holds the new set, so code that asks for the current set during
    // construction finds this one.
    set->Construct(path);
    SetSectorLayerEnabledQuery(SectorLayerEnabled);
    return set;
}

void FreeWorldMeshes() {
    if (!g_current)
        return;
    // Only the selected holder is freed; the other keeps its set. With nothing selected
    // afterwards, the next load uses holder A.
    delete *g_current;
    *g_current = nullptr;
    g_current = nullptr;
}

void SelectWorldMeshHolderA() {
    // Selecting only moves the pointer. No set is loaded, freed or restored.
    g_current = &g_holderA;
}

void SelectWorldMeshHolderB() {
    g_current = &g_holderB;
}

void InvalidateHolderAMeshes() {
    // Acts only while holder B is selected and A has a set. A then keeps its meshes but gives up
    // their device objects, which RestoreCurrentWorldMeshes brings back once A is selected again.
    if (g_current == &g_holderB && g_holderA)
        g_holderA->InvalidateDeviceObjects();
}

void RestoreCurrentWorldMeshes() {
    if (CWorldMeshSet* set = GetCurrentWorldMeshes())
        set->RestoreDeviceObjects();
}

CWorldMeshSet* GetCurrentWorldMeshes() {
    return g_current ? *g_current : nullptr;
}

// Draws group 0 for the current pass, if the front end's RenderSectors switch allows it.
void DrawWorldMeshesForPass() {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    if (set && GetFrontEndVars().RenderSectors)
        set->RenderGroup(0, nullptr);
}

void DrawWorldMeshesForLight(CLuz* light) {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    if (!set)
        return;
    // Group 0 is the default. A light gets its own group only when all the conditions below hold
    // and a group bears its node's name; an unnamed light stays with group 0.
    int group = 0;
    // The shadow mode's two low bits and the second flag byte's bit 0.
    if (light && V.WorldUseShadowOpt && light->HasShadow() && (light->byte1 & 3) == 3 && (light->handleByte & 1) &&
        (set->GetWorldBuildFlags() & MAPBUILD_SHADOWS)) {
        const char* lightName = light->node ? light->node->GetName() : nullptr;
        const int found = set->FindWorldMeshGroup(lightName);
        group = found >= 0 ? found : 0;
    }
    set->RenderGroup(group, light);
}

uint32_t GetWorldMeshGroupPassMask(int group) {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    return set ? set->GetGroupPassMask(group) : 0;
}

// Call once the camera and sector visibility of the frame are known and before any pass is drawn,
// because the passes reuse its result.
void PretestWorldMeshes() {
    if (CWorldMeshSet* set = GetCurrentWorldMeshes())
        set->PretestVisibility();
}

void DrawWorldMeshBoxes(int group) {
    if (CWorldMeshSet* set = GetCurrentWorldMeshes())
        set->DrawBoxes(group);
}

void DrawWorldLayers() {
    if (CWorldMeshSet* set = GetCurrentWorldMeshes())
        set->DrawLayers();
}

// Sums this frame's pixel counts of group 0 into the layers. Call it once a frame, since a second
// call would add the same pixels again.
void AccumulateLayerPixels() {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    if (!set || set->groups.empty())
        return;
    const uint32_t frame = RenderFrameCounter();
    for (CWorldMesh* m : set->groups[0].meshes) {
        const sMeshPieceDraw& d = m->mesh->DrawRecord();
        // A record from another frame means there is no fresh count for this mesh.
        if (d.pixelCountFrame != frame)
            continue;
        CLayerTable* t = set->GetLayerTable(m->sector);
        if (!t || m->layer < 0 || m->layer >= t->layerCount)
            continue;
        CLayerEntry& e = t->layers[m->layer];
        // The first mesh of a frame that reaches a layer resets its sum, so no separate clearing
        // walk is needed.
        if (e.pixelFrame != int32_t(frame)) {
            e.pixelFrame = int32_t(frame);
            e.pixelCount = 0;
        }
        e.pixelCount += int32_t(d.pixelCount);
    }
}

// Lists only layers stamped with the current frame number, so AccumulateLayerPixels must have run
// earlier in the same frame.
void DrawLayerPixelStats() {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    if (!set)
        return;
    const int32_t frame = int32_t(RenderFrameCounter());
    const float area = float(GetViewportWidth()) * float(GetViewportHeight());
    float y = 30;
    for (int ti = 0; ti < set->GetLayerTableCount(); ++ti) {
        CLayerTable* t = set->GetLayerTable(ti - 1);
        for (int k = 0; t && k < t->layerCount; ++k) {
            const CLayerEntry& e = t->layers[k];
            if (e.pixelFrame != frame)
                continue;
            // The percentage is of the viewport area: 207360 pixels at 1920 by 1080 give 10.00. An
            // empty viewport gives 0 and not a division by zero.
            DebugFontPrint(10, y, 0xFFFFFFFFu, "(name:%s) (s:%d) (l:%d) (pixels:%d) (percent:%.02f)",
                           e.name.c_str() ? e.name.c_str() : "", ti - 1, k, e.pixelCount,
                           area > 0 ? double(e.pixelCount) * 100.0 / double(area) : 0.0);
            y += 10;
        }
    }
}

// Sector layers ---------------------------------------------------------------

namespace {

// The layer functions below reach their entries through this check. It returns null for a missing
// set, an unknown sector or a layer out of range.
CLayerEntry* SectorLayer(int sector, int layer) {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    CLayerTable* t = set ? set->GetLayerTable(sector) : nullptr;
    return t && layer >= 0 && layer < t->layerCount ? &t->layers[layer] : nullptr;
}

} // namespace

int GetSectorLayerCount(int sector) {
    CWorldMeshSet* set = GetCurrentWorldMeshes();
    CLayerTable* t = set ? set->GetLayerTable(sector) : nullptr;
    return t ? t->layerCount : 0;
}

int FindSectorLayer(int sector, const char* name) {
    // A null name ends the loop at once. The entry cannot be null here, as the index stays below
    // the layer count. Case matters, unlike in AddLayer.
    for (int i = 0; name && i < GetSectorLayerCount(sector); ++i) {
        const CLayerEntry* e = SectorLayer(sector, i);
        if (e->name.c_str() && !std::strcmp(e->name.c_str(), name))
            return i;
    }
    return -1;
}

bool CopySectorLayerName(int sector, int layer, char* buffer, int size) {
    const CLayerEntry* e = SectorLayer(sector, layer);
    if (!buffer || size <= 0)
        return false;
    // The buffer always ends as a valid string, cut to its size, and is empty for a missing layer;
    // the result tells a missing layer from an unnamed one.
    std::snprintf(buffer, size_t(size), "%s", e && e->name.c_str() ? e->name.c_str() : "");
    return e != nullptr;
}

// Either output may be null when it is not wanted. For a missing layer, both are left as they
// were.
bool GetSectorLayerFlags(int sector, int layer, bool* main, bool* alternative) {
    const CLayerEntry* e = SectorLayer(sector, layer);
    if (!e)
        return false;
    if (main)
        *main = e->flagA != 0;
    if (alternative)
        *alternative = e->flagB != 0;
    return true;
}

bool SetSectorEnabled(int sector, bool on) {
    CLayerEntry* e = SectorLayer(sector, 0);
    if (!e)
        return false;
    // Layer 0's main flag acts as the sector's switch, because SectorLayerEnabled is asked about
    // that layer. The alternative flag does not change.
    e->flagA = on ? 1 : 0;
    return true;
}

float GetSectorLayerCoverage(int sector, int layer) {
    const CLayerEntry* e = SectorLayer(sector, layer);
    const float area = float(GetViewportWidth()) * float(GetViewportHeight());
    // A count from another frame gives 0, so a layer that was not measured now does not report old
    // coverage.
    if (!e || e->pixelFrame != int32_t(RenderFrameCounter()) || area <= 0)
        return 0.0f;
    return float(e->pixelCount) * 100.0f / area;
}

bool SetSectorLayerFlags(int sector, int layer, bool main, bool alternative) {
    CLayerEntry* e = SectorLayer(sector, layer);
    if (!e)
        return false;
    // With the pre-test on, the drawing lists already made keep their contents, so the new flags
    // reach them at the next PretestVisibility.
    e->flagA = main ? 1 : 0;
    e->flagB = alternative ? 1 : 0;
    return true;
}
