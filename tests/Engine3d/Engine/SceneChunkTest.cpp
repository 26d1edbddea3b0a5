// The "SCN" chunk: a scene built in code written, read back and written again
// byte for byte; cloth nodes; damaged and truncated input.
#include "Engine3d/Engine/Camara.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/Portal.h"
#include "Engine3d/Engine/animacion/Animacion.h"
#include "Engine3d/Render/Material.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Malloc2/Malloc2.h"
#include "SceneKit.h"

#include <cstring>

namespace {

// The cloth object saves nothing: it is written as its type code alone.
struct FakeCloth : IObjeto3D {
    FakeCloth() : IObjeto3D(OBJ3D_CLOTH) {}
    void Update(CNodoR*) override {}
    void Render(CNodoR*) override {}
    void RestoreDeviceObjects() override {}
    void InvalidateDeviceObjects() override {}
};

// Builds a set of properties with one section. The section line goes in first so that the key line
// after it belongs to that section. The caller stores the new object in a scene or node; nothing
// here frees it.
CIniFile* Props(const char* section, const char* line) {
    CIniFile* ini = new CIniFile();
    ini->InsertLine(section, -1);
    ini->InsertLine(line, -1);
    return ini;
}

// Grows the scene's material array by one and puts the new material in both the scene and the
// global list.
void AddMaterial(CEscena& scene, const char* name, uint8_t red) {
    scene.materials = static_cast<CMaterial**>(
        MEM_REALLOC(scene.materials, sizeof(CMaterial*) * size_t(scene.materialCount + 1), MEMORY_TYPE_CMaterial));
    CMaterial* m = new CMaterial();
    m->SetName(name);
    m->diffuse[0] = red;
    // The scene's own count, raised by hand because the pointer is stored directly in the array.
    ++m->refCount;
    GetGlobalMaterialList().Add(m);
    scene.materials[scene.materialCount++] = m;
}

// Links light and node both ways: the light knows its node and the node holds the light as its
// object. A null parent makes a top-level node.
CLuz* AddLight(CEscena& scene, const char* name, int kind, CNodo3D* parent) {
    CNodo3D* n = AddNamedNode(scene, name, parent);
    CLuz* l = new CLuz();
    l->kind = kind;
    l->SetNode(n);
    n->SetObject(l);
    return l;
}

// Fills a scene with mostly distinct values, so that a field lost or swapped on the way through
// the file shows up. It makes ten nodes, four of them with lights, and the counts checked after
// reading depend on that.
void BuildScene(CEscena& scene) {
    scene.SetName("Levels/Test/Map3D.m3d");
    scene.SetRootNodeName("Root");
    scene.SetMainLODSceneName("Levels/Test/Main.m3d");
    scene.properties = Props("[Model]", "StaticLighting=0");
    scene.ambient = {{10, 20, 30, 0}, 0.5f};
    scene.background = {{1, 2, 3, 0}, 2.0f};
    scene.bounds.min = V3D(-1, -2, -3);
    scene.bounds.max = V3D(4, 5, 6);
    scene.visibleBounds.max = V3D(1, 1, 1);
    scene.rootOffset = V3D(7, 8, 9);
    scene.hasShadowOnlyParts = 1;
    scene.passMask = 0x402;
    AddMaterial(scene, "Stone", 200);
    AddMaterial(scene, "Wood", 100);

    CNodo3D* root = AddNamedNode(scene, "Root");
    root->flags = NODO_ROOT | NODO_SCENE_ROOT;
    root->id = 0;
    root->nodeIndex = 0;
    root->properties = Props("[NodeEffect]", "Type=None");
    root->position = V3D(1, 2, 3);
    // A unit quaternion: 0.6 squared plus 0.8 squared is 1.
    root->rotation = V4D(0, 0.6f, 0, 0.8f);
    root->visibility = 0.75f;
    root->world.SetTranslation(V3D(1, 2, 3));
    root->bindInverse.SetTranslation(V3D(-1, -2, -3));
    root->restWorldRotation = V4D(0, 0.6f, 0, 0.8f);
    root->scale = V3D(2, 2, 2);
    root->animationMask = 5;
    root->passMask = 0x2;

    CNodo3D* camNode = AddNamedNode(scene, "Camera01", root);
    camNode->id = 1;
    camNode->nodeIndex = 1;
    CCamara* cam = new CCamara();
    cam->SetNode(camNode);
    cam->mode = CCamara::MODE_ANGLES;
    cam->angles = V3D(0.1f, 0.2f, 0.3f);
    cam->position = V3D(4, 5, 6);
    cam->target = V3D(7, 8, 9);
    cam->fov = 1.2f;
    cam->nearPlane = 0.5f;
    cam->secondFar = 800.0f;
    camNode->SetObject(cam);

    CLuz* omni = AddLight(scene, "Omni", CLuz::KIND_OMNI, root);
    omni->range = 300;
    omni->colour = {{255, 128, 0, 0}, 1.5f};
    omni->SetEnabled(0x1, true);
    omni->sector = 3;
    CLuz* spot = AddLight(scene, "Spot", CLuz::KIND_SPOT, root);
    spot->castsShadow = 1;
    spot->hotspot = 20;
    spot->falloff = 30;
    spot->localDirection = V3D(0, 0, 1);
    // Set on purpose, so the test can see that writing the scene clears it.
    spot->SetTargetNode(camNode);
    CLuz* dir = AddLight(scene, "Sun", CLuz::KIND_DIRECTIONAL, nullptr);
    dir->multiplier = 2;
    dir->radiusCoef = 0.5f;
    CLuz* box = AddLight(scene, "Box", CLuz::KIND_OMNI, root);
    box->boxLight = 1;
    box->boxSize = V3D(10, 20, 30);
    box->useProjection = 1;
    box->projectionId = 42;

    for (int i = 0; i < 2; ++i) {
        CNodo3D* sectorNode = AddNamedNode(scene, i ? "SectorB" : "SectorA", root);
        // These indices, 10 and 11, are what the portal below stores in place of node pointers.
        sectorNode->nodeIndex = 10 + i;
    }
    CNodo3D* portalNode = AddNamedNode(scene, "Portal01", root);
    CPortal* portal = new CPortal();
    portal->SetNode(portalNode);
    portal->width = 2;
    portal->height = 4;
    portal->sectorIndexA = 10;
    portal->sectorIndexB = 11;
    portalNode->SetObject(portal);
    AddNamedNode(scene, "Unnamed parentless");

    scene.animation = new CAnimacion();
    scene.animation->frameRate = 30;
    scene.animation->frameCount = 12;
}

// Materials outlive their scene in the global list, so the list is emptied after each test to keep
// them out of the next.
struct SceneChunk : ::testing::Test {
    LooseDataFolder folder;
    void TearDown() override { GetGlobalMaterialList().DeleteAll(); }
};

TEST_F(SceneChunk, WrittenReadAndRewrittenByteForByte) {
    std::string first, second;
    {
        CEscena scene;
        BuildScene(scene);
        ASSERT_EQ(WriteScene(scene, "a.scn"), 0);
        // Saving the spot dropped its target node; the chunk never holds it.
        EXPECT_EQ(static_cast<CLuz*>(scene.FindNode("Spot")->object)->targetNode, nullptr);
    }
    CEscena back;
    // The name is set before reading: the animation comes back as "Map3D", the file name without
    // folder and extension, though BuildScene never names it.
    back.SetName("Levels/Test/Map3D.m3d");
    ASSERT_EQ(ReadScene(back, "a.scn"), 0);
    // Writing the scene that was read and comparing the bytes also covers the stored fields that
    // have no check of their own below.
    ASSERT_EQ(WriteScene(back, "b.scn"), 0);
    first = FileBytes("a.scn");
    second = FileBytes("b.scn");
    ASSERT_GT(first.size(), 200u);
    EXPECT_EQ(first, second);
    // Unsized: the size word after the tag is 0.
    EXPECT_EQ(first.substr(0, 8), std::string("SCN\0\0\0\0\0", 8));

    EXPECT_STREQ(back.GetRootNodeName(), "Root");
    EXPECT_STREQ(back.GetMainLODSceneName(), "Levels/Test/Main.m3d");
    EXPECT_EQ(back.materialCount, 2);
    EXPECT_STREQ(back.materials[1]->GetName(), "Wood");
    EXPECT_EQ(back.materials[0]->refCount, 2); // the scene's count and the global list's
    EXPECT_EQ(back.CountNodes(), 10);
    EXPECT_EQ(back.CountLights(), 4);
    EXPECT_EQ(back.FindNode("Omni")->parent, back.FindNode("Root"));
    EXPECT_EQ(back.FindNode("Sun")->parent, nullptr);
    CCamara* cam = back.first->FindCamera("Camera01");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->node, back.FindNode("Camera01"));
    EXPECT_EQ(cam->mode, CCamara::MODE_ANGLES);
    EXPECT_FLOAT_EQ(cam->secondFar, 800.0f);
    CLuz* omni = back.first->FindLight("Omni");
    EXPECT_EQ(omni->enableBits, 0x1);
    EXPECT_EQ(omni->sector, 3);
    EXPECT_EQ(omni->node, back.FindNode("Omni"));
    CLuz* box = back.first->FindLight("Box");
    EXPECT_EQ(box->projectionId, 42);
    EXPECT_V3D_NEAR(box->boxSize, V3D(10, 20, 30), 0.0f);
    CPortal* portal = static_cast<CPortal*>(back.FindNode("Portal01")->object);
    EXPECT_EQ(portal->cornersValid, 0);
    // Reading restores only the indices; this call turns 10 and 11 into the sector nodes, so it
    // has to come once the nodes are loaded.
    portal->ResolveSectors();
    EXPECT_EQ(portal->sectorNodeA, back.FindNode("SectorA"));
    EXPECT_EQ(portal->sectorNodeB, back.FindNode("SectorB"));
    ASSERT_NE(back.properties, nullptr);
    // The default of 7 tells a missing key from the stored 0.
    EXPECT_EQ(back.properties->GetInt("Model", "StaticLighting", 7), 0);
    ASSERT_NE(back.animation, nullptr);
    EXPECT_STREQ(back.animation->GetName(), "Map3D");
    EXPECT_EQ(back.animation->frameCount, 12);
}

TEST_F(SceneChunk, ClothNodeComesBackWithoutItsObject) {
    {
        CEscena scene;
        CNodo3D* cloth = AddNamedNode(scene, "Flag");
        cloth->SetObject(new FakeCloth());
        // The node after the cloth is the real check: if the reader took too many or too few bytes
        // for the cloth, the id, parent and position here would come out wrong.
        CNodo3D* after = AddNamedNode(scene, "After", cloth);
        after->id = 9;
        after->position = V3D(1, 2, 3);
        ASSERT_EQ(WriteScene(scene, "c.scn"), 0);
    }
    CEscena back;
    ASSERT_EQ(ReadScene(back, "c.scn"), 0);
    ASSERT_EQ(back.CountNodes(), 2);
    EXPECT_EQ(back.first->object, nullptr);
    CNodo3D* after = back.FindNode("After");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, 9);
    EXPECT_EQ(after->parent, back.first);
    EXPECT_V3D_NEAR(after->position, V3D(1, 2, 3), 0.0f);
}

// Little-endian words as the chunk stores them.
std::string Word(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = char((v >> (8 * i)) & 0xFF);
    return s;
}

// An empty scene's chunk up to (not including) the material count.
std::string Header() {
    // The zero that ends the tag is added separately, since a literal with it inside would be cut
    // at that point. The whole header is 108 bytes.
    std::string s = "SCN" + std::string(1, '\0') + Word(0) + Word(1) + Word(0) + Word(0) + Word(0);
    // Eight bytes each: four colour bytes and a float.
    s += std::string(16, '\0');     // two colours
    s += std::string(12 * 4, '\0'); // two boxes, root offset... (48 bytes of floats)
    // With the 48 bytes above this makes 60, or fifteen floats: two boxes of six and one offset of
    // three.
    s += std::string(12, '\0');
    s += Word(0) + Word(0); // shadow-only parts, pass mask
    return s;
}

TEST_F(SceneChunk, EmptyNodeBlockStillReadsTheAnimationWord) {
    // After the header come a material count of 0, a further word, a node count of 0 and a 1 that
    // announces the animation. 0x41C80000 is the bit pattern of the float 25.0, the frame rate
    // expected below, and 50 is the frame count.
    WriteFileBytes("e.scn", Header() + Word(0) + Word(1) + Word(0) + Word(1) + "ANI" + std::string(1, '\0') + Word(0) +
                                Word(1) + Word(0x41C80000) + Word(3) + Word(50) + Word(0) + Word(0) +
                                std::string(12, '\0') + Word(0) + "NABK" + Word(0));
    CEscena back;
    back.SetName("x/Walk.m3d");
    ASSERT_EQ(ReadScene(back, "e.scn"), 0);
    EXPECT_EQ(back.first, nullptr);
    ASSERT_NE(back.animation, nullptr);
    EXPECT_EQ(back.animation->frameRate, 25.0f);
    EXPECT_EQ(back.animation->frameCount, 50);
}

TEST_F(SceneChunk, DamagedInputFailsWithoutUsingIt) {
    // One complete node named "N"; the 2 before the name counts its terminating zero. The block of
    // zeros is 47 floats, 188 bytes, enough for the position, rotation, visibility, two matrices,
    // rest rotation and scale. The word saying whether an object follows is left to the case that
    // uses the node.
    std::string node = Word(0) + Word(0xFFFFFFFF) + Word(0xFFFFFFFF) + Word(0) + Word(0) + Word(0) + Word(2) +
                       std::string("N\0", 2) + Word(0) + std::string(4 * (3 + 4 + 1 + 16 + 16 + 4 + 3), '\0') + Word(0);
    struct Case {
        const char* what;
        std::string bytes;
        // Null where only the failing result is checked and no message is looked for.
        const char* log;
    } cases[] = {
        {"negative material count", Header() + Word(0xFFFFFFFF), "material count"},
        {"material count beyond the data", Header() + Word(0x7FFFFFFF), nullptr},
        {"negative node count", Header() + Word(0) + Word(1) + Word(0x80000000), "node count"},
        {"node count beyond the data", Header() + Word(0) + Word(1) + Word(0x7FFFFFFF) + node, nullptr},
        {"name longer than its buffer",
         Header() + Word(0) + Word(1) + Word(1) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0) +
             Word(300) + std::string(300, 'x'),
         nullptr},
        {"unknown object type", Header() + Word(0) + Word(1) + Word(1) + node + Word(1) + Word(0xA5000001) + Word(7),
         "unknown type 0xA5000001"},
    };
    // Negative counts must be refused by name in the log. The huge positive ones pass as numbers
    // and must fail when the data runs out. Each case has its own log capture, so a message from
    // one can't count for another.
    for (const Case& c : cases) {
        LogCapture log;
        WriteFileBytes("d.scn", c.bytes);
        CEscena* scene = new CEscena();
        EXPECT_EQ(ReadScene(*scene, "d.scn"), -1) << c.what;
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), 1) << c.what;
        }
        delete scene; // a half-read scene is freed, never used
    }
}

TEST_F(SceneChunk, EveryTruncationFails) {
    {
        CEscena scene;
        BuildScene(scene);
        ASSERT_EQ(WriteScene(scene, "full.scn"), 0);
    }
    // The cuts start with an empty file and stop short of the full length, which would read
    // correctly. Seven has no factor in common with the four-byte words, so successive cuts fall
    // 0, 3, 2 and 1 bytes into a word.
    std::string bytes = FileBytes("full.scn");
    // Every prefix, in steps that still land inside each field kind.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        WriteFileBytes("cut.scn", bytes.substr(0, n));
        // A new scene for each cut, so every failed read is also followed by freeing whatever was
        // loaded up to that point.
        CEscena scene;
        EXPECT_EQ(ReadScene(scene, "cut.scn"), -1) << n;
    }
}

} // namespace
