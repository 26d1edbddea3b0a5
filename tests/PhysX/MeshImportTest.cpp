// Mesh import: centring in the engine's axes, the name caches cooking once
// (and caching a damaged file as none), the convex cache per scale, CCD
// skeletons per world, cooked cloth meshes written inside the data root,
// and the level collision actor from whichever of its 13 files exist.
#include "PhysicsLevelKit.h"

#include "Global/Gvar/Gvar.h"

#include <sys/stat.h>

namespace {

using MeshImport = PhysicsLevel;

// True for files and folders alike; a relative path is looked up from the current working
// directory.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// CenterImportedMesh works in place: it exchanges Y and Z, takes the box centre less PxsOffset and
// subtracts that from each point. For the offset (1, 2, 3) the centre (5, 5, 0) becomes (4, 3,
// -3), so the first corner ends at (-4, -3, 3).
TEST_F(MeshImport, CentringSwapsTheAxesAndTheWindingAroundTheBoxCentre) {
    struct Case {
        float offset[3];
        V3D centre;
        std::vector<NxVec3> points;
    } cases[] = {
        {{0, 0, 0}, V3D(5, 5, 0), {{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}}},
        // the offset moves the centre, so the points keep it
        {{1, 2, 3}, V3D(4, 3, -3), {{-4, -3, 3}, {6, -3, 3}, {-4, 7, 3}}},
    };
    cVGvar* offset = static_cast<cVGvar*>(FindGvar("PxsOffset"));
    for (const Case& c : cases) {
        offset->SetValue(c.offset[0], c.offset[1], c.offset[2], 0);
        std::vector<NxVec3> points = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
        std::vector<NxU32> triangles = {0, 1, 2};
        const V3D centre = CenterImportedMesh(points, triangles);
        EXPECT_EQ(centre, c.centre);
        EXPECT_EQ(points, c.points);
        // Exchanging two axes mirrors the mesh, so two corners of the triangle change places to
        // keep it facing the same way.
        EXPECT_EQ(triangles, (std::vector<NxU32>{1, 0, 2}));
    }
    // The variable is looked up by name and outlives the loop; a leftover offset would shift the
    // centres expected below.
    offset->SetValue(0, 0, 0, 0);
    // a named centre is kept: the second mesh of that name is left alone
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    std::vector<NxVec3> first = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}, second = first;
    std::vector<NxU32> t1 = {0, 1, 2}, t2 = t1;
    EXPECT_EQ(manager.CenterMesh(first, t1, "Arm"), V3D(5, 5, 0));
    EXPECT_EQ(manager.CenterMesh(second, t2, "ARM"), V3D(5, 5, 0));
    // Names match without regard to case. Had the second mesh been centred too, this point would
    // now be (5, -5, 0).
    EXPECT_EQ(second[1], NxVec3(10, 0, 0));
}

TEST_F(MeshImport, ImportedMeshesCookOnceAndADamagedFileIsCachedAsNone) {
    NxuPhysicsCollection c;
    NxuTriangleMesh floor;
    floor.points = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    floor.triangles = {0, 1, 2};
    c.triangleMeshes.push_back(floor);
    c.convexMeshes.push_back(Hull());
    WriteStream("Models/Physics/Box.pxs", c);
    // The triangle refers to vertex 7 although the mesh has only three, so the import must refuse
    // it.
    WriteText("Models/Physics/Broken.pxs", "NXUSTREAM 1\ntrianglemesh Bad 3 1 0\n0 0 0 1 0 0 0 1 0\n0 1 7\n");
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    NxPhysicsSDK* sdk = GetPhysicsSDK();

    NxTriangleMesh* mesh = manager.ImportTriangleMesh("Models/Physics/Box.pxs");
    ASSERT_NE(mesh, nullptr);
    // The path is matched without regard to case, and the mesh count below shows that nothing was
    // cooked a second time.
    EXPECT_EQ(manager.ImportTriangleMesh("models/physics/BOX.pxs"), mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    // the triangle mesh arrives in the engine's axes, centred
    const float* p = static_cast<const float*>(mesh->getBase(0, NX_ARRAY_VERTICES));
    // The file's points span 100 on x and y; with Y and Z exchanged they span x and z, so the
    // first corner moves from 0 to -50 on both.
    EXPECT_FLOAT_EQ(p[0], -50.0f);
    EXPECT_FLOAT_EQ(p[2], -50.0f);
    // One file can hold both kinds of mesh, and each kind is imported and remembered separately.
    NxConvexMesh* hull = manager.ImportConvexMesh("Models/Physics/Box.pxs");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(manager.ImportConvexMesh("Models/Physics/Box.pxs"), hull);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 1u);

    EXPECT_EQ(manager.ImportTriangleMesh("Models/Physics/Broken.pxs"), nullptr);
    EXPECT_EQ(manager.ImportTriangleMesh("Models/Physics/Broken.pxs"), nullptr);
    // Both calls return null, but only the first one logs: the failure itself is remembered for
    // that name.
    EXPECT_EQ(CountLogged("physics stream 'Models/Physics/Broken.pxs'"), 1); // read once
    EXPECT_EQ(manager.ImportConvexMesh("Models/Physics/Missing.pxs"), nullptr);
    EXPECT_EQ(manager.ImportConvexMesh("../outside.pxs"), nullptr);

    // the next level load empties the caches and releases their meshes
    GetPhysicsManager()->Clear();
    // The local manager still exists here, so it is Clear that frees the meshes, not its
    // destructor. The pointers mesh and hull must not be used from here on.
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 0u);
}

TEST_F(MeshImport, TheConvexCacheKeepsOneMeshPerScale) {
    cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
    NxuConvexMesh hull = Hull();
    // Each call gets its own copy of the points, so whatever one call does to them cannot reach
    // the next.
    std::vector<NxVec3> a = hull.points, b = hull.points, c = hull.points;
    NxConvexMesh* one = manager.CreateCachedConvexMesh("Rock", a, hull.triangles, 1.0f);
    NxConvexMesh* two = manager.CreateCachedConvexMesh("Rock", b, hull.triangles, 2.0f);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    // The key is the name, without regard to case, together with the scale.
    EXPECT_EQ(manager.CreateCachedConvexMesh("rock", c, hull.triangles, 2.0f), two);
    EXPECT_EQ(GetPhysicsSDK()->getNbConvexMeshes(), 2u);
    // The box starts out empty and grows over the cooked vertices, so the check below sees the
    // scale that was really cooked into the mesh.
    NxBounds3 bounds;
    const float* p = static_cast<const float*>(two->getBase(0, NX_ARRAY_VERTICES));
    for (NxU32 i = 0; i < two->getCount(0, NX_ARRAY_VERTICES); ++i)
        bounds.include(NxVec3(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    EXPECT_FLOAT_EQ(bounds.max.x, 40.0f);
}

TEST_F(MeshImport, BoxSkeletonsAreMadeOncePerWorld) {
    NxCCDSkeleton* first = nullptr;
    for (int world = 0; world < 2; ++world) {
        // The manager lives for one pass of the loop, so the second pass has to make its skeletons
        // anew.
        cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
        NxCCDSkeleton* k = manager.GetBoxCcdSkeleton(10, 20, 30);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(manager.GetBoxCcdSkeleton(10, 20, 30), k);
        // The order of the sizes is part of the key: the same three numbers with x and y exchanged
        // give another skeleton.
        EXPECT_NE(manager.GetBoxCcdSkeleton(20, 10, 30), k);
        // Three requests made two skeletons. The count is 2 in the second world as well, so
        // nothing carries over from the first.
        EXPECT_EQ(manager.GetCcdSkeletonCount(), 2u);
        const NxBounds3 b = k->getBounds();
        // The arguments are full edge lengths and the box is centred on the origin, so 10, 20, 30
        // reaches 5, 10 and 15 each way.
        EXPECT_EQ(b.min, NxVec3(-5, -10, -15));
        EXPECT_EQ(b.max, NxVec3(5, 10, 15));
        if (world == 0)
            first = k;
    }
    (void)first;
}

TEST_F(MeshImport, ClothMeshesAreCookedIntoTheDataRootOnceAndReadAfterwards) {
    NxuClothMesh cloth;
    cloth.points = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    cloth.triangles = {0, 1, 2, 0, 2, 3};
    MakeFolders("Models/Flag/x");
    {
        cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
        manager.SetImportFolder("Models/Flag");
        NxuClothMesh desc = cloth;
        NxClothMesh* mesh = manager.GetClothMesh("Flag0", desc);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(manager.GetClothMesh("Flag0", desc), mesh);
        EXPECT_TRUE(Exists("Models/Flag/Flag0"));
        // Once the mesh is cooked, only the file with the final name may remain.
        EXPECT_FALSE(Exists("Models/Flag/Flag0.tmp"));
        // Y and Z exchanged, centred without the offset
        const float* p = static_cast<const float*>(mesh->getBase(0, NX_ARRAY_VERTICES));
        // The square lies in x and z; after the exchange it lies in x and y with its centre at
        // (50, 50, 0), so the first corner becomes (-50, -50, 0).
        EXPECT_FLOAT_EQ(p[0], -50.0f);
        EXPECT_FLOAT_EQ(p[1], -50.0f);
        EXPECT_FLOAT_EQ(p[2], 0.0f);
        // no cloth class in this world: no entity
        EXPECT_EQ(manager.CreateCloth("Flag0", desc, V3D(0, 0, 0), 0), nullptr);
    }
    {
        // A new manager has no cloth mesh in memory, so this block shows what comes from the file
        // written above.
        cPhysicsScene manager(GetPhysicsSDK(), GetPhysicsScene());
        manager.SetImportFolder("Models/Flag");
        NxuClothMesh empty; // the file is read: the description is not needed
        EXPECT_NE(manager.GetClothMesh("Flag0", empty), nullptr);
        manager.SetImportFolder("../elsewhere");
        // The description is complete this time, so the null result comes from the folder and not
        // from missing points.
        NxuClothMesh desc = cloth;
        EXPECT_EQ(manager.GetClothMesh("Flag1", desc), nullptr);
    }
    EXPECT_FALSE(Exists("../elsewhere/Flag1"));
}

TEST_F(MeshImport, LevelCollisionTakesTheFilesThatExistEachInItsGroup) {
    CookSquare("Levels/Test/Map/Map3D_2.pxm", 400, 0);
    CookSquare("Levels/Test/Map/Map3D_9.pxm", 400, 50);
    // A file that exists but is not a cooked mesh is logged and left out, and the load still
    // succeeds with the other two.
    WriteText("Levels/Test/Map/Map3D_5.pxm", "not a cooked mesh");
    cPhysicsManager* manager = GetPhysicsManager();
    ASSERT_TRUE(manager->LoadLevelCollision(GetPhysicsSDK(), "Levels/Test"));
    NxActor* level = manager->GetLevelCollisionActor();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->getName(), "ActorGeometriaColisionNivel");
    EXPECT_FALSE(level->isDynamic());
    ASSERT_EQ(level->getNbShapes(), 2u);
    // Each shape's group is the number in its file name, and the shapes follow in that order.
    EXPECT_EQ(level->getShapes()[0]->getGroup(), 2);
    EXPECT_EQ(level->getShapes()[1]->getGroup(), 9);
    EXPECT_EQ(CountLogged("'Levels/Test/Map/Map3D_5.pxm' is not a cooked collision mesh"), 1);
    EXPECT_EQ(manager->GetScene(), GetPhysicsScene());
    // a ray with the mask of group 9 meets only the higher square
    NxRaycastHit hit;
    // The mask has one bit for each group, so 1u << 9 admits group 9 alone.
    NxShape* shape = GetPhysicsScene()->raycastClosestShape(NxRay(NxVec3(100, 500, 100), NxVec3(0, -1, 0)),
                                                            NX_ALL_SHAPES, hit, 1u << 9);
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(hit.worldImpact.y, 50.0f, 0.01f);

    // a level without files has no actor; a folder outside the root reads nothing
    EXPECT_FALSE(manager->LoadLevelCollision(GetPhysicsSDK(), "Levels/Empty"));
    // A load that finds no files still takes down the level before it, actor and cooked meshes
    // included, so the pointer level is no longer valid.
    EXPECT_EQ(manager->GetLevelCollisionActor(), nullptr);
    EXPECT_EQ(GetPhysicsSDK()->getNbTriangleMeshes(), 0u);
    EXPECT_FALSE(manager->LoadLevelCollision(GetPhysicsSDK(), "../Levels/Test"));
    EXPECT_EQ(manager->GetLevelCollisionActor(), nullptr);

    // the CCD trigger sits in the manager's scene
    ASSERT_TRUE(manager->LoadLevelCollision(GetPhysicsSDK(), "Levels/Test"));
    NxActor* trigger = manager->CreateCcdTrigger(GetPhysicsSDK(), V3D(10, 20, 30));
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->getName(), "CCDTrigger");
    const NxVec3 at = trigger->getGlobalPosition();
    // The position is taken over as it is, without the exchange of Y and Z that imported meshes go
    // through.
    EXPECT_NEAR(at.x, 10.0f, 1e-3f);
    EXPECT_NEAR(at.y, 20.0f, 1e-3f);
    EXPECT_NEAR(at.z, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(trigger->getMass(), 1.0f);
    EXPECT_FLOAT_EQ(trigger->getShapes()[0]->isSphere()->getRadius(), 100.0f);
    EXPECT_NE(trigger->getShapes()[0]->getCCDSkeleton(), nullptr);
}

} // namespace
