// The OpenGL 3.3 core backend (Mesa): offscreen through EGL surfaceless, or
// in the SDL2 window the window layer made with OpenGL.
//
// Direct3D's conventions are kept here so the engine never sees GL's: row 0
// of every target and texture is the top row (the vertex stage flips y), clip
// depth runs 0..1 (glClipControl, else remapped in the shader), pixel centres
// sit where Direct3D 9 puts them, clockwise triangles face front, the alpha
// test runs at the end of the pixel shader, vertex colours are ARGB words and
// DXT blocks upload compressed. Every object survives a reset, so the backend
// offers the extended path. One device at a time, on the thread that made it.
#pragma once

#include "platform/d3d9/D3D9.h"

// Starts a context (once) and installs the GL backend; false with a log line
// when no context can be made. window: an SDL_Window*, or null for offscreen.
bool InstallGLBackend(void* window);
// Leaves the offscreen context current on no thread, so a window made next
// may make its own (another API's, such as GLX) current; the offscreen one is
// made current again when it is used.
void ReleaseGLOffscreenContext();
// The window context's swap interval (nothing offscreen).
void GLSetSwapInterval(bool vsync);
// A context was started (the backend may still be replaced by another).
bool GLContextStarted();
// What the context reports: "vendor | renderer | version".
const char* GLContextDescription();
// Mesa's software rasterizers (llvmpipe, softpipe, swrast).
bool GLIsSoftwareRenderer();
// Whether DXT blocks go to the driver compressed (its S3TC) or through our
// decoder as RGBA8; the decoder is used where the driver lacks S3TC, and a
// test can ask for it. Takes effect for textures made afterwards.
bool GLUsesCompressedTextures();
void SetGLDecodeCompressedTextures(bool decode);
