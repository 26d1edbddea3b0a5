// CApp: the one application object.
//
// It owns the order in which the whole game starts (two phases), loads and
// unloads levels, drives each frame and shuts down. Subsystems reach it
// through the application pointer. A level is named by a path such as
// "Levels/menu"; a level change is requested and served at the start of the
// next frame, so no frame ever runs between a level's reset and its start.
// CWinApp adds the window, the clock and the end of the process.
#pragma once

#include "Global/Name.h"

class CMenu;
class cWorld;
class cEntity;

class CApp {
public:
    explicit CApp(const char* commandLine);
    virtual ~CApp();
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;

    virtual void ResetLevel();
    virtual void StartLevel(const char* name);
    virtual bool Init();
    virtual bool RunFrame(bool update);
    virtual void Render();
    virtual void Shutdown();
    virtual void LoadLevel(const char* name, bool initial);
    virtual void SoundHook() {}
    virtual bool MountPacks();
    virtual void UnmountPacks();
    virtual void Quit() {}
    virtual void Update(float step);
    virtual bool HandleOption(const char* name, const char* value);
    virtual void ResetRunState() {}
    virtual double GetTime() = 0;
    virtual double GetTotalTime() { return m_totalTime; }
    virtual void SetWindowed(bool windowed) = 0;
    virtual void PlatformHook1() = 0;
    virtual int PlatformHook2() = 0;
    virtual bool RunApp(const char* program, const char* arguments, int ignored);
    virtual bool IsDashboardActive() { return false; }
    virtual bool IsSystemOverlayActive() { return false; }

    bool InitPhase1();
    bool InitPhase2();
    // Ends the shell's side of a loading screen: the mini-games of HUD layer 0 stop.
    void EndLoadingScreen();
    void RequestLevelLoad(const char* name);
    void ShowLoadingTip(const char* name);
    void ParseCommandLine();
    float SmoothTimeStep(float step);
    bool TimeOutTick(float step, bool fire);

    // State the window code, the frame driver and scripts read and write.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    bool IsPaused() const { return m_paused; }
    // Setting the pause stops the rumble of every pad.
    void SetPaused(bool paused);
    bool IsQuit() const { return m_quit; }
    void SetQuit(bool quit) { m_quit = quit; }
    // The program's exit status once the message loop ends.
    int GetExitCode() const { return m_exitCode; }
    void SetExitCode(int code) { m_exitCode = code; }
    int GetNetFlags() const { return m_netFlags; }
    void SetNetFlags(int flags) { m_netFlags = flags; }
    bool IsLoadPending() const { return m_loadPending; }
    const char* GetCurrentLevel() const { return m_currentLevel.c_str() ? m_currentLevel.c_str() : ""; }
    const char* GetRequestedLevel() const { return m_requestedLevel.c_str() ? m_requestedLevel.c_str() : ""; }
    const char* GetCommandLine() const { return m_commandLine ? m_commandLine : ""; }
    float GetLastStep() const { return m_lastStep; }
    double GetNow() const { return m_now; }
    bool IsEnchantedForest() const { return m_enchantedForest; }

protected:
    char* m_commandLine;
    double m_now;
    double m_last;
    double m_totalTime;
    bool m_active;
    int m_netFlags;
    CName m_currentLevel;
    CName m_requestedLevel;
    bool m_loadPending;
    bool m_paused;
    bool m_quit;
    int m_exitCode = 0;

    // Frame driver state.
    float m_history[3];
    float m_lastStep;
    float m_timeOutAccumulator;
    bool m_dashboardLatch;
    bool m_disconnectLatch;
    bool m_enchantedForest;
};

// The application pointer; null before creation.
CApp* GetApp();
void SetApp(CApp* app);
// The menu, the level-reset flag (the level's world is GetWorld, World/World.h).
CMenu* GetMenu();
bool IsLevelResetting();

void ResetLoadingProgress();
cEntity* FindEntity(const char* name);
float GetWorldTimerSpeed();

// The loading tip of a level: the kind ("Ind" or "Out") chosen by its name.
// randomPositive is the draw for names that choose at random.
const char* LoadingTipKind(const char* levelName, bool splitScreen, bool randomPositive);
// Replaces each "[set.action]" of text by the name the lookup gives; a
// bracket without its closing part ends the replacing (the text stays).
void ReplaceActionReferences(const char* text, char* out, int size,
                             bool (*lookup)(char* out, int size, const char* set, const char* action));
// The shortest step a sub-step may have; smaller MaxTimeSlotSize values are raised to it.
const float kMinTimeSlotSize = 0.001f;
