// Settings whose use overflows, corrupts memory or poisons a clock outside a
// range are refused when set, from the settings text (the stored
// configuration and DUSKMIRE_SETTINGS) and from scripts alike: one line, the
// value kept. The engine's own counters are read-only.
#include "Global/ConfigFile.h"
#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string g_rangeLog;
void RangeSink(DebugChannel, const char* text, void*) {
    g_rangeLog += text;
}

double NumberOf(cGvar* var) {
    if (var->GetType() == GVAR_TYPE_INT)
        return static_cast<cIGvar*>(var)->GetValue();
    return static_cast<cFGvar*>(var)->GetValue();
}

TEST(SettingRanges, ValuesTheirUseCannotTakeAreRefusedAndTheOldKept) {
    BuildGvarIndex();
    SetDebugSink(RangeSink, nullptr);
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {
        {"OptAnimRotErr", "nan"},     {"OptAnimRotErr", "-1"},        {"OptAnimPosErr", "-0.5"},
        {"OptAnimPosErr", "inf"},     {"MusicMainVolume", "1e6"},     {"PlayVideoVolume", "nan"},
        {"SoundMainVolume", "-1e30"}, {"VoiceMainVolume", "2"},       {"WorldTimerSpeed", "nan"},
        {"WorldTimerSpeed", "1e30"},  {"DDS_IncDefault", "2147483647"}, {"DDS_UseTextures", "-2147483648"},
        {"TextExtendWidth", "1e30"},  {"LuaStepTimeLimit", "-1"},     {"LuaMemoryLimit", "-5"},
    };
    for (const Case& c : cases) {
        cGvar* var = FindGvar(c.name);
        ASSERT_NE(var, nullptr) << c.name;
        const double before = NumberOf(var);
        g_rangeLog.clear();
        SetGvarFromText("DUSKMIRE_SETTINGS", nullptr, c.name, c.text, false);
        EXPECT_EQ(NumberOf(var), before) << c.name << " " << c.text;
        EXPECT_EQ(g_rangeLog.rfind(std::string("WARNING : setting ") + c.name + " refused: ", 0), 0u)
            << c.name << " " << c.text << ": " << g_rangeLog;
        // A script's number, even one no float can hold, meets the same check.
        if (var->GetType() == GVAR_TYPE_FLOAT) {
            double huge = 1e300;
            EXPECT_TRUE(var->AccessFloat("Value", &huge, true));
            EXPECT_EQ(NumberOf(var), before) << c.name;
        }
    }
    // Inside the range a value is taken.
    cGvar* volume = FindGvar("MusicMainVolume");
    const double kept = NumberOf(volume);
    SetGvarFromText("DUSKMIRE_SETTINGS", nullptr, "MusicMainVolume", "0.25", false);
    EXPECT_FLOAT_EQ(float(NumberOf(volume)), 0.25f);
    SetGvarFromText("DUSKMIRE_SETTINGS", nullptr, "MusicMainVolume", std::to_string(kept).c_str(), false);

    // The counters the engine keeps refuse every write from outside.
    for (const char* name : {"FrameCounter", "R_Nodo3D_Count"}) {
        cGvar* var = FindGvar(name);
        ASSERT_NE(var, nullptr) << name;
        EXPECT_TRUE(var->IsReadOnly()) << name;
        const double before = NumberOf(var);
        EXPECT_FALSE(static_cast<cIGvar*>(var)->SetValue(2147483647)) << name;
        int value = 2147483647;
        var->AccessInt("Value", &value, true);
        EXPECT_EQ(NumberOf(var), before) << name;
    }
    SetDebugSink(nullptr, nullptr);
}

} // namespace
