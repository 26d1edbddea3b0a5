// Debug-drawing entry points: present for every caller, drawing nothing.
#include "Main/Debug/DebugDraw.h"

void AddDebugLabel(float, float, float, const char*, uint32_t, float) {}

bool AddDebugLink(const char*, const char*, int) {
    return false;
}

cDebugPrimtive* NewDebugPrimitive(const char*) {
    return nullptr;
}
