// Writes the seed corpus of fuzz_nxu_stream with the stream writer: a level
// mesh with materials, a convex hull, a ragdoll scene with joints, a
// material and a cloth, a character's ragdoll description and a dynamic
// ragdoll of triangle meshes.
#include "platform/physx/NxuStream.h"

#include <cstdio>
#include <string>

namespace {

// Binary mode keeps the text byte for byte as the writer made it. A short write or a failed close
// makes the result false, and the file is closed in either case.
bool Save(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Sets radius, height and dimensions whatever the type, so one helper serves spheres, capsules,
// boxes and meshes. mesh is an index into the collection's convexMeshes or triangleMeshes,
// depending on the type; -1 stands for no mesh.
NxuShape Shape(NxShapeType type, int mesh = -1) {
    NxuShape s;
    s.type = type, s.mesh = mesh, s.radius = 5, s.height = 20, s.dimensions = NxVec3(5, 10, 15);
    s.localPose.t = NxVec3(0, 0, 10);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nxu_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    NxuPhysicsCollection level;
    NxuTriangleMesh floor;
    floor.name = "Floor";
    floor.points = {{0, 0, 0}, {400, 0, 0}, {400, 400, 0}, {0, 400, 0}};
    floor.triangles = {0, 1, 2, 0, 2, 3};
    // One material per triangle: six indices make two triangles, so two entries.
    floor.materials = {1, 4};
    level.triangleMeshes.push_back(floor);
    bool ok = Save(dir + "/level_mesh", NxuWriteCollection(level));

    NxuPhysicsCollection hull;
    NxuConvexMesh rock;
    rock.name = "Rock";
    rock.points = {{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}};
    // The four faces of a tetrahedron; each index must stay below the four points above.
    rock.triangles = {0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3};
    hull.convexMeshes.push_back(rock);
    ok = Save(dir + "/convex_hull", NxuWriteCollection(hull)) && ok;

    // Starts as a copy of hull so that the convex shape below, which names mesh 0, finds the rock
    // in this collection too.
    NxuPhysicsCollection ragdoll = hull;
    NxuClothMesh cape;
    cape.points = {{0, 0, 0}, {50, 0, 0}, {50, 0, 80}, {0, 0, 80}};
    cape.triangles = {0, 1, 2, 0, 2, 3};
    ragdoll.clothMeshes.push_back(cape);
    ragdoll.hasScene = true;
    ragdoll.scene.name = "Ragdoll";
    NxuMaterial m;
    m.index = 1, m.desc.dynamicFriction = 0.4f, m.desc.staticFriction = 0.6f, m.desc.restitution = 0.1f;
    ragdoll.scene.materials.push_back(m);
    const char* names[] = {"RD_Spine_1", "RD_Arm_L_NC_2", "OF_Door_Wing_1"};
    // Paired by index with names: the third actor gets the convex shape. The loop places the
    // actors at heights 100, 130 and 160.
    const NxuShape shapes[] = {Shape(NX_SHAPE_CAPSULE), Shape(NX_SHAPE_BOX), Shape(NX_SHAPE_CONVEX, 0)};
    for (int i = 0; i < 3; ++i) {
        NxuActor a;
        a.name = names[i], a.mass = 10.0f + float(i);
        a.globalPose.t = NxVec3(0, 0, 100.0f + 30.0f * float(i));
        a.shapes.push_back(shapes[i]);
        ragdoll.scene.actors.push_back(a);
    }
    NxuJoint j;
    j.actor[0] = 0, j.actor[1] = 1, j.flags = 1;
    j.localAxis[0] = j.localAxis[1] = NxVec3(0, 0, 1);
    j.localNormal[0] = j.localNormal[1] = NxVec3(1, 0, 0);
    ragdoll.scene.joints.push_back(j);
    // j is reused, so the flags, axes and normals of the first joint carry over. An actor of -1
    // means no actor on that side and is valid only in slot 0; slot 1 must name a real one.
    j.actor[0] = -1, j.actor[1] = 2;
    ragdoll.scene.joints.push_back(j);
    NxuCloth cloth;
    // Mesh 0 is the cape in clothMeshes, which is indexed apart from the convex meshes.
    cloth.name = "Cape", cloth.mesh = 0, cloth.thickness = 0.5f, cloth.density = 1;
    ragdoll.scene.cloths.push_back(cloth);
    ok = Save(dir + "/ragdoll_scene", NxuWriteCollection(ragdoll)) && ok;

    // A character's ragdoll description: "RD_" bodies of each simple kind
    // hanging from their joints, and a dynamic ragdoll of triangle meshes.
    NxuPhysicsCollection description;
    description.hasScene = true;
    description.scene.materials.push_back(m);
    const char* bodies[] = {"RD_Bip01 Pelvis_1", "RD_Bip01 Spine_NC_2", "RD_Bip01 Head_NC_3", "RD_XT_Cape_4"};
    // Paired by index with bodies, so both arrays must keep the four entries the loop walks.
    const NxShapeType kinds[] = {NX_SHAPE_SPHERE, NX_SHAPE_BOX, NX_SHAPE_CAPSULE, NX_SHAPE_SPHERE};
    for (int i = 0; i < 4; ++i) {
        NxuActor a;
        a.name = bodies[i], a.mass = 5.0f + float(i);
        a.globalPose.t = NxVec3(0, 0, 95.0f + 25.0f * float(i));
        a.shapes.push_back(Shape(kinds[i]));
        // Matches the index of m, the one material added to this scene.
        a.shapes.back().material = 1;
        description.scene.actors.push_back(a);
        // The first body is the root and has no joint; each later one is linked to a body already
        // added.
        if (i > 0) {
            // Copies the axes and normals left in j, then replaces both actors and clears the
            // flags.
            NxuJoint link = j;
            // The last body hangs from body 1 instead of its predecessor, so the pairs are 0-1,
            // 1-2 and 1-3 and the chain branches.
            link.actor[0] = i == 3 ? 1 : i - 1, link.actor[1] = i, link.flags = 0;
            description.scene.joints.push_back(link);
        }
    }
    ok = Save(dir + "/ragdoll_description", NxuWriteCollection(description)) && ok;

    NxuPhysicsCollection dynamic;
    dynamic.triangleMeshes.push_back(floor);
    dynamic.hasScene = true;
    NxuActor arm;
    arm.name = "RD_Arm_L_1", arm.mass = 4;
    // Index 0 is the floor mesh pushed above, here carried by an actor instead of standing alone
    // as in the level seed.
    arm.shapes.push_back(Shape(NX_SHAPE_MESH, 0));
    dynamic.scene.actors.push_back(arm);
    // Save stands left of ok here as in the earlier steps, so one failed file does not stop the
    // later ones from being written.
    ok = Save(dir + "/dynamic_ragdoll", NxuWriteCollection(dynamic)) && ok;
    return ok ? 0 : 1;
}
