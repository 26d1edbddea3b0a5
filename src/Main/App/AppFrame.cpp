// The frame driver: a pending level change, the clock, a clamped and
// smoothed step, input, fixed world sub-steps, two script events on rising
// edges, the scene controller and presets, the render and the after-draw
// duties. Long frames lose their excess (without network mode) instead of
// running many sub-steps; the sub-step length is kept to a sane minimum so
// a bad setting cannot stall the frame.
#include "Main/App/App.h"

#include "Engine3d/Engine/Engine3D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/ScenePresets.h"
#include "Main/App/AppServices.h"
#include "Main/App/AppVars.h"
#include "Main/App/ConsoleExecute.h"
#include "Main/App/StartInput.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/Game/GameClient.h"
#include "Net/Game/GameServer.h"
#include "Net/NetBrowser.h"
#include "Net/NetModes.h"
#include "Net/transport.h"
#include "World/World.h"
#include "hud/ScorerSystem.h"
#include "platform/window/SystemInfo.h"

#include <cmath>
#include <cstdlib>

namespace {

// A frame never runs more world steps than this, whatever the slot size.
const int kMaxSubSteps = 1000;

float g_loggedSlot = -1.0f;

// The sub-step length to use for a step: MaxTimeSlotSize unless it is not a
// number, zero, negative or so small that the step would need more than
// kMaxSubSteps updates.
float EffectiveSlotSize(float step) {
    float slot = GetAppVars().MaxTimeSlotSize;
    float used = slot;
    if (!(used >= kMinTimeSlotSize))
        used = kMinTimeSlotSize;
    if (step / used > float(kMaxSubSteps))
        used = step / float(kMaxSubSteps);
    if (used != slot && slot != g_loggedSlot) {
        g_loggedSlot = slot;
        DebugPrintf("WARNING : MaxTimeSlotSize %g is too small; sub-steps of %g are used\n", slot, used);
    }
    return used;
}

bool HardSavePending() {
    return APP_SERVICE(isHardSavePending);
}

void RisingEdge(bool value, bool* latch, const char* line) {
    if (!value) {
        *latch = false;
        return;
    }
    if (!*latch && !HardSavePending()) {
        *latch = true;
        ExecuteConsoleLine(line);
    }
}

// A console line handed to the run (DUSKMIRE_CONSOLE, as if typed at the
// console), run once at the end of the first level frame that shows no
// loading screen. True from that frame on (with or without a line).
bool RunStartConsoleLine() {
    static bool done = false;
    if (done)
        return true;
    if (LoadingScreenActive() || !GetWorld())
        return false;
    done = true;
    const char* line = std::getenv("DUSKMIRE_CONSOLE");
    if (!line || !*line)
        return true;
    const int failures = NetModeState().startFailures;
    ExecuteConsoleLine(line);
    // A run started to serve or join is over when that fails.
    if (NetModeState().startFailures != failures && GetApp()) {
        DebugPrintf("ERROR : the start line '%s' could not start its network game; quitting\n", line);
        GetApp()->SetExitCode(1);
        GetApp()->Quit();
    }
    return true;
}

} // namespace

float CApp::SmoothTimeStep(float x) {
    float result = x;
    if (GetAppVars().SmoothSlotTime != 0) {
        result = 0.2f * (m_history[1] + m_history[2]) + 0.3f * (m_history[0] + x);
        m_history[2] = m_history[1];
        m_history[1] = m_history[0];
        m_history[0] = x;
    }
    m_lastStep = result;
    return result;
}

bool CApp::TimeOutTick(float step, bool fire) {
    AppVars& v = GetAppVars();
    if (v.TimeOutTime <= 0 || !v.TimeOutFunc.IsSet())
        return false;
    m_timeOutAccumulator += step;
    if (m_timeOutAccumulator <= v.TimeOutTime)
        return false;
    if (fire) {
        v.TimeOutFunc.CallOnce();
        m_timeOutAccumulator = 0;
    }
    return true;
}

void CApp::Update(float step) {
    TimeOutTick(step, true);
    if (cWorld* world = GetWorld())
        world->Update(step * GetAppVars().WorldTimerSpeed);
}

void CApp::Render() {
    // The world's debug shapes go out with this frame; they blink on the HUD clock.
    if (cWorld* world = GetWorld()) {
        cScorer* hud = GetScorerLayer(0);
        world->DrawDebug(hud ? hud->GetTime() : 0.0f);
    }
    // The on-screen error display shows nothing; the error is in the log.
    EngineFramePrepare();
}

bool CApp::RunFrame(bool update) {
    AppVars& v = GetAppVars();
    if (update && !m_paused && m_loadPending) {
        std::string level = GetRequestedLevel();
        LoadLevel(level.c_str(), false);
    }
    m_now = GetTime();
    if (m_netFlags == 0 && !m_active) {
        PlatformSleepMs(1);
        if (v.DrawNextFrame != 2)
            return false;
    }
    double dt = m_now - m_last;
    if (dt <= 0.000001)
        return false;
    m_last = m_now;
    if (m_netFlags == 0 && dt > 0.1 && v.DisableSkipSlot == 0)
        dt = 0.1;
    else if (dt < 0.001)
        dt = 0.001;
    float step = SmoothTimeStep(float(dt));
    if (update) {
        // Recorded input runs on the world time of the frame's fixed steps.
        APP_SERVICE(advanceRecordedInput, m_paused ? 0.0f : step * v.WorldTimerSpeed);
        APP_SERVICE(inputUpdate, step);
        APP_SERVICE(pollEditor);
        // The network modes step once a frame, ahead of the world.
        if (IsServerActive())
            ServerUpdate();
        if (IsClientActive())
            ClientUpdate();
        if (NetTransportMode() == NET_MODE_BROWSER)
            BrowserPoll();
        if (!m_paused) {
            m_totalTime += step;
            float slot = EffectiveSlotSize(step);
            if (step > 2 * slot) {
                Update(slot);
                APP_SERVICE(actionsConsumeEdges);
                float rest = step - slot;
                while (rest > slot) {
                    Update(slot);
                    rest -= slot;
                }
                Update(rest);
            } else {
                Update(step);
            }
            v.IsConsoleDashboard = IsDashboardActive();
            RisingEdge(v.IsConsoleDashboard, &m_dashboardLatch, "Menu.OnDashboard()");
            RisingEdge(v.IsControllerDisconnected, &m_disconnectLatch, "Menu.ControllerDisconnected()");
        }
        if (CSceneController* scene = GetActiveSceneController())
            scene->Frame();
        GetSectorPresetManager()->Update();
        GetEnvironmentPresetManager()->Update();
        if (v.DrawNextFrame > 0) {
            v.DrawNextFrame = 1;
        } else {
            v.DrawNextFrame += 1;
            GetRenderVars().R_DrawFrame = 0;
        }
    }
    Render();
    if (!update)
        return true;
    if (v.ToolMode == 1)
        APP_SERVICE(editorFrame);
    v.FrameCounter = int(unsigned(v.FrameCounter) + 1u); // wraps, never overflows
    GetRenderVars().R_DrawFrame = 1;
    APP_SERVICE(completeHardSave);
    v.AfterDrawCallback.CallOnce();
    v.SaveGameAfterDrawCallback.CallOnce();
    UpdateSplashPictures();
    RunStartInput(RunStartConsoleLine());
    return true;
}
