// The effect system's model effects reach entities' models through the world.
#pragma once

// Installs the entity-model lookup and the value modifiers' curves into the
// effect layer's hooks.
void InstallEffectWorldHooks();
