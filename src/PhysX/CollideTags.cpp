// Collide tags and the cooked collision meshes per collide kind.
//
// A cook goes to memory first and reaches its file only when it succeeded;
// the file itself is written to a temporary name and renamed into place, so
// an interrupted build leaves the old file or none.
#include "PhysX/CollideTags.h"

#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/Physics.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// A node's name is searched for a tag only when this flag is set; a tagged name without it counts
// as kind 0.
constexpr uint32_t kNodeCollide = 0x1000;
// Matters only under forceCollide, where it leaves the node out even if its name carries a tag.
constexpr uint32_t kNodeNoVTest = 0x4000;

// Kinds of each box: 0 all, then four groups.
bool BoxTakesKind(int box, int kind) {
    // The groups overlap, so one face may grow several boxes: kind 1 counts in all five, kind 8 in
    // boxes 0, 2 and 4, kind 9 in box 0 alone.
    switch (box) {
    case 0:
        return kind >= 1 && kind <= 13;
    case 1:
        return kind == 1 || kind == 2;
    case 2:
        return kind == 1 || (kind >= 3 && kind <= 8) || kind == 10;
    case 3:
        return kind == 1 || (kind >= 3 && kind <= 7) || kind == 10;
    case 4:
        return kind == 1 || kind == 3 || kind == 6 || kind == 8 || kind == 10;
    }
    return false;
}

// Tests the length of the cross product of two edges. The negated comparison also catches NaN,
// which fails every ordering test. Corners (0,0,0), (1,0,0), (2,0,0) give length 0, so that face
// is dropped.
bool ZeroNormal(const V3D& a, const V3D& b, const V3D& c) {
    V3D u = b - a, v = c - a;
    V3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    float len = n.Length();
    return !(len > 0.0f) || !std::isfinite(len);
}

} // namespace

int GetCollideTag(const char* name) {
    if (!name)
        return 0;
    // k is the answer when no known code follows: "(+collide:FOO)" or a code without its closing
    // bracket gives 0, or 1 if the name also holds a plain "(+collide)". The tag itself is matched
    // with case, unlike the code.
    int k = std::strstr(name, "(+collide)") ? 1 : 0;
    const char* at = std::strstr(name, "(+collide:");
    if (!at)
        return k;
    const char* code = at + std::strlen("(+collide:");
    const char* end = std::strchr(code, ')');
    if (!end)
        return k;
    const size_t n = size_t(end - code);
    // The lengths must agree too, so "AI" does not match "AI2D" and the order of the tests below
    // is free.
    auto is = [&](const char* text) { return n == std::strlen(text) && strncasecmp(code, text, n) == 0; };
    if (is("VIS"))
        return 2;
    if (is("LOGIC"))
        return 3;
    if (is("CHAR"))
        return 4;
    if (is("AI2D"))
        return 7;
    if (is("AI3D"))
        return 8;
    if (is("WALL"))
        return 5;
    if (is("AI"))
        return 6;
    if (is("PLAYER"))
        return 9;
    return k;
}

bool MapCollisionSidePath(const char* scenePath, const char* suffix, char* out, int outSize) {
    if (!scenePath || !*scenePath || !CheckDataName(scenePath)) {
        DebugPrintf("ERROR : map collision: scene path refused: '%s'\n", scenePath ? scenePath : "");
        return false;
    }
    char base[260];
    ExpandFileNameTemplate(base, scenePath, "&U&D&N", int(sizeof(base)));
    // snprintf returns the length the full text needs, so n equal to outSize already means a cut
    // name. out may then hold a partial path and must not be used.
    int n = std::snprintf(out, size_t(outSize), "%s%s", base, suffix);
    if (n < 0 || n >= outSize) {
        DebugPrintf("ERROR : map collision: path too long: '%s'\n", scenePath);
        return false;
    }
    return true;
}

void RemoveMapCollisionFile(const char* path) {
    char disk[1040];
    if (!path || !ResolveDataName(path, disk, int(sizeof(disk))))
        return;
    // The cached disk paths are dropped only when a file really went; a file that was absent
    // changes nothing.
    if (std::remove(disk) == 0)
        FlushDiskPathCache();
}

// Leaves path untouched when the mesh has no such faces or the cook fails, so a caller that must
// not keep an old file removes it first, as SaveCookedCollisionMesh does.
int CookCollisionKind(const char* path, const CMallaTri* mesh, int kind) {
    if (!mesh || mesh->triangleCount <= 0 || mesh->vertexCount <= 0)
        return -1;
    std::vector<uint32_t> indices;
    std::vector<uint16_t> materials;
    for (int t = 0; t < mesh->triangleCount; ++t) {
        const TriangleRecord& f = mesh->triangles[t];
        // Reads back what MakeCollideFaceTag packed: kind 3 with surface 5 is 0x05000300, which
        // gives 3 here and 5 from the shift by 24 below. Four bits are enough for kinds up to 13.
        if (int((f.flags >> 8) & 0xF) != kind)
            continue;
        for (int k = 0; k < 3; ++k)
            indices.push_back(uint32_t(f.vertices[k]));
        materials.push_back(uint16_t(f.flags >> 24));
    }
    if (materials.empty())
        return -1;
    // The descriptor only points at the arrays, so they must outlive the cook. All vertices of the
    // mesh are passed, used by this kind or not, because the indices count from its first vertex.
    NxTriangleMeshDesc desc;
    desc.numVertices = NxU32(mesh->vertexCount);
    desc.numTriangles = NxU32(materials.size());
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = mesh->positions;
    desc.triangles = indices.data();
    desc.flags = 0;
    desc.materialIndexStride = 2;
    desc.materialIndices = materials.data();
    MemoryWriteBuffer cooked;
    if (!NxCookTriangleMesh(desc, cooked) || cooked.failed()) {
        DebugPrintf("ERROR : CookCollisionKind: kind %d could not be cooked: '%s'\n", kind, path);
        return -1;
    }
    UserStream out(path, false);
    out.storeBuffer(cooked.data, cooked.currentSize);
    return out.Close() ? 0 : -1;
}

void SaveCookedCollisionMesh(CEscena* scene, bool forceCollide, V3D boxes[5][2]) {
    // Boxes start inside out, so the first point sets both corners, and a box that no face reached
    // can be recognised further down.
    for (int b = 0; b < 5; ++b) {
        boxes[b][0] = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
        boxes[b][1] = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    }
    if (!scene)
        return;
    // Must come before the loop, which reads each node's world matrix.
    scene->UpdateAllTransforms();
    CMallaTri gathered;
    for (CNodo3D* node = scene->first; node; node = node->next) {
        int kind = (node->flags & kNodeCollide) ? GetCollideTag(node->GetName()) : 0;
        if (forceCollide) {
            if (node->flags & kNodeNoVTest)
                kind = 0;
            else if (kind == 0)
                kind = 1;
        }
        if (kind == 0 || node->GetObjectType() != OBJ3D_MALLATRI)
            continue;
        // The transform goes to a local mesh, which brings the faces of all nodes into one space.
        CMallaTri copy(static_cast<const CMallaTri*>(node->object));
        copy.Transform(node->world);
        for (int t = 0; t < copy.triangleCount; ++t) {
            const TriangleRecord& f = copy.triangles[t];
            CornerRecord c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = copy.GetCorner(t, k);
            V3D p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = V3D(c[k].position[0], c[k].position[1], c[k].position[2]);
            // Tested after the transform, so a face flattened by the node's scale is dropped too
            // and grows no box.
            if (ZeroNormal(p[0], p[1], p[2]))
                continue;
            int surface = f.material ? f.material->reserved16 : 0;
            gathered.AddTriangle(c[0], c[1], c[2], f.material, MakeCollideFaceTag(kind, surface));
            for (int b = 0; b < 5; ++b) {
                if (!BoxTakesKind(b, kind))
                    continue;
                for (int k = 0; k < 3; ++k)
                    for (int a = 0; a < 3; ++a) {
                        boxes[b][0][a] = std::min(boxes[b][0][a], p[k][a]);
                        boxes[b][1][a] = std::max(boxes[b][1][a], p[k][a]);
                    }
            }
        }
    }
    for (int b = 0; b < 5; ++b)
        if (boxes[b][0].x > boxes[b][1].x && boxes[b][0].y > boxes[b][1].y && boxes[b][0].z > boxes[b][1].z)
            boxes[b][0] = boxes[b][1] = V3D();
    gathered.Reserve(gathered.triangleCount, gathered.vertexCount, gathered.uvCount);
    DebugPrintf("SaveCookedCollisionMesh: Building PXM files\n");
    const char* sceneName = scene->GetName();
    // Tags give at most kind 9, so for 10 to 13 this loop only removes old files. The boxes are
    // already filled if a refused scene path ends it.
    for (int kind = 1; kind <= 13; ++kind) {
        char suffix[16], path[300];
        std::snprintf(suffix, sizeof(suffix), "_%d.pxm", kind);
        if (!MapCollisionSidePath(sceneName, suffix, path, int(sizeof(path))))
            return;
        RemoveMapCollisionFile(path);
        CookCollisionKind(path, &gathered, kind);
    }
}
