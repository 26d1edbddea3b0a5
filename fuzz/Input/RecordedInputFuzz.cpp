// Fuzz target: a recorded-input file played back by the "File" device. The
// input is the file; the device reads it and plays it to its end in frames of
// varying length, so damaged durations, truncated records and long runs of
// records all pass through the reader and the playback loop.
#include "Input/IDevice/IDevice.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/InputGvars.h"
#include "Input/IDevice/InputHost.h"
#include "Input/IDevice/PcFileInput.h"
#include "Main/Debug/DebugOutput.h"
#include "platform/input/PlatformInput.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

float g_world = 0.0f;
float WorldTime() {
    return g_world;
}
void Quiet(DebugChannel, const char*, void*) {}

// One private home for the whole run: the recording lives in its data folder.
const std::string& RecordingPath() {
    static std::string path;
    if (path.empty()) {
        // In memory where there is such a folder: the file is written and
        // read back for every input.
        static char pattern[] = "/dev/shm/fuzz-input-XXXXXX";
        static char fallback[] = "/tmp/fuzz-input-XXXXXX";
        const char* root = ::mkdtemp(pattern);
        if (!root)
            root = ::mkdtemp(fallback);
        if (!root)
            return path;
        std::atexit([] {
            const char* made = pattern[sizeof pattern - 2] != 'X' ? pattern : fallback;
            ::nftw(made, [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                   FTW_DEPTH | FTW_PHYS);
        });
        ::setenv("HOME", root, 1);
        ::setenv("XDG_DATA_HOME", (std::string(root) + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (std::string(root) + "/config").c_str(), 1);
        SetDebugSink(Quiet, nullptr);
        PlatformInputSelectBackend(PlatformInputBackend::Headless);
        ResetInputGvars();
        InputReset();
        CreateInputDevices();
        InputHost host;
        host.worldTime = WorldTime;
        SetInputHost(host);
        SetCurrentActionSet(ACTIONSET_WALK);
        CreateRecordedInputDevice();
        path = GetRecordedInputPath();
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = RecordingPath();
    if (path.empty())
        return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    cPcFileInput* device = GetRecordedInputDevice();
    InputGvars().InputFileStatus = 1;
    // Frames of 1/60 s and of ten minutes (the longest record) by turns,
    // until playback ends or for 64 frames; what is left is then dropped.
    for (int frame = 0; frame < 64 && InputGvars().InputFileStatus == 1; ++frame) {
        const float step = frame % 2 ? 600.0f : 1.0f / 60.0f;
        g_world += step;
        AdvanceRecordedInput(step);
        InputUpdate(step);
    }
    // Whatever is left is dropped when playback is switched off.
    InputGvars().InputFileStatus = 0;
    InputUpdate(0.0f);
    (void)device;
    return 0;
}
