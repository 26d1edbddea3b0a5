// Debug-drawing entry points.
//
// Subsystems mark positions, label them and link them for a debug view. In
// this configuration nothing is drawn: the calls return at once, links report
// false and no debug primitive is ever handed out, so every caller must test
// for null and skip its drawing.
#pragma once

#include <cstdint>

class cDebugPrimtive;

void AddDebugLabel(float x, float y, float z, const char* text, uint32_t colour, float time);
bool AddDebugLink(const char* from, const char* to, int colour);
// Always null: there is no debug primitive service.
cDebugPrimtive* NewDebugPrimitive(const char* typeName);
