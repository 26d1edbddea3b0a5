/*
 * Plays and edits the animation actions of one entity for the editor: it seeks on channel 0,
 * changes the events of the action playing there, and runs the preview scripts of events and
 * tracks. Nearly all methods look up entity, control, channel and action afresh through GetObject,
 * Ctrl and Current, and fall back to a default if a link is missing. SetObject comes first, as it
 * fills the action list and class name that filters and scripts use; SetAction then starts an
 * action. Frames are absolute, counted from the action's FirstFrame, while times are seconds from
 * its start.
 */
#include "EditorInterface/Testers/EditorAnimTester.h"

#include "Actions/ActChannelEvents.h"
#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Entities/WithLifeEntity.h"
#include "Main/Debug/DebugOutput.h"

#include <cmath>
#include <cstring>

namespace {

// The one tester, made by Get and deleted by Release; Peek returns it without creating it, so it
// can be null there.
CEditorAnimTester* g_tester = nullptr;

// Gives 3 for 2.5 and 2 for 2.4. The cast cuts toward zero, so this rounds to the nearest whole
// number only for values from zero up.
int Nearest(float x) {
    return int(x + 0.5f);
}

// A missing action or a rate that is not positive gives 0, so callers can multiply by it without a
// check and must test it before dividing.
float Rate(const cActionMove* a) {
    return a && a->AnmFPS > 0.0f ? a->AnmFPS : 0.0f;
}

// Seconds from the action's first frame to an absolute frame; 0 for an action without a rate.
float TimeOfAbsoluteFrame(const cActionMove* a, int frame) {
    const float rate = Rate(a);
    // With FirstFrame 10 and 30 frames per second, frame 25 is 15 / 30 = 0.5 seconds. A frame
    // before the first gives a negative time.
    return rate > 0.0f ? float(frame - a->FirstFrame) / rate : 0.0f;
}

// Compares addresses and never reads through event, so a pointer from outside can be tested here
// before it is cast and used.
bool HoldsEvent(const cActionMove* a, const void* event) {
    for (sActionEvent* e = a ? a->GetFirstEvent() : nullptr; e; e = e->next)
        if (e == event)
            return true;
    return false;
}

// Hides empty segments and those whose Info starts with "None"; only the first four characters
// count, so "None2" is hidden as well. A segment with no Info text is shown.
bool Shows(const cActionTrackSegment* s) {
    const char* info = s ? s->Info.c_str() : nullptr;
    return s && !s->bEmpty && !(info && !std::strncmp(info, "None", 4));
}

} // namespace

// Sets everything but the time. The event has already been placed by AddEventAtTime when this is
// called.
void TesterFillEvent(sActionEvent* e, const sTesterEventRecord& record) {
    char text[sizeof(record.text)];
    testers::Copy(text, record.text);
    char function[sizeof(record.function)];
    testers::Copy(function, record.function);
    e->Discardable = record.flag;
    e->Name = text;
    e->SetFunc(function);
}

// The action must not be null: Rate would accept that, but FirstFrame is read directly. For an
// event at 0.49 seconds, 30 frames per second and FirstFrame 10, the product is 14.7, so the
// record gets frame 25 when rounded and 24 when cut.
void TesterFillRecord(sTesterEventRecord* r, const sActionEvent* e, const cActionMove* a, bool rounded) {
    const float frames = e->Time * Rate(a);
    r->frame = a->FirstFrame + (rounded ? Nearest(frames) : int(frames));
    testers::Copy(r->text, e->Name.c_str());
    testers::Copy(r->function, e->GetFuncName());
    r->flag = e->Discardable;
    // The address serves as the record's handle. It comes back in the fire, delete and modify
    // calls, which look it up in the current action before using it.
    r->event = const_cast<sActionEvent*>(e);
}

CEditorAnimTester* CEditorAnimTester::Get() {
    if (!g_tester)
        g_tester = new CEditorAnimTester;
    return g_tester;
}

CEditorAnimTester* CEditorAnimTester::Peek() {
    return g_tester;
}

void CEditorAnimTester::Release() {
    delete g_tester;
    g_tester = nullptr;
}

CEditorAnimTester::CEditorAnimTester() = default;
CEditorAnimTester::~CEditorAnimTester() = default;

// An entity that is no longer hittable counts as no entity, so the playback and event methods stop
// working on it although the reference is still attached.
cEntity* CEditorAnimTester::GetObject() const {
    cEntity* e = m_object.Get();
    return e && e->IsHittable() ? e : nullptr;
}

cActCtrl* CEditorAnimTester::Ctrl() const {
    return testers::CtrlOf(GetObject());
}

cActionMove* CEditorAnimTester::Current() const {
    cActCtrl* ctrl = Ctrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

float CEditorAnimTester::ChannelTime() const {
    cActCtrl* ctrl = Ctrl();
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->time : 0.0f;
}

const char* CEditorAnimTester::GetSpareAction(int i) const {
    return i >= 0 && i < int(m_spareActions.size()) ? m_spareActions[size_t(i)].c_str() : nullptr;
}

// An index out of range gives null. The pointer belongs to the list, which SetActionFilter
// rebuilds, so it must not be kept across that call.
const char* CEditorAnimTester::GetAction(int i) const {
    return i >= 0 && i < int(m_filteredActions.size()) ? m_filteredActions[size_t(i)].c_str() : nullptr;
}

void CEditorAnimTester::SetObject(cEntity* entity) {
    // The old reference is dropped before anything else, so a null entity simply detaches. In that
    // case the action list and class name of the previous object stay as they were.
    m_object.Reset();
    if (!entity)
        return;
    entity->AttachRef(&m_object);
    // Only the full list is renewed here; m_filteredActions keeps its contents until
    // SetActionFilter runs again.
    m_actions = testers::ActionNames(entity);
    cActCtrl* ctrl = testers::CtrlOf(entity);
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    if (!cls)
        DebugPrintf("Editor: the animation tester's object '%s' has no action class\n", LogText(entity->GetName()).c_str());
    m_className = cls ? cls->GetName() : "";
}

void CEditorAnimTester::SetAction(const char* name) {
    const char* action = name ? name : "";
    // The scripts are told about the choice before the control is looked up, so they run even when
    // there is no object to play it on. Looking it up afterwards also picks up an object that a
    // script has changed.
    if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
        testers::CallScript(f->selectFunction, {m_className.c_str(), action});
    testers::CallScript("EditorAnimTester.OnActionChange", {m_className.c_str(), action});
    cActCtrl* ctrl = Ctrl();
    if (!ctrl)
        return;
    m_currentAction = action;
    ctrl->PlayAction(action, true, 0.0f);
    ctrl->SetDefLoop(action, true);
    ctrl->RestartAction();
}

int CEditorAnimTester::GetEndFrame() const {
    const cActionMove* a = Current();
    // For 1.5 seconds at 30 frames per second and FirstFrame 10 this is 45 + 10 = 55. An action
    // without a rate ends on its first frame.
    return a ? Nearest(a->AnmTotalTime * Rate(a)) + a->FirstFrame : 0;
}

// Tells two cases apart: 0 means there is no object, -1 means the object has no action on channel
// 0. GetFrameRate does the same.
float CEditorAnimTester::GetDuration() const {
    if (!GetObject())
        return 0.0f;
    const cActionMove* a = Current();
    return a ? a->AnmTotalTime : -1.0f;
}

int CEditorAnimTester::GetStartFrame() const {
    const cActionMove* a = Current();
    return a ? a->FirstFrame : 0;
}

const char* CEditorAnimTester::GetActionName() const {
    const cActionMove* a = Current();
    return a ? a->GetName() : nullptr;
}

int CEditorAnimTester::GetCurrentFrame() const {
    const cActionMove* a = Current();
    // Absolute frame; GetCurrentFrameOffset is the same value without FirstFrame. At 0.5 seconds,
    // 30 frames per second and FirstFrame 10, they are 25 and 15.
    return a ? Nearest(ChannelTime() * Rate(a)) + a->FirstFrame : 0;
}

int CEditorAnimTester::GetFrameRate() const {
    if (!GetObject())
        return 0;
    const cActionMove* a = Current();
    // The fraction is cut off, so a rate of 29.97 is reported as 29; the frame calculations use
    // the exact rate.
    return a ? int(a->AnmFPS) : -1;
}

int CEditorAnimTester::GetCurrentFrameOffset() const {
    const cActionMove* a = Current();
    return a ? Nearest(ChannelTime() * Rate(a)) : 0;
}

int CEditorAnimTester::GetFrameCount() const {
    const cActionMove* a = Current();
    return a ? Nearest(a->AnmTotalTime * Rate(a)) : 0;
}

void CEditorAnimTester::FireEventRecord(sTesterEventRecord* record) {
    if (record)
        FireEvent(record->event);
}

void CEditorAnimTester::FireEvent(void* event) {
    cEntity* e = GetObject();
    // The host hands back what it was given; only an event of the current action is fired.
    if (e && HoldsEvent(Current(), event))
        static_cast<sActionEvent*>(event)->Fire(e->GetName());
}

bool CEditorAnimTester::DeleteEventRecord(sTesterEventRecord* record) {
    return record && RemoveEvent(record->event);
}

// Refuses a pointer that isn't in the current action's list, for instance one listed before the
// action changed.
bool CEditorAnimTester::RemoveEvent(void* event) {
    cActionMove* a = Current();
    if (!a || !HoldsEvent(a, event))
        return false;
    const bool removed = a->RemoveEvent(static_cast<sActionEvent*>(event));
    RewindEvents();
    return removed;
}

// Called after each change to the event list, so that the channel does not go on from a position
// in the old list.
void CEditorAnimTester::RewindEvents() {
    ResetChannelEventCursor(Ctrl(), 0);
}

void CEditorAnimTester::Seek(float time) {
    cActCtrl* ctrl = Ctrl();
    if (!ctrl)
        return;
    // The restart comes first, so the requested time is the last thing written to the channel.
    ctrl->RestartAction();
    ctrl->SetChannelTime(0, time, true);
}

void CEditorAnimTester::SetFrame(int frame) {
    // Seeking from outside is ignored while recording. A frame before the action's first one ends
    // up at time 0.
    if (m_recordMode || !GetObject())
        return;
    Seek(std::fmax(0.0f, TimeOfAbsoluteFrame(Current(), frame)));
}

void CEditorAnimTester::SetTime(float seconds) {
    if (m_recordMode || !GetObject())
        return;
    Seek(std::fmax(0.0f, seconds));
}

// Adds a new event at the record's frame and returns its address. The record's own event field is
// not updated, so the caller has to take the handle from the result.
void* CEditorAnimTester::AddEventRecord(sTesterEventRecord* record) {
    cActionMove* a = Current();
    if (!a || !record)
        return nullptr;
    sActionEvent* e = a->AddEventAtTime(TimeOfAbsoluteFrame(a, record->frame), false);
    TesterFillEvent(e, *record);
    RewindEvents();
    return e;
}

void* CEditorAnimTester::AddFilterEvent(const char* filterName) {
    cActionMove* a = Current();
    EventFilter* f = FindEventFilter(filterName);
    // The check for an empty type list has to precede the call of front() below, which is
    // undefined on an empty vector.
    if (!a || !f || f->types.empty())
        return nullptr;
    sActionEvent* e = a->AddEventAtTime(ChannelTime(), false);
    const EventTypeParamInfo* first = f->types.front().get();
    e->SetFunc(first->eventFunction);
    // The type is looked up again by name to get its default text; if that finds nothing, the
    // filter's first type is used itself.
    const EventTypeParamInfo* type = FindEventType(filterName, first->typeName, nullptr);
    e->Name = DefaultText(type ? *type : *first, false, m_className.c_str()).c_str();
    RewindEvents();
    return e;
}

void* CEditorAnimTester::ModifyEventRecord(sTesterEventRecord* record) {
    cActionMove* a = Current();
    if (!a || !record)
        return nullptr;
    // Modifying is removing and adding again, so the event gets a new address and old handles to
    // it are void. If the old event isn't in the current action, the call just adds one.
    if (HoldsEvent(a, record->event))
        a->RemoveEvent(static_cast<sActionEvent*>(record->event));
    record->event = nullptr;
    return AddEventRecord(record);
}

bool CEditorAnimTester::IsActionLooping() const {
    const cActionMove* a = Current();
    return a && a->isLoop;
}

// Differs from Pause by the restart before the channels are reset. Both are ignored while
// recording, whereas Play is not.
void CEditorAnimTester::Stop() {
    cActCtrl* ctrl = Ctrl();
    if (m_recordMode || !ctrl)
        return;
    ctrl->RestartAction();
    ctrl->ResetChannels();
}

void CEditorAnimTester::Pause() {
    cActCtrl* ctrl = Ctrl();
    if (m_recordMode || !ctrl)
        return;
    ctrl->ResetChannels();
}

void CEditorAnimTester::Play() {
    if (cActCtrl* ctrl = Ctrl())
        ctrl->restartPending = false;
}

void CEditorAnimTester::StepBackward() {
    const cActionMove* a = Current();
    if (!a)
        return;
    // The time is rounded to a frame first. From frame 25 with FirstFrame 10 and 30 frames per
    // second it seeks to 14 / 30, about 0.467 seconds. On the first frame nothing happens, which
    // also covers an action without a rate.
    const int frame = GetCurrentFrame();
    if (frame > a->FirstFrame)
        Seek(TimeOfAbsoluteFrame(a, frame - 1));
}

void CEditorAnimTester::StepForward() {
    const cActionMove* a = Current();
    if (a)
        Seek(TimeOfAbsoluteFrame(a, GetCurrentFrame() + 1));
}

void CEditorAnimTester::ListEvents(sTesterEventRecord* records, int capacity, int* count) {
    int n = 0;
    const cActionMove* a = Current();
    // Stops when the array is full, so count is the number of records written, not the number of
    // events in the action. A null array gives 0.
    for (const sActionEvent* e = a ? a->GetFirstEvent() : nullptr; e && records && n < capacity; e = e->next)
        TesterFillRecord(&records[n++], e, a, true);
    if (count)
        *count = n;
}

void CEditorAnimTester::AddEventFilter(const char* group, const char* name, const char* model, const char* select,
                                       const char* deselect) {
    // Scene filters belong to the scene tester.
    if (testers::Contains(name, "Scene"))
        return;
    testers::AddFilter(m_groups, group, name, model, select, deselect);
}

void CEditorAnimTester::CallAllFilterModelFunctions() {
    // The names are copied before any script runs, because a model function may add filters and so
    // change the groups during the loop.
    std::vector<std::string> names;
    for (const auto& g : m_groups)
        for (const auto& f : g.second)
            names.push_back(f->filterName);
    for (const std::string& name : names)
        CallFilterModelFunction(name.c_str());
}

void CEditorAnimTester::SetActionFilter(const char* name) {
    m_actionFilter = name ? name : "";
    m_filteredActions.clear();
    // The list has been emptied by now, so an unknown filter leaves no actions, though its name
    // stays the active one.
    auto it = m_actionFilters.find(m_actionFilter);
    if (it == m_actionFilters.end())
        return;
    // Function and actions are copied, since a script may call back and change the filters or the
    // object. An action is kept if the script returns anything but 0.
    const std::string function = it->second;
    const std::vector<std::string> actions = m_actions;
    for (const std::string& action : actions)
        if (testers::CallScript(function.c_str(), {m_className.c_str(), action.c_str()}) != 0)
            m_filteredActions.push_back(action);
}

void CEditorAnimTester::ReloadActionsOfFilter(const char* name) {
    // Only the active filter has a list to rebuild; a call for another one does nothing.
    if (m_actionFilter != (name ? name : ""))
        return;
    const std::string filter = m_actionFilter;
    SetActionFilter(filter.c_str());
    IEditorHost* host = GetEditorHost();
    if (!host)
        return;
    host->ClearTesterEvents();
    if (host->IsTesterAutoRefresh())
        RefreshTracks();
}

const char* CEditorAnimTester::GetActionFilterName(int i) const {
    if (i < 0 || i >= int(m_actionFilters.size()))
        return nullptr;
    auto it = m_actionFilters.begin();
    std::advance(it, i);
    return it->first.c_str();
}

void CEditorAnimTester::AddActionFilter(const char* name, const char* function) {
    m_actionFilters[name ? name : ""] = function ? function : "";
    if (IEditorHost* host = GetEditorHost())
        host->TesterDataChanged();
}

void CEditorAnimTester::ClearActionFilter() {
    m_actionFilters.clear();
    // The "All" filter is put back at once, so the set is never left empty by clearing.
    m_actionFilters["All"] = "EditorEventTypes.ActionFilterAll";
    if (IEditorHost* host = GetEditorHost())
        host->TesterDataChanged();
}

void CEditorAnimTester::PreviewEvent(const std::string& type, const std::string& text) {
    // An event type is looked up within one filter, and "All" does not name a single one, so there
    // is no preview for it.
    if (type.empty() || m_eventFilter == "All")
        return;
    const EventTypeParamInfo* t = FindEventType(m_eventFilter.c_str(), type.c_str(), nullptr);
    if (t && t->previewFunction[0])
        testers::CallScript(t->previewFunction, {text.c_str()});
}

void CEditorAnimTester::PreviewTracks(bool atFrameOnly) {
    // The channel names the action; its tracks are those of the class's action of that name.
    cActCtrl* ctrl = Ctrl();
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    const cActionMove* current = Current();
    cActionMove* a = cls && current ? cls->FindAction(current->GetName()) : nullptr;
    if (!a)
        return;
    const int frame = GetCurrentFrame();
    CTrackTimingManager* tracks = CTrackTimingManager::GetInstance();
    a->GetTracks().ForEachTrack([&](cActionTrack* track) {
        const char* name = track->Name.c_str() ? track->Name.c_str() : "";
        const char* info = track->Info.c_str() ? track->Info.c_str() : "";
        const TrackTypeParamInfo* type = nullptr;
        auto preview = [&](const cActionTrackSegment* s) {
            // The type is looked up at the first shown segment and reused for the rest of the
            // track, so a track with nothing to show costs no lookup.
            if (!type)
                type = tracks->FindTrackType("All", name, nullptr);
            if (type && type->previewFunction[0])
                testers::CallScript(type->previewFunction, {info, s->Info.c_str() ? s->Info.c_str() : ""});
        };
        for (int i = 0; i < track->GetCount(); ++i) {
            cActionTrackSegment* s = track->GetItem(i);
            if (!Shows(s))
                continue;
            if (!atFrameOnly) {
                preview(s);
                continue;
            }
            // Both ends count. With keys 0, 10 and 20, frame 10 lies in the first and the second
            // segment; the break lets only the first be previewed.
            if (track->GetKey(i) <= frame && frame <= track->GetKey(i + 1)) {
                preview(s);
                break;
            }
        }
    });
}

void CEditorAnimTester::Update() {
    if (!GetObject() || !(m_preview[0] || m_preview[1] || m_preview[2]))
        return;
    IEditorHost* host = GetEditorHost();
    if (m_preview[0] && host) {
        std::string type, text;
        host->GetTesterSelection(&type, &text);
        PreviewEvent(type, text);
    }
    if (m_preview[1] && host) {
        std::vector<std::string> types, texts;
        const int n = host->GetTesterNames(&types, &texts);
        // The filter is tested on each round because a preview script may change it.
        for (int i = 0; i < n && m_eventFilter != "All"; ++i)
            PreviewEvent(types[size_t(i)], texts[size_t(i)]);
    }
    if (m_preview[2]) {
        // Previewing all segments includes those at the current frame, so returning here keeps
        // them from being previewed twice.
        PreviewTracks(false);
        return;
    }
    if (m_preview[3])
        PreviewTracks(true);
}
