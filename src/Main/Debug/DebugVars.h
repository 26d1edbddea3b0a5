// Configuration variables of the debug output area.
//
// The debug level is read by many subsystems to decide how much to check and
// report; the memory manager raises it to at least 1 when an allocation fails.
// The two arrow sizes are the defaults the debug-drawing calls use for links.
// Any thread may raise the level.
#pragma once

int GetDebugLevel();
void SetDebugLevel(int level);
// Raises the level to at least the given value; a higher level is kept.
void RaiseDebugLevel(int atLeast);

float GetDebugLineArrowL();
void SetDebugLineArrowL(float value);
float GetDebugLineArrowH();
void SetDebugLineArrowH(float value);
