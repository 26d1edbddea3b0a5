// Material, texture-map and kind blocks of the scene files.
#include "Engine3d/Engine/M3DKit.h"
#include "Engine3d/Engine/tools/M3DSamples.h"
#include "Engine3d/Render/MaterialShaderTypes.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The two option sets have their first two flags swapped and are otherwise the same.
// CamerasLightsAndPortals runs one scene through both and expects the same results from each.
const m3dw::Options kBinary{true, false, "TXT"};
const m3dw::Options kText{false, true, "TXT"};

// GoogleTest builds a new fixture for each test, so report and log counts begin at zero there.
// Within one test they add up over several loads unless the test clears them. The folder is
// declared first and so is destroyed last, after both captures.
struct M3DBlocksTest : ::testing::Test {
    LooseDataFolder folder;
    ReportCapture reports;
    LogCapture log;
};

// One mesh object using material 0 (sub-material id `sub`), renderable or not.
m3dw::Scene OneMesh(const std::vector<m3dw::Material>& materials, int sub = 0, bool renderable = true) {
    m3dw::Scene s;
    s.materials = materials;
    m3dw::Object o;
    o.name = "Mesh";
    o.kind = "Geometria";
    o.renderable = renderable;
    o.mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The fourth number of a face is its sub-material id, which matters only when material 0 is a
    // multi-material.
    o.mesh.faces = {{0, 1, 2, sub}};
    // The first normal has length 2 on purpose of the check in MeshCornersNormalsAndChannels: the
    // loader has to bring it to unit length.
    o.mesh.normals = {{m3dw::Vec3{0, 0, 2}, m3dw::Vec3{0, 0, 1}, m3dw::Vec3{0, 0, 1}}};
    s.objects.push_back(o);
    return s;
}

// Fields other than the name keep the writer's defaults, so a test sets just those it is about.
// Tags such as "(+decal)" are part of the name.
m3dw::Material Named(const std::string& name) {
    m3dw::Material m;
    m.name = name;
    return m;
}

// Both parameters are strings, so swapped arguments still compile: the map class comes first, then
// the file.
m3dw::Map Bitmap(const std::string& mapClass, const std::string& file) {
    m3dw::Map m;
    m.mapClass = mapClass;
    m.bitmap = file;
    return m;
}

// Gives null for a missing mesh, for a triangle number past the end and for a face without a
// material. A test that expects null therefore needs a second check, such as materialCount, to
// tell these apart. A negative t is not caught.
CMaterial* FaceMaterial(CEscena* s, const char* node = "Mesh", int t = 0) {
    auto* mesh = NodeObject<CMallaTri>(s, node);
    return mesh && mesh->GetTriangleCount() > t ? mesh->GetTriangle(t).material : nullptr;
}

// Each row pairs a name and a transparency with the expected flags, diffuse alpha and blend pair.
// The 0x20000 bit appears in just the rows with a transparency above zero, whatever the tag. Glass
// gets alpha 128 from 0.5 (127.5 rounded up), while Fire has the same 0.5 but ends at 0 with its
// oneone tag.
TEST_F(M3DBlocksTest, NameTagsAndTransparency) {
    struct Case {
        const char* name;
        float transparency;
        uint32_t flags;
        int opacity;
        int src, dst;
    } cases[] = {
        {"Rock (+alpha_test)(+decal)", 0.0f, 0x20 | 0x80 | 0xC, 0, 4, 5},
        {"Glass", 0.5f, 0x20000 | 0xC, 128, 4, 5},
        {"Fire (+transp:oneone)(+glowflick)", 0.5f, 0x20000 | 0x4000400 | 0xC, 0, 1, 1},
        {"Smoke (+transp:filter)", 0.0f, 0xC, 0, 0, 2},
        {"Ghost (+transp:premult)(+dry)(+no_wet)", 0.0f, 0x10000000 | 0x8000000 | 0xC, 0, 1, 5},
    };
    for (const Case& c : cases) {
        m3dw::Material m = Named(c.name);
        m.transparency = c.transparency;
        ScenePtr s = WriteAndLoad(OneMesh({m}), kBinary);
        CMaterial* mat = FaceMaterial(s.get());
        ASSERT_NE(mat, nullptr) << c.name;
        EXPECT_EQ(mat->flags, c.flags) << c.name;
        EXPECT_EQ(mat->diffuse[3], c.opacity) << c.name;
        EXPECT_EQ(mat->srcBlend, c.src) << c.name;
        EXPECT_EQ(mat->dstBlend, c.dst) << c.name;
        // Asserted rather than expected, because the next line reads entry 0 of the table.
        ASSERT_EQ(s->materialCount, 1);
        EXPECT_EQ(s->materials[0], mat);
    }
}

TEST_F(M3DBlocksTest, StandardFieldsAndAdditive) {
    m3dw::Material m = Named("Lamp");
    m.twoSided = true;
    m.selfIllum = 1.0f;
    m.transparencyType = "Additive";
    m.diffuse = {1.0f, 0.5f, 0.0f};
    ScenePtr s = WriteAndLoad(OneMesh({m}), kText);
    CMaterial* mat = FaceMaterial(s.get());
    ASSERT_NE(mat, nullptr);
    EXPECT_TRUE(mat->flags & MATF_TWO_SIDED);
    EXPECT_EQ(mat->selfIllum[1], 255);
    // Colours go from 0..1 to 0..255 with rounding: 0.5 * 255 = 127.5 gives 128, where cutting off
    // would give 127.
    EXPECT_EQ(mat->diffuse[1], 128);
    EXPECT_EQ(mat->srcBlend, 4);
    // The "Additive" type changes only the destination factor: the untagged Glass row of the
    // previous test has the pair 4, 5, this one 4, 1.
    EXPECT_EQ(mat->dstBlend, 1);
}

TEST_F(M3DBlocksTest, MapsGoToTheirStages) {
    // The key is old.bmp although the map below names old.tga: the replacement is looked up after
    // the extension has become .bmp. The replacement name is used as it stands, without the
    // model's folder in front.
    WriteDataFile("Models/Test/test.ini", "[Model]\nUseGlowmap=NO\n[Textures]\nold.bmp=Other/new.bmp\n");
    m3dw::Material m = Named("Mapped");
    // The folder in a bitmap's path is dropped, so C:\art\wall.tga becomes Models/Test/wall.bmp. A
    // leading $ is removed too and sends the file to the shared texture folder instead.
    m.maps = {Bitmap("NormalMap", "normal.tga"), Bitmap("diffuse", "C:\\art\\wall.tga"),
              Bitmap("selfillum", "glow.tga"),   Bitmap("opacity", "$alpha.tga"),
              Bitmap("reflection", "env.tga"),   Bitmap("speclevel", "old.tga"),
              Bitmap("Texture2", "detail.tga")};
    // Index 1 is the diffuse map in the list above; reordering that list would move these settings
    // to another map.
    m.maps[1].uvGen = true;
    m.maps[1].scaleU = 2;
    m.maps[1].filter = "no";
    m3dw::Material second = Named("Second");
    second.maps = {Bitmap("diffuse", "a.tga"), Bitmap("NormalMap", "n2.tga"), Bitmap("opacity", "<disable>")};
    // The only face uses material 0, so this load examines just the first material. The second one
    // is written alone further down to become material 0 itself.
    ScenePtr s = WriteAndLoad(OneMesh({m, second}), kBinary);
    CMaterial* mat = FaceMaterial(s.get());
    ASSERT_NE(mat, nullptr);
    EXPECT_STREQ(mat->GetTextureName(MAT_SLOT_BUMP), "Models/Test/normal.bmp");
    EXPECT_TRUE(mat->flags & MATF_NORMAL_MAP);
    EXPECT_STREQ(mat->GetTextureName(MAT_SLOT_DIFFUSE), "Models/Test/wall.bmp");
    EXPECT_FLOAT_EQ(mat->maps[MAT_SLOT_DIFFUSE]->scaleU, 2.0f);
    EXPECT_EQ(mat->maps[MAT_SLOT_DIFFUSE]->filter, 0);
    EXPECT_EQ(mat->maps[MAT_SLOT_DIFFUSE]->tiling, 3);
    EXPECT_EQ(mat->GetTextureName(MAT_SLOT_GLOW), nullptr); // UseGlowmap=NO
    EXPECT_STREQ(mat->GetTextureName(MAT_SLOT_OPACITY), "2D/Textures/Shared/alpha.bmp");
    EXPECT_EQ(mat->GetTextureName(MAT_SLOT_ENV), nullptr);
    EXPECT_STREQ(mat->GetTextureName(MAT_SLOT_SPECULAR), "Other/new.bmp"); // a "Textures" folder is kept
    // Numbered textures count from one in the scene file and from zero here, so Texture2 lands at
    // index 1.
    EXPECT_STREQ(mat->shaderTextures[1].name.c_str(), "Models/Test/detail.bmp");
    // a normal map that is not its list's first is left out; "<disable>" goes nowhere
    WriteDataFile("Models/Test/test.ini", "");
    m3dw::Scene two = OneMesh({second});
    ScenePtr t = WriteAndLoad(two, kText);
    CMaterial* b = FaceMaterial(t.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetTextureName(MAT_SLOT_BUMP), nullptr);
    EXPECT_FALSE(b->flags & MATF_NORMAL_MAP);
    EXPECT_EQ(b->GetTextureName(MAT_SLOT_OPACITY), nullptr);
}

TEST_F(M3DBlocksTest, DefaultBitmapAndSharedPath) {
    GetM3DVars().SharedTexuresPath = "Shared/Tex/";
    m3dw::Material m = Named("Env");
    m.maps = {Bitmap("diffuse", "<default>")};
    ScenePtr s = WriteAndLoad(OneMesh({m}), kBinary);
    // The setting is global. It is put back straight after the load, before any check can fail,
    // since MapsGoToTheirStages expects names under this very path.
    GetM3DVars().SharedTexuresPath = "2D/Textures/Shared/";
    EXPECT_STREQ(FaceMaterial(s.get())->GetTextureName(MAT_SLOT_DIFFUSE), "Shared/Tex/envmap_generic.cube.bmp");
}

TEST_F(M3DBlocksTest, FaceMaterialOfMultiMaterials) {
    m3dw::Material multi = Named("Multi");
    multi.materialClass = "Multi/Sub-Object";
    multi.subMaterials = {Named("S0"), Named("S1"), Named("S2")};
    multi.subMaterials[1].diffuse = {0.1f, 0.1f, 0.1f};
    multi.subMaterials[2].diffuse = {0.2f, 0.2f, 0.2f};
    struct Case {
        int sub;
        // An id past the end wraps round: 7 with three sub-materials gives 7 % 3 = 1, so S1. An id
        // of -1 selects the multi-material itself.
        const char* name;
    } cases[] = {{0, "S0"}, {2, "S2"}, {7, "S1"}, {-1, "Multi"}};
    for (const Case& c : cases) {
        ScenePtr s = WriteAndLoad(OneMesh({multi}, c.sub), kBinary);
        CMaterial* m = FaceMaterial(s.get());
        ASSERT_NE(m, nullptr) << c.sub;
        EXPECT_STREQ(m->GetName(), c.name) << c.sub;
    }
    m3dw::Material invalid = Named("Gone");
    invalid.valid = false;
    ScenePtr s = WriteAndLoad(OneMesh({invalid}), kText);
    EXPECT_EQ(FaceMaterial(s.get()), nullptr);
    // Together with the null above, this shows that an invalid material leaves no entry in the
    // scene's table either.
    EXPECT_EQ(s->materialCount, 0);
}

TEST_F(M3DBlocksTest, EqualMaterialsMerge) {
    m3dw::Scene scene = OneMesh({Named("Same"), Named("Same")});
    scene.objects.push_back(scene.objects[0]);
    scene.objects[1].name = "Mesh2";
    // The copied object would otherwise use material 0 as well, and the two meshes would share a
    // pointer without any merging.
    scene.objects[1].mesh.material = 1;
    ScenePtr s = WriteAndLoad(scene, kBinary);
    EXPECT_EQ(FaceMaterial(s.get(), "Mesh"), FaceMaterial(s.get(), "Mesh2"));
    EXPECT_EQ(s->materialCount, 1);
    // Only the materials change; the objects still point at entries 0 and 1. The tag keeps equal
    // materials apart, so the table now holds two.
    scene.materials = {Named("Same (+notmerge)"), Named("Same (+notmerge)")};
    ScenePtr t = WriteAndLoad(scene, kBinary);
    EXPECT_NE(FaceMaterial(t.get(), "Mesh"), FaceMaterial(t.get(), "Mesh2"));
    EXPECT_EQ(t->materialCount, 2);
}

TEST_F(M3DBlocksTest, ExtendedDataAndMaterialIni) {
    // The lookup is global, so it is reset after the first load. It knows WOOD as 2 and answers -1
    // for other names.
    SetM3DSurfaceLookup([](const char* name) { return std::strcmp(name, "WOOD") == 0 ? 2 : -1; });
    // The section applies to the material of that name and adds to what the scene file says. The
    // material called Bad gets nothing from it.
    WriteDataFile("Models/Test/test.ini", "[Material:Ext]\nShaderPreset=Shiny\nTexture3=detail3.tga\n"
                                          "Texture3_TileUV=NO\n");
    m3dw::Material m = Named("Ext");
    m.materialClass = "VAV_Material";
    m.extended = {{"ShaderType", "Grass", {}},
                  {"SurfaceType", "WOOD", {}},
                  {"Texture1", "", Bitmap("x", "t1.tga")},
                  {"Bogus", "", {}}};
    // The class given to Bitmap above is a placeholder, overwritten here with the name of the
    // extended entry.
    m.extended[2].map.mapClass = "Texture1";
    m3dw::Material bad = m;
    bad.name = "Bad";
    bad.extended = {{"ShaderType", "NoSuchShader", {}}, {"SurfaceType", "LAVA", {}}};
    ScenePtr s = WriteAndLoad(OneMesh({m}), kBinary);
    SetM3DSurfaceLookup(nullptr);
    CMaterial* mat = FaceMaterial(s.get());
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->shaderType, SHADER_TYPE_GRASS);
    EXPECT_TRUE(mat->flags & MATF_NORMAL_MAP);
    EXPECT_EQ(mat->reserved16, 2);
    EXPECT_STREQ(mat->shaderTextures[0].name.c_str(), "Models/Test/t1.bmp");
    EXPECT_STREQ(mat->presetName.c_str(), "Shiny");
    // A texture named in the ini keeps its .tga ending, unlike t1.tga from the scene file, which
    // became t1.bmp.
    EXPECT_STREQ(mat->shaderTextures[2].name.c_str(), "Models/Test/detail3.tga");
    EXPECT_EQ(mat->shaderTextures[2].tiling, 0);
    // An unknown entry is reported once and does not stop the entries around it from loading.
    EXPECT_EQ(reports.Count("Invalid extended material data: 'Bogus'"), 1);
    ScenePtr t = WriteAndLoad(OneMesh({bad}), kText);
    EXPECT_EQ(log.Count("WARN: Invalid shader type: NoSuchShader\n"), 1);
    EXPECT_EQ(log.Count("WARN: Invalid surface type: LAVA\n"), 1);
    // An unknown surface name leaves the value at 0, not at the -1 of a failed lookup.
    EXPECT_EQ(FaceMaterial(t.get())->reserved16, 0);
}

TEST_F(M3DBlocksTest, NonRenderableUseDropsShaderSettingsExceptGrass) {
    for (const char* shader : {"Standard", "Grass"}) {
        m3dw::Material m = Named("Col");
        m.materialClass = "VAV_Material";
        m.diffuse = {1, 0, 0};
        m.extended = {{"ShaderType", shader, {}}};
        // a collision-only mesh keeps its object, so its faces can be asked
        m3dw::Scene scene = OneMesh({m}, 0, false);
        scene.objects[0].name = "Mesh(+collide)";
        ScenePtr s = WriteAndLoad(scene, kBinary);
        CMaterial* mat = FaceMaterial(s.get(), "Mesh(+collide)");
        ASSERT_NE(mat, nullptr);
        // The plain material fields survive on a non-renderable mesh; the loss concerns the shader
        // settings.
        EXPECT_EQ(mat->diffuse[0], 255);
        bool grass = !std::strcmp(shader, "Grass");
        EXPECT_EQ(mat->shaderType, grass ? SHADER_TYPE_GRASS : 0) << shader;
    }
}

TEST_F(M3DBlocksTest, UnknownMapClassTakesTheParents) {
    m3dw::Material m = Named("Nested");
    m3dw::Map parent = Bitmap("diffuse", "top.tga");
    parent.type = "Mix";
    m3dw::Map child = Bitmap("weird", "child.tga");
    parent.subMaps = {child, Bitmap("nulo", "")};
    m.maps = {parent};
    ScenePtr s = WriteAndLoad(OneMesh({m}), kText);
    EXPECT_EQ(reports.Count("Invalid texture map class: 'weird'"), 1);
    // The child takes the class "diffuse" from its parent, and its file ends up in the slot in
    // place of top.tga. The unknown class is still reported.
    EXPECT_STREQ(FaceMaterial(s.get())->GetTextureName(MAT_SLOT_DIFFUSE), "Models/Test/child.bmp");
}

TEST_F(M3DBlocksTest, SkinWeightsAreCleanedUp) {
    // A weight too small to keep is shared out equally: in the first row 0.005 / 2 is added to
    // each of the others, giving 0.5025 and 0.4975. Dividing by the remaining 0.995 would give
    // 0.50251, outside the tolerance of 1e-5. Merging doubled bones or cutting to three does not
    // rescale, so the third row sums to 0.8 and the fourth to 0.9.
    struct Case {
        std::vector<m3dw::Influence> in;
        std::vector<std::pair<int, float>> out; // bone number (node "B<n>"), weight
    } cases[] = {
        {{{"B0", 0.005f}, {"B1", 0.5f}, {"B2", 0.495f}}, {{1, 0.5025f}, {2, 0.4975f}}},
        {{{"B0", 0.004f}}, {}},
        {{{"B0", 0.3f}, {"B1", 0.2f}, {"B0", 0.3f}}, {{0, 0.6f}, {1, 0.2f}}},
        // more than three bones: the three largest stay
        {{{"B0", 0.1f}, {"B1", 0.4f}, {"B2", 0.2f}, {"B3", 0.3f}}, {{1, 0.4f}, {3, 0.3f}, {2, 0.2f}}},
        // a bone that names no node is dropped and the rest renormalised
        {{{"B0", 0.5f}, {"Nobody", 0.5f}}, {{0, 1.0f}}},
    };
    for (const Case& c : cases) {
        m3dw::Scene scene;
        for (int b = 0; b < 4; ++b) {
            m3dw::Object bone;
            bone.name = "B" + std::to_string(b);
            scene.objects.push_back(bone);
        }
        m3dw::Scene mesh = OneMesh({Named("M")});
        mesh.objects[0].mesh.physique = true;
        // One list per vertex. Only vertex 0 is examined; the other two are bound fully to B0, so
        // the mesh has a skin even in the row where vertex 0 ends without bones.
        mesh.objects[0].mesh.weights = {c.in, {{"B0", 1.0f}}, {{"B0", 1.0f}}};
        scene.objects.push_back(mesh.objects[0]);
        scene.materials = mesh.materials;
        ScenePtr s = WriteAndLoad(scene, kBinary);
        auto* m = NodeObject<CMallaTri>(s.get(), "Mesh");
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->skin, nullptr);
        const SkinRecord& r = m->GetSkinRecord(0);
        // The count must match before the loop indexes the record. The order of the bones is
        // checked as well, with the largest weight first in the row that is cut to three.
        ASSERT_EQ(int(r.influenceCount), int(c.out.size()));
        for (size_t k = 0; k < c.out.size(); ++k) {
            // bones end as the node indices of their nodes
            CNodo3D* bone = Node(s.get(), ("B" + std::to_string(c.out[k].first)).c_str());
            ASSERT_NE(bone, nullptr);
            EXPECT_EQ(r.bones[k], bone->nodeIndex);
            EXPECT_NEAR(r.weights[k], c.out[k].second, 1e-5f);
        }
    }
}

TEST_F(M3DBlocksTest, MeshCornersNormalsAndChannels) {
    m3dw::Scene scene = OneMesh({Named("M")});
    m3dw::Mesh& mesh = scene.objects[0].mesh;
    mesh.uvs = {{0, 0}, {1, 0.25f}, {0, 1}};
    mesh.uvFaces = {{0, 1, 2}};
    m3dw::Channel c11;
    c11.number = 11;
    c11.values = {{0.25f, 0.5f, 1.0f}};
    c11.faces = {{0, 0, 0}};
    m3dw::Channel c3;
    c3.number = 3; // no data follows its count
    c3.values = {{0, 0, 0}, {0, 0, 0}};
    m3dw::Channel c2;
    c2.number = 2;
    c2.values = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
    c2.faces = {{0, 1, 1}};
    // Channel 2 comes after the one without data, so a reader that lost its place at channel 3
    // would spoil the values checked below.
    mesh.channels = {c11, c3, c2};
    mesh.vertexColors.values = {{1, 0, 0}, {0, 1, 0}};
    mesh.vertexColors.faces = {{1, 0, 0}};
    scene.objects[0].name = "Mesh (+shadow_opt)";
    WriteDataFile("Models/Test/test.ini", "[Model]\nPreScaleU=2\n");
    ScenePtr s = WriteAndLoad(scene, kText);
    auto* m = NodeObject<CMallaTri>(s.get(), "Mesh (+shadow_opt)");
    ASSERT_NE(m, nullptr);
    const TriangleRecord& t = m->GetTriangle(0);
    EXPECT_EQ(t.flags, 1u);
    // Corners b and c change places on loading: the face {0, 1, 2} is stored as 0, 2, 1.
    EXPECT_EQ(t.uvs[1], 2);
    // U is 1 * PreScaleU = 2, and V is flipped: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(m->uvs[1][0], 2.0f);
    EXPECT_FLOAT_EQ(m->uvs[1][1], 0.75f);
    // The y and z axes are swapped as well, which turns the file's z direction into y.
    EXPECT_V3D_NEAR(t.normals[0], V3D(0, 1, 0), 1e-6f); // (0, 0, 2) of the file, normalised
    EXPECT_V3D_NEAR(m->GetChannel(1)->entries[0][0], V3D(0.75f, 0.5f, 0.0f), 1e-6f);
    EXPECT_V3D_NEAR(m->GetChannel(4)->entries[0][1], V3D(0.4f, 0.5f, 0.6f), 1e-6f); // corner c stored second
    // In this channel only the second component is flipped, 1 - 0.2 = 0.8. The channel 11 values
    // above have x and z flipped too.
    EXPECT_V3D_NEAR(m->GetChannel(4)->entries[0][0], V3D(0.1f, 0.8f, 0.3f), 1e-6f);
    EXPECT_V3D_NEAR(m->GetChannel(0)->entries[0][0], V3D(0, 1, 0), 1e-6f);
    EXPECT_EQ(m->GetChannel(2), nullptr);
    EXPECT_EQ(log.Count("ERROR : M3D"), 0);
}

TEST_F(M3DBlocksTest, CamerasLightsAndPortals) {
    m3dw::Scene scene;
    m3dw::Object cam;
    cam.name = "Cam";
    cam.kind = "Camara";
    cam.camera.clip = true;
    cam.camera.nearClip = 0.001f;
    cam.camera.farClip = 100000;
    // No object of this name is in the scene, and the load must still log no error.
    cam.camera.target = "Target";
    scene.objects.push_back(cam);
    m3dw::Object spot;
    spot.name = "Spot (mult=150) ( +RadCoef = 25)";
    spot.kind = "Luz";
    spot.pivot.scale = {2, 2, 2};
    spot.light.kind = "spot";
    spot.light.attenuation = true;
    spot.light.attStart = 10;
    spot.light.attEnd = 100;
    spot.light.hotspot = 20;
    scene.objects.push_back(spot);
    m3dw::Object box;
    box.name = "BoxLight";
    box.kind = "Luz";
    box.pivot.scale = {1, 2, 3};
    box.light.kind = "box";
    box.light.active = false;
    box.light.colour = {0, 0, 0};
    box.light.boxSize = {2, 2, 2};
    scene.objects.push_back(box);
    m3dw::Object odd;
    odd.name = "Odd";
    odd.kind = "Luz";
    odd.light.kind = "laser";
    scene.objects.push_back(odd);
    m3dw::Object portal;
    portal.name = "Door";
    portal.kind = "Portal";
    portal.pivot.scale = {2, 1, 1};
    portal.portal.width = 4;
    portal.portal.height = 3;
    portal.portal.side1 = "SideA";
    portal.portal.side2 = "SideB";
    scene.objects.push_back(portal);
    // The sides are written after the portal that names them, so their nodes can only be linked
    // once the later objects have been read.
    for (const char* name : {"SideA", "SideB"}) {
        m3dw::Object side;
        side.name = name;
        scene.objects.push_back(side);
    }
    for (const m3dw::Options& o : {kBinary, kText}) {
        // Both passes report the unknown light once; without clearing, the second would count two.
        reports.reports.clear();
        ScenePtr s = WriteAndLoad(scene, o);
        auto* c = NodeObject<CCamara>(s.get(), "Cam");
        ASSERT_NE(c, nullptr);
        // The near distance of 0.001 is raised to 1, while the far distance is kept.
        EXPECT_FLOAT_EQ(c->nearPlane, 1.0f);
        EXPECT_FLOAT_EQ(c->farPlane, 100000.0f);
        EXPECT_EQ(c->node, Node(s.get(), "Cam"));
        auto* l = NodeObject<CLuz>(s.get(), "Spot (mult=150) ( +RadCoef = 25)");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->kind, int(CLuz::KIND_SPOT));
        // Distances grow with the pivot's scale of 2, so 10 becomes 20 and 100 becomes 200. The
        // hotspot further down stays at 20.
        EXPECT_FLOAT_EQ(l->attenuationStart, 20.0f);
        EXPECT_FLOAT_EQ(l->range, 200.0f);
        // Numbers in name tags are percentages: 150 gives 1.5 and 25 gives 0.25. Spaces inside the
        // brackets and around the equals sign are accepted.
        EXPECT_FLOAT_EQ(l->multiplier, 1.5f);
        EXPECT_FLOAT_EQ(l->radiusCoef, 0.25f);
        EXPECT_FLOAT_EQ(l->hotspot, 20.0f);
        auto* b = NodeObject<CLuz>(s.get(), "BoxLight");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, int(CLuz::KIND_OMNI));
        EXPECT_EQ(b->boxLight, 1);
        EXPECT_V3D_NEAR(b->boxSize, V3D(2, 6, 4), 1e-5f); // scale as stored (swapped), box size as written
        // The range is half the diagonal of the scaled box, 0.5 * sqrt(56), about 3.74.
        EXPECT_NEAR(b->range, 0.5f * std::sqrt(4.0f + 36.0f + 16.0f), 1e-4f);
        EXPECT_EQ(b->colour.rgba[0], 255); // a disabled light is white
        auto* odd = NodeObject<CLuz>(s.get(), "Odd");
        ASSERT_NE(odd, nullptr);
        // An unknown kind of light is reported but still loaded, as a directional light.
        EXPECT_EQ(odd->kind, int(CLuz::KIND_DIRECTIONAL));
        EXPECT_EQ(reports.Count("Tipo de luz no válido: 'laser'"), 1);
        auto* p = NodeObject<CPortal>(s.get(), "Door");
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->width, 8.0f);
        EXPECT_FLOAT_EQ(p->height, 3.0f);
        // Asserted first, because two null pointers would make the comparison below pass.
        ASSERT_NE(Node(s.get(), "SideA"), nullptr);
        EXPECT_EQ(p->sectorNodeA, Node(s.get(), "SideA"));
        EXPECT_EQ(p->sectorNodeB, Node(s.get(), "SideB"));
        EXPECT_EQ(log.Count("ERROR : M3D"), 0);
    }
}

} // namespace
