// The track timing manager: the editor's model of the timed tracks of the
// tested action. Scripts describe track filters, types and the parameters
// of a track's and a segment's text, as they describe frame events; they
// make track items, which the editor host shows as rows with ranges and
// nodes; the manager writes tracks into the tested action's track container.
#pragma once

#include "EditorInterface/Host/EditorHost.h"
#include "EditorInterface/Host/Functor.h"
#include "EditorInterface/Testers/EventDescriptions.h"
#include "Global/Script/BaseScriptType.h"
#include "Global/Singleton.h"

class cActionMove;
class IEditorAnimTester;

// Extends the description of an event type with what a track needs: two function names and a
// second list of parameters, which describes segments. Because it derives from EventTypeParamInfo,
// the filter templates and EventParam serve tracks and frame events alike.
class TrackTypeParamInfo : public EventTypeParamInfo {
public:
    // Both names live in fixed buffers that start empty. Each holds at most 127 characters plus
    // the terminating zero, so code that fills them must bound its copy.
    char firstFunction[128] = {};
    char secondFunction[128] = {};
    // The parameters of a segment's text.
    std::vector<std::unique_ptr<EventParam>> rangeParams;
};
using TrackFilter = TypeFilter<TrackTypeParamInfo>;

// One segment of a track as the host hands it over.
struct sTrackRangeRecord {
    // All fields have defaults, so a fresh record is an empty segment from 0 to 0 with no text.
    // The record holds its text by value and owns nothing, so a vector of records can be copied
    // freely.
    uint8_t flag = 0;
    int start = 0;
    int end = 0;
    char text[256] = {};
};

// The script's handle on one segment. It keeps only the host's control; start, end and text have
// no field here, so the object is no second copy of them that could go stale.
class CScriptedTrackRange : public cBaseScriptType {
public:
    explicit CScriptedTrackRange(EditorControl control) : m_control(control) {}
    ~CScriptedTrackRange() override;
    const char* GetTypeName() const override { return "ScriptedTrackRange"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    EditorControl Control() const { return m_control; }

private:
    EditorControl m_control;
};

// One row, with its name, its host control and the ranges created on it. The item owns its ranges:
// destroying it destroys them too, so a range pointer taken from it must not outlive it.
class CScriptedTrackItem : public cBaseScriptType {
public:
    CScriptedTrackItem(const char* name, EditorControl control);
    ~CScriptedTrackItem() override;
    // Copying is off because the ranges have a single owner, and because a copy would be a second
    // object standing for the same host control.
    CScriptedTrackItem(const CScriptedTrackItem&) = delete;
    CScriptedTrackItem& operator=(const CScriptedTrackItem&) = delete;
    const char* GetTypeName() const override { return "ScriptedTrackItem"; }
    bool AccessString(const char* name, const char** value, bool set) override;
    bool AccessVector4(const char* name, double* x, double* y, double* z, double* w, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    // The host's change notice: OnChange with the item.
    void Changed();
    // The returned pointer is borrowed. The range stays owned by m_ranges, so callers must not
    // delete it.
    CScriptedTrackRange* CreateRange(int start, int end, const char* text);
    CScriptedTrackRange* GetRange(int i) const;
    const std::string& Name() const { return m_name; }
    EditorControl Control() const { return m_control; }
    // The size is cast to int to match the signed index that GetRange takes.
    int RangeCount() const { return int(m_ranges.size()); }

private:
    std::string m_name;
    EditorControl m_control;
    // Ranges are held by pointer, so a range keeps its address when the vector grows and earlier
    // results of CreateRange stay usable.
    std::vector<std::unique_ptr<CScriptedTrackRange>> m_ranges;
    cPy_Function m_onChange;
    // Members are destroyed in reverse order of declaration, so the functor goes first, then the
    // script callback, then the ranges. Keep it declared last if it may refer to the others.
    CFunctor<CScriptedTrackItem> m_changeFunctor;
};

// The interface through which other code describes track types, looks them up and edits the tracks
// of an action. Descriptions build on each other: a filter is named first, then its types, then
// the parameters of a type, and each later call names the earlier levels again.
class ITrackTimingManager {
public:
    virtual ~ITrackTimingManager() = default;
    virtual void AddFilter(const char* group, const char* name, const char* model, const char* select,
                           const char* deselect) = 0;
    // Has an empty body instead of being pure, so an implementation need not override it.
    // CTrackTimingManager doesn't, and calling it there has no effect.
    virtual void Unused(const char* text) { (void)text; }
    // The bound in values[3] isn't checked by the language, since the parameter is really a
    // pointer. The caller has to supply three floats itself.
    virtual void AddTrackTypeToFilter(const char* group, const char* filter, const char* type, const char* first,
                                      const char* second, const float values[3], const char* preview) = 0;
    virtual void AddTrackParamsToType(const char* group, const char* filter, const char* type, const char* param,
                                      const char* kind, const char* suffix, const float values[3],
                                      const char* defaultValue) = 0;
    // Takes the same arguments as AddTrackParamsToType but describes the text of a segment, not
    // that of the track. Mixing up the two calls compiles without a warning.
    virtual void AddRangeParamsToTrack(const char* group, const char* filter, const char* type, const char* param,
                                       const char* kind, const char* suffix, const float values[3],
                                       const char* defaultValue) = 0;
    // The vector receives plain pointers, so the filters remain the manager's property and the
    // caller must not delete them.
    virtual void ListTrackFilters(std::vector<TrackFilter*>* out) const = 0;
    virtual TrackFilter* FindTrackFilter(const char* name) const = 0;
    // The Find methods take the group last, while the Add methods take it first. All these
    // arguments are plain strings, so a wrong order compiles and simply names something else.
    virtual TrackTypeParamInfo* FindTrackType(const char* filter, const char* type, const char* group) const = 0;
    virtual EventParam* FindTrackParam(const char* filter, const char* type, const char* param,
                                       const char* group) const = 0;
    virtual EventParam* FindRangeParam(const char* filter, const char* type, const char* param,
                                       const char* group) const = 0;
    virtual const char* GetFirstTrackTypeName(const char* filter) const = 0;
    virtual bool GetTrackCallbacks(const char* type, std::string* first, std::string* second) const = 0;
    // Differs from GetTrackCallbacks in naming the filter as well, which matters when a type name
    // occurs under more than one filter.
    virtual bool GetTypeCallbacks(const char* filter, const char* type, std::string* first,
                                  std::string* second) const = 0;
    virtual void SetTesterKind(int kind) = 0;
    virtual void SetTrackFilter(const char* name) = 0;
    virtual bool IsTrackTypeInFilter(const char* type, const char* filter) const = 0;
    virtual int ListTrackTypeNames(const char* filter, std::vector<std::string>* out) const = 0;
    virtual const char* FindFilterOfTrackType(const char* type) const = 0;
    virtual bool AddTrackToAction(const char* type) = 0;
    virtual bool StoreTrackToAction(const char* type, const char* text,
                                    const std::vector<sTrackRangeRecord>& ranges) = 0;
    virtual int ListActionTrackTypes(const char* action, std::vector<std::string>* out) const = 0;
    virtual bool RemoveTrackFromAction(const char* name) = 0;
    virtual void ClearTrackTypes() = 0;
};

// Joins three roles in one object: a script object reached through AccessString and CallFunction,
// the implementation of ITrackTimingManager for C++ callers, and a singleton. It owns the
// descriptions and the track items, so pointers to either are borrowed from it.
class CTrackTimingManager : public cBaseScriptType, public ITrackTimingManager, public ISingleton<CTrackTimingManager> {
public:
    CTrackTimingManager();
    ~CTrackTimingManager() override;
    static bool HasInstance() { return PeekInstance() != nullptr; }

    const char* GetTypeName() const override { return "TrackTimingManager"; }
    bool AccessString(const char* name, const char** value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void AddFilter(const char* group, const char* name, const char* model, const char* select,
                   const char* deselect) override;
    void AddTrackTypeToFilter(const char* group, const char* filter, const char* type, const char* first,
                              const char* second, const float values[3], const char* preview) override;
    void AddTrackParamsToType(const char* group, const char* filter, const char* type, const char* param,
                              const char* kind, const char* suffix, const float values[3],
                              const char* defaultValue) override;
    void AddRangeParamsToTrack(const char* group, const char* filter, const char* type, const char* param,
                               const char* kind, const char* suffix, const float values[3],
                               const char* defaultValue) override;
    void ListTrackFilters(std::vector<TrackFilter*>* out) const override;
    TrackFilter* FindTrackFilter(const char* name) const override;
    TrackTypeParamInfo* FindTrackType(const char* filter, const char* type, const char* group) const override;
    EventParam* FindTrackParam(const char* filter, const char* type, const char* param,
                               const char* group) const override;
    EventParam* FindRangeParam(const char* filter, const char* type, const char* param,
                               const char* group) const override;
    const char* GetFirstTrackTypeName(const char* filter) const override;
    bool GetTrackCallbacks(const char* type, std::string* first, std::string* second) const override;
    bool GetTypeCallbacks(const char* filter, const char* type, std::string* first, std::string* second) const override;
    // Only 1 is kept as 1; every other value becomes 0. For example, 2 and -1 both store 0, so the
    // field never holds a third kind.
    void SetTesterKind(int kind) override { m_testerKind = kind == 1 ? 1 : 0; }
    void SetTrackFilter(const char* name) override;
    bool IsTrackTypeInFilter(const char* type, const char* filter) const override;
    int ListTrackTypeNames(const char* filter, std::vector<std::string>* out) const override;
    const char* FindFilterOfTrackType(const char* type) const override;
    bool AddTrackToAction(const char* type) override;
    bool StoreTrackToAction(const char* type, const char* text, const std::vector<sTrackRangeRecord>& ranges) override;
    int ListActionTrackTypes(const char* action, std::vector<std::string>* out) const override;
    bool RemoveTrackFromAction(const char* name) override;
    void ClearTrackTypes() override;

    // InitCallback with the tested object's class and channel-0 action names.
    void RefreshTracks();
    // The track filters' model functions with the tested object's model name.
    void CallTrackFilterFunctions();
    // The preview of the track type the host's panel has selected.
    void PreviewSelectedTrack();

    // Items (the script methods' work).
    CScriptedTrackItem* CreateTrackItem(const char* name, const char* hostText);
    // The manager owns its items, so pointers obtained earlier from CreateTrackItem or
    // GetTrackItem for this name are dead once the item is deleted. The same goes for the item's
    // ranges.
    bool DeleteTrackItem(const char* name);
    CScriptedTrackItem* GetTrackItem(const char* name) const;
    void ClearTrackItems();
    int ItemCount() const { return int(m_items.size()); }

    int GetTesterKind() const { return m_testerKind; }
    // Returns the manager's own buffer, not a copy. Code that needs the name after the filter
    // changes has to copy it first.
    const char* GetTrackFilter() const { return m_trackFilter; }
    const FilterGroups<TrackTypeParamInfo>& AnimGroups() const { return m_animGroups; }
    const FilterGroups<TrackTypeParamInfo>& SceneGroups() const { return m_sceneGroups; }

private:
    IEditorAnimTester* Tester() const;
    cActionMove* TestedAction() const;
    // Comes in two overloads so that const lookups get read-only groups, while the methods that
    // add descriptions can change them.
    FilterGroups<TrackTypeParamInfo>& GroupsFor(const char* filter);
    const FilterGroups<TrackTypeParamInfo>& GroupsFor(const char* filter) const;
    // A parameter of the combo methods: the animation tester's data first, then the scene tester's.
    EventParam* ComboParam(const char* filter, const char* type, const char* param, const char* group, bool range);
    int CallMethod(const std::string& method, const sArgCollection* args, lua_State* state, bool* known);

    // Has no default value here, unlike m_testerKind, so the constructor has to fill it before
    // GetTrackFilter hands it out as a string.
    char m_trackFilter[128];
    int m_testerKind = 0;
    FilterGroups<TrackTypeParamInfo> m_animGroups;
    FilterGroups<TrackTypeParamInfo> m_sceneGroups;
    cPy_Function m_initCallback;
    cPy_Function m_saveCallback;
    // Declared last and so destroyed first: while the items go, the filter groups and script
    // callbacks of the manager still exist.
    std::vector<std::unique_ptr<CScriptedTrackItem>> m_items;
};
