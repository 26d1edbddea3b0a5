// The scripted camera scene: an entity whose model carries camera nodes plays
// an action on its first channel; the controller follows that action frame
// by frame, places its own camera ("SceneCamera") at the current camera node
// and applies the events scripts attached to frames (camera node, sector
// preset, environment preset blend, world time speed). While it exists it
// owns view 0; destroying it hands the view, the speed and the presets back.
#pragma once

#include "Entities/Entity.h"
#include "LuaInterface/Functions/PyFunction.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class cActCtrl;
class cSceneImageItem;
class cScriptArgs;
class cWithLifeEntity;

class CFrameEventArgs : public cBaseScriptType {
public:
    CFrameEventArgs(const char* camera, const char* sectorPreset, const char* enviromentPreset,
                    const char* masterEnviroment, float speed, int interpolation);
    const char* GetTypeName() const override { return "CFrameEventArgs"; }
    bool AccessInt(const char* name, int* value, bool set) override;
    bool AccessFloat(const char* name, double* value, bool set) override;
    bool AccessString(const char* name, const char** value, bool set) override;

    char camera[256];
    char sectorPreset[256];
    char enviromentPreset[256];
    char masterEnviroment[256];
    float speed = 0.0f;
    int interpolation = 0;

    // Whether any of camera, sector preset, environment preset or speed is set.
    bool HasContent() const;
};

class CSceneController : public cBaseScriptType {
public:
    typedef std::vector<std::unique_ptr<CFrameEventArgs>> EventArray;

    // Null (after a log line) when the entity is missing or has no action
    // controller, model or channel-0 action.
    static CSceneController* Create(const char* entityName);
    ~CSceneController() override;
    CSceneController(const CSceneController&) = delete;
    CSceneController& operator=(const CSceneController&) = delete;

    const char* GetTypeName() const override { return "CSceneController"; }
    bool AccessBool(const char* name, bool* value, bool set) override;
    bool AccessInt(const char* name, int* value, bool set) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;

    void SetSceneAction(const char* name);
    void Frame();
    // The frame driver's name for Frame.
    void Update() { Frame(); }
    void SetFrameEvents(int frame);
    CFrameEventArgs* GetEvent(int frame) const;
    CFrameEventArgs* SetFrameEvent(int frame, const char* camera, const char* sectorPreset, const char* enviromentPreset,
                                   const char* master, float speed, int interpolation);
    void MergeEvent(CFrameEventArgs* event, int frame, bool isNew);
    bool RemoveEvent(CFrameEventArgs* event);
    void ClearCurrentEventPart(const char* part);
    // Applies the events of frames 0 to the frame in order and takes the
    // frame as the current one (the scene tester's seek).
    void SeekFrame(int frame) { SetFrameEvents(frame); }
    // Sets the record of the current frame (a new one's master is "default",
    // an existing one keeps its master); null outside the scene.
    CFrameEventArgs* SetCurrentFrameRecord(const char* camera, const char* sectorPreset, const char* enviromentPreset,
                                           int interpolation, float speed);
    // The scene model's node names that contain "Camera", in node order.
    int ListCameraNames(std::vector<std::string>* out) const;
    std::vector<int> GetEventFrames() const;
    std::string GetEventParameterSimbols(int frame) const;
    const char* GetActualCamera() const;
    void Pause();
    void ContinuePlaying();
    int GetCurrentFrame() const;
    cEntity* GetSceneEntity() const { return m_scene.Get(); }
    int GetEventArraySize() const { return m_arraySize; }
    // The full-screen picture item (null when the program installed no maker).
    cSceneImageItem* GetImageItem() const { return m_image; }

    bool canSelectOtherHelpers = false;
    char forcedCamera[256];
    char currentCamera[256];
    int FrameCount = 0;
    int FirstFrame = 0;
    int LastExecutedFrame = -1;
    char activeAction[128];
    char savedCamera[128];
    float speedBlendLength = 1.0f;
    float savedSpeed = 1.0f;
    int nextEventFrame = -1;
    float envFraction = 1.0f;
    int envBlendFrames = 0;
    int envEventFrame = -1;
    bool paused = true;
    bool fixToScene = true;
    float sceneFov = -1.0f;
    V3D posOffset;
    V3D rotOffset;
    int cameraChanges = 0;

private:
    CSceneController() = default;
    cWithLifeEntity* Scene() const;
    cActCtrl* Actions() const;
    void ApplyFrame(int frame, bool withEvents);
    void ApplyEvents(int frame, bool withCamera);
    void PlaceCamera(int frame, bool withEvents);
    void UpdateNextEventFrame();
    int ImageCommand(const char* fn, cScriptArgs& in);

    EntityRef m_scene;
    EntityRef m_camera;
    std::map<std::string, EventArray> m_events;
    EventArray* m_current = nullptr;
    int m_arraySize = 0;
    cPy_Function m_onCameraChange;
    bool m_deadLogged = false;
    cSceneImageItem* m_image = nullptr;
};

// The one active controller (null when none); the script functions create
// and delete it and the frame driver runs its frame update.
CSceneController* GetActiveSceneController();
CSceneController* CreateSceneController(const char* entityName);
void DeleteSceneController();
