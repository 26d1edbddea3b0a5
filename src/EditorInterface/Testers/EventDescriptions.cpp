/*
 * Builds and searches the tree of event descriptions that scripts set up: groups hold filters,
 * filters hold event types, types hold parameters. Adding has to go from the top down, because a
 * type or parameter whose parent is not found is dropped without a message. Lookups without a
 * group try "Common" first and then the group of the entity's action class. Choosing a filter runs
 * its scripts and turns its types into a list of event functions for the entity's action
 * controller.
 */
#include "EditorInterface/Testers/EventDescriptions.h"

#include "Actions/ActClass.h"
#include "Actions/ActCtrl.h"
#include "Actions/ActionMove.h"
#include "EditorInterface/Testers/EditorAnimTester.h"
#include "EditorInterface/Testers/TrackTimingManager.h"
#include "Entities/WithLifeEntity.h"
#include "Global/StringScriptArray.h"
#include "Global/TextHelpers.h"

#include <cstring>

namespace testers {

void Copy(char* field, size_t size, const char* text) {
    StrCopyN(field, text ? text : "", size);
}

bool Contains(const char* text, const char* part) {
    return text && part && std::strstr(text, part) != nullptr;
}

int CallScript(const char* function, std::initializer_list<const char*> texts) {
    if (!function || !*function)
        return 0;
    cPy_Function f;
    if (!f.SetFunc(function))
        return 0;
    // Null texts are pushed as empty ones, not left out, so the script function gets as many
    // arguments as the list has and later ones keep their place.
    for (const char* t : texts)
        f.PushString(t ? t : "");
    return f.Call(false);
}

cWithLifeEntity* Living(cEntity* e) {
    return dynamic_cast<cWithLifeEntity*>(e);
}

cActCtrl* CtrlOf(cEntity* e) {
    cWithLifeEntity* w = Living(e);
    return w ? w->GetActCtrl() : nullptr;
}

std::vector<std::string> ActionNames(cEntity* e) {
    std::vector<std::string> names;
    cActCtrl* ctrl = CtrlOf(e);
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    for (cActionMove* a = cls ? cls->GetFirstAction() : nullptr; a; a = a->next)
        names.push_back(a->GetName());
    return names;
}

std::string ModelName(cEntity* e) {
    const char* file = e ? e->GetModelName() : nullptr;
    std::string name = file ? file : "";
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

template <class T>
void AddFilter(FilterGroups<T>& groups, const char* group, const char* name, const char* model, const char* select,
               const char* deselect) {
    auto f = std::make_unique<TypeFilter<T>>();
    Copy(f->filterName, name);
    Copy(f->modelFunction, model);
    Copy(f->selectFunction, select);
    Copy(f->deselectFunction, deselect);
    // Names are not checked for duplicates: a second filter of the same name goes behind the
    // first, which FirstFilter keeps returning. The unique_ptr keeps a filter at its address while
    // the list grows, so pointers handed out hold until the group is cleared.
    groups[group ? group : ""].push_back(std::move(f));
}

template <class T> TypeFilter<T>* FirstFilter(const FilterGroups<T>& groups, const char* group, const char* name) {
    auto it = groups.find(group ? group : "");
    if (it == groups.end() || !name)
        return nullptr;
    int scanned = 0;
    for (const auto& f : it->second) {
        // The count is raised before the test, so the first 600 filters are compared and the 601st
        // ends the scan. Filters behind that are stored but not found by name.
        if (++scanned > kMaxFilterScan)
            break;
        if (!std::strcmp(f->filterName, name))
            return f.get();
    }
    return nullptr;
}

void FillParam(EventParam* p, const char* filterName, const char* name, const char* kind, const char* suffix,
               const float values[3], const char* defaultValue) {
    Copy(p->kind, kind);
    Copy(p->suffix, suffix);
    Copy(p->filterName, filterName);
    for (int i = 0; i < 3; ++i)
        p->values[i] = values ? values[i] : 0.0f;
    Copy(p->defaultValue, defaultValue);
    Copy(p->fullName, name);
    Copy(p->label, name);
    // A parameter named "Speed$2" keeps that text as fullName and gets the label "Speed".
    // Parameters of one type can so share a label and still be told apart.
    if (char* dollar = std::strchr(p->label, '$'))
        *dollar = 0;
}

// The template bodies stand here while the header only declares them, so other source files link
// against these instances. A further description type needs its own lines.
template void AddFilter<EventTypeParamInfo>(FilterGroups<EventTypeParamInfo>&, const char*, const char*, const char*,
                                            const char*, const char*);
template void AddFilter<TrackTypeParamInfo>(FilterGroups<TrackTypeParamInfo>&, const char*, const char*, const char*,
                                            const char*, const char*);
template TypeFilter<EventTypeParamInfo>* FirstFilter(const FilterGroups<EventTypeParamInfo>&, const char*, const char*);
template TypeFilter<TrackTypeParamInfo>* FirstFilter(const FilterGroups<TrackTypeParamInfo>&, const char*, const char*);

} // namespace testers

// Parameters and types ------------------------------------------------------------------

const std::vector<std::string>& EventParam::GetComboItems() {
    // A list that has items is returned as it is, not refreshed. If the callback yields nothing,
    // the list stays empty and the next call runs the script again.
    if (items.empty())
        FillComboItems(CEditorAnimTester::Get()->ClassName().c_str());
    return items;
}

void EventParam::OnComboChanged(const char* text) {
    if (!comboCallback.IsSet())
        return;
    comboCallback.PushString(text ? text : "");
    comboCallback.Call(false);
}

// Hands the script the text and an array object to fill, then copies the array into items. With a
// callback set, earlier items are dropped first, also those from AddEventParamComboItem. The array
// is local, so the script must not use it after the call.
bool EventParam::FillComboItems(const char* text) {
    if (!initCallback.IsSet())
        return false;
    items.clear();
    CStringScriptArray list(2000);
    initCallback.PushString(text ? text : "");
    initCallback.PushObject(&list);
    initCallback.Call(false);
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list.Get(i));
    return true;
}

EventParam* EventTypeParamInfo::FindParam(const char* name, bool byFullName) const {
    if (!name)
        return nullptr;
    // Both names are tried on one parameter before the next. With "Speed$1" and "Speed$2" present,
    // a full-name search for "Speed$2" finds the second, while "Speed" finds the first, since the
    // labels are equal.
    for (const auto& p : params)
        if (!std::strcmp(p->label, name) || (byFullName && !std::strcmp(p->fullName, name)))
            return p.get();
    return nullptr;
}

template <class T> T* TypeFilter<T>::FindType(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& t : types)
        if (!std::strcmp(t->typeName, name))
            return t.get();
    return nullptr;
}
template class TypeFilter<EventTypeParamInfo>;
template class TypeFilter<TrackTypeParamInfo>;

// Tester base ---------------------------------------------------------------------------

IEditorAnimTester::IEditorAnimTester() = default;
IEditorAnimTester::~IEditorAnimTester() = default;

EventFilter* IEditorAnimTester::FindEventFilter(const char* name) const {
    if (EventFilter* f = testers::FirstFilter(m_groups, "Common", name))
        return f;
    return testers::FirstFilter(m_groups, m_className.c_str(), name);
}

// With a group given, only that group is searched. Unlike FindEventFilter, the search does not end
// at the first filter of the name: if that one lacks the type, later filters of the same name are
// tried too.
EventTypeParamInfo* IEditorAnimTester::FindEventType(const char* filter, const char* type, const char* group) const {
    auto inGroup = [&](const char* g) -> EventTypeParamInfo* {
        auto it = m_groups.find(g);
        if (it == m_groups.end() || !filter)
            return nullptr;
        int scanned = 0;
        for (const auto& f : it->second) {
            if (++scanned > kMaxFilterScan)
                break;
            if (!std::strcmp(f->filterName, filter))
                if (EventTypeParamInfo* t = f->FindType(type))
                    return t;
        }
        return nullptr;
    };
    if (group)
        return inGroup(group);
    if (EventTypeParamInfo* t = inGroup("Common"))
        return t;
    return inGroup(m_className.c_str());
}

EventParam* IEditorAnimTester::FindEventParam(const char* filter, const char* type, const char* param,
                                              const char* group) const {
    EventTypeParamInfo* t = FindEventType(filter, type, group);
    return t ? t->FindParam(param, true) : nullptr;
}

void IEditorAnimTester::ListEventFilters(std::vector<EventFilter*>* out) const {
    auto add = [&](const std::string& g) {
        auto it = m_groups.find(g);
        if (it != m_groups.end())
            for (const auto& f : it->second)
                out->push_back(f.get());
    };
    add("Common");
    if (m_className != "Common")
        add(m_className);
}

void IEditorAnimTester::GetEventTypeValues(const char* filter, const char* type, float out[3]) const {
    const EventTypeParamInfo* t = FindEventType(filter, type, nullptr);
    for (int i = 0; i < 3; ++i)
        out[i] = t ? t->values[i] : 0.0f;
}

void IEditorAnimTester::AddEventTypeToFilter(const char* group, const char* filter, const char* type,
                                             const char* function, int a, int b, int c, const char* preview) {
    EventFilter* f = testers::FirstFilter(m_groups, group, filter);
    if (!f)
        return;
    auto t = std::make_unique<EventTypeParamInfo>();
    testers::Copy(t->typeName, type);
    testers::Copy(t->eventFunction, function);
    testers::Copy(t->previewFunction, preview);
    // The host reads the second and third numbers the other way round.
    t->values[0] = float(a);
    // A call with 1, 2, 3 stores 1, 3, 2, and GetEventTypeValues hands them out in that stored
    // order, so readers must not swap them again.
    t->values[1] = float(c);
    t->values[2] = float(b);
    f->types.push_back(std::move(t));
}

void IEditorAnimTester::AddEventParamsToType(const char* group, const char* filter, const char* type, const char* param,
                                             const char* kind, const char* suffix, const float values[3],
                                             const char* defaultValue) {
    EventTypeParamInfo* t = FindEventType(filter, type, group);
    if (!t)
        return;
    auto p = std::make_unique<EventParam>();
    testers::FillParam(p.get(), filter, param, kind, suffix, values, defaultValue);
    // DefaultText writes the parameters in the order they were added, so the order of the script's
    // calls decides the layout of the event text.
    t->params.push_back(std::move(p));
}

void IEditorAnimTester::AddEventParamComboItem(const char* group, const char* filter, const char* type,
                                               const char* param, const char* item) {
    if (EventParam* p = FindEventParam(filter, type, param, group))
        p->items.push_back(item ? item : "");
}

void IEditorAnimTester::AddEventParamComboCallBack(const char* group, const char* filter, const char* type,
                                                   const char* param, const char* function) {
    if (EventParam* p = FindEventParam(filter, type, param, group))
        p->comboCallback.SetFunc(function);
}

void IEditorAnimTester::AddEventParamIniCallBack(const char* group, const char* filter, const char* type,
                                                 const char* param, const char* function) {
    if (EventParam* p = FindEventParam(filter, type, param, group))
        p->initCallback.SetFunc(function);
}

void IEditorAnimTester::CallFilterModelFunction(const char* filterName) {
    EventFilter* f = FindEventFilter(filterName);
    if (f && f->modelFunction[0])
        testers::CallScript(f->modelFunction, {GetModelName().c_str()});
}

void IEditorAnimTester::RefreshActions() {
    cEntity* e = GetObject();
    if (!e)
        return;
    m_actions = testers::ActionNames(e);
    cActCtrl* ctrl = testers::CtrlOf(e);
    cActClass* cls = ctrl ? ctrl->GetActClass() : nullptr;
    m_className = cls ? cls->GetName() : "";
    // SetActionFilter writes m_actionFilter, so it gets a copy instead of a pointer into the
    // member it changes. It is virtual and comes last, so an overriding tester already sees the
    // new action list and class name.
    const std::string filter = m_actionFilter;
    SetActionFilter(filter.c_str());
}

void IEditorAnimTester::RefreshTracks() {
    CTrackTimingManager::GetInstance()->RefreshTracks();
}

void IEditorAnimTester::CallTrackFilterFunctions() {
    CTrackTimingManager::GetInstance()->CallTrackFilterFunctions();
}

// The scripts run only when the name changes: the old filter's deselect function first, then the
// new one's select function, with m_eventFilter already set. The controller's list is built anew
// on every call, so setting the same filter again picks up types added since. Without a controller
// the result is false, yet the new name is kept.
bool IEditorAnimTester::SetEventFilterFor(const char* name, const char* subject) {
    const std::string next = name ? name : "";
    if (next != m_eventFilter) {
        if (m_eventFilter != "NONE")
            if (EventFilter* old = FindEventFilter(m_eventFilter.c_str()))
                testers::CallScript(old->deselectFunction, {});
        m_eventFilter = next;
        if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
            testers::CallScript(f->selectFunction, {subject, m_currentAction.c_str()});
    }
    cActCtrl* ctrl = testers::CtrlOf(GetObject());
    if (!ctrl)
        return false;
    if (m_eventFilter == "All") {
        ctrl->SetEventFilter(nullptr);
        return true;
    }
    // A filter that does not exist gives the empty text, which clears the list.
    std::string list;
    // Types with the functions "Hit" and "Step" give "Hit,Step,"; a comma follows the last one
    // too.
    if (EventFilter* f = FindEventFilter(m_eventFilter.c_str()))
        for (const auto& t : f->types)
            list += std::string(t->eventFunction) + ",";
    ctrl->SetEventFilter(list.c_str());
    return true;
}

// Writes a value and then the suffix for each parameter. An INT with suffix "," and a FLOAT
// without one give "0,0.0", or their default texts with sceneValues. Other kinds, and a COMBOBOX
// with sceneValues, add only their suffix, which keeps the later fields in place.
std::string IEditorAnimTester::DefaultText(const EventTypeParamInfo& type, bool sceneValues, const char* className) {
    std::string text;
    for (const auto& p : type.params) {
        const std::string kind = p->kind;
        if (kind == "INT" || kind == "FLOAT" || kind == "STRING") {
            if (sceneValues)
                text += p->defaultValue;
            else
                text += kind == "INT" ? "0" : kind == "FLOAT" ? "0.0" : "";
        } else if (kind == "COMBOBOX" && !sceneValues) {
            // With an init callback this replaces the parameter's stored items by those for
            // className. Without one, items added singly stay and the first of them is used.
            p->FillComboItems(className);
            text += p->items.empty() ? "default" : p->items.front();
        }
        text += p->suffix;
    }
    return text;
}
