// The environment manager: the level's environment presets and, once per
// frame, which preset is the target, which the source and at what fraction
// the target is blended over the source into the configuration variables.
// The cameras choose in normal play (each fixed camera the follow camera
// passes through may have a preset of its own name), a forced preset
// overrides them ("NONE" hands the choice back), and a camera scene applies
// its preset directly. One manager per level: created on first use, deleted
// by the world's teardown.
#pragma once

#include "Entities/Camera/EnviromentSettingsDefinitions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class cEntity;

// True while a camera scene applies its preset directly (read by the model
// visibility test with a per-model flag).
extern bool ScenePresetMode;

struct V2D {
    float x = 0.0f, y = 0.0f;
    V2D() = default;
    V2D(float ax, float ay) : x(ax), y(ay) {}
};
V2D V2DAdd(const V2D& a, const V2D& b);
V2D V2DScale(const V2D& v, float s);
// A zero vector stays zero.
V2D V2DNormalize(const V2D& v);

class CEnviromentManager {
public:
    enum { kChainSize = 200 };
    struct Range {
        float minimum, maximum, step;
    };

    CEnviromentManager();
    ~CEnviromentManager();
    CEnviromentManager(const CEnviromentManager&) = delete;
    CEnviromentManager& operator=(const CEnviromentManager&) = delete;

    // The existing preset of the name, or a new empty one (the scene flag on
    // while a scene controller exists).
    CEnviromentPreset* CreatePreset(const char* name, bool scenePreset);
    bool HasPreset(const char* name) const { return FindPreset(name) != nullptr; }
    CEnviromentPreset* FindPreset(const char* name) const;
    int GetPresetCount() const { return int(names.size()); }
    CEnviromentPreset* GetPresetByIndex(int i) const;
    const char* PresetNameOrDefault(const char* name) const;
    // The first range recorded for a property name stays.
    void AddMinMaxStep(const char* property, float minimum, float maximum, float step);
    const Range* GetRange(const char* property) const;

    void Initialize();
    void SetPreset(const char* name, float blendTime);
    void BeginScene();
    void EndScene();
    void SetScenePresetsEffective(bool on);
    bool SetMasterPreset(const char* preset, const char* master);
    void Update();

    // The editor's operations (EnviromentEditing.cpp). Unknown presets or
    // properties change nothing. A change to "default" also reaches every
    // preset where that property is synchronised.
    void ModifyPropertyColor(const char* preset, const char* property, float x, float y, float z, float w);
    void ModifyPropertyFloat(const char* preset, const char* property, float value);
    void ModifyPropertyInt(const char* preset, const char* property, int value);
    void ModifyPropertyBool(const char* preset, const char* property, bool value);
    void SetPropertySynch(const char* preset, const char* property, bool on);
    int GetPropertyCount(const char* preset) const;
    bool GetDefaultPropertyInfo(int position, const char** name, const char** kind) const;
    // The value, whether it is not synchronised, and its editing range (null when none).
    bool GetPropertyValue(const char* preset, const char* property, EnvPropertyValue* value, bool* notSynch,
                          const Range** range) const;
    bool GetDefaultPropertyValue(const char* property, EnvPropertyValue* value, bool* notSynch,
                                 const Range** range) const {
        return GetPropertyValue("default", property, value, notSynch, range);
    }
    // "default" is never a copy target.
    void CopyPreset(const char* target, const char* source);
    void DeletePreset(const char* name);
    // Destroys the presets of the present mode (scene presets while a scene
    // runs, the others otherwise) except "default".
    void PurgeModePresets();
    // The names of the present mode's presets; no editor host hears them yet.
    std::vector<std::string> AnnouncePresets() const;
    // Asks the scripts' "EnviromentSettings.Save" to write the presets.
    bool Save();
    // A copy of "default" named after the follow camera's fixed camera when
    // there is one ("ModifyThisNameInLua" for an empty name); the existing
    // preset of that name stays. Null without a camera of the current view.
    CEnviromentPreset* CreatePresetFromDefault(const char* name);
    // The blend state as debug text at (100, 100) and below, while
    // debugDisplay is on.
    void DrawDebugInfo();

    // The steps of Update, open for the scene controller and the tests.
    void UpdateCameraDriven();
    void OnCameraEntered(const char* camera);
    void UpdateBlendFraction();
    void ApplyPreset(const char* name);
    void UpdateReturnBlend();
    float GetFollowCameraTransition() const;

    bool initialised = false;
    char currentName[256];
    char sourceName[256];
    char forcedName[256];
    std::vector<std::string> chain;
    float fraction = 1.0f;
    bool sameSwitch = true;
    bool interpolationEnabled = true;
    bool debugDisplay = false;
    bool cameraDriven = true;
    bool scenePresetsEffective = false;
    bool timeBlend = false;
    bool returnBlend = false;
    char returnName[256];
    float returnShown = 0.0f;
    float blendStart = 0.0f;
    bool forcedBlend = false;
    float forcedRate = 0.0f;
    bool restoreNone = false;

private:
    // The camera entity of the world's active view, or null.
    static cEntity* ActiveCamera();
    // The follow camera's current fixed camera, or null.
    static cEntity* CurrentFixedCamera();
    static int SoftSwitchOf(const char* camera);
    static bool IsPointCamera(const char* camera);

    std::map<std::string, std::unique_ptr<CEnviromentPreset>, std::less<>> presets;
    std::vector<std::string> names;
    std::map<std::string, Range, std::less<>> ranges;
    mutable CEnviromentPreset* recent[2] = {nullptr, nullptr};
};

// The level's manager, created on first use.
CEnviromentManager* GetEnvironmentPresetManager();
// The level's manager, or null when none was made.
CEnviromentManager* PeekEnvironmentPresetManager();
// The frame's debug text of the level's manager, when there is one.
void DrawEnvironmentDebugInfo();
// Deletes the level's manager (the next use makes a fresh one).
void DeleteEnvironmentPresetManager();
