// The level world: its default camera, the sky settings, the level load from
// text and again from its compiled cache, the sky draw's pass and the light
// textures of a world without a level, the world dummies and the world search.
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/Luz.h"
#include "Engine3d/Engine/M3DReader.h"
#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/TextOutput.h"
#include "Engine3d/Engine/WorldDummies.h"
#include "Engine3d/Render/RenderPipeline.h"
#include "Engine3d/Engine/ModelKit.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

// Builds small level scenes in code, writes them as scene files and checks what CMundo makes of
// them. The first load of a level reads the source and leaves a scene cache (.SM3) and a dummy
// file (.dum) beside it; the next load reads those, and several tests load twice to require the
// same world from both paths. Each world lives in its own scope, so the first is gone before the
// second loads. Light textures, the current world and the pass bits live outside the world object,
// so tests also check who frees them or put them back.
const m3dw::Options kBinary{true, false, "TXT"};

// Sets no kind and no mesh, so it yields a node that carries no object. The other builders start
// from it and add a kind.
m3dw::Object Dummy(const std::string& name, m3dw::Vec3 at = {0, 0, 0}) {
    m3dw::Object o;
    o.name = name;
    o.pivot.position = at;
    return o;
}

m3dw::Object Triangle(const std::string& name) {
    m3dw::Object o = Dummy(name);
    o.kind = "Geometria";
    o.mesh.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
    o.mesh.faces = {{0, 1, 2, 0}};
    o.mesh.normals = {{{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}}};
    return o;
}

// One object of each sort the tests look for: a mesh, a camera with its target, a light and an
// empty marker. The camera finds its target by name, so the two strings must match.
m3dw::Scene Level() {
    m3dw::Scene s;
    s.materials = {m3dw::Material()};
    m3dw::Object cam = Dummy("Cam01", {10, -200, 50});
    cam.kind = "Camara";
    cam.camera.target = "Cam01.Target";
    m3dw::Object target = Dummy("Cam01.Target", {10, 0, 50});
    target.kind = "Objetivo";
    m3dw::Object light = Dummy("Omni01", {0, 0, 100});
    light.kind = "Luz";
    s.objects = {Triangle("Floor"), cam, target, light, Dummy("Marker")};
    return s;
}

// The saved variables are copied when the fixture is constructed, before SetUp clears
// OptimizeNodes, so TearDown restores the value from before the test. The folder is declared first
// and is therefore destroyed last.
struct MundoTest : ::testing::Test {
    LooseDataFolder folder;
    LogCapture log;
    M3DVars saved = GetM3DVars();
    void SetUp() override { GetM3DVars().OptimizeNodes = 0; }
    void TearDown() override { GetM3DVars() = saved; }
};

TEST_F(MundoTest, NewWorldLooksFromTheDefaultCameraAtTheOrigin) {
    CMundo w;
    CCamara* c = w.GetCurrentCamera();
    ASSERT_EQ(c, &w.defaultCamera);
    EXPECT_FLOAT_EQ(c->position.y, 50.0f);
    EXPECT_FLOAT_EQ(c->position.z, -240.0f);
    // The expected angles are derived from the camera's own position, so this checks that it looks
    // at the origin and does not depend on particular angles.
    V3D expected = CCamara::DirectionToAngles(V3D(0, 0, 0) - c->position);
    EXPECT_NEAR(c->angles.x, expected.x, 1e-5f);
    EXPECT_NEAR(c->angles.y, expected.y, 1e-5f);
    EXPECT_EQ(w.GetSceneCamera(true), nullptr);
    EXPECT_FALSE(w.Load(nullptr));
    EXPECT_FALSE(w.Load(""));

    struct Case {
        float x, scale;
    } cases[] = {{0, 1.0f}, {100, 0.0f}, {50, 0.5f}};
    // The setting is a percentage of how much to take away: the scale is 1 - x / 100, so 0 gives
    // 1, 50 gives 0.5 and 100 gives 0.
    for (const Case& k : cases) {
        w.SetSkyScale(k.x);
        EXPECT_FLOAT_EQ(w.skyScale, k.scale) << k.x;
    }
    // The yaw is given in degrees and kept in radians, so 180 becomes pi.
    w.SetSkyYaw(180);
    EXPECT_NEAR(w.skyYaw, 3.14159265f, 1e-6f);
}

TEST_F(MundoTest, LevelLoadsFromTextThenFromItsCompiledCache) {
    WriteDataFile("Levels/T/Map/Map3D.m3d", m3dw::Write(Level(), kBinary));
    std::string firstDump;
    {
        CMundo w;
        ASSERT_TRUE(w.Load("Levels/T/Map/Map3D.m3d"));
        ASSERT_NE(w.levelScene, nullptr);
        // 0 means the scene was read from its source. The second load of the same path has to
        // report 1.
        EXPECT_EQ(w.levelScene->fromCache, 0);
        // the scene's camera becomes current
        CNodo3D* cam = w.FindLevelNode("Cam01");
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(w.GetCurrentCamera(), cam->object);
        EXPECT_EQ(w.GetSceneCamera(false), cam->object);
        // an empty node only the list holds is hidden and takes no transform
        CNodo3D* marker = w.FindLevelNode("Marker");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->flags & (NODO_HIDDEN | NODO_NO_TRANS), uint32_t(NODO_HIDDEN | NODO_NO_TRANS))
            << marker->refCount << " " << marker->GetObjectType() << " " << (marker->next != nullptr);
        EXPECT_EQ(w.FindLevelNodeLike("Om*"), w.FindLevelNode("Omni01"));
        // The pattern search tells upper from lower case, so the same pattern in small letters
        // finds nothing.
        EXPECT_EQ(w.FindLevelNodeLike("om*"), nullptr);
        // A null start means from the beginning of the list, limited to nodes of the given object
        // type.
        EXPECT_EQ(w.NextLevelNode(nullptr, OBJ3D_LUZ), w.FindLevelNode("Omni01"));
        EXPECT_EQ(static_cast<CLuz*>(w.FindLevelNode("Omni01")->object)->worldLight, 1);
        // A level light that is switched on is placed: the light passes find it.
        CLuz* omni = static_cast<CLuz*>(w.FindLevelNode("Omni01")->object);
        EXPECT_EQ(omni->enableBits & 0x3, 0x3);
        EXPECT_GE(omni->activeIndex, 0);
        EXPECT_EQ(GetActiveLight(omni->activeIndex), omni);
        EXPECT_TRUE(std::filesystem::exists("Levels/T/Map/Map3D.SM3"));
        EXPECT_EQ(log.Count("World lights: 1 (asigned: 0, unasigned: 1)"), 1);
        // Records the node names in list order, so a cache that drops, renames or reorders nodes
        // differs from the first load.
        for (CNodo3D* n = w.levelScene->first; n; n = n->next)
            firstDump += std::string(n->GetName() ? n->GetName() : "") + "\n";
    }
    // Taken after the first world is gone. The same time after the second load shows that reading
    // the cache does not write it again.
    auto stamp = std::filesystem::last_write_time("Levels/T/Map/Map3D.SM3");
    CMundo w;
    ASSERT_TRUE(w.Load("Levels/T/Map/Map3D.m3d"));
    EXPECT_EQ(w.levelScene->fromCache, 1);
    std::string second;
    for (CNodo3D* n = w.levelScene->first; n; n = n->next)
        second += std::string(n->GetName() ? n->GetName() : "") + "\n";
    EXPECT_EQ(second, firstDump);
    EXPECT_EQ(std::filesystem::last_write_time("Levels/T/Map/Map3D.SM3"), stamp);
    ASSERT_NE(w.FindLevelNode("Cam01"), nullptr);
    // The scene's camera has to become current on the cached path too, not just when the source is
    // read.
    EXPECT_EQ(w.GetCurrentCamera(), w.FindLevelNode("Cam01")->object);
}

// A level light takes the settings its scene block cannot hold from its
// node's "Light" properties, the same from the text scene and from the
// compiled cache; unknown keys and bad values are logged and change nothing.
TEST_F(MundoTest, LevelLightsTakeTheirSettingsFromTheirProperties) {
    m3dw::Scene level = Level();
    m3dw::Object sky = Dummy("Sky01", {0, 0, 900});
    sky.kind = "Luz";
    sky.light.kind = "omni";
    // Mixes good values, values that get clamped, bad values and an unknown key. Several keys come
    // twice, first good and then bad, to show that a bad value leaves the earlier good one
    // standing. The last line belongs to another section, so its ShadowCast=0 must not replace the
    // 3.
    sky.propLines = {"[Light]",         "Mode=3",       "ShadowCast = 3", "VolumetricMult=0.4",
                     "EnvEnable=yes",   "ProjOrtho=1",  "AttStart=1.5",   "ShadowMapBias=-2",
                     "SelfShadow=off",  "Colour=1",     "ShadowCast=7",   "VolumetricMult=nan",
                     "DotAtt=0.25x",    "Mode=",        "StencilMask=4",  "ColorEnd=255, 51 0",
                     "StencilMask=256", "ColorEnd=1 2", "AmbientColor=40, 44 60", "AmbientIntens=0.5",
                     "FixedIntens=0",   "EnvDiffuseID=3", "FresnelEnable=on", "AmbientIntens=-1",
                     "EnvSpecularID=101", "[Other]",    "ShadowCast=0"};
    level.objects.push_back(sky);
    WriteDataFile("Levels/L/Map/Map3D.m3d", m3dw::Write(level, kBinary));
    // The pass number doubles as the expected fromCache value: 0 for the source, 1 for the cache.
    for (int pass = 0; pass < 2; ++pass) {
        // The messages below must appear once per load, so the lines of the first pass have to go
        // before the second.
        log.lines.clear();
        CMundo w;
        ASSERT_TRUE(w.Load("Levels/L/Map/Map3D.m3d"));
        EXPECT_EQ(w.levelScene->fromCache, pass);
        CLuz* l = static_cast<CLuz*>(w.FindLevelNode("Sky01")->object);
        // The scene block says omni; Mode=3 turns the light into a spot and marks it as a sky
        // light as well.
        EXPECT_EQ(l->kind, CLuz::KIND_SPOT) << pass;
        EXPECT_EQ(l->sky, 1);
        EXPECT_EQ(l->castsShadow, 3);
        EXPECT_FLOAT_EQ(l->volumetricMult, 0.4f);
        EXPECT_EQ(l->environment.enabled, 1);
        EXPECT_EQ(l->ortho, 1);
        // Numbers outside the range are clamped rather than refused: 1.5 becomes 1 here, and the
        // bias of -2 below becomes 0. Both still count as settings taken.
        EXPECT_FLOAT_EQ(l->attStart, 1.0f);
        EXPECT_FLOAT_EQ(l->shadowMapBias, 0.0f);
        EXPECT_EQ(l->selfShadow, 0);
        // 0.25x is refused as a whole because of the trailing letter; its leading number is not
        // used.
        EXPECT_FLOAT_EQ(l->dotAtt, 0.0f);
        EXPECT_EQ(l->stencilGroup, 4);
        EXPECT_FLOAT_EQ(l->colourEnd[0], 1.0f);
        // Colour parts are given from 0 to 255 and stored from 0 to 1, so 51 / 255 = 0.2. Commas
        // and spaces both separate them.
        EXPECT_FLOAT_EQ(l->colourEnd[1], 0.2f);
        EXPECT_FLOAT_EQ(l->colourEnd[2], 0.0f);
        EXPECT_EQ(l->ambientColour.rgba[0], 40);
        EXPECT_EQ(l->ambientColour.rgba[1], 44);
        EXPECT_EQ(l->ambientColour.rgba[2], 60);
        EXPECT_FLOAT_EQ(l->ambientColour.intensity, 0.5f);
        EXPECT_FLOAT_EQ(l->fixedColour.intensity, 0.0f);
        EXPECT_EQ(l->environment.diffuseCount, 3);
        EXPECT_EQ(l->environment.specularCount, 0);
        EXPECT_EQ(l->fresnel.enabled, 1);
        // 15 is the number of accepted lines, the two clamped ones included. The eight bad values,
        // the unknown key and the line from the other section are not counted.
        EXPECT_EQ(log.Count("World light 'Sky01': 15 settings (sky spot, shadow cast 3, volumetric 0.40)"), 1);
        EXPECT_EQ(log.Count("World light 'Sky01': unknown setting 'Colour'"), 1);
        for (const char* bad : {"'ShadowCast' has a bad value '7'", "'VolumetricMult' has a bad value 'nan'",
                                "'DotAtt' has a bad value '0.25x'", "'Mode' has a bad value ''",
                                "'StencilMask' has a bad value '256'", "'ColorEnd' has a bad value '1 2'",
                                "'AmbientIntens' has a bad value '-1'", "'EnvSpecularID' has a bad value '101'"})
            EXPECT_EQ(log.Count(bad), 1) << bad;
        // A light without the section keeps its scene values and logs nothing.
        CLuz* omni = static_cast<CLuz*>(w.FindLevelNode("Omni01")->object);
        EXPECT_EQ(omni->sky, 0);
        EXPECT_EQ(omni->castsShadow, 0);
        EXPECT_EQ(log.Count("World light 'Omni01'"), 0);
    }
}

// The level model never animates, so a level spot light would otherwise keep
// no frustum and never count as visible: the load places it from its node.
TEST_F(MundoTest, LevelSpotLightsArePlacedFromTheirNodesAtLoad) {
    m3dw::Scene level = Level();
    m3dw::Object spot = Dummy("Spot01", {0, 0, 900});
    spot.kind = "Luz";
    spot.light.kind = "spot";
    // The target is linked by name to the second object added below; together they give the spot
    // its direction.
    spot.light.target = "Spot01.Target";
    spot.light.hotspot = 30;
    spot.light.falloff = 50;
    spot.light.attenuation = true;
    spot.light.attStart = 100;
    spot.light.attEnd = 1500;
    level.objects.push_back(spot);
    m3dw::Object target = Dummy("Spot01.Target", {0, 0, 0});
    target.kind = "Objetivo";
    level.objects.push_back(target);
    WriteDataFile("Levels/S/Map/Map3D.m3d", m3dw::Write(level, kBinary));
    for (int pass = 0; pass < 2; ++pass) {
        CMundo w;
        ASSERT_TRUE(w.Load("Levels/S/Map/Map3D.m3d"));
        EXPECT_EQ(w.levelScene->fromCache, pass);
        CLuz* l = static_cast<CLuz*>(w.FindLevelNode("Spot01")->object);
        ASSERT_EQ(l->kind, CLuz::KIND_SPOT);
        EXPECT_TRUE(l->spotFrustumValid) << pass;
        // The scene file has z up and the engine has y up, so the height of 900 written as z
        // arrives as y. The target at the origin then lies below the light, and the direction's y
        // is negative.
        EXPECT_NEAR(l->device.position.y, 900.0f, 0.01f) << pass;
        EXPECT_LT(l->device.direction.y, 0.0f) << pass;
        // The frustum reaches down from the light towards its target.
        EXPECT_TRUE(l->InSpotFrustum(V3D(0, 450, 0), 1.0f)) << pass;
        EXPECT_FALSE(l->InSpotFrustum(V3D(0, 1800, 0), 1.0f)) << pass;
    }
}

TEST_F(MundoTest, SkyDrawKeepsThePassAndFollowsTheCamera) {
    WriteDataFile("Models/Skies/S/Sky.M3D", m3dw::Write(Level(), kBinary));
    CMundo w;
    ASSERT_TRUE(w.LoadSky("Models/Skies/S/Sky.M3D"));
    ASSERT_NE(w.skyModel, nullptr);
    // A setting of 50 gives a scale of 0.5, and the sky takes the camera position times that
    // scale: x 100 becomes 50 and z -40 becomes -20. The sky thus moves at half the camera's pace.
    w.SetSkyScale(50);
    w.defaultCamera.position = V3D(100, 20, -40);
    // An arbitrary pass that is set beforehand, so the check sees whether drawing the sky puts the
    // caller's pass back.
    SetCurrentRenderPass(11);
    w.RenderSky();
    EXPECT_EQ(GetCurrentRenderPass(), 11u);
    EXPECT_FLOAT_EQ(w.skyModel->position.x, 50.0f);
    EXPECT_FLOAT_EQ(w.skyModel->position.z, -20.0f);
    // A sky model must not be dropped by the frustum test, and this flag wins over that test.
    EXPECT_TRUE(w.skyModel->alwaysVisible);
    SetCurrentRenderPass(0);
}

// The model manager publishes the level scene's passes as the world's mask.
TEST_F(MundoTest, TheLevelScenesPassesAreThePublishedWorldMask) {
    CMundo w;
    // A scene without nodes, so the mask 0x41 can come from nothing but the scene's own field.
    CEscena* scene = MakeModelScene("level.M3D", 0);
    scene->passMask = 0x41;
    CModelo* level = MakeModel(scene, "level.M3D");
    w.levelModel = level;
    CMundo* before = GetWorld3D();
    SetCurrentWorld3D(&w);
    SetScenePassBits(0, 0);
    PublishModelMasks();
    EXPECT_EQ(GetScenePassBits(0), 0x41u);
    // Without a current world, publishing has to write 0 and not leave the old mask standing.
    SetCurrentWorld3D(nullptr);
    PublishModelMasks();
    EXPECT_EQ(GetScenePassBits(0), 0u);
    SetCurrentWorld3D(before);
    // The test owns this model, so it is detached before being deleted and the world's destructor
    // does not meet a dead pointer. The earlier world was made current again first, since w is
    // about to go.
    w.levelModel = nullptr;
    delete level;
}

TEST_F(MundoTest, WorldWithoutALevelLoadsNoLightTextures) {
    // The list lies in the root's lights folder and not beside a level. The world has no level, so
    // the file must not be read, yet the lights still count as loaded.
    WriteDataFile("lights/lights.ini", "[Light51]\nTexture=a.tga\n");
    CMundo w;
    w.LoadLights();
    EXPECT_TRUE(w.lightsLoaded);
    EXPECT_EQ(GetLightTexture(50), nullptr);
}

// A second world without a light list (the menu book's) keeps the level's
// light textures while it loads and when it goes; the world that read them frees them.
TEST_F(MundoTest, AWorldWithoutALightListLeavesTheLevelsLightTextures) {
    WriteDataFile("Levels/A/Map/Map3D.m3d", m3dw::Write(Level(), kBinary));
    WriteDataFile("Levels/A/Map/lights/lights.ini", "[Light51]\nTexture=a.tga\n");
    WriteDataFile("Levels/B/Map/Map3D.m3d", m3dw::Write(Level(), kBinary));
    // Held by pointer so that the level can be destroyed in the middle of the test, after the
    // second world has gone.
    auto level = std::make_unique<CMundo>();
    ASSERT_TRUE(level->Load("Levels/A/Map/Map3D.m3d"));
    level->LoadLights();
    // Sections count from 1 and slots from 0, so Light51 fills slot 50.
    CMaterial* texture = GetLightTexture(50);
    ASSERT_NE(texture, nullptr);
    {
        CMundo book;
        ASSERT_TRUE(book.Load("Levels/B/Map/Map3D.m3d"));
        book.LoadLights();
        EXPECT_TRUE(book.lightsLoaded);
        // Compares the pointer and not just for null: the texture must be the same object, not one
        // loaded anew.
        EXPECT_EQ(GetLightTexture(50), texture);
    }
    EXPECT_EQ(GetLightTexture(50), texture);
    level.reset();
    EXPECT_EQ(GetLightTexture(50), nullptr);
}

// Gives one line per dummy in list order, with the name, the rounded position and rotation, and a
// mark when it has settings. Comparing two dumps thus compares order and content at once.
std::string DummyDump(const CMundo& w) {
    std::string out;
    for (CWorldDummy* d = w.dummies; d; d = d->next)
        out += std::string(d->GetName()) + " " + FormatVector3(d->position, 0, 2) + " " +
               FormatVector3(d->rotation, 1, 4) + (d->settings ? " ini" : "") + "\n";
    return out;
}

// The world's side files are never written through a link planted at their
// temporary names: the scene cache and the dummy file are files of their own.
TEST_F(MundoTest, SideFilesAreNeverWrittenThroughAPlantedLink) {
    namespace fs = std::filesystem;
    m3dw::Scene s = Level();
    s.objects.push_back(Dummy("DM_A", {10, 20, 30}));
    WriteDataFile("Levels/T/Map/Map3D.m3d", m3dw::Write(s, kBinary));
    const std::string outside = fs::absolute("../outside-" + std::to_string(getpid())).string();
    WriteFileBytes(outside, "outside");
    const char* const files[] = {"Levels/T/Map/Map3D.dum", "Levels/T/Map/Map3D.SM3"};
    // The two files use different temporary names: the dummy file's carries the process id, the
    // scene cache's does not. Each link has to sit at the exact name the writer will use, or the
    // test would check nothing.
    fs::create_symlink(outside, std::string(files[0]) + "." + std::to_string(getpid()) + ".tmp");
    fs::create_symlink(outside, std::string(files[1]) + ".tmp");
    {
        CMundo w;
        ASSERT_TRUE(w.Load("Levels/T/Map/Map3D.m3d"));
    }
    EXPECT_EQ(FileBytes(outside), "outside");
    for (const char* file : files)
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
    // This file lies one level above the current folder, so the test removes it itself.
    fs::remove(outside);
}

TEST_F(MundoTest, DummiesComeOutOfTheSceneAndBackFromTheDummyFile) {
    m3dw::Scene s = Level();
    m3dw::Object a = Dummy("DM_A", {10, 20, 30});
    a.propLines = {"[x]", "k = 1"};
    m3dw::Object mesh = Triangle("DM_Mesh"); // carries an object: stays a node
    // dm_a differs from DM_A in case alone: it is reported as a duplicate but still kept. DM_Mesh
    // has the prefix too, but it carries a mesh and so must not become a dummy.
    s.objects.insert(s.objects.end(), {a, Dummy("DM_B", {1, 2, 3}), Dummy("dm_a", {4, 5, 6}), mesh});
    WriteDataFile("Levels/T/Map/Map3D.m3d", m3dw::Write(s, kBinary));
    // "Broken" has a coordinate that is no number: it stays out, named once
    WriteDataFile("Levels/T/Map/MoreDummies.ini",
                  "[DM_Extra]\nPos = 1 2 3\nRot = 0 90 0\n[Plain]\n[Broken]\nPos = 1 nan 3\n");
    std::string first;
    {
        CMundo w;
        ASSERT_TRUE(w.Load("Levels/T/Map/Map3D.m3d"));
        EXPECT_EQ(w.FindLevelNode("DM_A"), nullptr);
        EXPECT_NE(w.FindLevelNode("DM_Mesh"), nullptr);
        // Three come from the scene (DM_A, DM_B, dm_a) and two from the extra file (DM_Extra,
        // Plain). Plain lacks the prefix, which earns a warning but does not keep it out.
        ASSERT_EQ(w.GetDummyCount(), 5);
        EXPECT_EQ(log.Count("WARN: duplicated World Dummy: dm_a"), 1);
        EXPECT_EQ(log.Count("WARN: Additional World Dummy: Plain"), 1);
        EXPECT_EQ(log.Count("World Dummies: 3"), 1);
        EXPECT_EQ(log.Count("Additional World Dummies: 2"), 1);
        EXPECT_EQ(log.Count("WARNING : 'Levels/T/Map/MoreDummies.ini' line 6 does not read: 'Pos = 1 nan 3'"), 1);
        EXPECT_TRUE(std::filesystem::exists("Levels/T/Map/Map3D.dum"));
        first = DummyDump(w);
        CWorldDummy* extra = FindInNamedList(w.dummies, "dm_extra", true, false);
        ASSERT_NE(extra, nullptr);
        // The file gives the rotation in degrees, so 90 becomes half of pi.
        EXPECT_NEAR(extra->rotation.y, 1.5707964f, 1e-6f);
        // With the last argument true the case must match, so the small letters find nothing.
        EXPECT_EQ(FindInNamedList(w.dummies, "dm_extra", true, true), nullptr);
        // With the third argument false the later match wins: the result is dm_a at x 4 and not
        // DM_A at x 10, which stands earlier in the list.
        EXPECT_EQ(FindInNamedList(w.dummies, "DM_A", false, false)->position.x, 4.0f);
    }
    CMundo w;
    ASSERT_TRUE(w.Load("Levels/T/Map/Map3D.m3d"));
    ASSERT_EQ(w.levelScene->fromCache, 1);
    // The second load takes the dummies from the dummy file, and they must match in order,
    // position, rotation and settings.
    EXPECT_EQ(DummyDump(w), first);
    // The position 10, 20, 30 from the scene shows up as 10, 30, 20, since y and z change places
    // on the way in.
    EXPECT_EQ(first.find("DM_A 10.00 30.00 20.00 "), 0u) << first;
    // DM_A's line ends in the settings mark and DM_B's follows it, so the property lines were kept
    // and the order held.
    EXPECT_NE(first.find(" ini\nDM_B"), std::string::npos) << first;
}

TEST_F(MundoTest, DamagedDummyFilesEndAtTheFirstFailedRead) {
    CWorldDummy* list = new CWorldDummy("DM_Keep", V3D(1, 2, 3), V3D());
    std::filesystem::create_directories("Levels/D");
    WriteDummyFile("Levels/D/Map3D.m3d", list);
    const std::string whole = FileBytes("Levels/D/Map3D.dum");
    ASSERT_FALSE(whole.empty());
    // Cut at every length: never a hang or a crash, and the list is kept.
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
        WriteFileBytes("Levels/D/Map3D.dum", whole.substr(0, n));
        // Starts from the existing list, so a failed read that frees or replaces it would show in
        // the pointer check below.
        CWorldDummy* out = list;
        EXPECT_EQ(ReadDummyFile("Levels/D/Map3D.m3d", &out), -1) << n;
        EXPECT_EQ(out, list);
    }
    WriteFileBytes("Levels/D/Map3D.dum", whole);
    CWorldDummy* out = nullptr;
    // 0 means success, and the result is a new list apart from the one that was written, so both
    // are freed below.
    ASSERT_EQ(ReadDummyFile("Levels/D/Map3D.m3d", &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->GetName(), "DM_Keep");
    EXPECT_EQ(out->position.z, 3.0f);
    FreeDummyList(&out);
    FreeDummyList(&list);
    EXPECT_EQ(ReadDummyFile("Levels/None/Map3D.m3d", &out), -1);
}

TEST_F(MundoTest, AMissingSkyOrLevelWritesNoCache) {
    // The folder exists while the scene files do not, so a cache could have been written here. Its
    // absence shows that a failed load does not try.
    std::filesystem::create_directories("Models/Skies/Gone");
    CMundo w;
    EXPECT_FALSE(w.LoadSky("Models/Skies/Gone/Sky.M3D"));
    EXPECT_EQ(w.skyModel, nullptr);
    EXPECT_FALSE(w.Load("Models/Skies/Gone/Map3D.M3D"));
    EXPECT_FALSE(std::filesystem::exists("Models/Skies/Gone/Sky.SM3"));
    EXPECT_FALSE(std::filesystem::exists("Models/Skies/Gone/Map3D.SM3"));
    EXPECT_FALSE(std::filesystem::exists("Models/Skies/Gone/Map3D.dum"));
    EXPECT_EQ(log.Count("write failed"), 0);
    // skyModel is null here, so this call must return without drawing.
    w.RenderSky(); // nothing to draw
}

} // namespace
