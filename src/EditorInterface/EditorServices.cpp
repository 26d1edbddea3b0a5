// The editor's time stamp, its undo history and its frame step.
#include "EditorInterface/EditorServices.h"

#include "EditorInterface/EditorInterface.h"
#include "EditorInterface/EditorEngineCalls.h"
#include "EditorInterface/EditorHelperManager.h"
#include "EditorInterface/Viewport/EditorViewport.h"
#include "EditorInterface/GrassBuilder.h"
#include "EditorInterface/Host/EditorHost.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "LuaInterface/LuaMachine.h"
#include "Main/Debug/DebugOutput.h"
#include "World/WorldGvars.h"

#include "Global/Gvar/Gvar.h"

#include <chrono>

namespace {

// Runs the editor's per-frame work and keeps a linear undo history of moves, turns and property
// edits. EditorFrame serves the host's requests and then updates the history, which turns finished
// mouse drags into entries and the key actions into Undo or Redo. m_cursor counts the entries
// currently applied: those below it can be undone, those from it upwards redone. Undo and Redo
// shift the cursor before calling the entry's functor, and the functor finds its entry from the
// cursor. Scripts are told when undo or redo becomes available or runs out.
uint64_t g_stamp = 0;

// The one history, built before main and gone at exit.
CEditorClipBoard g_clipBoard;

// Null for a name the action set lacks; the three readers below then report not pressed, not
// released or 0.
const cInputAction* EditorAction(const char* name) {
    const int index = FindActionIndex(ACTIONSET_EDITORIN, name);
    return index >= 0 ? GetAction(ACTIONSET_EDITORIN, index) : nullptr;
}

bool JustPressed(const char* name) {
    const cInputAction* a = EditorAction(name);
    return a && ActionJustPressed(a, 0);
}

bool JustReleased(const char* name) {
    const cInputAction* a = EditorAction(name);
    return a && ActionJustReleased(a, 0);
}

float Value(const char* name) {
    const cInputAction* a = EditorAction(name);
    return a ? a->current[0] : 0.0f;
}

// "LoserMode" as the shell registers it; 1 (the default) while it is not there.
int LoserMode() {
    return FindGvar("LoserMode") ? ReadIntGvar("LoserMode") : 1;
}

// Told to the scripts while a script machine runs; the shell's start-up
// reset and the helpers' deletion at shutdown come without one.
void Notify(const char* function, int available) {
    if (!GetLuaState())
        return;
    cPy_Function call;
    if (!call.SetFunc(function))
        return;
    call.PushInt(available);
    call.Call(true);
}

} // namespace

void StoreTimeStamp() {
    // A steady clock has no relation to the time of day, so the stamp is of use only against other
    // readings of the same clock, in that clock's ticks. It stays 0 until the first call.
    g_stamp = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    DebugPrintf("INFO: StoreTimeStamp: time stamp stored\n");
}

uint64_t GetStoredTimeStamp() {
    return g_stamp;
}

void EditorFrame() {
    // The host's requests come first, so the rest of the step sees their effects.
    if (GetEditorHost())
        CEditorInterface::GetInstance()->ProcessHostRequests();
    if (CEditorClipBoard* clipBoard = CEditorClipBoard::GetInstance())
        clipBoard->Update();
}

void EditorSceneStep() {
    // The grass painter's brush, preview and mesh rebuilds, while its window is open.
    if (HasGrassBuilder())
        if (CGrassBuilder* grass = dynamic_cast<CGrassBuilder*>(GetGrassBuilder()))
            grass->Update();
    // The editor view draws its tags and gizmos inside the frame's 3D debug
    // step, so they land in the picture being drawn.
    if (GetEditorHost()) {
        SyncEditorHost();
        EditorViewportUpdate();
    }
    DrawEditorCameraReadout();
}

// The history ------------------------------------------------------------------------------------

CEditorClipBoard::CEditorClipBoard() {
    m_builders[ACTION_MOVE] =
        new CParamFunctor<SActionBuilderParams*, CEditorClipBoard>(this, &CEditorClipBoard::BuildMoveAction);
    m_builders[ACTION_TURN] =
        new CParamFunctor<SActionBuilderParams*, CEditorClipBoard>(this, &CEditorClipBoard::BuildTurnAction);
}

CEditorClipBoard::~CEditorClipBoard() {
    for (IParamFunctor<SActionBuilderParams*>*& builder : m_builders) {
        delete builder;
        builder = nullptr;
    }
    DestroyFrom(0);
}

// Deletes the entries from index to the end: with five entries and index 3, entries 3 and 4 go.
// The cursor is not touched, so the caller must make sure it does not end up past the new size.
void CEditorClipBoard::DestroyFrom(size_t index) {
    for (size_t i = index; i < m_history.size(); ++i)
        delete m_history[i];
    if (index < m_history.size())
        m_history.resize(index);
}

// Null for an index out of range and, through the cast, for a property entry, so Apply does
// nothing with an entry of the other type.
const SClipBoardAction<V3D>* CEditorClipBoard::Entry(int index) const {
    if (index < 0 || size_t(index) >= m_history.size())
        return nullptr;
    return dynamic_cast<const SClipBoardAction<V3D>*>(m_history[size_t(index)]);
}

const SClipBoardPropertyAction* CEditorClipBoard::PropertyEntry(int index) const {
    if (index < 0 || size_t(index) >= m_history.size())
        return nullptr;
    return dynamic_cast<const SClipBoardPropertyAction*>(m_history[size_t(index)]);
}

void CEditorClipBoard::NotifyEnableUndo(int available) {
    Notify("EditorIni.EnableUndo", available);
}

void CEditorClipBoard::NotifyEnableRedo(int available) {
    Notify("EditorIni.EnableRedo", available);
}

// m_busy is up while Undo or Redo runs, so the movement they cause is not recorded as a new
// action. All tests come before BeginEntry, because that call already throws away the redoable
// entries.
void CEditorClipBoard::AddAction(int kind, CEditorHelper* helper, const V3D& delta) {
    if (m_busy || m_savingScripts)
        return;
    if (kind != ACTION_MOVE && kind != ACTION_TURN) {
        DebugPrintf("ERROR : CEditorClipBoard::AddAction: unknown kind %d\n", kind);
        return;
    }
    if (!helper)
        return;
    BeginEntry();
    // params and the delta it points to need to live only for this call, since Build copies the
    // delta into the entry.
    SActionBuilderParams params = {helper, &delta};
    m_builders[kind]->Call(&params);
}

void CEditorClipBoard::AddPropertyAction(CEditorHelper* helper, const char* name, const std::string& before,
                                         const std::string& after) {
    // An edit that leaves the text as it was is dropped here, so it neither costs an undo step nor
    // cuts the redoable entries.
    if (m_busy || m_savingScripts || !helper || !name || before == after)
        return;
    BeginEntry();
    auto* entry = new SClipBoardPropertyAction;
    entry->redo = new CFunctor<CEditorClipBoard>(this, &CEditorClipBoard::RedoProperty);
    entry->undo = new CFunctor<CEditorClipBoard>(this, &CEditorClipBoard::UndoProperty);
    entry->helper = helper;
    entry->name = name;
    entry->before = before;
    entry->after = after;
    Append(entry);
}

// A new entry cuts the entries that could be redone.
void CEditorClipBoard::BeginEntry() {
    if (m_cursor < m_history.size()) {
        DestroyFrom(m_cursor);
        NotifyEnableRedo(0);
    }
    // Undo becomes available only on the step from no applied entry to the first; later entries
    // change nothing for the scripts.
    if (m_cursor == 0)
        NotifyEnableUndo(1);
}

// Takes ownership of entry. BeginEntry must have run first, so that the cursor stands at the end
// and the new entry counts as applied.
void CEditorClipBoard::Append(SClipBoardActionBase* entry) {
    m_history.push_back(entry);
    ++m_cursor;
    if (m_history.size() > MAX_ENTRIES) {
        delete m_history.front();
        // Dropping the oldest entry moves the others down one place, so the cursor follows;
        // otherwise it would point past the end.
        m_history.erase(m_history.begin());
        --m_cursor;
    }
}

void CEditorClipBoard::Build(SActionBuilderParams* params, void (CEditorClipBoard::*redo)(),
                             void (CEditorClipBoard::*undo)()) {
    auto* entry = new SClipBoardAction<V3D>;
    entry->redo = new CFunctor<CEditorClipBoard>(this, redo);
    entry->undo = new CFunctor<CEditorClipBoard>(this, undo);
    entry->helper = params->helper;
    entry->delta = *params->delta;
    Append(entry);
}

void CEditorClipBoard::BuildMoveAction(SActionBuilderParams* params) {
    Build(params, &CEditorClipBoard::RedoMove, &CEditorClipBoard::UndoMove);
}

void CEditorClipBoard::BuildTurnAction(SActionBuilderParams* params) {
    Build(params, &CEditorClipBoard::RedoTurn, &CEditorClipBoard::UndoTurn);
}

// With three entries all applied, the cursor goes from 3 to 2 and entry 2 is undone. The test
// against the size comes before the step, since only at the end was there nothing to redo.
void CEditorClipBoard::Undo() {
    if (m_cursor == 0)
        return;
    if (m_cursor == m_history.size())
        NotifyEnableRedo(1);
    --m_cursor;
    m_busy = true;
    m_history[m_cursor]->undo->Call();
    m_busy = false;
    if (m_cursor == 0)
        NotifyEnableUndo(0);
}

void CEditorClipBoard::Redo() {
    if (m_cursor >= m_history.size())
        return;
    if (m_cursor == 0)
        NotifyEnableUndo(1);
    // The cursor moves first, as in Undo, so the entry to redo is the one just below it: from 2 to
    // 3 redoes entry 2.
    ++m_cursor;
    m_busy = true;
    m_history[m_cursor - 1]->redo->Call();
    m_busy = false;
    if (m_cursor == m_history.size())
        NotifyEnableRedo(0);
}

// Entries hold a difference, not a target: a move from x 2 to x 5 stores 3, so redo passes 3 to
// MovePos and undo passes -3. The helper is selected first when it has a manager.
void CEditorClipBoard::Apply(int index, bool turn, float sign) {
    const SClipBoardAction<V3D>* entry = Entry(index);
    if (!entry || !entry->helper)
        return;
    CEditorHelper* helper = entry->helper;
    if (CEditorHelperManager* manager = helper->Manager())
        manager->SetHelperSelected(helper);
    const float d[3] = {sign * entry->delta.x, sign * entry->delta.y, sign * entry->delta.z};
    if (turn)
        helper->MoveAng(d);
    else
        helper->MovePos(d);
    if (IEditorHost* host = GetEditorHost())
        host->UpdateProperties(helper->GetName());
}

void CEditorClipBoard::RedoMove() {
    Apply(int(m_cursor) - 1, false, 1.0f);
}

// Undo has already lowered the cursor, so the entry is at the cursor itself, while the redo
// functions look one below.
void CEditorClipBoard::UndoMove() {
    Apply(int(m_cursor), false, -1.0f);
}

void CEditorClipBoard::RedoTurn() {
    Apply(int(m_cursor) - 1, true, 1.0f);
}

void CEditorClipBoard::UndoTurn() {
    Apply(int(m_cursor), true, -1.0f);
}

// Unlike Apply, this sets a complete text, the one before or after the edit. A refused text is
// only logged: the cursor has already moved, and the host is still asked to update its properties.
void CEditorClipBoard::ApplyProperty(int index, bool undo) {
    const SClipBoardPropertyAction* entry = PropertyEntry(index);
    if (!entry || !entry->helper)
        return;
    CEditorHelper* helper = entry->helper;
    if (CEditorHelperManager* manager = helper->Manager())
        manager->SetHelperSelected(helper);
    std::string reason;
    if (!SetHelperPropertyText(helper, entry->name, undo ? entry->before : entry->after, &reason))
        DebugPrintf("ERROR : CEditorClipBoard: %s of %s not restored (%s)\n", LogText(entry->name).c_str(),
                    LogText(helper->GetName()).c_str(), reason.c_str());
    if (IEditorHost* host = GetEditorHost())
        host->UpdateProperties(helper->GetName());
}

void CEditorClipBoard::RedoProperty() {
    ApplyProperty(int(m_cursor) - 1, false);
}

void CEditorClipBoard::UndoProperty() {
    ApplyProperty(int(m_cursor), true);
}

// Forgetting the drag helper keeps a button release after the reset from recording a drag begun
// before it. Both notices are sent whatever the state was, so the scripts start from nothing to
// undo or redo.
void CEditorClipBoard::ResetClipBoard() {
    DestroyFrom(0);
    m_dragHelper = nullptr;
    m_cursor = 0;
    NotifyEnableUndo(0);
    NotifyEnableRedo(0);
}

// Notes the selected helper's position or angles at the press and records the difference at the
// release: from (1, 0, 0) to (4, 0, 0) gives (3, 0, 0). True means a press or release was seen
// this frame, even if nothing was recorded; the frames between give false.
bool CEditorClipBoard::TrackDrag(bool toolOn, bool turn) {
    if (!toolOn)
        return false;
    CEditorHelper* selected =
        CEditorHelperManager::HasInstance() ? CEditorHelperManager::GetInstance()->GetSelectedHelper() : nullptr;
    if (JustPressed("Click1")) {
        m_dragHelper = selected;
        if (selected) {
            const float* value = turn ? selected->Ang() : selected->Pos();
            for (int i = 0; i < 3; ++i)
                m_dragStart[i] = value[i];
        }
        return true;
    }
    if (JustReleased("Click1")) {
        // A click that picked another helper is no drag of it: its start is another's.
        if (selected && selected == m_dragHelper) {
            const float* value = turn ? selected->Ang() : selected->Pos();
            const V3D delta(value[0] - m_dragStart[0], value[1] - m_dragStart[1], value[2] - m_dragStart[2]);
            // A click without movement adds no entry, which also spares the entries that could be
            // redone.
            if (delta.x != 0.0f || delta.y != 0.0f || delta.z != 0.0f)
                AddAction(turn ? ACTION_TURN : ACTION_MOVE, selected, delta);
        }
        return true;
    }
    return false;
}

bool CEditorClipBoard::TrackMoveDrag() {
    return TrackDrag(ManipulatorTranslateOn(), false);
}

bool CEditorClipBoard::TrackTurnDrag() {
    return TrackDrag(ManipulatorRotateOn(), true);
}

// A frame in which a drag starts or ends handles no undo or redo key. The turn drag is looked at
// only when the move drag reports nothing.
void CEditorClipBoard::Update() {
    if (TrackMoveDrag() || TrackTurnDrag())
        return;
    const bool ctrl = Value("Ctrl") != 0.0f;
    // Ctrl must still be held when the other action is released. That action is "Undo" while
    // LoserMode is not 0, and "Select" when it is 0.
    if (ctrl && JustReleased(LoserMode() != 0 ? "Undo" : "Select"))
        Undo();
    if (ctrl && JustReleased("Redo"))
        Redo();
}
