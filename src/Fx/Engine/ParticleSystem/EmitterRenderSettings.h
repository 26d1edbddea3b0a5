// Render and world settings registered with the emitter code, although no
// emitter reads them: the depth-of-field and credits targets' settings, which
// nothing reads yet, and the split-screen switches that the world update and
// the model resources find by name. The portal and grass-preview settings
// that belong beside them are registered by the scene code that reads them.
#pragma once

// Makes sure the settings are linked into the program; returns how many this
// file registers.
int RegisterEmitterRenderSettings();
