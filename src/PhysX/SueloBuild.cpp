// Building the map collision from a level scene: the cooked meshes per
// collide kind, the all-collision mesh with one tag per face (flags, sector
// slot, surface), the grid, one collision mesh per sector and kind, and the
// ".amc" cache. The scene's triangle meshes are consumed on the way.
#include "Engine3d/Engine/Escena.h"
#include "Engine3d/Engine/FrontEndGeometry.h"
#include "Engine3d/Engine/MallaTri.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Engine/Objeto3D.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Main/Debug/DebugOutput.h"
#include "PhysX/CollideTags.h"
#include "PhysX/Suelo.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kNodeGroup = 0x2;
constexpr uint32_t kNodeHidden = 0x8;
constexpr uint32_t kNodeFlag20 = 0x20;
constexpr uint32_t kNodeCollide = 0x1000;
constexpr uint32_t kNodeNoCollide = 0x2000;
constexpr uint32_t kNodeGrass = 0x40000000;

constexpr uint32_t kMatNoCollide = 0x1;
constexpr uint32_t kMatAlphaTest = 0x20;
constexpr uint32_t kMatDecal = 0x80;
constexpr uint32_t kMatTwoSided = 0x10000;

// Accepts kinds 1, 3 to 8 and 10. Every other value, 0 for an untagged node included, makes
// BuildFromScene give the face low bits 3, which BuildSectorCollisionMesh leaves out.
bool Collidable(int kind) {
    return kind == 1 || (kind >= 3 && kind <= 8) || kind == 10;
}

// Starts inside out, so the first Grow sets both corners to that point. A box that never grows
// stays inverted, with its minimum above its maximum.
void EmptyBox(V3D box[2]) {
    box[0] = V3D(FLT_MAX, FLT_MAX, FLT_MAX);
    box[1] = V3D(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void Grow(V3D box[2], const V3D& p) {
    for (int a = 0; a < 3; ++a) {
        box[0][a] = std::min(box[0][a], p[a]);
        box[1][a] = std::max(box[1][a], p[a]);
    }
}

void Widen(V3D box[2], float by) {
    for (int a = 0; a < 3; ++a) {
        box[0][a] -= by;
        box[1][a] += by;
    }
}

// Takes the cross product of two edges and tests its length. Writing the test as !(len > 0) also
// catches NaN, which fails every comparison; the isfinite test catches edges so long that the
// product overflows.
bool ZeroNormal(const CMallaTri* m, int t) {
    const TriangleRecord& f = m->triangles[t];
    V3D a = m->positions[f.vertices[0]], u = m->positions[f.vertices[1]] - a, v = m->positions[f.vertices[2]] - a;
    V3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    float len = n.Length();
    return !(len > 0.0f) || !std::isfinite(len);
}

int WorldSectorOfNode(const CNodo3D* node) {
    return FindSectorOfNode(node);
}

} // namespace

sCollisionSectors CurrentLevelSectors() {
    sCollisionSectors s;
    s.sectorOfNode = &WorldSectorOfNode;
    if (!GetWorld3D())
        return s;
    // Stops one short of kCollisionSectorSlots because slot 0 is kept for geometry that belongs to
    // no sector; sector i ends up in slot i + 1.
    for (int i = 0; i < GetSectorCount() && i < kCollisionSectorSlots - 1; ++i) {
        s.names.push_back(GetSectorName(i));
        s.out.push_back(IsOutSector(i) ? 1 : 0);
    }
    return s;
}

int CSuelo::BuildFromScene(CEscena* scene) {
    if (!scene)
        return -1;
    // The caller may hand over a longer sector list than the slots can hold. Names and out flags
    // are cut together, since both are read with the same index; nodes of the dropped sectors fall
    // back to slot 0 in the loop below.
    if (sectors.Count() >= kCollisionSectorSlots) {
        sectors.names.resize(kCollisionSectorSlots - 1);
        sectors.out.resize(kCollisionSectorSlots - 1);
    }
    const float eps = CollisionEpsilon();
    bool forceCollide = false;
    float quadSize = 0;
    if (scene->properties) {
        forceCollide = scene->properties->GetBool("collision", "force_collide", false);
        quadSize = scene->properties->GetFloat("collision", "quad_size", 0.0f);
    }
    // Has to run while the nodes still own their meshes: the second loop below deletes them. It
    // also comes before Transform rewrites the vertex positions.
    SaveCookedCollisionMesh(scene, forceCollide, kindBoxes);
    scene->UpdateAllTransforms();

    EmptyBox(sceneBox);
    for (CNodo3D* node = scene->first; node; node = node->next) {
        if (node->GetObjectType() != OBJ3D_MALLATRI)
            continue;
        CMallaTri* m = static_cast<CMallaTri*>(node->object);
        // Moves the mesh into world space in place. The second loop relies on this and copies the
        // corners without transforming them again, so this must happen exactly once per mesh.
        m->Transform(node->world);
        for (int i = 0; i < m->vertexCount; ++i)
            Grow(sceneBox, m->positions[i]);
    }
    Widen(sceneBox, 10 * eps);

    CMallaTri all;
    all.CreateChannel(1);
    collisionTriCount = 0;
    EmptyBox(collisionBox);
    EmptyBox(sizingBox);
    EmptyBox(thirdBox);
    for (CNodo3D* node = scene->first; node; node = node->next) {
        int sector = sectors.sectorOfNode ? sectors.sectorOfNode(node) : -1;
        if (sector >= sectors.Count())
            sector = -1;
        // Shifts the sector by one so that -1 becomes slot 0: sector 4 goes to slot 5, a node
        // outside every known sector to slot 0.
        const int slot = sector + 1;
        const bool out = sector >= 0 && sectors.out[size_t(sector)];
        int kind = (node->flags & kNodeCollide) ? GetCollideTag(node->GetName()) : 0;
        // Forcing only fills in kind 0. A node whose name yields another kind keeps it, even one
        // that Collidable rejects.
        if (forceCollide && kind == 0)
            kind = 1;
        if (node->GetObjectType() == OBJ3D_MALLATRI) {
            CMallaTri* m = static_cast<CMallaTri*>(node->object);
            const char* name = node->GetName();
            const bool lod = name && std::strstr(name, "(+lod)");
            for (int t = 0; t < m->triangleCount; ++t) {
                const TriangleRecord& f = m->triangles[t];
                const CMaterial* mat = f.material;
                // The low two bits decide the face's fate later: 2 sends it to the kind 3 mesh of
                // its sector, 3 keeps it out of every sector mesh.
                uint32_t flags = Collidable(kind) ? 2 : 3;
                if (lod)
                    flags |= COLTRI_LOD;
                if (node->flags & kNodeFlag20)
                    flags |= COLTRI_NODE_0x20;
                if (node->flags & kNodeNoCollide)
                    flags |= COLTRI_NO_COLLIDE;
                if (mat && (mat->flags & kMatNoCollide))
                    flags |= COLTRI_NO_COLLIDE;
                if (mat && (mat->flags & kMatTwoSided))
                    flags |= COLTRI_TWO_SIDED;
                if (mat && (mat->flags & kMatAlphaTest))
                    flags |= COLTRI_ALPHA_TEST;
                // Faces dropped here reach neither the all-collision mesh nor the triangle count
                // and boxes. The no-collide bit may come from the node or from the material;
                // either is enough.
                if ((mat && (mat->flags & kMatDecal)) || (node->flags & kNodeGrass) || (flags & COLTRI_NO_COLLIDE))
                    continue;
                CornerRecord c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = m->GetCorner(t, k);
                // Faces of out sectors are still added to the mesh below but do not count here, so
                // distant outside geometry cannot stretch the grid or change its triangle count.
                if (!out) {
                    ++collisionTriCount;
                    for (int k = 0; k < 3; ++k) {
                        V3D p(c[k].position[0], c[k].position[1], c[k].position[2]);
                        Grow(collisionBox, p);
                        Grow(sizingBox, p);
                    }
                }
                all.AddTriangle(c[0], c[1], c[2], f.material, MakeTriangleCode(flags, slot, mat ? mat->reserved16 : 0));
            }
            // The corners were copied by AddTriangle's callers above, so the mesh can go now,
            // which keeps the scene and the growing collision mesh from both holding all geometry
            // to the end.
            node->DeleteObject();
            node->flags |= kNodeHidden;
        } else if (node->flags & kNodeGroup) {
            node->flags |= kNodeHidden;
        }
    }
    all.Reserve(all.triangleCount, all.vertexCount, all.uvCount);
    all.WeldPositions();
    // Copied before the widening, so each of the three boxes gets the margin of ten epsilons once.
    thirdBox[0] = sizingBox[0];
    thirdBox[1] = sizingBox[1];
    Widen(collisionBox, 10 * eps);
    Widen(sizingBox, 10 * eps);
    Widen(thirdBox, 10 * eps);

    auto start = std::chrono::steady_clock::now();
    CreateQuadCollision(quadSize, &all);
    // Needs the finished grid from CreateQuadCollision. The result is not tested: a cache that
    // cannot be written does not fail the build, as the collision in memory is already complete.
    SaveCollision(*this, scene->GetName());
    memoryUsed = int32_t(std::min<size_t>(MemoryHeld(), 0x7FFFFFFF));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DebugPrintf("Map collision memory: %d Kb  [Quads: %d]  [%.2f sec.]\n", memoryUsed / 1024, quadCount, seconds);
    return 0;
}

// Lays out the grid first, from the boxes and the triangle count, then fills it sector by sector,
// and last gives mesh-less cells a mesh to point at.
void CSuelo::CreateQuadCollision(float quadSize, const CMallaTri* all) {
    DebugPrintf("CreateQuadCollision: Building AMC\n");
    grid.Setup(collisionBox[0], collisionBox[1], collisionTriCount, quadSize, sizingBox[0], sizingBox[1]);
    // The loop below includes this value, so 12 sectors give slots 0 to 12, thirteen in all.
    const int slots = std::min(sectors.Count(), kCollisionSectorSlots - 1);
    for (int slot = 0; slot <= slots; ++slot) {
        // The first index of grid.meshes is the kind minus one: kind 1 goes to row 0, kind 3 to
        // row 2.
        BuildSectorCollisionMesh(&grid.meshes[0][slot], 1, slot, all);
        BuildSectorCollisionMesh(&grid.meshes[2][slot], 3, slot, all);
    }
    // A list head without a mesh is tied to the shared empty mesh. All four heights are set to the
    // top of the scene box, so both its extent and its gap have zero height.
    for (sCollisionQuad* head : grid.cells) {
        if (!head || head->mesh)
            continue;
        LinkQuad(head, &grid.emptyMesh);
        head->buildCount = 0;
        head->top = head->bottom = head->gapTop = head->gapBottom = sceneBox[1].y;
    }
}

// Filters the all-collision mesh down to the faces of one slot and one kind, then passes them to
// AddMesh as a mesh of their own.
void CSuelo::BuildSectorCollisionMesh(sCollisionMesh* mesh, int kind, int slot, const CMallaTri* all) {
    if (!mesh || !all)
        return;
    CMallaTri part;
    part.CreateChannel(1);
    if (kind == 2)
        mesh->flags = uint16_t(mesh->flags | COLMESH_KIND2);
    if (kind == 3)
        mesh->flags = uint16_t(mesh->flags | COLMESH_KIND3);
    mesh->sectorSlot = uint16_t(slot);
    // Slot 0 has no sector behind it, so it is never an out sector; slot n reads the flag of
    // sector n - 1.
    mesh->outSector = slot > 0 && slot - 1 < sectors.Count() ? sectors.out[size_t(slot - 1)] : 0;
    for (int t = 0; t < all->triangleCount; ++t) {
        const TriangleRecord& f = all->triangles[t];
        // The tag carries the slot in bits 16 to 23 and the kind in the low two bits. A tag of
        // 0x00050002 belongs to slot 5 and, having bit 1 set, to kind 3.
        const uint32_t tag = f.flags;
        if (int((tag >> 16) & 0xFF) != slot)
            continue;
        if ((tag & 3) == 3)
            continue;
        // Low bits 0 mean kind 1, 1 means kind 2 and 2 means kind 3; the value 3 was turned away
        // above. Faces without a usable normal are left out as well.
        int faceKind = (tag & 2) ? 3 : ((tag & 1) ? 2 : 1);
        if (faceKind != kind || ZeroNormal(all, t))
            continue;
        part.AddTriangle(all->GetCorner(t, 0), all->GetCorner(t, 1), all->GetCorner(t, 2), f.material, tag);
    }
    // An empty part adds no mesh, but the flags, slot and out mark set above stay, and the cache
    // writes them for empty meshes too.
    if (part.triangleCount == 0)
        return;
    part.Reserve(part.triangleCount, part.vertexCount, part.uvCount);
    part.WeldPositions();
    AddMesh(mesh, &part, nullptr);
}
