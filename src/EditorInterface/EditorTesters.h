// The animation tester and the scene tester as the Editor script library
// reaches them.
//
// Minimal until the testers are built: each keeps what it is given (its
// object, scene actors, event and action filters, record mode, playing) and
// does nothing else.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <string>
#include <vector>

// Storage shared by both testers. The event calls differ only in the kind word that Keep puts in
// front of the row, and they append to a single list, so rows of different kinds stay in the order
// of the calls.
class CEditorTesterBase {
public:
    // Virtual, so a tester may be deleted through a base pointer.
    virtual ~CEditorTesterBase() = default;
    void SetObject(cBaseScriptType* object) { m_object = object; }
    cBaseScriptType* GetObject() const { return m_object.Get(); }
    // The event filters' rows, each kept as its fields joined by '|'.
    void AddEventFilter(const std::vector<std::string>& fields) { Keep("filter", fields); }
    void AddEventTypeToFilter(const std::vector<std::string>& fields) { Keep("type", fields); }
    void AddEventParamsToType(const std::vector<std::string>& fields) { Keep("params", fields); }
    void AddEventParamComboItem(const std::vector<std::string>& fields) { Keep("comboItem", fields); }
    void AddEventParamComboCallBack(const std::vector<std::string>& fields) { Keep("comboCallBack", fields); }
    void AddEventParamIniCallBack(const std::vector<std::string>& fields) { Keep("iniCallBack", fields); }
    const std::vector<std::string>& EventRows() const { return m_events; }

private:
    void Keep(const char* kind, const std::vector<std::string>& fields);
    cWeakRef m_object;
    std::vector<std::string> m_events;
};

class CEditorAnimTester : public CEditorTesterBase {
public:
    static CEditorAnimTester* Get();
    static void Release();
    bool IsRecordMode() const { return m_record; }
    void ToggleRecordMode() { m_record = !m_record; }
    void AddActionFilter(const char* filter, const char* actions);
    // Only remembers the filter's name, with null stored as empty; the rows in m_actionFilters are
    // neither searched nor changed.
    void ReloadActionsOfFilter(const char* filter) { m_filter = filter ? filter : ""; }
    // Points into m_filter, so the text is good only until the filter is next set or cleared, or
    // the tester is released.
    const char* GetActionsFilter() const { return m_filter.c_str(); }
    // Empties the current name only; the rows added by AddActionFilter remain.
    void ClearActionFilter() { m_filter.clear(); }
    // Counts the requests so that Refreshes can report them.
    void RefreshSelectedEventProperties() { ++m_refreshes; }
    const std::vector<std::string>& ActionFilters() const { return m_actionFilters; }
    int Refreshes() const { return m_refreshes; }

private:
    bool m_record = false;
    std::string m_filter;
    std::vector<std::string> m_actionFilters;
    int m_refreshes = 0;
};

class CEditorSceneTester : public CEditorTesterBase {
public:
    static CEditorSceneTester* Get();
    static void Release();
    // The name is not checked against the actors added; null clears the selection.
    void SelectSceneActor(const char* name) { m_selected = name ? name : ""; }
    void AddSceneActor(cBaseScriptType* actor);
    // Leaves the selected name and the playing flag as they were.
    void ClearActors() { m_actors.clear(); }
    void Play() { m_playing = true; }
    void Pause() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    // Counts entries, so an actor added twice counts twice.
    int ActorCount() const { return int(m_actors.size()); }
    const std::string& SelectedActor() const { return m_selected; }

private:
    std::vector<cWeakRef> m_actors;
    std::string m_selected;
    bool m_playing = false;
};
