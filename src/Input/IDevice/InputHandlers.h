// Input handlers: parts of the game that keep state between input frames
// (a held button's meaning, a half-typed chord) register a cancel here, so
// that whoever takes the controls over can make them let go. The free-camera
// flag tells the rest of the program that the free camera keeps the controls.
#pragma once

typedef void (*InputHandlerCancel)(void* context);

// False when the handler is already registered or the table is full.
bool RegisterInputHandler(InputHandlerCancel cancel, void* context);
void UnregisterInputHandler(InputHandlerCancel cancel, void* context);
// Sends the cancel to every registered handler.
void ResetInputHandlers();
// How often the handlers were reset (the debug page and tests).
int InputHandlerResets();

void SetInputFreeCamera(bool on);
bool IsInputFreeCamera();
