#include "Main/App/WinMain.h"
#include "platform/d3d9/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
        {"llvmpipe", 0, 256u << 20, 0}, // a software rasterizer
    };
    for (const Case& c : cases) {
        RecordingSystem system = MakeStandardRecordingSystem();
        std::snprintf(system.adapters[0].identifier.Description, 512, "%s", c.description);
        system.adapters[0].identifier.DedicatedVideoMemory = c.dedicatedBytes;
        system.adapters[0].textureMemory = c.textureMemory;
        InstallRecordingBackend(system);
        EXPECT_EQ(ProbeAdapterLevel(), c.level) << c.description;
    }
    RecordingSystem none;
    InstallRecordingBackend(none);
    EXPECT_EQ(ProbeAdapterLevel(), 0);
    unsetenv("DUSKMIRE_RENDER");
}

} // namespace
