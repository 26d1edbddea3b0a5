// The animation tester: plays the actions of one object of the level, steps
// through them frame by frame and edits the frame events of the action on
// channel 0 of its controller. The editor host drives it; scripts choose the
// object, describe the event kinds and the action filters.
#pragma once

#include "EditorInterface/Testers/EventDescriptions.h"
#include "Entities/Entity.h"

class cActionMove;
class sActionEvent;

class CEditorAnimTester : public IEditorAnimTester {
public:
    // Made on first use; Release deletes it, and the next Get makes a new one.
    static CEditorAnimTester* Get();
    static CEditorAnimTester* Peek();
    static void Release();

    bool IsSceneTester() const override { return false; }
    int GetSpareActionCount() const override { return int(m_spareActions.size()); }
    const char* GetSpareAction(int i) const override;
    int GetActionCount() const override { return int(m_filteredActions.size()); }
    const char* GetAction(int i) const override;
    void SetObject(cEntity* entity) override;
    void SetAction(const char* name) override;
    int GetEndFrame() const override;
    float GetDuration() const override;
    int GetStartFrame() const override;
    const char* GetActionName() const override;
    int GetCurrentFrame() const override;
    int GetFrameRate() const override;
    void FireEventRecord(sTesterEventRecord* record) override;
    void FireEvent(void* event) override;
    bool DeleteEventRecord(sTesterEventRecord* record) override;
    bool RemoveEvent(void* event) override;
    void SetFrame(int frame) override;
    void SetTime(float seconds) override;
    void* AddEventRecord(sTesterEventRecord* record) override;
    void* AddFilterEvent(const char* filterName) override;
    void* ModifyEventRecord(sTesterEventRecord* record) override;
    bool IsActionLooping() const override;
    void Stop() override;
    void Pause() override;
    void Play() override;
    void StepBackward() override;
    void StepForward() override;
    void ListEvents(sTesterEventRecord* records, int capacity, int* count) override;
    void AddEventFilter(const char* group, const char* name, const char* model, const char* select,
                        const char* deselect) override;
    bool SetEventFilter(const char* name) override { return SetEventFilterFor(name, m_className.c_str()); }
    std::string GetModelName() const override { return testers::ModelName(GetObject()); }
    void ClearEventFilters() override { ClearGroups(); }
    int GetCurrentFrameOffset() const override;
    int GetFrameCount() const override;
    void CallAllFilterModelFunctions() override;
    void Update() override;
    void SetActionFilter(const char* name) override;
    int GetActionFilterCount() const override { return int(m_actionFilters.size()); }
    const char* GetActionFilterName(int i) const override;
    cEntity* GetObject() const override;
    void ToggleRecordMode() override { m_recordMode = !m_recordMode; }
    bool IsRecordMode() const override { return m_recordMode; }

    virtual void ReloadActionsOfFilter(const char* name);
    virtual const char* GetActionFilter() const { return m_actionFilter.c_str(); }

    void AddActionFilter(const char* name, const char* function);
    void ClearActionFilter();

    const std::vector<std::string>& FilteredActions() const { return m_filteredActions; }

private:
    CEditorAnimTester();
    ~CEditorAnimTester() override;
    cActCtrl* Ctrl() const;
    // The action on channel 0 of the object, null without one.
    cActionMove* Current() const;
    float ChannelTime() const;
    // Restarts the action and sets channel 0 to the time.
    void Seek(float time);
    void RewindEvents();
    void PreviewEvent(const std::string& type, const std::string& text);
    // The type's preview of each segment a track shows (all, or the one at the frame).
    void PreviewTracks(bool atFrameOnly);

    std::vector<std::string> m_spareActions;
    EntityRef m_object;
    std::vector<std::string> m_filteredActions;
    std::map<std::string, std::string> m_actionFilters;
    bool m_recordMode = false;
};

// The frame event a record describes gets its time, flag, text and function.
void TesterFillEvent(sActionEvent* e, const sTesterEventRecord& record);
// The record of a frame event (texts cut to their fields); rounded frames
// give the nearest frame, cut ones the whole part.
void TesterFillRecord(sTesterEventRecord* r, const sActionEvent* e, const cActionMove* a, bool rounded);
