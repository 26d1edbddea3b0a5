// The HUD layers: set-up and tear-down, the shared sprites, the frame
// callbacks, the layer update and second pass, the item walk, deletion,
// clearing, the sprite table and the 3D model list.
#include "hud/core/Scorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/FrontEndCommands.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/ActiveCamera.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Entities/Camera/SceneController.h"
#include "Entities/Camera/SceneImage.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Gvar/GvarGeneration.h"
#include "Global/Math/Random.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "Net/NetStatus.h"
#include "Sound/SoundSystem.h"
#include "World/World.h"
#include "World/WorldServices.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerPos.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/LoadingScorer.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/MiniGames.h"
#include "platform/thread/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The layers and their locks are kept side by side under the same number, and both are owned here:
// InitScorerSystem creates them and ShutdownScorerSystem deletes them. The locks live outside the
// layers so that a layer can be locked by number alone.
cScorer* g_layers[4] = {nullptr, nullptr, nullptr, nullptr};
cCriticalSection* g_locks[4] = {nullptr, nullptr, nullptr, nullptr};
CSprite2D* g_white = nullptr;
CSprite2D* g_noise = nullptr;
CSprite2D* g_marker = nullptr;
CSprite2D* g_loading = nullptr;
CSprite2D* g_hud = nullptr;
CSprite2D* g_tabs = nullptr;

const char* Txt(const CName& n) {
    return n.c_str() ? n.c_str() : "";
}

// A boolean variable reads as 1 or 0. A missing variable, or one of another type, gives the
// fallback, so callers need no null test.
int IntGvar(cGvar* g, int fallback) {
    if (g && g->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(g)->GetValue();
    if (g && g->GetType() == GVAR_TYPE_BOOL)
        return static_cast<cBGvar*>(g)->GetValue() ? 1 : 0;
    return fallback;
}

int IntGvar(const char* name, int fallback) {
    return IntGvar(FindGvar(name), fallback);
}

void SetIntGvar(cGvar* g, int value) {
    // A missing variable or one that is not an integer is left alone without a message, booleans
    // included, although IntGvar reads those.
    if (g && g->GetType() == GVAR_TYPE_INT)
        static_cast<cIGvar*>(g)->SetValue(value);
}

void SetIntGvar(const char* name, int value) {
    SetIntGvar(FindGvar(name), value);
}

// A variable of another subsystem kept between frames: looked up by name
// again only when the variable list changed, so the per-frame update does
// not hash names.
class KeptGvar {
public:
    explicit KeptGvar(const char* name) : m_name(name) {}
    cGvar* Get() {
        const unsigned generation = GvarListGeneration();
        // The flag is needed because a generation alone cannot tell "never looked up" from a list
        // whose count equals the initial 0. A null result is kept as well, so a variable that does
        // not exist is searched for again only after the list changes.
        if (!m_looked || generation != m_generation) {
            m_var = FindGvar(m_name);
            m_generation = GvarListGeneration();
            m_looked = true;
        }
        return m_var;
    }

private:
    const char* m_name;
    cGvar* m_var = nullptr;
    unsigned m_generation = 0;
    bool m_looked = false;
};

KeptGvar g_toolMode("ToolMode");
KeptGvar g_mouseExclusive("MouseExclusive");

// The layer lock held for a scope; nothing when the layers do not exist.
class LayerLock {
public:
    explicit LayerLock(int index) : m_index(index) { LockScorerLayer(m_index); }
    ~LayerLock() { UnlockScorerLayer(m_index); }
    LayerLock(const LayerLock&) = delete;
    LayerLock& operator=(const LayerLock&) = delete;

private:
    int m_index;
};

// Item OnRender then Render, as both drawing passes make them.
// The common case (no OnRender, drawing on) runs straight through: a walk
// over thousands of items is bound by its taken branches, not its loads.
inline void DrawItem(cScorerItem* item, int layerIndex, float step, const ScorerVars& v) {
    // The script receives the layer number, the item's name and the step, in that order. It runs
    // before the drawing test below, so it is called even in frames where item drawing is switched
    // off.
    if (__builtin_expect(item->onRender.IsSet(), 0)) {
        item->onRender.PushInt(layerIndex);
        item->onRender.PushString(Txt(item->name));
        item->onRender.PushFloat(step);
        item->onRender.Call(false);
    }
    // The single & joins both tests without a second branch; neither side has a side effect, so
    // evaluating both is harmless.
    if (__builtin_expect((v.ScorerRender != 0) & (v.ScorerRenderSkipFrames < 1), 1))
        item->Render(layerIndex);
}

// The sprite is shared with other drawing code, so each field this relies on is set again on every
// call. With the pivot at 0 the rectangle extends from (x, y), and the scales serve as its width
// and height.
void FillWhite(float x, float y, float w, float h, uint32_t colour) {
    CSprite2D* white = GetWhiteSprite();
    if (!white)
        return;
    white->pivotX = white->pivotY = 0;
    white->unitSize = 1;
    white->aspectCorrection = 1;
    white->angle = 0;
    white->scaleX = w;
    white->scaleY = h;
    white->colour = colour;
    white->DrawAt(x, y);
}

void DeleteChain(cScorerItem* item) {
    while (item) {
        // The link is read before the delete, because the item's memory is gone afterwards.
        cScorerItem* n = item->next;
        delete item;
        item = n;
    }
}

// The sprite of a picture the set-up loads, or null when none was made.
CSprite2D* LoadShared(const char* file, int mode, uint32_t flags) {
    return new CSprite2D(file, nullptr, mode, flags);
}

} // namespace

sHudShellHooks& GetHudShellHooks() {
    static sHudShellHooks hooks;
    return hooks;
}

bool ReadHudMenu(sHudMenuState* out) {
    *out = sHudMenuState();
    bool (*menu)(sHudMenuState*) = GetHudShellHooks().menuState;
    return menu && menu(out);
}

// These values are shared by all layers, so building any one layer resets them for the others too;
// InitScorerSystem does so once per new layer.
cScorer::cScorer() {
    // Process-wide values that belong to this layer's items start afresh.
    SetIntGvar("InGameMenu", 0);
    ScorerVars& v = GetScorerVars();
    v.ScorerUseCursor = 1;
    v.CinemaBlackBandHeight = v.CinemaBlackBandHeightDefault;
    FullScreenConsoleFunction().Clear();
    ResetScreenEffects();
}

// Lists the tree depth first and notes for each entry where its subtree stops. For A with children
// B and C, followed by D, the order is A B C D and the ends are 3, 2, 3, 4: a hidden A at 0 can
// then be passed over by jumping to 3. m_walkOpen holds the chain of ancestors whose end is not
// known yet.
void cScorer::TakeWalkOrder() {
    m_walkOrder.clear();
    m_walkEnd.clear();
    m_walkOpen.clear();
    // Children of invisible items are listed too, since visibility can change without a link edit;
    // WalkItems skips them at walk time.
    for (cScorerItem* item = firstItem; item; item = NextScorerItem(item, true)) {
        const unsigned k = unsigned(m_walkOrder.size());
        // Entries on the stack that are not the new item's parent have no more descendants, so
        // their subtree ends at this index.
        while (!m_walkOpen.empty() && m_walkOrder[m_walkOpen.back()] != item->parent) {
            m_walkEnd[m_walkOpen.back()] = k;
            m_walkOpen.pop_back();
        }
        m_walkOpen.push_back(k);
        m_walkOrder.push_back(item);
        m_walkEnd.push_back(k + 1);
    }
    // Whatever is still open when the items run out reaches to the end of the list.
    for (unsigned open : m_walkOpen)
        m_walkEnd[open] = unsigned(m_walkOrder.size());
    m_walkStale = false;
    m_walkEdits = g_scorerLinkEdits;
}

// How many entries ahead of the visited item the prefetch looks. The last eight entries of a list
// have nothing that far ahead and ask for none.
constexpr size_t kWalkAhead = 8;

template <class Visit> void cScorer::WalkItems(Visit&& visit) {
    if (m_walkStale || m_walkEdits != g_scorerLinkEdits)
        TakeWalkOrder();
    // While no link changes the kept list is the links' order, and the items'
    // loads do not wait on each other's links; after a change the walk goes on
    // by the links from where it stands.
    const size_t n = m_walkOrder.size();
    // The index is moved at the bottom of the loop, because a step is either one entry or a whole
    // subtree.
    for (size_t k = 0; k < n;) {
        // The items are scattered: asking for later items' two lines (the
        // virtual table's and the walk's flags) lets their loads overlap.
        if (k + kWalkAhead < n) {
            const cScorerItem* ahead = m_walkOrder[k + kWalkAhead];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->visible);
        }
        cScorerItem* item = m_walkOrder[k];
        visit(item);
        // A visit may run a script that links or unlinks items, after which the list may hold
        // stale pointers and must not be read again. The walk needs the current item itself to
        // survive its visit, which is why items are marked for deletion and removed outside the
        // walk.
        if (__builtin_expect(m_walkEdits != g_scorerLinkEdits, 0)) {
            for (item = NextScorerItem(item, false); item; item = NextScorerItem(item, false))
                visit(item);
            return;
        }
        // Visibility is read after the visit, so an item hidden by its own callback also hides its
        // children in this same walk.
        k = __builtin_expect(item->visible, 1) ? k + 1 : m_walkEnd[k];
    }
}

cScorer::~cScorer() {
    // Reset leaves the item, model and sprite lists empty, so running it again after the explicit
    // call in ShutdownScorerSystem deletes nothing twice.
    Reset();
}

cScorerItem* cScorer::GetItem(const char* itemName) {
    LayerLock lock(index);
    cScorerItem* found = nullptr;
    // Marked items are passed over, so a new item can be found under the name of one still waiting
    // for deletion.
    for (cScorerItem* i = firstItem; i; i = NextScorerItem(i, true))
        if (!i->IsMarked() && !strcasecmp(Txt(i->name), itemName ? itemName : "")) {
            found = i;
            break;
        }
    // A failed search stores null here too, so lastFound never keeps the result of an earlier
    // search.
    lastFound = found;
    return found;
}

void cScorer::DeleteMarkedItems(int layerIndex) {
    // Nothing marked since this layer's last pass: nothing to walk.
    const unsigned marks = ScorerDeleteMarks();
    if (marks == seenMarks)
        return;
    // The mark count is not kept per layer, so each layer remembers the value it last handled. It
    // is stored before the walk: a mark added while items are being deleted then still causes
    // another pass.
    seenMarks = marks;
    LayerLock lock(layerIndex);
    // Walking by the address of the link lets the first item and later ones be unlinked alike.
    // With A, B, C and B marked, the link inside A is set to C and not advanced, so C is tested
    // next.
    ScorerLink* link = &firstItem;
    while (cScorerItem* item = *link) {
        if (item->IsMarked()) {
            *link = item->next;
            if (cursorItem == item)
                cursorItem = nullptr;
            if (lastFound == item)
                lastFound = nullptr;
            // The item is cut off from its remaining siblings before its destructor runs.
            item->next = nullptr;
            delete item;
        } else {
            item->DeleteMarkedChildren();
            link = &item->next;
        }
    }
}

// Items are only marked here and stay in the tree until the next DeleteMarkedItems, so this may be
// called from a script during the draw walk. Persistent items survive unless all is set.
void cScorer::Clear(bool all) {
    lastFound = nullptr;
    defaultName = "";
    cursorItem = nullptr;
    focusedName = "";
    visible = true;
    onCancel.Clear();
    onExit.Clear();
    onPrev.Clear();
    onNext.Clear();
    for (cScorerItem* i = firstItem; i; i = i->next)
        if (all || !i->persistent)
            i->MarkDelete();
    // Until the next Update resets this, only marked items are drawn: the old screen stays up for
    // the rest of the frame, and items created after the clear wait for their first full update.
    clearing = true;
    acceptTimer = -10;
    focusSoundArmed = false;
}

void cScorer::SetDefault(const char* itemName) {
    defaultName = itemName ? itemName : "";
    // Names that differ only in letter case count as the same focus and cause no notification.
    // ChangeFocus needs the old name, so focusedName is overwritten after it.
    if (strcasecmp(Txt(defaultName), Txt(focusedName)) != 0) {
        if (notifyOnChange)
            ChangeFocus(index, Txt(focusedName), Txt(defaultName));
        acceptTimer = -10;
    }
    focusedName = itemName ? itemName : "";
}

// Runs one frame of the layer: the clock first, then effects, a deletion pass, the draw walk, a
// second deletion pass, and last the input callbacks, timed scripts and pop-up. The order matters,
// since the walk must see the new step and must not meet items already due for deletion.
void cScorer::Update(int i) {
    ScorerVars& v = GetScorerVars();
    sHudMenuState menu;
    const bool menuExists = ReadHudMenu(&menu);
    const bool menuOpen = menuExists && !menu.running && menu.open;
    const bool menuRunning = menuExists && menu.running;
    if (void (*warGame)() = GetHudShellHooks().warGameDraw)
        warGame();
    // Tied to layer 0 so that the second layer of a split screen does not end the position frame
    // again.
    if (i == 0)
        EndScorerPosFrame();
    if (CSceneController* scene = GetActiveSceneController())
        if (cSceneImageItem* image = scene->GetImageItem())
            image->RenderImage(0);

    prevTime = time;
    double (*total)() = GetHudShellHooks().appTotalTime;
    // Without the clock hook the time stands still and the step is 0.
    time = total ? float(total()) : time;
    step = time - prevTime;
    // The step is capped in two stages, and prevTime is moved along so that time - prevTime still
    // equals the step. Going from 10.0 to 10.4, the fades, cinema bars and screen effects get 0.25
    // with prevTime 10.15; the second cap then gives the items 0.1 with prevTime 10.3.
    if (step > 0.25f) {
        step = 0.25f;
        prevTime = time - 0.25f;
    }
    if (!menuOpen) {
        fade.Update(step);
        UpdateScreenEffects(i, step);
        cinema.Update(step);
    }
    if (step > 0.1f) {
        step = 0.1f;
        prevTime = time - 0.1f;
    }
    // The result is 0 only when the layer has a cursor item and ToolMode is not 0; otherwise it is
    // 1.
    SetIntGvar(g_mouseExclusive.Get(), cursorItem && IntGvar(g_toolMode.Get(), 0) != 0 ? 0 : 1);
    // The items marked by Clear must be gone before clearing is switched off, or they would be
    // drawn together with their replacements.
    DeleteMarkedItems(i);
    clearing = false;

    if (visible) {
        LayerLock lock(i);
        // Items with outside set are left for Render, the second pass. While the front-end menu
        // runs, only items with needRender are drawn.
        WalkItems([&](cScorerItem* item) {
            // One test of the flags together, not a branch for each.
            const bool draw = item->visible & !item->outside & (item->needRender | !menuRunning) &
                              (item->IsMarked() | !clearing);
            if (__builtin_expect(draw, 1))
                DrawItem(item, i, step, v);
        });
    }
    // Counted down after the walk, so a value of 2 suppresses the item drawing of this walk and of
    // the next Update's.
    if (v.ScorerRenderSkipFrames > 0)
        --v.ScorerRenderSkipFrames;
    MiniGameAreaPromptShown = false;
    if (v.ScorerMarker != 0 && !menuRunning)
        DrawFocusMarker();
    // Removes what callbacks marked during the walk, now that no walk depends on the links. It
    // returns at once when nothing new was marked.
    DeleteMarkedItems(i);

    if (GetCurrentActionSet() == 1) {
        const cInputAction* key = GetAction(1, 23);
        // The script gets the layer number and then 1 when the key goes down or 0 when it comes
        // up; nothing is sent while the key is held.
        if (key && ActionJustPressed(key, i) && scoreboardFunc.IsSet()) {
            scoreboardFunc.PushInt(i);
            scoreboardFunc.PushInt(1);
            scoreboardFunc.Call(false);
        } else if (key && ActionJustReleased(key, i) && scoreboardFunc.IsSet()) {
            scoreboardFunc.PushInt(i);
            scoreboardFunc.PushInt(0);
            scoreboardFunc.Call(false);
        }
    }
    focusSoundArmed = true;
    // A due time in layer clock seconds. Nothing in this block moves it on after a call; with no
    // function set it follows the clock, so a function installed later does not start with an old
    // due time.
    if (v.ScorerExecuteTime < time) {
        cPy_Function& f = ScorerExecuteFunction();
        if (f.IsSet())
            f.Call(true);
        else
            v.ScorerExecuteTime = time;
    }
    // Scheduled calls run after the walk and outside its lock, so they may change the item tree
    // freely.
    scheduled.Run(time);
    popUp.Update(i, step);

    if (visible && v.RenderDebugScorer != 0)
        for (cScorerItem* item = firstItem; item; item = NextScorerItem(item, false)) {
            if (!item->visible || !(item->IsMarked() || !clearing))
                continue;
            FillWhite(item->x, item->y, item->w, item->h, 0x20FFFFFF);
            if (focusedName.Length() > 0 && !strcasecmp(Txt(focusedName), Txt(item->name))) {
                // The frame is 2 units thick. The sides start below the top strip and are H - 4
                // high, so an item 40 high gets sides of 36 and the corners are covered once.
                const float X = item->x, Y = item->y, W = item->w, H = item->h;
                FillWhite(X, Y, W, 2, 0xFFFFFFFF);
                FillWhite(X, Y + H - 2, W, 2, 0xFFFFFFFF);
                FillWhite(X, Y + 2, 2, H - 4, 0xFFFFFFFF);
                FillWhite(X + W - 2, Y + 2, 2, H - 4, 0xFFFFFFFF);
            }
        }
}

// Draws the items Update left out because outside is set. It does not advance the clock: the step
// is the one from the last Update, also while the open in-game menu keeps Update from running.
void cScorer::Render(int i) {
    const ScorerVars& v = GetScorerVars();
    sHudMenuState menu;
    const bool menuRunning = ReadHudMenu(&menu) && menu.running;
    if (visible)
        WalkItems([&](cScorerItem* item) {
            if (item->visible && item->outside && (item->needRender || !menuRunning) && (item->IsMarked() || !clearing))
                DrawItem(item, i, step, v);
        });
    // Shades the border between the full area and the valid rectangle with four strips that do not
    // overlap. For an outer 0, 0, 640, 480 and an inner 32, 24, 608, 456, the top and bottom are
    // 640 x 24 and the sides 32 x 432.
    if (GetScorerVars().RenderDebugScorer != 0) {
        float fl, ft, fr, fb, vl, vt, vr, vb;
        GetValidRectForArea(1.0f, &fl, &ft, &fr, &fb);
        GetValidRect(&vl, &vt, &vr, &vb);
        FillWhite(fl, ft, fr - fl, vt - ft, 0x20FF0000);
        FillWhite(fl, vb, fr - fl, fb - vb, 0x20FF0000);
        FillWhite(fl, vt, vl - fl, vb - vt, 0x20FF0000);
        FillWhite(vr, vt, fr - vr, vb - vt, 0x20FF0000);
    }
}

CSprite2D* cScorer::AddSprite(const char* spriteName, const char* file, int blendMode, bool flagA, bool flagB) {
    CSprite2D* s = new CSprite2D(file, nullptr, blendMode, 0x20u | (flagA ? 0x10u : 0u) | (flagB ? 0x40u : 0u));
    s->scaleX = s->scaleY = 1;
    s->pivotX = s->pivotY = 0.5f;
    const char* key = spriteName ? spriteName : "";
    // A taken name, in any letter case, keeps its sprite: the new one is dropped and the caller
    // gets the old one, whose picture and flags may differ from those asked for. The layer owns
    // the sprites in the table, and Reset deletes them.
    if (CSprite2D* old = FindSprite(key)) {
        DebugPrintfCh(DEBUG_CH_WARNING, "CHashTable: Symbol already defined: '%s'\n", key);
        delete s;
        return old;
    }
    sprites.emplace_back(key, s);
    return s;
}

CSprite2D* cScorer::FindSprite(const char* spriteName) const {
    for (const auto& e : sprites)
        if (!strcasecmp(e.first.c_str(), spriteName ? spriteName : ""))
            return e.second;
    return nullptr;
}

CModeloHandle* cScorer::AddModel(const char* modelName, const char* model, const char* animBase, int count,
                                 float valueA, float valueB, bool talk) {
    const int slots = 8;
    // Tested before anything is allocated, because the count indexes the fixed anims array below;
    // a refused call leaves nothing to free.
    if (count < 0 || count > slots) {
        DebugPrintfCh(DEBUG_CH_ERROR, "AddModel: %d animations for '%s'; a model holds at most %d\n", count,
                      modelName ? modelName : "", slots);
        return nullptr;
    }
    sScorerModel* r = new sScorerModel;
    r->model = new CModeloHandle;
    char file[300];
    std::snprintf(file, sizeof(file), "%s.M3D", model ? model : "");
    r->model->Load(file);
    r->model->SetPivotOffset(V3D(0.5f, 0.5f, 0.5f), true);
    r->model->Hide();
    r->valueA = valueA;
    r->valueB = valueB;
    r->count = count;
    // Without an animation base the files are looked for under the model's own name.
    const char* base = animBase && *animBase ? animBase : (model ? model : "");
    if (talk) {
        std::snprintf(file, sizeof(file), "%s_Relax.M3D", base);
        r->anims[0] = r->model->AddAnimation(file);
        std::snprintf(file, sizeof(file), "%s_Talk.M3D", base);
        r->anims[1] = r->model->AddAnimation(file);
        // Slots 0 and 1 are taken by the relax and talk animations, so the numbered ones start at
        // slot 2. A count of 5 loads _Talk0 to _Talk2 into slots 2 to 4; a count below 3 loads
        // none. Slots not filled keep -1.
        for (int k = 0; k <= count - 3; ++k) {
            std::snprintf(file, sizeof(file), "%s_Talk%d.M3D", base, k);
            r->anims[2 + k] = r->model->AddAnimation(file);
        }
    } else {
        for (int k = 0; k < count; ++k) {
            std::snprintf(file, sizeof(file), "%s.anim%d.M3D", base, k);
            r->anims[k] = r->model->AddAnimation(file);
        }
    }
    std::snprintf(r->name, sizeof(r->name), "%s", modelName ? modelName : "");
    // Names are not checked for duplicates. The new model goes to the front, so FindModel returns
    // the newest of that name.
    r->next = firstModel;
    firstModel = r;
    return r->model;
}

sScorerModel* cScorer::FindModel(const char* modelName) const {
    for (sScorerModel* r = firstModel; r; r = r->next)
        if (!strcasecmp(r->name, modelName ? modelName : ""))
            return r;
    return nullptr;
}

// The two active flags are shared by all layers, while the items are looked up and stopped in this
// layer alone. The lookups go through GetItem and so change lastFound.
void cScorer::StopMiniGames() {
    GetMiniGameVars().StickGameAActive = 0;
    GetMiniGameVars().StickGameBActive = 0;
    for (const char* n : {"AccumulationGame", "MantainGame", "SpeedSpecial"})
        if (cScorerItem* item = GetItem(n))
            item->Stop();
}

// Empties the layer but keeps the object usable. Pending script calls and pointers to items are
// dropped first, and the items are deleted before the models and sprites they may draw with.
void cScorer::Reset() {
    scheduled.Clear();
    CPadScorerManager::DestroyInstance();
    defaultName = "";
    cursorItem = nullptr;
    focusedName = "";
    visible = true;
    lastFound = nullptr;
    onCancel.Clear();
    onPrev.Clear();
    onNext.Clear();
    DeleteChain(firstItem);
    firstItem = nullptr;
    while (sScorerModel* r = firstModel) {
        firstModel = r->next;
        delete r->model;
        delete r;
    }
    for (auto& e : sprites)
        delete e.second;
    sprites.clear();
}

bool InitScorerSystem() {
    const std::string loading = GetMiniGameVars().HUDmgPath;
    const std::string hud = HudPathVar();
    g_white = LoadShared("2D/white.alpha.tga", 3, 0x80024);
    g_noise = LoadShared("2D/Noise.alpha.tga", 3, 0x80034);
    g_marker = LoadShared("2D/Marker.alpha.tga", 3, 0x20);
    g_loading = LoadShared(loading.c_str(), 3, 0x10060);
    g_hud = LoadShared(hud.c_str(), 3, 0x10060);
    g_tabs = LoadShared("2D/Menu/Tabs.alpha.tga", 6, 0x10060);
    GetScorerVars().DoLoadingRender = false;
    for (int i = 0; i < 4; ++i) {
        if (!g_layers[i])
            g_layers[i] = new cScorer;
        if (!g_locks[i]) {
            g_locks[i] = new cCriticalSection;
            g_locks[i]->Init();
        }
        // The constructor leaves the number at 0, and GetItem locks by it; without this line
        // layers 1 to 3 would take layer 0's lock.
        g_layers[i]->index = i;
    }
    ResetCameraCloudVars();
    SetMsgText("", 0, "Horatio");
    SetLabelText("", 0);
    SetMessageBig("", 0, 255, 255, 255);
    SetSpeechCallback("", nullptr);
    SetNetStatusText("");
    DebugPrintf("INFO: InitScorerSystem: four HUD layers\n");
    return true;
}

void ShutdownScorerSystem() {
    // The shared pointers are cleared before the layers go, so drawing code reached during the
    // tear-down gets null instead of a dying sprite. The copies here keep the sprites alive until
    // the layers are deleted.
    CSprite2D* shared[6] = {g_white, g_noise, g_marker, g_loading, g_hud, g_tabs};
    g_white = g_noise = g_marker = g_loading = g_hud = g_tabs = nullptr;
    // The pop-up still showing stays on the loading screen that follows.
    if (g_layers[0])
        g_layers[0]->popUp.PassToLoadingScreen();
    for (int i = 0; i < 4; ++i) {
        cScorer* layer = g_layers[i];
        if (layer) {
            layer->Reset();
            delete layer;
        }
        g_layers[i] = nullptr;
    }
    // The locks outlive the layers, whose methods take them by number. Once a slot is null,
    // LockScorerLayer and UnlockScorerLayer do nothing for it.
    for (cCriticalSection*& lock : g_locks) {
        if (lock) {
            lock->Destroy();
            delete lock;
        }
        lock = nullptr;
    }
    for (CSprite2D* s : shared)
        delete s;
    DebugPrintf("INFO: ShutdownScorerSystem: HUD layers released\n");
}

// Returned by reference so the code that draws an item's view can set it directly. It must put
// null back afterwards, or IsHUDRenderItemDrawing stays true.
cScorerItem*& HUDRenderItem() {
    static cScorerItem* item = nullptr;
    return item;
}

bool IsHUDRenderItemDrawing() {
    return HUDRenderItem() != nullptr;
}

bool HasScorerSystem() {
    return g_layers[0] != nullptr;
}

cScorer* GetScorerLayer(int index) {
    return index >= 0 && index < 4 ? g_layers[index] : nullptr;
}

void LockScorerLayer(int index) {
    if (index >= 0 && index < 4 && g_locks[index])
        g_locks[index]->Lock();
}

void UnlockScorerLayer(int index) {
    if (index >= 0 && index < 4 && g_locks[index])
        g_locks[index]->Unlock();
}

CSprite2D* GetWhiteSprite() {
    return g_white;
}
CSprite2D* GetNoiseSprite() {
    return g_noise;
}
CSprite2D* GetMarkerSprite() {
    return g_marker;
}
CSprite2D* GetDefaultLoadingSprite() {
    return g_loading;
}
CSprite2D* GetHudSprite() {
    return g_hud;
}
CSprite2D* GetTabSprite() {
    return g_tabs;
}

// The old sprite is deleted at once, so a pointer taken earlier from GetMarkerSprite must not be
// used after this call.
void SetMarkerSprite(const char* file) {
    delete g_marker;
    g_marker = LoadShared(file && *file ? file : "2D/Marker.alpha.tga", 3, 0x20);
}

void SetScorerIgnoreInputFrames(int n) {
    for (cScorer* layer : g_layers)
        if (layer)
            layer->inputHoldOff = n;
}

// True means the request was handed to the sound system; the result of the play call itself is not
// looked at.
bool PlayScorerSound(const char* soundName, float volume, float second) {
    (void)second; // the one-shot record has no field for it yet
    CSoundSys* sound = GetSoundSys();
    if (!sound || !soundName)
        return false;
    sSoundParams params;
    params.volume = volume;
    params.spatial = 0.0f;
    sound->PlayWithParams(soundName, params);
    return true;
}

bool PlayRandomScorerSound(const char* base, unsigned count, float volume, float second) {
    if (count == 0)
        return false;
    if (count > 100)
        DebugPrintfCh(DEBUG_CH_WARNING, "PlayRandomScorerSound: Too many sounds: %i\n", int(count));
    char soundName[160];
    // Files are numbered from 0 to count - 1. For base "Step", count 3 and a random value of 10,
    // the name is "Step1". The mask keeps the value in 0..32767, and a count above 100 is only
    // reported, not refused.
    std::snprintf(soundName, sizeof(soundName), "%s%u", base ? base : "", unsigned(Rand() & 0x7FFF) % count);
    return PlayScorerSound(soundName, volume, second);
}

// The sprite is built just to make its picture load and is deleted at once, so this helps only as
// far as the picture stays loaded without it.
void PreloadScorerTexture(const char* file, bool frameTable) {
    delete new CSprite2D(file, nullptr, 3, frameTable ? 0x40u : 0u);
}

void ScorerSoundFrameCallback() {
    if (CSoundSys* sound = GetSoundSys())
        sound->Update();
    SoundSystemUpdateAll();
    LuaCollectGarbageStep();
}

void UpdateAndRenderScorers() {
    sHudMenuState menu;
    const bool menuExists = ReadHudMenu(&menu);
    const bool menuOpen = menuExists && !menu.running && menu.open;
    const int drawn = IntGvar("SplitScreen", 0) != 0 ? 2 : 1;
    for (int i = 0; i < drawn; ++i) {
        cScorer* layer = GetScorerLayer(i);
        if (!layer)
            continue;
        // While the in-game menu is open the layer's clock, effects and main items stand still,
        // but Render still draws the items with outside set.
        if (!menuOpen)
            layer->Update(i);
        layer->Render(i);
    }
    // The version text and the auto-save icon are left out while the front-end menu is running.
    if (menuExists && menu.running)
        return;
    const ScorerVars& v = GetScorerVars();
    const RenderVars& r = GetRenderVars();
    const bool always = std::atoi(r.RenderGameVersion.c_str()) != 0;
    const bool inMenu = std::atoi(r.RenderGameVersionInMenu.c_str()) != 0;
    if (v.NoHUD == 0 && IntGvar("VideoRender", 0) == 0 && (always || (inMenu && menuOpen)))
        if (CFont2D* font = GetDebugFontStyle())
            font->PrintfShadow(560, 2, 0xFFFFFF, "%s", GetVersionText());
    DrawAutoSaveIcon();
}

void ScorerPrePassCallback() {
    ScorerVars& v = GetScorerVars();
    // -1 leaves the wireframe state alone; any other value sets it for the layer update and
    // switches it off again afterwards.
    const int wire = v.ScorerWire;
    if (wire != -1)
        SetWireframeState(wire != 0);
    // In a split screen the view of camera 0 is made active before layer 0 is updated.
    if (IntGvar("SplitScreen", 0) != 0)
        if (cWorld* world = GetWorld()) {
            cEntity* camera = world->FindEntity(world->GetCameraName(0));
            if (camera && WorldServices().cameraObject)
                SetActiveCamera(WorldServices().cameraObject(camera));
        }
    if (cScorer* layer = GetScorerLayer(0))
        layer->Update(0);
    if (wire != -1)
        SetWireframeState(false);
    // Drawn after the wireframe state is switched off, so the loading screen stays filled.
    if (v.DoLoadingRender)
        RenderLoadingScorer();
}
