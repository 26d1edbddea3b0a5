// Map parts, their list and the "MLST" chunk.
#include "Engine3d/Engine/MapParts.h"

#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "Main/Debug/DebugOutput.h"

#include <cstring>

namespace {

// More materials than this in one list is damage, not a level.
const int32_t kMaxListMaterials = 65536;
// The flag word of a light-map material.
const uint32_t kLightmapMaterialFlags = 12;

// Matches by pointer, not by name. The writer stores the -1 of a null or unlisted material, and
// the reader turns that back into null.
int IndexOf(const MapBuildMaterials& list, const CMaterial* m) {
    if (!m)
        return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == m)
            return int(i);
    return -1;
}

// Reads a count word and checks it against a bound; false on damage.
bool ReadCount(cChunkStream* s, int32_t limit, int32_t* out, const char* what) {
    *out = s->ReadInt();
    // The limit itself passes: with 65536, a count of 65536 is accepted and 65537 refused. Callers
    // reserve memory from this number, so it has to be bounded first.
    if (s->GetStatus() != 0 || *out < 0 || *out > limit) {
        DebugPrintf("ERROR : MLST: bad %s count %d\n", what, *out);
        // Marks the stream as failed too, so a bad count also shows in its status.
        s->SetError();
        return false;
    }
    return true;
}

} // namespace

// A part owns its mesh; whoever moves the mesh elsewhere must null this pointer. The light-map
// pointers are only borrowed.
sMapPart::~sMapPart() {
    delete mesh;
}

void DropMaterials(MapBuildMaterials* list) {
    // Each entry holds one reference; the material list holds one of its own.
    // Once only the list's is left nobody draws the material any more.
    for (CMaterial* m : *list) {
        if (!m)
            continue;
        // With the array and the material list as the only holders the count goes from 2 to 1 and
        // the material is deleted, unless `keep` is set.
        if (--m->refCount <= 1 && !m->keep)
            GetGlobalMaterialList().Delete(m);
    }
    list->clear();
}

// Part list ---------------------------------------------------------------------

void CMapPartList::Reserve(int n) {
    // Sets the capacity to exactly n, which may also shrink the list. Zero or less changes
    // nothing; Clear is the way to empty it.
    if (n <= 0)
        return;
    sMapPart** grown = new sMapPart*[size_t(n)]();
    for (int i = 0; i < count; ++i) {
        if (i < n) {
            grown[i] = parts[i];
        } else {
            DebugPrintf("WARNING : map parts: '%s' does not fit %d parts\n",
                        parts[i]->name.c_str() ? parts[i]->name.c_str() : "", n);
            // Shrinking destroys the tail: with 5 parts and n = 3, parts 3 and 4 go with their
            // meshes and the count becomes 3.
            delete parts[i];
        }
    }
    delete[] parts;
    parts = grown;
    capacity = n;
    if (count > n)
        count = n;
}

// Takes ownership even when it fails: a part that does not fit is deleted, so the caller must not
// touch it after false. The list never grows here; Reserve has to come first.
bool CMapPartList::Append(sMapPart* part) {
    if (!part)
        return false;
    if (count >= capacity) {
        DebugPrintf("WARNING : map parts: more than %d parts, '%s' left out\n", capacity,
                    part->name.c_str() ? part->name.c_str() : "");
        delete part;
        return false;
    }
    parts[count++] = part;
    return true;
}

// Copies the attributes into a new part owned by the list. The mesh is moved, never duplicated,
// and only with `takeMesh`; the source itself stays with the caller.
sMapPart* CMapPartList::AppendCopy(sMapPart* source, bool takeMesh) {
    if (!source)
        return nullptr;
    sMapPart* part = new sMapPart();
    part->passBits = source->passBits;
    part->nodeFlags = source->nodeFlags;
    part->sector = source->sector;
    part->reserved = source->reserved;
    part->lightmap1 = source->lightmap1;
    part->lightmap2 = source->lightmap2;
    part->lightNumber = source->lightNumber;
    part->name = source->name;
    if (takeMesh) {
        part->mesh = source->mesh;
        // Without this both parts would delete the same mesh.
        source->mesh = nullptr;
    }
    if (count >= capacity) {
        // Left out: the mesh stays with the source rather than going with the part.
        if (takeMesh) {
            source->mesh = part->mesh;
            part->mesh = nullptr;
        }
        // The list is full, so this call only logs the warning and deletes the copy. The mesh must
        // already be back with the source.
        Append(part);
        return nullptr;
    }
    Append(part);
    return part;
}

// Fills each gap with the last part, so the order is not kept and indices held elsewhere become
// stale.
void CMapPartList::RemoveEmptyParts() {
    int i = 0;
    while (i < count) {
        if (parts[i]->mesh) {
            ++i;
            continue;
        }
        delete parts[i];
        // The index stays put because the part moved in is unchecked. With A, empty, empty, D: D
        // lands in slot 1 and is tested next, then slot 2 is dropped, leaving A, D. For the last
        // part this is a self-assignment, and the next line clears the dangling pointer.
        parts[i] = parts[count - 1];
        parts[count - 1] = nullptr;
        --count;
    }
}

// Capacity drops to 0 as well, so Append refuses parts until the next Reserve.
void CMapPartList::Clear() {
    for (int i = 0; i < count; ++i)
        delete parts[i];
    delete[] parts;
    parts = nullptr;
    count = 0;
    capacity = 0;
}

// "MLST" ------------------------------------------------------------------------

int CMapPartList::WriteSceneMaterialList(cChunkStream* s, const MapBuildMaterials& materials,
                                         const MapBuildMaterials& lightmaps) const {
    // The order of the fields below is the file format; ReadSceneMaterialList must read them in
    // the same sequence.
    s->BeginUnsizedChunk("MLST");
    s->WriteInt(1);
    s->WriteInt(int32_t(materials.size()));
    for (CMaterial* m : materials)
        m->Write(s);
    // Light-map materials are stored as name and number only; the reader makes them again through
    // CreateLightmapMaterial.
    s->WriteInt(int32_t(lightmaps.size()));
    for (CMaterial* m : lightmaps) {
        s->WriteString(m->GetName());
        s->WriteInt(m->maps[0] ? int32_t(m->maps[0]->lightmapNumber) : 0);
    }
    int32_t materialCount = int32_t(materials.size());
    CMaterial** array = const_cast<CMaterial**>(materials.data());
    // Gives the meshes the material table. It holds addresses of the locals above, which must
    // outlive the loop.
    sChunkContext context = {&materialCount, &array, nullptr};
    // Stands in for a missing mesh so that every part record has the same layout. Such a part
    // reads back with an empty mesh, not a null one, and RemoveEmptyParts then keeps it.
    CMallaTri empty;
    s->WriteInt(count);
    for (int i = 0; i < count; ++i) {
        const sMapPart* p = parts[i];
        (p->mesh ? p->mesh : &empty)->Write(s, &context);
        s->WriteString(p->name.c_str());
        s->WriteInt(int32_t(p->passBits));
        s->WriteInt(int32_t(p->nodeFlags));
        s->WriteInt(p->sector);
        s->WriteInt(p->lightNumber);
        s->WriteInt(IndexOf(lightmaps, p->lightmap1));
        s->WriteInt(IndexOf(lightmaps, p->lightmap2));
    }
    s->EndChunk("MLST");
    return s->GetStatus();
}

// Replaces the contents of all three outputs. Returns 0, or -1 with all three left empty.
int CMapPartList::ReadSceneMaterialList(cChunkStream* s, MapBuildMaterials* materials, MapBuildMaterials* lightmaps,
                                        const char* levelPath) {
    Clear();
    DropMaterials(materials);
    DropMaterials(lightmaps);
    auto fail = [&]() {
        Clear();
        DropMaterials(materials);
        DropMaterials(lightmaps);
        return -1;
    };
    s->ReadChunkHeader("MLST");
    s->ReadInt(); // version
    int32_t n = 0;
    if (!ReadCount(s, kMaxListMaterials, &n, "material"))
        return fail();
    materials->reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        CMaterial* m = new CMaterial();
        if (m->Read(s) != 0) {
            // Not in the array yet, so fail() would not free it.
            delete m;
            return fail();
        }
        ++m->refCount; // the array's reference; the list takes its own
        GetGlobalMaterialList().Add(m);
        materials->push_back(m);
    }
    if (!ReadCount(s, kMaxListMaterials, &n, "light-map material"))
        return fail();
    lightmaps->reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        char name[256];
        bool wasNull = false;
        s->ReadStringOrNull(name, sizeof(name), &wasNull);
        const int32_t number = s->ReadInt();
        // The number ends up in a `uint8_t`; 256 would wrap to 0 and select another light map.
        if (s->GetStatus() != 0 || wasNull || number < 0 || number > 255) {
            DebugPrintf("ERROR : MLST: damaged light-map material %d\n", i);
            return fail();
        }
        char path[PATH_TEXT_SIZE];
        CombinePath(path, name, levelPath ? levelPath : "");
        CMaterial* m = CreateLightmapMaterial(path, number);
        if (m)
            ++m->refCount; // the array's reference beside the list's
        // A null result is stored too: parts refer to light maps by position, and skipping one
        // would shift all later indices.
        lightmaps->push_back(m);
    }
    if (!ReadCount(s, kMapPartsReserve, &n, "part"))
        return fail();
    // Makes room for exactly n parts, which the direct store in the loop below relies on, as it
    // bypasses Append and its capacity check.
    if (n > 0)
        Reserve(n);
    int32_t materialCount = int32_t(materials->size());
    // Taken once the array is complete; adding materials later could move its storage and leave
    // the context pointing at freed memory.
    CMaterial** array = materials->data();
    sChunkContext context = {&materialCount, &array, nullptr};
    const int32_t lightmapCount = int32_t(lightmaps->size());
    auto lightmapAt = [&](int32_t index) { return index >= 0 && index < lightmapCount ? (*lightmaps)[size_t(index)] : nullptr; };
    for (int32_t i = 0; i < n; ++i) {
        sMapPart* p = new sMapPart();
        p->mesh = new CMallaTri();
        // Listed before it is read, so that fail() also frees a half-read part and its mesh.
        parts[count++] = p;
        // The writer never stores a material index outside the table: read as none.
        if (!p->mesh->Read(s, &context, true))
            return fail();
        char name[256];
        bool wasNull = false;
        s->ReadStringOrNull(name, sizeof(name), &wasNull);
        p->name = wasNull ? nullptr : name;
        p->passBits = uint32_t(s->ReadInt());
        p->nodeFlags = uint32_t(s->ReadInt());
        p->sector = s->ReadInt();
        p->lightNumber = s->ReadInt();
        const int32_t x1 = s->ReadInt();
        const int32_t x2 = s->ReadInt();
        if (s->GetStatus() != 0) {
            DebugPrintf("ERROR : MLST: damaged part %d\n", i);
            return fail();
        }
        // The writer never stores an index at or above the count: read as none.
        p->lightmap1 = lightmapAt(x1);
        p->lightmap2 = lightmapAt(x2);
    }
    return s->GetStatus() == 0 ? 0 : fail();
}

// Sector table ------------------------------------------------------------------

CSectorPartTable::CSectorPartTable(int slotCount) : slots(size_t(slotCount > 0 ? slotCount : 0), nullptr) {}

// The table owns its merged parts; empty slots are null and deleting them does nothing.
CSectorPartTable::~CSectorPartTable() {
    for (sMapPart* p : slots)
        delete p;
}

// Null means either an index out of range or a slot nothing was merged into.
sMapPart* CSectorPartTable::Slot(int index) const {
    return index >= 0 && index < int(slots.size()) ? slots[size_t(index)] : nullptr;
}

// Adds the geometry of a part to one slot, making the slot's part on first use. The source part
// and its mesh remain the caller's.
bool CSectorPartTable::MergeIntoSector(int index, const sMapPart* part) {
    if (index < 0 || index >= int(slots.size()) || !part || !part->mesh) {
        DebugPrintf("WARNING : map parts: no sector slot %d of %d to merge into\n", index, int(slots.size()));
        return false;
    }
    sMapPart*& slot = slots[size_t(index)];
    if (!slot) {
        slot = new sMapPart();
        slot->mesh = new CMallaTri();
        slot->name = "";
        // Slots are shifted by one: slot 0 is sector -1, slot 5 is sector 4.
        slot->sector = index - 1;
        // Pass bits and light number come from the first part merged; later parts add only
        // geometry.
        slot->passBits = part->passBits;
        slot->lightNumber = part->lightNumber;
        slot->nodeFlags = 0;
    }
    // One past the highest slot used, not the number of filled slots: a first merge into slot 7
    // gives 8, with seven nulls before it.
    if (count < index + 1)
        count = index + 1;
    slot->mesh->Merge(part->mesh);
    return true;
}

// Light-map materials -------------------------------------------------------------

CMaterial* CreateLightmapMaterial(const char* path, int number) {
    // A local template: it must be filled in completely before CreateMaterial, whose result is
    // what the caller gets.
    CMaterial templ;
    templ.SetName(FileNamePart(path ? path : ""));
    if (CMapaMat* map = templ.SetTexture(0, path))
        map->lightmapNumber = uint8_t(number);
    templ.flags = kLightmapMaterialFlags;
    templ.srcBlend = 0;
    templ.dstBlend = 0;
    return CreateMaterial(&templ, false);
}
