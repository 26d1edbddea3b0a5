// The application object: construction, the two start-up phases, packs,
// level requests, level loading, start and reset, and shutdown.
#include "Main/App/App.h"

#include "AI/AIManagers.h"
#include "AI/Generic/AIBehaviour.h"
#include "AI/Generic/LevelAIObjects.h"
#include "AI/Specific/AIStatisticsManager.h"
#include "Actions/ActClassList.h"
#include "EditorInterface/EditorServices.h"
#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/Fuente3.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MovieQueue.h"
#include "platform/video/VideoPlayer.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/RenderTarget.h"
#include "FileSys/AbstractFile/DataName.h"
#include "Fx/Engine/EffectSystem.h"
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Math/Random.h"
#include "Global/TextHelpers.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/ConsoleExecute.h"
#include "Main/App/Menu.h"
#include "Main/App/WinApp.h"
#include "Main/App/WinMain.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/Game/GameClient.h"
#include "Net/Game/GameServer.h"
#include "Net/NetBrowser.h"
#include "Net/NetData.h"
#include "Net/NetModes.h"
#include "PhysX/PhysicsScene.h"
#include "Sound/SoundSystem.h"
#include "World/BezierModifier.h"
#include "World/World.h"
#include "hud/ScorerSystem.h"
#include "hud/wargame/WarGame.h"
#include "platform/steam/SteamServices.h"
#include "platform/window/MessageBox.h"
#include "platform/window/SystemInfo.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <strings.h>

namespace {

CApp* g_app = nullptr;
CMenu* g_menu = nullptr;
bool g_levelResetting = false;
// The loading flag the memory manager and the file log read.
bool g_levelLoading = false;

void StartScripts() {
    // The console runners are set only after Lua has started, and CloseScripts clears them, so
    // they are not left pointing at a closed script state.
    APP_SERVICE(luaStart);
    SetConsoleRunners(GetAppServices().runConsoleLine, GetAppServices().runQuickConsole);
}

void CloseScripts() {
    APP_SERVICE(luaClose);
    SetConsoleRunners(nullptr, nullptr);
}

bool SameName(const char* a, const char* b) {
    // Case is ignored and null counts as empty, so null and "" are the same name.
    return !strcasecmp(a ? a : "", b ? b : "");
}

bool TipControlName(char* out, int size, const char* set, const char* action) {
    return APP_SERVICE(getActionControlName, out, size, set, action, "Pad1");
}

// DUSKMIRE_SEED, when it holds a seed.
bool FixedSeed(uint32_t* seed, bool warn) {
    const char* text = std::getenv("DUSKMIRE_SEED");
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The whole text must be digits that fit 32 bits: "12x" stops at the x and fails, "4294967296"
    // is one too large, and "-1" wraps to a huge value and fails too.
    if (end && !*end && value <= 0xffffffffull) {
        *seed = uint32_t(value);
        return true;
    }
    if (warn)
        DebugPrintf("WARNING : DUSKMIRE_SEED='%s' is not a number from 0 to 4294967295; the clock seeds\n", text);
    return false;
}

// The clock seeds the game's draws; DUSKMIRE_SEED fixes them so that a
// recorded run plays the same way every time.
uint32_t StartSeed() {
    uint32_t seed = 0;
    return FixedSeed(&seed, true) ? seed : uint32_t(std::time(nullptr));
}

// A fixed seed starts each level's draws afresh: how many the menu and the
// loading frames before it took depends on the machine's speed.
void ReseedForLevel() {
    // Stays quiet about a bad value because StartSeed has already warned. Without a valid fixed
    // seed the running sequence simply goes on.
    uint32_t seed = 0;
    if (FixedSeed(&seed, false))
        SRand(seed);
}

} // namespace

CApp* GetApp() {
    return g_app;
}
void SetApp(CApp* app) {
    g_app = app;
}
CMenu* GetMenu() {
    return g_menu;
}
bool IsLevelResetting() {
    return g_levelResetting;
}

CApp::CApp(const char* commandLine)
    : m_commandLine(nullptr), m_now(0), m_last(0), m_totalTime(0), m_active(true), m_netFlags(0), m_loadPending(true),
      m_paused(false), m_quit(false), m_history{0, 0, 0}, m_lastStep(0), m_timeOutAccumulator(0),
      m_dashboardLatch(false), m_disconnectLatch(false), m_enchantedForest(false) {
    SRand(StartSeed());
    APP_SERVICE(buildGvarIndex);
    BuildScorerPosIndex();
    SetEmbeddedGvars();
    // A null command line is stored as an empty one, and n + 1 takes the terminator along. If the
    // allocation fails the member stays null and GetCommandLine answers "".
    size_t n = std::strlen(commandLine ? commandLine : "");
    m_commandLine = static_cast<char*>(std::malloc(n + 1));
    if (m_commandLine)
        std::memcpy(m_commandLine, commandLine ? commandLine : "", n + 1);
    GetAppVars().DrawNextFrame = 1;
    NetResetNames();
    APP_SERVICE(allocSaveBlock);
}

CApp::~CApp() {
    APP_SERVICE(deleteSaveVars);
    APP_SERVICE(freeSaveBlock);
    NetFreeNames();
    std::free(m_commandLine);
    m_commandLine = nullptr;
    APP_SERVICE(freeLanguage);
    // Another object may have been set as the application since; its pointer must survive this
    // destructor.
    if (g_app == this)
        g_app = nullptr;
}

void CApp::SetPaused(bool paused) {
    m_paused = paused;
    if (paused)
        APP_SERVICE(stopAllRumble);
}

bool CApp::Init() {
    // Phase 2 does not run when phase 1 fails, for example when no game data is found.
    return InitPhase1() && InitPhase2();
}

bool CApp::HandleOption(const char*, const char*) {
    return false;
}

bool CApp::RunApp(const char*, const char*, int) {
    return false;
}

// Walks the line once, sending characters to the name after '-', to the value after ':' and
// nowhere otherwise. "-map:Levels/menu -window" calls HandleOption("map", "Levels/menu") and then
// HandleOption("window", "").
void CApp::ParseCommandLine() {
    const int kSize = 256;
    char name[kSize] = "", value[kSize] = "";
    char* target = nullptr; // the buffer characters go to, null outside a name or value
    int nameLen = 0, valueLen = 0;
    char quote = 0;
    auto put = [&](char c) {
        // Longer names and values keep their first 255 characters.
        if (target == name && nameLen < kSize - 1)
            name[nameLen++] = c, name[nameLen] = 0;
        else if (target == value && valueLen < kSize - 1)
            value[valueLen++] = c, value[valueLen] = 0;
    };
    auto hand = [&]() {
        // Repeated spaces hand over nothing, since the name is empty. With target null afterwards,
        // loose words between options are dropped.
        if (nameLen > 0)
            HandleOption(name, value);
        name[0] = value[0] = 0;
        nameLen = valueLen = 0;
        target = nullptr;
    };
    for (const char* p = GetCommandLine(); *p; ++p) {
        char c = *p;
        // Inside quotes every character but the closing quote is plain text, so a value with
        // spaces, dashes or colons must be quoted. The quotes themselves are not stored, and the
        // other kind of quote may appear inside.
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                put(c);
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ' ') {
            hand();
        } else if (c == '-') {
            // An unquoted dash starts a new name wherever it stands and discards what was
            // collected: "-a:b-c" hands over only the name "c".
            name[0] = value[0] = 0;
            nameLen = valueLen = 0;
            target = name;
        } else if (c == ':') {
            value[0] = 0;
            valueLen = 0;
            target = value;
        } else {
            put(c);
        }
    }
    // The last option has no space after it, so it is handed over here.
    hand();
}

bool CApp::InitPhase1() {
    StoreTimeStamp();
    SetRenderMainThread();
    GetAppVars().ReRunAtExitParams.clear();
    ResetRunState();
    ParseCommandLine();
    // A separate scan of the raw line, independent of HandleOption. Case is ignored and only the
    // first seven characters count, so "-Windowed" matches too. It must come before SetWindowed
    // below, which reads the result.
    for (const char* p = std::strchr(GetCommandLine(), '-'); p; p = std::strchr(p + 1, '-'))
        if (!strncasecmp(p, "-window", 7))
            GetRenderVars().FullScreen = 0;
    // Seeds a second time, so that with a fixed seed the draws start from the same point whatever
    // was drawn since the constructor.
    SRand(StartSeed());
    // Packs are mounted before the language is loaded and the game data is looked for, as both may
    // live in them.
    MountPacks();
    GetTime();
    APP_SERVICE(loadLanguage, SelectedLanguage.GetValue());
    // The check needs its service: when that is not set, start-up goes on without it.
    if (GetAppServices().gameDataPresent && !GetAppServices().gameDataPresent()) {
        // A refused or missing main pack: running on would show nothing and
        // still end as if all went well.
        static const char kNoData[] =
            "No game data was found: no level script and no language texts in the packs or in the data folder.";
        DebugPrintf("ERROR : %s\n", kNoData);
        MessageBox(kNoData, GetProductTitle(), MB_OK);
        return false;
    }
    SetWindowed(!IsFullscreen());
    APP_SERVICE(inputReset);
    APP_SERVICE(createInputDevices);
    APP_SERVICE(expandRegisteredTexts);
    CreateSurfaceTable();
    SoundSystemInit();
    InitEngine3D();
    CEffectSystem::CreateInstance();
    InitPhysics();
    SetEngineFrameCallback(ScorerSoundFrameCallback, 0);
    SetEngineFrameCallback(UpdateAndRenderScorers, 1);
    SetEngineFrameCallback(ScorerPrePassCallback, 2);
    return true;
}

bool CApp::MountPacks() {
    const AppVars& v = GetAppVars();
    return APP_SERVICE(mountGamePacks, v.ModFileName.c_str(), v.ModPathName.c_str());
}

void CApp::UnmountPacks() {
    APP_SERVICE(unmountPacks);
}

bool CApp::InitPhase2() {
    EngineStartupHook();
    ShowStartupLoadingScreen();
    AppVars& v = GetAppVars();
    // PreloadMode stays 1 while the menu is built and the scripts are started once and closed
    // again. The action class list and script state that last are made later by StartLevel, so
    // both must be closed here first.
    v.PreloadMode = 1;
    g_menu = new CMenu;
    AttachMenuRenderRequest(g_menu);
    g_menu->LoadModels();
    g_menu->CreateCameras();
    InitActClassList();
    StartScripts();
    CloseScripts();
    DoneActClassList();
    v.PreloadMode = 0;
    // On the frame clock the start-up movie ends under the start-up's
    // loading screen after the same steps on any machine (movies follow
    // that clock), a frame's step each, and the first level loads after it.
    if (FrameClockRunning())
        while (UpdateMovies(true) && !m_quit)
            AdvanceMovieClock();
    ProgressBarComplete();
    std::string first = v.iMap;
    // The true flag skips the teardown of a previous level, as there is none yet.
    LoadLevel(first.c_str(), true);
    // The loaded level waits for the movie's end; meanwhile its first frame's
    // targets are made ready, one between two movie steps.
    while (UpdateMovies(true) && !m_quit)
        PreLoadNextRenderTarget();
    g_VideoPlayVars.PlayVideoSkippable = 1;
    return true;
}

namespace {

// A level's folder is a data name: the load reads and writes below it
// (script bundle, scene caches, map files), so a name that leaves the data
// root, or is too long for one, is refused before anything is touched.
bool LevelNameAllowed(const char* name) {
    if (name && *name && CheckWriteName(name, nullptr))
        return true;
    DebugPrintf("ERROR : level '%s' refused; nothing is loaded\n", name ? name : "");
    return false;
}

} // namespace

void CApp::RequestLevelLoad(const char* name) {
    if (!LevelNameAllowed(name))
        return;
    m_requestedLevel = name;
    // Nothing is loaded here. RunFrame serves the request at the top of its next unpaused update
    // frame, and StartLevel clears the flag. A refused name returns earlier and leaves a former
    // request as it was.
    m_loadPending = true;
    GetAppVars().DrawNextFrame = 0;
    ShowLoadingTip(name);
}

const char* LoadingTipKind(const char* levelName, bool splitScreen, bool randomPositive) {
    if (splitScreen)
        return "Out";
    // Skips the seven characters of "Levels/", so the name must be at least that long;
    // ShowLoadingTip makes sure of it. The rest must match a whole entry, ignoring case:
    // "Levels/Bank" gives "Ind", "Levels/Bank2" gives "Out", and "Levels/menu" follows the draw.
    const char* rest = levelName + 7;
    static const char* const kIndoor[] = {"ABIndoor", "Orbit", "Bank", "Police", "Press", "Temple", "TownHall"};
    static const char* const kEither[] = {"ShipEdit", "Menu", "Junkyard", "Fake", "GamblinDen"};
    for (const char* n : kIndoor)
        if (!strcasecmp(rest, n))
            return "Ind";
    for (const char* n : kEither)
        if (!strcasecmp(rest, n))
            return randomPositive ? "Ind" : "Out";
    return "Out";
}

void ReplaceActionReferences(const char* text, char* out, int size,
                             bool (*lookup)(char* out, int size, const char* set, const char* action)) {
    std::string result;
    const char* p = text ? text : "";
    for (;;) {
        // Each reference is searched after the previous one, so a control
        // name that holds brackets cannot make the loop start over.
        const char* open = std::strchr(p, '[');
        // The three marks are searched in order, each from the one before. If one is missing, the
        // remaining text is copied unchanged and the loop ends.
        const char* dot = open ? std::strchr(open, '.') : nullptr;
        const char* close = dot ? std::strchr(dot, ']') : nullptr;
        if (!close) {
            result += p;
            break;
        }
        result.append(p, size_t(open - p));
        // For "Press [Pad.Jump] now" the marks are at 6, 10 and 15, so the set takes 10 - 6 - 1 =
        // 3 characters, "Pad", and the action 15 - 10 - 1 = 4, "Jump".
        std::string set(open + 1, size_t(dot - open - 1));
        std::string action(dot + 1, size_t(close - dot - 1));
        char name[256] = "";
        // A reference the lookup does not know stays in the text as written, brackets included.
        if (lookup && lookup(name, sizeof(name), set.c_str(), action.c_str()))
            result += name;
        else
            result.append(open, size_t(close - open + 1));
        p = close + 1;
    }
    StrCopyN(out, result.c_str(), size_t(size));
}

void CApp::ShowLoadingTip(const char* name) {
    if (!name || std::strlen(name) <= 7)
        return;
    if (!GetAppServices().getLanguageText)
        return;
    // The random draw is taken for every name that gets this far, even where the kind does not
    // depend on it.
    const char* kind = LoadingTipKind(name, SplitScreenVar() != 0, RandRange(-1, 1) > 0);
    char key[64];
    // The text under "LoadingTips_Ind_N" holds the number of tips; the tips themselves are
    // numbered from 0, as in "LoadingTips_Ind_3".
    std::snprintf(key, sizeof(key), "LoadingTips_%s_N", kind);
    const char* countText = APP_SERVICE(getLanguageText, key);
    if (!countText)
        return;
    char* end = nullptr;
    long count = std::strtol(countText, &end, 10);
    // end still at the start means that no number was read. The count must also be positive
    // because it divides below.
    if (end == countText || count <= 0) {
        DebugPrintf("WARNING : '%s' is not a tip count: '%s'\n", key, countText);
        return;
    }
    AppVars& v = GetAppVars();
    // The second modulo keeps the index in range for a negative counter: with 5 tips, -1 gives (-1
    // + 5) % 5 = 4, and 7 gives 2.
    int index = int(((long)v.iLoadMsgString % count + count) % count);
    // The counter moves on even if the tip's text is then missing, so the next load tries another
    // index.
    v.iLoadMsgString += 1;
    std::snprintf(key, sizeof(key), "LoadingTips_%s_%d", kind, index);
    const char* tip = APP_SERVICE(getLanguageText, key);
    if (!tip)
        return;
    char text[1024];
    ReplaceActionReferences(tip, text, sizeof(text), TipControlName);
    v.LoadMsgString = text;
    DebugPrintf("Loading string:\n     '%s'\n", text);
}

void CApp::LoadLevel(const char* name, bool initial) {
    if (!LevelNameAllowed(name)) {
        // Without this RunFrame would try the refused level again on every frame.
        m_loadPending = false;
        return;
    }
    // A copy is needed: name may point into m_requestedLevel or m_currentLevel, and both are
    // reassigned during the load.
    std::string level = name ? name : "";
    RenderVars& r = GetRenderVars();
    AppVars& v = GetAppVars();
    r.R_ShadowMapsSelfBias = 0;
    r.RT_AOIntensity = 60;
    double t0 = GetTime();
    DebugPrintf("Loading level at '%s'...\n", level.c_str());
    v.NumLoadLevels += 1;
    g_levelLoading = true;
    m_requestedLevel = level.c_str();
    // The old level is torn down before anything of the new one is made. The order also matters
    // for the comparison below, which still needs the old level's name.
    if (!initial) {
        BeginLevelLoading();
        ResetLevel();
        // The intro book belongs to the menu level: StartLevel opens it there, and leaving for
        // another level closes it.
        if (g_menu && !SameName(level.c_str(), "Levels/menu"))
            g_menu->CloseIntroBook();
        SoundLevelReset();
        if (CSoundSys* sound = GetSoundSys()) {
            // the music streams keep no queue of requests to clear
            sound->StopAllVoices();
            sound->StopAll();
            sound->BeginListeners();
        }
    }
    ReleaseAchievementPopup();
    // StartLevel has not run yet, so GetCurrentLevel still names the previous level. Another
    // level, or ForceReload, rebuilds the engine's level and the physics scene; on the first load
    // the current name is empty, which also leads here.
    if (!SameName(level.c_str(), GetCurrentLevel()) || v.ForceReload != 0) {
        if (!initial) {
            if (CSoundSys* sound = GetSoundSys())
                sound->ReleaseAll(false);
            ReleasePhysicsScene();
            LevelEndEngine3D();
        }
        SetMapPath(level.c_str());
        LevelInitEngine3D(false);
        v.ForceReload = 0;
        CreatePhysicsScene();
        GetPhysicsManager()->LoadLevelCollision(GetPhysicsSDK(), level.c_str());
    } else {
        // Restarting the same level keeps its physics scene and collision and only reloads the
        // engine's side.
        LevelReloadEngine3D();
        GetMiniGameVars().StickGameAActive = 0;
        GetMiniGameVars().StickGameBActive = 0;
    }
    SteamFrame();
    // Seeded here so that StartLevel draws from a fixed point, and again at the end so that the
    // number of draws made while loading does not carry over into play.
    ReseedForLevel();
    StartLevel(level.c_str());
    if (IsClientActive())
        RequestServerFullUpdate();
    EndLevelLoading();
    g_levelLoading = false;
    DebugPrintf("Level loaded in %.2f seconds\n", GetTime() - t0);
    // With "LogLevelMemory" on (the default), the level's memory report.
    WriteLevelMemoryLog(float(GetTime() - t0));
    EndLoadingScreen();
    ReseedForLevel();
    // With 0 here, the RunFrame that served this load clears R_DrawFrame before its Render and
    // raises this value to 1; R_DrawFrame is set again after that Render.
    v.DrawNextFrame = 0;
}

void CApp::StartLevel(const char* name) {
    m_enchantedForest = SameName(name, "Levels/2_2_Enchanted_forest");
    m_currentLevel = name;
    m_requestedLevel = name;
    m_loadPending = false;
    // Bit 2 is the server and bit 1 the client, so a process running both has 3. RunFrame tests
    // for 0: only then does it idle while inactive and cut long steps.
    m_netFlags = (IsServerActive() ? 2 : 0) | (IsClientActive() ? 1 : 0);
    if (g_menu && SameName(GetCurrentLevel(), "Levels/menu"))
        g_menu->OpenIntroBook();
    AppVars& v = GetAppVars();
    if (v.LoadSaveVars) {
        // Cleared before the load, so one request restores the variables once and later level
        // starts do not repeat it. The restore comes before StartScripts, so the scripts start
        // with the saved values in place.
        v.LoadSaveVars = false;
        if (APP_SERVICE(saveSlotUsed))
            APP_SERVICE(loadSaveVarsFromBlock);
    }
    InitActClassList();
    SetWorld(new cWorld);
    if (CEffectSystem* fx = CEffectSystem::GetInstance())
        fx->LevelStart();
    InitScorerSystem();
    v.DisableSkipSlot = GetAppVarDefaults().DisableSkipSlot;
    GetHudVars().PlayerCharName = GetHudVars().PlayerCharNameDefault;
    // The cast gives null both for a missing variable and for one of another type; either way it
    // is skipped.
    if (auto* dlc = dynamic_cast<cBGvar*>(FindGvar("PlayingDLC")))
        dlc->SetValue(false);
    // Scripts start last, when the world, the effects and the scorer system already exist.
    StartScripts();
}

void CApp::ResetLevel() {
    // IsLevelResetting answers true from here until the end of the teardown.
    g_levelResetting = true;
    APP_SERVICE(stopAllRumble);
    StopBrowser();
    // The world is emptied while scripts and AI managers still exist, but the object itself is
    // deleted only after they are gone. In between GetWorld still returns it.
    if (cWorld* world = GetWorld())
        world->ClearAll();
    CloseScripts();
    APP_SERVICE(clearAllFunctions);
    APP_SERVICE(deleteSaveVars);
    ReleaseNavigationGraphs();
    cAIBehaviourManager::Destroy();
    ReleaseAITeamList();
    ReleaseGrenadeController();
    ReleaseAITeamManager();
    ReleaseAIStatsManager();
    ReleaseAttackParamTable();
    ReleaseSmartObjectManager();
    ReleaseAIConvexTriggers();
    ReleaseSharedSteering();
    DestroySteeringBehaviours();
    ReleaseHearingManager();
    ReleaseBehaviourParamManager();
    DestroyBezierModifierManager();
    if (WarGameExists())
        WarGameClose();
    ShutdownScorerSystem();
    APP_SERVICE(clearInputScriptCallbacks);
    delete GetWorld();
    SetWorld(nullptr);
    // A reset can come when no list is open, as phase 2 closes the one it made, so this must be
    // tested.
    if (HasActClassList())
        DoneActClassList();
    g_levelResetting = false;
}

void CApp::Shutdown() {
    // Network games end first, while the level they use is still loaded.
    if (IsServerActive())
        StopServer("");
    if (IsClientActive())
        StopClientAndLoadLevel("");
    ResetLevel();
    if (g_menu)
        g_menu->CloseIntroBook();
    SoundLevelReset();
    CEffectSystem::DestroyInstance();
    SoundSystemShutdown();
    ShutdownPhysics();
    ReleaseScorerPosIndex();
    CloseFonts(); // the shell never closes the engine front end itself
    // The render request is detached before the menu it points to is deleted.
    AttachMenuRenderRequest(nullptr);
    delete g_menu;
    g_menu = nullptr;
    if (CMotorApp* motor = GetMotorApp())
        motor->DeleteDeviceObjects(0);
    // The level world holds models: it goes before the engine's memory does.
    ReleaseWorld3D();
    DestroySurfaceTable();
    APP_SERVICE(shutdownInputDevices);
    APP_SERVICE(shutdownEditor);
    UnmountPacks();
    APP_SERVICE(saveConfig);
    // InitPhase1 empties these parameters, so the program is started again only if this run asked
    // for it. It happens last, with the packs unmounted and the configuration saved.
    const std::string params = GetAppVars().ReRunAtExitParams;
    if (!params.empty()) {
        char program[4096];
        if (GetProgramPath(program, sizeof(program)))
            RunApp(program, params.c_str(), 0);
        else
            DebugPrintf("WARNING : the program path could not be read; not started again\n");
    }
}

void ResetLoadingProgress() {
    GetMiniGameVars().StickGameAActive = 0;
    GetMiniGameVars().StickGameBActive = 0;
}

void CApp::EndLoadingScreen() {
    if (cScorer* layer = GetScorerLayer(0))
        layer->StopMiniGames();
}

cEntity* FindEntity(const char* name) {
    cWorld* world = GetWorld();
    return world ? world->FindEntity(name) : nullptr;
}

float GetWorldTimerSpeed() {
    cWorld* world = GetWorld();
    // Without a world, time runs at normal speed.
    return world ? world->GetTimerSpeed() : 1.0f;
}
