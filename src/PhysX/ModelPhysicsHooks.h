// What the model handle of the scene layer reaches in this layer: its entry
// in the running level's map collision, the collide kinds of node names and
// the cloth objects it puts in place of device meshes.
#pragma once

void InstallModelPhysicsHooks();
