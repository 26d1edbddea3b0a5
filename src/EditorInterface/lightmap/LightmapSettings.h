// The light-map compiler's settings: one program-wide set, the modal dialog
// "Mapa Sombra" (resource 162) that edits it, the configuration variables
// that tune the passes and the record of the settings in the level's ".ini"
// (section "mapa_sombras"). Main thread only.
#pragma once

#include "platform/window/Dialog.h"

#include <cstdint>

class cIGvar;
class cFGvar;

struct cLightmapSettings {
    float scale = 1.0f;      // texels per world unit are scale × resolution
    float resolution = 1.0f;
    int32_t pageWidth = 512; // also the widest chart
    int32_t pageHeight = 512;
    float gamma = 1.0f;
    float brightness = 1.0f; // applied before gamma
    bool softShadows = false;
    bool radiosity = false;        // area lights and radiosity, with compute
    bool globalIllumination = false; // the radiosity bounces
    bool noAmbientLight = false;   // off: an ambient-only compile
    bool modulate4x = false;       // colours at a quarter, capped at 1.0
    int32_t bounces = 1;
    float radiosityCoef = 0.1f;
    bool secondLightmap = false;
    bool useWorkFiles = false;
    bool use = false;
    bool compute = false;
    bool selectionOnly = false;
    bool debugImages = false;
    bool writeIni = true;
    // -1 for none; the scene-information tools set it.
    int32_t selectedSector = -1;

    // The derived keys of the ".ini" record.
    float ModulateCoef() const { return modulate4x ? 0.25f : 1.0f; }
    float ModulateMax() const { return modulate4x ? 1.0f : 1.2f; }
};
cLightmapSettings& GetLightmapSettings();

enum {
    DLG_LIGHTMAP_SETTINGS = 162,
    IDC_LM_COMPUTE = 1033,
    IDC_LM_USE = 1034,
    IDC_LM_INFO = 1035,
    IDC_LM_BITMAP = 1036,
    IDC_LM_SELECTION = 1037,
    IDC_LM_DEBUG = 1038,
    IDC_LM_RESOLUTION = 1039,
    IDC_LM_SCALE = 1040,
    IDC_LM_INI = 1041,
    IDC_LM_RESOLUTION_LABEL = 1042,
    IDC_LM_SCALE_LABEL = 1043,
    IDC_LM_SOFT_SHADOWS = 1044,
    IDC_LM_AREA_LIGHTS = 1047,
    IDC_LM_NO_AMBIENT = 1048,
    IDC_LM_WORK_FILES = 1049,
    IDC_LM_RADIOSITY = 1050,
    IDC_LM_MOD4X = 1051,
    IDC_LM_GAMMA = 1054,
    IDC_LM_GAMMA_LABEL = 1055,
    IDC_LM_STENCIL = 1056,
};
// Dialog 162 as the window layer builds it.
const DialogTemplate& LightmapSettingsDialog();

// Shows dialog 162 modally: 1 after OK, 0 otherwise.
int OpenLightmapSettingsDialog();
bool LightmapSettingsDialogProc(HDLG dialog, int message, int control, void* user);
// The number edits and "-> .ini", "sombras suaves" only with "&Calcular".
void UpdateLightmapDialogControls(HDLG dialog);

// Records the settings in "<level path without extension>.ini" when "-> .ini"
// is on. The file is rewritten only when a key was added or changed: the old
// one becomes ".bak" and the new one is written through a temporary file.
// 0, or -1 after a reported failure.
int WriteLightmapSettingsIni(const char* levelPath);

// The passes' configuration variables.
cIGvar& LightmapLinealAttenVar();
cIGvar& RadSkipBySectorsVar();
cIGvar& RadiosityPortalsVar();
cFGvar& RadiosityMinDistVar();
cIGvar& TXFCheckFilesVar();
// Registers the five variables (the program calls it once at start-up).
void RegisterLightmapSettings();
