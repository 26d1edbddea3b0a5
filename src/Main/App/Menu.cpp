// The front-end menu: the travel book.
#include "Main/App/Menu.h"

#include "Engine3d/Engine/ModelCamera.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Modelo.h"
#include "Engine3d/Engine/NodoR.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/ObjParts/ObjectLight.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/App/App.h"
#include "Main/App/AppVars.h"
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Degrees in one radian: multiply to show an angle to a script, divide to store one.
const float kDegrees = 180.0f / 3.14159265f;

// A null name matches nothing; b must not be null.
bool Is(const char* a, const char* b) {
    return a && std::strcmp(a, b) == 0;
}

// Vector members: angles are read and written in degrees.
bool Vector(V3D& v, double* x, double* y, double* z, bool set, bool degrees) {
    // A script's 90 is stored as 90 / 57.296 = 1.571 radians and reads back as 90. Positions use a
    // factor of 1.
    const float k = degrees ? kDegrees : 1.0f;
    if (set) {
        v = V3D(float(*x) / k, float(*y) / k, float(*z) / k);
    } else {
        *x = double(v.x * k);
        *y = double(v.y * k);
        *z = double(v.z * k);
    }
    // The result tells the caller that the name was handled, so an accessor can return it
    // directly.
    return true;
}

// V and D stand above the gvars because statics in one source file are made in order, and each
// gvar takes addresses inside both.
sMenuVars& V = MenuVars();
sMenuVars D;

// At 0 SetActive turns every request to show the menu into a hide.
cIGvar MenuGvar("Menu", &V.Menu, &D.Menu, 0, " Menu Active (0/1)");
cSGvar OnTurnPageFwdSoundGvar("OnTurnPageFwdSound", &V.OnTurnPageFwdSound, &D.OnTurnPageFwdSound, 0,
                              "Prefix for page turning sound (forward)");
cSGvar OnTurnPageBackSoundGvar("OnTurnPageBackSound", &V.OnTurnPageBackSound, &D.OnTurnPageBackSound, 0,
                               "Prefix for page turning sound (backward)");
// At 0 or below page turns are silent, as PlayRandomSound then plays nothing.
cIGvar NumSoundsTurnPageGvar("NumSoundsTurnPage", &V.NumSoundsTurnPage, &D.NumSoundsTurnPage, 0,
                             "Number of random sounds for page turning");
cFGvar OnTurnPageSoundVolGvar("OnTurnPageSoundVol", &V.OnTurnPageSoundVol, &D.OnTurnPageSoundVol, 0,
                              "Set the page turn volume");
cSGvar OnCloseBookSoundGvar("OnCloseBookSound", &V.OnCloseBookSound, &D.OnCloseBookSound, 0,
                            "Name of sound for book closing");
cSGvar OnOpenBookSoundGvar("OnOpenBookSound", &V.OnOpenBookSound, &D.OnOpenBookSound, 0,
                           "Name of sound for book opening");
cFGvar OnCloseBookSoundVolumeGvar("OnCloseBookSoundVolume", &V.OnCloseBookSoundVolume, &D.OnCloseBookSoundVolume, 0,
                                  "Sound volume for book closing");
cFGvar OnOpenBookSoundVolumeGvar("OnOpenBookSoundVolume", &V.OnOpenBookSoundVolume, &D.OnOpenBookSoundVolume, 0,
                                 "Sound volume for book opening");
cSGvar OnFadeInBookSoundGvar("OnFadeInBookSound", &V.OnFadeInBookSound, &D.OnFadeInBookSound, 0,
                             "Name of sound for book fade-in");
cSGvar OnFadeOutBookSoundGvar("OnFadeOutBookSound", &V.OnFadeOutBookSound, &D.OnFadeOutBookSound, 0,
                              "Name of sound for book fade-out");
cFGvar OnFadeInBookSoundVolumeGvar("OnFadeInBookSoundVolume", &V.OnFadeInBookSoundVolume,
                                   &D.OnFadeInBookSoundVolume, 0, "Sound volume for book fade-in");
cFGvar OnFadeOutBookSoundVolumeGvar("OnFadeOutBookSoundVolume", &V.OnFadeOutBookSoundVolume,
                                    &D.OnFadeOutBookSoundVolume, 0, "Sound volume for book fade-out");
cSGvar OnBookFirstAppearSoundGvar("OnBookFirstAppearSound", &V.OnBookFirstAppearSound, &D.OnBookFirstAppearSound, 0,
                                  "Name of sound for book first appearance");
cFGvar OnBookFirstAppearSoundVolumeGvar("OnBookFirstAppearSoundVolume", &V.OnBookFirstAppearSoundVolume,
                                        &D.OnBookFirstAppearSoundVolume, 0, "Sound volume for first appearance");
// Scales the animation step only while a page turns: at 2 a turn takes half the time.
cFGvar MenuTurnPageSpeedGvar("MenuTurnPageSpeed", &V.MenuTurnPageSpeed, &D.MenuTurnPageSpeed, 0,
                             "Menu Turn Page Speed");
cIGvar ShowAldricOnBookGvar("ShowAldricOnBook", &V.ShowAldricOnBook, &D.ShowAldricOnBook, 0, "Show Aldric on book");
cIGvar AreAdvancedOptionsBlockedGvar("AreAdvancedOptionsBlocked", &V.AreAdvancedOptionsBlocked,
                                     &D.AreAdvancedOptionsBlocked, 0, "Advanced options blocked");
// While this is off, SetActive writes RT_PixelMotionBlur itself whenever the menu shows or hides.
cBGvar MenuMotionBlurGvar("MenuMotionBlur", &V.MenuMotionBlur, &D.MenuMotionBlur, 0, "Motion blur option on the menu");

// A null hook means silence, not an error.
void PlaySound(const std::string& name, float volume) {
    sMenuSoundHooks& h = MenuSoundHooks();
    if (h.play)
        h.play(name.c_str(), volume, 0.0f);
}

// The count is tested before the cast, since -1 as unsigned would be a huge number of sounds.
void PlayRandomSound(const std::string& base, int count, float volume) {
    sMenuSoundHooks& h = MenuSoundHooks();
    if (h.playRandom && count > 0)
        h.playRandom(base.c_str(), unsigned(count), volume, 0.0f);
}

// Callbacks are optional, and a script may have named none. The object itself must exist; the
// constructor makes all seven.
void CallIfSet(cPy_Function* f) {
    if (f->IsSet())
        f->Call(false);
}

// Book and intro animations of each state: file, loop flag, cross-fade.
struct sStateAnim {
    const char* book;
    // Null where the intro book has no part in the state; its index then stays -1 and
    // PlayStateAnimation passes it over.
    const char* intro;
    bool loops;
    float blend;
};
// Indexed by state, so the rows must keep the order of CMenu's STATE_ values. Only the opening row
// has a blend time.
const sStateAnim kAnims[CMenu::STATE_COUNT] = {
    {"models/menu/Ingame_AnmInit.m3d", "models/menu/Intro_AnmInit.m3d", false, 0.0f},
    {"models/menu/Ingame_AnmLoopClosed.m3d", "models/menu/Intro_AnmLoopClosed.m3d", true, 0.0f},
    {"models/menu/Ingame_AnmOpen.m3d", "models/menu/Intro_AnmOpen.m3d", false, 0.5f},
    {"models/menu/Ingame_AnmClose.m3d", "models/menu/Intro_AnmClose.m3d", false, 0.0f},
    {"models/menu/Ingame_AnmPrev.m3d", nullptr, false, 0.0f},
    {"models/menu/Ingame_AnmNext.m3d", nullptr, false, 0.0f},
    {"models/menu/Ingame_AnmLoop.m3d", nullptr, true, 0.0f},
};

// Returns the index even when the settings below were left out. A negative index means there is
// nothing to play for that state.
int AddStateAnimation(CModeloHandle* model, const char* file, bool loops, float blend) {
    const int index = model->AddAnimation(file);
    if (index >= 0 && model->GetModel()) {
        model->SetAnimationLoop(index, loops);
        model->SetAnimationBlendTime(index, blend);
    }
    return index;
}

// Plays a state's animation on channel 0; the open state cross-fades from the one playing.
void PlayStateAnimation(CModeloHandle* model, int animation, int state) {
    // A negative index leaves the model's present animation running.
    if (!model || animation < 0)
        return;
    // Stopping channel 0 first leaves nothing to blend from. The open state skips this, so its 0.5
    // blend can start from the closed pose.
    if (state != CMenu::STATE_OPEN && model->GetModel())
        model->StopAnimation(0);
    model->PlayAnimation(animation, 0);
    model->InvalidateNodeCache();
}

// The clasp node when it carries a node effect (its value opens the clasp), else -1.
int ClaspNode(CModeloHandle* book) {
    CModelo* model = book->GetModel();
    // No model, no such node and a node without an effect all give -1, so users of the result need
    // just one test, for 0 or more.
    const int node = model ? book->FindNode("BoB_TravelBook_Cierre") : -1;
    CNodoR* entry = node >= 0 ? model->GetEntry(node) : nullptr;
    return entry && entry->nodeEffect ? node : -1;
}

} // namespace

// Made on the first call, so static initialisers in any source file may use it, whatever order
// they run in.
sMenuVars& MenuVars() {
    static sMenuVars vars;
    return vars;
}

// The hooks start at the scorer's functions. The reference lets a caller put in others, or null
// for silence.
sMenuSoundHooks& MenuSoundHooks() {
    static sMenuSoundHooks hooks{PlayScorerSound, PlayRandomScorerSound};
    return hooks;
}

// ---- camera statuses ----

cMenuCameraStatus::cMenuCameraStatus(const V3D& position, const V3D& angles, float fieldOfView)
    : pos(position), ang(angles), fov(fieldOfView) {}

// FOV is degrees for scripts and radians inside: 0.785 reads as about 45. Other names go to the
// base type.
bool cMenuCameraStatus::AccessFloat(const char* name, double* value, bool set) {
    if (!Is(name, "FOV"))
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        fov = float(*value) / kDegrees;
    else
        *value = double(fov * kDegrees);
    return true;
}

bool cMenuCameraStatus::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    if (Is(name, "Pos"))
        return Vector(pos, x, y, z, set, false);
    if (Is(name, "Ang"))
        return Vector(ang, x, y, z, set, true);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

cMenuCameraStatus& MenuCamClosed() {
    static cMenuCameraStatus s(V3D(0, 35.06237f, -16.668262f), V3D(1.1432985f, 0, 0), 0.785f);
    return s;
}
// Starts equal to the closed status, but UpdateCamera works out this fov anew on each call, so a
// value set here or by a script lasts only until then.
cMenuCameraStatus& MenuCamLoop() {
    static cMenuCameraStatus s(V3D(0, 35.06237f, -16.668262f), V3D(1.1432985f, 0, 0), 0.785f);
    return s;
}
// The far end of a fade: with the book open, UpdateCamera moves from here while fading in and back
// here while fading out.
cMenuCameraStatus& MenuCamRender() {
    static cMenuCameraStatus s(V3D(6.8f, 18, 5.75f), V3D(1.57f, 0, 0), 0.785f);
    return s;
}

namespace {
// The three statuses exist from program start.
struct sCamStatusInit {
    sCamStatusInit() {
        MenuCamClosed();
        MenuCamLoop();
        MenuCamRender();
    }
} g_camStatusInit;
} // namespace

// ---- the menu ----

CMenu::CMenu()
    : m_angDeltaSpeed(2), m_book(nullptr), m_intro(nullptr), m_clasp(0), m_claspNode(-1), m_clock(0), m_step(0),
      m_previousSteps{0, 0, 0}, m_totalTime(0), m_renderCamera(nullptr), m_backgroundCamera(nullptr),
      m_lightModels{nullptr, nullptr, nullptr}, m_lightObjects{nullptr, nullptr, nullptr}, m_state(STATE_INIT),
      m_active(false), m_fadeRate(0), m_fadeRemaining(0), m_renderRequest(false), m_ready(true),
      m_readyCountdown(0), m_pageSoundPending(false), m_onFadeIn(new cPy_Function),
      m_onFadeOut(new cPy_Function), m_onLoop(new cPy_Function), m_onBeginPageTurn(new cPy_Function),
      m_onEndPageTurn(new cPy_Function), m_onBeginClose(new cPy_Function), m_onBeginFadeOut(new cPy_Function),
      m_savedMotionBlur(GetRenderVars().RT_PixelMotionBlur) {
    for (SmoothRandomValue& r : m_random)
        r.Init();
    // -1 marks a state without an animation until LoadModels and OpenIntroBook fill the tables.
    for (int i = 0; i < STATE_COUNT; ++i)
        m_bookAnims[i] = m_introAnims[i] = -1;
    DebugPrintf("INFO: CMenu: the travel book is made\n");
}

CMenu::~CMenu() {
    DebugPrintf("INFO: ~CMenu: the travel book goes\n");
    CloseIntroBook();
    if (m_book) {
        m_book->Unload();
        delete m_book;
    }
    for (CModelCamera* c : {m_renderCamera, m_backgroundCamera})
        if (c) {
            c->Release();
            delete c;
        }
    // The light goes before the model it was attached to. Empty slots are null, which delete
    // accepts.
    for (int i = 0; i < LIGHT_SLOTS; ++i) {
        delete m_lightObjects[i];
        delete m_lightModels[i];
    }
    for (cPy_Function* f :
         {m_onFadeIn, m_onFadeOut, m_onLoop, m_onBeginPageTurn, m_onEndPageTurn, m_onBeginClose, m_onBeginFadeOut})
        delete f;
}

// May be called again: the handle is kept and its model loaded anew. Loading has to come first, as
// the animations and the clasp are looked up in the model.
void CMenu::LoadModels() {
    if (!m_book)
        m_book = new CModeloHandle;
    m_book->Load("models/menu/InGame.m3d");
    // SetActive shows the book when the menu opens.
    m_book->Hide();
    DebugPrintf("INFO: CMenu::LoadModels: %s%s\n", m_book->GetName(), m_book->GetModel() ? "" : " (no model)");
    for (int i = 0; i < STATE_COUNT; ++i)
        m_bookAnims[i] = AddStateAnimation(m_book, kAnims[i].book, kAnims[i].loops, kAnims[i].blend);
    m_claspNode = ClaspNode(m_book);
    // The clasp's own value is read before PlaceModel first scales it; read after that, it could
    // already be 0 for a closed book.
    m_clasp = m_claspNode >= 0 ? m_book->GetNodeEffectValue(m_claspNode) : 0.0f;
    // The book rests closed until a script moves it (the loading screen waits for a resting book).
    EnterState(STATE_LOOP_CLOSED, true);
}

// Sets starting values, and on a second call sets them again on the same cameras. UpdateCamera
// later overwrites the render camera's position, angles and fov but leaves its near and far
// planes. Angles are radians: 1.57 is about 90 degrees.
void CMenu::CreateCameras() {
    DebugPrintf("INFO: CMenu::CreateCameras: render and background cameras\n");
    if (!m_renderCamera)
        m_renderCamera = new CModelCamera;
    if (!m_backgroundCamera)
        m_backgroundCamera = new CModelCamera;
    m_renderCamera->position = V3D(0, 16, -4);
    m_renderCamera->angles = V3D(1.4f, 0, 0);
    m_renderCamera->nearPlane = 5;
    m_renderCamera->farPlane = 2000;
    m_renderCamera->fov = 1.57f;
    m_backgroundCamera->position = V3D(-148, 460, 1912);
    m_backgroundCamera->angles = V3D(0.5f, 0.85f, 0);
    m_backgroundCamera->nearPlane = 5;
    m_backgroundCamera->farPlane = 5000;
    m_backgroundCamera->fov = 1.3962f;
}

void CMenu::OpenIntroBook() {
    if (m_intro)
        return;
    m_intro = new CModeloHandle;
    m_intro->Load("models/menu/Intro.m3d");
    // SetActive touches the books only when the menu's state changes, so a book loaded in between
    // must take on the present one here.
    if (m_active)
        m_intro->Show();
    else
        m_intro->Hide();
    for (int i = 0; i < STATE_COUNT; ++i)
        m_introAnims[i] =
            kAnims[i].intro ? AddStateAnimation(m_intro, kAnims[i].intro, kAnims[i].loops, kAnims[i].blend) : -1;
    // Starting the state again sets both books off together from the same point. The true keeps
    // the first-appearance sound from playing a second time.
    if (m_state == STATE_INIT || m_state == STATE_LOOP_CLOSED)
        EnterState(m_state, true);
    // Places the new book at once. This can also end the current state, so m_state may differ when
    // this method returns.
    Animate();
}

void CMenu::CloseIntroBook() {
    DebugPrintf("INFO: CMenu::CloseIntroBook: %s\n", m_intro ? "unloaded" : "none loaded");
    if (!m_intro)
        return;
    m_intro->Unload();
    delete m_intro;
    m_intro = nullptr;
    // The indexes belonged to the model just unloaded.
    for (int& a : m_introAnims)
        a = -1;
}

// The one place where the state changes. A number out of range is ignored and the old state goes
// on.
void CMenu::EnterState(int state, bool fromIntro) {
    if (state < 0 || state >= STATE_COUNT)
        return;
    // Set before any callback runs, so a script that asks IsClosed or IsTurningPage from one gets
    // the new state.
    m_state = state;
    PlayStateAnimation(m_book, m_bookAnims[state], state);
    if (m_intro)
        PlayStateAnimation(m_intro, m_introAnims[state], state);
    switch (state) {
    case STATE_INIT:
        // The sound is held back during preloading and when the state is merely started again for
        // the intro book.
        if (GetAppVars().PreloadMode == 0 && !fromIntro)
            PlaySound(V.OnBookFirstAppearSound, V.OnBookFirstAppearSoundVolume);
        break;
    case STATE_OPEN:
        PlaySound(V.OnOpenBookSound, V.OnOpenBookSoundVolume);
        break;
    case STATE_CLOSE:
        PlaySound(V.OnCloseBookSound, V.OnCloseBookSoundVolume);
        // Closing needs the intro book, so it is loaded now if absent; one that was there already
        // got its animation above.
        if (!m_intro) {
            OpenIntroBook();
            // OpenIntroBook runs Animate, which may already have moved on to the closed loop; the
            // closing animation must not then replace it.
            if (m_state == STATE_CLOSE)
                PlayStateAnimation(m_intro, m_introAnims[state], state);
        }
        CallIfSet(m_onBeginClose);
        break;
    case STATE_PREV:
    case STATE_NEXT:
        // Only noted here: Animate plays the sound once the turn has had its first animation step.
        m_pageSoundPending = true;
        CallIfSet(m_onBeginPageTurn);
        break;
    default: // the two loops
        // Drops a page sound that has not been played yet when the turn is cut short.
        m_pageSoundPending = false;
        break;
    }
}

void CMenu::SetActive(bool on) {
    // Menu at 0 wins over the request, so asking to show then hides a menu that is showing.
    on = on && V.Menu != 0;
    // Update calls this on each step of a fade in; without a change nothing more happens.
    if (on == m_active)
        return;
    m_active = on;
    // Hidden, the books stay out of the game's own frames; the menu frame
    // draws them only while the menu shows.
    for (CModeloHandle* model : {m_book, m_intro})
        if (model && on)
            model->Show();
        else if (model)
            model->Hide();
    // Hiding puts back the value read when the CMenu was made, not the one in force when the menu
    // was shown.
    if (!V.MenuMotionBlur)
        GetRenderVars().RT_PixelMotionBlur = on ? 1 : m_savedMotionBlur;
}

// The callback is stored first, as both ways out of this method need it.
void CMenu::DoFadeIn(const char* callback) {
    m_onFadeIn->SetFunc(callback);
    if (m_active) {
        // Already showing, there is nothing to fade, so the callback runs at once. It gets the
        // argument 1 only here; the end of a real fade calls it without one.
        if (m_onFadeIn->IsSet()) {
            m_onFadeIn->PushInt(1);
            m_onFadeIn->Call(false);
        }
        return;
    }
    PlaySound(V.OnFadeInBookSound, V.OnFadeInBookSoundVolume);
    // The sign gives the direction and the size gives the length in clock time. m_fadeRemaining
    // then runs to 0, so remaining / rate goes from 1 to 0. The menu itself is shown by the next
    // Update.
    m_fadeRate = m_fadeRemaining = 0.6f;
}

void CMenu::DoFadeOut(const char* callback) {
    m_onFadeOut->SetFunc(callback);
    // Runs before m_active is looked at, so a script hears of the request even when the menu is
    // hidden.
    CallIfSet(m_onBeginFadeOut);
    if (m_active) {
        PlaySound(V.OnFadeOutBookSound, V.OnFadeOutBookSoundVolume);
        // Negative for a fade out: Update counts it up from -0.6 to 0.
        m_fadeRate = m_fadeRemaining = -0.6f;
    } else {
        // A hidden menu has nothing to fade, so the end is reported at once.
        CallIfSet(m_onFadeOut);
    }
}

// Shows without a fade and drops one that has not yet begun to show. On a menu already showing it
// does nothing, so a running fade out goes on.
void CMenu::DoShow() {
    if (m_active)
        return;
    SetActive(true);
    m_fadeRate = m_fadeRemaining = 0;
}

// Hides at once and ends a running fade without calling its callback.
void CMenu::DoHide() {
    if (!m_active)
        return;
    SetActive(false);
    m_fadeRate = m_fadeRemaining = 0;
}

// The first pair of times goes to generators 0 to 2, which move the book along x, y and z in
// Animate; the second pair goes to 3 to 5.
void CMenu::SetPulse(float shortest, float longest, float otherShortest, float otherLongest) {
    for (int i = 0; i < 6; ++i)
        m_random[i].SetTimes(i < 3 ? shortest : otherShortest, i < 3 ? longest : otherLongest);
}

cObjectLight* CMenu::CreateLight(float number, const char* name) {
    // Scripts pass a float; 1.9 means slot 1.
    const float f = std::floor(number);
    // Written as a negated test so that NaN, which fails every comparison, is refused too. It
    // comes before the cast because a float too large for int has no defined result.
    if (!(f >= 0 && f < float(LIGHT_SLOTS))) {
        DebugPrintfCh(DEBUG_CH_WARNING, "Menu: CreateLight: no light slot %g (0 to %d)\n", double(number),
                      LIGHT_SLOTS - 1);
        return nullptr;
    }
    const int slot = int(f);
    // A slot is filled again by dropping its old light first, so a pointer from an earlier call
    // for this slot ends here.
    delete m_lightObjects[slot];
    delete m_lightModels[slot];
    char file[300];
    // The name is used for both folder and file: "lamp" gives Models/Physics/lamp/lamp.m3d.
    std::snprintf(file, sizeof(file), "Models/Physics/%s/%s.m3d", name ? name : "", name ? name : "");
    m_lightModels[slot] = new CModeloHandle;
    m_lightModels[slot]->Load(file);
    m_lightModels[slot]->Hide();
    m_lightObjects[slot] = new cObjectLight;
    m_lightObjects[slot]->Attach(0, m_lightModels[slot]);
    // The menu keeps ownership; the pointer lasts until the slot is filled again or the menu goes.
    return m_lightObjects[slot];
}

// ---- frame ----

void CMenu::Update() {
    // Without an app the old clock is passed back, so the new frame time is 0.
    Update(GetApp() ? GetApp()->GetTime() : double(m_clock));
}

void CMenu::Update(double now) {
    float dt = float(now) - m_clock;
    // A long frame, or the first call with the clock far ahead, counts as 0.1 at most, so fades
    // and animations don't jump.
    if (dt > 0.1f)
        dt = 0.1f;
    m_clock = float(now);
    // An average of the last four frame times with weights 0.3, 0.3, 0.2 and 0.2. Steady frames of
    // 0.02 give 0.02; a single 0.1 after them gives 0.044.
    m_step = 0.3f * (dt + m_previousSteps[0]) + 0.2f * (m_previousSteps[1] + m_previousSteps[2]);
    // Shifted from the oldest on; in the other order one value would fill all three places.
    m_previousSteps[2] = m_previousSteps[1];
    m_previousSteps[1] = m_previousSteps[0];
    m_previousSteps[0] = dt;
    m_totalTime += m_step;
    // Counts calls, not time. At 0 the first test stops it, so m_ready is set once for each
    // countdown.
    if (m_readyCountdown > 0 && --m_readyCountdown == 0)
        m_ready = true;
    // The clock and step are kept up above even while not ready, so no time has piled up when the
    // fades go on.
    if (!m_ready)
        return;
    if (m_fadeRate > 0) {
        // The book is shown from the first step of the fade, not at its end.
        SetActive(true);
        m_fadeRemaining -= m_step;
        if (m_fadeRemaining <= 0) {
            // Cleared before the callback, so a fade started from the callback is not wiped out.
            // At steps of 0.02 the 0.6 lasts about 30 updates.
            m_fadeRate = m_fadeRemaining = 0;
            CallIfSet(m_onFadeIn);
        }
    } else if (m_fadeRate < 0) {
        m_fadeRemaining += m_step;
        if (m_fadeRemaining >= 0) {
            // The book is put into its open loop before it is hidden, whichever state the fade
            // began in.
            EnterState(STATE_LOOP);
            SetActive(false);
            m_fadeRate = m_fadeRemaining = 0;
            CallIfSet(m_onFadeOut);
        }
    }
}

void CMenu::FrameUpdate() {
    Update();
    // While a render request is set, the clock and the fades still run, but the camera and the
    // book stay as they are. The camera goes first, so it follows the animation as the last step
    // left it.
    if (!m_renderRequest && m_active) {
        UpdateCamera();
        Animate();
    }
}

// How far the state's animation has run on channel 0, from 0 to 1: time 1.5 of length 2 gives
// 0.75.
float CMenu::ChannelFraction() const {
    float time = 0, length = 0, fps = 0;
    int first = 0;
    const int animation = m_book ? m_bookAnims[m_state] : -1;
    // When time or length can't be had, the answer is 1 for a finished channel and 0 otherwise.
    // The last test also keeps a zero length out of the division.
    if (animation < 0 || !m_book->GetModel() || !m_book->GetChannelTime(0, &time) ||
        !m_book->GetAnimationInfo(animation, &length, &fps, &first) || !(length > 0))
        return m_book && m_book->GetModel() && m_book->IsChannelDone(0) ? 1.0f : 0.0f;
    const float f = time / length;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

float CMenu::GetOpenProgress() const {
    switch (m_state) {
    case STATE_OPEN:
        return ChannelFraction();
    case STATE_CLOSE:
        // Closing counts back: a quarter of the way through, the book is still 0.75 open.
        return 1.0f - ChannelFraction();
    case STATE_PREV:
    case STATE_NEXT:
    case STATE_LOOP:
        return 1.0f;
    default:
        return 0.0f;
    }
}

float CMenu::GetFadeWeight() const {
    if (m_fadeRate == 0)
        return 0.0f;
    // Remaining and rate have the same sign, so r falls from 1 to 0 in both directions.
    const float r = m_fadeRemaining / m_fadeRate;
    // Falls to 0 during a fade in and rises to 1 during a fade out. With -0.15 of -0.6 left, r is
    // 0.25, w is 0.75 and the result 0.5625.
    const float w = m_fadeRate > 0 ? r : 1.0f - r;
    return w * w;
}

void CMenu::PlaceModel(CModeloHandle* model, bool ornaments, float progress) {
    // The deltas are added on top of the position and angles a script has set and never change
    // those.
    model->SetPosition(V3D(m_pos.x + m_posDelta.x, m_pos.y + m_posDelta.y, m_pos.z + m_posDelta.z));
    model->SetRotation(V3D(m_ang.x + m_angDelta.x, m_ang.y + m_angDelta.y, m_ang.z + m_angDelta.z));
    // Nodes can be looked up only in a loaded model.
    if (!model->GetModel())
        return;
    for (const char* node : {"OB_TravelBook_Adorno2_L", "OB_TravelBook_Adorno2_R"}) {
        const int n = model->FindNode(node);
        if (n >= 0)
            model->SetNodeVisible(n, ornaments);
    }
    // The node index was found in the main book's model and means nothing in the intro's. A clasp
    // value of 0.8 becomes 0.4 at half open and 0 when closed.
    if (model == m_book && m_claspNode >= 0)
        model->SetNodeEffectValue(m_claspNode, m_clasp * progress);
}

void CMenu::Animate() {
    if (!m_book)
        return;
    const float step = m_step;
    if (m_ready) {
        // Only page turns follow MenuTurnPageSpeed: at 2, a step of 0.02 moves the animation by
        // 0.04. Both books get the same step and stay together.
        const bool turning = m_state == STATE_PREV || m_state == STATE_NEXT;
        const float animStep = turning ? step * V.MenuTurnPageSpeed : step;
        m_book->UpdateAnimation(animStep);
        if (m_intro)
            m_intro->UpdateAnimation(animStep);
        if (m_pageSoundPending) {
            // Cleared first, so one turn plays one sound.
            m_pageSoundPending = false;
            PlayRandomSound(m_state == STATE_PREV ? V.OnTurnPageFwdSound : V.OnTurnPageBackSound,
                            V.NumSoundsTurnPage, V.OnTurnPageSoundVol);
        }
    }
    if (m_state == STATE_LOOP || m_state == STATE_LOOP_CLOSED) {
        // Runs on each call while the book rests, open or closed.
        if (m_onLoop->IsSet())
            m_onLoop->Call(true);
    } else if (m_book->GetModel() && m_book->IsChannelDone(0)) {
        switch (m_state) {
        case STATE_OPEN:
        case STATE_PREV:
        case STATE_NEXT:
            // The state changes before the callback, so a callback that turns the next page is not
            // put back into the loop. It runs after opening as well: it marks the arrival at the
            // open loop.
            EnterState(STATE_LOOP);
            CallIfSet(m_onEndPageTurn);
            break;
        case STATE_INIT:
        case STATE_CLOSE:
            EnterState(STATE_LOOP_CLOSED);
            break;
        default:
            break;
        }
    }
    // Lights get the plain step, whatever speed the pages turn at.
    for (cObjectLight* light : m_lightObjects)
        if (light)
            light->Update(step);
    // Read after the state change above, so a book that has just finished opening counts as 1 at
    // once.
    const float p = GetOpenProgress();
    // The share of the fade that shows: 0 to 1 while fading in, 1 to 0 while fading out, and 1
    // without a fade.
    float f = 1.0f;
    if (m_fadeRate > 0)
        f = 1.0f - m_fadeRemaining / m_fadeRate;
    else if (m_fadeRate < 0)
        f = m_fadeRemaining / m_fadeRate;
    for (int i = 0; i < 3; ++i)
        m_random[i].Update(step);
    // Each axis moves by its own limit, so a limit of 0 keeps the book still on that axis.
    m_posDelta = V3D(m_limitPosPulse.x * m_random[0].Get(), m_limitPosPulse.y * m_random[1].Get(),
                     m_limitPosPulse.z * m_random[2].Get());
    // Half open and half faded gives 0.25. Closed or fully faded gives 0, which leaves the book
    // exactly at its set position.
    const float k = p * f;
    m_angDelta = V3D(m_angDelta.x * k, m_angDelta.y * k, m_angDelta.z * k);
    m_posDelta = V3D(m_posDelta.x * k, m_posDelta.y * k, m_posDelta.z * k);
    // Relies on the order of the states: from STATE_PREV on come the page turns and the open loop.
    const bool ornaments = m_state >= STATE_PREV;
    PlaceModel(m_book, ornaments, p);
    if (m_intro)
        PlaceModel(m_intro, false, p);
}

void CMenu::UpdateCamera() {
    cMenuCameraStatus& closed = MenuCamClosed();
    cMenuCameraStatus& loop = MenuCamLoop();
    cMenuCameraStatus& render = MenuCamRender();
    const float aspect = GetRenderVars().PhysicalAspectRatio;
    // A wider screen gets a smaller angle: 16:9 gives 0.9076 / 1.778 + 0.3142 = 0.825 radians, 4:3
    // gives 0.995. An aspect of 0 or below counts as 1.
    loop.fov = 0.9076f / (aspect > 0 ? aspect : 1.0f) + 0.3142f;
    // With both ends at closed and weight 0, the resting closed states need no case of their own.
    const cMenuCameraStatus* a = &closed;
    const cMenuCameraStatus* b = &closed;
    float w = 0;
    switch (m_state) {
    case STATE_OPEN:
        a = &closed;
        b = &loop;
        w = ChannelFraction();
        break;
    case STATE_CLOSE:
        // The ends are swapped instead of the weight, so w grows from 0 to 1 as in the opening.
        a = &loop;
        b = &closed;
        w = ChannelFraction();
        break;
    case STATE_PREV:
    case STATE_NEXT:
    case STATE_LOOP: {
        a = &loop;
        b = &render;
        // Stays 0 without a fade, which keeps the camera at loop. A fade in runs d from 1 to 0, a
        // fade out from 0 to 1.
        float d = 0;
        if (m_fadeRate > 0)
            d = m_fadeRemaining / m_fadeRate;
        else if (m_fadeRate < 0)
            d = 1.0f - m_fadeRemaining / m_fadeRate;
        // Squared, the camera moves gently near the loop end: halfway through a fade it is only a
        // quarter of the way to render.
        w = d * d;
        break;
    }
    default:
        break;
    }
    if (!m_renderCamera)
        return;
    // Takes w by value, so it must stand after the switch. Angles are mixed as plain numbers: from
    // 350 to 10 degrees the way leads through 180.
    auto mix = [w](const V3D& x, const V3D& y) {
        return V3D((1 - w) * x.x + w * y.x, (1 - w) * x.y + w * y.y, (1 - w) * x.z + w * y.z);
    };
    m_renderCamera->position = mix(a->pos, b->pos);
    m_renderCamera->angles = mix(a->ang, b->ang);
    m_renderCamera->fov = (1 - w) * a->fov + w * b->fov;
    m_renderCamera->Update();
}

CModelo* CMenu::GetModel(int i) const {
    if (i == 0)
        return m_book ? m_book->GetModel() : nullptr;
    // The intro model is given out only up to STATE_CLOSE; the page turns and the open loop have
    // no intro animation.
    if (i == 1 && m_intro && m_state <= STATE_CLOSE)
        return m_intro->GetModel();
    return nullptr;
}

CModelo* CMenu::GetLightModel(int i) const {
    if (i < 0 || i >= LIGHT_SLOTS || !m_lightObjects[i] || !m_lightModels[i])
        return nullptr;
    return m_lightModels[i]->GetModel();
}

// Only the lowest bit of kind and the state decide. In STATE_NEXT kind 2 gives 1 and kind 3 gives
// 0; STATE_PREV and STATE_OPEN give the reverse. A closing book gives 1 for all four, a resting
// one 0.
int CMenu::GetPageSide(int kind) const {
    if (kind < 0 || kind > 3)
        return -1;
    const bool odd = (kind & 1) != 0;
    switch (m_state) {
    case STATE_OPEN:
    case STATE_PREV:
        return odd ? 1 : 0;
    case STATE_CLOSE:
        return 1;
    case STATE_NEXT:
        return odd ? 0 : 1;
    default:
        return 0;
    }
}

// ---- script face ----

bool CMenu::AccessFloat(const char* name, double* value, bool set) {
    // Degrees for scripts, radians inside: the starting value of 2 reads as about 114.6.
    if (!Is(name, "AngDeltaSpeed"))
        return cBaseScriptType::AccessFloat(name, value, set);
    if (set)
        m_angDeltaSpeed = float(*value) / kDegrees;
    else
        *value = double(m_angDeltaSpeed * kDegrees);
    return true;
}

bool CMenu::AccessVector3(const char* name, double* x, double* y, double* z, bool set) {
    struct Member {
        const char* name;
        // A pointer to member, so one loop reads and writes every vector in the table; a new one
        // needs just a row.
        V3D CMenu::*field;
        bool degrees;
    };
    static const Member members[] = {
        {"Pos", &CMenu::m_pos, false},
        {"PosDelta", &CMenu::m_posDelta, false},
        {"LimitPosPulse", &CMenu::m_limitPosPulse, false},
        {"Ang", &CMenu::m_ang, true},
        {"AngDelta", &CMenu::m_angDelta, true},
        {"LimitAngDelta", &CMenu::m_limitAngDelta, true},
        {"LimitAngPulse", &CMenu::m_limitAngPulse, true},
    };
    for (const Member& m : members)
        if (Is(name, m.name))
            return Vector(this->*m.field, x, y, z, set, m.degrees);
    return cBaseScriptType::AccessVector3(name, x, y, z, set);
}

// Reads or sets a callback by the name of its script function. The two fade callbacks are not in
// the table, as they arrive with DoFadeIn and DoFadeOut.
bool CMenu::AccessString(const char* name, const char** value, bool set) {
    struct Member {
        const char* name;
        cPy_Function* CMenu::*field;
    };
    static const Member members[] = {
        {"OnLoopEvent", &CMenu::m_onLoop},
        {"OnBeginPageTurn", &CMenu::m_onBeginPageTurn},
        {"OnEndPageTurn", &CMenu::m_onEndPageTurn},
        {"OnBeginClose", &CMenu::m_onBeginClose},
        {"OnBeginFadeOut", &CMenu::m_onBeginFadeOut},
    };
    for (const Member& m : members)
        if (Is(name, m.name)) {
            if (set)
                (this->*m.field)->SetFunc(*value);
            else
                *value = (this->*m.field)->GetName();
            return true;
        }
    return cBaseScriptType::AccessString(name, value, set);
}

bool CMenu::AccessObject(const char* name, cBaseScriptType** value, bool set) {
    cBaseScriptType* status = Is(name, "oCamClosed")   ? &MenuCamClosed()
                              : Is(name, "oCamRender") ? static_cast<cBaseScriptType*>(&MenuCamRender())
                              : Is(name, "oCamLoop")   ? &MenuCamLoop()
                                                       : nullptr;
    if (!status)
        return cBaseScriptType::AccessObject(name, value, set);
    if (!set)
        *value = status;
    // The statuses themselves can't be replaced, so a set is refused here without asking the base
    // type. A script changes their Pos, Ang and FOV instead.
    return !set;
}

int CMenu::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    struct Method {
        const char* name;
        // One letter for each argument: "fs" is a number, then a text.
        const char* letters;
    };
    static const Method methods[] = {
        {"DoInit", ""},      {"DoLoopClosed", ""},   {"DoOpen", ""},      {"DoClose", ""},    {"DoPrev", ""},
        {"DoNext", ""},      {"TurnPage", ""},       {"DoLoop", ""},      {"DoFadeIn", "s"},  {"DoFadeOut", "s"},
        {"DoShow", ""},      {"DoHide", ""},         {"IsClosed", ""},    {"IsInit", ""},     {"IsTurningPage", ""},
        {"IsOpening", ""},   {"IsFading", ""},       {"IsActive", ""},    {"NeedRender", ""}, {"SetPulse", "ffff"},
        {"CreateLight", "fs"},
    };
    const Method* method = nullptr;
    for (const Method& m : methods)
        if (Is(name, m.name))
            method = &m;
    if (!method)
        return cBaseScriptType::CallFunction(name, args, state);
    // Without arguments this only answers that the method exists; nothing is run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    // A known name with the wrong arguments is left to the base type.
    if (!in.Match(method->letters))
        return cBaseScriptType::CallFunction(name, args, state);
    // A name's place here is the state it enters, so the list must follow the first six STATE_
    // values.
    static const char* const kStates[] = {"DoInit", "DoLoopClosed", "DoOpen", "DoClose", "DoPrev", "DoNext"};
    for (int s = 0; s < 6; ++s)
        if (Is(name, kStates[s])) {
            EnterState(s);
            return 0;
        }
    if (Is(name, "TurnPage")) {
        // Does the same as DoNext.
        EnterState(STATE_NEXT);
    } else if (Is(name, "DoLoop")) {
        EnterState(STATE_LOOP);
    } else if (Is(name, "DoFadeIn") || Is(name, "DoFadeOut")) {
        char text[256];
        in.ReadString(text, int(sizeof(text)));
        if (Is(name, "DoFadeIn"))
            DoFadeIn(text);
        else
            DoFadeOut(text);
    } else if (Is(name, "DoShow")) {
        DoShow();
    } else if (Is(name, "DoHide")) {
        DoHide();
    } else if (Is(name, "NeedRender")) {
        // Only sets the flag, which FrameUpdate reads.
        m_renderRequest = true;
    } else if (Is(name, "SetPulse")) {
        float v[4] = {};
        // Read in the order the script gave them: shortest and longest for the first three
        // generators, then for the other three.
        for (float& f : v)
            in.ReadFloat(&f);
        SetPulse(v[0], v[1], v[2], v[3]);
    } else if (Is(name, "CreateLight")) {
        float slot = 0;
        char light[128];
        in.ReadFloat(&slot);
        in.ReadString(light, int(sizeof(light)));
        cObjectLight* created = CreateLight(slot, light);
        // The script borrows the light. When the slot was refused, nothing is pushed.
        return created ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(created)) : 0;
    } else {
        // What is left of the table are yes or no questions. IsActive has no test of its own, so a
        // method added to the table without a branch would answer as IsActive.
        bool answer = false;
        if (Is(name, "IsClosed"))
            answer = m_state == STATE_INIT || m_state == STATE_LOOP_CLOSED;
        else if (Is(name, "IsInit"))
            answer = m_state == STATE_INIT;
        else if (Is(name, "IsTurningPage"))
            answer = m_state == STATE_PREV || m_state == STATE_NEXT;
        else if (Is(name, "IsOpening"))
            answer = m_state == STATE_OPEN;
        else if (Is(name, "IsFading"))
            answer = m_fadeRate != 0;
        else
            answer = m_active;
        return ScriptPushResults(state, "b", int(answer));
    }
    return 0;
}
