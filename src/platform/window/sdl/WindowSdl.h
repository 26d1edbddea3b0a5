// The SDL2 window backend: a real window when a display is present.
#pragma once

// Makes the backend available to WindowSystemInit (the program calls it
// before the window system starts).
void RegisterSdlWindowBackend();
