// The ragdoll a rigid body can belong to, as the bodies see it: the action
// class of the character that owns it and whether its death-collision sound
// has played.
//
// Minimal until ragdolls are built: a plain record that its maker fills.
#pragma once

class cActClass;

class cPxRagdollContainer {
public:
    // The owner's action class; null when the owner has none.
    cActClass* ownerActClass = nullptr;
    // Set by the first impact of one of its bodies against the level.
    bool deathSoundPlayed = false;
};
