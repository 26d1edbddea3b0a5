// The renderer base without a device: the vocabularies, the attributes read
// from and written to a renderer element, the editor's material settings,
// map paths, properties and cloning, and the draw settings.
#include "ParticleKit.h"

#include "Engine3d/Render/DebugDraw.h"
#include "Engine3d/Render/DebugFont.h"
#include "Engine3d/Render/Material.h"
#include "Fx/Engine/ParticleSystem/ParticleRender.h"
#include "Fx/Engine/ParticleSystem/ParticleShader.h"
#include "GvarTableCheck.h"

#include <cstring>

using namespace ptest;

namespace {

// GetType returns this number and SetUp registers the factory under it, so the two must stay
// equal. It also has to keep clear of the numbers the vocabulary test checks, where 14 is a named
// renderer and 15 must create nothing.
constexpr int kBaseTestType = 902;

// A renderer of the base alone.
struct BaseTestRender : PS::CParticleRender {
    int GetType() const override { return kBaseTestType; }
    const char* GetTypeName() const override { return "PARTICLE_RENDER_BASETEST"; }
};

// Element handler for the reader. The void pointer is cast straight back to CParticleRender, so
// whoever fills the handler table must pass a pointer of exactly that type. ReadRenderer's
// parameter type sees to it by converting a derived renderer first.
int ReadRendererElement(XML::Element& e, void* data) {
    static_cast<PS::CParticleRender*>(data)->ReadXML(e);
    return XML_STATUS_OK;
}

// Wraps the attributes in a single element and parses it into the given renderer. The text is
// pasted in as it is, so it must already be well-formed attribute XML with quoted values. It can
// be called again on the same renderer, as the alpha test case does, to see what a second read
// changes.
void ReadRenderer(PS::CParticleRender* r, const std::string& attributes) {
    const std::string text = "<ParticleRender Type=\"PARTICLE_RENDER_BASETEST\" " + attributes + "/>";
    XML::MemoryInputStream in(text.data(), text.size());
    XML::Reader reader(in);
    // Two entries for one handler: the second stays zeroed and ends the table.
    XML::HandlerEntry table[2] = {};
    table[0].Set("ParticleRender", ReadRendererElement, r);
    reader.Parse(table, r);
}

std::string WriteRenderer(PS::CParticleRender* r) {
    StringOutput out;
    XML::Writer w(out);
    r->WriteXML("ParticleRender", w);
    return out.text;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test default draw settings, a registered factory for the test type and a log that
// captures debug output. Settings, sink and material list are global, so a test that left them
// changed would alter the next one. The renderers of a test are gone before TearDown runs, so
// DeleteAll does not pull a material from under a living renderer.
struct ParticleRenderTest : ::testing::Test {
    std::string log;
    void SetUp() override {
        GetParticleVars() = ParticleVars();
        PS::RegisterParticleRenderType(kBaseTestType, "PARTICLE_RENDER_BASETEST",
                                       [] { return (PS::CParticleRender*)new BaseTestRender; });
        // The sink keeps the address of this fixture's log, so TearDown has to remove it before
        // the fixture is destroyed.
        SetDebugSink(LogSink, &log);
    }
    void TearDown() override {
        SetDebugSink(nullptr, nullptr);
        GetParticleVars() = ParticleVars();
        GetGlobalMaterialList().DeleteAll();
    }
};

} // namespace

TEST(ParticleVocabulary, NamesAndNumbersWithTheirDefaults) {
    char name[PS::kParticleNameSize];
    // Matching ignores case but needs the whole name: without the "PARTICLE_" prefix, or with one
    // letter too many as in "DUDVX", the text is unknown and gives pass 5. The empty string gives
    // 5 as well.
    const struct {
        const char* text;
        int pass;
    } passes[] = {
        {"PARTICLE_PASS_SKY", 2},  {"particle_pass_sky", 2}, {"PASS_SKY", 5}, {"PARTICLE_PASS_SCORER2D", 12}, {"", 5},
        {"PARTICLE_PASS_DUDVX", 5}};
    for (const auto& c : passes)
        EXPECT_EQ(PS::ParseParticlePass(c.text), c.pass) << c.text;
    // Numbers on either side of the table, here 0, 13 and -1, still yield a usable pass name,
    // unlike blend modes and compare functions, which yield an empty one.
    for (int n : {0, 13, -1}) {
        PS::GetParticlePassName(n, name);
        EXPECT_STREQ(name, "PARTICLE_PASS_MODELS") << n;
    }
    PS::GetParticlePassName(6, name);
    EXPECT_STREQ(name, "PARTICLE_PASS_DUDV");

    EXPECT_EQ(PS::ParseBlendMode("blend_destcolor"), 8);
    EXPECT_EQ(PS::ParseBlendMode("BLEND_SRCALPHASAT"), 10);
    EXPECT_EQ(PS::ParseBlendMode("BLEND_NOTHING"), 0);
    // The buffer still holds the pass name from above, so the empty result proves that an unknown
    // number clears it and does not merely leave it alone.
    PS::GetBlendModeName(11, name);
    EXPECT_STREQ(name, "");
    PS::GetBlendModeName(1, name);
    EXPECT_STREQ(name, "BLEND_ONE");

    EXPECT_EQ(PS::ParseCompareFunc("CMP_GREATEREQUAL"), 7);
    // An unknown compare name gives 1, not 0 as for blend modes. The ZCmp cases further down rely
    // on this fallback.
    EXPECT_EQ(PS::ParseCompareFunc("CMP_SOMETIMES"), 1);
    PS::GetCompareFuncName(0, name);
    EXPECT_STREQ(name, "");
    PS::GetCompareFuncName(8, name);
    EXPECT_STREQ(name, "CMP_ALWAYS");

    EXPECT_EQ(PS::ParseParticleStencil("particle_stencil_worldsky"), 5);
    EXPECT_EQ(PS::ParseParticleStencil("STENCIL_SKY"), 0);
    PS::GetParticleStencilName(6, name);
    EXPECT_STREQ(name, "PARTICLE_STENCIL_NONE");

    EXPECT_EQ(PS::ParseParticleRenderType("particle_render_reduction"), 14);
    EXPECT_EQ(PS::ParseParticleRenderType("PARTICLE_RENDER_NONE"), 0);
    EXPECT_EQ(PS::ParseParticleRenderType("RENDER_POINT"), 0);
    // No renderer is made for 0, for a negative number or for 15, one past the last named type;
    // the caller gets null.
    for (int type : {0, -1, 15})
        EXPECT_EQ(PS::CreateParticleRender(type), nullptr) << type;

    EXPECT_EQ(PS::ParseParticleShaderType("particle_shader_softz"), 6);
    EXPECT_EQ(PS::ParseParticleShaderType(""), 0);
    EXPECT_EQ(PS::ParseParticleShaderType("PARTICLE_SHADER_SOFT"), 0);
    EXPECT_STREQ(PS::GetParticleShaderTypeName(20), "PARTICLE_SHADER_WATERFALL");
    // Shader names come back as a pointer instead of through a buffer, so callers must expect null
    // outside 1 to 20.
    EXPECT_EQ(PS::GetParticleShaderTypeName(0), nullptr);
    EXPECT_EQ(PS::GetParticleShaderTypeName(21), nullptr);
}

TEST(ParticleDrawSettings, NamesDefaultsAndDescriptions) {
    // The defaults are compared as text, as a variable would be given them. For ps_forcemipmap the
    // default is -1, which leaves the choice to the renderer's own MipMap attribute.
    const GvarRow rows[] = {{"ps_draw", GVAR_TYPE_INT, 0, "1"},          {"ps_drawwire", GVAR_TYPE_INT, 0, "0"},
                            {"ps_checkparticle", GVAR_TYPE_INT, 0, "0"}, {"ps_zbias", GVAR_TYPE_INT, 0, "1"},
                            {"ps_alphadistance", GVAR_TYPE_INT, 0, "1"}, {"ps_alphadot", GVAR_TYPE_INT, 0, "1"},
                            {"ps_lightcolor", GVAR_TYPE_INT, 0, "1"},    {"ps_forcemipmap", GVAR_TYPE_INT, 0, "-1"},
                            {"ps_colormod", GVAR_TYPE_FLOAT, 0, "2"},    {"ps_GodRaysMult", GVAR_TYPE_FLOAT, 0, "2"},
                            {"ps_flush", GVAR_TYPE_INT, 0, "0"},         {"ps_shaders", GVAR_TYPE_INT, 0, "1"},
                            {"ps_alphatest", GVAR_TYPE_INT, 0, "1"}};
    CheckGvarTable(rows);
    const struct {
        const char* name;
        const char* description;
    } descriptions[] = {{"ps_draw", "Particle System Draw (0/1)"},
                        {"ps_drawwire", "Particle System Draw Wire (0/1)"},
                        {"ps_checkparticle", "Particle System Check Particle Sphere Visibility (0/1)"},
                        {"ps_zbias", "Particle System ZBias (0/1)"},
                        {"ps_alphadistance", "Particle System Alpha Distance (0/1)"},
                        {"ps_alphadot", "Particle System Alpha Dot (0/1)"},
                        {"ps_lightcolor", "Particle System Light Color (0/1)"},
                        {"ps_forcemipmap", "Particle System Force MipMap (-1/0/1)"},
                        {"ps_colormod", "Particle System Color Modulate"},
                        {"ps_GodRaysMult", "Particle System GodRays Mult"},
                        {"ps_flush", "Flush the particle render buffers when overflows(0/1)"},
                        {"ps_shaders", "Particle Shaders (0/1)"},
                        {"ps_alphatest", "Particle Alpha Test (0/1)"}};
    // Each name listed must belong to a registered variable, because the result of FindGvar is
    // dereferenced at once.
    for (const auto& d : descriptions)
        EXPECT_STREQ(FindGvar(d.name)->GetDescriptor(), d.description) << d.name;
}

TEST_F(ParticleRenderTest, CompareAlphaTestAndMaterialNames) {
    // Three fallbacks are kept apart here. A missing ZCmp gives 2; an unknown name gives 1 without
    // a warning, from the parser's own fallback; a number is logged as obsolete and used only if
    // it is in the table. So "3" gives 3 with a warning, while "99" gives the warning and stays at
    // 2.
    const struct {
        const char* attributes;
        int zcmp;
        const char* warning;
    } cases[] = {{"ZCmp=\"CMP_EQUAL\"", 3, nullptr},
                 {"ZCmp=\"CMP_SOMETIMES\"", 1, nullptr},
                 {"ZCmp=\"3\"", 3, "PS: Render ZCmp obsolete: \"3\"\n"},
                 {"", 2, nullptr},
                 {"ZCmp=\"99\"", 2, "PS: Render ZCmp obsolete: \"99\"\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        log.clear();
        BaseTestRender r;
        ReadRenderer(&r, std::string("MaterialName=\"Fire\" ") + c.attributes);
        ASSERT_NE(r.GetMaterial(), nullptr);
        EXPECT_EQ(r.GetMaterial()->depthFunc, c.zcmp);
        if (c.warning)
            EXPECT_TRUE(Contains(log, c.warning)) << log;
        else
            EXPECT_FALSE(Contains(log, "obsolete")) << log;
    }

    {
        BaseTestRender r;
        // The reference is limited to 255, so 300 is stored and written back as 255. The compare
        // function was not given, keeps its default of 5 and is therefore left out of the output.
        ReadRenderer(&r, "MaterialName=\"Fire\" AlphaTestRef=\"300\"");
        EXPECT_EQ(r.GetAlphaTestRef(), 255);
        EXPECT_EQ(r.GetAlphaTestCmp(), 5);
        std::string text = WriteRenderer(&r);
        EXPECT_FALSE(Contains(text, "AlphaTestCmp")) << text;
        EXPECT_TRUE(Contains(text, "AlphaTestRef=\"255\"")) << text;
        // A number outside the compare table is logged and the default kept.
        ReadRenderer(&r, "MaterialName=\"Fire\" AlphaTestCmp=\"12\"");
        EXPECT_EQ(r.GetAlphaTestCmp(), 5);
    }

    // The prefix check is case-sensitive, unlike the vocabularies: "PS_Fire" is kept, but
    // "ps_Fire" counts as having no prefix and becomes "PS_ps_Fire".
    const struct {
        const char* given;
        const char* name;
    } names[] = {{"Fire", "PS_Fire"}, {"PS_Fire", "PS_Fire"}, {"ps_Fire", "PS_ps_Fire"}};
    for (const auto& n : names) {
        {
            // The inner block ends the renderer's life before DeleteAll empties the list its
            // material is in.
            BaseTestRender m;
            ReadRenderer(&m, std::string("MaterialName=\"") + n.given + "\"");
            ASSERT_NE(m.GetMaterial(), nullptr);
            EXPECT_STREQ(m.GetMaterial()->GetName(), n.name);
            EXPECT_TRUE(m.GetMaterial()->flags & PS::kParticleMaterialFromFile);
        }
        // Equal settings would share the material whatever its name.
        GetGlobalMaterialList().DeleteAll();
    }
}

// The material settings hang on the material: with an empty name, a given DiffuseMap or BlendSrc
// is dropped and nothing of it is written. Reading the output back must again give no material.
TEST_F(ParticleRenderTest, EmptyMaterialNameGivesNoMaterialAndWritesNone) {
    BaseTestRender r;
    ReadRenderer(&r, "MaterialName=\"\" DiffuseMap=\"FX/Fire/smoke.dds\" BlendSrc=\"BLEND_ONE\" ZWrite=\"true\"");
    EXPECT_EQ(r.GetMaterial(), nullptr);
    const std::string text = WriteRenderer(&r);
    for (const char* a : {"MaterialName", "DiffuseMap", "BlendSrc", "BlendDest", "ZWrite", "MultiSprite"})
        EXPECT_FALSE(Contains(text, a)) << a << " in " << text;
    BaseTestRender back;
    // Cuts out the attributes between the first space and the closing "/>" so that ReadRenderer
    // can wrap them again. For <ParticleRender A="1"/> the space is at 15 and the "/>" at 21, so
    // 21 - 15 - 1 = 5 characters are taken from position 16.
    ReadRenderer(&back, text.substr(text.find(' ') + 1, text.rfind("/>") - text.find(' ') - 1));
    EXPECT_EQ(back.GetMaterial(), nullptr);
}

TEST_F(ParticleRenderTest, ShaderDefaultsPerPassAndWhatIsWrittenBack) {
    // A shader is written whenever it differs from 1, even if it came from the pass: the DUDV pass
    // alone selects 4, and 4 is written. Unknown shader text ends as 1 in the renderer, although
    // ParseParticleShaderType itself returns 0 for it.
    const struct {
        const char* attributes;
        int shader;
        bool written;
    } cases[] = {{"Pass=\"PARTICLE_PASS_DUDV\"", 4, true},
                 {"Pass=\"PARTICLE_PASS_WORLD\"", 1, false},
                 {"Shader=\"nonsense\"", 1, false},
                 {"Shader=\"PARTICLE_SHADER_SOFTZ\"", 6, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        BaseTestRender r;
        ReadRenderer(&r, c.attributes);
        EXPECT_EQ(r.GetShaderType(), c.shader);
        const std::string text = WriteRenderer(&r);
        EXPECT_EQ(Contains(text, "Shader="), c.written) << text;
        // Only attributes away from their defaults are written.
        EXPECT_FALSE(Contains(text, "AlphaTest=")) << text;
        EXPECT_FALSE(Contains(text, "Stencil=")) << text;
    }
    BaseTestRender s;
    ReadRenderer(&s, "Stencil=\"PARTICLE_STENCIL_WORLD\" AlphaTest=\"true\" AlphaTestCmp=\"CMP_LESS\"");
    const std::string text = WriteRenderer(&s);
    EXPECT_TRUE(Contains(text, "Stencil=\"PARTICLE_STENCIL_WORLD\"")) << text;
    // Booleans are read as "true" but written as "True", so a comparison of input and output text
    // has to allow for that.
    EXPECT_TRUE(Contains(text, "AlphaTest=\"True\"")) << text;
    EXPECT_TRUE(Contains(text, "AlphaTestCmp=\"CMP_LESS\"")) << text;
}

TEST_F(ParticleRenderTest, ForceMipMapAndTheDeformationBlendWarning) {
    // Only 0 and 1 override the attribute: 0 turns a "true" off and 1 turns a "false" on. With 2
    // or -1 the attribute decides, so "false" gives 0 and "true" gives 1.
    const struct {
        int force;
        const char* mip;
        uint8_t filter;
    } cases[] = {{0, "true", 0}, {1, "false", 1}, {2, "false", 0}, {-1, "true", 1}};
    for (const auto& c : cases) {
        GetParticleVars().ps_forcemipmap = c.force;
        BaseTestRender r;
        ReadRenderer(&r, "MaterialName=\"Smoke" + std::to_string(c.force) + "_" + c.mip +
                             "\" DiffuseMap=\"FX/Smoke/smoke.dds\" MipMap=\"" + c.mip + "\"");
        ASSERT_NE(r.GetMaterial(), nullptr);
        ASSERT_NE(r.GetMaterial()->maps[MAT_SLOT_DIFFUSE], nullptr);
        EXPECT_EQ(r.GetMaterial()->maps[MAT_SLOT_DIFFUSE]->filter, c.filter) << c.force;
    }
    GetParticleVars().ps_forcemipmap = -1;

    log.clear();
    BaseTestRender d;
    ReadRenderer(&d, "Pass=\"PARTICLE_PASS_DUDV\" MaterialName=\"Heat\" BlendSrc=\"BLEND_SRCALPHA\"");
    EXPECT_TRUE(Contains(log, "PS: Render BlendMode for DuDv Pass and Deformation Shader must be ONE+ONE.")) << log;
    // The warning does not correct anything: the source blend stays 4 and is not forced to
    // BLEND_ONE, which is 1.
    EXPECT_EQ(d.GetMaterial()->srcBlend, 4);
    log.clear();
    BaseTestRender ok;
    ReadRenderer(&ok,
                 "Pass=\"PARTICLE_PASS_DUDV\" MaterialName=\"Heat\" BlendSrc=\"BLEND_ONE\" BlendDest=\"BLEND_ONE\"");
    EXPECT_FALSE(Contains(log, "DuDv")) << log;
    // A numeric blend outside the table is logged; the material keeps the default.
    log.clear();
    BaseTestRender odd;
    // The two numbers take different ways: 40 is outside the table, so the source keeps its
    // default of 4, while 8 is a valid blend mode and is used.
    ReadRenderer(&odd, "MaterialName=\"Odd\" BlendSrc=\"40\" BlendDest=\"8\"");
    EXPECT_EQ(odd.GetMaterial()->srcBlend, 4);
    EXPECT_EQ(odd.GetMaterial()->dstBlend, 8);
    EXPECT_TRUE(Contains(log, "PS: Render BlendSrc obsolete: \"40\"\n")) << log;
}

TEST_F(ParticleRenderTest, EditorMaterialsMapPathsAndClone) {
    // Taken before any renderer exists, so the last check can tell the two kinds of material
    // apart: the one read from XML adds one to the count for good, the edited ones must add
    // nothing once the block has closed.
    const int before = GetGlobalMaterialList().Count(false);
    {
        BaseTestRender r;
        ReadRenderer(&r, "MaterialName=\"Fire\" DiffuseMap=\"FX/Fire/fire.dds\" TileU=\"true\"");
        // An edit gives the renderer a material of its own, marked by the "_E" suffix and the
        // edited flag. Settings that were read earlier must survive the change, which is why the
        // diffuse map and its tiling are checked again below.
        r.SetMaterialProperty("ZWrite", "1");
        CMaterial* m = r.GetMaterial();
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->GetName(), "PS_Fire_E");
        EXPECT_TRUE(m->flags & PS::kParticleMaterialEdited);
        EXPECT_EQ(m->depthWrite, 1);
        ASSERT_NE(m->maps[MAT_SLOT_DIFFUSE], nullptr);
        EXPECT_EQ(m->maps[MAT_SLOT_DIFFUSE]->tiling, 1);
        // Another change keeps one "_E".
        r.SetMaterialProperty("BlendDest", "5");
        EXPECT_STREQ(r.GetMaterial()->GetName(), "PS_Fire_E");
        EXPECT_EQ(r.GetMaterial()->dstBlend, 5);
        EXPECT_EQ(r.GetMaterial()->depthWrite, 1);

        // The marker text shows that the buffer is not touched, neither for a map that was never
        // set nor for an unknown property. Callers must therefore fill the buffer before asking.
        char text[128] = "untouched";
        r.GetMaterialProperty("EnvironmentMap", text, sizeof(text));
        EXPECT_STREQ(text, "untouched");
        r.GetMaterialProperty("Nonsense", text, sizeof(text));
        EXPECT_STREQ(text, "untouched");

        // The path is cut down to the part from "FX" on and its backslashes become slashes. A path
        // with no FX folder, like the next one, is ignored and the former map stays.
        r.SetMapPath("DiffuseMap", "C:\\game\\data\\FX\\Smoke\\puff.dds");
        r.GetMaterialProperty("DiffuseMap", text, sizeof(text));
        EXPECT_STREQ(text, "FX/Smoke/puff.dds");
        r.SetMapPath("DiffuseMap", "textures/other.dds");
        r.GetMaterialProperty("DiffuseMap", text, sizeof(text));
        EXPECT_STREQ(text, "FX/Smoke/puff.dds");
        // A path far past the buffers is cut, not overflowed.
        r.SetMapPath("BumpMap", ("FX/" + std::string(400, 'b')).c_str());
        r.GetMaterialProperty("BumpMap", text, sizeof(text));
        // The buffer has 128 bytes, which leaves 127 characters and the terminator out of the 403
        // that were passed in.
        EXPECT_EQ(std::strlen(text), 127u);

        r.SetPass(3);
        r.SetShaderType(6);
        // Alpha is the one value set here that the clone must not take over: it starts again at
        // 1.0, while pass, shader, alpha test, stencil and the active state are copied.
        r.SetAlpha(0.25f);
        r.SetAlphaTest(true);
        r.SetAlphaTestRef(300);
        r.SetStencil(2);
        r.SetActive(false);
        PS::CParticleRender* c = r.Clone();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetPass(), 3);
        EXPECT_EQ(c->GetShaderType(), 6);
        EXPECT_FLOAT_EQ(c->GetAlpha(), 1.0f);
        EXPECT_TRUE(c->GetAlphaTest());
        EXPECT_EQ(c->GetAlphaTestRef(), 255);
        EXPECT_EQ(c->GetStencil(), 2);
        EXPECT_FALSE(c->IsActive());
        ASSERT_NE(c->GetMaterial(), nullptr);
        EXPECT_EQ(c->GetMaterial()->dstBlend, 5);
        EXPECT_EQ(c->GetMaterial()->depthWrite, 1);
        c->GetMaterialProperty("DiffuseMap", text, sizeof(text));
        EXPECT_STREQ(text, "FX/Smoke/puff.dds");
        c->GetMaterialProperty("TileU", text, sizeof(text));
        EXPECT_STREQ(text, "1");
        // The clone has to go inside the block too; if it lived on, its edited material would
        // still be in the list at the final count.
        PS::DeleteParticleRender(&c);
    }
    // Editor materials leave with their last renderer; the file's stays.
    EXPECT_EQ(GetGlobalMaterialList().Count(false), before + 1);
}

TEST_F(ParticleRenderTest, PropertiesByIndexAndName) {
    BaseTestRender r;
    // Valid indices run from 0 to 24. Index 25 must leave both buffers as they were, which the
    // "kept" marker below shows.
    EXPECT_EQ(r.GetPropertyCount(), 25);
    char name[128] = "", type[128] = "";
    r.GetPropertyInfo(16, name, type);
    EXPECT_STREQ(name, "ZCmp");
    EXPECT_STREQ(type, "CMP_TYPE");
    r.GetPropertyInfo(24, name, type);
    EXPECT_STREQ(type, "PARTICLE_STENCIL_TYPE");
    std::strcpy(name, "kept");
    r.GetPropertyInfo(25, name, type);
    EXPECT_STREQ(name, "kept");

    // Values pass through an untyped pointer, so the variable's type must fit the property: 32-bit
    // integers here, a single byte for booleans, and the characters themselves for paths. The
    // alpha limit applies on this way in as well, turning 400 into 255.
    int32_t v = 400;
    r.SetProperty("AlphaTestRef", &v);
    int32_t got = 0;
    r.GetProperty("AlphaTestRef", &got);
    EXPECT_EQ(got, 255);
    v = 8;
    r.SetProperty("BlendSrc", &v);
    r.GetProperty("BlendSrc", &got);
    EXPECT_EQ(got, 8);
    // Nothing was read from XML and no name was given, yet after setting a blend mode the renderer
    // has a material to hold it.
    ASSERT_NE(r.GetMaterial(), nullptr);
    EXPECT_EQ(r.GetMaterial()->name.c_str()[0], 'P');
    uint8_t on = 1, back = 0;
    r.SetProperty("DiffuseAlpha", &on);
    r.GetProperty("DiffuseAlpha", &back);
    EXPECT_EQ(back, 1);
    r.SetProperty("DiffuseMap", "FX\\Fire\\fire.dds");
    char path[128] = "";
    r.GetProperty("DiffuseMap", path);
    EXPECT_STREQ(path, "FX/Fire/fire.dds");
    // The path still holds the diffuse map, so the empty result shows that GetProperty clears the
    // buffer for an unset map, where GetMaterialProperty leaves it alone.
    r.GetProperty("BumpMap", path);
    EXPECT_STREQ(path, "");
}

// Lists refer to renderers without owning them: detaching only takes out the node, and each
// renderer is deleted separately afterwards.
TEST_F(ParticleRenderTest, ListsKeepTheirNodes) {
    PS::PtrList list;
    BaseTestRender* a = new BaseTestRender;
    BaseTestRender* b = new BaseTestRender;
    a->AttachToList(list);
    // A null position inserts at the front, so b comes before a although a was attached first.
    b->InsertIntoList(list, nullptr);
    EXPECT_EQ(list.First()->value, b);
    EXPECT_EQ(a->GetOwnerList(), &list);
    // Without an argument the renderer leaves the list it remembers as its owner and then forgets
    // it; b is taken out below by naming the list.
    a->DetachFromList();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(a->GetOwnerList(), nullptr);
    b->DetachFromList(list);
    EXPECT_EQ(list.Count(), 0);
    PS::CParticleRender* pa = a;
    PS::DeleteParticleRender(&pa);
    // The caller's pointer is not reset to null, so it must not be used after the call. A pointer
    // that is already null is accepted, as the next call shows.
    EXPECT_EQ(pa, a);
    PS::CParticleRender* none = nullptr;
    PS::DeleteParticleRender(&none);
    delete b;
}

namespace {
// A global, because the primitive sink is a plain function with no user pointer to carry a
// counter.
int g_debugLines = 0;
void CountDebugLines(const V3D*, int count, uint32_t) {
    // Adds one only for a call with two points, a single line; other primitives do not count.
    g_debugLines += count == 2;
}
} // namespace

TEST_F(ParticleRenderTest, DebugDrawShowsTheBoxThenItsAxesAndCount) {
    BaseTestRender r;
    PS::PtrList particles;
    // Plain integers can stand in for particles because the debug drawing is only expected to
    // report how many entries the list has.
    int dummy[3];
    for (int& d : dummy)
        particles.Append(&d);
    PS::ParticleBox box;
    box.min = V3D(-1, -2, -3);
    box.max = V3D(1, 2, 3);
    SetDebugPrimitiveSink(CountDebugLines);
    // Level 1 draws the 12 edges of the box. Level 2 adds 3 axis lines, making 15, and prints the
    // particle count once.
    const struct { int level, lines, prints; } cases[] = {{0, 0, 0}, {1, 12, 0}, {2, 15, 1}};
    for (const auto& c : cases) {
        g_debugLines = 0;
        // The print counter keeps running across calls, so each case compares the difference and
        // not the total.
        const int prints = DebugFontCounters().prints;
        r.DebugDraw(c.level, particles, &box, nullptr);
        EXPECT_EQ(g_debugLines, c.lines) << c.level;
        EXPECT_EQ(DebugFontCounters().prints - prints, c.prints) << c.level;
    }
    EXPECT_STREQ(DebugFontCounters().lastText, "3");
    // The fixture's TearDown does not reset this sink, so the test has to do it itself.
    SetDebugPrimitiveSink(nullptr);
    particles.Clear();
}
