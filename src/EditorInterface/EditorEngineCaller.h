// CEditorEngineCaller: the table of calls the editor host makes into the
// engine. Each one is a thin call into the part that does the work; the
// remote host makes one caller when its peer connects, and the peer's
// "engine" lines reach it by operation name (docs/editor-host.md).
#pragma once

#include <string>
#include <vector>

class CEditorHelperCallbackFunction;
class CEditorAnimTester;
class CEditorSceneTester;
class CFXEditorController;
class CTrackTimingManager;
class CEditorHelper;
class IGrassBuilder;

class CEditorEngineCaller {
public:
    CEditorEngineCaller() = default;
    // Releases both testers.
    ~CEditorEngineCaller();
    CEditorEngineCaller(const CEditorEngineCaller&) = delete;
    CEditorEngineCaller& operator=(const CEditorEngineCaller&) = delete;

    CEditorHelperCallbackFunction* NewCallback(const char* name);
    CEditorHelperCallbackFunction* GetCallback(const char* name);
    bool DeleteCallback(const char* name);
    void ResetCallbackIterator() {
        m_cursor = m_resume = nullptr;
        m_started = false;
    }
    // After a reset the newest callback, then each older one, then none.
    CEditorHelperCallbackFunction* NextCallback();

    // Only an integer configuration variable is read or written.
    static bool GetIntVariable(const char* name, int* value);
    static bool SetIntVariable(const char* name, int value);

    // Calls the script function "MainWindowKeyCall" names with the text.
    void CallMainWindowKeyCall(const char* text);
    bool SelectHelper(const char* name);
    // A script function named "Library.Function", called with no arguments.
    bool RunScriptFunction(const char* name);

    // Sector presets.
    bool SetSectorLayerState(const char* preset, const char* sector, const char* layer, bool visible, bool shadow);
    void SetPresetSectorLayer(const char* preset, const char* sector, const char* layer, bool visible, bool shadow);
    void SelectSectorPreset(const char*) {}
    void DeleteSectorPreset(const char* name);
    bool SaveSectorPresets();
    bool ResetSectorPresets();
    void PruneSectorPresets();
    int QuerySectorPresetHelpers() const;
    void ListShaderTypes();
    void ListMaterials(int shaderType);
    float GetSectorLayerValue(const char* sector, const char* layer);
    void SetWorldQueryPass(bool on);
    void ApplyCurrentSectorPreset();

    // The window layer's dialogs, starting in the working folder (joined
    // with folder when one is given); path gets the dialog's text, empty
    // when cancelled.
    bool OpenFileDialog(const char* title, std::string* path, const char* folder);
    bool SaveFileDialog(const char* title, std::string* path, const char* folder);

    // Material shader presets (type index from 0, preset from 0).
    int GetShaderPresetParamCount(int type, int preset);
    std::string GetShaderPresetParamName(int type, int preset, int param);
    bool GetShaderPresetParamValue(int type, int preset, int param, void* value, int size);
    int SetShaderPresetParamValue(int type, int preset, int param, const void* value, int size);
    bool SaveShaderPreset(int type, int preset);
    bool ReloadShaderPreset(int type, int preset);
    int GetShaderPresetCount(int type);
    std::string GetShaderPresetName(int type, int preset);
    int GetShaderPresetChoiceCount(int type, int preset, int param);
    std::string GetShaderPresetChoiceText(int type, int preset, int param, int value);

    // Environment presets.
    void SetEnvironmentFloat(const char* preset, const char* property, float value);
    void SetEnvironmentInt(const char* preset, const char* property, int value);
    void SetEnvironmentBool(const char* preset, const char* property, bool value);
    void SetEnvironmentColor(const char* preset, const char* property, float r, float g, float b, float a);
    void SetEnvironmentSynch(const char* preset, const char* property, bool on);
    int GetEnvironmentPropertyCount(const char* preset);
    bool GetEnvironmentPropertyInfo(int position, std::string* name, std::string* kind);
    // The value as text ("%.9g", four of them for a colour); overridden: the preset sets it itself.
    bool GetEnvironmentValue(const char* preset, const char* property, std::string* value, bool* overridden);
    bool SaveEnvironmentPresets();
    void DeleteEnvironmentPreset(const char* name);
    // A new preset named as CreatePresetFromDefault names it, starting from
    // the preset the camera shows now ("default" when that is gone).
    bool NewEnvironmentPresetFromCamera(const char* name);
    void SetEnvironmentInterpolation(bool on);
    void SetEnvironmentDebugDisplay(bool on);
    // The present mode's preset names to the host; their count.
    int AnnounceEnvironmentPresets();
    void CopyEnvironmentPreset(const char* target, const char* source);
    void PruneEnvironmentPresets();
    void SwitchEnvironmentPreset(const char* name, float blend);

    bool LoadFXFile(const char* path);

    // The singletons.
    CFXEditorController* GetFXEditorController();
    CEditorAnimTester* GetAnimTester();
    CEditorSceneTester* GetSceneTester();
    CTrackTimingManager* GetTrackTimingManager();
    void AddUndoEntry(int index, CEditorHelper* helper, const float data[3]);
    IGrassBuilder* GetGrassBuilder();

private:
    CEditorHelperCallbackFunction* m_cursor = nullptr;
    bool m_started = false;
    // The callback after one deleted under the cursor: the next one handed out.
    CEditorHelperCallbackFunction* m_resume = nullptr;
};

// The caller the peer's engine lines use (made at the peer's connection).
CEditorEngineCaller* GetEditorEngineCaller();
