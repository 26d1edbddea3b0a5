// pxswriter: writes the sample game's physics streams with our stream
// writer. "pxswriter --sample-data <data folder>" writes the moving
// platform's slab, the walker's ragdoll description, the level's breakable
// door and the cloth banner's stream with its texture coordinates; the
// output is the same bytes on every run.
#include "platform/physx/NxuStream.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// A closed box mesh of the given extents, exported with Z up (the importer
// exchanges Y and Z and centres it).
NxuTriangleMesh Slab(const char* name, float x, float y, float z) {
    NxuTriangleMesh m;
    m.name = name;
    for (int i = 0; i < 8; ++i)
        m.points.push_back(NxVec3((i & 1) ? x : 0, (i & 2) ? y : 0, (i & 4) ? z : 0));
    const NxU32 faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    m.triangles.assign(faces, faces + sizeof faces / sizeof faces[0]);
    return m;
}

// The walker's ragdoll: one body per bone ("RD_<node>_<n>"), each actor's
// origin on its bone (the joint) and its shape above it; spine and head
// pass through each other ("NC").
NxuPhysicsCollection WalkerRagdoll() {
    NxuPhysicsCollection c;
    c.hasScene = true;
    c.scene.name = "WalkerRagdoll";
    NxuMaterial flesh;
    flesh.index = 1, flesh.desc.dynamicFriction = 0.5f, flesh.desc.staticFriction = 0.7f;
    flesh.desc.restitution = 0.1f;
    c.scene.materials.push_back(flesh);
    struct Part {
        const char* name;
        NxShapeType type;
        float mass, bone, lift;
    } parts[] = {{"RD_Bip01 Pelvis_1", NX_SHAPE_SPHERE, 10, 95, 10},
                 {"RD_Bip01 Spine_NC_2", NX_SHAPE_BOX, 15, 120, 18},
                 {"RD_Bip01 Head_NC_3", NX_SHAPE_CAPSULE, 5, 150, 12}};
    for (const Part& p : parts) {
        NxuActor a;
        a.name = p.name, a.mass = p.mass;
        a.globalPose.id();
        a.globalPose.t = NxVec3(0, 0, p.bone);
        NxuShape s;
        s.type = p.type, s.material = 1;
        s.localPose.id();
        s.localPose.t = NxVec3(0, 0, p.lift);
        s.radius = p.type == NX_SHAPE_SPHERE ? 18.0f : 10.0f;
        s.height = 12.0f;
        s.dimensions = NxVec3(15, 10, 18);
        a.shapes.push_back(s);
        c.scene.actors.push_back(a);
    }
    for (int i = 0; i < 2; ++i) {
        NxuJoint j;
        j.actor[0] = i, j.actor[1] = i + 1;
        j.localAxis[0] = j.localAxis[1] = NxVec3(0, 0, 1);
        j.localNormal[0] = j.localNormal[1] = NxVec3(1, 0, 0);
        c.scene.joints.push_back(j);
    }
    return c;
}

// The sample level's door, an object of two parts ("OF_<object>_<part>_<n>"):
// a post held to the world and a wing fixed to it, resting on the floor so
// that its joint carries no weight until something strikes it.
NxuPhysicsCollection Door() {
    NxuPhysicsCollection c;
    c.hasScene = true;
    c.scene.name = "Door";
    NxuMaterial wood;
    wood.index = 1, wood.desc.dynamicFriction = 0.6f, wood.desc.staticFriction = 0.8f;
    wood.desc.restitution = 0.2f;
    c.scene.materials.push_back(wood);
    struct Part {
        const char* name;
        float mass, x, halfX, halfY, halfZ;
    } parts[] = {{"OF_Door_DoorPost_1", 20, -50, 5, 5, 60}, {"OF_Door_DoorWing_2", 10, 1, 45, 3, 58}};
    for (const Part& p : parts) {
        NxuActor a;
        a.name = p.name, a.mass = p.mass;
        a.globalPose.id();
        a.globalPose.t = NxVec3(p.x, 0, p.halfZ);
        NxuShape s;
        s.type = NX_SHAPE_BOX, s.material = 1;
        s.localPose.id();
        s.dimensions = NxVec3(p.halfX, p.halfY, p.halfZ);
        a.shapes.push_back(s);
        c.scene.actors.push_back(a);
    }
    NxuJoint toWorld;
    toWorld.actor[0] = -1, toWorld.actor[1] = 0;
    NxuJoint hinge;
    hinge.actor[0] = 0, hinge.actor[1] = 1;
    for (NxuJoint* j : {&toWorld, &hinge}) {
        j->localAxis[0] = j->localAxis[1] = NxVec3(0, 0, 1);
        j->localNormal[0] = j->localNormal[1] = NxVec3(1, 0, 0);
        c.scene.joints.push_back(*j);
    }
    return c;
}

// The cloth banner: a 200 x 300 sheet of 8 x 12 cells standing upright
// (Z up in the export), vertex r * 9 + c at column c of row r from the top.
const int kBannerColumns = 8, kBannerRows = 12;
NxuPhysicsCollection Banner() {
    NxuPhysicsCollection c;
    NxuClothMesh m;
    m.name = "Banner0";
    for (int r = 0; r <= kBannerRows; ++r)
        for (int k = 0; k <= kBannerColumns; ++k)
            m.points.push_back(NxVec3(-100.0f + 25.0f * float(k), 0.0f, 300.0f - 25.0f * float(r)));
    for (int r = 0; r < kBannerRows; ++r)
        for (int k = 0; k < kBannerColumns; ++k) {
            const NxU32 a = NxU32(r * (kBannerColumns + 1) + k), b = a + 1, d = a + kBannerColumns + 1, e = d + 1;
            m.triangles.insert(m.triangles.end(), {a, b, e, a, e, d});
        }
    c.clothMeshes.push_back(m);
    c.hasScene = true;
    c.scene.name = "Banner";
    NxuCloth cloth;
    cloth.name = "Banner0";
    cloth.mesh = 0;
    cloth.globalPose.id();
    cloth.thickness = 0.5f;
    cloth.density = 1.0f;
    c.scene.cloths.push_back(cloth);
    return c;
}

// The banner's ".tc": two floats per cloth vertex, in vertex order.
std::string BannerTexCoords() {
    std::string out;
    for (int r = 0; r <= kBannerRows; ++r)
        for (int k = 0; k <= kBannerColumns; ++k) {
            const float uv[2] = {float(k) / kBannerColumns, float(r) / kBannerRows};
            out.append(reinterpret_cast<const char*>(uv), sizeof(uv));
        }
    return out;
}

bool Write(const std::string& path, const NxuPhysicsCollection& c) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << NxuWriteCollection(c);
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--sample-data") != 0) {
        std::fprintf(stderr, "usage: pxswriter --sample-data <data folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[2]) + "/Models/Props/Platform";
    ::mkdir((std::string(argv[2]) + "/Models").c_str(), 0755);
    ::mkdir((std::string(argv[2]) + "/Models/Props").c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
    NxuPhysicsCollection platform;
    // 300 x 300 wide, 60 high once Y is up
    platform.triangleMeshes.push_back(Slab("Platform", 300, 300, 60));
    if (!Write(folder + "/Platform.pxs", platform)) {
        std::fprintf(stderr, "pxswriter: could not write %s\n", (folder + "/Platform.pxs").c_str());
        return 1;
    }
    // the crypt's lift, a slab 240 x 240 and 20 thick
    NxuPhysicsCollection lift;
    lift.triangleMeshes.push_back(Slab("CryptLift", 240, 240, 20));
    if (!Write(std::string(argv[2]) + "/Models/Props/CryptLift.pxs", lift)) {
        std::fprintf(stderr, "pxswriter: could not write the crypt's lift\n");
        return 1;
    }
    const std::string walker = std::string(argv[2]) + "/Models/Chars/Walker/Walker.pxs";
    ::mkdir((std::string(argv[2]) + "/Models/Chars").c_str(), 0755);
    ::mkdir((std::string(argv[2]) + "/Models/Chars/Walker").c_str(), 0755);
    if (!Write(walker, WalkerRagdoll())) {
        std::fprintf(stderr, "pxswriter: could not write %s\n", walker.c_str());
        return 1;
    }
    const std::string door = std::string(argv[2]) + "/Models/Props/Door";
    ::mkdir(door.c_str(), 0755);
    if (!Write(door + "/Door.pxs", Door())) {
        std::fprintf(stderr, "pxswriter: could not write %s\n", (door + "/Door.pxs").c_str());
        return 1;
    }
    const std::string banner = std::string(argv[2]) + "/Models/Props/Banner";
    ::mkdir(banner.c_str(), 0755);
    std::ofstream tc(banner + "/Banner0.tc", std::ios::binary | std::ios::trunc);
    tc << BannerTexCoords();
    tc.close();
    if (!tc || !Write(banner + "/Banner.pxs", Banner())) {
        std::fprintf(stderr, "pxswriter: could not write the banner in %s\n", banner.c_str());
        return 1;
    }
    return 0;
}
