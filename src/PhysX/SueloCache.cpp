// The ".amc" cache of the map collision: a chunk stream beside the scene file
// holding the boxes, every collision mesh ("CMSH", 12-byte vertices, 56-byte
// triangles), the grid and each cell's quad node list ("QUAD" chunks nested
// one inside the other). All chunks are unsized (size word 0).
//
// The file is outside data: the reader bounds every count by what is left
// of the file, checks every index it follows and reads nested node lists in
// a loop. A damaged file leaves an empty map collision, never a half one.
// The writer puts the file in place by renaming a finished temporary file.
#include "Engine3d/Engine/Escena.h"
#include "FileSys/AbstractFile/DataName.h"
#include "FileSys/FilePak/ChunkStream.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CollideTags.h"
#include "PhysX/Suelo.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Upper limit of mesh file indices. The cache holds two shared meshes plus three per slot, so at
// most 84 slots fit: 2 + 3 * 84 = 254, while 85 would need 257.
constexpr int kMeshTableSize = 256;
constexpr int kSectorNameSize = 128;
constexpr int kCacheVersion = 102;
constexpr int kCacheVersion2 = 28;

// Writing ---------------------------------------------------------------------

void WriteBox(cChunkStream& s, const V3D box[2]) {
    for (int k = 0; k < 2; ++k)
        for (int a = 0; a < 3; ++a)
            s.WriteFloat(box[k][a]);
}

void WriteU16(cChunkStream& s, uint16_t v) {
    // Low byte first, whatever the machine: 0x1234 is stored as 34 12, which is how Reader::U16
    // puts it together again.
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    s.WriteBytes(b, 2);
}

// Numbers the mesh as it writes it. Quad nodes refer to their mesh by this number, so all meshes
// have to be written before the first WriteList. The field order must stay in step with ReadMesh.
void WriteMesh(cChunkStream& s, sCollisionMesh& m, const char* sectorName, int* fileIndex) {
    s.BeginUnsizedChunk("CMSH");
    s.WriteInt(3);
    s.WriteInt(60);
    s.WriteString(sectorName);
    WriteU16(s, m.flags);
    WriteU16(s, m.sectorSlot);
    WriteU16(s, m.meshId);
    uint8_t out = m.outSector;
    s.WriteBytes(&out, 1);
    m.fileIndex = (*fileIndex)++;
    s.WriteInt(m.fileIndex);
    V3D box[2] = {m.boxMin, m.boxMax};
    WriteBox(s, box);
    s.WriteInt(int32_t(m.vertices.size()));
    s.WriteInt(12);
    for (const V3D& p : m.vertices) {
        s.WriteFloat(p.x);
        s.WriteFloat(p.y);
        s.WriteFloat(p.z);
    }
    s.WriteInt(int32_t(m.triangles.size()));
    // The size of one triangle as written, not of the struct in memory: seven words from minY to d
    // make 28 bytes, three corners 12 and the two 16-bit fields 4, which leaves 12 for the
    // colours. ReadMesh refuses any other number, so a new field has to change both sides.
    s.WriteInt(56);
    for (const sCollisionTri& t : m.triangles) {
        for (uint32_t c : t.colors)
            s.WriteInt(int32_t(c));
        s.WriteFloat(t.minY);
        s.WriteFloat(t.maxY);
        s.WriteInt(t.stamp);
        s.WriteFloat(t.nx);
        s.WriteFloat(t.ny);
        s.WriteFloat(t.nz);
        s.WriteFloat(t.d);
        for (int32_t v : t.v)
            s.WriteInt(v);
        WriteU16(s, t.flags);
        WriteU16(s, t.surface);
    }
    s.EndChunk("CMSH");
}

// A list's nodes nest one inside the other; the closing tags follow at the end.
void WriteList(cChunkStream& s, const sCollisionQuad* head) {
    // Counts the chunks opened, so that as many are closed after the loop: a list of three nodes
    // opens three chunks in a row and then closes three. Looping instead of recursing keeps long
    // lists off the call stack.
    int depth = 0;
    for (const sCollisionQuad* q = head; q; q = q->next, ++depth) {
        s.BeginUnsizedChunk("QUAD");
        s.WriteInt(1);
        // A node without a mesh is written as 0, the index of the grid's empty mesh, because
        // SaveCollision writes that one first.
        s.WriteInt(q->mesh ? q->mesh->fileIndex : 0);
        s.WriteInt(int32_t(q->triangles.size()));
        s.WriteInt(4);
        for (int32_t i : q->triangles)
            s.WriteInt(i);
        s.WriteFloat(q->top);
        s.WriteFloat(q->bottom);
        s.WriteFloat(q->gapTop);
        s.WriteFloat(q->gapBottom);
        // Tells ReadList whether another node follows directly; only the last node of a list
        // writes 0.
        s.WriteInt(q->next ? 1 : 0);
    }
    while (depth-- > 0)
        s.EndChunk("QUAD");
}

// Reading ---------------------------------------------------------------------

struct Reader {
    // Borrowed, not owned: the buffer has to outlive the reader. Values are copied out of it, so
    // nothing read keeps pointing into it.
    const uint8_t* data;
    size_t size;
    // Never exceeds size, because Take moves it only after checking the length; the subtraction
    // size - at therefore cannot wrap.
    size_t at = 0;
    // Stays set once set. Every later read then fails and yields zero, so callers can read a run
    // of fields and test once at the end.
    bool bad = false;
    const char* what = nullptr;

    size_t Left() const { return bad ? 0 : size - at; }
    // Keeps the first reason, since later failures only follow from it. Returns false so that a
    // caller can report and leave in one statement.
    bool Fail(const char* why) {
        if (!bad)
            what = why;
        bad = true;
        return false;
    }
    // All or nothing: when too few bytes are left, neither the output nor the position changes.
    // Callers therefore clear their bytes first, and a failed read gives 0.
    bool Take(void* out, size_t n) {
        if (bad || n > size - at)
            return Fail("file ends early");
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    int32_t Int() {
        uint8_t b[4] = {0, 0, 0, 0};
        Take(b, 4);
        return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    float Float() {
        // Copies the bits instead of converting the number; the integer 0x3F800000 becomes 1.0f.
        // NaN and infinity pass through, so values that matter need their own check.
        int32_t i = Int();
        float f;
        std::memcpy(&f, &i, 4);
        return f;
    }
    uint16_t U16() {
        uint8_t b[2] = {0, 0};
        Take(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    uint8_t U8() {
        uint8_t b = 0;
        Take(&b, 1);
        return b;
    }
    // Steps over the two words that open a chunk, tag and size, without comparing them.
    void Header() {
        Int();
        Int();
    }
    void Box(V3D box[2]) {
        for (int k = 0; k < 2; ++k)
            for (int a = 0; a < 3; ++a)
                box[k][a] = Float();
    }
    // A count of elements of elementSize bytes that the rest of the file can hold.
    int32_t Count(size_t elementSize, const char* why) {
        // Checked before any resize, so a damaged count cannot ask for a huge allocation. With 120
        // bytes left and 12-byte elements, 10 is accepted and 11 refused. Returns 0 after a
        // failure, which makes the caller's loops run zero times.
        int32_t n = Int();
        if (!bad && (n < 0 || size_t(n) > Left() / elementSize))
            Fail(why);
        return bad ? 0 : n;
    }
};

// Reads one mesh in WriteMesh's order and enters it in the table under its file index, where
// ReadList looks it up. The table points at the grid's own meshes, so they must not move while
// loading.
bool ReadMesh(Reader& r, sCollisionMesh& m, sCollisionMesh* table[kMeshTableSize]) {
    r.Header();
    r.Int();
    r.Int();
    int32_t nameLength = r.Int();
    // The limit is the local buffer: 127 characters pass, 128 do not. The name is read only to get
    // past it and is then dropped.
    if (!r.bad && (nameLength < 0 || nameLength >= kSectorNameSize))
        return r.Fail("sector name too long");
    char name[kSectorNameSize];
    r.Take(name, size_t(nameLength));
    m.flags = r.U16();
    m.sectorSlot = r.U16();
    m.meshId = r.U16();
    m.outSector = r.U8();
    m.fileIndex = r.Int();
    if (r.bad)
        return false;
    // A second mesh with an index already taken is refused; otherwise the quad nodes would
    // silently switch from the first mesh to the later one.
    if (m.fileIndex < 0 || m.fileIndex >= kMeshTableSize || table[m.fileIndex])
        return r.Fail("bad mesh file index");
    table[m.fileIndex] = &m;
    V3D box[2];
    r.Box(box);
    m.boxMin = box[0];
    m.boxMax = box[1];
    int32_t nv = r.Count(12, "bad vertex count");
    // The test of r.bad keeps an earlier failure, such as a bad count, as the reason reported. The
    // same pattern guards the other size words.
    if (r.Int() != 12 && !r.bad)
        return r.Fail("bad vertex size");
    m.vertices.resize(size_t(nv));
    for (V3D& p : m.vertices) {
        p.x = r.Float();
        p.y = r.Float();
        p.z = r.Float();
    }
    int32_t nt = r.Count(56, "bad triangle count");
    if (r.Int() != 56 && !r.bad)
        return r.Fail("bad triangle size");
    m.triangles.resize(size_t(nt));
    for (sCollisionTri& t : m.triangles) {
        for (uint32_t& c : t.colors)
            c = uint32_t(r.Int());
        t.minY = r.Float();
        t.maxY = r.Float();
        t.stamp = r.Int();
        t.nx = r.Float();
        t.ny = r.Float();
        t.nz = r.Float();
        t.d = r.Float();
        for (int32_t& v : t.v) {
            v = r.Int();
            // Corner indices are checked once here against this mesh's own vertex count. With no
            // vertices, the first triangle already fails.
            if (!r.bad && (v < 0 || v >= nv))
                return r.Fail("bad corner index");
        }
        t.flags = r.U16();
        t.surface = r.U16();
    }
    return !r.bad;
}

// Rebuilds a nested list front to back in one loop. Each pass takes at least 44 bytes (eleven
// words without triangle indices) or fails, so the length of the file bounds the number of nodes.
bool ReadList(Reader& r, CSuelo& s, sCollisionQuad** head, sCollisionMesh* table[kMeshTableSize]) {
    sCollisionQuad** link = head;
    for (;;) {
        r.Header();
        r.Int();
        int32_t index = r.Int();
        if (r.bad)
            return false;
        if (index < 0 || index >= kMeshTableSize || !table[index])
            return r.Fail("bad quad mesh index");
        // Hung into the list before its other fields are read. If one of them is bad, the partly
        // read list is still reachable from the cell when the loader clears the map.
        sCollisionQuad* q = s.NewQuad();
        *link = q;
        link = &q->next;
        s.LinkQuad(q, table[index]);
        int32_t n = r.Count(4, "bad quad index count");
        if (r.Int() != 4 && !r.bad)
            return r.Fail("bad quad index size");
        if (n > 1024)
            DebugPrintf("WARN: Quad with %d triangles\n", n);
        q->triangles.resize(size_t(n));
        // Valid because ReadCollision has read every mesh in full before it reaches the first
        // list.
        const int32_t triCount = int32_t(table[index]->triangles.size());
        for (int32_t& i : q->triangles) {
            i = r.Int();
            if (!r.bad && (i < 0 || i >= triCount))
                return r.Fail("bad quad triangle index");
        }
        q->top = r.Float();
        q->bottom = r.Float();
        q->gapTop = r.Float();
        q->gapBottom = r.Float();
        // Not stored in the file, so it starts from zero.
        q->buildCount = 0;
        int32_t more = r.Int();
        if (r.bad)
            return false;
        if (more == 0)
            return true;
        if (more != 1)
            return r.Fail("bad next flag");
    }
}

// 0, 1 (another sector count: outdated) or -1.
int ReadCollision(Reader& r, CSuelo& s) {
    // Null entries mark indices that no mesh has claimed; both ReadMesh and ReadList depend on
    // that.
    sCollisionMesh* table[kMeshTableSize] = {};
    r.Header();
    r.Int();
    r.Int();
    for (auto& box : s.kindBoxes)
        r.Box(box);
    r.Box(s.collisionBox);
    s.collisionTriCount = r.Int();
    r.Box(s.sizingBox);
    r.Box(s.thirdBox);
    V3D bounds[2];
    r.Box(bounds);
    s.grid.minimum = bounds[0];
    s.grid.maximum = bounds[1];
    s.grid.size.x = r.Float();
    s.grid.size.y = r.Float();
    s.grid.size.z = r.Float();
    if (!ReadMesh(r, s.grid.emptyMesh, table) || !ReadMesh(r, s.grid.spareMesh, table))
        return -1;
    int32_t slots = r.Int();
    if (r.bad)
        return -1;
    // One more than the sectors, for the slot without a sector: a level with 12 sectors expects
    // 13.
    const int expected = s.sectors.Count() + 1;
    if (slots != expected) {
        DebugPrintf("WARN: Collision cache made for %d sector slots, the level has %d\n", slots, expected);
        // Leaves the reader without an error, so the caller reports no damage and only discards
        // what was read.
        return 1;
    }
    // Checked before the loop, since slot indexes the grid's mesh arrays and every mesh needs its
    // own place in the table.
    if (expected > kCollisionSectorSlots || 2 + 3 * expected > kMeshTableSize) {
        r.Fail("too many sectors for the cache");
        return -1;
    }
    // Slot outside, kind inside, exactly as SaveCollision writes them. Swapping the loops would
    // put meshes under the wrong slot and kind without any read failing.
    for (int slot = 0; slot < expected; ++slot)
        for (int kind = 0; kind < 3; ++kind)
            if (!ReadMesh(r, s.grid.meshes[kind][slot], table))
                return -1;
    s.grid.columns = r.Int();
    s.grid.rows = r.Int();
    s.grid.cellSizeX = r.Float();
    s.grid.cellSizeZ = r.Float();
    s.grid.invCellX = r.Float();
    s.grid.invCellZ = r.Float();
    r.Int(); // node count: recounted as the nodes are made
    int32_t cells = r.Count(4, "bad cell count");
    if (r.bad)
        return -1;
    const CQuadGrid& g = s.grid;
    // Multiplied in 64 bits: 65536 columns by 65536 rows would wrap to 0 in 32 bits and so match
    // an empty cell list. The comma expression records the reason and still returns -1.
    if (g.columns < 0 || g.rows < 0 || int64_t(g.columns) * g.rows != cells)
        return r.Fail("cell count is not columns x rows"), -1;
    auto finitePositive = [](float v) { return std::isfinite(v) && v > 0; };
    // Zero, negative, infinite and NaN sizes are refused, and the grid origin must be finite. A
    // grid without cells has nothing to locate, so its sizes are not checked.
    if (cells > 0 && !(finitePositive(g.cellSizeX) && finitePositive(g.cellSizeZ) && finitePositive(g.invCellX) &&
                       finitePositive(g.invCellZ) && std::isfinite(g.minimum.x) && std::isfinite(g.minimum.z)))
        return r.Fail("bad cell size"), -1;
    s.grid.cellCount = cells;
    // All heads start as null, so stopping halfway through the loop leaves the remaining cells
    // empty and not undefined.
    s.grid.cells.assign(size_t(cells), nullptr);
    for (int32_t c = 0; c < cells; ++c) {
        int32_t flag = r.Int();
        if (r.bad)
            return -1;
        if (flag == 1) {
            if (!ReadList(r, s, &s.grid.cells[size_t(c)], table))
                return -1;
        } else if (flag != 0) {
            return r.Fail("bad cell flag"), -1;
        }
    }
    // The list kept outside the cells has the same form. ReadList's result can be ignored here,
    // because every failure in it also sets r.bad, which the last line returns.
    int32_t flag = r.Int();
    if (!r.bad && flag == 1)
        ReadList(r, s, &s.grid.outList, table);
    else if (!r.bad && flag != 0)
        r.Fail("bad out-sector flag");
    // Reads the start of the empty "AMC" chunk that the writer puts after the body, so a file cut
    // off just before it counts as damaged.
    r.Header();
    return r.bad ? -1 : 0;
}

bool AmcPath(const char* scenePath, char* out, int size) {
    return MapCollisionSidePath(scenePath, ".amc", out, size);
}

} // namespace

int SaveCollision(CSuelo& suelo, const char* scenePath) {
    char path[300];
    if (!AmcPath(scenePath, path, int(sizeof(path))))
        return -1;
    // Holds the longest path of 299 characters plus ".tmp" and the terminator, 304 bytes, so
    // snprintf never shortens it.
    char temp[310];
    std::snprintf(temp, sizeof(temp), "%s.tmp", path);
    int fileIndex = 0;
    cChunkStream s;
    if (s.Open(temp, "wbx") == 0) { // made anew: never through a link planted at the name
        CQuadGrid& g = suelo.grid;
        s.BeginUnsizedChunk("AMC");
        s.WriteInt(kCacheVersion);
        s.WriteInt(kCacheVersion2);
        for (auto& box : suelo.kindBoxes)
            WriteBox(s, box);
        WriteBox(s, suelo.collisionBox);
        s.WriteInt(suelo.collisionTriCount);
        WriteBox(s, suelo.sizingBox);
        WriteBox(s, suelo.thirdBox);
        V3D bounds[2] = {g.minimum, g.maximum};
        WriteBox(s, bounds);
        s.WriteFloat(g.size.x);
        s.WriteFloat(g.size.y);
        s.WriteFloat(g.size.z);
        WriteMesh(s, g.emptyMesh, "_unasigned_", &fileIndex);
        WriteMesh(s, g.spareMesh, "_unasigned_", &fileIndex);
        const int sectorCount = std::min(suelo.sectors.Count(), kCollisionSectorSlots - 1);
        s.WriteInt(sectorCount + 1);
        for (int slot = 0; slot <= sectorCount; ++slot) {
            // names are read back into 128-byte buffers
            std::string name = slot == 0 ? "_unasigned_" : suelo.sectors.names[size_t(slot - 1)];
            // Cut to 127 bytes, because ReadMesh rejects a name length of 128 or more and one long
            // name would make the whole cache unreadable.
            if (name.size() >= size_t(kSectorNameSize))
                name.resize(size_t(kSectorNameSize) - 1);
            for (int kind = 0; kind < 3; ++kind)
                WriteMesh(s, g.meshes[kind][slot], name.c_str(), &fileIndex);
        }
        s.WriteInt(g.columns);
        s.WriteInt(g.rows);
        s.WriteFloat(g.cellSizeX);
        s.WriteFloat(g.cellSizeZ);
        s.WriteFloat(g.invCellX);
        s.WriteFloat(g.invCellZ);
        // ReadCollision skips this number and counts the nodes as it makes them; it still takes up
        // its place in the order.
        s.WriteInt(suelo.quadCount);
        s.WriteInt(g.cellCount);
        for (int c = 0; c < g.cellCount && size_t(c) < g.cells.size(); ++c) {
            const sCollisionQuad* head = g.cells[size_t(c)];
            s.WriteInt(head ? 1 : 0);
            if (head)
                WriteList(s, head);
        }
        s.WriteInt(g.outList ? 1 : 0);
        if (g.outList)
            WriteList(s, g.outList);
        s.EndChunk("AMC");
        // An empty closing chunk, whose header the reader asks for at the very end.
        s.BeginUnsizedChunk("AMC");
        s.EndChunk("AMC");
    }
    bool ok = s.GetStatus() == 0;
    // Close stands first in the condition so that it runs even after a write error. It also has to
    // come before the rename, and its own failure counts, as buffered data may only reach the disk
    // here.
    ok = s.Close() == 0 && ok;
    char tempDisk[1040], finalDisk[1040];
    // The stream works with data names, while rename and remove take paths on the disk, so both
    // names are resolved first.
    bool named = ResolveDataName(temp, tempDisk, int(sizeof(tempDisk))) &&
                 ResolveDataName(path, finalDisk, int(sizeof(finalDisk)));
    if (!ok || !named || std::rename(tempDisk, finalDisk) != 0) {
        if (named)
            std::remove(tempDisk);
        FlushDiskPathCache();
        DebugPrintf("SaveCollision: Could not write to file: '%s'\n", path);
        return -1;
    }
    FlushDiskPathCache();
    return 0;
}

// Clears the map before reading and again after any result but 0, so the caller gets either the
// complete collision or an empty one. Returns 0 when loaded, 1 when the sector count differs and
// -1 when damaged.
int LoadCollisionFromMemory(CSuelo& suelo, const uint8_t* data, size_t size, const char* name) {
    suelo.Clear();
    // Null data counts as an empty file, so the first read fails in the ordinary way and the
    // pointer is not followed.
    Reader r{data, data ? size : 0};
    int result = ReadCollision(r, suelo);
    if (result != 0) {
        if (result < 0)
            DebugPrintf("ERROR : Collision data damaged (%s): %s\n", r.what ? r.what : "read failed", name);
        suelo.Clear();
        return result;
    }
    DebugPrintf("Collision data loaded: %s\n", name);
    DebugPrintf("QuadGrid: %d x %d  (NumTri: %d)  (size: %.2f %.2f)\n", suelo.grid.columns, suelo.grid.rows,
                suelo.collisionTriCount, double(suelo.grid.cellSizeX), double(suelo.grid.cellSizeZ));
    return 0;
}

int LoadCollision(CSuelo& suelo, const char* scenePath) {
    char path[300];
    if (!AmcPath(scenePath, path, int(sizeof(path)))) {
        suelo.Clear();
        return -1;
    }
    // Answers 1, the same as for a cache with another sector count, before anything is loaded or
    // cleared.
    if (CompareFileTimes(path, scenePath, 0) < 0)
        return 1;
    void* buffer = nullptr;
    uint32_t size = 0;
    if (!LoadFileToMemory(path, &buffer, &size, 0)) {
        DebugPrintf("Collision data not found: %s\n", path);
        suelo.Clear();
        return -1;
    }
    int result = LoadCollisionFromMemory(suelo, static_cast<const uint8_t*>(buffer), size, path);
    // Can be freed straight away, damaged file or not, since the reader copied every value.
    MemFree(buffer);
    return result;
}

// Passes LoadCollision's result on unchanged. The memory and timing report is printed for failed
// loads too; only the last message tells of success.
int CSuelo::LoadFromCache(CEscena* scene) {
    if (!scene)
        return -1;
    auto start = std::chrono::steady_clock::now();
    int result = LoadCollision(*this, scene->GetName());
    memoryUsed = int32_t(std::min<size_t>(MemoryHeld(), 0x7FFFFFFF));
    if (grid.cellSizeX > 400 || grid.cellSizeZ > 400)
        DebugPrintf("WARN: Collision quad size: %.2f %.2f\n", double(grid.cellSizeX), double(grid.cellSizeZ));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DebugPrintf("Map collision memory: %d Kb  [Quads: %d]  [%.2f sec.]\n", memoryUsed / 1024, quadCount, seconds);
    if (result == 0)
        DebugPrintf("Level loaded from SM3+AMC\n");
    return result;
}
