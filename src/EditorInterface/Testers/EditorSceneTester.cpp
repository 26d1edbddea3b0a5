/*
 * Plays a scripted scene for the editor and edits two sorts of timeline events: frame events on
 * the selected actor's action, and records the active scene controller keeps per frame. SetObject
 * supplies the main object and AddSceneActor the others; both come before playing or seeking,
 * which do nothing without a main object. Frame numbers and duration come from the main object's
 * channel 0, while action events come from the selected actor's channel 0. Actors and their action
 * lists sit in two vectors that share one index. Event pointers from callers are looked up in the
 * lists that own them before use.
 */
#include "EditorInterface/Testers/EditorSceneTester.h"

#include "Actions/ActChannelEvents.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "Entities/Camera/EnviromentManager.h"
#include "Entities/Camera/EnviromentSettingsDefinitions.h"
#include "Entities/Camera/SceneController.h"
#include "Entities/Camera/SectorPresets.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The one instance, made by Get and deleted by Release. Release sets it back to null, so a later
// Get builds an empty tester, and pointers handed out earlier no longer hold.
CEditorSceneTester* g_tester = nullptr;

// A null on either side gives false, so two nulls do not count as equal and callers can pass names
// they have not checked.
bool Is(const char* a, const char* b) {
    return a && b && !std::strcmp(a, b);
}

bool IsNone(const char* text) {
    return Is(text, "none");
}

// Zero stands for "no usable rate": no action, or an AnmFPS that is zero or negative.
// TimeOfAbsoluteFrame tests for it before dividing.
float Rate(const cActionMove* a) {
    return a && a->AnmFPS > 0.0f ? a->AnmFPS : 0.0f;
}

// Frames count from the action's FirstFrame, not from zero. With FirstFrame 10 and 30 frames per
// second, frame 25 gives (25 - 10) / 30 = 0.5 seconds. A frame before FirstFrame gives a negative
// time, which SetFrame raises to 0.
float TimeOfAbsoluteFrame(const cActionMove* a, int frame) {
    const float rate = Rate(a);
    return rate > 0.0f ? float(frame - a->FirstFrame) / rate : 0.0f;
}

cActionMove* ChannelAction(cEntity* e) {
    cActCtrl* ctrl = testers::CtrlOf(e);
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

// Compares addresses only and never reads through the given pointer, so an event that was already
// removed can be passed in. Null gives false, because the loop ends before it could match.
bool HoldsEvent(const cActionMove* a, const void* event) {
    for (sActionEvent* e = a ? a->GetFirstEvent() : nullptr; e; e = e->next)
        if (e == event)
            return true;
    return false;
}

// The record as the controller keeps it, only when it is one of its records.
CFrameEventArgs* ControllerRecord(CSceneController* scene, void* event, int* frame) {
    if (!scene || !event)
        return nullptr;
    // The address is matched against the controller's own records, and the pointer returned is the
    // controller's, not a cast of the caller's. The frame is written only on a match.
    for (int f : scene->GetEventFrames())
        if (scene->GetEvent(f) == event) {
            if (frame)
                *frame = f;
            return scene->GetEvent(f);
        }
    return nullptr;
}

void PlayOn(cEntity* e, const std::string& action) {
    cActCtrl* ctrl = testers::CtrlOf(e);
    if (!ctrl)
        return;
    // The action is started and marked as looping first, so the restart at the end acts on the
    // action just chosen.
    ctrl->PlayAction(action.c_str(), true, 0.0f);
    ctrl->SetDefLoop(action.c_str(), true);
    ctrl->RestartAction();
}

// The result points into the given vector, so it holds only until that list is rebuilt. The first
// match in list order wins.
const char* FirstWith(const std::vector<std::string>& actions, const char* slot) {
    for (const std::string& a : actions)
        if (testers::Contains(a.c_str(), slot))
            return a.c_str();
    return nullptr;
}

} // namespace

// These spellings, "EnviromentType" included, are the ones ListEvents writes into a record's
// function field. Adding, modifying and deleting use them to tell controller records from action
// events, so both places must change together.
bool IsSceneEventKind(const char* function) {
    return Is(function, "CameraType") || Is(function, "VisibilityType") || Is(function, "EnviromentType") ||
           Is(function, "SpeedType");
}

CEditorSceneTester* CEditorSceneTester::Get() {
    if (!g_tester)
        g_tester = new CEditorSceneTester;
    return g_tester;
}

CEditorSceneTester* CEditorSceneTester::Peek() {
    return g_tester;
}

void CEditorSceneTester::Release() {
    delete g_tester;
    g_tester = nullptr;
}

CEditorSceneTester::CEditorSceneTester() = default;
CEditorSceneTester::~CEditorSceneTester() = default;

// Actors -------------------------------------------------------------------------------------

cEntity* CEditorSceneTester::FindActor(const char* name) const {
    // The main object is reached only by this fixed name, not by its entity name. The other actors
    // are compared by entity name, and the first match wins when names repeat.
    if (Is(name, "MainScene"))
        return m_main.Get();
    for (const auto& ref : m_actors)
        if (cEntity* e = ref->Get(); e && Is(e->GetName(), name))
            return e;
    return nullptr;
}

cEntity* CEditorSceneTester::GetActor(int i) const {
    if (i < 0 || i >= int(m_actors.size()))
        return nullptr;
    cEntity* e = m_actors[size_t(i)]->Get();
    // A set reference is not enough here: the entity must also be hittable. FindActor makes no
    // such test, so it can return an entity for which this gives null.
    return e && e->IsHittable() ? e : nullptr;
}

// The index is valid for both m_actors and m_actorActions. An unknown name gives 0, the same value
// as the first actor, so the result does not show whether the name was found.
int CEditorSceneTester::FindActorIndex(const char* name) const {
    for (size_t i = 0; i < m_actors.size(); ++i)
        if (cEntity* e = m_actors[i]->Get(); e && Is(e->GetName(), name))
            return int(i);
    return 0;
}

void CEditorSceneTester::AddSceneActor(cEntity* entity) {
    if (!entity) {
        DebugPrintf("Editor: the scene tester's actor is no entity\n");
        return;
    }
    // The entity gets the address of the reference. Keeping each reference on the heap holds that
    // address steady when m_actors grows and moves its elements.
    auto ref = std::make_unique<EntityRef>();
    entity->AttachRef(ref.get());
    m_actors.push_back(std::move(ref));
    // Pushed together with the actor so that index i means the same actor in both vectors.
    // ClearActors empties both for the same reason.
    m_actorActions.push_back(testers::ActionNames(entity));
}

void CEditorSceneTester::ClearActors() {
    m_actors.clear();
    m_actorActions.clear();
}

void CEditorSceneTester::SelectActor(const char* name) {
    const std::string next = name ? name : "";
    // The filter's select script runs only when the name really changes, and it gets the new name,
    // since the member is set before the call.
    if (next != m_selectedActor) {
        m_selectedActor = next;
        if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
            testers::CallScript(f->selectFunction, {m_selectedActor.c_str(), m_currentAction.c_str()});
    }
    // An unknown name keeps the actions list.
    if (cEntity* e = FindActor(m_selectedActor.c_str()))
        m_actions = testers::ActionNames(e);
    if (IEditorHost* host = GetEditorHost())
        host->EnableTesterTool(true, 1);
    // Refreshed last, when both the selected name and the action list are already up to date.
    RefreshTracks();
}

// Entities that are gone or not hittable are left out, so callers only need to check for a
// controller.
std::vector<cEntity*> CEditorSceneTester::Players() const {
    std::vector<cEntity*> out;
    if (cEntity* main = Main())
        out.push_back(main);
    for (int i = 0; i < int(m_actors.size()); ++i)
        if (cEntity* e = GetActor(i))
            out.push_back(e);
    return out;
}

void CEditorSceneTester::PlaySlot(const char* slot) {
    // GetObject gives the selected actor, and m_actions is the list SelectActor or SetObject
    // stored for it. Without a live main object this part is skipped, but the loop below still
    // runs.
    if (cEntity* main = GetObject())
        if (const char* action = FirstWith(m_actions, slot)) {
            const std::string name = action;
            if (CSceneController* scene = GetActiveSceneController())
                scene->SetSceneAction(name.c_str());
            PlayOn(main, name);
        }
    for (int i = 0; i < int(m_actors.size()); ++i) {
        cEntity* e = GetActor(i);
        // Guards the shared index of the two vectors as well as actors that have gone. An actor
        // with no action holding the slot text keeps what it is playing.
        if (!e || size_t(i) >= m_actorActions.size())
            continue;
        if (const char* action = FirstWith(m_actorActions[size_t(i)], slot))
            PlayOn(e, action);
    }
}

// Objects and queries --------------------------------------------------------------------------

cEntity* CEditorSceneTester::Main() const {
    cEntity* e = m_main.Get();
    return e && e->IsHittable() ? e : nullptr;
}

cEntity* CEditorSceneTester::GetObject() const {
    // Returns the selected actor, but only while the main object is alive and hittable. Most
    // playing and seeking calls use this as their test that a scene is loaded.
    return Main() ? FindActor(m_selectedActor.c_str()) : nullptr;
}

// The timeline's action: always the main object's, even when another actor is selected. It is null
// when the selected actor cannot be found.
cActionMove* CEditorSceneTester::MainAction() const {
    return GetObject() ? ChannelAction(Main()) : nullptr;
}

cActionMove* CEditorSceneTester::SelectedAction() const {
    return ChannelAction(FindActor(m_selectedActor.c_str()));
}

const char* CEditorSceneTester::GetSpareAction(int i) const {
    return i >= 0 && i < int(m_spareActions.size()) ? m_spareActions[size_t(i)].c_str() : nullptr;
}

// The main object's actions live in m_actions, the other actors' in m_actorActions. GetAction
// picks its list by the same rule, so an index below this count is valid there.
int CEditorSceneTester::GetActionCount() const {
    if (MainSelected())
        return int(m_actions.size());
    const size_t i = size_t(FindActorIndex(m_selectedActor.c_str()));
    return i < m_actorActions.size() ? int(m_actorActions[i].size()) : 0;
}

const char* CEditorSceneTester::GetAction(int i) const {
    const std::vector<std::string>* list = &m_actions;
    if (!MainSelected()) {
        const size_t k = size_t(FindActorIndex(m_selectedActor.c_str()));
        if (k >= m_actorActions.size())
            return nullptr;
        list = &m_actorActions[k];
    }
    return i >= 0 && i < int(list->size()) ? (*list)[size_t(i)].c_str() : nullptr;
}

void CEditorSceneTester::SetObject(cEntity* entity) {
    // The old reference is dropped before the null check, so passing null leaves the tester
    // without a main object.
    m_main.Reset();
    if (!entity) {
        DebugPrintf("Editor: the scene tester's object is no entity\n");
        return;
    }
    entity->AttachRef(&m_main);
    m_selectedActor = "MainScene";
    m_actions = testers::ActionNames(entity);
    cActCtrl* ctrl = testers::CtrlOf(entity);
    if (ctrl)
        ctrl->SetExecEvents(true);
    if (m_eventFilter != "NONE")
        if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
            testers::CallScript(f->selectFunction, {entity->GetName(), m_currentAction.c_str()});
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    // Set after the select script has run. AddActionFilterEvent later hands this class name to
    // DefaultText, and it is empty for an entity without a controller or class.
    m_className = cls ? cls->GetName() : "";
}

void CEditorSceneTester::SetAction(const char* name) {
    const std::string next = name ? name : "";
    if (next != m_currentAction)
        if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
            testers::CallScript(f->selectFunction, {m_selectedActor.c_str(), m_currentAction.c_str()});
    // Without an object the name is not stored, so m_currentAction keeps its earlier value.
    if (!GetObject())
        return;
    m_currentAction = next;
    static const char* const kSlots[] = {"Play_A", "Play_B", "Play_C", "Play_D", "Play_E", "Play_F"};
    const char* slot = nullptr;
    // The longer slot texts are tried before plain "Play", which all of them contain.
    // "Intro_Play_B_01" therefore gives the slot "Play_B", while "Intro_Play" falls through to
    // "Play". A name with neither is remembered but starts nothing.
    for (const char* s : kSlots)
        if (testers::Contains(next.c_str(), s)) {
            slot = s;
            break;
        }
    if (!slot && testers::Contains(next.c_str(), "Play"))
        slot = "Play";
    if (slot)
        PlaySlot(slot);
}

int CEditorSceneTester::GetEndFrame() const {
    const cActionMove* a = MainAction();
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses no
    // frame. An action of 2.0 seconds at 30 frames per second with FirstFrame 10 ends at 60 + 10 =
    // 70; GetFrameCount gives the 60 alone.
    return a ? int(a->AnmTotalTime * Rate(a) + 0.5f) + a->FirstFrame : 0;
}

float CEditorSceneTester::GetDuration() const {
    if (!GetObject())
        return 0.0f;
    const cActionMove* a = MainAction();
    // Callers can tell two cases apart: 0 means no object, -1 means an object whose main action is
    // missing. GetFrameRate follows the same pattern.
    return a ? a->AnmTotalTime : -1.0f;
}

int CEditorSceneTester::GetStartFrame() const {
    const cActionMove* a = MainAction();
    return a ? a->FirstFrame : 0;
}

const char* CEditorSceneTester::GetActionName() const {
    const cActionMove* a = SelectedAction();
    return a ? a->GetName() : nullptr;
}

int CEditorSceneTester::GetCurrentFrame() const {
    cActCtrl* ctrl = GetObject() ? testers::CtrlOf(Main()) : nullptr;
    return ctrl ? ctrl->GetFrame(0) : 0;
}

int CEditorSceneTester::GetFrameRate() const {
    if (!GetObject())
        return 0;
    const cActionMove* a = MainAction();
    return a ? int(a->AnmFPS) : -1;
}

int CEditorSceneTester::GetCurrentFrameOffset() const {
    const cActionMove* a = MainAction();
    return a ? GetCurrentFrame() - a->FirstFrame : 0;
}

int CEditorSceneTester::GetFrameCount() const {
    const cActionMove* a = MainAction();
    return a ? int(a->AnmTotalTime * Rate(a) + 0.5f) : 0;
}

std::string CEditorSceneTester::GetModelName() const {
    if (!MainSelected()) {
        // Another actor's model name is its own name up to the first dot, so "Guard.01" gives
        // "Guard". A name without a dot is returned whole.
        std::string name = m_selectedActor;
        const size_t dot = name.find('.');
        if (dot != std::string::npos)
            name.resize(dot);
        return name;
    }
    return testers::ModelName(m_main.Get());
}

// Playing ---------------------------------------------------------------------------------------

void CEditorSceneTester::Stop() {
    if (!GetObject())
        return;
    for (cEntity* e : Players())
        if (cActCtrl* ctrl = testers::CtrlOf(e)) {
            ctrl->RestartAction();
            ctrl->ResetChannels();
        }
    if (CSceneController* scene = GetActiveSceneController())
        scene->Pause();
}

// Unlike Stop, this does not restart the actions; channels are reset and the scene controller is
// paused.
void CEditorSceneTester::Pause() {
    if (!GetObject())
        return;
    for (cEntity* e : Players())
        if (cActCtrl* ctrl = testers::CtrlOf(e))
            ctrl->ResetChannels();
    if (CSceneController* scene = GetActiveSceneController())
        scene->Pause();
}

void CEditorSceneTester::Play() {
    if (!GetObject())
        return;
    // The pending restart flag is cleared on the players before the scene controller continues.
    for (cEntity* e : Players())
        if (cActCtrl* ctrl = testers::CtrlOf(e))
            ctrl->restartPending = false;
    if (CSceneController* scene = GetActiveSceneController())
        scene->ContinuePlaying();
}

// With toFrame set, the scene gets the caller's frame. Otherwise frame is ignored and the scene
// gets the frame the main object's channel reports, so that read must come after the players have
// been moved to the new time.
void CEditorSceneTester::SeekAll(float time, int frame, bool toFrame) {
    for (cEntity* e : Players())
        if (cActCtrl* ctrl = testers::CtrlOf(e)) {
            ctrl->RestartAction();
            ctrl->SetChannelTime(0, time, true);
        }
    cActCtrl* main = testers::CtrlOf(Main());
    if (CSceneController* scene = GetActiveSceneController())
        scene->SeekFrame(toFrame ? frame : (main ? main->GetFrame(0) : 0));
}

void CEditorSceneTester::SetFrame(int frame) {
    // A frame before the action's start becomes time 0. Without a usable rate the time is 0 as
    // well.
    if (GetObject())
        SeekAll(std::fmax(0.0f, TimeOfAbsoluteFrame(MainAction(), frame)), frame, true);
}

void CEditorSceneTester::SetTime(float seconds) {
    if (GetObject())
        SeekAll(std::fmax(0.0f, seconds), 0, false);
}

void CEditorSceneTester::StepBackward() {
    const cActionMove* a = MainAction();
    const int frame = GetCurrentFrame();
    // On the first frame nothing happens, so the time passed on cannot be negative.
    if (a && frame > a->FirstFrame)
        SeekAll(TimeOfAbsoluteFrame(a, frame - 1), 0, false);
}

void CEditorSceneTester::StepForward() {
    const cActionMove* a = MainAction();
    if (a)
        SeekAll(TimeOfAbsoluteFrame(a, GetCurrentFrame() + 1), 0, false);
}

// Events ----------------------------------------------------------------------------------------

void CEditorSceneTester::FireEventRecord(sTesterEventRecord* record) {
    if (record)
        FireEvent(record->event);
}

void CEditorSceneTester::FireEvent(void* event) {
    // The cast is made only after the event is found on the selected actor's action, so a stale or
    // foreign pointer is ignored.
    if (HoldsEvent(SelectedAction(), event))
        static_cast<sActionEvent*>(event)->Fire(m_selectedActor.c_str());
}

bool CEditorSceneTester::RemoveEvent(void* event) {
    cActionMove* a = SelectedAction();
    if (!HoldsEvent(a, event))
        return false;
    const bool removed = a->RemoveEvent(static_cast<sActionEvent*>(event));
    // The event list has changed, so channel 0's event cursor is reset; AddActionEvent and
    // AddActionFilterEvent do the same after inserting.
    ResetChannelEventCursor(testers::CtrlOf(FindActor(m_selectedActor.c_str())), 0);
    return removed;
}

bool CEditorSceneTester::SplitEnvironment(const char* text, std::string* preset, std::string* master,
                                          int* number) const {
    // The two separators are the first suffix characters of the event type's first two parameters,
    // so they come from the loaded descriptions. ListEvents writes a colon between the parts, so
    // its texts split again only when the descriptions use a colon too.
    const EventTypeParamInfo* t = FindEventType("Scene", "Enviroment", nullptr);
    if (!t || t->params.size() < 2 || !t->params[0]->suffix[0] || !t->params[1]->suffix[0]) {
        DebugPrintf("Editor: scene tester: no \"Scene\" event type \"Enviroment\" with two separators\n");
        return false;
    }
    const std::string s = text ? text : "";
    // With colons, "fog:day:25" has separators at 3 and 7, giving preset "fog", master "day" and
    // number 25. The outputs are written only when both separators exist; a missing number becomes
    // 0.
    const size_t a = s.find(t->params[0]->suffix[0]);
    const size_t b = a == std::string::npos ? a : s.find(t->params[1]->suffix[0], a + 1);
    if (b == std::string::npos) {
        DebugPrintf("Editor: scene tester: environment text '%s' lacks its separators\n", s.c_str());
        return false;
    }
    *preset = s.substr(0, a);
    *master = s.substr(a + 1, b - a - 1);
    *number = int(std::strtol(s.c_str() + b + 1, nullptr, 10));
    return true;
}

void* CEditorSceneTester::AddActionEvent(sTesterEventRecord* record) {
    cActionMove* a = SelectedAction();
    if (!a || !record)
        return nullptr;
    sActionEvent* e = a->AddEventAtTime(TimeOfAbsoluteFrame(a, record->frame), false);
    TesterFillEvent(e, *record);
    ResetChannelEventCursor(testers::CtrlOf(FindActor(m_selectedActor.c_str())), 0);
    return e;
}

void* CEditorSceneTester::AddEventRecord(sTesterEventRecord* record) {
    if (!record)
        return nullptr;
    // Scene kinds go to the controller only while the main object is selected. For any other
    // actor, a record with the same function text becomes an ordinary action event.
    if (!MainSelected() || !IsSceneEventKind(record->function))
        return AddActionEvent(record);
    CSceneController* scene = GetActiveSceneController();
    if (!scene)
        return nullptr;
    const int f = record->frame;
    const char* kind = record->function;
    // Each call fills one part and passes the neutral value for the rest: "none" for texts and 0
    // for speed, the same values ListEvents treats as not set.
    if (Is(kind, "CameraType"))
        return scene->SetFrameEvent(f, record->text, "none", "none", "none", 0.0f, 0);
    if (Is(kind, "VisibilityType"))
        return scene->SetFrameEvent(f, "none", record->text, "none", "none", 0.0f, 0);
    if (Is(kind, "SpeedType"))
        return scene->SetFrameEvent(f, "none", "none", "none", "none", float(std::atof(record->text)), 0);
    std::string preset, master;
    int number = 0;
    if (!SplitEnvironment(record->text, &preset, &master, &number))
        return nullptr;
    return scene->SetFrameEvent(f, "none", "none", preset.c_str(), master.c_str(), 0.0f, number);
}

void* CEditorSceneTester::ModifyEventRecord(sTesterEventRecord* record) {
    if (!record)
        return nullptr;
    if (!MainSelected() || !(IsSceneEventKind(record->function) || Is(record->function, "UndefinedType"))) {
        cActionMove* a = SelectedAction();
        if (!a)
            return nullptr;
        // An action event is changed by removing it and adding a new one at the record's frame.
        // The old pointer is dead afterwards, so the caller must keep the returned one.
        if (HoldsEvent(a, record->event))
            a->RemoveEvent(static_cast<sActionEvent*>(record->event));
        record->event = nullptr;
        return AddActionEvent(record);
    }
    CSceneController* scene = GetActiveSceneController();
    CFrameEventArgs* rec = ControllerRecord(scene, record->event, nullptr);
    // An "UndefinedType" record has no value to write and is returned unchanged. An event the
    // controller does not hold gives null.
    if (Is(record->function, "UndefinedType") || !rec)
        return rec;
    const int target = record->frame;
    const std::string kind = record->function;
    std::string preset, master;
    int number = 0;
    if (kind == "EnviromentType") {
        if (!SplitEnvironment(record->text, &preset, &master, &number))
            return rec;
        GetEnvironmentPresetManager()->SetMasterPreset(preset.c_str(), master.c_str());
    }
    // Writes the new value of the kind into a record.
    auto put = [&](CFrameEventArgs* r) {
        if (kind == "CameraType")
            testers::Copy(r->camera, record->text);
        else if (kind == "VisibilityType")
            testers::Copy(r->sectorPreset, record->text);
        else if (kind == "SpeedType")
            r->speed = float(std::atof(record->text));
        else {
            testers::Copy(r->enviromentPreset, preset.c_str());
            testers::Copy(r->masterEnviroment, master.c_str());
            r->interpolation = number;
        }
    };
    // The edited part is taken out of its old record first; what is left decides whether the whole
    // record can move or only this part.
    if (kind == "CameraType")
        testers::Copy(rec->camera, "none");
    else if (kind == "VisibilityType")
        testers::Copy(rec->sectorPreset, "none");
    else if (kind == "SpeedType")
        rec->speed = 0.0f;
    else
        testers::Copy(rec->enviromentPreset, "none");
    // Nothing else was on the old frame, so the record itself gets the new value and moves. The
    // result is looked up by frame, since the merge decides which record ends up there.
    if (!rec->HasContent()) {
        put(rec);
        scene->MergeEvent(rec, target, false);
        return scene->GetEvent(target);
    }
    // Other parts stay behind on the old frame. If frame 10 holds a camera and a speed, moving the
    // speed to frame 20 leaves the camera on 10 and writes the speed into the record at 20. With
    // the frame unchanged, this finds the old record and puts the value back there.
    if (CFrameEventArgs* there = scene->GetEvent(target)) {
        put(there);
        return there;
    }
    // The target frame has no record yet, so one is made with its parts unset, and put then fills
    // in the edited kind alone.
    CFrameEventArgs* fresh = kind == "EnviromentType"
                                 ? new CFrameEventArgs("none", "none", "none", master.c_str(), 0.0f, number)
                                 : new CFrameEventArgs("none", "none", "none", "default", 0.0f, 25);
    put(fresh);
    scene->MergeEvent(fresh, target, true);
    return scene->GetEvent(target);
}

bool CEditorSceneTester::DeleteEventRecord(sTesterEventRecord* record) {
    if (!record)
        return false;
    if (!MainSelected() || !IsSceneEventKind(record->function))
        return RemoveEvent(record->event);
    CSceneController* scene = GetActiveSceneController();
    CFrameEventArgs* rec = ControllerRecord(scene, record->event, nullptr);
    if (!rec)
        return false;
    const char* kind = record->function;
    if (Is(kind, "CameraType"))
        testers::Copy(rec->camera, "none");
    else if (Is(kind, "VisibilityType"))
        testers::Copy(rec->sectorPreset, "none");
    else if (Is(kind, "EnviromentType"))
        testers::Copy(rec->enviromentPreset, "none");
    else
        rec->speed = 0.0f;
    // One record can carry several kinds, so deleting one only clears that part. The record is
    // removed once nothing is left on its frame.
    if (!rec->HasContent())
        scene->RemoveEvent(rec);
    return true;
}

void* CEditorSceneTester::AddActionFilterEvent(const char* filterName) {
    cActionMove* a = SelectedAction();
    EventFilter* f = FindEventFilter(filterName);
    // The new event copies the filter's first type, so a filter without types cannot make one.
    if (!a || !f || f->types.empty())
        return nullptr;
    cActCtrl* ctrl = testers::CtrlOf(FindActor(m_selectedActor.c_str()));
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    // The event goes at channel 0's exact time, not at a rounded frame; without a channel it goes
    // at 0.
    sActionEvent* e = a->AddEventAtTime(ch ? ch->time : 0.0f, false);
    const EventTypeParamInfo* first = f->types.front().get();
    e->SetFunc(first->eventFunction);
    const EventTypeParamInfo* type = FindEventType(filterName, first->typeName, nullptr);
    e->Name = DefaultText(type ? *type : *first, true, m_className.c_str()).c_str();
    ResetChannelEventCursor(ctrl, 0);
    return e;
}

void* CEditorSceneTester::AddFilterEvent(const char* filterName) {
    if (Is(filterName, "All"))
        return nullptr;
    if (!MainSelected() || !Is(filterName, "Scene"))
        return AddActionFilterEvent(filterName);
    CSceneController* scene = GetActiveSceneController();
    if (!scene || !GetObject())
        return nullptr;
    const int frame = GetCurrentFrame();
    if (CFrameEventArgs* rec = scene->GetEvent(frame)) {
        // Each call fills the first part still unset, in the order camera, sector preset,
        // environment preset, speed. On a record with only a camera, the next call sets the sector
        // preset to "default" and the one after that the environment preset.
        if (IsNone(rec->camera)) {
            testers::Copy(rec->camera, "Camera01");
            return rec;
        }
        if (IsNone(rec->sectorPreset)) {
            testers::Copy(rec->sectorPreset, "default");
            return rec;
        }
        if (IsNone(rec->enviromentPreset)) {
            testers::Copy(rec->enviromentPreset, "default");
            return rec;
        }
        if (rec->speed == 0.0f) {
            rec->speed = 1.0f;
            return rec;
        }
    }
    scene->SetCurrentFrameRecord("none", "none", "none", 25, 0.0f);
    return scene->GetEvent(frame);
}

void CEditorSceneTester::ListEvents(sTesterEventRecord* records, int capacity, int* count) {
    int n = 0;
    auto add = [&](int frame, const char* text, const char* kind, void* event) {
        // Rows beyond the capacity are dropped, and a null array takes none, so the count is the
        // number of rows written, not the number of events that exist.
        if (!records || n >= capacity)
            return;
        sTesterEventRecord& r = records[n++];
        r.frame = frame;
        testers::Copy(r.text, text);
        testers::Copy(r.function, kind);
        r.flag = 0;
        r.event = event;
    };
    CSceneController* scene = GetActiveSceneController();
    // One controller record can give up to four rows, one for each part that is set. They share
    // the same event pointer, so the function text tells which part a row edits.
    if (MainSelected() && scene)
        for (int f : scene->GetEventFrames()) {
            CFrameEventArgs* rec = scene->GetEvent(f);
            if (!IsNone(rec->camera))
                add(f, rec->camera, "CameraType", rec);
            if (!IsNone(rec->sectorPreset))
                add(f, rec->sectorPreset, "VisibilityType", rec);
            if (!IsNone(rec->enviromentPreset)) {
                char text[256];
                // Both names are cut to 80 characters. With two colons, a number of at most 11
                // characters and the end mark, that is at most 174 bytes and fits the buffer.
                std::snprintf(text, sizeof(text), "%.80s:%.80s:%i", rec->enviromentPreset, rec->masterEnviroment,
                              rec->interpolation);
                add(f, text, "EnviromentType", rec);
            }
            if (rec->speed != 0.0f) {
                char text[64];
                std::snprintf(text, sizeof(text), "%f", double(rec->speed));
                add(f, text, "SpeedType", rec);
            } else if (!rec->HasContent()) {
                // A record with nothing set still gets a row, so it stays visible in the list and
                // can be picked.
                add(f, "", "UndefinedType", rec);
            }
        }
    // Action events follow the scene rows in the same array and share its capacity, so many scene
    // events leave less room for them.
    const cActionMove* a = SelectedAction();
    for (const sActionEvent* e = a ? a->GetFirstEvent() : nullptr; e && records && n < capacity; e = e->next)
        TesterFillRecord(&records[n++], e, a, false);
    if (count)
        *count = n;
}

// Filters and lists ----------------------------------------------------------------------------

void CEditorSceneTester::AddEventFilter(const char* group, const char* name, const char* model, const char* select,
                                        const char* deselect) {
    // Filters outside the scene group are skipped here: the name must contain "Scene" or be
    // exactly "All".
    if (testers::Contains(name, "Scene") || Is(name, "All"))
        testers::AddFilter(m_groups, group, name, model, select, deselect);
}

// The actors and their action lists go along with the filters and must be added again afterwards.
// The main object stays.
void CEditorSceneTester::ClearEventFilters() {
    ClearGroups();
    ClearActors();
}

int CEditorSceneTester::ListCameraNames(std::vector<std::string>* out) const {
    CSceneController* scene = GetActiveSceneController();
    return scene ? scene->ListCameraNames(out) : 0;
}

int CEditorSceneTester::ListSectorPresets(std::vector<std::string>* out) const {
    CSectorPresetManager* m = GetSectorPresetManager();
    int n = 0;
    for (int i = 0; m && i < m->GetPresetCount(); ++i)
        if (CSectorPreset* p = m->GetPresetByIndex(i)) {
            out->push_back(p->name);
            ++n;
        }
    return n;
}

int CEditorSceneTester::ListScenePresets(std::vector<std::string>* out) const {
    CEnviromentManager* m = GetEnvironmentPresetManager();
    int n = 0;
    // The preset named "default" is listed here whatever its flag says, and ListEnvironmentPresets
    // leaves it out. The two tests are exact opposites, so each preset lands in one of the two
    // lists. Names are appended to out, which must not be null.
    for (int i = 0; m && i < m->GetPresetCount(); ++i)
        if (CEnviromentPreset* p = m->GetPresetByIndex(i); p && (p->bScenePreset || Is(p->name, "default"))) {
            out->push_back(p->name);
            ++n;
        }
    return n;
}

int CEditorSceneTester::ListEnvironmentPresets(std::vector<std::string>* out) const {
    CEnviromentManager* m = GetEnvironmentPresetManager();
    int n = 0;
    for (int i = 0; m && i < m->GetPresetCount(); ++i)
        if (CEnviromentPreset* p = m->GetPresetByIndex(i); p && !p->bScenePreset && !Is(p->name, "default")) {
            out->push_back(p->name);
            ++n;
        }
    return n;
}

// The active controller picks the event to clear, its current one, so the tester passes no frame.
// Without an active controller nothing happens.
void CEditorSceneTester::ClearSceneEventKind(const char* kind) {
    if (CSceneController* scene = GetActiveSceneController())
        scene->ClearCurrentEventPart(kind);
}
