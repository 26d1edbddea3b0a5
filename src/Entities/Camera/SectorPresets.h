// Map sector presets: named snapshots of the visible and shadow flags of
// every layer of every sector of the level. Each fixed camera names the
// preset that goes with it ("SectorPreset"); every frame the manager applies
// the preset of the fixed camera the follow camera looks through, unless a
// scene or a script forces one. One manager per level: created on first use,
// deleted by the world's teardown.
#pragma once

#include "Global/Script/BaseScriptType.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class cSingleTable;

class CPresetSectorLayer : public cBaseScriptType {
public:
    CPresetSectorLayer(const char* name, bool visible, bool shadow, int sector, int layer);
    const char* GetTypeName() const override { return "Layer"; }
    const char* GetDescription() const override;
    bool AccessBool(const char* member, bool* v, bool set) override;
    bool AccessString(const char* member, const char** v, bool set) override;

    char name[256];
    bool bVisible, bShadow;
    int sectorIndex, layerIndex; // -1 when the scene graph does not know it
};

class CPresetSector : public cBaseScriptType {
public:
    enum { kMaxLayers = 100 };
    explicit CPresetSector(const char* name);
    const char* GetTypeName() const override { return "PresetSector"; }
    const char* GetDescription() const override;
    bool AccessString(const char* member, const char** v, bool set) override;
    int CallFunction(const char* fn, const sArgCollection* args, lua_State* state) override;

    CPresetSectorLayer* GetLayer(const char* layer) const;
    // False (and a log line) once the sector holds its most layers.
    bool AddLayer(std::unique_ptr<CPresetSectorLayer> layer);
    void SetLayer(const char* layer, bool visible, bool shadow);
    void Apply() const;
    int GetLayerCount() const { return int(layerNames.size()); }
    CPresetSectorLayer* GetLayerByIndex(int i) const { return GetLayer(layerNames[size_t(i)].c_str()); }

    char name[256];

private:
    std::map<std::string, std::unique_ptr<CPresetSectorLayer>, std::less<>> layers;
    std::vector<std::string> layerNames; // the scene graph's layer order
};

class CSectorPreset : public cBaseScriptType {
public:
    enum { kMaxSectors = 100 };
    CSectorPreset(const char* name, bool scenePreset);
    const char* GetTypeName() const override { return "SectorPreset"; }
    const char* GetDescription() const override;
    bool AccessBool(const char* member, bool* v, bool set) override;
    bool AccessString(const char* member, const char** v, bool set) override;
    int CallFunction(const char* fn, const sArgCollection* args, lua_State* state) override;

    CPresetSector* GetSector(const char* sector) const;
    bool AddSector(std::unique_ptr<CPresetSector> sector);
    void SetLayerProperties(const char* sector, const char* layer, bool visible, bool shadow);
    void SetAllLayers(bool on);
    void CaptureFromWorld();
    void Apply() const;
    // Case-blind ascending order, equal names keeping theirs.
    void SortNames();
    int GetSectorCount() const { return int(sectorNames.size()); }
    const std::vector<std::string>& GetSectorNames() const { return sectorNames; }

    char name[256];
    bool bScenePreset;

private:
    std::map<std::string, std::unique_ptr<CPresetSector>, std::less<>> sectors;
    std::vector<std::string> sectorNames;
};

class CSectorPresetManager {
public:
    enum { kMaxPresets = 200 };
    CSectorPresetManager();
    ~CSectorPresetManager();
    CSectorPresetManager(const CSectorPresetManager&) = delete;
    CSectorPresetManager& operator=(const CSectorPresetManager&) = delete;

    void Initialize();
    // The existing preset of the name (compared case-blind), or a new one
    // from the scene graph's sectors and layers; null when the list is full.
    CSectorPreset* CreatePreset(const char* name, bool scenePreset);
    CSectorPreset* FindPreset(const char* name) const;
    CSectorPreset* GetPresetByIndex(int i) const;
    int GetPresetCount() const { return int(names.size()); }
    const std::vector<std::string>& GetPresetNames() const { return names; }
    CPresetSectorLayer* GetLayer(const char* preset, const char* sector, const char* layer) const;
    void ApplyPreset(const char* name);
    void SetForcedPreset(const char* name);
    void Update();

    // Reads presets from a tag stream positioned at its first tag; false
    // (after "Error in <file>") when it stops at a wrong tag.
    bool LoadPresets(cSingleTable& stream, const char* file);

    // The editor's operations.
    void DeletePreset(const char* name);
    void SetLayerProperties(const char* preset, const char* sector, const char* layer, bool visible, bool shadow);
    void SetWorldAndPresetLayer(const char* preset, const char* sector, const char* layer, bool visible,
                                bool shadow);
    void CaptureApplied();
    float GetDefaultLayerCoverage(const char* sector, const char* layer) const;
    void PurgeModePresets();
    // False when the scripts' "SectorPresets.Save" could not run; the layer
    // flags are then put back.
    bool Save();
    void SelectPreset(const char*) {}

    bool initialised = false;
    char appliedName[256];
    char forcedName[256];
    bool scenePresetsEffective = false;

private:
    std::map<std::string, std::unique_ptr<CSectorPreset>, std::less<>> presets;
    std::vector<std::string> names;
};

CSectorPresetManager* GetSectorPresetManager();
void DeleteSectorPresetManager();
