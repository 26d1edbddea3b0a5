/*
 * Checks how a graphics adapter's description and memory sizes turn into a hardware level and into
 * rendering settings. Each case fills in a recording system, installs it as the backend and only
 * then runs the probe, which reads its answers from there. DUSKMIRE_RENDER has to select the
 * recording backend first. The environment and the settings belong to the whole process, so the
 * tests put them back at the end.
 */
#include "Global/Gvar/Gvar.h"
#include "Main/App/AppServices.h"
#include "Main/App/WinMain.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(AdapterProbe, LevelsFromTheRenderBackendsAnswers) {
    setenv("DUSKMIRE_RENDER", "recording", 1);
    struct Case {
        const char* description;
        uint64_t dedicatedBytes;
        uint32_t textureMemory;
        int level;
    } cases[] = {
        {"Big Card", 3600000000ull, 4096u << 20, 5}, // dedicated memory known: the first rules
        {"Mid Card", 1000000000ull, 1024u << 20, 0}, // T = D here: 1000 is not above 1500
        {"Intel HD", 600000000ull, 1024u << 20, 1},
        {"Other", 0, 2048u << 20, 2}, // no dedicated memory: the texture-memory rules
        {"Intel UHD", 0, 2048u << 20, 1},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 256u << 20, 0}, // a software rasterizer
    };
    for (const Case& c : cases) {
        RecordingSystem system = MakeStandardRecordingSystem();
        std::snprintf(system.adapters[0].identifier.Description, 512, "%s", c.description);
        system.adapters[0].identifier.DedicatedVideoMemory = c.dedicatedBytes;
        system.adapters[0].textureMemory = c.textureMemory;
        InstallRecordingBackend(system);
        // Starting from true makes the hardware rows meaningful: a probe that never wrote the flag
        // would fail them.
        bool software = true;
        EXPECT_EQ(ProbeAdapterLevel(&software), c.level) << c.description;
        EXPECT_EQ(software, std::strncmp(c.description, "llvmpipe", 8) == 0) << c.description;
    }
    // With no adapter filled in by the test, the level must fall to 0, and the probe must also
    // work without the software flag argument.
    RecordingSystem none;
    InstallRecordingBackend(none);
    EXPECT_EQ(ProbeAdapterLevel(), 0);
    unsetenv("DUSKMIRE_RENDER");
}

// The type is checked before the downcast. A missing or non-integer variable gives -1, which
// matches neither the 0 nor the 1 expected below.
int IntSetting(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_INT ? static_cast<cIGvar*>(g)->GetValue() : -1;
}

// A software rasterizer draws a cheaper frame than its card's row alone
// gives (no G-buffer, HDR, waves or reflection), unless
// DUSKMIRE_SOFTWARE_PRESET is 0; a hardware card keeps its row's frame.
TEST(AdapterProbe, SoftwareRasterizerGetsItsOwnPreset) {
    setenv("DUSKMIRE_RENDER", "recording", 1);
    const char* const kNames[] = {"RT_GBuffer", "RT_HDR", "RT_Waves", "RT_Reflection"};
    int kept[4];
    for (int i = 0; i < 4; ++i)
        kept[i] = IntSetting(kNames[i]);
    struct Case {
        const char* description;
        uint32_t textureMemory;
        const char* setting; // DUSKMIRE_SOFTWARE_PRESET, null: unset
        bool applied;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 256u << 20, nullptr, true},
        {"softpipe", 256u << 20, "1", true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 256u << 20, "0", false},
        {"Other", 2048u << 20, nullptr, false},
    };
    for (const Case& c : cases) {
        // Every setting starts at 1, so a 0 after the probe can only come from the probe itself.
        for (const char* n : kNames)
            ASSERT_TRUE(GetAppServices().setGvarFromText(n, "1")) << n;
        // The variable outlives a loop pass, so a null row must remove it or it would inherit the
        // value of the row before.
        if (c.setting)
            setenv("DUSKMIRE_SOFTWARE_PRESET", c.setting, 1);
        else
            unsetenv("DUSKMIRE_SOFTWARE_PRESET");
        RecordingSystem system = MakeStandardRecordingSystem();
        std::snprintf(system.adapters[0].identifier.Description, 512, "%s", c.description);
        system.adapters[0].identifier.DedicatedVideoMemory = 0;
        system.adapters[0].textureMemory = c.textureMemory;
        InstallRecordingBackend(system);
        ProbeHardware();
        EXPECT_EQ(SoftwareRasterizerPresetApplied(), c.applied) << c.description;
        // For "softpipe" with "1" all four settings drop to 0; for llvmpipe with "0" they stay at
        // 1.
        for (const char* n : kNames)
            EXPECT_EQ(IntSetting(n), c.applied ? 0 : 1) << c.description << " " << n;
    }
    unsetenv("DUSKMIRE_SOFTWARE_PRESET");
    for (int i = 0; i < 4; ++i)
        GetAppServices().setGvarFromText(kNames[i], std::to_string(kept[i]).c_str());
    unsetenv("DUSKMIRE_RENDER");
}

} // namespace
