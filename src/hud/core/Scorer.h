// The four HUD layers (cScorer): each a tree of named items made by type
// name, a table of named sprites, a clock, a focus state, a list of 3D models,
// scheduled script calls and its own recursive lock. The shared sprites, the
// set-up and tear-down at level start and reset, and the three frame
// callbacks the render front end runs live here too.
//
// Item time is the layer clock with a step of at most 0.1 s (the fades,
// cinema bars and screen effects take at most 0.25 s). Everything runs on the
// main thread; the layer locks are recursive because script callbacks made
// during the draw walk may look items up again.
#pragma once

#include "Global/Name.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "hud/core/ScorerItem.h"
#include "hud/core/ScorerOverlays.h"

#include <string>
#include <utility>
#include <vector>

class CSprite2D;
class CModeloHandle;

// The front-end menu as the HUD reads it (installed by the program; unset:
// no menu).
struct sHudMenuState {
    bool running = false;      // the front-end menu is the active screen
    bool open = false;         // the in-game menu is shown over the game
    int page = 0;
    float slideRate = 0;       // +-0.6 while sliding, 0 at rest
    float slideTimeLeft = 0;
    int bookState = 0;
    bool captureSwitch = false;
};
// What the HUD asks of the menu and the application (installed by the program).
struct sHudShellHooks {
    // False when no menu exists (the state is then left alone).
    bool (*menuState)(sHudMenuState* out) = nullptr;
    void (*menuSetAccept)(bool on) = nullptr;
    double (*appTime)() = nullptr;      // application time, seconds
    double (*appTotalTime)() = nullptr; // the HUD layer clock, seconds
    const char* (*levelPath)() = nullptr;
    // The level the running load brings in (unset: levelPath).
    const char* (*loadingLevelPath)() = nullptr;
    bool (*networkMode)() = nullptr;
    // The war game's life bars, drawn by the layer update while a game runs.
    void (*warGameDraw)() = nullptr;
};
sHudShellHooks& GetHudShellHooks();
// Reads the menu: false (and a default state) when there is none.
bool ReadHudMenu(sHudMenuState* out);

// A 3D model a layer holds for its head items (newest first).
struct sScorerModel {
    char name[32] = "";
    CModeloHandle* model = nullptr;
    int count = 0;
    int anims[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    float valueA = 0, valueB = 0;
    sScorerModel* next = nullptr;
};

class cScorer {
public:
    cScorer();
    virtual ~cScorer();
    cScorer(const cScorer&) = delete;
    cScorer& operator=(const cScorer&) = delete;

    // The factory: null for a bad or duplicate name or an unknown kind.
    cScorerItem* NewItem(const char* name, const char* type, bool append, bool link);
    // Any depth, invisible included, DelMe skipped; also kept as last found.
    cScorerItem* GetItem(const char* name);
    void Clear(bool all);
    void SetDefault(const char* name);
    // The notifications and hint of a focus change; the focused name itself
    // is the caller's to change. Null names: none.
    void ChangeFocus(int layerIndex, const char* oldName, const char* newName);
    // One step of menu input (the layer has a cursor item).
    void ProcessInput(int layerIndex);
    // The focus marker: four corners gliding to the focused item.
    void DrawFocusMarker();
    void Update(int layerIndex);
    void Render(int layerIndex);
    void DeleteMarkedItems(int layerIndex);
    // The sprite of the table, or the new one (null when the name is taken).
    CSprite2D* AddSprite(const char* name, const char* file, int blendMode, bool flagA, bool flagB);
    CSprite2D* FindSprite(const char* name) const;
    // Null when count is above the 8 animation slots.
    CModeloHandle* AddModel(const char* name, const char* model, const char* animBase, int count, float valueA,
                            float valueB, bool talk);
    sScorerModel* FindModel(const char* name) const;
    void StopMiniGames();
    void Reset();

    // The layer clock (a time source of the value modifiers).
    float GetTime() const { return time; }

    std::vector<std::pair<std::string, CSprite2D*>> sprites;
    cScorerItem* lastFound = nullptr;
    bool clearing = false;
    float markerRect[4] = {320, 240, 320, 240};
    float markerAlpha = 0;
    float time = 0;
    float prevTime = 0;
    float step = 0;
    float acceptTimer = -10;
    float directionTimer = -10;
    cScheduledFuncStack scheduled;
    CName hintText;
    CName specialHintText;
    float focusTime = 0;
    int hintWidth = 255;
    ScorerLink firstItem;
    bool visible = true;
    CName focusedName;
    CName defaultName;
    float cursorSpeed = 0;
    cScorerItem* cursorItem = nullptr;
    cPy_Function onCancel, onExit, onNext, onPrev, onSpecialHint;
    int inputHoldOff = 2;
    sScorerModel* firstModel = nullptr;
    int index = 0;
    cPy_Function scoreboardFunc;
    bool focusSoundArmed = false;
    bool acceptSoundOn = true;
    bool cancelSoundOn = true;
    // Off while a script sets the default item without notification.
    bool notifyOnChange = true;
    // The mark count at this layer's last deletion pass.
    unsigned seenMarks = ~0u;
    sScorerFade fade;
    sCinemaBars cinema;
    cPopUpMessage popUp;

private:
    // The item's hint, or the special one when the layer's function says so.
    void ChooseHint(cScorerItem* item);
    // The draw walk (NextScorerItem order, children of invisible items left
    // out) over a kept list of the items, so that the next item's address
    // does not wait for the last one's links. The list holds while no link
    // of any layer was set since it was taken; after a change the walk goes
    // on by the links and the list is taken again before the next walk.
    template <class Visit> void WalkItems(Visit&& visit);
    void TakeWalkOrder();

    std::vector<cScorerItem*> m_walkOrder;
    // Per listed item: the list index after its descendants.
    std::vector<unsigned> m_walkEnd;
    std::vector<unsigned> m_walkOpen;
    bool m_walkStale = true;
    // The link edit count when the list was taken.
    uint64_t m_walkEdits = 0;
};

bool InitScorerSystem();
void ShutdownScorerSystem();
bool HasScorerSystem();
// The item drawing its own 3D view right now (null otherwise): the wet
// surfaces and the water's reflection read it.
cScorerItem*& HUDRenderItem();
bool IsHUDRenderItemDrawing();
// Layer 0..3; null for any other number and while the layers do not exist.
cScorer* GetScorerLayer(int index);
// The layer's recursive lock (null outside 0..3 or without layers).
void LockScorerLayer(int index);
void UnlockScorerLayer(int index);

CSprite2D* GetWhiteSprite();
CSprite2D* GetNoiseSprite();
CSprite2D* GetMarkerSprite();
CSprite2D* GetDefaultLoadingSprite();
CSprite2D* GetHudSprite();
CSprite2D* GetTabSprite();
// Null or "" loads the default marker picture.
void SetMarkerSprite(const char* file);
void SetScorerIgnoreInputFrames(int n);
bool PlayScorerSound(const char* name, float volume, float second);
// A count of 0 plays nothing.
bool PlayRandomScorerSound(const char* base, unsigned count, float volume, float second);
void PreloadScorerTexture(const char* file, bool frameTable);

// Frame callbacks of the render front end's slots 0, 1 and 2.
void ScorerSoundFrameCallback();
void UpdateAndRenderScorers();
void ScorerPrePassCallback();

// The item walk's next item after it (children only of visible items unless
// any is set), null at the end: depth first, children after their parent.
inline cScorerItem* NextScorerItem(cScorerItem* item, bool any) {
    if ((any || item->visible) && item->firstChild)
        return item->firstChild;
    while (item) {
        if (item->next)
            return item->next;
        item = item->parent;
    }
    return nullptr;
}

// The menu input of a layer for one world update: nothing while its input
// hold-off counts down, else ProcessInput when it has a cursor item.
void ProcessScorerInput(int layerIndex);
void ProcessScorerInputLayer0();

// The factory's kinds: the index of a type name (any letter case) in its
// test order, -1 when unknown; the name of index 0..47.
int ScorerKindIndex(const char* type);
const char* ScorerKindName(int index);
