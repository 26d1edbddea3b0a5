// The front end's small commands: music, render modes, build kind, the level
// memory report and the debug text print.
//
// The memory report goes to the user's state folder through the ini writer,
// which replaces the file atomically; its section is the level's name.
#include "Engine3d/Engine/FrontEndCommands.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Mundo.h"
#include "Engine3d/Engine/SectorTable.h"
#include "Engine3d/Engine/StencilShadows.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Render/RenderCore.h"
#include "Engine3d/Render/RenderStateCache.h"
#include "Engine3d/Render/VertexBufferD3D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Malloc2/CMemPool.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/Music.h"
#include "platform/userfs/UserFolders.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <strings.h>

namespace {

// Backs the pointer LevelMemoryLogPath returns. That function assigns it anew on each call, so a
// caller that keeps the path must copy it.
std::string g_memoryLogPath;

// A variable that is missing or not of integer type counts as absent and gives the fallback. The
// type test has to come before the static_cast, which checks nothing itself.
int IntVar(const char* name, int fallback) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    return fallback;
}

uint32_t TypeBytes(int type) {
    FrontEndStatisticsSources& s = GetFrontEndStatisticsSources();
    return s.memoryTypeBytes ? s.memoryTypeBytes(type) : 0;
}

// Adds in 64 bits and divides once at the end, so the 32-bit counts cannot wrap and small types
// are not rounded away: 600 + 600 bytes give 1 KB, where dividing per type would give 0.
uint32_t TypeRangeKb(const int* types, int count) {
    uint64_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += TypeBytes(types[i]);
    return uint32_t(bytes / 1024);
}

// Changes the ini in memory and echoes the same key to the debug output. The file itself is
// written by the Save at the end of WriteLevelMemoryLog.
void SetIntLogged(CIniFile& ini, const char* section, const char* key, int value) {
    ini.SetInt(section, key, value);
    DebugPrintf("%s = %d\n", key, value);
}

} // namespace

// The local static is built on the first call, so a module can set its hooks at any point of
// start-up. Callers write through the returned reference.
FrontEndStatisticsSources& GetFrontEndStatisticsSources() {
    static FrontEndStatisticsSources s;
    return s;
}

bool MusicPlayerCommand(const char* file, const char* command, float value) {
    // Null and empty both become "play", which also keeps a null pointer out of the strcasecmp
    // calls below.
    const char* c = command && *command ? command : "play";
    // The one known command whose result can be false: it passes on what PlayMusicByName answers,
    // while the others return true whatever their call did.
    if (strcasecmp(c, "play") == 0)
        return PlayMusicByName(file);
    if (strcasecmp(c, "pause") == 0) {
        SetMusicPaused(true);
        return true;
    }
    if (strcasecmp(c, "stop") == 0) {
        ReleaseMusicStreams();
        return true;
    }
    if (strcasecmp(c, "volume") == 0) {
        SetMusicVolumeNow(value);
        return true;
    }
    if (strcasecmp(c, "mainvol") == 0)
        return true;
    if (strcasecmp(c, "fadeout") == 0) {
        SetMusicVolumeFade(0.0f, value);
        return true;
    }
    return false;
}

void ToggleRenderMode(int kind) {
    static const char* const kFilterNames[3] = {"Point", "Linear", "Anisotropic"};
    switch (kind) {
    case 256:
        GetEngineAppVars().R_Wireframe = !GetEngineAppVars().R_Wireframe;
        break;
    case 257:
        break;
    case 258: {
        int& filter = GetRenderCoreVars().R_TexFilter;
        // The double remainder keeps the index inside kFilterNames even if the variable was set to
        // something odd: 2 goes to 0, and -5 gives -4 % 3 = -1, then 2.
        filter = ((filter + 1) % 3 + 3) % 3;
        DebugPrintf("Texture Filter Mode: %s\n", kFilterNames[filter]);
        break;
    }
    case 259:
        EnableStencilShadows(GetStencilShadowState().enabled == 0);
        break;
    default:
        DebugPrintf("ToggleRenderMode(): Invalid RenderMode: %d\n", kind);
        break;
    }
}

// Acts on the render state cache at once, unlike ToggleRenderMode(256), which flips the engine
// variable. Does nothing while there is no cache.
void SetWireframeState(bool on) {
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetWireframe(on);
}

void SetDepthTestState(bool on) {
    if (g_pRenderStateCache)
        g_pRenderStateCache->SetZEnable(on);
}

void ScreenShotService() {}
void ProcessDVFService() {}
bool VideoPlayerService() {
    return false;
}

const char* GetBuildKindName() {
    // Read again on each call, so a change of the variable shows at once. A missing variable
    // counts as 0 and so ends in the default case.
    switch (IntVar("RetailType", 0)) {
    case 1:
        return "Review";
    case 2:
        return "Preview";
    default:
        return "Retail";
    }
}

const char* LevelMemoryLogPath() {
    std::string folder = GetGameUserFolder(GetUserStateDir(), true);
    // An empty folder must give an empty path, which WriteLevelMemoryLog tests for. Joining it
    // anyway would name a file in the root directory.
    g_memoryLogPath = folder.empty() ? std::string() : folder + "/LogLevelMemory.ini";
    return g_memoryLogPath.c_str();
}

bool WriteLevelMemoryLog(float loadSeconds) {
    if (GetFrontEndVars().LogLevelMemory == 0)
        return false;
    // A copy of its own, so that a later call of LevelMemoryLogPath cannot change the path between
    // the Load and the Save.
    std::string path = LevelMemoryLogPath();
    if (path.empty())
        return false;
    LoadingScreenHooks& h = GetLoadingScreenHooks();
    const char* level = h.currentLevelName ? h.currentLevelName() : nullptr;
    std::string section = level && *level ? level : "unknown";
    CIniFile ini;
    ini.Load(path.c_str(), nullptr, false); // a missing file starts empty
    DebugPrintf("\nLog Level Memory: %s\n", section.c_str());
    // Points into section, which therefore has to stay alive and unchanged until the report is
    // saved.
    const char* s = section.c_str();

    std::time_t now = std::time(nullptr);
    // Stays empty if the local time cannot be had; the key is written all the same.
    char date[32] = "";
    std::tm local;
    if (localtime_r(&now, &local))
        std::strftime(date, sizeof(date), "%a %b %d %H:%M:%S %Y", &local);
    ini.SetString(s, "datetime", date);
    DebugPrintf("%s = %s\n", "datetime", date);
    ini.SetFloat(s, "loadingtime", loadSeconds, 6);
    DebugPrintf("%s = %f\n", "loadingtime", double(loadSeconds));

    FrontEndStatisticsSources& src = GetFrontEndStatisticsSources();
    SetIntLogged(ini, s, "build_info", int(src.sceneInfoFlags ? src.sceneInfoFlags() : 0));
    CMundo* world = GetWorld3D();
    SetIntLogged(ini, s, "sectors_count", world ? GetSectorCount() : 0);
    CMemPoolStats pool = {};
    GetMemPool()->GetStats(&pool);
    SetIntLogged(ini, s, "game_memory_kb", int(pool.bytesInUse / 1024));
    BufferStats& vb = VertexBufferStats();
    BufferStats& ib = IndexBufferStats();
    // Widening the first operand makes the whole sum 64-bit, so the static and dynamic halves
    // cannot wrap before the division.
    SetIntLogged(ini, s, "vertexbuffer_memory_kb", int((uint64_t(vb.staticHalf.bytes) + vb.dynamicHalf.bytes) / 1024));
    SetIntLogged(ini, s, "indexbuffer_memory_kb", int((uint64_t(ib.staticHalf.bytes) + ib.dynamicHalf.bytes) / 1024));
    SetIntLogged(ini, s, "tex_memory_kb", int(src.textureMemoryKb ? src.textureMemoryKb() : 0));
    SetIntLogged(ini, s, "snd_memory_kb", int((src.soundMemoryBytes ? src.soundMemoryBytes() : 0) / 1024));
    // Shared by the two collision queries below. A key is left out, not written as 0, when its
    // hook is unset or answers false.
    uint32_t bytes = 0;
    if (src.mapCollisionMemory && src.mapCollisionMemory(&bytes))
        SetIntLogged(ini, s, "mapcollision_memory_kb", int(bytes / 1024));
    if (src.collisionGridMemory && src.collisionGridMemory(&bytes))
        SetIntLogged(ini, s, "collisiongrid_memory_kb", int(bytes / 1024));
    // Memory type numbers grouped by report key. No number stands in two groups, so nothing is
    // counted twice; 14 and 15 stand in none. The counts handed to TypeRangeKb below are written
    // by hand and must follow any change to these arrays.
    static const int kPhysics[] = {19};
    static const int kModel[] = {3, 4, 5, 6, 7, 8, 9, 10};
    static const int kAnim[] = {11, 12, 13};
    static const int kParticles[] = {24, 25, 26, 27, 28};
    static const int kLogic[] = {2, 16, 17, 18, 20, 21, 22, 23};
    static const int kUnknown[] = {0};
    static const int kTemporary[] = {1};
    SetIntLogged(ini, s, "physx_memory_kb", int(TypeRangeKb(kPhysics, 1)));
    SetIntLogged(ini, s, "model_memory_kb", int(TypeRangeKb(kModel, 8)));
    SetIntLogged(ini, s, "anim_memory_kb", int(TypeRangeKb(kAnim, 3)));
    SetIntLogged(ini, s, "ps_memory_kb", int(TypeRangeKb(kParticles, 5)));
    SetIntLogged(ini, s, "logic_memory_kb", int(TypeRangeKb(kLogic, 8)));
    SetIntLogged(ini, s, "unknown_memory_kb", int(TypeRangeKb(kUnknown, 1)));
    SetIntLogged(ini, s, "temporary_memory_kb", int(TypeRangeKb(kTemporary, 1)));
    // Save answers 0 for success. The texture dump that follows depends on R_ShowInfo and its
    // hook, not on whether the file was saved.
    bool saved = ini.Save(path.c_str(), nullptr, false, true) == 0;
    if (GetEngineAppVars().R_ShowInfo == 7 && src.dumpTextureUsage)
        for (int kind = 1; kind <= 3; ++kind)
            src.dumpTextureUsage(kind);
    return saved;
}

void DebugPrintfFont(int index, float x, float y, int flags, uint32_t colour, const char* format, ...) {
    static const char* const kStyles[4] = {nullptr, "Horatio", "Horatio", "MessageLittle"};
    if (index < 0 || index > 3 || !kStyles[index] || !format)
        return;
    CFont2D* style = GetFontByName(kStyles[index]);
    if (!style)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Cuts the text at 255 characters and the terminator. It is later passed through "%s", so a
    // percent sign in the result is not read as a format again.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Flag 2 becomes print flag 4, the alignment that CFuente3::Measure treats as centred on both
    // axes; without it the value is 0, which leaves the point as given.
    int printFlags = (flags & 2) * 2;
    if (flags & 1)
        style->PrintfTwoColorsShadow(x, y, printFlags, colour, "%s", text);
    else
        style->PrintfTwoColors(x, y, printFlags, colour, "%s", text);
}
