// The sample crypt started and played as the program plays it, for the
// benchmarks that draw it: a copy of the sample data with the crypt's
// recorded walk in the user's folder, the program's frame clock (every
// frame counts 1/60 s), the hardware probe with its preset or the settings
// the program ships with at the same screen size, the landed services, the
// application registered as the program registers it, and the crypt asked
// for as the console's Game.LoadLevel asks, so its level script runs:
// Kestrel, the creatures, torches, fog, particles and weather. The frames
// before the chosen moment run the game without their pixels (the
// program's own switch for runs that keep only their last frames), the
// last half second before it drawn whole, so exposure and motion history
// are the player's.
#pragma once

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/D3DApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Global/Gvar/Gvar.h"
#include "Main/App/App.h"
#include "Main/App/AppServices.h"
#include "Main/App/WinMain.h"
#include "platform/d3d9/Direct3D.h"
#include "platform/userfs/UserFolders.h"

#include "BenchApp.h"
#include "DataCopy.h"
#include "PictureStructure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The moment the crypt benchmarks draw, in seconds of the frame clock: the
// level's title is gone and Kestrel walks the nave among the pillars, the
// torches, the light shaft and the first figures; the weather and the altar
// scene come later.
constexpr double kCryptMoment = 8.0;
constexpr double kCryptLead = 0.5;

enum class CryptStart { kLoaded, kNoOpenGL, kFailed };

inline std::unique_ptr<BenchApp>& CryptApp() {
    static std::unique_ptr<BenchApp> app;
    return app;
}

// A switch the software rasterizer's preset sets, with the value the
// program ships with (the full frame's) and the preset's.
struct PresetSwitch {
    std::string name;
    int shipped = 0, preset = 0;
};
inline std::vector<PresetSwitch>& PresetSwitches() {
    static std::vector<PresetSwitch> switches;
    return switches;
}

// The passes that live in the HDR chain's targets, which a preset without
// the chain (RT_HDR 0) leaves out with it: the fog, whose haze hides the
// walls the cheaper frame shows, and the god rays. The full frame a picture
// of such a preset is judged against leaves them out too, as the software
// preset's picture tests do.
inline const char* const* PassesOfTheHdrChain() {
    static const char* const names[] = {"RT_Fog", "RT_GodRays", nullptr};
    return names;
}

// Sets each of the preset's switches to the preset's value or the shipped
// one and makes the frame again with them (as the console's "reset3d"). The
// shipped values make the full frame the preset's picture is judged against:
// less the HDR chain's fog and god rays when the preset has no HDR chain.
inline void UsePresetSwitches(bool preset) {
    bool chainOff = false;
    for (const PresetSwitch& s : PresetSwitches()) {
        if (auto* v = dynamic_cast<cIGvar*>(FindGvar(s.name.c_str())))
            v->SetValue(preset ? s.preset : s.shipped);
        chainOff = chainOff || (s.name == "RT_HDR" && s.preset == 0 && s.shipped != 0);
    }
    static int kept[2] = {1, 1};
    for (int i = 0; chainOff && PassesOfTheHdrChain()[i]; ++i)
        if (auto* v = dynamic_cast<cIGvar*>(FindGvar(PassesOfTheHdrChain()[i]))) {
            if (!preset)
                kept[i] = v->GetValue();
            v->SetValue(preset ? kept[i] : 0);
        }
    ResetEngine3D_All();
}

namespace cryptplay {

// The names in SoftwareRasterizerPresetText ("RT_GBuffer 0, RT_HDR 0").
inline std::vector<std::string> PresetNames() {
    std::vector<std::string> names;
    const std::string text = SoftwareRasterizerPresetText();
    for (size_t at = 0; at < text.size();) {
        const size_t space = text.find(' ', at);
        if (space == std::string::npos)
            break;
        names.push_back(text.substr(at, space - at));
        const size_t comma = text.find(", ", space);
        at = comma == std::string::npos ? text.size() : comma + 2;
    }
    return names;
}

// The recordings the crypt plays (Kestrel's walk, the mini-game presses)
// go where the program reads them, the user's data folder, as the run
// script puts them.
inline void CopyRecordings() {
    namespace fs = std::filesystem;
    const std::string folder = GetGameUserFolder(GetUserDataDir(), true);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory("Input", ec))
        return;
    for (const fs::directory_entry& e : fs::directory_iterator("Input", ec))
        if (e.path().extension() == ".Input")
            fs::copy_file(e.path(), fs::path(folder) / e.path().filename(), fs::copy_options::skip_existing, ec);
}

} // namespace cryptplay

inline void StopCrypt() {
    if (CryptApp()) {
        CryptApp()->Shutdown();
        SetApp(nullptr);
        CryptApp().reset();
    }
}

// One frame as the program's loop runs it (the world stepped on the frame
// clock, then drawn and presented), the GPU done.
inline void PlayCryptFrame() {
    CryptApp()->RunFrame(true);
    AdvanceFrameClock();
    if (g_pRenderStateCache)
        g_pRenderStateCache->WaitForGpu();
}

// The frame drawn again, the world where it stands (the render step's own
// clock moves a frame: it draws no frame whose time stood still), the GPU
// done. What follows it is no player's frame: the next played frame steps
// the world over the time these took.
inline void DrawCryptFrame() {
    GetRenderVars().R_DrawFrame = 1;
    AdvanceFrameClock();
    CryptApp()->Render();
    if (g_pRenderStateCache)
        g_pRenderStateCache->WaitForGpu();
}

// Seconds of play on the frame clock.
inline double CryptPlayTime() {
    return CryptApp() ? CryptApp()->GetNow() : 0.0;
}

// probe: the hardware probe picks the preset (on a software rasterizer its
// own); else the settings the program ships with, at the size the probe
// would give. settings, when set, changes the settings once the program has
// read its own (the frame is made again with them).
inline CryptStart StartPlayedCrypt(bool probe, void (*settings)() = nullptr) {
    if (!RunOnSampleDataCopy(true))
        return CryptStart::kFailed;
    cryptplay::CopyRecordings();
    setenv("DUSKMIRE_FRAME_RATE", "60", 1);
    const std::string unkept = ScratchFolder() + "/program-shot.bmp";
    char from[32], lead[32];
    std::snprintf(from, sizeof(from), "%g", kCryptMoment - kCryptLead);
    std::snprintf(lead, sizeof(lead), "%g", kCryptLead);
    setenv("DUSKMIRE_SCREENSHOT", unkept.c_str(), 1);
    setenv("DUSKMIRE_DRAW_FROM", from, 1);
    setenv("DUSKMIRE_DRAW_BEFORE_SHOTS", lead, 1);
    InstallFrameClock();
    InstallPlatformBackends();
    PresetSwitches().clear();
    for (const std::string& name : cryptplay::PresetNames())
        if (auto* v = dynamic_cast<cIGvar*>(FindGvar(name.c_str())))
            PresetSwitches().push_back(PresetSwitch{name, v->GetValue(), v->GetValue()});
    if (probe)
        ProbeHardware();
    else
        FitVideoToScreen();
    for (PresetSwitch& s : PresetSwitches())
        if (auto* v = dynamic_cast<cIGvar*>(FindGvar(s.name.c_str())))
            s.preset = v->GetValue();
    InstallLandedServices();
    CryptApp() = std::make_unique<BenchApp>();
    BenchApp& app = *CryptApp();
    SetApp(&app);
    if (!app.Init()) {
        std::printf("the program did not start\n");
        StopCrypt();
        return CryptStart::kFailed;
    }
    if (GetDirect3DBackend().kind != RENDER_BACKEND_GL || !g_pRenderStateCache) {
        std::printf("no OpenGL context through EGL; nothing measured\n");
        StopCrypt();
        return CryptStart::kNoOpenGL;
    }
    if (settings) {
        settings();
        ResetEngine3D_All();
    }
    app.RequestLevelLoad("Levels/Crypt");
    // The load is served by the next frame; the moment comes some hundreds after.
    for (int i = 0; i < 100000 && CryptPlayTime() < kCryptMoment && !app.IsQuit(); ++i)
        PlayCryptFrame();
    if (std::strcmp(app.GetCurrentLevel(), "Levels/Crypt") != 0 || !FindEntity("Kestrel")) {
        std::printf("the sample crypt did not start (level '%s', %s)\n", app.GetCurrentLevel(),
                    FindEntity("Kestrel") ? "Kestrel there" : "no Kestrel");
        StopCrypt();
        return CryptStart::kFailed;
    }
    // The frames from here on are the player's: no copy of each presented frame.
    if (IDirect3DDevice9* device = g_pRenderStateCache->GetDevice())
        device->SetKeepPresentedFrame(false);
    PresentPacing() = false; // the frame alone, not the present's spacing
    return CryptStart::kLoaded;
}

// The presented frame, top row first, 0xAARRGGBB a pixel.
struct CryptPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Plays one more frame keeping what it presents, or draws it again where
// play == false (the world where it stands).
inline bool KeepCryptFrame(bool play, CryptPicture* out) {
    IDirect3DDevice9* device = g_pRenderStateCache ? g_pRenderStateCache->GetDevice() : nullptr;
    if (!device)
        return false;
    device->SetKeepPresentedFrame(true);
    if (play)
        PlayCryptFrame();
    else
        DrawCryptFrame();
    uint32_t w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    const bool have = device->GetPresentedFrame(&w, &h, &pixels) && pixels && w && h;
    if (have) {
        out->width = w;
        out->height = h;
        out->pixels.assign(pixels, pixels + size_t(w) * h);
    }
    device->SetKeepPresentedFrame(false);
    return have;
}

// Writes the picture as a BMP, false when it cannot.
inline bool SaveCryptPicture(const CryptPicture& p, const std::string& path) {
    return !p.pixels.empty() && WriteBmpFile(path.c_str(), p.width, p.height, p.pixels.data());
}

// The picture-structure check of the frame at `shot` against the full frame
// of the same moment at `full`: "accepted ..." or "REFUSED ..." with why.
inline std::string PictureVerdict(const std::string& shot, const std::string& full) {
    const PictureStructureResult r = ComparePictureStructure(ReadPictureBmp(shot), ReadPictureBmp(full));
    if (!r.error.empty())
        return "REFUSED (" + r.error + ")";
    std::string why = r.Explain();
    while (!why.empty() && why.back() == '\n')
        why.pop_back();
    return std::string(r.matches ? "accepted against the full frame: " : "REFUSED against the full frame: ") + why;
}
