// Whether the chupacabra holds the player character's powers: level scripts
// set the configuration variable "HasChupiKestrelPowers"; the gong meter
// reads it every frame.
//
// Minimal until the chupacabra enemy is built: nothing but scripts sets it.
#pragma once

bool ChupacabraHasKestrelPowers();
