// The editor as the application shell sees it: the time stamp stored at
// start-up, the undo history (EditorClipBoard.h) and the editor's frame step.
#pragma once

#include "EditorInterface/EditorClipBoard.h"

#include <cstdint>

// Keeps a stamp of the monotonic clock. It seeds nothing: the save cipher's
// random bytes come from the operating system.
void StoreTimeStamp();
uint64_t GetStoredTimeStamp();

// The editor's step of a frame, run after the 3D scene while "ToolMode" is 1.
void EditorFrame();
// The editor's part of the game frame's 3D debug shapes, inside the scene
// (the grass painter's brush and preview; with an editor host, the host
// exchange and the editor view; the camera readout), while "ToolMode" is 1.
void EditorSceneStep();
