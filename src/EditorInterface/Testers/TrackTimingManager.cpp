/*
 * Keeps the descriptions of action tracks, the track items shown in the editor host, and the way
 * edits get into the tested action. Scripts enter through CallFunction, which checks the method
 * name, and CallMethod, which reads the arguments. Descriptions live in two separate sets of
 * groups, one for animation and one for scenes, and the filter name and the tester kind decide
 * which set a lookup uses. Items own their ranges, and both destroy their host controls when they
 * go. Changes to an action's tracks are made with the controller's track execution switched off.
 */
#include "EditorInterface/Testers/TrackTimingManager.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "Actions/ActionTrack.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/EditorSceneTester.h"
#include "Global/Script/ScriptHooks.h"

#include <cstdio>
#include <cstring>

namespace {

bool Is(const char* a, const char* b) {
    // Null matches nothing, not even another null, so optional names can be compared without a
    // check.
    return a && b && !std::strcmp(a, b);
}

// Cuts a script number to a whole number the way the panels' frames are.
int Whole(float f) {
    return int(f);
}

// The text a track's or segment's parameters make by default.
std::string DefaultTextOf(const std::vector<std::unique_ptr<EventParam>>& params) {
    std::string text;
    // Values and suffixes are joined in order: "5" with suffix "," and then "0.5" without one give
    // "5,0.5".
    for (const auto& p : params)
        text += std::string(p->defaultValue) + p->suffix;
    return text;
}

// The track-edit switch of a controller, cleared for the scope's changes.
class TrackEdit {
public:
    // Execution goes off here and on again in the destructor, also on an early return. The
    // destructor sets true whatever the state was before, so two of these on one controller must
    // not be nested. A null controller makes both steps do nothing.
    explicit TrackEdit(cActCtrl* ctrl) : m_ctrl(ctrl) {
        if (m_ctrl)
            m_ctrl->SetExecTracks(false);
    }
    ~TrackEdit() {
        if (m_ctrl)
            m_ctrl->SetExecTracks(true);
    }
    TrackEdit(const TrackEdit&) = delete;
    TrackEdit& operator=(const TrackEdit&) = delete;

private:
    cActCtrl* m_ctrl;
};

} // namespace

// Ranges and items --------------------------------------------------------------------------

CScriptedTrackRange::~CScriptedTrackRange() {
    if (IEditorHost* host = GetEditorHost(); host && m_control)
        host->DestroyTrackRange(m_control);
}

bool CScriptedTrackRange::AccessInt(const char* name, int* value, bool set) {
    // NodeCount can only be read; setting it goes to the base class. Without a host or control, or
    // with text that is no number, the count is 0.
    if (!Is(name, "NodeCount") || set)
        return cBaseScriptType::AccessInt(name, value, set);
    std::string text;
    IEditorHost* host = GetEditorHost();
    *value = host && m_control && host->ControlAccess(m_control, 'i', "NodeCount", &text, false)
                 ? int(std::strtol(text.c_str(), nullptr, 10))
                 : 0;
    return true;
}

int CScriptedTrackRange::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool known = Is(name, "AddNode") || Is(name, "GetNodeFrame") || Is(name, "GetNodeValue");
    if (!known)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    IEditorHost* host = GetEditorHost();
    float f = 0;
    if (Is(name, "AddNode")) {
        char value[256];
        if (!in.Match("fs") || !in.ReadFloat(&f) || !in.ReadString(value, sizeof(value)))
            return 0;
        if (host && m_control)
            host->AddTrackNode(m_control, Whole(f), value);
        return 0;
    }
    // Arguments of the wrong form give the script no result, whereas a missing host or control
    // still gives 0 or an empty text.
    if (!in.Match("f") || !in.ReadFloat(&f))
        return 0;
    if (Is(name, "GetNodeFrame"))
        return ScriptPushResults(state, "i", host && m_control ? host->GetTrackNodeFrame(m_control, Whole(f)) : 0);
    const std::string value = host && m_control ? host->GetTrackNodeValue(m_control, Whole(f)) : "";
    return ScriptPushResults(state, "s", value.c_str());
}

CScriptedTrackItem::CScriptedTrackItem(const char* name, EditorControl control)
    : m_name(name ? name : ""), m_control(control), m_changeFunctor(this, &CScriptedTrackItem::Changed) {
    // The control gets the address of m_changeFunctor, which itself points back to this object, so
    // an item must not move in memory. The manager holds its items by unique_ptr, which keeps them
    // in place.
    if (m_control)
        SetTrackItemFunctor(m_control, &m_changeFunctor);
}

CScriptedTrackItem::~CScriptedTrackItem() {
    // The order matters. The ranges go first, so their controls are destroyed before the item
    // control they were created on; as plain members they would go only after this body. The
    // functor is then detached, so destroying the control cannot call Changed on an object that is
    // ending.
    m_ranges.clear();
    if (!m_control)
        return;
    SetTrackItemFunctor(m_control, nullptr);
    if (IEditorHost* host = GetEditorHost())
        host->DestroyTrackItem(m_control);
}

void CScriptedTrackItem::Changed() {
    if (!m_onChange.IsSet())
        return;
    m_onChange.PushObject(this);
    m_onChange.Call(false);
}

bool CScriptedTrackItem::AccessString(const char* name, const char** value, bool set) {
    // Name can only be read and OnChange only be set; the other direction goes to the base class.
    // The pointer given out for Name points into m_name and ends with the item.
    if (Is(name, "Name") && !set) {
        *value = m_name.c_str();
        return true;
    }
    if (Is(name, "OnChange") && set) {
        m_onChange.SetFunc(*value);
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

bool CScriptedTrackItem::AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) {
    if (!Is(name, "Color") || set)
        return cBaseScriptType::AccessVector4(name, x, y, z, w, set);
    // Zeros stay wherever sscanf fills nothing: "1 0.5" gives 1, 0.5, 0, 0.
    double c[4] = {0, 0, 0, 0};
    std::string text;
    IEditorHost* host = GetEditorHost();
    if (host && m_control && host->ControlAccess(m_control, 'v', "Color", &text, false))
        std::sscanf(text.c_str(), "%lf %lf %lf %lf", &c[0], &c[1], &c[2], &c[3]);
    *x = c[0];
    *y = c[1];
    *z = c[2];
    *w = c[3];
    return true;
}

// A range object is made even without a host; its control is then 0 and its node calls have no
// effect or give 0 or an empty text. The item owns the range, so the pointer must not be used
// after the item is deleted.
CScriptedTrackRange* CScriptedTrackItem::CreateRange(int start, int end, const char* text) {
    IEditorHost* host = GetEditorHost();
    const EditorControl range = host && m_control ? host->CreateTrackRange(m_control, start, end, text ? text : "") : 0;
    m_ranges.push_back(std::make_unique<CScriptedTrackRange>(range));
    return m_ranges.back().get();
}

CScriptedTrackRange* CScriptedTrackItem::GetRange(int i) const {
    return i >= 0 && i < int(m_ranges.size()) ? m_ranges[size_t(i)].get() : nullptr;
}

int CScriptedTrackItem::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    if (!Is(name, "CreateRange") && !Is(name, "GetRange"))
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    cScriptArgs in(args);
    float a = 0, b = 0;
    if (Is(name, "CreateRange")) {
        char text[256];
        if (!in.Match("ffs") || !in.ReadFloat(&a) || !in.ReadFloat(&b) || !in.ReadString(text, sizeof(text)))
            return 0;
        return ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(CreateRange(Whole(a), Whole(b), text)));
    }
    if (!in.Match("f") || !in.ReadFloat(&a))
        return 0;
    CScriptedTrackRange* r = GetRange(Whole(a));
    return r ? ScriptPushResults(state, "o", static_cast<cBaseScriptType*>(r)) : 0;
}

// The manager -------------------------------------------------------------------------------

CTrackTimingManager::CTrackTimingManager() {
    // Starting with "All" lets CreateTrackItem accept any name until a filter is set.
    testers::Copy(m_trackFilter, "All");
}

CTrackTimingManager::~CTrackTimingManager() {
    m_items.clear();
}

// Kind 1 means the scene tester, any other value the animation tester. Callers use the result
// without a null check.
IEditorAnimTester* CTrackTimingManager::Tester() const {
    if (m_testerKind == 1)
        return CEditorSceneTester::Get();
    return CEditorAnimTester::Get();
}

// The tested action is whatever channel 0 of the tester's entity holds, not one looked up by name.
// It is null when the entity, controller or channel is missing, or the channel has no action.
cActionMove* CTrackTimingManager::TestedAction() const {
    cActCtrl* ctrl = testers::CtrlOf(Tester()->GetObject());
    const cActChannel* ch = ctrl ? ctrl->GetChannel(0) : nullptr;
    return ch ? ch->action : nullptr;
}

FilterGroups<TrackTypeParamInfo>& CTrackTimingManager::GroupsFor(const char* filter) {
    return const_cast<FilterGroups<TrackTypeParamInfo>&>(
        static_cast<const CTrackTimingManager*>(this)->GroupsFor(filter));
}

// A name containing "Scene", such as "SceneCamera", gives the scene groups with either tester, and
// "All" gives the animation groups with either. Other names follow the tester: "Sound" gives the
// animation groups for kind 0 and the scene groups otherwise. AddFilter sorts by name alone, so
// the two have to be changed together.
const FilterGroups<TrackTypeParamInfo>& CTrackTimingManager::GroupsFor(const char* filter) const {
    if (testers::Contains(filter, "Scene"))
        return m_sceneGroups;
    if (Is(filter, "All") || m_testerKind == 0)
        return m_animGroups;
    return m_sceneGroups;
}

// "SceneCamera" goes into the scene groups only, "Sound" into the animation groups only, and "All"
// into both. The two "All" filters are separate objects; types added to "All" later go through
// GroupsFor and so reach the animation one.
void CTrackTimingManager::AddFilter(const char* group, const char* name, const char* model, const char* select,
                                    const char* deselect) {
    const bool scene = testers::Contains(name, "Scene"), all = Is(name, "All");
    if (scene || all)
        testers::AddFilter(m_sceneGroups, group, name, model, select, deselect);
    if (!scene)
        testers::AddFilter(m_animGroups, group, name, model, select, deselect);
}

void CTrackTimingManager::AddTrackTypeToFilter(const char* group, const char* filter, const char* type,
                                               const char* first, const char* second, const float values[3],
                                               const char* preview) {
    // The filter has to exist already in this very group; otherwise the type is dropped without a
    // message.
    TrackFilter* f = testers::FirstFilter(GroupsFor(filter), group, filter);
    if (!f)
        return;
    auto t = std::make_unique<TrackTypeParamInfo>();
    testers::Copy(t->typeName, type);
    testers::Copy(t->firstFunction, first);
    testers::Copy(t->secondFunction, second);
    testers::Copy(t->eventFunction, second);
    testers::Copy(t->previewFunction, preview);
    for (int i = 0; i < 3; ++i)
        t->values[i] = values ? values[i] : 0.0f;
    f->types.push_back(std::move(t));
}

void CTrackTimingManager::AddTrackParamsToType(const char* group, const char* filter, const char* type,
                                               const char* param, const char* kind, const char* suffix,
                                               const float values[3], const char* defaultValue) {
    TrackTypeParamInfo* t = FindTrackType(filter, type, group);
    if (!t)
        return;
    auto p = std::make_unique<EventParam>();
    testers::FillParam(p.get(), filter, param, kind, suffix, values, defaultValue);
    t->params.push_back(std::move(p));
}

void CTrackTimingManager::AddRangeParamsToTrack(const char* group, const char* filter, const char* type,
                                                const char* param, const char* kind, const char* suffix,
                                                const float values[3], const char* defaultValue) {
    TrackTypeParamInfo* t = FindTrackType(filter, type, group);
    if (!t)
        return;
    auto p = std::make_unique<EventParam>();
    testers::FillParam(p.get(), filter, param, kind, suffix, values, defaultValue);
    t->rangeParams.push_back(std::move(p));
}

void CTrackTimingManager::ListTrackFilters(std::vector<TrackFilter*>* out) const {
    const FilterGroups<TrackTypeParamInfo>& groups = m_testerKind == 1 ? m_sceneGroups : m_animGroups;
    const std::string className = Tester()->ClassName();
    auto add = [&](const std::string& g) {
        auto it = groups.find(g);
        if (it != groups.end())
            for (const auto& f : it->second)
                out->push_back(f.get());
    };
    add("Common");
    // A class that is itself called "Common" would otherwise put the same filters into the list
    // twice.
    if (className != "Common")
        add(className);
}

TrackFilter* CTrackTimingManager::FindTrackFilter(const char* name) const {
    const FilterGroups<TrackTypeParamInfo>& groups = GroupsFor(name);
    if (TrackFilter* f = testers::FirstFilter(groups, "Common", name))
        return f;
    return testers::FirstFilter(groups, Tester()->ClassName().c_str(), name);
}

// "All" is first replaced by the name of a filter that really holds the type, and a type found in
// none gives null. A given group is then searched alone; without one the common group comes before
// the class group. Filters of the same name are tried in turn until one has the type.
TrackTypeParamInfo* CTrackTimingManager::FindTrackType(const char* filter, const char* type, const char* group) const {
    if (Is(filter, "All"))
        filter = FindFilterOfTrackType(type);
    if (!filter)
        return nullptr;
    const FilterGroups<TrackTypeParamInfo>& groups = GroupsFor(filter);
    auto inGroup = [&](const std::string& g) -> TrackTypeParamInfo* {
        auto it = groups.find(g);
        if (it == groups.end())
            return nullptr;
        int scanned = 0;
        for (const auto& f : it->second) {
            if (++scanned > kMaxFilterScan)
                break;
            if (Is(f->filterName, filter))
                if (TrackTypeParamInfo* t = f->FindType(type))
                    return t;
        }
        return nullptr;
    };
    if (group)
        return inGroup(group);
    if (TrackTypeParamInfo* t = inGroup("Common"))
        return t;
    return inGroup(Tester()->ClassName());
}

EventParam* CTrackTimingManager::FindTrackParam(const char* filter, const char* type, const char* param,
                                                const char* group) const {
    TrackTypeParamInfo* t = FindTrackType(filter, type, group);
    // Only labels are compared here, unlike in FindEventParam: "Size" finds a parameter named
    // "Size$2", but "Size$2" finds nothing. FindRangeParam follows the same rule.
    return t ? t->FindParam(param, false) : nullptr;
}

EventParam* CTrackTimingManager::FindRangeParam(const char* filter, const char* type, const char* param,
                                                const char* group) const {
    TrackTypeParamInfo* t = FindTrackType(filter, type, group);
    if (!t || !param)
        return nullptr;
    for (const auto& p : t->rangeParams)
        if (Is(p->label, param))
            return p.get();
    return nullptr;
}

const char* CTrackTimingManager::GetFirstTrackTypeName(const char* filter) const {
    TrackFilter* f = FindTrackFilter(filter);
    return f && !f->types.empty() ? f->types.front()->typeName : nullptr;
}

bool CTrackTimingManager::GetTrackCallbacks(const char* type, std::string* first, std::string* second) const {
    return GetTypeCallbacks(FindFilterOfTrackType(type), type, first, second);
}

bool CTrackTimingManager::GetTypeCallbacks(const char* filter, const char* type, std::string* first,
                                           std::string* second) const {
    // Clearing first means that a false result leaves both texts empty instead of holding an
    // earlier answer.
    first->clear();
    second->clear();
    const TrackTypeParamInfo* t = filter ? FindTrackType(filter, type, nullptr) : nullptr;
    if (!t)
        return false;
    *first = t->firstFunction;
    *second = t->secondFunction;
    return true;
}

void CTrackTimingManager::SetTrackFilter(const char* name) {
    // The name is stored before the refresh, so items that the script creates during it are tested
    // against the new filter.
    testers::Copy(m_trackFilter, name);
    RefreshTracks();
}

bool CTrackTimingManager::IsTrackTypeInFilter(const char* type, const char* filter) const {
    if (Is(filter, "All"))
        return true;
    std::vector<std::string> names;
    ListTrackTypeNames(filter, &names);
    for (const std::string& n : names)
        if (Is(n.c_str(), type))
            return true;
    return false;
}

int CTrackTimingManager::ListTrackTypeNames(const char* filter, std::vector<std::string>* out) const {
    TrackFilter* f = FindTrackFilter(filter);
    if (!f)
        return 0;
    for (const auto& t : f->types)
        out->push_back(t->typeName);
    return int(f->types.size());
}

const char* CTrackTimingManager::FindFilterOfTrackType(const char* type) const {
    std::vector<TrackFilter*> filters;
    ListTrackFilters(&filters);
    // "All" is passed over because IsTrackTypeInFilter accepts any type for it, even one that no
    // filter describes, and it would hide the filter that holds the type. The pointer returned
    // points into the filter and ends with ClearTrackTypes.
    for (size_t i = 0; i < filters.size() && i < size_t(kMaxFilterScan); ++i)
        if (!Is(filters[i]->filterName, "All") && IsTrackTypeInFilter(type, filters[i]->filterName))
            return filters[i]->filterName;
    return nullptr;
}

bool CTrackTimingManager::AddTrackToAction(const char* type) {
    cActionMove* a = TestedAction();
    if (!a || !type)
        return false;
    cActionTrack* track = nullptr;
    {
        // The refresh at the end of this block is inside the scope too, so the init script runs
        // while track execution is still off.
        TrackEdit edit(testers::CtrlOf(Tester()->GetObject()));
        track = a->GetTracks().AddTrack(type);
        if (!track)
            return false;
        std::string first, second;
        GetTrackCallbacks(type, &first, &second);
        // Empty function names are skipped here, which leaves the new track as AddTrack made it.
        // StoreTrackToAction sets them even when empty and so replaces earlier ones.
        if (!first.empty())
            track->SetOnSwitch(first.c_str());
        if (!second.empty())
            track->SetOnMove(second.c_str());
        const char* filter = FindFilterOfTrackType(type);
        const TrackTypeParamInfo* t = filter ? FindTrackType(filter, type, nullptr) : nullptr;
        track->Info = t ? DefaultTextOf(t->params).c_str() : "";
        RefreshTracks();
    }
    return true;
}

bool CTrackTimingManager::StoreTrackToAction(const char* type, const char* text,
                                             const std::vector<sTrackRangeRecord>& ranges) {
    cActionMove* a = TestedAction();
    cActionTrack* track = a ? a->GetTracks().FindTrack(type) : nullptr;
    if (!track)
        return false;
    TrackEdit edit(testers::CtrlOf(Tester()->GetObject()));
    std::string first, second;
    GetTrackCallbacks(type, &first, &second);
    char info[256];
    testers::Copy(info, text);
    track->Info = info;
    track->SetOnSwitch(first.c_str());
    track->SetOnMove(second.c_str());
    track->Resize(0);
    track->Resize(int(ranges.size()));
    // Keys and segments are written only if the resize gave the wanted count. On this false result
    // the track's info, callbacks and size have already been changed, and nothing puts them back.
    if (track->GetCount() != int(ranges.size()))
        return false;
    for (size_t i = 0; i < ranges.size(); ++i) {
        cActionTrackSegment* s = track->GetItem(int(i));
        // Each segment runs from its key to the next one.
        track->SetKey(int(i), ranges[i].start);
        // Neighbouring ranges share a key, so the next pass overwrites this end with its own
        // start: ranges 0 to 10 and 15 to 20 leave the keys 0, 15, 20. Only the last end remains
        // as written. For n ranges the keys 0 to n are set.
        track->SetKey(int(i) + 1, ranges[i].end);
        s->bEmpty = ranges[i].flag;
        testers::Copy(info, ranges[i].text);
        s->Info = info;
    }
    return true;
}

int CTrackTimingManager::ListActionTrackTypes(const char* action, std::vector<std::string>* out) const {
    cActCtrl* ctrl = testers::CtrlOf(Tester()->GetObject());
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    cActionMove* a = cls && action ? cls->FindAction(action) : nullptr;
    if (!a)
        return 0;
    std::vector<TrackFilter*> filters;
    ListTrackFilters(&filters);
    int n = 0;
    // The action is asked for each described type, so a track whose type is in none of these
    // filters is not listed, and a type described in two filters is listed twice.
    for (size_t i = 0; i < filters.size() && i < size_t(kMaxFilterScan); ++i)
        for (const auto& t : filters[i]->types)
            if (a->GetTracks().FindTrack(t->typeName)) {
                out->push_back(t->typeName);
                ++n;
            }
    return n;
}

bool CTrackTimingManager::RemoveTrackFromAction(const char* name) {
    cActionMove* a = TestedAction();
    if (!a)
        return false;
    TrackEdit edit(testers::CtrlOf(Tester()->GetObject()));
    return a->GetTracks().DeleteTrack(name);
}

void CTrackTimingManager::ClearTrackTypes() {
    // Filters own their types and these own their parameters, so pointers from the Find methods
    // are dead after this. Track items keep their own names and stay.
    m_animGroups.clear();
    m_sceneGroups.clear();
}

void CTrackTimingManager::RefreshTracks() {
    if (!m_initCallback.IsSet())
        return;
    cEntity* e = Tester()->GetObject();
    cActCtrl* ctrl = testers::CtrlOf(e);
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    // The script receives the class name first and then the action name of channel 0. Without a
    // controller both are empty, so it is still called when no object is set.
    m_initCallback.PushString(cls ? cls->GetName() : "");
    m_initCallback.PushString(ctrl ? ctrl->GetChannelActionName(0) : "");
    m_initCallback.Call(false);
}

void CTrackTimingManager::CallTrackFilterFunctions() {
    const std::string model = testers::ModelName(Tester()->GetObject());
    auto call = [&](const TrackFilter* f) {
        if (!f || !f->modelFunction[0])
            return;
        // The call goes through m_saveCallback, which afterwards holds the last model function
        // called here.
        m_saveCallback.SetFunc(f->modelFunction);
        m_saveCallback.PushString(model.c_str());
        m_saveCallback.Call(false);
    };
    if (!Is(m_trackFilter, "All")) {
        call(FindTrackFilter(m_trackFilter));
        return;
    }
    std::vector<TrackFilter*> filters;
    ListTrackFilters(&filters);
    for (const TrackFilter* f : filters)
        if (!Is(f->filterName, "All"))
            call(f);
}

void CTrackTimingManager::PreviewSelectedTrack() {
    IEditorHost* host = GetEditorHost();
    if (!host || !CEditorAnimTester::Get()->GetObject())
        return;
    std::string type, a, b;
    // A preview needs one definite filter, so nothing runs while "All" is set. The object check
    // above asks the animation tester whatever the tester kind is.
    if (!host->GetTesterEventSelection(&type, &a, &b) || type.empty() || Is(m_trackFilter, "All"))
        return;
    const TrackTypeParamInfo* t = FindTrackType(m_trackFilter, type.c_str(), nullptr);
    if (t && t->previewFunction[0])
        testers::CallScript(t->previewFunction, {a.c_str(), b.c_str()});
}

// Makes an item only for a name that the current filter accepts. The three numbers for the host
// come from the type's description, or are zeros when there is none, as can happen with "All".
// Without a host the item exists with control 0. Names are not checked for duplicates, and
// GetTrackItem returns the first match.
CScriptedTrackItem* CTrackTimingManager::CreateTrackItem(const char* name, const char* hostText) {
    if (!name || !IsTrackTypeInFilter(name, m_trackFilter))
        return nullptr;
    const TrackTypeParamInfo* t = FindTrackType(m_trackFilter, name, nullptr);
    const float none[3] = {0, 0, 0};
    IEditorHost* host = GetEditorHost();
    const EditorControl control =
        host ? host->CreateTrackItem(name, hostText ? hostText : "", name, t ? t->values : none) : 0;
    m_items.push_back(std::make_unique<CScriptedTrackItem>(name, control));
    return m_items.back().get();
}

bool CTrackTimingManager::DeleteTrackItem(const char* name) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if ((*it)->Name() == (name ? name : "")) {
            // Erasing runs the item's destructor, which also removes its host control. The
            // iterator is invalid afterwards, hence the return at once; further items of the same
            // name stay.
            m_items.erase(it);
            return true;
        }
    return false;
}

CScriptedTrackItem* CTrackTimingManager::GetTrackItem(const char* name) const {
    for (const auto& item : m_items)
        if (item->Name() == (name ? name : ""))
            return item.get();
    return nullptr;
}

void CTrackTimingManager::ClearTrackItems() {
    m_items.clear();
    // The host is told only after the items have destroyed their own controls.
    if (IEditorHost* host = GetEditorHost())
        host->TracksCleared();
}

EventParam* CTrackTimingManager::ComboParam(const char* filter, const char* type, const char* param, const char* group,
                                            bool range) {
    // Lookups depend on the tester kind, so the animation side is tried first and the scene side
    // second. The kind is not put back: it stays at the one that matched, or at 1 when neither
    // did, and later lookups and Tester() go by it.
    for (int kind : {0, 1}) {
        SetTesterKind(kind);
        EventParam* p = range ? FindRangeParam(filter, type, param, group) : FindTrackParam(filter, type, param, group);
        if (p)
            return p;
    }
    return nullptr;
}

bool CTrackTimingManager::AccessString(const char* name, const char** value, bool set) {
    if (set && Is(name, "InitCallback")) {
        m_initCallback.SetFunc(*value);
        return true;
    }
    if (set && Is(name, "SaveCallback")) {
        m_saveCallback.SetFunc(*value);
        return true;
    }
    return cBaseScriptType::AccessString(name, value, set);
}

namespace {
// A name missing here goes to the base class and does not reach CallMethod. A new method needs an
// entry here and a branch there; an entry without a branch would be handled as one of the combo
// methods at the end.
const char* const kMethods[] = {"CreateTrackItem",        "DeleteTrackItem",          "GetTrackItem",
                                "ClearTrackItems",        "GetTrackCallbacks",        "AddFilter",
                                "AddTrackTypeToFilter",   "AddTrackParamsToType",     "AddRangeParamsToTrack",
                                "AddTrackParamComboItem", "AddRangeParamComboItem",   "AddTrackComboCallBack",
                                "AddRangeComboCallBack",  "AddTrackComboIniCallBack", "AddRangeComboIniCallBack",
                                "ClearTrackTypes"};
} // namespace

int CTrackTimingManager::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    bool known = false;
    for (const char* m : kMethods)
        known = known || Is(name, m);
    if (!known)
        return cBaseScriptType::CallFunction(name, args, state);
    if (!args)
        return 1;
    return CallMethod(name, args, state, &known);
}

int CTrackTimingManager::CallMethod(const std::string& method, const sArgCollection* args, lua_State* state,
                                    bool* known) {
    *known = true;
    cScriptArgs in(args);
    // Texts read into fields of 256 characters; longer ones are cut.
    char s[6][256] = {};
    float f[3] = {};
    // Reads the letters in order; false when the call passed others.
    auto read = [&](const char* letters) {
        if (!in.Match(letters))
            return false;
        int text = 0, number = 0;
        // Texts and numbers are counted apart: "ssssfff" fills s[0] to s[3] and f[0] to f[2]. The
        // counters are not checked, so a pattern may have at most six texts and three numbers.
        for (const char* l = letters; *l; ++l) {
            const bool ok = *l == 's' ? in.ReadString(s[text++], 256) : in.ReadFloat(&f[number++]);
            if (!ok)
                return false;
        }
        return true;
    };
    auto object = [&](cBaseScriptType* o) { return o ? ScriptPushResults(state, "o", o) : 0; };
    // The script has to pass four texts and three numbers, but only the first two texts are handed
    // on; CreateTrackItem takes the numbers from the type's description.
    if (method == "CreateTrackItem")
        return read("ssssfff") ? object(CreateTrackItem(s[0], s[1])) : 0;
    if (method == "DeleteTrackItem") {
        if (read("s"))
            DeleteTrackItem(s[0]);
        return 0;
    }
    if (method == "GetTrackItem")
        return read("s") ? object(GetTrackItem(s[0])) : 0;
    if (method == "ClearTrackItems") {
        ClearTrackItems();
        return 0;
    }
    if (method == "ClearTrackTypes") {
        ClearTrackTypes();
        return 0;
    }
    if (method == "GetTrackCallbacks") {
        if (!read("s"))
            return 0;
        std::string first, second;
        GetTrackCallbacks(s[0], &first, &second);
        return ScriptPushResults(state, "ss", first.c_str(), second.c_str());
    }
    if (method == "AddFilter") {
        if (read("sssss"))
            AddFilter(s[0], s[1], s[2], s[3], s[4]);
        return 0;
    }
    if (method == "AddTrackTypeToFilter") {
        // The preview function comes after the numbers.
        if (!in.Match("sssssfffs"))
            return 0;
        char preview[256];
        bool ok = true;
        // Once a read fails, the && skips the remaining ones, and the type is added only if all
        // nine arguments were read.
        for (int i = 0; i < 5; ++i)
            ok = ok && in.ReadString(s[i], 256);
        for (float& n : f)
            ok = ok && in.ReadFloat(&n);
        ok = ok && in.ReadString(preview, sizeof(preview));
        if (ok)
            AddTrackTypeToFilter(s[0], s[1], s[2], s[3], s[4], f, preview);
        return 0;
    }
    if (method == "AddTrackParamsToType" || method == "AddRangeParamsToTrack") {
        if (!in.Match("ssssssfffs"))
            return 0;
        // The default text is read at up to 256 characters here, but FillParam cuts it to the
        // 32-character field of the parameter, and the suffix likewise.
        char def[256];
        bool ok = true;
        for (int i = 0; i < 6; ++i)
            ok = ok && in.ReadString(s[i], 256);
        for (float& n : f)
            ok = ok && in.ReadFloat(&n);
        ok = ok && in.ReadString(def, sizeof(def));
        if (!ok)
            return 0;
        if (method == "AddTrackParamsToType")
            AddTrackParamsToType(s[0], s[1], s[2], s[3], s[4], s[5], f, def);
        else
            AddRangeParamsToTrack(s[0], s[1], s[2], s[3], s[4], s[5], f, def);
        return 0;
    }
    // The six combo methods: group, filter, type, parameter, item or function.
    if (!read("sssss"))
        return 0;
    // The three range methods have "Range" in their names and the three track methods do not, so
    // the name alone chooses between rangeParams and params.
    const bool range = method.find("Range") != std::string::npos;
    EventParam* p = ComboParam(s[1], s[2], s[3], s[0], range);
    if (!p)
        return 0;
    // Single items are appended to the list, but FillComboItems clears them once the parameter
    // also has an init callback. The names without "IniCallBack" that are left over set the
    // function called on a change.
    if (method == "AddTrackParamComboItem" || method == "AddRangeParamComboItem")
        p->items.push_back(s[4]);
    else if (method.find("IniCallBack") != std::string::npos)
        p->initCallback.SetFunc(s[4]);
    else
        p->comboCallback.SetFunc(s[4]);
    return 0;
}
