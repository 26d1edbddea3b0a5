// What the input layer lends to the layers below it: the names of bound
// controls for the language texts' "[[KB:set.action]]" tokens, and the text
// form of the binding blocks for the configuration files. The device
// creation installs both; tests may install them on their own.
#pragma once

#include <cstddef>

class cGvar;

// The display name of the control bound to set.action (slot 0) on device;
// false and an empty name when nothing is bound.
bool InputControlNameForLanguage(const char* set, const char* action, const char* device, char* name, size_t size);
// Appends the binding block of var to [*out, end); false when it does not fit.
bool WriteBindingBlock(cGvar* var, char** out, char* end);
// Reads the binding block of var from *cursor up to its end line.
void ReadBindingBlock(cGvar* var, const char* section, const char** cursor);

void InstallInputConfigHooks();
