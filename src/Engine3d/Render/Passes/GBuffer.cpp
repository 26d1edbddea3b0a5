// The G-buffer effect: targets, program tables, the fill and its passes, the
// masked pass and the debug views.
#include "Engine3d/Render/Passes/GBuffer.h"

#include "Engine3d/Engine/ModelManager.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "Engine3d/Engine/Texture.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/MeshDraw.h"
#include "Engine3d/Render/Passes/SelfIlum.h"
#include "Engine3d/Render/Passes/Vegetation.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderFrame.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Engine3d/Render/TransparentNodes.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

namespace {

// GV holds the live values this file reads, and GVD is a second, separately constructed set. Both
// must stay above the registrations below, which take pointers into them: objects in one source
// file are constructed in the order they are written.
GBufferVars GV;
GBufferVars GVD;
// The macro argument serves as the variable's text name and as the struct member, so renaming a
// GBufferVars member also renames the variable. Vectors are registered with the live value only,
// without a GVD pointer.
#define GB_INT(name, text) cIGvar name##Gvar(#name, &GV.name, &GVD.name, 0, text)
#define GB_FLOAT(name, text) cFGvar name##Gvar(#name, &GV.name, &GVD.name, 0, text)
#define GB_VEC(name, text) cVGvar name##Gvar(#name, GV.name, 0, text)
GB_INT(RT_GBufferDecals, "Render Decals to GBuffer Diffuse (0/1)");
GB_INT(RT_GBufferMask, "Gbuffer mask (Bit1-World Bit2-Models)");
GB_INT(RT_GBufferMasked, "Init GBuffer Masked (0/1)");
GB_INT(RT_GBufferRelief, "Init GBuffer Relief Mapping (0/1)");
GB_INT(RT_GBufferConditional, "GBuffer Conditional Survey&Render (0/1)");
GB_INT(RT_GBufferOverdraw, "GBuffer Overdraw (0/1)");
GB_INT(RT_GBufferDebugDiffuse, "GBuffer Debug Diffuse (0/1/2)");
GB_INT(RT_GBufferDebugSpec, "GBuffer Debug Spec (0/1)");
GB_INT(RT_GBufferDebugNormal, "GBuffer Debug Normal (0/1)");
GB_INT(RT_GBufferDebugColor, "GBuffer Debug Vertex Color (0/1)");
GB_INT(RT_GBufferCull, "GBuffer cull face (0/1/2)");
GB_INT(RT_GBufferAlphaTest, "GBuffer alpha test (Bit1-Depth Bit2-Rest)");
GB_FLOAT(RT_GBufferDisolveScale, "GBuffer Disolve Scale for Noise");
GB_INT(RT_GBufferModelFadeDist, "GBuffer Model Fade by Disolve");
GB_INT(RT_GBufferWet, "GBuffer Wet");
GB_INT(RT_GBufferNoWet, "GBuffer No Wet");
GB_VEC(RT_GBufferWetUV, "GBuffer Wet UV");
GB_VEC(RT_GBufferWetUVC, "GBuffer Wet UV Character");
GB_VEC(RT_GBufferWetUVCS, "GBuffer Wet UV Character Scat");
GB_VEC(RT_GBufferWetParams, "GBuffer Wet Params");
GB_VEC(RT_GBufferWetParamsC, "GBuffer Wet Params Character");
GB_VEC(RT_GBufferWetParamsCS, "GBuffer Wet Params Character Scat");
GB_VEC(RT_GBufferWetParams2, "GBuffer Wet Params2");
GB_VEC(RT_GBufferWetParams2C, "GBuffer Wet Params2 Character");
GB_VEC(RT_GBufferWetParams2CS, "GBuffer Wet Params2 Character Scat");
GB_FLOAT(RT_GBufferDoubleFaceSign, "Sign for DoubleFace multiplier (-1/1)");
GB_VEC(RT_GBufferWrinklesMask, "GBuffer Wrinkles Mask Test");
#undef GB_INT
#undef GB_FLOAT
#undef GB_VEC

const char* const kSource = "GBuffer/GBuffer";

// The colour-write states of targets 1 to 3 (target 0 has its own).
constexpr uint32_t kColourWriteEnable1 = 190;

// Null while no state cache exists. The drawing code below fetches it once per function and checks
// it before use.
CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

// Target 0 takes its mask from its own call, while targets 1 to 3 use states 190, 191 and 192. 0xF
// opens all four channels of a target and 0 closes it, so (true, false) leaves only target 0
// writable, as the self-illumination step needs.
void ColourWrites(bool target0, bool others) {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    c->SetColorWriteMask(target0, target0, target0, target0);
    for (uint32_t i = 0; i < 3; ++i)
        c->SetRenderState(kColourWriteEnable1 + i, others ? 0xFu : 0u);
}

// Only colour target 1's RGB: the decals colour the surface and nothing else.
void DecalColourWrites() {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    c->SetColorWriteMask(false, false, false, false);
    c->SetRenderState(kColourWriteEnable1, 0x7u);
    c->SetRenderState(kColourWriteEnable1 + 1, 0u);
    c->SetRenderState(kColourWriteEnable1 + 2, 0u);
}

// Bit 0 of RT_GBufferMask lets the world through and bit 1 the models: 3 draws both, 2 draws
// models only, 0 neither.
bool WorldBit() {
    return (GV.RT_GBufferMask & 1) != 0;
}
bool ModelBit() {
    return (GV.RT_GBufferMask & 2) != 0;
}

// The pass bits are tested in either case. The gated flag only decides whether RT_GBufferMask also
// has a say. World comes before models.
void DrawWorldAndModels(uint32_t pass, bool gated) {
    if ((!gated || WorldBit()) && TestRenderPassBits(0, pass))
        DrawGBufferWorld();
    if ((!gated || ModelBit()) && TestRenderPassBits(1, pass))
        DrawGBufferModels();
}

void AppendIf(std::string* out, bool on, const char* text) {
    if (on)
        *out += text;
}

// Slots keep their program record as a void pointer, so the caller must name the type that was
// stored: GBufferVertexProgram for m_vertex, GBufferPixelProgram for m_pixel and m_masked.
// Deleting through the right type is what runs the record's destructor.
template <class T> T* RecordOf(void* p) {
    return static_cast<T*>(p);
}

} // namespace

// The two callbacks replace the default world and model draws when they are set. An empty one
// falls back to DrawWorldForPass or DrawVisibleModels. The object is built on the first call.
GBufferSceneDraws& GetGBufferSceneDraws() {
    static GBufferSceneDraws draws;
    return draws;
}

namespace {
bool g_fillingWorld = false;
}

bool GBufferFillingWorld() {
    return g_fillingWorld;
}

void DrawGBufferWorld() {
    // The material cache must not carry the openness switch across.
    RenderPipelineMatCache().valid = false;
    // Raised only while the world is being drawn, so code reached from that draw can tell it from
    // the model draw through GBufferFillingWorld.
    g_fillingWorld = true;
    if (GetGBufferSceneDraws().world)
        GetGBufferSceneDraws().world();
    else
        DrawWorldForPass();
    g_fillingWorld = false;
    RenderPipelineMatCache().valid = false;
}

void DrawGBufferModels() {
    if (GetGBufferSceneDraws().models)
        GetGBufferSceneDraws().models();
    else
        DrawVisibleModels(nullptr);
}

GBufferVars& GetGBufferVars() {
    return GV;
}

// Puts back the struct's built-in defaults and leaves GVD alone. Programs already compiled keep
// the defines they were built with.
void ResetGBufferVars() {
    GV = GBufferVars();
}

namespace RT {

// A key is in range and does not ask for one-bone skinning without the skinning bit itself. Create
// marks exactly the keys that pass, and VertexProgram returns null for the rest.
bool GBufferVertexKeyBuilt(uint32_t key) {
    return key < uint32_t(kGBufferVertexKeys) && !((key & GBVK_SKINNING_ONE) && !(key & GBVK_SKINNING));
}

// Holds the rules for which feature bits may go together. Create uses it to mark slots and
// GBufferNearestPixelKey to find a substitute, so a rule changed here changes both.
bool GBufferPixelKeyBuilt(uint32_t key) {
    if (key >= uint32_t(kGBufferPixelKeys))
        return false;
    if ((key & GBPK_WET_REFLECTION) && !(key & GBPK_WET))
        return false;
    // Translucency builds only on top of double face, and the next test keeps it apart from
    // subsurface.
    if ((key & GBPK_TRANSLUCENCY) && !(key & GBPK_DOUBLEFACE))
        return false;
    if ((key & GBPK_SUBSURFACE) && (key & GBPK_TRANSLUCENCY))
        return false;
    // The debug colour bit stands alone: with any other bit set the key is refused.
    if ((key & GBPK_DEBUGCOLOR) && key != GBPK_DEBUGCOLOR)
        return false;
    // Wrinkles need scattering and exclude the six features listed. Bits that are not listed, such
    // as alpha test, dissolve and wet, may still accompany them.
    if ((key & GBPK_WRINKLES) &&
        (!(key & GBPK_SCATTERING) || (key & (GBPK_PARALLAX | GBPK_ENVMAP | GBPK_DOUBLEFACE | GBPK_TRANSLUCENCY |
                                              GBPK_SUBSURFACE | GBPK_MULTITEXTURE_2))))
        return false;
    return true;
}

// Gives up as little as possible: first translucency, then translucency and wrinkles together. For
// example, scattering, double face, translucency and wrinkles fails at first, still fails without
// translucency because double face excludes wrinkles, and ends as scattering with double face. The
// last result is returned untested.
uint32_t GBufferNearestPixelKey(uint32_t key) {
    if (GBufferPixelKeyBuilt(key))
        return key;
    if (GBufferPixelKeyBuilt(key & ~uint32_t(GBPK_TRANSLUCENCY)))
        return key & ~uint32_t(GBPK_TRANSLUCENCY);
    return key & ~uint32_t(GBPK_TRANSLUCENCY | GBPK_WRINKLES);
}

// The normal-map and relief settings are read when the text is made, so they become part of the
// compiled program. Changing them later does not alter a program that is already built.
std::string GBufferVertexDefines(uint32_t key) {
    std::string d;
    AppendIf(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    AppendIf(&d, GV.RT_GBufferRelief != 0, "RELIEF;");
    static const char* const names[7] = {"DISOLVE;", "SKINNING;", "SKINNING_ONE;", "PARALLAX;",
                                         "ENVMAP;",  "VS_TEXCOORD2;", "WET;"};
    // Bit i of the key selects names[i], so the array must follow the bit order. Key 0x41 has bits
    // 0 and 6 set and adds DISOLVE; and WET;.
    for (int i = 0; i < 7; ++i)
        AppendIf(&d, (key >> i) & 1, names[i]);
    return d;
}

std::string GBufferPixelDefines(uint32_t key) {
    std::string d;
    AppendIf(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    // Each flag is paired with its own text here, so the order of the defines does not depend on
    // the bit values, unlike in the vertex table.
    static const struct {
        uint32_t bit;
        const char* text;
    } order[] = {{GBPK_ALPHATEST, "ALPHATEST;"},
                 {GBPK_PARALLAX, "PARALLAX;"},
                 {GBPK_ENVMAP, "ENVMAP;"},
                 {GBPK_SCATTERING, "SCATTERING;"},
                 {GBPK_DISOLVE, "DISOLVE;"},
                 {GBPK_MULTITEXTURE_2, "MULTITEXTURE_2;"},
                 {GBPK_DOUBLEFACE, "DOUBLEFACE;"},
                 {GBPK_TRANSLUCENCY, "TRANSLUCENCY;"},
                 {GBPK_SUBSURFACE, "SUBSURFACE;"},
                 {GBPK_DEBUGCOLOR, "DEBUGCOLOR;"},
                 {GBPK_WET, "WET;"},
                 {GBPK_WET_REFLECTION, "WET_REFLECTION;"},
                 {GBPK_WRINKLES, "WRINKLES;"}};
    for (const auto& o : order)
        AppendIf(&d, (key & o.bit) != 0, o.text);
    // Added for every key, whether or not the double-face bit is set.
    d += "DOUBLEFACE_SIGN;";
    return d;
}

// Only modes 5 and 6 have a define of their own. The other modes share the fixed-colour text,
// though each still has its own slot and program.
std::string GBufferMaskedDefines(int mode) {
    std::string d;
    AppendIf(&d, GetTextureVars().NormalDXT != 0, "DXTNORMAL;");
    d += mode == 5 ? "MASKED_CHECKER;" : mode == 6 ? "MASKED_MIPMAP;" : "MASKED_FIXEDCOLOR;";
    return d;
}

namespace {
CRenderTarget* g_textTarget = nullptr;
bool g_textTargetRefused = false; // logged once per size asked
} // namespace

// Keeps a single target and reuses it while the size stays the same. Asking for another size
// deletes the old one, so a pointer from an earlier call must not be held across calls. The caller
// does not own the result. Null means a zero size or a failed creation.
CRenderTarget* CGBuffer::TextTarget(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0)
        return nullptr;
    if (g_textTarget && g_textTarget->GetWidth() == width && g_textTarget->GetHeight() == height)
        return g_textTarget;
    ReleaseTextTarget();
    auto* t = new CRenderTarget;
    if (!t->Create(RTF_ARGB_8, width, height, false, nullptr, 0, 0, nullptr, 0)) {
        delete t;
        // The flag stays up until a creation succeeds, so a caller that asks again every frame
        // gets one log line and not one per frame.
        if (!g_textTargetRefused)
            DebugPrintf("ERROR : RTGBuffer: the text target (%u x %u) cannot be created\n", width, height);
        g_textTargetRefused = true;
        return nullptr;
    }
    g_textTargetRefused = false;
    g_textTarget = t;
    return t;
}

void CGBuffer::ReleaseTextTarget() {
    if (!g_textTarget)
        return;
    // The globals must not keep pointing at a deleted target. If either one names it, both are
    // cleared before the delete.
    if (g_pCurrentRenderTarget == g_textTarget || g_pLastRenderTarget == g_textTarget)
        g_pCurrentRenderTarget = g_pLastRenderTarget = nullptr;
    delete g_textTarget;
    g_textTarget = nullptr;
}

CGBuffer::~CGBuffer() {
    ForgetWetTextures();
    ReleaseTargets();
    FreePrograms();
    // Steps down only if this effect is the installed pipeline, so another effect's registration
    // is left as it is.
    if (GetRenderPipeline() == this)
        SetRenderPipeline(nullptr);
}

// Works through the addresses of the members so that each is nulled after its delete. It can
// therefore run again on targets that are already gone, as happens when Create follows Release.
void CGBuffer::ReleaseTargets() {
    CRenderTarget** targets[5] = {&depthTarget, &colourTarget1, &colourTarget2, &colourTarget3, &maskedTarget};
    for (CRenderTarget** t : targets) {
        if (*t && (g_pCurrentRenderTarget == *t || g_pLastRenderTarget == *t))
            g_pCurrentRenderTarget = g_pLastRenderTarget = nullptr;
        delete *t;
        *t = nullptr;
    }
}

void CGBuffer::FreePrograms() {
    CRenderStateCache* c = Cache();
    // The state cache may still hold a program that is about to be deleted. Unbinding it first
    // keeps the cache from comparing against, or using, a dead pointer.
    auto unbind = [&](CShaderProgram* p) {
        if (p && c && (c->GetVertexProgram() == p || c->GetPixelProgram() == p))
            c->SetShaderProgram(nullptr, true, true);
    };
    for (Slot& s : m_vertex) {
        if (auto* r = RecordOf<GBufferVertexProgram>(s.record)) {
            unbind(&r->program);
            delete r;
        }
        // Resetting the slot clears valid as well as tried, so no key yields a program again until
        // Create marks it.
        s = Slot();
    }
    for (Slot& s : m_pixel) {
        if (auto* r = RecordOf<GBufferPixelProgram>(s.record)) {
            unbind(&r->program);
            delete r;
        }
        s = Slot();
    }
    for (Slot& s : m_masked) {
        if (auto* r = RecordOf<GBufferPixelProgram>(s.record)) {
            unbind(&r->program);
            delete r;
        }
        s = Slot();
    }
    for (CShaderProgram*& p : m_fixed) {
        unbind(p);
        delete p;
        p = nullptr;
    }
    // This handle was looked up in the third fixed program, which has just been deleted, so it
    // must go with it. Clearing m_fixedTried then makes the next Create build everything again.
    m_depthPlanesHandle.Clear();
    m_fixedTried = false;
}

// Makes the targets at the frame's size, then prepares the programs unless they survived from an
// earlier Create. Only a target failure returns false. A fixed program that does not build is
// logged and the effect carries on.
bool CGBuffer::Create() {
    const int w = g_pRenderFrame ? g_pRenderFrame->width : 0;
    const int h = g_pRenderFrame ? g_pRenderFrame->height : 0;
    // One row per target, in the order of the loop below. The depth target and the masked target
    // get their own depth buffer. The three colour targets do not, and are instead created with
    // the frame's targets 0 to 2 passed in.
    struct Make {
        CRenderTarget** slot;
        int format;
        bool ownDepth;
        int frameSlot;
    } makes[5] = {{&depthTarget, RTF_R_32F, true, -1},
                  {&colourTarget1, RTF_ARGB_8, false, 0},
                  {&colourTarget2, RTF_ARGB_8, false, 1},
                  {&colourTarget3, RTF_ARGB_8, false, 2},
                  {&maskedTarget, RTF_ARGB_8, true, -1}};
    ReleaseTargets();
    for (int i = 0; i < 5; ++i) {
        // The masked target is last in the table so that the loop can simply stop before it.
        // maskedTarget then stays null, which Fill and the debug views check for.
        if (i == 4 && GV.RT_GBufferMasked == 0)
            break;
        CRenderTarget* split =
            makes[i].frameSlot >= 0 && g_pRenderFrame ? g_pRenderFrame->GetTarget(makes[i].frameSlot) : nullptr;
        CRenderTarget* t = new CRenderTarget;
        if (!t->Create(makes[i].format, uint32_t(w), uint32_t(h), makes[i].ownDepth, nullptr, 0, 0, split, 0)) {
            delete t;
            DebugPrintf("ERROR : RTGBuffer: target %d cannot be created\n", i);
            // The targets made before it go too: a failed Create leaves nothing behind.
            ReleaseTargets();
            return false;
        }
        *makes[i].slot = t;
    }
    // When the device keeps its objects, Release left the programs in place, so only the targets
    // needed remaking. Going on would throw away every program compiled so far.
    if (DeviceKeepsObjects() && m_fixedTried)
        return true;
    FreePrograms();
    // The keys are recorded now; each program is compiled when a material
    // first selects it.
    for (int k = 0; k < kGBufferVertexKeys; ++k) {
        if (!GBufferVertexKeyBuilt(uint32_t(k)))
            continue;
        UpdateMovies(false);
        m_vertex[k].valid = true;
    }
    for (int k = 0; k < kGBufferPixelKeys; ++k) {
        if (!GBufferPixelKeyBuilt(uint32_t(k)))
            continue;
        UpdateMovies(false);
        m_pixel[k].valid = true;
    }
    // Starts at 1 because maskedMode 0 means that no masked program is selected, so slot 0 never
    // becomes valid.
    for (int m = 1; m < kGBufferMaskedModes; ++m) {
        UpdateMovies(false);
        m_masked[m].valid = true;
    }
    // Fill and DrawDebugViews refer to these by index: 0 clears, 1 shows colour, 2 depth, 3
    // normals and 4 alpha. Reordering the rows means changing the numbers used there.
    static const struct {
        const char* vs;
        const char* ps;
        const char* defines;
    } fixed[5] = {{nullptr, "DepthClearPS", nullptr},
                  {"DebugVS", "DebugPS", "DEBUG"},
                  {"DebugVS", "DebugPS_Depth", "DEBUG"},
                  {"DebugVS", "DebugPS_Normal", "DEBUG"},
                  {"DebugVS", "DebugPS_Alpha", "DEBUG"}};
    for (int i = 0; i < 5; ++i) {
        m_fixed[i] = new CShaderProgram;
        if (!m_fixed[i]->CreateShader(kSource, fixed[i].defines, fixed[i].vs, fixed[i].ps, nullptr, nullptr))
            DebugPrintf("ERROR : RTGBuffer: program %s does not build\n", fixed[i].ps);
        // Only the depth view takes the depth planes. The handle has to be fetched before the
        // constant tables are released two lines down.
        if (i == 2)
            m_fixed[i]->GetPSConstant("DepthPlanes", &m_depthPlanesHandle);
        m_fixed[i]->ReleaseConstantTables();
    }
    m_fixedTried = true;
    return true;
}

// The targets always go. The programs stay if the device keeps its objects, which is the case
// Create's early return relies on.
bool CGBuffer::Release() {
    ReleaseTargets();
    if (DeviceKeepsObjects())
        return true;
    FreePrograms();
    return true;
}

// Counts the keys Create marked, not the programs compiled so far. Each bool adds 0 or 1.
int CGBuffer::ValidVertexKeys() const {
    int n = 0;
    for (const Slot& s : m_vertex)
        n += s.valid;
    return n;
}
int CGBuffer::ValidPixelKeys() const {
    int n = 0;
    for (const Slot& s : m_pixel)
        n += s.valid;
    return n;
}
int CGBuffer::ValidMaskedModes() const {
    int n = 0;
    for (const Slot& s : m_masked)
        n += s.valid;
    return n;
}

GBufferVertexProgram* CGBuffer::VertexProgram(uint32_t key) {
    if (key >= uint32_t(kGBufferVertexKeys))
        return nullptr;
    Slot& s = m_vertex[key];
    if (!s.valid)
        return nullptr;
    if (!s.tried) {
        // Set before compiling, so a failed build is not repeated at every draw. The record stays
        // null and later calls return null without logging again.
        s.tried = true;
        auto* r = new GBufferVertexProgram;
        if (!r->program.CreateShader(kSource, GBufferVertexDefines(key).c_str(), "MainVS", nullptr, nullptr,
                                     nullptr) ||
            !r->program.GetVertexShader()) {
            DebugPrintf("ERROR : RTGBuffer: vertex program 0x%X does not build; its parts draw nothing\n", key);
            delete r;
            return nullptr;
        }
        // Constants are looked up by name once, while the tables still exist. Draws then use the
        // stored handles.
        r->program.GetVSConstant("World", &r->world);
        r->program.GetVSConstant("WorldView", &r->worldView);
        r->program.GetVSConstant("WorldViewProj", &r->worldViewProj);
        r->program.GetVSConstant("CameraPos", &r->cameraPos);
        r->program.GetVSConstant("Bones", &r->bones);
        r->program.GetVSConstant("DisolveLevels", &r->disolveLevels);
        r->program.ReleaseConstantTables();
        s.record = r;
    }
    return RecordOf<GBufferVertexProgram>(s.record);
}

namespace {
// Returns a record the caller owns, or null if the build fails or leaves no pixel shader. For
// masked programs only Levels is looked up, and the other handles keep their default state.
GBufferPixelProgram* BuildPixel(const std::string& defines, const char* entry, bool masked) {
    auto* r = new GBufferPixelProgram;
    if (!r->program.CreateShader(kSource, defines.c_str(), nullptr, entry, nullptr, nullptr) ||
        !r->program.GetPixelShader()) {
        delete r;
        return nullptr;
    }
    r->program.GetPSConstant("Levels", &r->levels);
    if (!masked) {
        r->program.GetPSConstant("CameraPosPS", &r->cameraPosPS);
        r->program.GetPSConstant("Levels2", &r->levels2);
        r->program.GetPSConstant("DualMapLevels", &r->dualMapLevels);
        r->program.GetPSConstant("WetUV", &r->wetUV);
        r->program.GetPSConstant("WetParams", &r->wetParams);
        r->program.GetPSConstant("WetParams2", &r->wetParams2);
        r->program.GetPSConstant("DoubleFace_Sign", &r->doubleFaceSign);
    }
    r->program.ReleaseConstantTables();
    return r;
}
} // namespace

GBufferPixelProgram* CGBuffer::PixelProgram(uint32_t key) {
    if (key >= uint32_t(kGBufferPixelKeys))
        return nullptr;
    Slot& s = m_pixel[key];
    if (!s.valid)
        return nullptr;
    if (!s.tried) {
        s.tried = true;
        s.record = BuildPixel(GBufferPixelDefines(key), "MainPS", false);
        if (!s.record)
            DebugPrintf("ERROR : RTGBuffer: pixel program 0x%X does not build; its parts draw nothing\n", key);
    }
    return RecordOf<GBufferPixelProgram>(s.record);
}

GBufferPixelProgram* CGBuffer::MaskedProgram(int mode) {
    if (mode < 1 || mode >= kGBufferMaskedModes)
        return nullptr;
    Slot& s = m_masked[mode];
    if (!s.valid)
        return nullptr;
    if (!s.tried) {
        s.tried = true;
        s.record = BuildPixel(GBufferMaskedDefines(mode), "MaskedPS", true);
        if (!s.record)
            DebugPrintf("ERROR : RTGBuffer: masked program %d does not build\n", mode);
    }
    return RecordOf<GBufferPixelProgram>(s.record);
}

// A program object exists even when its build failed, so this also checks for a shader and returns
// null if there is none. The index is not checked and must be 0 to 4.
CShaderProgram* CGBuffer::Fixed(int index) {
    CShaderProgram* p = m_fixed[index];
    return p && (p->GetPixelShader() || p->GetVertexShader()) ? p : nullptr;
}

// A non-zero maskedMode takes precedence over pixelKey. The result is null when the chosen program
// is not valid or did not build.
CShaderProgram* CGBuffer::GetProgram() {
    GBufferPixelProgram* r = maskedMode != 0 ? MaskedProgram(maskedMode) : PixelProgram(pixelKey);
    return r ? &r->program : nullptr;
}

// Returning true changes shared state: this effect becomes the pipeline and the light pass kind is
// saved and set to 0. Render undoes both, so each successful call must be followed by Render. The
// two early returns come before these changes.
bool CGBuffer::IsActive() {
    if (GetRenderPipelineVars().RT_GBuffer == 0 || GetRenderFrameVars().RT == 0)
        return false;
    if (!LogName())
        return false;
    SetRenderPipeline(this);
    m_savedLightKind = CurrentLightPass().kind;
    CurrentLightPass().kind = 0;
    LoadWetTextures();
    if (RT::CVegetation* vegetation = RT::GetVegetationEffect())
        vegetation->UpdateWind(RenderClock().scaledElapsed);
    ComputeDepthPlanes(depthPlanes);
    return true;
}

// The last two values turn a stored depth back into a distance. With the usual Direct3D
// projection, depth = planes[2] - planes[3] / z. For near 10 and far 1010 they are 1.01 and 10.1,
// giving 0 at z = 10 and 1 at z = 1010. Equal planes give 1 for both and avoid a division by zero.
void ComputeDepthPlanes(float planes[4]) {
    float nearPlane = 1, farPlane = 1000;
    GetNearFar(&nearPlane, &farPlane);
    const float range = farPlane - nearPlane;
    planes[0] = nearPlane;
    planes[1] = farPlane;
    planes[2] = range != 0 ? farPlane / range : 1;
    planes[3] = range != 0 ? nearPlane * farPlane / range : 1;
}

// Draws nothing: it closes what IsActive opened, after the scene has been drawn. Depth testing is
// switched on again here because Fill ends with it off.
bool CGBuffer::Render() {
    if (m_materialsThisFrame > 0 && !m_firstFillLogged) {
        m_firstFillLogged = true;
        DebugPrintf("RTGBuffer: first scene filled (%d materials, vertex key 0x%X, pixel key 0x%X)\n",
                    m_materialsThisFrame, vertexKey, pixelKey);
    }
    m_materialsThisFrame = 0;
    // The wet pictures are the level's: it may end before the next IsActive.
    ForgetWetTextures();
    CurrentLightPass().kind = m_savedLightKind;
    SetCurrentRenderPass(0);
    if (CRenderStateCache* c = Cache()) {
        c->SetZEnable(true);
        c->UnbindTextures();
        c->SetShaderProgram(nullptr, true, true);
    }
    SetRenderPipeline(nullptr);
    return true;
}

void CGBuffer::DrawPassStep(uint32_t pass, int effectSlot) {
    SetCurrentRenderPass(pass);
    CRenderEffect* e = g_pRenderFrame ? g_pRenderFrame->GetEffect(effectSlot) : nullptr;
    // IsActive is tested last because it has side effects, such as installing the effect's
    // pipeline. It must not run unless the draw and the matching Render follow. The pass set above
    // stays set even on this return, so DrawGeometry sets its own afterwards.
    if (!e || !(TestRenderPassBits(0, pass) || TestRenderPassBits(1, pass)) || !e->IsActive())
        return;
    DrawWorldAndModels(pass, true);
    // Queued draws have to go out while the effect's pipeline and states are still in place,
    // before its Render takes them down.
    FlushQueuedDraws();
    e->Render();
    // The effect installed its own pipeline for its pass; the fill goes on with ours.
    SetRenderPipeline(this);
}

void CGBuffer::Fill() {
    CRenderStateCache* c = Cache();
    if (!c || !depthTarget)
        return;
    RenderCoreVars& rv = GetRenderCoreVars();
    // 1
    if (rv.R_Anisotropy > 0) {
        // Raised for the fill only. Step 13 sets a value of 2 back to 1 and updates the filters
        // again.
        rv.R_TexFilter = 2;
        UpdateTextureFilters();
    }
    // 2
    depthTarget->Activate(true, colourTarget1, colourTarget2, colourTarget3);
    // 3
    c->SetZEnable(false);
    // The full-screen clear draw in step 5 must reach every pixel, so depth, stencil, alpha test
    // and blending are all kept from rejecting or mixing it.
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    ColourWrites(true, true);
    c->SetStencilEnable(false);
    c->SetStencilFunc(D3DCMP_ALWAYS, 0, 0xFFFFFFFFu);
    c->SetStencilWriteMask(0xFFFFFFFFu);
    c->SetStencilOps(1, 1, 1);
    // 4
    c->Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
    // 5
    if (CShaderProgram* clear = Fixed(0)) {
        // The clear above covers depth and stencil only. Setting the starting contents of the
        // colour targets falls to this full-screen draw.
        c->SetShaderProgram(clear, false, true);
        if (g_pRenderFrame)
            g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, true);
        c->SetShaderProgram(nullptr, true, true);
    }
    // The programs bound last are no longer the cached material's.
    RenderPipelineMatCache().valid = false;
    // 6
    c->SetZEnable(true);
    c->SetZWriteEnable(true);
    c->SetZFunc(D3DCMP_LESSEQUAL);
    c->SetStencilEnable(true);
    c->SetStencilOps(1, 1, 2);
    c->SetStencilWriteMask(0xFF);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    // 7
    const EngineAppVars& av = GetEngineAppVars();
    if (av.RP_SelfIlum > 0) {
        // Self-illumination writes to target 0 alone, so the other three targets are closed until
        // the end of this block.
        ColourWrites(true, false);
        c->SetStencilFunc(D3DCMP_ALWAYS, 1, 0xFFFFFFFFu);
        SetCurrentRenderPass(RENDERPASS_SELFILUM);
        CSelfIlum* self = g_pRenderFrame ? static_cast<CSelfIlum*>(g_pRenderFrame->GetEffect(24)) : nullptr;
        if (self && (TestRenderPassBits(0, RENDERPASS_SELFILUM) || TestRenderPassBits(1, RENDERPASS_SELFILUM)) &&
            self->IsActive()) {
            // Raised only between the effect's IsActive and the end of its Render, so other uses
            // of the same effect see 0.
            self->ambient = 1;
            DrawWorldAndModels(RENDERPASS_SELFILUM, true);
            FlushQueuedDraws();
            ResetDrawState();
            self->Render();
            self->ambient = 0;
            SetRenderPipeline(this);
        }
        // Stands outside the inner test, because the pass and the colour writes were changed even
        // when the effect turned out to be inactive.
        SetCurrentRenderPass(0);
        ColourWrites(true, true);
    }
    // 8
    if (av.R_Wireframe)
        c->SetWireframe(true);
    // Wireframe surrounds this call alone. The clear quad, self-illumination and decals are not
    // affected by it.
    DrawGeometry();
    if (av.R_Wireframe)
        c->SetWireframe(false);
    // 9
    CRenderEffect* decals = g_pRenderFrame ? g_pRenderFrame->GetEffect(34) : nullptr;
    if (GV.RT_GBufferDecals != 0 && decals) {
        SetCurrentRenderPass(RENDERPASS_DECAL);
        ModelFxSubPass() = 1;
        if ((TestRenderPassBits(0, RENDERPASS_DECAL) || TestRenderPassBits(1, RENDERPASS_DECAL)) &&
            decals->IsActive()) {
            c->SetCullMode(3);
            DecalColourWrites();
            SetCurrentRenderPass(RENDERPASS_DECAL);
            SetTransparentQueue(1);
            // Not gated, so decals are still drawn for a world or model kind that RT_GBufferMask
            // turns off, as long as the pass bits allow it.
            DrawWorldAndModels(RENDERPASS_DECAL, false);
            FlushQueuedDraws();
            // The queue changes from 1 to 2 before the nodes gathered under 1 are flushed. A
            // second flush then sends out the draws those nodes queued.
            SetTransparentQueue(2);
            FlushTransparentNodes(1);
            FlushQueuedDraws();
            decals->Render();
            SetRenderPipeline(this);
            // Undoes DecalColourWrites, which had closed everything except the RGB of target 1.
            ColourWrites(true, true);
        }
    }
    // 10: the colour targets leave the device too; whatever binds target 0
    // next must not draw into them (or clear them) by accident.
    depthTarget->Resolve(false, false, 0, colourTarget1, colourTarget2, colourTarget3);
    for (int i = 1; i < 4; ++i)
        SetDeviceRenderTarget(i, nullptr);
    // 11
    if (GV.RT_GBufferMasked != 0 && maskedTarget) {
        maskedPass = 1;
        maskedTarget->Activate();
        c->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        c->SetZEnable(true);
        c->SetZWriteEnable(false);
        c->SetZFunc(D3DCMP_EQUAL);
        c->SetStencilEnable(false);
        c->SetStencilOps(1, 1, 1);
        DrawGeometry();
        maskedTarget->Resolve();
        maskedPass = 0;
    }
    // 12
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetStencilEnable(false);
    c->SetStencilOps(1, 1, 1);
    // 13
    if (rv.R_TexFilter == 2) {
        rv.R_TexFilter = 1;
        UpdateTextureFilters();
    }
    // 14
    SetTransparentQueue(2);
}

// Draws the world, then terrain, vegetation and models, flushing after each so that no queued draw
// runs under the next step's states. Depth states are left to the caller, while colour writes and
// the stencil function are set here.
void CGBuffer::DrawGeometry() {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    // 1
    ColourWrites(true, true);
    c->SetStencilFunc(D3DCMP_ALWAYS, 2, 0xFFFFFFFFu);
    // 2
    SetTransparentQueue(1);
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    if (WorldBit())
        DrawGBufferWorld();
    FlushQueuedDraws();
    // 3, 4
    SetTransparentQueue(2);
    DrawPassStep(RENDERPASS_TERRAIN, 26);
    DrawPassStep(RENDERPASS_VEGETATION, 27);
    // 5
    SetCurrentRenderPass(RENDERPASS_STANDARD);
    // Colour writes and stencil function are set afresh, whatever the terrain and vegetation
    // effects left behind. Models use 4 where the world used 2.
    ColourWrites(true, true);
    c->SetStencilFunc(D3DCMP_ALWAYS, 4, 0xFFFFFFFFu);
    if (ModelBit())
        DrawGBufferModels();
    FlushQueuedDraws();
    SetCurrentRenderPass(0);
}

// Overrides RT_GBufferMasked with 7 for one run of the geometry and then restores it. It binds no
// target and sets no depth state, so the caller must have done both.
void CGBuffer::DrawMaskedPass() {
    const int saved = GV.RT_GBufferMasked;
    GV.RT_GBufferMasked = 7;
    maskedPass = 1;
    DrawGeometry();
    maskedPass = 0;
    GV.RT_GBufferMasked = saved;
}

// RT_GBufferDebug picks the view: 0 draws none, 1 to 8 fill the screen with one, and a negative
// value draws them all as tiles. A value of 4 shows views[3], the colour of colourTarget1. Above 8
// nothing matches.
void CGBuffer::DrawDebugViews() {
    const int debug = GetRenderPipelineVars().RT_GBufferDebug;
    CRenderStateCache* c = Cache();
    if (debug == 0 || !c)
        return;
    // 1
    c->SetDecalBias(false);
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->SetStencilEnable(false);
    if (CShaderProgram* p = Fixed(1))
        c->SetShaderProgram(p, true, true);
    // 2
    struct View {
        CRenderTarget* target;
        int program;
    } views[8] = {{depthTarget, 2},   {colourTarget2, 3}, {colourTarget2, 4}, {colourTarget1, 1},
                  {colourTarget1, 4}, {colourTarget3, 1}, {colourTarget3, 4}, {maskedTarget, 1}};
    for (int i = 0; i < 8; ++i) {
        if (debug >= 1 && i != debug - 1)
            continue;
        CRenderTarget* t = views[i].target;
        CShaderProgram* p = Fixed(views[i].program);
        // A missing target or a program that did not build skips its view. The masked view is
        // skipped this way when RT_GBufferMasked was 0 at Create.
        if (!t || !p)
            continue;
        c->SetShaderProgram(p, true, true);
        // The handle belongs to program 2, so the planes are set only after that program has been
        // bound.
        if (views[i].program == 2)
            SetShaderConstantVector(m_depthPlanesHandle, depthPlanes);
        c->SetTexture(0, t->GetTexture());
        c->SetSamplerAddressUV(0, 2, 2);
        const uint32_t filter = t->GetFormat() == RTF_ARGB_8 ? 2 : 1;
        c->SetSamplerFilter(0, filter, 0, 1);
        // 3
        if (debug >= 1) {
            if (g_pRenderFrame)
                g_pRenderFrame->DrawScreenQuadUV(0, 0, 1, 1, false);
        } else {
            // The debug vertex stage turns y over as the copy stage does: the
            // tiles are given upside down so they run down the left edge.
            const float top = 1 - 0.25f * float(i), bottom = 0.75f - 0.25f * float(i);
            // Each tile is a quarter unit high, so eight fill the two units of clip-space height.
            // Tile 1 has top 0.75 and bottom 0.5, is given as -0.75 and -0.5, and is turned over
            // by the vertex stage.
            Vertex2D v[4] = {{-1, -top, 0.5f, 0xFFFFFFFFu, 0, 0},
                             {-0.75f, -top, 0.5f, 0xFFFFFFFFu, 1, 0},
                             {-1, -bottom, 0.5f, 0xFFFFFFFFu, 0, 1},
                             {-0.75f, -bottom, 0.5f, 0xFFFFFFFFu, 1, 1}};
            DrawVertexPrimitives(3, v, 2);
        }
    }
    // 4
    c->SetTexture(0, nullptr);
    c->SetShaderProgram(nullptr, true, true);
    c->SetZEnable(true);
}

// Null when there is no frame. The cast is not checked at run time, so effect slot 25 must hold
// the G-buffer effect.
CGBuffer* GetGBuffer() {
    return g_pRenderFrame ? static_cast<CGBuffer*>(g_pRenderFrame->GetEffect(25)) : nullptr;
}

} // namespace RT
