// The light-map compiler's settings: dialog 162 (its refusals, Cancel, the
// controls that follow "&Calcular", the info text) and the level's ".ini"
// record (rewritten only on a change, keeping a ".bak").
#include "EditorInterface/lightmap/LightmapSettings.h"
#include "Engine3d/Engine/SceneKit.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Engine3d/Util/EngineError.h"
#include "Engine3d/Util/LooseDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace lightmap_settings_test {

// Captured engine reports tie the refusal test together: the fixture routes reports into this list
// through Record, and the tests then read it. Each dialog test queues its clicks and texts first
// and only then opens the dialog, which runs through the queue and returns, so results are read
// from the settings, this list and the last dialog's state. The settings, the dialog queue and
// this list are all global, so the fixture resets them between tests.
std::vector<std::string> g_reports;
// A null message is stored as an empty string, since building a std::string from a null pointer is
// undefined; the report still counts as one entry.
int Record(const char* message, int) {
    g_reports.push_back(message ? message : "");
    return 0;
}

// Binary mode keeps line ends as they are on disk, so the comparisons are byte for byte. A file
// that can't be opened gives an empty string.
std::string Slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct LightmapSettingsTest : ::testing::Test {
    LooseDataFolder folder;
    LogCapture log;
    // The handler that was in place before SetUp; TearDown must put it back, or later tests would
    // go on reporting into g_reports.
    EngineReportHandler savedHandler = nullptr;
    void SetUp() override {
        GetLightmapSettings() = cLightmapSettings();
        DialogResetState();
        g_reports.clear();
        savedHandler = SetEngineReportHandler(Record);
    }
    void TearDown() override {
        SetEngineReportHandler(savedHandler);
        GetLightmapSettings() = cLightmapSettings();
        DialogResetState();
    }
};

TEST_F(LightmapSettingsTest, ScaleAndResolutionMustExceedTheBoundAndGammaIsFree) {
    struct Case {
        const char* scale;
        const char* resolution;
        const char* gamma;
        bool accepted;
    } cases[] = {
        {"0.001", "1", "1", false}, {"0.0011", "1", "1", true}, {"1", "0.001", "1", false},
        {"2", "0.5", "0", true},    {"2", "0.5", "-3.5", true}, {"x", "1", "1", false},
        {"1", "1", "1 2", false},
    };
    for (const Case& c : cases) {
        // A refused OK still leaves compute set, so without this reset the next case would open
        // with the box already ticked and its queued click would no longer start from the default.
        GetLightmapSettings() = cLightmapSettings();
        g_reports.clear();
        DialogQueueClick(IDC_LM_COMPUTE); // the number edits follow "&Calcular"
        DialogQueueText(IDC_LM_SCALE, c.scale);
        DialogQueueText(IDC_LM_RESOLUTION, c.resolution);
        DialogQueueText(IDC_LM_GAMMA, c.gamma);
        DialogQueueClick(IDOK);
        EXPECT_EQ(OpenLightmapSettingsDialog(), c.accepted ? 1 : 0) << c.scale << " " << c.resolution;
        const cLightmapSettings& s = GetLightmapSettings();
        if (c.accepted) {
            EXPECT_FLOAT_EQ(s.scale, std::stof(c.scale));
            EXPECT_FLOAT_EQ(s.gamma, std::stof(c.gamma));
            EXPECT_TRUE(g_reports.empty());
        } else {
            // A refusal must leave the numbers at their defaults: with "0.001" typed, the scale is
            // still 1.
            EXPECT_EQ(s.scale, 1.0f);
            EXPECT_EQ(s.resolution, 1.0f);
            ASSERT_FALSE(g_reports.empty());
            EXPECT_NE(g_reports[0].find("Número no válido"), std::string::npos) << g_reports[0];
            EXPECT_GE(DialogLastModalRefusals(), 1);
        }
        // stored at the first OK, refused or not
        EXPECT_TRUE(s.compute);
    }
}

// Unlike a refused OK, Cancel doesn't even store the check boxes.
TEST_F(LightmapSettingsTest, CancelChangesNothing) {
    DialogQueueClick(IDC_LM_COMPUTE);
    DialogQueueClick(IDC_LM_MOD4X);
    DialogQueueText(IDC_LM_SCALE, "3");
    DialogQueueCancel();
    EXPECT_EQ(OpenLightmapSettingsDialog(), 0);
    const cLightmapSettings& s = GetLightmapSettings();
    EXPECT_FALSE(s.compute);
    EXPECT_FALSE(s.modulate4x);
    EXPECT_EQ(s.scale, 1.0f);
}

TEST_F(LightmapSettingsTest, DialogShowsTheSettingsAndDisablesWhatNeedsCompute) {
    // Values other than the defaults, so the "rebotes = 3" and "gamma = 1.50" expected below can
    // only come from the current settings.
    GetLightmapSettings().bounces = 3;
    GetLightmapSettings().gamma = 1.5f;
    // Cancel stores nothing, so the second pass also opens with compute off and its click turns it
    // on.
    for (bool compute : {false, true}) {
        if (compute)
            DialogQueueClick(IDC_LM_COMPUTE);
        // without "&Calcular" the click on the disabled box does nothing
        DialogQueueClick(IDC_LM_SOFT_SHADOWS);
        DialogQueueCancel();
        OpenLightmapSettingsDialog();
        // The dialog's controls can still be queried after it has closed, until the next reset.
        const HDLG d = DialogLastModal();
        ASSERT_NE(d, 0);
        for (int id : {IDC_LM_RESOLUTION_LABEL, IDC_LM_RESOLUTION, IDC_LM_SCALE_LABEL, IDC_LM_SCALE,
                       IDC_LM_GAMMA_LABEL, IDC_LM_GAMMA, IDC_LM_INI, IDC_LM_SOFT_SHADOWS})
            EXPECT_EQ(DialogIsItemEnabled(d, id), compute) << id;
        // The same click is queued in both passes; it only takes effect when compute was ticked
        // before it, so the order of the queue matters.
        EXPECT_EQ(DialogIsChecked(d, IDC_LM_SOFT_SHADOWS), compute);
        EXPECT_TRUE(DialogIsItemEnabled(d, IDC_LM_USE));
        EXPECT_TRUE(DialogIsChecked(d, IDC_LM_INI)); // on by default
        char text[256];
        // Asserted rather than expected, because the buffer is uninitialized and must not be
        // compared if nothing was written to it.
        ASSERT_GT(DialogGetItemText(d, IDC_LM_INFO, text, sizeof(text)), 0);
        EXPECT_STREQ(text, " brillo = 1.00\n gamma = 1.50\n texturas = 512 x 512\n rebotes = 3\n coef. rad = 0.10\n");
        ASSERT_GT(DialogGetItemText(d, IDC_LM_SCALE, text, sizeof(text)), 0);
        EXPECT_STREQ(text, "1.000");
        ASSERT_GT(DialogGetItemText(d, IDC_LM_GAMMA, text, sizeof(text)), 0);
        EXPECT_STREQ(text, "1.50");
    }
    EXPECT_STREQ(DialogGetTitle(DialogLastModal()), "Mapa Sombra");
    EXPECT_EQ(LightmapSettingsDialog().resourceId, 162);
}

TEST_F(LightmapSettingsTest, IniRecordIsRewrittenOnlyWhenAValueChanges) {
    std::filesystem::create_directories("Levels/T/Map");
    const char* level = "Levels/T/Map/Map3D.m3d";
    // Only the level's path is passed to the writer; the record is expected beside it, under the
    // same name with the extension changed.
    const char* ini = "Levels/T/Map/Map3D.ini";
    { std::ofstream("Levels/T/Map/Map3D.ini") << "[Other]\nkept = 1\n"; }
    // With writeIni off the call still returns 0, so only the file's unchanged bytes show that
    // nothing was written.
    GetLightmapSettings().writeIni = false;
    EXPECT_EQ(WriteLightmapSettingsIni(level), 0);
    EXPECT_EQ(Slurp(ini), "[Other]\nkept = 1\n");
    GetLightmapSettings().writeIni = true;
    GetLightmapSettings().modulate4x = true;
    EXPECT_EQ(WriteLightmapSettingsIni(level), 0);
    // The backup holds the text from before the rewrite, while the new file keeps the foreign
    // section next to the added one.
    EXPECT_EQ(Slurp("Levels/T/Map/Map3D.ini.bak"), "[Other]\nkept = 1\n");
    CIniFile read;
    ASSERT_EQ(read.Load(ini, nullptr, true), 0);
    char value[64];
    EXPECT_STREQ(read.GetStringCopy("Other", "kept", value, sizeof(value), ""), "1");
    // Values are compared as text, which pins their format too: three decimals for the scale, two
    // for gamma, and SI or NO for switches.
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "modulate_coef", value, sizeof(value), ""), "0.250");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "modulate_max", value, sizeof(value), ""), "1.000");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "modulate4x", value, sizeof(value), ""), "SI");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "escala", value, sizeof(value), ""), "1.000");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "gamma", value, sizeof(value), ""), "1.00");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "text_tam_x", value, sizeof(value), ""), "512");
    EXPECT_STREQ(read.GetStringCopy("mapa_sombras", "usar_txf", value, sizeof(value), ""), "NO");
    // Read raw, since the parsed lookups can't show the spaces around the equals sign or the bare
    // line feed.
    EXPECT_NE(Slurp(ini).find("rebotes = 1\n"), std::string::npos);
    // the same values again: neither file is touched
    const std::string written = Slurp(ini);
    // With the old backup gone, finding one after the second call would prove a rewrite.
    std::filesystem::remove("Levels/T/Map/Map3D.ini.bak");
    // The time stamp catches a rewrite that produces identical bytes, which comparing the contents
    // would miss.
    const auto stamp = std::filesystem::last_write_time(ini);
    EXPECT_EQ(WriteLightmapSettingsIni(level), 0);
    EXPECT_EQ(Slurp(ini), written);
    EXPECT_EQ(std::filesystem::last_write_time(ini), stamp);
    EXPECT_FALSE(std::filesystem::exists("Levels/T/Map/Map3D.ini.bak"));
    EXPECT_FALSE(std::filesystem::exists("Levels/T/Map/Map3D.ini.tmp"));
}

} // namespace lightmap_settings_test
