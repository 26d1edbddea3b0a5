// The passes a text scene load runs after its last field: name tags and
// their inheritance, the root node, relative transforms, pruning, collapse
// and merge, animation masks, and the damaged inputs they must survive.
#include "Engine3d/Engine/DecomposeMatrix.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/M3DPostLoad.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/RenderMath.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Describes small scenes in memory, writes them in binary, loads them and inspects the nodes,
// flags, meshes and tracks that remain. Dummy, Triangle and SceneOf build the description, and the
// fixture's Load writes it, with an optional ini file beside it. Positions go in as file
// coordinates and are checked as engine ones, where the file's z is the engine's y: {10, 0, 20}
// becomes (10, 20, 0). Tests that look up meshless nodes by name often set OptimizeNodes to 0
// first, because the optimiser may remove them. Links to a model or main scene have to be set
// while the dependent scene loads.
const m3dw::Options kPostLoadBinary{true, false, "TXT"};

// A node with no object on it. The position is a placement in the scene, not relative to the
// parent; turning it into a relative one is the loader's work. The default parent is the name of
// the file's root node.
m3dw::Object Dummy(const std::string& name, const std::string& parent = "_raiz_escena", m3dw::Vec3 at = {0, 0, 0}) {
    m3dw::Object o;
    o.name = name;
    o.parent = parent;
    o.pivot.position = at;
    return o;
}

// One triangle in the node's own space.
m3dw::Object Triangle(const std::string& name, const std::string& parent = "_raiz_escena", m3dw::Vec3 at = {0, 0, 0}) {
    m3dw::Object o = Dummy(name, parent, at);
    o.kind = "Geometria";
    o.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    o.mesh.faces = {{0, 1, 2, 0}};
    o.mesh.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    return o;
}

// The one default material gives material index 0 of the triangles something to refer to.
m3dw::Scene SceneOf(std::vector<m3dw::Object> objects) {
    m3dw::Scene s;
    s.materials = {m3dw::Material()};
    s.objects = std::move(objects);
    return s;
}

struct M3DPostLoadTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
    M3DVars saved = GetM3DVars();
    // A failed ASSERT leaves the test at once, with links to scenes it owned perhaps still set.
    // TearDown runs even then, so no later test sees a dangling link or changed settings.
    void TearDown() override {
        SetM3DAnimationModelScene(nullptr);
        SetM3DMainLodScene(nullptr);
        GetM3DVars() = saved;
    }
    // The ini file has to exist before the scene is loaded. Its name is the path less the four
    // characters of ".M3D", so "Models/T/t.M3D" gets "Models/T/t.ini". An empty text writes none,
    // but it does not remove one left by an earlier call with the same path.
    ScenePtr Load(const m3dw::Scene& scene, const std::string& ini = "", const std::string& path = "Models/T/t.M3D") {
        if (!ini.empty())
            WriteDataFile(path.substr(0, path.size() - 4) + ".ini", ini);
        return WriteAndLoad(scene, kPostLoadBinary, path);
    }
};

TEST_F(M3DPostLoadTest, TagsAreInheritedAndPassListsAreNot) {
    GetM3DVars().OptimizeNodes = 0;
    m3dw::Object wheel = Dummy("Wheel(+collide)");
    wheel.propLines = {"[Animation]", "slerp=2", "[NodeEffect]", "Type=Wheel"};
    // Parents are referred to by their full names, tags included.
    ScenePtr s = Load(SceneOf({Dummy("Crate(+collide)"), Dummy("Plank", "Crate(+collide)"),
                               Dummy("Rope(-collide)", "Crate(+collide)"), Dummy("Sign(pass:+STANDARD+GLOW)"),
                               Dummy("Glass(pass:+STANDARD-GLOW)", "Sign(pass:+STANDARD+GLOW)"),
                               Dummy("Frame", "Sign(pass:+STANDARD+GLOW)"), Dummy("Weeds(+grass)"),
                               Dummy("Blade", "Weeds(+grass)"), Dummy("Bip_Arm"), Dummy("Bip01"),
                               wheel, Dummy("Hub", "Wheel(+collide)")}));
    // The set bits must all be present and the clear bits all absent; other flags are not looked
    // at. passMask is compared whole: Sign's list gives 0x102, and Glass, whose list takes GLOW
    // away, is left with 0x2. Frame has no list and is expected to show its parent's 0x102.
    struct Case {
        const char* name;
        uint32_t set, clear, passMask;
    } cases[] = {
        {"Crate(+collide)", NODO_COLLIDE, 0, 0},
        {"Plank", NODO_COLLIDE, 0, 0},
        {"Rope(-collide)", 0, NODO_COLLIDE, 0},
        {"Sign(pass:+STANDARD+GLOW)", 0, 0, 0x102},
        {"Glass(pass:+STANDARD-GLOW)", 0, 0, 0x2},
        {"Frame", 0, 0, 0x102},
        {"Weeds(+grass)", NODO_GRASS | NODO_NO_COLLIDE | NODO_NO_VTEST, NODO_COLLIDE, 0},
        {"Blade", NODO_GRASS | NODO_NO_COLLIDE | NODO_NO_VTEST, 0, 0},
        {"Bip_Arm", NODO_BONE, 0, 0},
        {"Bip01", 0, NODO_BONE, 0},
        // the properties' flags are its own, beside its tags'
        {"Wheel(+collide)", NODO_COLLIDE | NODO_SLERP | NODO_EFFECT, 0, 0},
        {"Hub", NODO_COLLIDE, NODO_SLERP | NODO_EFFECT, 0},
    };
    for (const Case& c : cases) {
        CNodo3D* n = Node(s.get(), c.name);
        ASSERT_NE(n, nullptr) << c.name;
        // Comparing with the whole set matters where it holds several flags: a test for non-zero
        // would pass with one of them.
        EXPECT_EQ(n->flags & c.set, c.set) << c.name;
        EXPECT_EQ(n->flags & c.clear, 0u) << c.name;
        EXPECT_EQ(n->passMask, c.passMask) << c.name;
    }
}

// A digit right after "Bip" rules the name out, with or without a suffix: "BipBody" is a bone,
// "Bip01 Spine" is not. "Bo1" needs something behind it, as in "Bo1 Arm". Case counts, so "Bone01"
// passes and "bone01" does not.
TEST_F(M3DPostLoadTest, BoneNameRules) {
    struct Case {
        const char* name;
        bool bone;
    } cases[] = {{"Bip_Arm", true},      {"Bip Spine", true}, {"BipBody", true}, {"Bone01", true},
                 {"Bo1 Arm", true},      {"Bo1F_Leg", true},  {"BoF1 x", true},  {"Bip01", false},
                 {"Bip01 Spine", false}, {"Bo1", false},      {"Boxes", false},  {"bone01", false}};
    for (const Case& c : cases)
        EXPECT_EQ(M3DIsBoneName(c.name), c.bone) << c.name;
}

TEST_F(M3DPostLoadTest, DCRootBecomesTheRootAndWorldPlacementsStay) {
    GetM3DVars().OptimizeNodes = 0; // dummies stay: nothing here carries a mesh
    m3dw::Object root = Dummy("DC_Root", "_raiz_escena", {10, 0, 20});
    // Three numbers for the axis, then the angle in radians.
    root.pivot.rotation = {0, 0, 1, 1.5707963f}; // a quarter turn about the vertical
    ScenePtr s = Load(SceneOf({Dummy("Top", "_raiz_escena", {5, 0, 0}), root, Dummy("Child", "DC_Root", {10, 0, 30}),
                               Dummy("Helper", "Top")}));
    CNodo3D* r = Node(s.get(), "DC_Root");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(s->GetRootNodeName(), "DC_Root");
    EXPECT_V3D_NEAR(s->rootOffset, V3D(10, 20, 0), 1e-4f);
    EXPECT_V3D_NEAR(r->position, V3D(0, 0, 0), 1e-6f);
    EXPECT_TRUE(r->flags & NODO_SCENE_ROOT);
    CNodo3D* top = Node(s.get(), "Top");
    EXPECT_EQ(top->parent, r);
    // Top was written before DC_Root and is now its child, so the list must have been reordered to
    // put the parent first.
    int at = 0, rootAt = -1, topAt = -1;
    for (CNodo3D* n = s->first; n; n = n->next, ++at) {
        rootAt = n == r ? at : rootAt;
        topAt = n == top ? at : topAt;
    }
    EXPECT_LT(rootAt, topAt);
    // every placement is now relative to the root, which stands at the origin
    s->UpdateAllTransforms();
    // Top stood at (5, 0, 0) and the root at (10, 20, 0), which leaves (-5, -20, 0). Only the
    // root's offset is taken off; if its quarter turn were applied as well, the x of -5 would
    // swing into z. Child goes from (10, 30, 0) to (0, 10, 0) in the same way.
    EXPECT_V3D_NEAR(top->world.GetTranslation(), V3D(-5, -20, 0), 1e-3f);
    EXPECT_V3D_NEAR(Node(s.get(), "Child")->world.GetTranslation(), V3D(0, 10, 0), 1e-3f);

    // The ini file's choice wins over the special name: DC_Root is then an ordinary node and hangs
    // below Top like any other.
    ScenePtr named = Load(SceneOf({Dummy("Top"), Dummy("DC_Root")}), "[Model]\nRootNode=Top\n", "Models/R/r.M3D");
    EXPECT_STREQ(named->GetRootNodeName(), "Top");
    EXPECT_EQ(Node(named.get(), "DC_Root")->parent, Node(named.get(), "Top"));
}

TEST_F(M3DPostLoadTest, PruneAndMergeTaggedMeshes) {
    // With the optimiser off, whatever disappears here was taken by the pruning and merging passes
    // themselves. Helper goes because it is a hidden dummy.
    GetM3DVars().OptimizeNodes = 0;
    m3dw::Object helper = Dummy("Helper");
    helper.hidden = true;
    ScenePtr s = Load(SceneOf({helper, Triangle("Base"), Triangle("Cap(+merge)", "Base", {0, 0, 10}), Dummy("Stand"),
                               Triangle("Lone(+merge)", "Stand")}));
    EXPECT_EQ(Node(s.get(), "Helper"), nullptr);
    auto* base = NodeObject<CMallaTri>(s.get(), "Base");
    ASSERT_NE(base, nullptr);
    // The parent's own triangle stays at index 0 and the merged one follows at 1. The count is
    // asserted because the next check reads index 1.
    ASSERT_EQ(base->GetTriangleCount(), 2);
    // the cap's corner moves up by its offset from the base
    EXPECT_V3D_NEAR(base->GetVertex(base->GetTriangle(1).vertices[0]), V3D(0, 10, 0), 1e-4f);
    // the emptied node is hidden and unused, so the pruning after the merge takes it
    EXPECT_EQ(Node(s.get(), "Cap(+merge)"), nullptr);
    // without a parent mesh the node keeps its own
    EXPECT_NE(NodeObject<CMallaTri>(s.get(), "Lone(+merge)"), nullptr);
    EXPECT_EQ(log.Count("has no parent mesh to merge into"), 1);
}

TEST_F(M3DPostLoadTest, CollapseIntoOneMeshUnderDCRoot) {
    ScenePtr s = Load(SceneOf({Dummy("DC_Root"), Triangle("A", "DC_Root", {5, 0, 0}), Triangle("B", "DC_Root")}),
                      "[Model]\ncolapsar_malla=yes\n");
    // No object in the file has this name: the collapse makes the node itself and hangs it below
    // DC_Root.
    auto* merged = NodeObject<CMallaTri>(s.get(), "CollapsedMesh");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetTriangleCount(), 2);
    CNodo3D* node = Node(s.get(), "CollapsedMesh");
    EXPECT_EQ(node->parent, Node(s.get(), "DC_Root"));
    EXPECT_TRUE(node->flags & NODO_INHERIT_VIS);
    // OptimizeNodes keeps its default here, so the sources may be gone altogether. If one is still
    // there, it must have given up its mesh and be marked unused.
    for (const char* name : {"A", "B"}) {
        CNodo3D* n = Node(s.get(), name);
        if (!n)
            continue; // pruned once emptied: fine as well
        EXPECT_EQ(n->object, nullptr) << name;
        EXPECT_TRUE(n->flags & NODO_UNUSED) << name;
    }
}

TEST_F(M3DPostLoadTest, OptimizeNodesAndTheFloorNodeMask) {
    m3dw::Scene model = SceneOf({Dummy("DC_Root"), Dummy("DC_Floor", "DC_Root"), Triangle("Box", "DC_Root")});
    m3dw::Scene anim = SceneOf({Dummy("DC_Root"), Dummy("DC_Floor", "DC_Root"), Dummy("Box", "DC_Root")});
    anim.model = false;
    anim.animation = true;
    anim.lastFrame = 3;
    for (m3dw::Object& o : anim.objects) {
        // Frames 0 to 3 make four keys. The static tracks come first because they fill the
        // channels; the next line then replaces the x values alone.
        m3dw::SetStaticTracks(&o, 4);
        o.transform[0].values = {0, 1, 2, 3}; // every node walks along x
    }
    for (int optimize : {0, 7}) {
        GetM3DVars().OptimizeNodes = optimize;
        // Each setting gets its own folder. Loading an animation can leave a .CM3 cache beside it,
        // and the second round must not pick up the result of the first.
        std::string dir = "Models/O" + std::to_string(optimize) + "/";
        ScenePtr m = Load(model, "", dir + "m.M3D");
        for (CNodo3D* n = m->first; n; n = n->next) {
            if (optimize == 0) {
                EXPECT_FALSE(n->flags & NODO_UNUSED) << n->GetName();
                EXPECT_EQ(n->animationMask, 0) << n->GetName();
            }
        }
        CNodo3D* floor = Node(m.get(), "DC_Floor");
        ASSERT_NE(floor, nullptr);
        // The lookups below use ids of the model's nodes, so the model has to be linked while the
        // animation loads and unlinked before it is freed.
        SetM3DAnimationModelScene(m.get());
        ScenePtr a = Load(anim, "", dir + "walk.M3D");
        SetM3DAnimationModelScene(nullptr);
        ASSERT_NE(a->animation, nullptr);
        EXPECT_EQ(a->first, nullptr); // an animation scene keeps only its animation
        CAnimNodo* floorTrack = a->animation->GetNodeTrack(floor->id);
        CAnimNodo* boxTrack = a->animation->GetNodeTrack(Node(m.get(), "Box")->id);
        ASSERT_NE(boxTrack, nullptr);
        EXPECT_TRUE(boxTrack->GetChannelMask() & ANIMCH_POS);
        if (optimize == 0) {
            ASSERT_NE(floorTrack, nullptr);
            EXPECT_TRUE(floorTrack->GetChannelMask() & ANIMCH_POS);
        } else {
            // A mask of -1 has every bit set and shuts out all of the floor's channels, although
            // the file moves it like the others. The track may then be missing or present without
            // channels; both count as masked.
            EXPECT_EQ(floor->animationMask, -1);
            EXPECT_TRUE(!floorTrack || floorTrack->GetChannelMask() == 0);
        }
    }
}

TEST_F(M3DPostLoadTest, AnimationTracksBecomeRelativeToTheirParent) {
    // the parent walks along x and the child rides one unit above it
    m3dw::Scene s = SceneOf({Dummy("Cart"), Dummy("Rider", "Cart", {0, 0, 1})});
    s.animation = true;
    s.lastFrame = 2;
    for (m3dw::Object& o : s.objects)
        m3dw::SetStaticTracks(&o, 3);
    // Both tracks hold scene positions, and only x is replaced, so the rider keeps its height of
    // 1. At frame 1 the cart is at (5, 0, 0) and the rider at (5, 1, 0), which leaves (0, 1, 0). A
    // track not made relative would read (5, 1, 0) there.
    s.objects[0].transform[0].values = {0, 5, 10};
    s.objects[1].transform[0].values = {0, 5, 10};
    GetM3DVars().OptimizeNodes = 0;
    ScenePtr scene = Load(s);
    ASSERT_NE(scene->animation, nullptr);
    CAnimNodo* rider = scene->animation->GetNodeTrack(Node(scene.get(), "Rider")->id);
    ASSERT_NE(rider, nullptr);
    ASSERT_NE(rider->Positions(), nullptr);
    for (int f = 0; f < 3; ++f)
        EXPECT_V3D_NEAR(rider->Positions()[f], V3D(0, 1, 0), 1e-4f);
}

TEST_F(M3DPostLoadTest, DamagedHierarchiesSkinsAndMatricesAreSurvived) {
    GetM3DVars().OptimizeNodes = 4; // reparenting without the unused-node marking
    // The entries are applied in order. A=B is accepted, B=A would then close a loop, and C=C is a
    // loop by itself, so two of the three are refused and logged.
    ScenePtr loops = Load(SceneOf({Dummy("A"), Dummy("B"), Dummy("C")}), "[ParentNodes]\nA=B\nB=A\nC=C\n");
    EXPECT_EQ(Node(loops.get(), "A")->parent, Node(loops.get(), "B"));
    EXPECT_NE(Node(loops.get(), "B")->parent, Node(loops.get(), "A"));
    EXPECT_NE(Node(loops.get(), "C")->parent, Node(loops.get(), "C"));
    EXPECT_EQ(log.Count("its own ancestor"), 2);

    m3dw::Object skinned = Triangle("Body");
    skinned.mesh.physique = true;
    // Vertex 0 shares its weight between a real bone and a name that no node has. Ghost is dropped
    // and the remaining 0.5 is scaled back to 1, so the weights still add up to a whole.
    skinned.mesh.weights = {{{"Bone1", 0.5f}, {"Ghost", 0.5f}}, {{"Bone1", 1.0f}}, {{"Bone1", 1.0f}}};
    ScenePtr skin = Load(SceneOf({Dummy("Bone1"), skinned}), "", "Models/S/s.M3D");
    auto* mesh = NodeObject<CMallaTri>(skin.get(), "Body");
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->IsSkinned());
    const SkinRecord& rec = mesh->GetSkinRecord(0);
    EXPECT_EQ(rec.influenceCount, 1);
    EXPECT_EQ(rec.bones[0], Node(skin.get(), "Bone1")->nodeIndex);
    EXPECT_FLOAT_EQ(rec.weights[0], 1.0f);
    EXPECT_TRUE(Node(skin.get(), "Bone1")->flags & NODO_BONE_USED);
    EXPECT_EQ(log.Count("skin bone 'Ghost' names no node"), 1);

    // an axis far too long overflows the parent's matrix
    m3dw::Object flat = Dummy("Flat");
    // 1e20 times itself is 1e40, past the float limit of about 3.4e38.
    flat.pivot.rotation = {1e20f, 0, 0, 3.14159265f};
    ScenePtr singular = Load(SceneOf({flat, Dummy("Kid", "Flat", {3, 0, 4})}), "", "Models/F/f.M3D");
    EXPECT_GE(log.Count("cannot be inverted"), 1);
    // Without an inverse of the parent's matrix there is no relative placement to compute, so Kid
    // keeps its scene position, {3, 0, 4} in the file.
    EXPECT_V3D_NEAR(Node(singular.get(), "Kid")->position, V3D(3, 4, 0), 1e-4f);
}

TEST_F(M3DPostLoadTest, TargetsAndLevelOfDetailLinks) {
    GetM3DVars().OptimizeNodes = 0;
    m3dw::Object cam = Dummy("Cam", "DC_Root", {0, -50, 10});
    cam.kind = "Camara";
    cam.camera.target = "Aim";
    ScenePtr main =
        Load(SceneOf({Dummy("DC_Root"), Triangle("Box", "DC_Root"), cam, Dummy("Aim", "DC_Root", {0, 0, 10})}), "",
             "Models/L/main.M3D");
    // the camera takes its target's position; the target, hidden as a mere
    // marker, is pruned with the other hidden dummies
    auto* camera = NodeObject<CCamara>(main.get(), "Cam");
    ASSERT_NE(camera, nullptr);
    EXPECT_V3D_NEAR(camera->target, V3D(0, 10, 0), 1e-5f);
    EXPECT_EQ(Node(main.get(), "Aim"), nullptr);

    SetM3DMainLodScene(main.get());
    // Box is shifted by one unit and Extra has no counterpart. The shift only warns and the twin
    // is still linked, while Extra gets -1 for both its id and its twin.
    ScenePtr lod = Load(SceneOf({Dummy("DC_Root"), Triangle("Box", "DC_Root", {1, 0, 0}), Dummy("Extra", "DC_Root")}),
                        "", "Models/L/main_lod1.M3D");
    SetM3DMainLodScene(nullptr);
    EXPECT_STREQ(lod->GetMainLODSceneName(), main->GetName());
    CNodo3D* box = Node(lod.get(), "Box");
    CNodo3D* mainBox = Node(main.get(), "Box");
    EXPECT_EQ(box->lodTwinIndex, mainBox->nodeIndex);
    // Tracks are looked up by id, so an animation track found for the main Box answers for this
    // one too.
    EXPECT_EQ(box->id, mainBox->id);
    EXPECT_EQ(Node(lod.get(), "Extra")->id, -1);
    EXPECT_EQ(Node(lod.get(), "Extra")->lodTwinIndex, -1);
    EXPECT_EQ(log.Count("WARN: LOD node not found in MainLOD [Node: Extra]"), 1);
    EXPECT_EQ(log.Count("WARN: LOD node Pos mismatch [Node: Box]"), 1);
}

TEST_F(M3DPostLoadTest, SortNodesParentsFirstKeepsSortedListsAsTheyAre) {
    CEscena s;
    const char* names[] = {"root", "a", "b", "c"};
    CNodo3D* nodes[4];
    for (int i = 0; i < 4; ++i) {
        nodes[i] = new CNodo3D();
        nodes[i]->SetName(names[i]);
        s.AddNode(nodes[i]);
    }
    nodes[1]->SetParent(nodes[3]); // a under c, which comes later
    nodes[3]->SetParent(nodes[0]);
    SortNodesParentsFirst(&s);
    std::string order;
    for (CNodo3D* n = s.first; n; n = n->next)
        order += n->GetName();
    // Root before c before a is what the parent links demand. b has no parent and could stand
    // elsewhere, but the exact order is pinned so that the second call can be compared with it.
    EXPECT_EQ(order, "rootcba");
    SortNodesParentsFirst(&s);
    order.clear();
    for (CNodo3D* n = s.first; n; n = n->next)
        order += n->GetName();
    EXPECT_EQ(order, "rootcba");
    // Sorting relinks the list, so the count shows that no node was lost on the way.
    EXPECT_EQ(s.CountNodes(), 4);
}

// A still scene takes each node's bind pose as its world is made: the rest
// rotation is the world's own, bit for bit, and the bind inverse undoes it,
// for nodes at the root (turned or not) and below a turned parent.
TEST_F(M3DPostLoadTest, EachNodesBindPoseIsItsWorldAtRest) {
    m3dw::Object turned = Triangle("Turned", "_raiz_escena", {4, 0, 2});
    // The axis has unit length, since 0.36 and 0.64 add up to 1, and it is oblique. The child
    // turns about another axis, so combining the two rotations in the wrong order would show.
    turned.pivot.rotation = {0.6f, 0, 0.8f, 0.9f};
    m3dw::Object child = Triangle("Child", "Turned", {6, 1, 2});
    child.pivot.rotation = {0, 1, 0, -0.4f};
    // Every object carries a mesh, so the default optimiser finds no empty node to remove.
    ScenePtr s = Load(SceneOf({Triangle("Still", "_raiz_escena", {1, 2, 3}), turned, child}));
    ASSERT_NE(s, nullptr);
    for (const char* name : {"Still", "Turned", "Child"}) {
        SCOPED_TRACE(name);
        CNodo3D* n = Node(s.get(), name);
        ASSERT_NE(n, nullptr);
        V3D at;
        V4D rest;
        DecomposeRotation(n->world, &at, &rest);
        // No tolerance here: even a rotation computed by another route with slightly different
        // rounding would fail.
        EXPECT_EQ(n->restWorldRotation.x, rest.x);
        EXPECT_EQ(n->restWorldRotation.y, rest.y);
        EXPECT_EQ(n->restWorldRotation.z, rest.z);
        EXPECT_EQ(n->restWorldRotation.w, rest.w);
        M4D product;
        MatrixMultiply(&product, n->world, n->bindInverse);
        // In a 4x4 matrix stored as 16 numbers the indices 0, 5, 10 and 15 form the diagonal, so
        // the product has to be the identity. The small tolerance covers the rounding of the
        // inversion.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(product.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
    }
    // If the parent link were lost, the loop above could pass without ever testing a node below a
    // turned parent.
    EXPECT_EQ(Node(s.get(), "Child")->parent, Node(s.get(), "Turned"));
}

} // namespace
