// A model's halo: the flag that switches its outline drawing on or off.
//
// Minimal until the outline is drawn: the flag is kept per model handle
// (by its address, never read through) and nothing is drawn.
#pragma once

class CModeloHandle;

void SetModelHalo(const CModeloHandle* model, bool on);
bool GetModelHalo(const CModeloHandle* model);
