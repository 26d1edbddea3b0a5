// The render frame: targets, copy programs, ramp material, the effect slot
// table, screen quads, copies and the end-of-frame copy to the back buffer.
//
// Init builds in a fixed order and stops at the first failed target or
// effect, leaving what was built; the slots after it stay empty and are
// skipped by every frame. In the 8-bit HDR mode slots 6 and 7 alias 8 and 9,
// so the clean-up only clears them.
#include "Engine3d/Render/RenderFrame.h"

#include "Engine3d/Render/Material.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderServices.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/RenderTarget.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Builds a frame's targets, effects and copy programs from the console settings, draws one target
// into another or into the back buffer, and computes blur kernels and sample offsets for shaders.
// One slot numbering covers targets (0 to 11 and 23), programs (12 to 15) and effects (from
// kFirstEffectSlot). Effects are registered first; RenderFrame_Init then builds into the frame
// g_pRenderFrame points to, the passes and copies run, and RenderFrame_CleanUp has to come before
// the next Init or the frame's destruction. The copies work through the shared state cache and
// leave their render states set.
CRenderFrame* g_pRenderFrame = nullptr;

namespace {

// Has to stay above the variables below, which take addresses inside it: within one source file,
// globals are initialised from top to bottom.
RenderFrameVars& FV = GetRenderFrameVars();
cIGvar RTGvar("RT", &FV.RT, 0, "Render Target Frame (0/1)");
cIGvar RT_HDRGvar("RT_HDR", &FV.RT_HDR, 0, "HDR render (0 / 1-16Fp / 2-8Fixed)");
cIGvar RT_HDRGenGvar("RT_HDRGen", &FV.RT_HDRGen, 0, "HDR Gen Render Targets");
cIGvar RT_MultisamplingGvar("RT_Multisampling", &FV.RT_Multisampling, 0, "Multisampling (0/1)");
cFGvar RT_CopySharpenGvar("RT_CopySharpen", &FV.RT_CopySharpen, 0, "Copy Sharpen Value (0/1)");
cFGvar RT_CopyRampGvar("RT_CopyRamp", &FV.RT_CopyRamp, GV_PRG_CFG | GV_COMMAND, "Copy Ramp Value (-1/1)");

// Indexed by slot number directly, so the entries below kFirstEffectSlot stay empty.
RenderEffectEntry g_entries[kRenderFrameSlots];

// The log line said before each effect's creation.
const char* EffectLogName(int slot) {
    switch (slot) {
    case 24:
        return "RTSelfIlum";
    case 25:
        return "RTGBuffer";
    case 26:
        return "RTTerrain";
    case 27:
        return "RTVegetation";
    case 28:
        return "RTSelfShadow";
    case 29:
        return "RTDeferredLighting";
    case 30:
        return "RTVolumetricLighting";
    case 31:
        return "RTShadowMap";
    case 32:
        return "RTShadowVolume";
    case 33:
        return "RTReflection";
    case 34:
        return "RTModelFXRender";
    case 35:
        return "RTAmbientOcclusion";
    case 36:
        return "RTAntialias";
    case 37:
        return "RTSceneBlur";
    case 38:
        return "RTFog";
    default:
        return nullptr;
    }
}

// Can be null before the cache exists or after it is gone, so callers test the result before using
// it.
CRenderStateCache* Cache() {
    return g_pRenderStateCache;
}

} // namespace

// A function-local static is built on the first call, so the settings exist even when another
// file's global initialiser asks for them before this file's globals are ready.
RenderFrameVars& GetRenderFrameVars() {
    static RenderFrameVars vars;
    return vars;
}

// Stores a copy of the entry. A later call for the same slot replaces it, and a slot outside the
// effect range is ignored. Registration has to be done before RenderFrame_Init, because MakeEffect
// reads the table there and treats an entry without a create function as nothing to build.
void RegisterRenderEffect(int slot, const RenderEffectEntry& entry) {
    if (slot >= kFirstEffectSlot && slot < kRenderFrameSlots)
        g_entries[slot] = entry;
}

// An out-of-range slot yields a shared default entry, so the returned reference is valid for any
// number.
const RenderEffectEntry& GetRenderEffectEntry(int slot) {
    static RenderEffectEntry none;
    return slot >= 0 && slot < kRenderFrameSlots ? g_entries[slot] : none;
}

RenderFrameHooks& GetRenderFrameHooks() {
    static RenderFrameHooks hooks;
    return hooks;
}

// Read by both RenderFrame_Init and RenderFrame_CleanUp. While it is true, the clean-up leaves the
// copy programs and the REUSE_KEPT effect objects in place, and the next Init picks them up again
// instead of building new ones.
bool& DeviceKeepsObjects() {
    static bool keeps = false;
    return keeps;
}

// Decides the fate of an effect object in two places. The clean-up spares an object only for
// REUSE_KEPT, and only while DeviceKeepsObjects is true. MakeEffect discards an existing object
// only for REUSE_ALWAYS_NEW; with any other value it calls Create again on the object it finds.
EffectReuse GetEffectReuse(int slot) {
    switch (slot) {
    case 24:
    case 25:
    case 29:
    case 31:
    case 34:
    case 39:
    case 46:
    case 62:
        return REUSE_KEPT;
    case 26:
    case 27:
    case 28:
    case 30:
    case 32:
    case 33:
    case 35:
    case 36:
    case 37:
    case 38:
    case 40:
    case 41:
    case 42:
    case 43:
    case 45:
        return REUSE_IF_PRESENT;
    case 47:
    case 48:
    case 49:
    case 51:
    case 54:
    case 59:
    case 63:
    case 64:
    case 65:
    case 66:
        return REUSE_ALWAYS_NEW;
    default:
        return REUSE_NONE;
    }
}

// The newest frame becomes the one RenderFrame_Init and RenderFrame_CleanUp act on, as they take
// no frame argument.
CRenderFrame::CRenderFrame() {
    g_pRenderFrame = this;
}

// Unbinds a program the cache still holds before it goes; a released one
// gives its device objects back first.
static void DropProgram(CShaderProgram*& p, bool release) {
    // The cache compares and keeps plain pointers, so deleting a program that is still bound would
    // leave it with a dangling one. A match in either stage clears both.
    if (p && Cache() && (Cache()->GetVertexProgram() == p || Cache()->GetPixelProgram() == p))
        Cache()->SetShaderProgram(nullptr, true, true);
    if (p && release)
        p->Release();
    delete p;
    p = nullptr;
}

// Frees the constants and the programs, which can outlive a clean-up when the device keeps its
// objects. Effects, targets and the ramp material are not freed here: RenderFrame_CleanUp has to
// do that while g_pRenderFrame still points to this frame.
CRenderFrame::~CRenderFrame() {
    delete m_vsSharpen;
    delete m_psSharpen;
    delete m_psRamp;
    delete m_vsSharpenIdentity;
    delete m_psSharpenIdentity;
    DropProgram(m_identitySharpen, false);
    for (CShaderProgram*& p : m_programs)
        DropProgram(p, false);
    // A frame constructed later may already have taken over the global pointer, and it must stay
    // registered.
    if (g_pRenderFrame == this)
        g_pRenderFrame = nullptr;
}

// Slots 12 to 22 hold no target, so they give null, as does a target slot that has not been built.
// The frame keeps ownership of what it returns.
CRenderTarget* CRenderFrame::GetTarget(int slot) const {
    if (slot >= 0 && slot <= 11)
        return m_targets[slot];
    return slot == 23 ? m_targets[23] : nullptr;
}

RT::CRenderEffect* CRenderFrame::GetEffect(int slot) const {
    return slot >= kFirstEffectSlot && slot < kRenderFrameSlots ? m_effects[slot] : nullptr;
}

// Moves the slot number down to the program array: slot 14 gives m_programs[2], the CopyDesaturate
// program.
CShaderProgram* CRenderFrame::GetProgram(int slot) const {
    return slot >= 12 && slot <= 15 ? m_programs[slot - 12] : nullptr;
}

// Returns whether the effect ran, not whether it succeeded: the result of Render is dropped. An
// empty slot and an inactive effect both count as not run.
bool CRenderFrame::RenderSlot(int slot) {
    RT::CRenderEffect* e = GetEffect(slot);
    if (!e || !e->IsActive())
        return false;
    e->Render();
    return true;
}

// Writes the slot in both outcomes: the new target on success, null on failure. The previous
// pointer is overwritten without being deleted, so the slot has to be empty or cleaned up
// beforehand.
bool CRenderFrame::MakeTarget(CRenderTarget** slot, int format, int w, int h, bool mainDepth, CRenderTarget* depth,
                              int sampleKind, CRenderTarget* split) {
    CRenderTarget* t = new CRenderTarget;
    if (!t->Create(format, uint32_t(w), uint32_t(h), mainDepth, depth, 0, sampleKind, split, 0)) {
        delete t;
        *slot = nullptr;
        return false;
    }
    *slot = t;
    return true;
}

// False means that creation was tried and failed, which makes RenderFrame_Init stop. An effect
// that is not registered, or whose enabled function says no, counts as success.
bool CRenderFrame::MakeEffect(int slot) {
    const RenderEffectEntry& entry = g_entries[slot];
    if (!entry.create)
        return true; // the effect's class is not built: the slot stays empty
    if (entry.enabled && !entry.enabled())
        return true;
    if (const char* name = EffectLogName(slot))
        DebugPrintf("%s\n", name);
    EffectReuse reuse = GetEffectReuse(slot);
    // A reference to the slot itself, so the deletes and assignments below change the frame's
    // table directly.
    RT::CRenderEffect*& e = m_effects[slot];
    if (e && reuse == REUSE_ALWAYS_NEW) {
        delete e;
        e = nullptr;
    }
    // An object that survived the last clean-up was released but not deleted, so it skips
    // construction and only goes through Create again.
    if (!e)
        e = entry.create();
    if (!e || !e->Create()) {
        delete e;
        e = nullptr;
        return false;
    }
    return true;
}

// Returns true without building anything when the RT setting is 0, and false when there is no
// frame or when a target or effect fails. After a failure the parts already built still belong to
// the frame, and RenderFrame_CleanUp frees them.
bool RenderFrame_Init() {
    CRenderFrame* f = g_pRenderFrame;
    if (!f)
        return false;
    if (FV.RT == 0)
        return true;
    DebugPrintf("RenderFrame_Init\n");
    // Gives the front end's movie a step during the long build, here and before each generic
    // target below. Its result is ignored, and with no hook installed nothing happens.
    RenderMovieStep(false);
    D3DVIEWPORT9 vp;
    if (Cache())
        Cache()->GetViewport(&vp);
    f->width = int(vp.Width);
    f->height = int(vp.Height);
    const int w = f->width, h = f->height;
    if (FV.RT_Multisampling != 0) {
        DebugPrintf("CreateDepthRT\n");
        if (!f->MakeTarget(&f->depthTarget, RTF_D24S8, w, h, false, nullptr, 0, nullptr))
            return false;
        DebugPrintf("RTMultisampling\n");
        // The multisampled depth target comes before the colour target, which is created with it
        // as its depth surface and with the same sample setting.
        if (!f->MakeTarget(&f->msDepthTarget, RTF_D24S8, w, h, false, nullptr, FV.RT_Multisampling, nullptr))
            return false;
        if (!f->MakeTarget(&f->msColourTarget, RTF_ARGB_8, w, h, false, f->msDepthTarget, FV.RT_Multisampling, nullptr))
            return false;
    }
    // The generic targets exist only in the 8-bit HDR mode and fill slots 0 to 5. A setting of 9
    // is cut to 6, since slot 6 has another use; zero or a negative number builds none.
    int generic = FV.RT_HDR == 2 ? FV.RT_HDRGen : 0;
    if (generic > 6)
        generic = 6;
    for (int i = 0; i < generic; ++i) {
        RenderMovieStep(false);
        if (!f->MakeTarget(&f->m_targets[i], RTF_ARGB_8, w, h, false, nullptr, 0, nullptr))
            return false;
    }
    for (int slot = 24; slot <= 30; ++slot)
        if (!f->MakeEffect(slot))
            return false;
    if (!f->MakeEffect(31))
        return false;
    for (int slot = 32; slot <= 36; ++slot)
        if (!f->MakeEffect(slot))
            return false;
    // The frame kept for the menu and the cross fade (11) and the book
    // scene's reduced picture (23).
    const auto keptPictures = [f, w, h] {
        if (!f->MakeTarget(&f->m_targets[11], RTF_ARGB_8, w, h, false, nullptr, 0, nullptr))
            return false;
        // The hook is optional. It receives the target as soon as it exists, so a saved picture
        // can be put back before anything reads slot 11.
        if (GetRenderFrameHooks().restoreSavedFramePicture)
            GetRenderFrameHooks().restoreSavedFramePicture(f->m_targets[11]);
        // Scales the size in whole numbers, multiplying first to lose no precision, and goes up to
        // the next multiple of 4. For 1024x768 the width gives 376 and the height 576; both are
        // already multiples of 4 and still move up, to 380 and 580. A width of 800 gives 293 and
        // ends at 296.
        const int rw = ((w * 235 / 640) + 4) & ~3, rh = ((h * 360 / 480) + 4) & ~3;
        return f->MakeTarget(&f->m_targets[23], RTF_ARGB_8, rw, rh, false, nullptr, 0, nullptr);
    };
    if (FV.RT_HDR != 0) {
        DebugPrintf("RTHDR\n");
        if (FV.RT_HDR == 2)
            f->hdrFixed = true;
        int format = f->hdrFixed ? RTF_ARGB_8 : RTF_ARGB_16F;
        const int shares[3] = {4, 1, 5};
        for (int k = 0; k < 3; ++k) {
            // In the 8-bit mode targets 8, 9 and 10 are created with generic targets 4, 1 and 5 as
            // their split partners. A partner beyond the RT_HDRGen count is null: with a count of
            // 3, only target 9 gets one.
            CRenderTarget* split = f->hdrFixed ? f->m_targets[shares[k]] : nullptr;
            if (!f->MakeTarget(&f->m_targets[8 + k], format, w, h, true, nullptr, 0, split))
                return false;
        }
        if (f->hdrFixed) {
            f->m_targets[6] = f->m_targets[8];
            f->m_targets[7] = f->m_targets[9];
        } else {
            for (int k = 6; k <= 7; ++k)
                if (!f->MakeTarget(&f->m_targets[k], RTF_ARGB_8, w, h, true, nullptr, 0, nullptr))
                    return false;
        }
        if (!keptPictures())
            return false;
        // These effects are built only with the HDR chain, after its targets. Slot 44 is left out
        // and stays empty.
        for (int slot = 37; slot <= 47; ++slot)
            if (slot != 44 && !f->MakeEffect(slot))
                return false;
    } else {
        // Without the HDR chain the frame still keeps, at 8 bits, the
        // pictures its own steps read back: the scene and the menu's 2D
        // layer (8), that layer's copy for a book drawn into 8 itself (7),
        // the book pages' picture (10), the frame kept for the menu and the
        // cross fade (11) and the book scene's picture (23).
        // Drawn straight into the back buffer, the menu's pages and its
        // background had nothing to show. The chain's effects go, and with
        // target 9 the passes that go from 8 to it: the menu's god rays,
        // which no tone map would bring back into range, washed the open
        // book out white.
        DebugPrintf("RT: 8-bit targets without the HDR chain\n");
        for (int k : {7, 8, 10})
            if (!f->MakeTarget(&f->m_targets[k], RTF_ARGB_8, w, h, true, nullptr, 0, nullptr))
                return false;
        if (!keptPictures())
            return false;
    }
    // Built with or without the HDR chain. The list follows the order of creation and names just
    // the slots to fill; the gaps in the numbers are left empty.
    for (int slot : {48, 49, 51, 54, 59, 62, 63, 64, 65, 66})
        if (!f->MakeEffect(slot))
            return false;
    // Skipped when the device keeps its objects and an earlier Init already made the programs.
    // Program 0 stands for the whole set, because programs and constants are always made together
    // in this block.
    if (!DeviceKeepsObjects() || !f->m_programs[0]) {
        const char* ps[4] = {"Copy", "CopyColor", "CopyDesaturate", "CopySharpenPS"};
        for (int i = 0; i < 4; ++i) {
            delete f->m_programs[i];
            f->m_programs[i] = new CShaderProgram;
            f->m_programs[i]->CreateShader("RenderTarget/RenderFrame", nullptr,
                                           i < 3 ? "DrawFullScreenQuad" : "CopySharpenVS", ps[i], nullptr, nullptr);
        }
        delete f->m_vsSharpen;
        delete f->m_psSharpen;
        delete f->m_psRamp;
        f->m_vsSharpen = new CShaderConstant;
        f->m_psSharpen = new CShaderConstant;
        f->m_psRamp = new CShaderConstant;
        // A constant handle belongs to the program it was looked up in, so the handles are renewed
        // whenever the programs are. The ramp values are looked up only in the ordinary sharpen
        // program.
        f->m_programs[3]->GetVSConstant("CopySharpenValues", f->m_vsSharpen);
        f->m_programs[3]->GetPSConstant("CopySharpenValues", f->m_psSharpen);
        f->m_programs[3]->GetPSConstant("CopyRampValues", f->m_psRamp);
        delete f->m_identitySharpen;
        delete f->m_vsSharpenIdentity;
        delete f->m_psSharpenIdentity;
        // The same shaders built with IDENTITY_RAMP defined, which FinalCopy picks when the ramp
        // would change nothing. It has its own pair of sharpen handles.
        f->m_identitySharpen = new CShaderProgram;
        f->m_identitySharpen->CreateShader("RenderTarget/RenderFrame", "IDENTITY_RAMP", "CopySharpenVS",
                                           "CopySharpenPS", nullptr, nullptr);
        f->m_vsSharpenIdentity = new CShaderConstant;
        f->m_psSharpenIdentity = new CShaderConstant;
        f->m_identitySharpen->GetVSConstant("CopySharpenValues", f->m_vsSharpenIdentity);
        f->m_identitySharpen->GetPSConstant("CopySharpenValues", f->m_psSharpenIdentity);
    }
    // The cached answer is tied to a texture address, and a newly loaded ramp could land on the
    // address of the old one.
    f->m_rampChecked = nullptr;
    CMaterial templ;
    templ.SetName("CopySharpenRamp");
    templ.SetTexture(MAT_SLOT_DIFFUSE, "bmp/gammaramp.bmp");
    templ.flags |= 0x200008;
    f->m_ramp = CreateMaterial(&templ, true);
    DebugPrintf("End RenderFrame_Init\n");
    return true;
}

// Succeeds at once when there is no frame. Otherwise it unbinds targets first, then frees
// programs, ramp, effects and finally targets. It returns false if an effect refuses to release,
// which leaves the later effects and every target in place.
bool RenderFrame_CleanUp() {
    CRenderFrame* f = g_pRenderFrame;
    if (!f)
        return true;
    DebugPrintf("RenderFrame_CleanUp\n");
    // A reset can come between two passes, with the scene target still bound:
    // the device's binding would keep that target alive and the reset be refused.
    if (CRenderStateCache* c = Cache()) {
        // Clears the extra render targets 1 to 3; the call after it puts the back buffer in place
        // again.
        if (IDirect3DDevice9* device = c->GetDevice())
            for (uint32_t i = 1; i < 4; ++i)
                device->SetRenderTarget(i, nullptr);
        c->RestoreBackBuffer();
    }
    g_pCurrentRenderTarget = nullptr;
    bool keeps = DeviceKeepsObjects();
    if (!keeps) {
        for (CShaderProgram*& p : f->m_programs)
            DropProgram(p, true);
        DropProgram(f->m_identitySharpen, true);
    }
    f->m_rampChecked = nullptr;
    if (f->m_ramp) {
        // The ramp came from CreateMaterial, so it is given back through the material list rather
        // than deleted directly.
        GetGlobalMaterialList().Delete(f->m_ramp);
        f->m_ramp = nullptr;
    }
    for (int slot = kFirstEffectSlot; slot < kRenderFrameSlots; ++slot) {
        RT::CRenderEffect*& e = f->m_effects[slot];
        if (!e)
            continue;
        if (!e->Release())
            return false;
        // Every effect is released, even one that is kept, so no kept object goes into the next
        // Init without a fresh Create. The rest are deleted and their slots emptied.
        if (!(keeps && GetEffectReuse(slot) == REUSE_KEPT)) {
            delete e;
            e = nullptr;
        }
    }
    auto drop = [](CRenderTarget*& t) {
        delete t;
        t = nullptr;
    };
    drop(f->m_targets[11]);
    drop(f->m_targets[23]);
    // Has to run before slots 8 to 10 are dropped, and must not delete: in this mode the two
    // pointers name the same objects as 8 and 9, which would then be freed twice.
    if (f->hdrFixed) {
        f->m_targets[6] = nullptr;
        f->m_targets[7] = nullptr;
    } else {
        drop(f->m_targets[6]);
        drop(f->m_targets[7]);
    }
    for (int i = 8; i <= 10; ++i)
        drop(f->m_targets[i]);
    for (int i = 0; i <= 5; ++i)
        drop(f->m_targets[i]);
    drop(f->msDepthTarget);
    drop(f->msColourTarget);
    drop(f->depthTarget);
    return true;
}

// Takes corners from 0 to 1 across the target, with y running downwards, and maps them to the
// range -1 to 1. The pixel shader, the texture and the render states are whatever is bound; only
// the copy vertex shader can be set here. A target of zero size draws nothing.
void CRenderFrame::DrawScreenQuad(float x0, float y0, float x1, float y1, float uMin, float vMin, float uMax,
                                  float vMax, bool bindCopyVertexShader, uint32_t colour) {
    // The current target's size decides the half-pixel shift, not the frame's: a quad drawn into a
    // smaller target needs a larger shift. The frame's size stands in when no target is current.
    float w = float(g_pCurrentRenderTarget ? g_pCurrentRenderTarget->GetWidth() : uint32_t(width));
    float h = float(g_pCurrentRenderTarget ? g_pCurrentRenderTarget->GetHeight() : uint32_t(height));
    if (w <= 0 || h <= 0)
        return;
    if (bindCopyVertexShader && m_programs[0] && Cache())
        Cache()->SetShaderProgram(m_programs[0], true, false);
    // Direct3D 9 puts pixel centres on whole coordinates and texel centres between them, so the
    // quad moves by half a pixel to line them up. A pixel spans 2/w in this range: at a width of
    // 640 the shift is -0.0015625, and the left edge lands on -1.0015625. Without it a filtered
    // copy would blur.
    float ox = (1.0f / w) * -0.5f * 2.0f, oy = (1.0f / h) * -0.5f * 2.0f;
    auto X = [&](float p) { return p * 2 - 1 + ox; };
    // Screen rows run top down here; the copy vertex stage turns y over.
    auto Y = [&](float p) { return p * 2 - 1 + oy; };
    Vertex2D v[4] = {{X(x0), Y(y0), 0, colour, uMin, vMin},
                     {X(x1), Y(y0), 0, colour, uMax, vMin},
                     {X(x0), Y(y1), 0, colour, uMin, vMax},
                     {X(x1), Y(y1), 0, colour, uMax, vMax}};
    DrawVertexPrimitives(3, v, 2);
}

void CRenderFrame::DrawScreenQuadUV(float uMin, float vMin, float uMax, float vMax, bool bindCopyVertexShader) {
    DrawScreenQuad(0, 0, 1, 1, uMin, vMin, uMax, vMax, bindCopyVertexShader, 0);
}

// Sets what a full-screen copy relies on, so that depth, stencil, blending or a colour mask left
// by an earlier pass can't hide part of the picture. The former states are not saved; whoever
// draws next sets its own.
void CRenderFrame::CopyStates() {
    CRenderStateCache* c = Cache();
    if (!c)
        return;
    c->SetZEnable(false);
    c->SetZWriteEnable(false);
    c->SetZFunc(D3DCMP_ALWAYS);
    c->SetAlphaTestEnable(false);
    c->SetAlphaBlendEnable(false);
    c->SetColorWriteMask(true, true, true, true);
    c->SetStencilEnable(false);
    c->SetCullMode(0);
}

// Draws the whole source over whatever target is bound. With useCopyProgram false the caller's
// program is used, so it has to be set beforehand. Either way the program and texture 0 are
// unbound on return.
void CRenderFrame::DrawTarget(CRenderTarget* source, uint32_t filter, bool useCopyProgram) {
    CRenderStateCache* c = Cache();
    if (!c || !source)
        return;
    CopyStates();
    c->SetTexture(0, source->GetTexture());
    c->SetSamplerAddressUV(0, 2, 2);
    c->SetSamplerFilter(0, filter, 0, 1);
    if (useCopyProgram && m_programs[0])
        c->SetShaderProgram(m_programs[0], true, true);
    DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, useCopyProgram, 0);
    c->SetShaderProgram(nullptr, true, true);
    c->SetTexture(0, nullptr);
}

// The source has to be resolved before its texture is read, and that comes before the destination
// is activated. A null source or destination makes the call do nothing.
void CRenderFrame::CopyTarget(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination,
                              bool clearFlag) {
    if (!source || !destination)
        return;
    if (!source->IsResolved())
        source->Resolve();
    destination->Activate();
    DrawTarget(source, 1, true);
    if (resolveDestination)
        destination->Resolve(clearFlag);
    if (Cache())
        Cache()->SetTexture(0, nullptr);
}

void CRenderFrame::CopyTargetCentred(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination,
                                     bool bindCopyProgram) {
    CRenderStateCache* c = Cache();
    if (!source || !destination || !c)
        return;
    if (!source->IsResolved())
        source->Resolve();
    destination->Activate();
    CopyStates();
    c->SetTexture(0, source->GetTexture());
    c->SetSamplerAddressUV(0, 2, 2);
    c->SetSamplerFilter(0, 2, 2, 1);
    if (bindCopyProgram && m_programs[0])
        c->SetShaderProgram(m_programs[0], true, true);
    // Keeps the scale at one source texel per destination pixel and centres the picture. From 1024
    // to 512 wide, cw is 0.5 and d is 0.25, so u runs from 0.25 to 0.75. A destination wider than
    // the source gives a negative d, and the coordinates then reach beyond the texture.
    float cw = float(destination->GetWidth()) / float(source->GetWidth());
    float d = (1 - cw) / 2;
    float e = float(destination->GetHeight()) / float(source->GetHeight());
    float f = (1 - e) / 2;
    DrawScreenQuad(0, 0, 1, 1, d, f, cw + d, e + f, bindCopyProgram, 0);
    if (bindCopyProgram)
        c->SetShaderProgram(nullptr, true, true);
    if (resolveDestination)
        destination->Resolve();
    c->SetTexture(0, nullptr);
}

void CRenderFrame::CopyTargetAspect(CRenderTarget* source, CRenderTarget* destination, bool resolveDestination,
                                    bool clearFlag) {
    CRenderStateCache* c = Cache();
    if (!source || !destination || !c)
        return;
    if (!source->IsResolved())
        source->Resolve();
    destination->Activate();
    CopyStates();
    c->SetTexture(0, source->GetTexture());
    c->SetSamplerAddressUV(0, 2, 2);
    c->SetSamplerFilter(0, 1, 0, 1);
    if (m_programs[0])
        c->SetShaderProgram(m_programs[0], true, true);
    const RenderVars& rv = GetRenderVars();
    // Cuts the sides off a picture wider than the screen. A physical ratio of 4/3 and a camera
    // ratio of 16/9 give r = 0.75, so u runs from 0.125 to 0.875. A ratio above 1 is held at 1,
    // which shows the full width, and so does a camera ratio that is not set.
    float r = rv.CameraAspectRatio > 0 ? rv.PhysicalAspectRatio / rv.CameraAspectRatio : 1;
    if (r > 1)
        r = 1;
    DrawScreenQuad(0, 0, 1, 1, 0.5f - r / 2, 0, 0.5f + r / 2, 1, true, 0);
    c->SetShaderProgram(nullptr, true, true);
    if (resolveDestination)
        destination->Resolve(clearFlag);
    c->SetTexture(0, nullptr);
}

// Sets the states but no program and no texture: the caller binds both before the call and unbinds
// them afterwards.
void CRenderFrame::DrawFullScreenCopy() {
    CopyStates();
    DrawScreenQuad(0, 0, 1, 1, 0, 0, 1, 1, false, 0);
}

// A plain final copy of a target the size of the back buffer is the
// device's own copy: no program, no texture fetch, no state to restore.
static bool CopyToBackBuffer(CRenderTarget* t) {
    CRenderStateCache* c = Cache();
    IDirect3DSurface9* back = c ? c->GetBackBufferSurface() : nullptr;
    IDirect3DDevice9* device = c ? c->GetDevice() : nullptr;
    // The sizes must match exactly, since this path is meant to copy without scaling. Any false
    // result makes FinalCopy draw the target as a quad instead.
    if (!back || !device || !t->GetTexture() || t->GetWidth() != c->GetBackBufferWidth() ||
        t->GetHeight() != c->GetBackBufferHeight())
        return false;
    IDirect3DSurface9* level = nullptr;
    if (FAILED(t->GetTexture()->GetSurfaceLevel(0, &level)) || !level)
        return false;
    const bool copied = SUCCEEDED(device->StretchRect(level, nullptr, back, nullptr, D3DTEXF_POINT));
    // GetSurfaceLevel adds a reference to the surface. Keeping it would hold the texture alive
    // after its target is deleted.
    level->Release();
    return copied;
}

// Point sampling such a ramp gives back what it is given, to the 8-bit step.
// The answer is kept for the texture last asked about.
bool CRenderFrame::RampIsIdentity(IDirect3DTexture9* ramp) {
    if (ramp == m_rampChecked)
        return m_rampIdentity;
    // The answer is stored as no before the tests, so a ramp of the wrong size or format, or one
    // that can't be locked, is remembered too and not examined every frame.
    m_rampChecked = ramp;
    m_rampIdentity = false;
    D3DSURFACE_DESC desc;
    // The comparison below needs 256 texels across, one for each 8-bit level, with four bytes
    // each, and a surface the CPU can lock.
    if (!ramp || FAILED(ramp->GetLevelDesc(0, &desc)) || desc.Width != 256 || (desc.Usage & D3DUSAGE_RENDERTARGET) ||
        (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(ramp->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return false;
    bool identity = true;
    for (uint32_t y = 0; y < desc.Height && identity; ++y) {
        // Rows are reached through the pitch, as the driver may pad them beyond 1024 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
        for (uint32_t x = 0; x < 256 && identity; ++x) {
            uint32_t texel;
            std::memcpy(&texel, row + x * 4, 4);
            // Column x must hold x in red, green and blue: column 5 must read 0x050505. The mask
            // leaves the top byte out, which is alpha in one format and unused in the other.
            identity = (texel & 0xFFFFFFu) == (x << 16 | x << 8 | x);
        }
    }
    ramp->UnlockRect(0);
    m_rampIdentity = identity;
    return identity;
}

// Needs g_pLastRenderTarget and the state cache, and does nothing without them. The target is
// resolved before the back buffer is bound, because its texture is what both paths read.
void CRenderFrame::FinalCopy() {
    CRenderStateCache* c = Cache();
    CRenderTarget* t = g_pLastRenderTarget;
    if (!c || !t)
        return;
    if (!t->IsResolved())
        t->Resolve();
    c->RestoreBackBuffer();
    float s = FV.RT_CopySharpen;
    // With neither sharpening nor a ramp shift there is nothing to compute, so the device's own
    // copy is tried first and the quad is the fallback.
    if (s <= 0 && FV.RT_CopyRamp == 0) {
        if (!CopyToBackBuffer(t))
            DrawTarget(t, 2, true);
        return;
    }
    IDirect3DTexture9* ramp = MaterialDiffuseTexture(m_ramp);
    // The shader test covers an identity program that failed to build: the ordinary sharpen
    // program, which reads the ramp, is used then.
    const bool identity = m_identitySharpen && m_identitySharpen->GetPixelShader() && RampIsIdentity(ramp);
    CShaderProgram* program = identity ? m_identitySharpen : m_programs[3];
    if (program)
        c->SetShaderProgram(program, true, true);
    float w = float(width > 0 ? width : 1), h = float(height > 0 ? height : 1);
    // Holds the size of one pixel, the sharpen strength s and a weight derived from it: s = 1
    // gives 0, and s = 2 gives 0.25.
    float sharpen[4] = {1 / w, 1 / h, s, (s - 1) * 0.25f};
    CShaderConstant* vs = identity ? m_vsSharpenIdentity : m_vsSharpen;
    CShaderConstant* ps = identity ? m_psSharpenIdentity : m_psSharpen;
    if (vs)
        SetShaderConstantVector(*vs, sharpen);
    if (ps)
        SetShaderConstantVector(*ps, sharpen);
    c->SetTexture(1, ramp);
    c->SetSamplerAddressUV(1, 2, 2);
    c->SetSamplerFilter(1, 1, 0, 1);
    // Maps the setting from -1..1 to 0..1 and moves it down by 1/128: a setting of 0 gives
    // 0.4921875. The identity program has no handle for these values, so they are not sent to it.
    float rampValues[4] = {(FV.RT_CopyRamp + 1) * 0.5f - 0.0078125f, 1 / h, s, (s - 1) * 0.25f};
    if (m_psRamp && !identity)
        SetShaderConstantVector(*m_psRamp, rampValues);
    // Every tap falls on a texel centre: point sampling reads the same
    // values as filtering, at a fraction of a software renderer's cost.
    DrawTarget(t, 1, false);
    c->SetTexture(1, nullptr);
}

// Runs the slots in the order listed, which is not purely numeric: 58 comes before 57. Empty or
// inactive slots are passed over by RenderSlot.
void CRenderFrame::RenderLatePasses() {
    for (int slot : {50, 51, 52, 53, 54, 55, 56, 58, 57, 59, 60, 65})
        RenderSlot(slot);
}

// The rectangle starts at 0,0 with right and bottom one past the last pixel. A null target gives
// an empty one.
void GetTargetRect(const CRenderTarget* target, IntRect* out) {
    *out = IntRect{0, 0, target ? int(target->GetWidth()) : 0, target ? int(target->GetHeight()) : 0};
}

// Writes left, top, right and bottom texture coordinates. Null rectangles stand for the whole
// surface, giving 0, 0, 1, 1. If a target or the output is null, uv is left untouched.
void ComputeCopyUVRect(const CRenderTarget* source, const IntRect* sr, const CRenderTarget* destination,
                       const IntRect* dr, float* uv) {
    if (!source || !destination || !uv)
        return;
    uv[0] = 0;
    uv[1] = 0;
    uv[2] = 1;
    uv[3] = 1;
    if (sr) {
        float sw = float(source->GetWidth()), sh = float(source->GetHeight());
        uv[0] = float(sr->left) / sw;
        uv[1] = float(sr->top) / sh;
        // This equals right / width: in a source 200 wide, a rectangle from 50 to 150 gives 0.25
        // and 0.75.
        uv[2] = 1 - (sw - float(sr->right)) / sw;
        uv[3] = 1 - (sh - float(sr->bottom)) / sh;
    }
    if (dr) {
        float dw = float(destination->GetWidth()), dh = float(destination->GetHeight());
        // Widens the range by the margins around the destination rectangle. In a destination 100
        // wide, a rectangle from 10 to 90 moves 0.25 and 0.75 to 0.15 and 0.85.
        uv[0] -= float(dr->left) / dw;
        uv[1] -= float(dr->top) / dh;
        uv[2] += (dw - float(dr->right)) / dw;
        uv[3] += (dh - float(dr->bottom)) / dh;
    }
}

// Moves every edge outwards, so the width grows by twice dx. Negative amounts shrink it, and
// nothing is clamped to a target's bounds.
void GrowRect(IntRect* r, int dx, int dy) {
    r->left -= dx;
    r->top -= dy;
    r->right += dx;
    r->bottom += dy;
}

// The spread s must not be zero, as it divides. The constant factor cancels in
// BuildGaussianKernel, which divides by the sum of the weights, so only the falloff matters there.
float Gaussian2D(float x, float y, float s) {
    return std::exp(-(x * x + y * y) / (2 * s * s)) / std::sqrt(6.2831855f * s * s);
}

// Walks a square of the given radius and keeps the taps whose |j| + |k| lies within the two
// distances. Radius 2 with a limit of 2 keeps a diamond of 13 taps, a limit of 4 the full 25.
// Offsets and weights take four floats per tap, and either array may be null.
int BuildGaussianKernel(int radius, int minDistance, int maxDistance, float width, float height, float* offsets,
                        float* weights, float scale, float s) {
    int n = 0;
    float sum = 0;
    for (int j = -radius; j <= radius; ++j)
        for (int k = -radius; k <= radius; ++k) {
            int d = std::abs(j) + std::abs(k);
            if (d < minDistance || d > maxDistance)
                continue;
            if (offsets) {
                offsets[4 * n] = float(j) / width;
                offsets[4 * n + 1] = float(k) / height;
                offsets[4 * n + 2] = 0;
                offsets[4 * n + 3] = 0;
            }
            if (weights) {
                float g = Gaussian2D(float(j), float(k), s);
                for (int c = 0; c < 4; ++c)
                    weights[4 * n + c] = g;
                sum += g;
            }
            ++n;
        }
    // Rescales the weights so that each channel adds up to scale, whatever shape was cut out. The
    // sum counts each tap once, as its four channels hold the same value.
    if (weights && sum > 0)
        for (int i = 0; i < 4 * n; ++i)
            weights[i] = weights[i] * (1 / sum) * scale;
    return n;
}

namespace {

// The 2D shaders ask the same few kernels for every batch of every frame;
// the last ones made are kept (per thread, as loading screens draw too).
struct GaussianKernelEntry {
    // No supported tap count is negative, so -1 keeps an unused entry from matching a request.
    int taps = -1;
    float width = 0, height = 0, scale = 0, s = 0;
    int count = 0;
    std::vector<float> offsets, weights;
};

constexpr int kKeptGaussianKernels = 8;

// The key leaves out radius and maxDistance, because GetGaussianKernel derives both from taps. The
// pointer stays usable only until this thread builds enough new kernels to reuse the entry, so the
// caller copies from it at once.
const GaussianKernelEntry* KeptGaussianKernel(int taps, int radius, int maxDistance, float width, float height,
                                              float scale, float s) {
    thread_local GaussianKernelEntry kept[kKeptGaussianKernels];
    thread_local int next = 0;
    for (const GaussianKernelEntry& e : kept)
        if (e.taps == taps && e.width == width && e.height == height && e.scale == scale && e.s == s)
            return &e;
    // Entries are replaced in turn, not by last use: the ninth different kernel overwrites the
    // first.
    GaussianKernelEntry& e = kept[next];
    next = (next + 1) % kKeptGaussianKernels;
    // Room for the full square, which the distance limit can only reduce: 13 taps fill 52 of the
    // 100 floats set aside.
    const size_t most = size_t(2 * radius + 1) * size_t(2 * radius + 1) * 4;
    e.offsets.assign(most, 0);
    e.weights.assign(most, 0);
    e.count = BuildGaussianKernel(radius, 0, maxDistance, width, height, e.offsets.data(), e.weights.data(), scale, s);
    e.taps = taps;
    e.width = width;
    e.height = height;
    e.scale = scale;
    e.s = s;
    return &e;
}

} // namespace

// Chooses the kernel's shape by its tap count and returns the number of taps written. 77 is a 9 by
// 9 square without its four corners, and 169 a full 13 by 13. Offsets and weights may each be
// null; otherwise they need four floats per returned tap.
int GetGaussianKernel(int taps, float width, float height, float* offsets, float* weights, float scale, float s) {
    int radius = 0, maxDistance = 0;
    switch (taps) {
    case 13:
        radius = 2, maxDistance = 2;
        break;
    case 25:
        radius = 2, maxDistance = 4;
        break;
    case 77:
        radius = 4, maxDistance = 7;
        break;
    case 169:
        radius = 6, maxDistance = 12;
        break;
    default:
        break;
    }
    if (radius > 0) {
        const GaussianKernelEntry* e = KeptGaussianKernel(taps, radius, maxDistance, width, height, scale, s);
        if (offsets)
            std::copy(e->offsets.begin(), e->offsets.begin() + 4 * e->count, offsets);
        if (weights)
            std::copy(e->weights.begin(), e->weights.begin() + 4 * e->count, weights);
        return e->count;
    }
    switch (taps) {
    case 13:
        return BuildGaussianKernel(2, 0, 2, width, height, offsets, weights, scale, s);
    case 25:
        return BuildGaussianKernel(2, 0, 4, width, height, offsets, weights, scale, s);
    case 77:
        return BuildGaussianKernel(4, 0, 7, width, height, offsets, weights, scale, s);
    case 169:
        return BuildGaussianKernel(6, 0, 12, width, height, offsets, weights, scale, s);
    default:
        // Any other number serves as the radius and as the distance limit and is built afresh
        // without being kept. A value of 3 gives a diamond of 25 taps, so the arrays need 100
        // floats.
        return BuildGaussianKernel(taps, 0, taps, width, height, offsets, weights, scale, s);
    }
}

// Fills 15 taps, 60 floats in each array: the centre, then 1 to 7 texels to the positive side,
// then the same distances to the negative side. The weights are not rescaled to a fixed sum, and
// the fourth channel is 1. Here s comes before scale, the reverse of GetGaussianKernel.
void BuildGaussianLineKernel(float width, float* offsets, float* weights, float s, float scale) {
    float norm = std::sqrt(6.2831855f * s * s);
    auto set = [&](int tap, float offset, float g) {
        offsets[4 * tap] = offset;
        offsets[4 * tap + 1] = offsets[4 * tap + 2] = offsets[4 * tap + 3] = 0;
        weights[4 * tap] = weights[4 * tap + 1] = weights[4 * tap + 2] = g;
        weights[4 * tap + 3] = 1;
    };
    set(0, 0, scale / norm);
    for (int i = 1; i <= 7; ++i) {
        // With s and scale at 1 the centre weighs about 0.399 and the first neighbours about
        // 0.242. The two sides share one weight: taps 1 and 8 lie one texel either way.
        float g = scale * std::exp(-float(i * i) / (2 * s * s)) / norm;
        set(i, float(i) / width, g);
        set(i + 7, -float(i) / width, g);
    }
}

// Fills 64 floats, four per tap, row by row. The taps sit at -1.5, -0.5, 0.5 and 1.5 texels on
// both axes, so they surround the sample point evenly; at a width of 8 the first x offset is
// -0.1875.
int GetSampleOffsets4x4(float width, float height, float* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float* o = out + 4 * (i * 4 + j);
            o[0] = (float(j) - 1.5f) / width;
            o[1] = (float(i) - 1.5f) / height;
            o[2] = o[3] = 0;
        }
    return 16;
}

// The same layout for four taps, 16 floats, half a texel to either side on each axis.
int GetSampleOffsets2x2(float width, float height, float* out) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            float* o = out + 4 * (i * 2 + j);
            o[0] = (float(j) - 0.5f) / width;
            o[1] = (float(i) - 0.5f) / height;
            o[2] = o[3] = 0;
        }
    return 4;
}
