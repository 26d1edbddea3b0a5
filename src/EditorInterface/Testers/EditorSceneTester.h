// The scene tester: plays a scripted scene made of a main object, whose
// actions drive the scene controller, and actors that play along. An action
// whose name holds a slot text ("Play_A" to "Play_F", or "Play") starts on
// every actor the first of its actions holding the same text. While the main
// object is selected ("MainScene") the timeline also carries the scene
// events the controller keeps per frame: camera, sector preset, environment
// preset and speed.
#pragma once

#include "EditorInterface/Testers/EventDescriptions.h"
#include "Entities/Entity.h"

class CFrameEventArgs;
class cActionMove;

class CEditorSceneTester : public IEditorAnimTester {
public:
    static CEditorSceneTester* Get();
    static CEditorSceneTester* Peek();
    static void Release();

    // Actors by name: "MainScene" is the main object.
    cEntity* FindActor(const char* name) const;
    // Actor i while it lives, else null.
    cEntity* GetActor(int i) const;
    int FindActorIndex(const char* name) const;
    void AddSceneActor(cEntity* entity);
    void ClearActors();
    void SelectActor(const char* name);
    void PlaySlot(const char* slot);
    int ActorCount() const { return int(m_actors.size()); }
    const std::string& SelectedActor() const { return m_selectedActor; }

    bool IsSceneTester() const override { return true; }
    int GetSpareActionCount() const override { return int(m_spareActions.size()); }
    const char* GetSpareAction(int i) const override;
    int GetActionCount() const override;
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
    bool IsActionLooping() const override { return false; }
    void Stop() override;
    void Pause() override;
    void Play() override;
    void StepBackward() override;
    void StepForward() override;
    void ListEvents(sTesterEventRecord* records, int capacity, int* count) override;
    void AddEventFilter(const char* group, const char* name, const char* model, const char* select,
                        const char* deselect) override;
    bool SetEventFilter(const char* name) override { return SetEventFilterFor(name, m_selectedActor.c_str()); }
    std::string GetModelName() const override;
    void ClearEventFilters() override;
    int GetCurrentFrameOffset() const override;
    int GetFrameCount() const override;
    void CallAllFilterModelFunctions() override {}
    void Update() override {}
    int ListCameraNames(std::vector<std::string>* out) const override;
    int ListSectorPresets(std::vector<std::string>* out) const override;
    int ListScenePresets(std::vector<std::string>* out) const override;
    int ListEnvironmentPresets(std::vector<std::string>* out) const override;
    cEntity* GetObject() const override;
    void ClearSceneEventKind(const char* kind) override;

private:
    CEditorSceneTester();
    ~CEditorSceneTester() override;
    cEntity* Main() const;
    cActionMove* MainAction() const;
    // The action on channel 0 of the selected actor.
    cActionMove* SelectedAction() const;
    bool MainSelected() const { return m_selectedActor == "MainScene"; }
    // Every living actor, the main object first.
    std::vector<cEntity*> Players() const;
    // The main object and the actors restart and go to the time; the scene seeks.
    void SeekAll(float time, int frame, bool toFrame);
    // An environment text "preset<sep>master<sep>number"; false with a log line when it does not split.
    bool SplitEnvironment(const char* text, std::string* preset, std::string* master, int* number) const;
    // The action-event forms on the selected actor's action.
    void* AddActionEvent(sTesterEventRecord* record);
    void* AddActionFilterEvent(const char* filterName);

    std::vector<std::string> m_spareActions;
    std::vector<std::vector<std::string>> m_actorActions;
    EntityRef m_main;
    std::vector<std::unique_ptr<EntityRef>> m_actors;
    std::string m_selectedActor;
};

// The four scene event kinds, or none.
bool IsSceneEventKind(const char* function);
