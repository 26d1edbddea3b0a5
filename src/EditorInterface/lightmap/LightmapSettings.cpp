// The light-map compiler's settings, dialog 162 and the ".ini" record.
#include "EditorInterface/lightmap/LightmapSettings.h"

#include "Engine3d/Engine/NodeTypeNames.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/Cadenas/FileNameTemplate.h"
#include "Engine3d/Util/Cadenas/PathText.h"
#include "Engine3d/Util/EngineError.h"
#include "FileSys/FilePak/StdFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char* const kIniSection = "mapa_sombras";
// Scale and resolution at or below this make no texels.
const float kMinTexelFactor = 0.001f;

// The four numbers are left, top, right and bottom, not a position with a size: the bitmap runs
// from 137 to 244 inside a dialog 251 wide, and as a width 244 would not fit.
const DialogControlTemplate kControls[] = {
    {IDC_LM_USE, DLGC_CHECKBOX, "&Usar", {15, 7, 65, 16}},
    {IDC_LM_COMPUTE, DLGC_CHECKBOX, "&Calcular", {15, 18, 65, 27}},
    {IDC_LM_SELECTION, DLGC_CHECKBOX, "Sólo &selec.", {68, 7, 118, 16}},
    {IDC_LM_DEBUG, DLGC_CHECKBOX, "&Info debug", {68, 18, 118, 27}},
    {-1, DLGC_LABEL, "", {9, 28, 127, 82}}, // group box
    {IDC_LM_RESOLUTION_LABEL, DLGC_LABEL, "&resolución:", {14, 38, 51, 47}},
    {IDC_LM_RESOLUTION, DLGC_EDIT, "", {52, 37, 88, 49}},
    {IDC_LM_SCALE_LABEL, DLGC_LABEL, "&escala:", {14, 53, 51, 62}},
    {IDC_LM_SCALE, DLGC_EDIT, "", {52, 52, 88, 64}},
    {IDC_LM_GAMMA_LABEL, DLGC_LABEL, "ga&mma:", {96, 40, 120, 49}},
    {IDC_LM_GAMMA, DLGC_EDIT, "", {95, 52, 121, 64}},
    {IDC_LM_SOFT_SHADOWS, DLGC_CHECKBOX, "sombras sua&ves", {15, 69, 82, 78}},
    {IDC_LM_INI, DLGC_CHECKBOX, "-> .ini", {91, 69, 123, 78}},
    {IDOK, DLGC_DEFAULT_BUTTON, "OK", {10, 141, 60, 155}},
    {IDCANCEL, DLGC_BUTTON, "Cancel", {72, 141, 122, 155}},
    {IDC_LM_INFO, DLGC_LABEL, "", {17, 90, 115, 133}},
    {IDC_LM_BITMAP, DLGC_LABEL, "#148", {137, 7, 244, 106}}, // bitmap resource 148
    {IDC_LM_AREA_LIGHTS, DLGC_CHECKBOX, "luces área", {140, 114, 190, 123}},
    {IDC_LM_NO_AMBIENT, DLGC_CHECKBOX, "no luz amb.", {140, 125, 193, 134}},
    {IDC_LM_STENCIL, DLGC_CHECKBOX, "stencil", {140, 140, 190, 149}},
    {IDC_LM_RADIOSITY, DLGC_CHECKBOX, "radiosidad", {198, 114, 243, 123}},
    {IDC_LM_MOD4X, DLGC_CHECKBOX, "mod4x", {198, 140, 234, 149}},
    {IDC_LM_WORK_FILES, DLGC_CHECKBOX, "usar .txf", {198, 125, 243, 134}},
};
// The count comes from the table itself, so a control added there needs no second change here.
const DialogTemplate kDialog = {DLG_LIGHTMAP_SETTINGS, "Mapa Sombra", 251, 162, kControls,
                                int(sizeof(kControls) / sizeof(kControls[0]))};

// Each check box and the setting it shows.
struct sCheckRow {
    int id;
    // A pointer to a bool member, so that one loop over the rows can load the boxes and another
    // can store them without a line for each setting.
    bool cLightmapSettings::*field;
};
// The identifiers and the fields do not pair up by name: IDC_LM_AREA_LIGHTS drives radiosity,
// IDC_LM_RADIOSITY drives globalIllumination and IDC_LM_STENCIL drives secondLightmap. A check box
// left out of this table would be shown but neither loaded nor stored.
const sCheckRow kChecks[] = {
    {IDC_LM_USE, &cLightmapSettings::use},
    {IDC_LM_COMPUTE, &cLightmapSettings::compute},
    {IDC_LM_SELECTION, &cLightmapSettings::selectionOnly},
    {IDC_LM_DEBUG, &cLightmapSettings::debugImages},
    {IDC_LM_SOFT_SHADOWS, &cLightmapSettings::softShadows},
    {IDC_LM_INI, &cLightmapSettings::writeIni},
    {IDC_LM_AREA_LIGHTS, &cLightmapSettings::radiosity},
    {IDC_LM_NO_AMBIENT, &cLightmapSettings::noAmbientLight},
    {IDC_LM_STENCIL, &cLightmapSettings::secondLightmap},
    {IDC_LM_RADIOSITY, &cLightmapSettings::globalIllumination},
    {IDC_LM_MOD4X, &cLightmapSettings::modulate4x},
    {IDC_LM_WORK_FILES, &cLightmapSettings::useWorkFiles},
};

} // namespace

// The set is built with the header's defaults on the first call. Callers get a reference to that
// one object, so what the dialog stores is what the passes and the ".ini" record read afterwards.
cLightmapSettings& GetLightmapSettings() {
    static cLightmapSettings settings;
    return settings;
}

const DialogTemplate& LightmapSettingsDialog() {
    return kDialog;
}

// Reads the check box and not the compute setting, because the setting does not follow the box
// until OK is pressed.
void UpdateLightmapDialogControls(HDLG d) {
    const bool on = DialogIsChecked(d, IDC_LM_COMPUTE);
    for (int id : {IDC_LM_RESOLUTION_LABEL, IDC_LM_RESOLUTION, IDC_LM_SCALE_LABEL, IDC_LM_SCALE, IDC_LM_GAMMA_LABEL,
                   IDC_LM_GAMMA, IDC_LM_INI, IDC_LM_SOFT_SHADOWS})
        DialogEnableItem(d, id, on);
}

// True means the message was dealt with here, false leaves it to the window layer. The user
// pointer is the settings object given to DialogRunModal; without it no message is handled.
bool LightmapSettingsDialogProc(HDLG d, int message, int control, void* user) {
    cLightmapSettings* s = static_cast<cLightmapSettings*>(user);
    if (!s)
        return false;
    switch (message) {
    case DLG_INIT: {
        char info[256];
        // A snapshot taken on opening. Brightness, page size, bounces and the radiosity
        // coefficient have no control in this dialog, so they can only be read here; the gamma
        // line does not follow the edit.
        std::snprintf(info, sizeof(info),
                      " brillo = %.2f\n gamma = %.2f\n texturas = %d x %d\n rebotes = %d\n coef. rad = %.2f\n",
                      double(s->brightness), double(s->gamma), s->pageWidth, s->pageHeight, s->bounces,
                      double(s->radiosityCoef));
        DialogSetItemText(d, IDC_LM_INFO, info);
        for (const sCheckRow& row : kChecks)
            DialogCheck(d, row.id, s->*row.field);
        SetDlgItemFloat(d, IDC_LM_SCALE, s->scale, 3);
        SetDlgItemFloat(d, IDC_LM_RESOLUTION, s->resolution, 3);
        SetDlgItemFloat(d, IDC_LM_GAMMA, s->gamma, 2);
        // Must come after the loop that sets the check boxes, since it takes the state of
        // "&Calcular" from the dialog.
        UpdateLightmapDialogControls(d);
        return true;
    }
    case DLG_COMMAND:
        if (control == IDOK) {
            for (const sCheckRow& row : kChecks)
                s->*row.field = DialogIsChecked(d, row.id);
            // The numbers are read into locals and stored only when all three are good. With scale
            // 2 and resolution 0 the test fails at the resolution, and the old scale stays too.
            // Gamma only has to be readable; it has no lower limit here.
            float scale = 0, resolution = 0, gamma = 0;
            if (GetDlgItemFloat(d, IDC_LM_SCALE, &scale) && GetDlgItemFloat(d, IDC_LM_RESOLUTION, &resolution) &&
                GetDlgItemFloat(d, IDC_LM_GAMMA, &gamma) && scale > kMinTexelFactor &&
                resolution > kMinTexelFactor) {
                s->scale = scale;
                s->resolution = resolution;
                s->gamma = gamma;
                DialogEnd(d, 1);
            } else {
                // DialogEnd is not called on this path, so the dialog stays open for the number to
                // be corrected.
                ReportEngineErrorText(0, "Número no válido");
            }
            return true;
        }
        if (control == IDCANCEL) {
            DialogEnd(d, 0);
            return true;
        }
        // Any other control may have been the "&Calcular" box, so the enabled state is worked out
        // again for each command.
        UpdateLightmapDialogControls(d);
        return true;
    case DLG_CLOSE:
        DialogEnd(d, 0);
        return true;
    default:
        return false;
    }
}

// The program-wide settings are edited in place through the pointer. Every result but 1, the value
// that OK ends with, becomes 0.
int OpenLightmapSettingsDialog() {
    // Only OK stores anything; a refused OK has stored the check boxes already.
    return DialogRunModal(kDialog, LightmapSettingsDialogProc, &GetLightmapSettings()) == 1 ? 1 : 0;
}

int WriteLightmapSettingsIni(const char* levelPath) {
    const cLightmapSettings& s = GetLightmapSettings();
    if (!s.writeIni || !levelPath || !*levelPath)
        return 0;
    char path[PATH_TEXT_SIZE];
    ExpandFileNameTemplate(path, levelPath, "&U&D&N.ini");
    CIniFile ini;
    // An existing file is read first so that SetString can compare each key with its old value.
    // One that does not read only gives a warning, and the record is still written.
    if (DataFileExists(path) && ini.Load(path, nullptr, true) != 0)
        DebugPrintf("WARNING : light maps: '%s' does not read, written anew\n", path);
    char text[64];
    int changed = 0;
    // Values are compared as the text that would be written, so a difference beyond the decimals
    // is no change: a coefficient of 0.1 and one of 0.1004 both give "0.100" and cause no rewrite.
    auto setFloat = [&](const char* key, float value, int decimals) {
        std::snprintf(text, sizeof(text), "%.*f", decimals, double(value));
        changed += ini.SetString(kIniSection, key, text) > 0;
    };
    auto setInt = [&](const char* key, int value) {
        std::snprintf(text, sizeof(text), "%d", value);
        changed += ini.SetString(kIniSection, key, text) > 0;
    };
    auto setBool = [&](const char* key, bool value) { changed += ini.SetString(kIniSection, key, value ? "SI" : "NO") > 0; };
    setFloat("escala", s.scale, 3);
    setFloat("resolucion", s.resolution, 3);
    setFloat("gamma", s.gamma, 2);
    setFloat("brillo", s.brightness, 2);
    setBool("sombras_suaves", s.softShadows);
    setInt("text_tam_x", s.pageWidth);
    setInt("text_tam_y", s.pageHeight);
    setBool("radiosidad", s.radiosity);
    setBool("ilum_global", s.globalIllumination);
    setBool("no_luz_amb", s.noAmbientLight);
    setBool("modulate4x", s.modulate4x);
    // Both values follow from modulate4x: 0.250 and 1.000 when it is on, 1.000 and 1.200 when it
    // is off.
    setFloat("modulate_coef", s.ModulateCoef(), 3);
    setFloat("modulate_max", s.ModulateMax(), 3);
    setInt("rebotes", s.bounces);
    setFloat("coef_rad", s.radiosityCoef, 3);
    setBool("calc_lmap2", s.secondLightmap);
    setBool("usar_txf", s.useWorkFiles);
    // Leaving here keeps the file untouched, and with it the ".bak" of the last real change.
    if (changed == 0)
        return 0;
    // The old file becomes ".bak"; the new one goes through a temporary file and a rename.
    errno = 0;
    // With errno cleared beforehand, a nonzero value after a failed Save dates from this call and
    // not from earlier work. If Save fails without setting it, 5, the general input/output error,
    // is reported instead.
    if (ini.Save(path, nullptr, true, true) != 0) {
        ReportEngineError(errno ? errno : 5, 0, "\n'%s'", path);
        return -1;
    }
    return 0;
}

// Like the four accessors below, this builds its variable on the first call and returns the same
// one afterwards, so no code can reach it before it is constructed.
cIGvar& LightmapLinealAttenVar() {
    static cIGvar v("LightmapLinealAtten", 1, 0, "Use lineal attenuation for lightmap lights (0/1)");
    return v;
}

cIGvar& RadSkipBySectorsVar() {
    static cIGvar v("RadSkipBySectors", 0, 0, "Use sectors for radiosity (0/1)");
    return v;
}

cIGvar& RadiosityPortalsVar() {
    static cIGvar v("RadiosityPortals", 0, 0, "Use portals for radiosity (0/1)");
    return v;
}

cFGvar& RadiosityMinDistVar() {
    static cFGvar v("RadiosityMinDist", 0.4f, 0, "Min. distance between patches coef");
    return v;
}

cIGvar& TXFCheckFilesVar() {
    static cIGvar v("TXF_CheckFiles", 0, GV_COMMAND, "check .TXF files (0/1)");
    return v;
}

// The calls are made for their side effect: each one constructs its variable. One missing from
// this list would not exist until a pass first asked for it.
void RegisterLightmapSettings() {
    LightmapLinealAttenVar();
    RadSkipBySectorsVar();
    RadiosityPortalsVar();
    RadiosityMinDistVar();
    TXFCheckFilesVar();
}
