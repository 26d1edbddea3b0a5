// The frame-event descriptions scripts build for the testers, and the tester
// base they share. A filter is a named set of event types; a type names the
// script function its events call and the parameters its event text is made
// of. Filters belong to groups: "Common" serves every object, any other group
// is named after an action class and serves objects of that class only.
#pragma once

#include "LuaInterface/Functions/PyFunction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cActCtrl;
class cEntity;
class cWithLifeEntity;

// The first match wins; name scans over filter lists give up after this many.
constexpr int kMaxFilterScan = 600;

class EventParam {
public:
    virtual ~EventParam() = default;
    // The list items; an empty list is first filled for the animation
    // tester's class.
    virtual const std::vector<std::string>& GetComboItems();
    virtual void OnComboChanged(const char* text);
    // False (items untouched) without an initialisation callback.
    virtual bool FillComboItems(const char* text);

    char kind[64] = {};
    // Written after the value; its first character separates scene fields.
    char suffix[32] = {};
    char filterName[256] = {};
    float values[3] = {};
    char defaultValue[32] = {};
    cPy_Function comboCallback;
    cPy_Function initCallback;
    std::vector<std::string> items;
    // The name up to its first "$", and the whole name.
    char label[256] = {};
    char fullName[256] = {};
};

class EventTypeParamInfo {
public:
    virtual ~EventTypeParamInfo() = default;
    EventParam* FindParam(const char* name, bool byFullName) const;

    char typeName[128] = {};
    char eventFunction[128] = {};
    char previewFunction[128] = {};
    float values[3] = {};
    std::vector<std::unique_ptr<EventParam>> params;
};

class BaseFilterBehaviour {
public:
    virtual ~BaseFilterBehaviour() = default;
};

template <class T> class TypeFilter : public BaseFilterBehaviour {
public:
    T* FindType(const char* name) const;

    char selectFunction[128] = {};
    char deselectFunction[128] = {};
    char filterName[128] = {};
    char modelFunction[128] = {};
    std::vector<std::unique_ptr<T>> types;
};

template <class T> using FilterGroups = std::map<std::string, std::vector<std::unique_ptr<TypeFilter<T>>>>;
using EventFilter = TypeFilter<EventTypeParamInfo>;

// One frame event as the testers hand it out and take it back.
struct sTesterEventRecord {
    int frame = 0;
    char text[256] = {};
    // The event function, or for a scene event its kind ("CameraType", ...).
    char function[256] = {};
    uint8_t flag = 0;
    // The frame event of the action, or the scene controller's frame record.
    void* event = nullptr;
};

// Helpers every part of the tester code shares.
namespace testers {
// Copies a text into a field of that size, cut to fit.
void Copy(char* field, size_t size, const char* text);
template <size_t N> void Copy(char (&field)[N], const char* text) {
    Copy(field, N, text);
}
bool Contains(const char* text, const char* part);
// Calls a script function by name with texts; nothing for an empty name.
int CallScript(const char* function, std::initializer_list<const char*> texts);
cWithLifeEntity* Living(cEntity* e);
cActCtrl* CtrlOf(cEntity* e);
// The names of the entity's action-class actions, in class order.
std::vector<std::string> ActionNames(cEntity* e);
// The entity's model file name cut at its first ".".
std::string ModelName(cEntity* e);
// Filters and types a script adds, as both the testers and the tracks take them.
template <class T>
void AddFilter(FilterGroups<T>& groups, const char* group, const char* name, const char* model, const char* select,
               const char* deselect);
template <class T> TypeFilter<T>* FirstFilter(const FilterGroups<T>& groups, const char* group, const char* name);
void FillParam(EventParam* p, const char* filterName, const char* name, const char* kind, const char* suffix,
               const float values[3], const char* defaultValue);
} // namespace testers

class IEditorAnimTester {
public:
    IEditorAnimTester();
    virtual ~IEditorAnimTester();
    IEditorAnimTester(const IEditorAnimTester&) = delete;
    IEditorAnimTester& operator=(const IEditorAnimTester&) = delete;

    virtual bool IsSceneTester() const = 0;
    virtual int GetSpareActionCount() const = 0;
    virtual const char* GetSpareAction(int i) const = 0;
    virtual int GetActionCount() const = 0;
    virtual const char* GetAction(int i) const = 0;
    virtual void SetObject(cEntity* entity) = 0;
    virtual void SetAction(const char* name) = 0;
    virtual int GetEndFrame() const = 0;
    virtual float GetDuration() const = 0;
    virtual int GetStartFrame() const = 0;
    virtual const char* GetActionName() const = 0;
    virtual int GetCurrentFrame() const = 0;
    virtual int GetFrameRate() const = 0;
    virtual void FireEventRecord(sTesterEventRecord* record) = 0;
    virtual void FireEvent(void* event) = 0;
    virtual bool DeleteEventRecord(sTesterEventRecord* record) = 0;
    virtual bool RemoveEvent(void* event) = 0;
    virtual void SetFrame(int frame) = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void* AddEventRecord(sTesterEventRecord* record) = 0;
    virtual void* AddFilterEvent(const char* filterName) = 0;
    virtual void* ModifyEventRecord(sTesterEventRecord* record) = 0;
    virtual bool IsActionLooping() const = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Play() = 0;
    virtual void StepBackward() = 0;
    virtual void StepForward() = 0;
    // Writes at most capacity records; *count gets the number written.
    virtual void ListEvents(sTesterEventRecord* records, int capacity, int* count) = 0;
    virtual void AddEventFilter(const char* group, const char* name, const char* model, const char* select,
                                const char* deselect) = 0;
    virtual bool SetEventFilter(const char* name) = 0;

    virtual void ListEventFilters(std::vector<EventFilter*>* out) const;
    virtual EventTypeParamInfo* FindEventType(const char* filter, const char* type, const char* group) const;
    virtual EventParam* FindEventParam(const char* filter, const char* type, const char* param,
                                       const char* group) const;
    // Zeros for a type that does not exist.
    virtual void GetEventTypeValues(const char* filter, const char* type, float out[3]) const;

    virtual std::string GetModelName() const = 0;
    virtual void ClearEventFilters() = 0;
    virtual int GetCurrentFrameOffset() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual void CallFilterModelFunction(const char* filterName);
    virtual void CallAllFilterModelFunctions() = 0;
    virtual void Update() = 0;

    virtual void SetPreviewSelectedEvent(bool on) { m_preview[0] = on; }
    virtual void SetPreviewListedEvents(bool on) { m_preview[1] = on; }
    virtual void SetPreviewAllTrackItems(bool on) { m_preview[2] = on; }
    virtual void SetPreviewTrackItemAtFrame(bool on) { m_preview[3] = on; }
    virtual void RefreshActions();
    virtual void SetActionFilter(const char* name) { m_actionFilter = name ? name : ""; }
    virtual int GetActionFilterCount() const { return 0; }
    virtual const char* GetActionFilterName(int i) const {
        (void)i;
        return nullptr;
    }
    virtual int ListCameraNames(std::vector<std::string>* out) const {
        (void)out;
        return 0;
    }
    virtual int ListSectorPresets(std::vector<std::string>* out) const {
        (void)out;
        return 0;
    }
    virtual int ListScenePresets(std::vector<std::string>* out) const {
        (void)out;
        return 0;
    }
    virtual int ListEnvironmentPresets(std::vector<std::string>* out) const {
        (void)out;
        return 0;
    }
    virtual void RefreshTracks();
    virtual void CallTrackFilterFunctions();

    virtual cEntity* GetObject() const = 0;

    virtual bool HasObject() const { return GetObject() != nullptr; }
    virtual void ToggleRecordMode() {}
    virtual bool IsRecordMode() const { return false; }
    virtual void ClearSceneEventKind(const char* kind) { (void)kind; }

    // The descriptions' adding operations (the Editor library's functions).
    void AddEventTypeToFilter(const char* group, const char* filter, const char* type, const char* function, int a,
                              int b, int c, const char* preview);
    void AddEventParamsToType(const char* group, const char* filter, const char* type, const char* param,
                              const char* kind, const char* suffix, const float values[3], const char* defaultValue);
    void AddEventParamComboItem(const char* group, const char* filter, const char* type, const char* param,
                                const char* item);
    void AddEventParamComboCallBack(const char* group, const char* filter, const char* type, const char* param,
                                    const char* function);
    void AddEventParamIniCallBack(const char* group, const char* filter, const char* type, const char* param,
                                  const char* function);
    EventFilter* FindEventFilter(const char* name) const;

    const std::string& CurrentEventFilter() const { return m_eventFilter; }
    const std::string& ClassName() const { return m_className; }
    const std::string& CurrentAction() const { return m_currentAction; }
    const std::vector<std::string>& Actions() const { return m_actions; }
    const std::string& ActionFilterText() const { return m_actionFilter; }
    const FilterGroups<EventTypeParamInfo>& Groups() const { return m_groups; }
    bool PreviewSwitch(int i) const { return i >= 0 && i < 4 && m_preview[i]; }

protected:
    // Both testers' SetEventFilter, with the subject the select function gets.
    bool SetEventFilterFor(const char* name, const char* subject);
    void ClearGroups() { m_groups.clear(); }
    // The event text of a new event: per parameter a value and its suffix.
    static std::string DefaultText(const EventTypeParamInfo& type, bool sceneValues, const char* className);

    std::string m_eventFilter = "NONE";
    FilterGroups<EventTypeParamInfo> m_groups;
    bool m_preview[4] = {false, false, false, false};
    std::string m_className;
    std::string m_currentAction;
    std::vector<std::string> m_actions;
    std::string m_actionFilter;
};
