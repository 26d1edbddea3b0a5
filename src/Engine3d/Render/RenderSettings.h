// The render device's configuration variables, over RenderVars and the
// defaults the video-card presets write (see RenderDevice.h).
#pragma once

// The variables link themselves in with the storage they sit on; the program
// calls this once so that the settings are in whatever it is built from.
int RegisterRenderSettings();
