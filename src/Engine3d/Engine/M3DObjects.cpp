// Kind blocks of exported objects: triangle meshes baked through the
// object's transform (with skin weights and per-corner channels), cameras,
// lights and portals. Indices read from the file are checked against the
// counts of the block: a face naming a corner outside them is dropped.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/LeeDatos/LeeDatos.h"
#include "Engine3d/Engine/M3DLoad.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/MatrixOps.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Util/Arch_dat/TypedFields.h"
#include "Engine3d/Util/EngineError.h"
#include "Global/Math/Quaternion.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/PackColor/PackColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Limit handed to M3DReadCount for the counts of a mesh. A count at the limit, 4194304, still
// gives nf * 3 = 12582912 corners, which fits the int the normals loop counts with.
constexpr int kMaxMeshItems = 1 << 22;

// One bone of a vertex as the file gives it, by name. The name stays text until BindSkins looks it
// up among the scene's nodes.
struct sInfluence {
    std::string bone;
    float weight;
};

// Repeats summed, at most three bones (the largest), weights under 0.01
// shared out, largest first.
void CleanWeights(std::vector<sInfluence>* list) {
    std::vector<sInfluence>& v = *list;
    // The cut comes before the small weights are shared out, and the weight of the bones cut off
    // is not handed on: 0.4, 0.3, 0.2, 0.1 leaves 0.4, 0.3, 0.2.
    if (v.size() > size_t(M3D_MAX_BONES_PER_VERTEX)) {
        std::stable_sort(v.begin(), v.end(),
                         [](const sInfluence& a, const sInfluence& b) { return a.weight > b.weight; });
        v.resize(M3D_MAX_BONES_PER_VERTEX);
    }
    // i moves on only past a weight that stays. After a removal the last entry sits in slot i and
    // must be tested too, with the share it has just received.
    for (size_t i = 0; i < v.size();) {
        if (v[i].weight >= 0.01f) {
            ++i;
            continue;
        }
        size_t n = v.size();
        // A lone influence under 0.01 is simply removed, which leaves the list empty; the test
        // also keeps n - 1 from being a divisor of zero.
        if (n > 1) {
            // With 0.6, 0.395 and 0.005, the last goes and each of the others gets 0.0025: 0.6025
            // and 0.3975. The sum is unchanged.
            float share = v[i].weight / float(n - 1);
            for (size_t k = 0; k < n; ++k)
                if (k != i)
                    v[k].weight += share;
        }
        v[i] = v[n - 1];
        v.pop_back();
    }
    // Moving the last entry into the freed slot can break the order, so the list is sorted again;
    // ReadSkin stores the weights in this order.
    std::stable_sort(v.begin(), v.end(), [](const sInfluence& a, const sInfluence& b) { return a.weight > b.weight; });
}

// Reads the weighted vertices of a mesh into its skin records. Only the weights are final here:
// the bone names wait in a M3DPendingSkin until BindSkins turns them into node ids.
void ReadSkin(CMallaTri* mesh, int vertexCount) {
    M3DReadInt("Version:");
    M3DReadInt("PhyVersion:");
    int m = M3DReadCount("NumVert:", 3, kMaxMeshItems);
    if (!M3DOk())
        return;
    // Made only once the count was read, so a block that fails in its header leaves the mesh
    // without skin records and with nothing pending.
    mesh->CreateSkinRecords();
    // Three name slots per vertex in one flat list: bone b of vertex v is at v * 3 + b, so bone 1
    // of vertex 5 is entry 16. BindSkins reads it with the same formula.
    M3DPendingSkin pending{mesh, std::vector<std::string>(size_t(vertexCount) * 3)};
    for (int j = 0; j < m && M3DOk(); ++j) {
        int vertex = M3DReadIndexValue();
        int k = M3DReadInt(nullptr);
        if (k < 0 || k > 256) {
            M3DFail("NumVert:", "bone count out of bounds");
            break;
        }
        std::vector<sInfluence> list;
        for (int b = 0; b < k && M3DOk(); ++b) {
            char name[256];
            M3DReadName("Bone:", name, sizeof(name));
            float w = M3DReadFloat(nullptr);
            // Mapped before the comparison, so two file names that map to one node name are summed
            // as one bone.
            M3DMapNodeName(name, sizeof(name));
            auto same = std::find_if(list.begin(), list.end(), [&](const sInfluence& x) { return x.bone == name; });
            if (same != list.end())
                same->weight += w;
            else
                list.push_back({name, w});
        }
        if (!M3DOk())
            break;
        // Tested only after all the bones of the row are read, so that skipping the vertex leaves
        // the reader at the start of the next row.
        if (vertex < 0 || vertex >= vertexCount || !mesh->skin) {
            DebugPrintf("WARNING : M3D '%s': weighted vertex %d outside the mesh's %d ignored\n", M3D().path, vertex,
                        vertexCount);
            continue;
        }
        CleanWeights(&list);
        SkinRecord& s = mesh->GetSkinRecord(vertex);
        s.influenceCount = uint8_t(list.size());
        for (size_t b = 0; b < 3; ++b) {
            // No id is known yet, so each slot holds -1. Unused slots also get weight 0 and an
            // empty name, which ApplyNodeIniFlags and BindSkins both recognise as no bone.
            s.bones[b] = -1;
            s.weights[b] = b < list.size() ? list[b].weight : 0.0f;
            pending.names[size_t(vertex) * 3 + b] = b < list.size() ? list[b].bone : std::string();
        }
    }
    // The entry refers to the mesh by address. A pass that deletes the mesh before BindSkins must
    // drop the entry first, through ForgetPendingSkin.
    M3D().skins.push_back(std::move(pending));
}

// One channel block into a corner channel; the faces whose entries fall
// outside the block are marked for dropping.
void ReadChannelBlock(CMallaTri* mesh, int entries, int corner, int mappingChannel, std::vector<uint8_t>* dropped) {
    std::vector<V3D> values;
    values.resize(size_t(entries));
    for (int i = 0; i < entries && M3DOk(); ++i) {
        float v[3];
        M3DReadIndexedFloats(i, v, 3);
        // Every component of mapping channel 11 is inverted: 0.25 is stored as 0.75.
        if (mappingChannel == 11)
            for (float& x : v)
                x = 1.0f - x;
        // Channel 2 has its second coordinate flipped, as M3DReadGeometry does with v of the main
        // texture vertices.
        if (mappingChannel == 2)
            v[1] = 1.0f - v[1];
        values[size_t(i)] = V3D(v[0], v[1], v[2]);
    }
    mesh->CreateChannel(corner);
    const CornerChannel* ch = mesh->GetChannel(corner);
    // A row is read for each face, those already marked as dropped included, because the rows are
    // numbered by the file's faces. The triangle count must therefore still be the file's count
    // here.
    for (int f = 0; f < mesh->GetTriangleCount() && M3DOk(); ++f) {
        int k[3];
        M3DReadIndexedInts(f, k, 3);
        if (!M3DOk())
            break;
        if (k[0] < 0 || k[1] < 0 || k[2] < 0 || k[0] >= entries || k[1] >= entries || k[2] >= entries) {
            DebugPrintf("WARNING : M3D '%s': face %d names channel entries outside %d; face dropped\n", M3D().path, f,
                        entries);
            (*dropped)[size_t(f)] = 1;
            continue;
        }
        if (ch && ch->entries) {
            // Same corner order 0, 2, 1 as the vertices, texture vertices and normals get in
            // M3DReadGeometry; with another order the values would land on the wrong corners.
            ch->entries[f][0] = values[size_t(k[0])];
            ch->entries[f][1] = values[size_t(k[2])];
            ch->entries[f][2] = values[size_t(k[1])];
        }
    }
}

// Closes the gaps of the marked faces in place, keeping the order of the rest: with face 1 of 0,
// 1, 2 dropped, face 2 moves to place 1 and the count becomes 2. It must come after every block of
// the mesh, since the marks and the file's rows use the old face numbers.
void DropFaces(CMallaTri* mesh, const std::vector<uint8_t>& dropped) {
    int kept = 0;
    for (int f = 0; f < mesh->GetTriangleCount(); ++f) {
        if (dropped[size_t(f)])
            continue;
        // Until the first dropped face each face is already in its place and nothing is copied.
        // Afterwards the channel entries move along with the triangle, or they would belong to
        // another face.
        if (kept != f) {
            mesh->triangles[kept] = mesh->triangles[f];
            for (CornerChannel* ch : mesh->channels)
                if (ch && ch->entries)
                    std::memcpy(ch->entries[kept], ch->entries[f], sizeof(ch->entries[f]));
        }
        ++kept;
    }
    mesh->triangleCount = kept;
}

// A count of zero rejects every face, as no index is below it.
bool CornersInside(const int k[3], int count) {
    return k[0] >= 0 && k[1] >= 0 && k[2] >= 0 && k[0] < count && k[1] < count && k[2] < count;
}

// An option "(key=n)" of a node name: blanks and a '+' allowed, key in any case.
bool NameOption(const char* name, const char* key, int32_t* value) {
    size_t n = std::strlen(key);
    // Each '(' of the name is tried in turn. One whose key, '=' or number does not fit sends the
    // search on to the next.
    for (const char* p = std::strchr(name, '('); p; p = std::strchr(p + 1, '(')) {
        const char* q = p + 1;
        while (*q == ' ' || *q == '\t')
            ++q;
        if (*q == '+')
            ++q;
        if (strncasecmp(q, key, n) != 0)
            continue;
        q += n;
        while (*q == ' ' || *q == '\t')
            ++q;
        // strncasecmp looks only at the key's own length; demanding '=' next, after blanks, keeps
        // "multx=5" from passing as "mult".
        if (*q != '=')
            continue;
        if (ReadFieldsV(q + 1, "&l", value) == 1)
            return true;
    }
    return false;
}

// Turns a direction by the node's rotation alone; the node's position has no part in it.
V3D RotateByNode(const CNodo3D* node, const V3D& v) {
    M4D r;
    QuatToMatrix(&r, node->rotation);
    V3D out;
    M4DTransformVector(&out, v, r);
    return out;
}

// A file normal through the normal matrix, made unit length: the same
// arithmetic as M4DTransformVector and V3D::Length, here where it inlines,
// as a mesh has three normals a face.
inline V3D UnitNormal(const V3D& v, const M4D& N) {
    // Elements 12 to 14, the translation, are left out: a normal is a direction and must not shift
    // with the mesh's position.
    const float* m = N.m;
    V3D n(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
          v.x * m[2] + v.y * m[6] + v.z * m[10]);
    double square = double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z;
    // an exactly unit normal (the faces along the axes) comes out as it is
    if (square == 1.0)
        return n;
    float len = static_cast<float>(std::sqrt(square));
    // A zero normal is returned as it is instead of being divided by its length. M3DReadGeometry
    // relies on this for its starting value.
    return len != 0.0f ? n * (1.0f / len) : n;
}

// Keeps only the mapped name of the target, since its node is looked up later. The flag set in the
// context is what makes LinkNodeTargets walk the nodes at all.
void ReadTarget(M3DObjectRecord* record) {
    if (M3DReadBool("TieneObjetivo:")) {
        char name[256];
        M3DReadName("NombreObjetivo:", name, sizeof(name));
        M3DMapNodeName(name, sizeof(name));
        record->target1 = name;
        M3D().targets = true;
    }
}

// The float and int readers of a mesh block's rows, by the values' type.
inline int ReadPlainRows(const int* expected, int first, int n, float* rows, int count) {
    return M3DReadPlainFloatRows(expected, first, n, rows, count);
}
inline int ReadPlainRows(const int* expected, int first, int n, int* rows, int count) {
    return M3DReadPlainIntRows(expected, first, n, rows, count);
}
inline void ReadIndexed(int expected, float* values, int count) {
    M3DReadIndexedFloats(expected, values, count);
}
inline void ReadIndexed(int expected, int* values, int count) {
    M3DReadIndexedInts(expected, values, count);
}
// Row i read by itself where the run before it stopped, and the next run after it.
template <class T>
__attribute__((noinline)) void ReadRowAlone(T* row, const int* expected, int i, int n, int count, int* plain) {
    // Reads the row the run could not take, then starts a new run behind it. If the run stopped at
    // row 10 and the next takes 5 rows, *plain becomes 10 + 1 + 5 = 16, the next row not yet read.
    ReadIndexed(expected ? expected[i] : i, row, count);
    *plain = i + 1 + ReadPlainRows(expected ? expected + i + 1 : nullptr, i + 1, n - i - 1, row + count, count);
}
// Row i of a mesh block of n rows (count values each) read at once into
// rows: where the run of usual lines read before it stopped (*plain), the
// row is read by itself, with its reports, and the next run after it. A
// row's index is expected[i], or i without expected. Inline: most rows
// were read in a run and are only their place in rows.
template <class T> inline T* BlockRow(std::vector<T>& rows, const int* expected, int i, int n, int count, int* plain) {
    // The pointer is into the shared buffer and lasts until its next resize, so each block sizes
    // the buffer before its loop.
    T* row = rows.data() + size_t(i) * size_t(count);
    // Rows must be asked for in rising order without gaps: everything below *plain is already in
    // the buffer, and reaching *plain reads on in the file.
    if (__builtin_expect(i >= *plain, 0))
        ReadRowAlone(row, expected, i, n, count, plain);
    return row;
}

} // namespace

// Reads a whole mesh block in the order the file stores it: header, vertices, skin, faces, texture
// vertices, extra channels, normals. Any type other than "Malla" leaves the node without a mesh.
void M3DReadGeometry(CNodo3D* node, M3DObjectRecord* r) {
    M3DLoadContext& c = M3D();
    char word[256];
    M3DReadWord("TipoGeom:", word, sizeof(word));
    if (!M3DOk() || std::strcmp(word, "Malla") != 0)
        return;
    int nv = M3DReadCount("NumVerts:", 4, kMaxMeshItems);
    int nt = M3DReadCount("NumTVerts:", 3, kMaxMeshItems);
    int nf = M3DReadCount("NumCaras:", 5, kMaxMeshItems);
    // The counts come from the file, so before anything is sized by them their sum is held against
    // the bytes left, with the same 4, 3 and 5 passed to the count reads.
    if (M3DOk() && long(nv) * 4 + long(nt) * 3 + long(nf) * 5 > LeeDatosBytesLeft())
        M3DFail("NumCaras:", "mesh larger than the file");
    M3DReadBool("DefMalla:");
    M3DTransformParts local;
    M3DReadTransformParts("local_a_pivote", &local);
    int material = M3DReadInt("Material:");
    M3DReadVector("ColorMalla:");
    if (!M3DOk())
        return;
    r->localToPivot = ComposeTransformParts(local);
    M4D M;
    // The vertices are baked through the pivot offset and the stretch together. The node's
    // rotation and position are not part of M; they stay on the node.
    M4DMultiply(r->localToPivot, &M, r->stretch);
    M4D inverse, N;
    // Normals go through the transposed inverse of M, which keeps them perpendicular to the
    // surface under uneven scaling: with x doubled, (1, 1, 0) becomes (0.5, 1, 0) before it is
    // made unit length. A matrix without an inverse leaves them unturned.
    if (!M4DInverseAffine(&inverse, M))
        inverse.SetIdentity();
    MatrixTranspose(&N, inverse);

    auto* mesh = new CMallaTri();
    // Attached before the blocks are read: when a read fails the loops stop, and the partly filled
    // mesh stays on the node.
    node->SetObject(mesh);
    mesh->SetCounts(nv, nt, nf);
    for (int f = 0; f < nf; ++f)
        mesh->GetTriangle(f) = TriangleRecord{};
    std::vector<uint8_t>& dropped = c.meshDropped;
    // The buffers live in the load context and are reused from mesh to mesh, so the marks of the
    // previous mesh must be reset here.
    dropped.assign(size_t(nf), 0);

    // the usual lines of each block are read at once, any other one by one
    std::vector<float>& floatRows = c.meshFloatRows;
    std::vector<int>& intRows = c.meshIntRows;
    floatRows.resize(size_t(nv) * 3);
    int plain = M3DReadPlainFloatRows(nullptr, 0, nv, floatRows.data(), 3);
    for (int i = 0; i < nv && M3DOk(); ++i) {
        const float* xyz = BlockRow(floatRows, nullptr, i, nv, 3, &plain);
        // The file's second and third axes change places: (1, 2, 3) becomes (1, 3, 2). The normals
        // are swapped the same way.
        V3D p(xyz[0], xyz[2], xyz[1]);
        V3D out = p;
        M4DTransformPoint(&out, p, M);
        mesh->SetVertex(i, out);
    }
    // The version is tested first because reading the flag moves the reader; files up to version
    // 12 are not asked for it.
    if (c.version > 12 && M3DReadBool("Physique:"))
        ReadSkin(mesh, nv);

    bool renderable = !(node->flags & NODO_NO_RENDER);
    uint32_t triFlags = node->GetName() && std::strstr(node->GetName(), "(+shadow_opt)") ? 1 : 0;
    std::vector<int>& corners = c.meshCorners;
    corners.assign(size_t(nf) * 3, 0);
    CMaterial* marked = nullptr;
    intRows.resize(size_t(nf) * 4);
    plain = M3DReadPlainIntRows(nullptr, 0, nf, intRows.data(), 4);
    for (int f = 0; f < nf && M3DOk(); ++f) {
        const int* values = BlockRow(intRows, nullptr, f, nf, 4, &plain);
        int k[3] = {values[0], values[1], values[2]};
        int sub = values[3];
        if (!M3DOk())
            break;
        // Copied before the range check, in file order: the normals block has lines for dropped
        // faces too, and each is expected under these indices.
        std::memcpy(&corners[size_t(f) * 3], k, sizeof(k));
        if (!CornersInside(k, nv)) {
            DebugPrintf("WARNING : M3D '%s': face %d names vertices outside %d; face dropped\n", c.path, f, nv);
            dropped[size_t(f)] = 1;
            continue;
        }
        // Swapping two axes mirrors the mesh, so the second and third corners are exchanged to
        // keep the faces turned the same way.
        mesh->SetTriangleVertices(f, k[0], k[2], k[1]);
        CMaterial* m = FindFaceMaterial(material, sub);
        mesh->SetTriangleMaterial(f, m);
        // marking walks the material table; faces of one material in a row mark it once
        if (m != marked) {
            M3DMarkMaterialUsed(m, renderable);
            marked = m;
        }
        mesh->SetTriangleFlags(f, triFlags);
    }
    floatRows.resize(size_t(nt) * 2);
    plain = M3DReadPlainFloatRows(nullptr, 0, nt, floatRows.data(), 2);
    for (int i = 0; i < nt && M3DOk(); ++i) {
        const float* uv = BlockRow(floatRows, nullptr, i, nt, 2, &plain);
        const float u = uv[0], v = uv[1];
        // v is flipped before it is scaled: with preScaleV 2, a v of 0.25 becomes 0.75 * 2 = 1.5.
        mesh->SetUV(i, u * c.preScaleU, (1.0f - v) * c.preScaleV);
    }
    if (nt > 0) {
        intRows.resize(size_t(nf) * 3);
        plain = M3DReadPlainIntRows(nullptr, 0, nf, intRows.data(), 3);
        for (int f = 0; f < nf && M3DOk(); ++f) {
            int* k = BlockRow(intRows, nullptr, f, nf, 3, &plain);
            if (!M3DOk())
                break;
            if (!CornersInside(k, nt)) {
                DebugPrintf("WARNING : M3D '%s': face %d names texture vertices outside %d; face dropped\n", c.path, f,
                            nt);
                dropped[size_t(f)] = 1;
                continue;
            }
            mesh->SetTriangleUVs(f, k[0], k[2], k[1]);
        }
    }
    if (c.version > 14) {
        // The list of channels ends at -1; the guard bounds it at 256 when no such end comes.
        for (int guard = 0; guard < 256 && M3DOk(); ++guard) {
            int channel = M3DReadInt("MappingChannel:");
            if (!M3DOk() || channel == -1)
                break;
            int k = M3DReadCount("NumTVerts:", 4, kMaxMeshItems);
            int corner = channel == 10 ? 0 : channel == 11 ? 1 : channel == 12 ? 2 : channel == 2 ? 4 : -1;
            if (corner >= 0 && M3DOk())
                ReadChannelBlock(mesh, k, corner, channel, &dropped);
        }
        int k = M3DReadCount("VertexColors:", 4, kMaxMeshItems);
        // Goes to corner channel 0, the one mapping channel 10 also uses. Passing 0 as the mapping
        // channel means neither of the flips is applied.
        if (k > 0 && M3DOk())
            ReadChannelBlock(mesh, k, 0, 0, &dropped);
    }
    // a normal's line is indexed by its corner's vertex
    const int normals = nf * 3;
    floatRows.resize(size_t(normals) * 3);
    plain = M3DReadPlainFloatRows(corners.data(), 0, normals, floatRows.data(), 3);
    // a flat face's corners (and a box side's two faces) repeat one normal:
    // the same bits give the same unit normal, made once
    float last[3] = {0.0f, 0.0f, 0.0f};
    // The cache starts as a matching pair, a zero normal and its result. A leading zero normal
    // equals last and would otherwise take a value never computed.
    V3D lastUnit = UnitNormal(V3D(0.0f, 0.0f, 0.0f), N);
    for (int f = 0; f < nf && M3DOk(); ++f) {
        V3D n[3];
        for (int j = 0; j < 3 && M3DOk(); ++j) {
            const float* xyz = BlockRow(floatRows, corners.data(), f * 3 + j, normals, 3, &plain);
            if (std::memcmp(xyz, last, sizeof(last)) != 0) {
                std::memcpy(last, xyz, sizeof(last));
                lastUnit = UnitNormal(V3D(xyz[0], xyz[2], xyz[1]), N);
            }
            n[j] = lastUnit;
        }
        // The lines of a dropped face are still read, to stay in step with the file; only storing
        // them is skipped.
        if (M3DOk() && !dropped[size_t(f)])
            mesh->SetTriangleNormals(f, n[0], n[2], n[1]);
    }
    DropFaces(mesh, dropped);
}

void M3DReadCamera(CNodo3D* node, M3DObjectRecord* r) {
    auto* cam = new CCamara();
    node->SetObject(cam);
    // The camera gets its node before its fields are read; position and target below are taken
    // from that node.
    cam->SetNode(node);
    ReadTarget(r);
    cam->fov = M3DReadFloat("FOV:");
    if (M3DReadBool("InfoRecorte:")) {
        cam->nearPlane = M3DReadFloat("RecorteCercano:");
        cam->farPlane = M3DReadFloat("RecorteLejano:");
    }
    cam->secondNear = M3DReadFloat("RangoCerca:");
    cam->secondFar = M3DReadFloat("RangoLejos:");
    M3DReadFloat("DistObjetivo:");
    cam->position = node->position;
    // A point one unit from the camera along the node's turned -Y axis. It is provisional:
    // LinkNodeTargets replaces it when the camera names a target node that exists.
    cam->target = node->position + RotateByNode(node, V3D(0.0f, -1.0f, 0.0f));
    // Limits the depth range: near 0.01 with far 100000 is a ratio of 10000000, so the planes
    // become 1 and 100000. The test also covers planes the file did not give.
    if (cam->farPlane / cam->nearPlane > 1000000.0f) {
        cam->nearPlane = 1.0f;
        cam->farPlane = 100000.0f;
    }
}

void M3DReadLight(CNodo3D* node, M3DObjectRecord* r) {
    char kind[32];
    M3DReadWord("TipoLuz:", kind, sizeof(kind));
    auto* light = new CLuz();
    node->SetObject(light);
    light->SetNode(node);
    // Remembers the kind word itself: the box lines must be read for every "box" light, even when
    // "UseBox:" then turns boxLight off.
    bool box = false;
    if (!std::strcmp(kind, "omni")) {
        light->kind = CLuz::KIND_OMNI;
    } else if (!std::strcmp(kind, "box")) {
        light->kind = CLuz::KIND_OMNI;
        light->boxLight = 1;
        box = true;
    } else if (!std::strcmp(kind, "spot") || !std::strcmp(kind, "tspot") || !std::strcmp(kind, "fspot")) {
        light->kind = CLuz::KIND_SPOT;
    } else if (!std::strcmp(kind, "dir") || !std::strcmp(kind, "tdir")) {
        light->kind = CLuz::KIND_DIRECTIONAL;
    } else {
        ReportEngineErrorText(1, "Tipo de luz no válido: '%s'", kind);
    }
    ReadTarget(r);
    char shadow[64];
    M3DReadWord("Sombra:", shadow, sizeof(shadow));
    light->castsShadow = std::strcmp(shadow, "Off") != 0 ? 1 : 0;
    bool active = M3DReadBool("Activa:");
    light->SetEnabled(0x1, active);
    M3DReadBool("Rebasar:");
    V3D col = M3DReadVector("Color:");
    // M3DReadVector hands back the second and third values exchanged, as for a position; taking z
    // before y restores the order red, green, blue.
    float rgb[3] = {col.x, col.z, col.y};
    // An inactive light gets white in place of its colour, while its intensity is still read and
    // packed.
    if (!active)
        rgb[0] = rgb[1] = rgb[2] = 1.0f;
    float intensity = M3DReadFloat("Intens:");
    uint8_t packed[8];
    PackColorRGB8(packed, rgb, intensity);
    // PackColorRGB8 fills eight bytes: the first four are the colour, the last four the intensity,
    // copied bytewise into their fields.
    std::memcpy(light->colour.rgba, packed, 4);
    std::memcpy(&light->colour.intensity, packed + 4, 4);
    if (light->kind == CLuz::KIND_SPOT || light->kind == CLuz::KIND_DIRECTIONAL) {
        light->hotspot = M3DReadFloat("Hotspot:");
        light->falloff = M3DReadFloat("Falloff:");
    }
    const V3D& s = r->pivot.scale;
    if (M3DReadBool("Atenuacion:")) {
        // The range is a single number, so an uneven scale counts by its mean: scale (1, 2, 3)
        // gives 2, and a start of 10 becomes 20.
        float mean = (s.x + s.y + s.z) / 3.0f;
        light->attenuationStart = M3DReadFloat("AtenIni:") * mean;
        light->range = M3DReadFloat("AtenFin:") * mean;
    }
    if (box) {
        M3DReadInt("BoxLight:");
        light->boxLight = M3DReadBool("UseBox:") ? 1 : 0;
        V3D size = M3DReadVector("BoxSize:");
        light->boxSize = V3D(size.x * s.x, size.z * s.y, size.y * s.z); // file order, not swapped
        light->useProjection = M3DReadBool("UseProj:") ? 1 : 0;
        light->projectionId = M3DReadInt("ProjID:");
        // Half the diagonal reaches the corners of the box from its centre: a 2 x 3 x 6 box has
        // length 7 and range 3.5. This replaces any range from "AtenFin:".
        if (light->boxLight)
            light->range = 0.5f * light->boxSize.Length();
    }
    light->localPosition = node->position;
    M4DTransformVector(&light->localDirection, V3D(0.0f, -1.0f, 0.0f), r->stretch);
    if (const char* name = node->GetName()) {
        int32_t n = 0;
        // The number is in hundredths: "lamp(mult=150)" gives a multiplier of 1.5. Without the
        // option the field is left alone.
        if (NameOption(name, "mult", &n))
            light->multiplier = float(n) * 0.01f;
        if (NameOption(name, "radcoef", &n))
            light->radiusCoef = float(n) * 0.01f;
    }
}

// Reads a portal's size and the names of the nodes on its two sides. The names wait in the object
// record until LinkNodeTargets finds the nodes.
void M3DReadPortal(CNodo3D* node, M3DObjectRecord* r) {
    auto* portal = new CPortal();
    node->SetObject(portal);
    portal->SetNode(node);
    M3DReadInt("Version:");
    float w = M3DReadFloat("Ancho:");
    float h = M3DReadFloat("Alto:");
    char side[256];
    M3DReadName("Lado1:", side, sizeof(side));
    M3DMapNodeName(side, sizeof(side));
    r->target1 = side;
    M3DReadName("Lado2:", side, sizeof(side));
    M3DMapNodeName(side, sizeof(side));
    r->target2 = side;
    M3D().targets = true;
    V3D a, b;
    // The size is measured after the stretch, as the length of each stretched edge: a width of 2
    // under a threefold x scale gives 6.
    M4DTransformVector(&a, V3D(w, 0, 0), r->stretch);
    M4DTransformVector(&b, V3D(0, 0, h), r->stretch);
    portal->width = a.Length();
    portal->height = b.Length();
}
