// Choosing the backend for a program run.
#include "platform/d3d9/Direct3D.h"

#include "Main/Debug/DebugOutput.h"
#include "platform/d3d9/GLDevice.h"
#include "platform/d3d9/RecordingDevice.h"

#include <cstring>

// Tries OpenGL first unless the preference is exactly "recording", and falls back to the recording
// device when OpenGL does not start. Asking for "gl" therefore changes only the log text, and a
// null or empty preference behaves the same without a warning. The returned kind tells the caller
// which backend was settled on.
RenderBackendKind SelectRenderBackend(const char* preference, void* window) {
    bool forceRecording = preference && std::strcmp(preference, "recording") == 0;
    bool forceGl = preference && std::strcmp(preference, "gl") == 0;
    if (preference && *preference && !forceRecording && !forceGl)
        DebugPrintf("render backend \"%s\" unknown; choosing by what starts\n", preference);
    if (!forceRecording) {
        if (InstallGLBackend(window)) {
            DebugPrintf("render backend: OpenGL (%s)\n", GLContextDescription());
            return RENDER_BACKEND_GL;
        }
        DebugPrintf("render backend: OpenGL did not start%s; using the recording device\n",
                    forceGl ? " although it was asked for" : "");
    } else {
        DebugPrintf("render backend: recording device (asked for)\n");
    }
    // A recording system already described (by a test) is kept.
    if (GetDirect3DBackend().kind != RENDER_BACKEND_RECORDING)
        InstallRecordingBackend(MakeStandardRecordingSystem());
    return RENDER_BACKEND_RECORDING;
}

void ReleaseOffscreenRenderContext() {
    ReleaseGLOffscreenContext();
}

void SetRenderSwapInterval(uint32_t presentationInterval) {
    // Only D3DPRESENT_INTERVAL_ONE passes true; the default interval (0) passes false, just as the
    // immediate one does.
    GLSetSwapInterval(presentationInterval == D3DPRESENT_INTERVAL_ONE);
}
