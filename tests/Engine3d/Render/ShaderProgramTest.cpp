/*
 * Builds shader programs from small GLSL texts in a scratch data folder and checks every step from
 * argument list to pixels. Entry names and defines are hashed into a variant number, which names
 * both the source file and the cache files, so each test must write its source under the same
 * arguments it later passes to CreateShader. Counters of compiles and source reads then tell
 * whether a program came from source or from cache. Most tests run on a recording device, and the
 * last draws through OpenGL and compares pixels.
 */
#include "RenderDataKit.h"

#include "Engine3d/Render/RenderEffect.h"
#include "FileSys/tools/PackWriter.h"
#include "Global/TextHelpers.h"

#include <cstring>

namespace {

// Both stages share one text, split by the stage macros. Declaration order fixes the registers the
// lookup test expects: Placement fills 0 to 3, so Scale lands on 4, while Tint is 0 and Palette 1
// to 3. Terms multiplied by 0.0 reference the arrays without changing the result.
const char* kTwoStages = R"(// test program
#ifdef VERTEX_SHADER
layout(location = 0) in vec4 inPos;
uniform vec4 Placement[4];
uniform vec4 Scale; // after the array
void MainVS() { gl_Position = inPos * Scale.x + Placement[0] * 0.0; }
#endif
#ifdef PIXEL_SHADER
uniform sampler2D s0;
uniform vec4 Tint;
uniform vec4 Palette[3];
void MainPS() { dx_FragColor = Tint + Palette[2] * 0.0; }
#endif
)";

const char* kFxaa = R"(#ifdef PIXEL_SHADER
uniform vec4 Texel;
void FxaaPS() { dx_FragColor = Texel; }
#endif
)";

// Pads to eight uppercase digits, the form used in cache and variant file names: 0xA gives
// 0000000A.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08X", v);
    return text;
}

struct ShaderProgramTest : RenderDataTest {
    // Writes the variant source a program of these arguments compiles.
    std::string WriteVariant(const char* name, const char* defines, const char* vs, const char* ps,
                             const std::string& text) {
        // The file name depends on the entry names and defines, so a call to CreateShader with a
        // different set looks for another file. A null entry name counts as an absent stage.
        std::string path = ShaderVariantSourcePath(name, ShaderVariantHash(vs, ps, SplitShaderList(defines, 64)));
        WriteText(path, text);
        return path;
    }
};

TEST_F(ShaderProgramTest, PixelOnlyProgramHasOneCacheFileNamedByBothHashes) {
    UseRecordingDevice();
    uint32_t pathHash = HashString32("bmp/vsh/RenderTarget/FXAA_Win32.vsh", false);
    // The variant number is a plain 32-bit sum: a fixed value for the absent vertex entry, the
    // hash of the pixel entry, and one hash per define. It is spelled out here, not taken from
    // ShaderVariantHash, so that a change to the formula shows up.
    uint32_t variantHash = kShaderAbsentEntryHash + HashString32("FxaaPS", false) + HashString32("INGAME", false);
    std::string source = "bmp/vsh/RenderTarget/FXAA_Win32." + Hex(variantHash) + ".PC.vst";
    WriteText(source, kFxaa);

    CShaderProgram program;
    ASSERT_TRUE(program.CreateShader("RenderTarget/FXAA_Win32", "INGAME;", nullptr, "FxaaPS", nullptr, nullptr));
    // The pixel cache name uses the path hash plus one and the vertex cache name the path hash
    // itself. With no vertex entry, no .vsb may appear.
    EXPECT_TRUE(Exists("csh/" + Hex(pathHash + 1) + Hex(variantHash) + ".psb"));
    EXPECT_FALSE(Exists("csh/" + Hex(pathHash) + Hex(variantHash) + ".vsb"));
    EXPECT_EQ(program.GetVertexShader(), nullptr);
    ASSERT_NE(program.GetPixelShader(), nullptr);
    EXPECT_GT(program.GetCodeBytes(), 0);
    program.Release();
    EXPECT_EQ(program.GetCodeBytes(), 0);
}

TEST_F(ShaderProgramTest, VariantHashIgnoresOrderAndDefinesPastSixteen) {
    std::vector<std::string> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back("D" + std::to_string(i));
    std::vector<std::string> seventeen = sixteen;
    seventeen.push_back("EXTRA");
    // Semicolons, spaces and tabs all separate, and empty items between them are dropped. Both
    // texts yield the same three defines, and a sum does not depend on their order.
    EXPECT_EQ(ShaderVariantHash("VS", "PS", SplitShaderList("SKINNING;INGAME FOG", 64)),
              ShaderVariantHash("VS", "PS", SplitShaderList(" FOG;;INGAME\tSKINNING;", 64)));
    // The seventeenth define adds nothing to the hash, so the two lists name the same variant.
    EXPECT_EQ(ShaderVariantHash("VS", "PS", sixteen), ShaderVariantHash("VS", "PS", seventeen));
    EXPECT_NE(ShaderVariantHash("VS", "PS", sixteen), ShaderVariantHash("VS", "PS", {}));
    // Summing also means that swapping the vertex and pixel entry names gives the same number.
    EXPECT_EQ(ShaderVariantHash("VS", "PS", {}), ShaderVariantHash("PS", "VS", {}));
    EXPECT_EQ(ShaderVariantHash(nullptr, nullptr, {}), 2 * kShaderAbsentEntryHash);
    // The second argument caps the list: the text holds three items, but only one is kept.
    EXPECT_EQ(SplitShaderList("a;b c", 1).size(), 1u);
}

TEST_F(ShaderProgramTest, CompileFlagsAndCacheNames) {
    struct Case {
        const char* options;
        uint32_t flags;
    } cases[] = {{nullptr, 8}, {"/Gfp /Od", 0x40C}, {"/gfp;/od", 8}, {"/Gfp", 0x408}, {"/O3;/Od", 0xC}};
    // The flags start at 8; /Gfp adds 0x400 and /Od adds 4, so both together give 0x40C. Matching
    // is case-sensitive, and /O3 contributes nothing.
    for (const Case& c : cases)
        EXPECT_EQ(ShaderCompileFlags(SplitShaderList(c.options, 64)), c.flags) << (c.options ? c.options : "null");
    // Adding one for the pixel stage wraps 0xFFFFFFFF round to 0, hence the eight leading zeros.
    // The vertex name below keeps the hash unchanged.
    EXPECT_EQ(ShaderCachePath(0xFFFFFFFFu, 0x1234ABCDu, true), "csh/000000001234ABCD.psb");
    EXPECT_EQ(ShaderCachePath(0xFFFFFFFFu, 0x1234ABCDu, false), "csh/FFFFFFFF1234ABCD.vsb");
    EXPECT_EQ(ShaderVariantSourcePath("Fx/Glow", 0xAu), "bmp/vsh/Fx/Glow.0000000A.PC.vst");

    // The flags reach the compiler through CreateShader's option texts.
    UseRecordingDevice();
    WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    CShaderProgram program;
    ASSERT_TRUE(program.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", "/Gfp", "/Gfp /Od"));
    // The two option texts differ on purpose: 0x40C can only come from the last one, since /Gfp
    // alone gives 0x408.
    EXPECT_EQ(program.GetLastCompileFlags(), 0x40Cu);
}

TEST_F(ShaderProgramTest, CompilesOnlyWhenTheCacheIsMissingOrOlder) {
    UseRecordingDevice();
    std::string source = WriteVariant("Test/Two", "A;B", "MainVS", "MainPS", kTwoStages);
    uint32_t pathHash = ShaderPathHash("Test/Two");
    uint32_t variantHash = ShaderVariantHash("MainVS", "MainPS", {"A", "B"});
    std::string vsb = ShaderCachePath(pathHash, variantHash, false);
    std::string psb = ShaderCachePath(pathHash, variantHash, true);
    // The program lives only inside the lambda, so each build starts from the files on disk and
    // not from code already loaded. The defines come in the opposite order to the source's, which
    // must still find the same variant.
    auto build = [&] {
        CShaderProgram p;
        EXPECT_TRUE(p.CreateShader("Test/Two", "B;A", "MainVS", "MainPS", nullptr, nullptr));
        EXPECT_NE(p.GetVertexShader(), nullptr);
        EXPECT_NE(p.GetPixelShader(), nullptr);
    };

    // An old time on the source makes the cache files written by the first build newer than it, so
    // the second build can count as warm.
    SetTime(source, 1000000);
    build();
    // Nothing resets the counters before this check, so they must be zero when the test starts.
    // One compile is expected per stage.
    EXPECT_EQ(GetShaderCacheStats().compiles, 2);
    ASSERT_TRUE(Exists(vsb));
    ASSERT_TRUE(Exists(psb));

    // The call returns a reference to the shared counters, so assigning a fresh object clears
    // them. Without this, counts from the previous build would add up.
    GetShaderCacheStats() = ShaderCacheStats();
    build(); // warm: neither the source nor the compiler is touched
    EXPECT_EQ(GetShaderCacheStats().compiles, 0);
    EXPECT_EQ(GetShaderCacheStats().sourceReads, 0);

    // 999000 is earlier than the source's 1000000, while the pixel cache stays newer. Staleness is
    // judged per stage, so one compile and one source read follow.
    SetTime(vsb, 999000); // only the vertex cache is older than its source
    GetShaderCacheStats() = ShaderCacheStats();
    build();
    EXPECT_EQ(GetShaderCacheStats().compiles, 1);
    EXPECT_EQ(GetShaderCacheStats().sourceReads, 1);

    // The build before rewrote the vertex cache with a current time, so only the deleted pixel
    // cache needs compiling.
    std::remove(psb.c_str());
    GetShaderCacheStats() = ShaderCacheStats();
    build();
    EXPECT_EQ(GetShaderCacheStats().compiles, 1);
}

TEST_F(ShaderProgramTest, WithPacksMountedACachedProgramNeverReadsItsSource) {
    UseRecordingDevice();
    std::string source = WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    uint32_t pathHash = ShaderPathHash("Test/Two");
    uint32_t variantHash = ShaderVariantHash("MainVS", "MainPS", {});
    {
        CShaderProgram warmUp;
        ASSERT_TRUE(warmUp.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
    }
    cPackWriter pack;
    // Each cache file goes into the pack under the very path it had on disk, and the loose copy is
    // then removed, so the pack is the only place left to load it from.
    for (bool pixel : {false, true}) {
        std::string cache = ShaderCachePath(pathHash, variantHash, pixel);
        std::string bytes = ReadText(cache);
        pack.Add(cache.c_str(), bytes.data(), bytes.size());
        std::remove(cache.c_str());
    }
    std::remove(source.c_str()); // a read would now fail the build
    ASSERT_TRUE(pack.Write("Data00.dat"));
    UnmountPacks();
    ASSERT_TRUE(MountNumberedPacks("Data"));

    GetShaderCacheStats() = ShaderCacheStats();
    CShaderProgram program;
    EXPECT_TRUE(program.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
    EXPECT_EQ(GetShaderCacheStats().sourceReads, 0);
    EXPECT_EQ(GetShaderCacheStats().compiles, 0);
    EXPECT_NE(program.GetPixelShader(), nullptr);
}

TEST_F(ShaderProgramTest, MissingHugeOrBrokenSourcesFailWithALogLine) {
    UseRecordingDevice();
    struct Case {
        const char* name;
        std::string text; // empty: no file
        const char* logged;
    } cases[] = {
        {"Test/Missing", "", "Variant source not found"},
        {"Test/Huge", std::string(70000, ' ') + kTwoStages, "Variant source too large"},
        {"Test/NoEntry", "#ifdef PIXEL_SHADER\nvoid Other() {}\n#endif\n", "entry point 'MainPS' not found"},
        {"Test/Open", "#ifdef PIXEL_SHADER\nvoid MainPS() {}\n", "missing #endif"},
        {"Test/Float", "uniform float x;\nvoid MainPS() {}\n", "constants are vec4"},
    };
    for (const Case& c : cases) {
        if (!c.text.empty())
            WriteVariant(c.name, nullptr, nullptr, "MainPS", c.text);
        // Clearing the log keeps a message from an earlier case from satisfying the checks of this
        // one.
        log.clear();
        CShaderProgram program;
        EXPECT_FALSE(program.CreateShader(c.name, nullptr, nullptr, "MainPS", nullptr, nullptr)) << c.name;
        EXPECT_TRUE(Logged(c.logged)) << c.name;
        EXPECT_TRUE(Logged("CShaderProgram::CompileShader (D3D) (Error compiling Pixel Shader)")) << c.name;
        EXPECT_EQ(program.GetPixelShader(), nullptr);
        EXPECT_EQ(program.GetCodeBytes(), 0);
    }
}

TEST_F(ShaderProgramTest, DamagedCacheBlobsAreCompiledAgain) {
    UseRecordingDevice();
    WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    std::string psb = ShaderCachePath(ShaderPathHash("Test/Two"), ShaderVariantHash("MainVS", "MainPS", {}), true);
    {
        CShaderProgram p;
        ASSERT_TRUE(p.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
    }
    std::string good = ReadText(psb);
    std::string otherBackend = good;
    otherBackend[8] = 7;
    // Four kinds of damage: a short foreign text, a blob missing its last three bytes, one with
    // byte 8 changed, and one with a byte too many. Length must therefore match exactly in both
    // directions.
    std::string damaged[] = {"DXBC0000", good.substr(0, good.size() - 3), otherBackend, good + "x"};
    for (const std::string& bytes : damaged) {
        WriteText(psb, bytes);
        // A time 100 seconds ahead makes the cache newer than its source, so only the contents can
        // cause the recompile.
        SetTime(psb, time(nullptr) + 100);
        GetShaderCacheStats() = ShaderCacheStats();
        CShaderProgram p;
        EXPECT_TRUE(p.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
        // The vertex cache is left intact and loads as usual, so one compile means the pixel stage
        // alone was rebuilt.
        EXPECT_EQ(GetShaderCacheStats().compiles, 1);
        EXPECT_NE(p.GetPixelShader(), nullptr);
        EXPECT_EQ(ReadText(psb), good); // rewritten whole
    }
}

TEST_F(ShaderProgramTest, AnUnwritableCacheFolderIsLoggedAndTheCodeUsed) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    UseRecordingDevice();
    WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    // Mode 0555 lets the folder be listed and entered but no file be created in it. It has to
    // exist before CreateShader runs.
    mkdir("csh", 0555);
    CShaderProgram p;
    EXPECT_TRUE(p.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
    EXPECT_TRUE(Logged("Cannot write shader cache"));
    EXPECT_NE(p.GetPixelShader(), nullptr);
}

TEST_F(ShaderProgramTest, AnUnwritableCachePathIsLoggedAndTheCodeUsed) {
    UseRecordingDevice();
    WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    // A plain file named csh blocks both creating the folder and opening files beneath it. Unlike
    // permission bits, this also stops root.
    WriteText("csh", "a file where the folder should be");
    CShaderProgram p;
    EXPECT_TRUE(p.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));
    EXPECT_TRUE(Logged("Cannot write shader cache"));
    EXPECT_NE(p.GetVertexShader(), nullptr);
    EXPECT_NE(p.GetPixelShader(), nullptr);
}

TEST_F(ShaderProgramTest, ConstantLookupsAndRegisterWrites) {
    UseRecordingDevice();
    WriteVariant("Test/Two", nullptr, "MainVS", "MainPS", kTwoStages);
    CShaderProgram program;
    ASSERT_TRUE(program.CreateShader("Test/Two", nullptr, "MainVS", "MainPS", nullptr, nullptr));

    // Stage is 1 for a vertex constant, 2 for a pixel constant and 0 when the lookup fails. Tint
    // fails on the vertex side because each stage has its own table, and s0 fails because a
    // sampler is not listed as a constant.
    struct Case {
        const char* name;
        bool pixel;
        int stage;
        int first, count;
    } cases[] = {{"Placement", false, 1, 0, 4}, {"Scale", false, 1, 4, 1}, {"Tint", true, 2, 0, 1},
                 {"Palette", true, 2, 1, 3},    {"Tint", false, 0, 0, 0},  {"s0", true, 0, 0, 0},
                 {"Nothing", true, 0, 0, 0}};
    for (const Case& c : cases) {
        CShaderConstant h;
        bool found = c.pixel ? program.GetPSConstant(c.name, &h) : program.GetVSConstant(c.name, &h);
        EXPECT_EQ(found, c.stage != 0) << c.name;
        EXPECT_EQ(h.stage, c.stage) << c.name;
        // The descriptor is read only after a successful lookup; a failed one promises nothing but
        // stage 0.
        if (found) {
            EXPECT_EQ(h.desc->registerSet, 3u);
            EXPECT_EQ(h.desc->registerIndex, c.first) << c.name;
            EXPECT_EQ(h.desc->registerCount, c.count) << c.name;
        }
    }

    // A draw records pixel register 0: the one Tint occupies.
    CShaderConstant tint, missing;
    ASSERT_TRUE(program.GetPSConstant("Tint", &tint));
    program.GetPSConstant("Nothing", &missing);
    program.Bind(true, true);
    RecordingDeviceControl* control = GetRecordingControl(device);
    ASSERT_NE(control, nullptr);
    // Register contents are seen only through a recorded draw, so each check submits one small
    // triangle. Earlier draws are cleared first, and an empty result stands for no draw recorded,
    // which fails the comparison instead of reading past an empty list.
    auto drawRecordsRegister0 = [&] {
        float quad[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        device->SetFVF(D3DFVF_XYZ);
        control->ClearDraws();
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, quad, 12), D3D_OK);
        device->EndScene();
        if (control->Draws().empty())
            return std::vector<float>();
        return std::vector<float>(control->Draws().back().pixelConstant0, control->Draws().back().pixelConstant0 + 4);
    };
    const float v[4] = {0.25f, 0.5f, 0.75f, 1};
    SetShaderConstantVector(tint, v);
    EXPECT_EQ(drawRecordsRegister0(), std::vector<float>(v, v + 4));
    // A single float fills x and zeroes the other three components, so nothing of the earlier 0.5,
    // 0.75 and 1 remains.
    SetShaderConstantFloat(tint, 3);
    EXPECT_EQ(drawRecordsRegister0(), (std::vector<float>{3, 0, 0, 0}));
    // Were the empty handle taken for pixel register 0, this write would replace the 3 left by the
    // previous step.
    SetShaderConstantVector(missing, v); // stage 0: nothing written
    EXPECT_EQ(drawRecordsRegister0(), (std::vector<float>{3, 0, 0, 0}));
    program.Unbind(true, true);
}

TEST_F(ShaderProgramTest, EffectTypeNames) {
    // Type 22 is a gap inside the range and 44 lies past the last name; both must give null.
    struct Case {
        int type;
        const char* name;
    } cases[] = {{0, "RENDEREFFECT_NONE"},
                 {2, "RENDEREFFECT_GBUFFER"},
                 {18, "RENDEREFFECT_DOF"},
                 {22, nullptr},
                 {41, "RENDEREFFECT_WAVES"},
                 {43, "RENDEREFFECT_PIXELMOTIONBLUR"},
                 {44, nullptr}};
    for (const Case& c : cases) {
        const char* name = RT::RenderEffectTypeName(c.type);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr) << c.type;
    }
    // A minimal effect whose IsActive and Render go through the base class helpers LogName and
    // ReturnTrue, so the test can call LogName and check that it returns true.
    struct Fog : RT::CRenderEffect {
        int GetType() override { return RT::RENDEREFFECT_FOG; }
        const char* GetTypeName() override { return "RENDEREFFECT_FOG"; }
        bool Create() override { return true; }
        bool Release() override { return true; }
        bool IsActive() override { return LogName(); }
        bool Render() override { return ReturnTrue(); }
        void Hook() override {}
    };
    RT::CRenderEffect* effect = new Fog;
    EXPECT_TRUE(effect->IsActive());
    EXPECT_STREQ(RT::RenderEffectTypeName(effect->GetType()), effect->GetTypeName());
    delete effect;
}

// The sample program, drawn on OpenGL from its source and again from the cache.
TEST_F(ShaderProgramTest, GLDrawsTheSameFromSourceAndFromCache) {
    if (!UseGLDevice(32, 32))
        GTEST_SKIP() << "no OpenGL 3.3 context through EGL";
    uint32_t variantHash = ShaderVariantHash("SolidVS", "SolidPS", {"TINTED"});
    std::string source = ShaderVariantSourcePath("Render/Solid", variantHash);
    // The sample is read from the source data folder and written at the same relative path, where
    // CreateShader will look for it.
    std::string text = ReadText(SourceData() + source);
    ASSERT_FALSE(text.empty()) << "sample variant " << source;
    WriteText(source, text);

    // The layout must follow the vertex format set below: three position floats, then a 32-bit
    // diffuse colour, 16 bytes in all.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    auto draw = [&](CShaderProgram& program) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float tint[4] = {1, 0.5f, 1, 1};
        CShaderConstant matrix, tintHandle;
        EXPECT_TRUE(program.GetVSConstant("WorldViewProj", &matrix));
        EXPECT_TRUE(program.GetPSConstant("Tint", &tintHandle));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        program.Bind(true, true);
        SetShaderConstantMatrix(matrix, identity);
        SetShaderConstantVector(tintHandle, tint);
        // The left half of the target, in pure green: the tint halves it.
        Vertex quad[4] = {{-1, 1, 0.5f, 0xFF00FF00u},
                          {0, 1, 0.5f, 0xFF00FF00u},
                          {-1, -1, 0.5f, 0xFF00FF00u},
                          {0, -1, 0.5f, 0xFF00FF00u}};
        device->BeginScene();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        program.Unbind(true, true);
        std::vector<uint32_t> pixels;
        IDirect3DSurface9* bb = nullptr;
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, &bb), D3D_OK);
        // GetRenderTargetData copies into a system memory surface of the same size and format,
        // which can then be locked for reading.
        EXPECT_EQ(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        EXPECT_EQ(device->GetRenderTargetData(bb, copy), D3D_OK);
        D3DLOCKED_RECT lr;
        if (copy && SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t p;
                    // Rows are stepped by the pitch, which may be larger than width times 4.
                    std::memcpy(&p, static_cast<uint8_t*>(lr.pBits) + y * uint32_t(lr.Pitch) + x * 4, 4);
                    // The top byte of X8R8G8B8 carries no colour, so it is masked off before
                    // pixels are compared.
                    pixels.push_back(p & 0x00FFFFFFu);
                }
            copy->UnlockRect();
        }
        if (copy)
            copy->Release();
        if (bb)
            bb->Release();
        return pixels;
    };

    std::vector<uint32_t> fromSource, fromCache;
    {
        CShaderProgram program;
        ASSERT_TRUE(program.CreateShader("Render/Solid", "TINTED", "SolidVS", "SolidPS", nullptr, nullptr));
        EXPECT_EQ(GetShaderCacheStats().compiles, 2);
        fromSource = draw(program);
    }
    GetShaderCacheStats() = ShaderCacheStats();
    {
        CShaderProgram program;
        ASSERT_TRUE(program.CreateShader("Render/Solid", "TINTED", "SolidVS", "SolidPS", nullptr, nullptr));
        EXPECT_EQ(GetShaderCacheStats().compiles, 0);
        EXPECT_EQ(GetShaderCacheStats().sourceReads, 0);
        fromCache = draw(program);
    }
    // A failed lock leaves the vector empty. Asserting the size here stops the test before the
    // indexing below.
    ASSERT_EQ(fromSource.size(), size_t(width * height));
    EXPECT_EQ(fromSource, fromCache);
    // Both samples come from row 16. The quad spans x from -1 to 0, which is columns 0 to 15 of
    // 32, so column 4 lies inside it and column 28 shows the cleared black.
    uint32_t left = fromSource[16 * width + 4], right = fromSource[16 * width + 28];
    // Full green 255 times the tint's 0.5 is 127.5, so 128 with a tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(int((left >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(left & 0xFF00FFu, 0u);
    EXPECT_EQ(right, 0u);
}

} // namespace
