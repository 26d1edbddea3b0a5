// The front-end menu drawn as a 3D travel book: the book and intro models
// with their seven states, the fades in and out, the camera that glides
// between three fixed positions, a gentle random sway, light slots, the
// book's sounds and the events scripts receive.
//
// One menu lives from start-up phase 2 to shutdown; the render side calls
// FrameUpdate every drawn frame. Scripts reach it through "Game.GetMenu".
#pragma once

#include "Global/Math/SmoothRandomValue.h"
#include "Global/Math/Vector.h"
#include "Global/Script/BaseScriptType.h"

#include <string>

class CModelCamera;
class CModelo;
class CModeloHandle;
class cObjectLight;
class cPy_Function;

// A camera position, angles (radians) and field of view (radians) the
// menu's render camera blends between.
class cMenuCameraStatus : public cBaseScriptType {
public:
    cMenuCameraStatus(const V3D& position, const V3D& angles, float fov);
    const char* GetTypeName() const override { return "MenuCameraStatus"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;

    V3D pos;
    V3D ang;
    float fov;
};
cMenuCameraStatus& MenuCamClosed();
cMenuCameraStatus& MenuCamLoop();
cMenuCameraStatus& MenuCamRender();

// The menu's settings (configuration variables of the same names).
struct sMenuVars {
    int Menu = 1;
    std::string OnTurnPageFwdSound = "PageFwd";
    std::string OnTurnPageBackSound = "PageBack";
    int NumSoundsTurnPage = 3;
    float OnTurnPageSoundVol = 1;
    std::string OnCloseBookSound = "CloseBook";
    std::string OnOpenBookSound = "OpenBook";
    float OnCloseBookSoundVolume = 1;
    float OnOpenBookSoundVolume = 1;
    std::string OnFadeInBookSound = "BookFadeIn";
    std::string OnFadeOutBookSound = "BookFadeOut";
    float OnFadeInBookSoundVolume = 1;
    float OnFadeOutBookSoundVolume = 1;
    std::string OnBookFirstAppearSound = "BookFadeInLarge";
    float OnBookFirstAppearSoundVolume = 1;
    float MenuTurnPageSpeed = 4;
    int ShowAldricOnBook = 0;
    int AreAdvancedOptionsBlocked = 0;
    bool MenuMotionBlur = false;
};
sMenuVars& MenuVars();

// How the menu plays its sounds; tests replace them to record the calls.
struct sMenuSoundHooks {
    bool (*play)(const char* name, float volume, float second) = nullptr;
    bool (*playRandom)(const char* base, unsigned count, float volume, float second) = nullptr;
};
sMenuSoundHooks& MenuSoundHooks();

class CMenu : public cBaseScriptType {
public:
    enum {
        STATE_INIT = 0,
        STATE_LOOP_CLOSED = 1,
        STATE_OPEN = 2,
        STATE_CLOSE = 3,
        STATE_PREV = 4,
        STATE_NEXT = 5,
        STATE_LOOP = 6,
        STATE_COUNT = 7
    };
    enum { LIGHT_SLOTS = 3 };

    CMenu();
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    const char* GetTypeName() const override { return "Menu"; }
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector3(const char* name, double* x, double* y, double* z, bool set) override;
    bool AccessObject(const char* name, cBaseScriptType** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void LoadModels();
    void CreateCameras();
    void OpenIntroBook();
    void CloseIntroBook();
    bool IsIntroBookOpen() const { return m_intro != nullptr; }

    // The clock step, fades and ready countdown (clock: CApp::GetTime).
    void Update();
    void Update(double now);
    void UpdateCamera();
    void Animate();
    // What the render side runs every drawn frame.
    void FrameUpdate();

    float GetOpenProgress() const;
    float GetFadeWeight() const;
    CModelo* GetModel(int i) const;
    CModelCamera* GetRenderCamera() const { return m_renderCamera; }
    CModelCamera* GetBackgroundCamera() const { return m_backgroundCamera; }
    CModelo* GetLightModel(int i) const;
    int GetPageSide(int kind) const;

    // The states and the script calls behind them.
    void EnterState(int state) { EnterState(state, false); }
    void DoFadeIn(const char* callback);
    void DoFadeOut(const char* callback);
    void DoShow();
    void DoHide();
    void SetPulse(float shortest, float longest, float otherShortest, float otherLongest);
    cObjectLight* CreateLight(float slot, const char* name);

    // On screen for the HUD: active, a fade running, or opening.
    bool IsActive() const { return m_active || m_fadeRate != 0 || m_state == STATE_OPEN; }
    // The active flag alone (the script's "IsActive").
    bool GetActive() const { return m_active; }
    void SetActive(bool on);
    // The book's scene shows: active and no game frame asked for.
    bool SceneShowing() const { return m_active && !m_renderRequest; }
    bool SceneSuspended() const { return !m_ready; }
    // The game frame under the book: set by "NeedRender", cleared by the render frame.
    bool NeedRender() const { return m_renderRequest; }
    bool* RenderRequest() { return &m_renderRequest; }
    void SetNeedRender(bool on) { m_renderRequest = on; }
    bool IsReady() const { return m_ready; }
    void SetReady(bool on) { m_ready = on; }
    // Frames until ready again (the loading screens' start countdown).
    void SetReadyCountdown(int frames) { m_readyCountdown = frames; }
    int GetReadyCountdown() const { return m_readyCountdown; }

    int GetState() const { return m_state; }
    float GetFadeRate() const { return m_fadeRate; }
    float GetFadeRemaining() const { return m_fadeRemaining; }
    float GetStep() const { return m_step; }
    // The menu's running clock in seconds (the sum of its steps).
    float GetTotalTime() const { return m_totalTime; }
    bool IsPageSoundPending() const { return m_pageSoundPending; }
    // Set by an accept and cleared by a cancel in a HUD layer while the book
    // is open over the game.
    void SetAccept(bool on) { m_accept = on; }
    bool GetAccept() const { return m_accept; }
    CModeloHandle* GetBook() const { return m_book; }
    CModeloHandle* GetIntro() const { return m_intro; }
    int GetBookAnimation(int state) const { return m_bookAnims[state]; }
    int GetIntroAnimation(int state) const { return m_introAnims[state]; }
    cObjectLight* GetLight(int slot) const { return m_lightObjects[slot]; }
    V3D GetAngDelta() const { return m_angDelta; }
    V3D GetPosDelta() const { return m_posDelta; }

private:
    void EnterState(int state, bool fromIntro);
    void PlaceModel(CModeloHandle* model, bool ornaments, float progress);
    float ChannelFraction() const;
    void FadeOutBegin();

    V3D m_angDelta;
    V3D m_posDelta;
    V3D m_limitAngDelta;
    float m_angDeltaSpeed;
    SmoothRandomValue m_random[6];
    V3D m_limitAngPulse;
    V3D m_limitPosPulse;
    V3D m_pos;
    V3D m_ang;
    CModeloHandle* m_book;
    CModeloHandle* m_intro;
    float m_clasp;
    int m_claspNode;
    float m_clock;
    float m_step;
    float m_previousSteps[3];
    float m_totalTime;
    CModelCamera* m_renderCamera;
    CModelCamera* m_backgroundCamera;
    CModeloHandle* m_lightModels[LIGHT_SLOTS];
    cObjectLight* m_lightObjects[LIGHT_SLOTS];
    int m_state;
    bool m_active;
    int m_bookAnims[STATE_COUNT];
    int m_introAnims[STATE_COUNT];
    float m_fadeRate;
    float m_fadeRemaining;
    bool m_renderRequest;
    bool m_ready;
    int m_readyCountdown;
    bool m_pageSoundPending;
    bool m_accept = false;
    cPy_Function* m_onFadeIn;
    cPy_Function* m_onFadeOut;
    cPy_Function* m_onLoop;
    cPy_Function* m_onBeginPageTurn;
    cPy_Function* m_onEndPageTurn;
    cPy_Function* m_onBeginClose;
    cPy_Function* m_onBeginFadeOut;
    int m_savedMotionBlur;
};

// The render side, model manager, texture effects and the Game library's
// view of the menu (part of the game's wiring).
void InstallMenuWiring();
// The render frame clears the menu's render request once it drew the game
// frame asked for; set when the menu is made, cleared when it goes.
void AttachMenuRenderRequest(CMenu* menu);
