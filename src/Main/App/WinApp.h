// CWinApp: the application object with its window.
//
// It fixes the working folder, creates the game window, answers the window's
// messages, keeps the window's size, position and state in the display
// settings, provides the clock, resizes the render device once a size change
// has settled, starts programs and ends the process. The process ends inside
// Shutdown, after any save job in progress has finished.
#pragma once

#include "Main/App/App.h"
#include "platform/window/Window.h"

#include <string>

class CWinApp : public CApp {
public:
    CWinApp(void* instance, void* previousInstance, const char* commandLine, int showCommand);
    ~CWinApp() override;

    bool Init() override;
    bool RunFrame(bool update) override { return CApp::RunFrame(update); }
    bool Frame(bool update);
    void Shutdown() override;
    void SoundHook() override;
    void Quit() override;
    bool HandleOption(const char* name, const char* value) override { return CApp::HandleOption(name, value); }
    void ResetRunState() override { CApp::ResetRunState(); }
    double GetTime() override;
    void SetWindowed(bool) override {}
    void PlatformHook1() override {}
    int PlatformHook2() override { return 0; }
    bool RunApp(const char* program, const char* arguments, int ignored) override;

    // One window message; the result the design's window procedure gives.
    int WndProc(const WindowEvent& event);
    bool RegisterAndCreateWindow();
    bool CreateAppWindow();
    void TrackWindowPlacement();
    float GetResizeCountdown() const { return m_resizeCountdown; }

private:
    bool m_hasWindow;
    float m_resizeCountdown;
    double m_previousFrameTime;
    bool m_savedPaused;
    // Clock state.
    bool m_clockStarted;
    bool m_highResolution;
    int64_t m_frequency;
    int64_t m_startCount;
    uint32_t m_startMs;
};

// The product title: "Duskmire: Oath of Cinders - " and the edition.
const char* GetProductTitle();
void SetDisplayAspect(float ratio);
int DefaultWindowWidth();
// Takes and dispatches every waiting message without running frames.
void PumpMessages();
void SetDebugWindowLayout();

// The data root for a start in currentFolder: the parent of the program's
// folder. A development layout ("/Code/" or "/tools/" in the current folder)
// uses the program's real path; a start inside a data folder (it holds
// "Scripts" or "Language") stays where it is.
std::string DataRootFor(const std::string& currentFolder, const std::string& programPath, bool currentIsDataRoot);
