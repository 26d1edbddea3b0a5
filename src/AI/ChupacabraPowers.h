// Whether the chupacabra holds the player character's powers: level scripts
// set the configuration variable "HasChupiKestrelPowers" (declared with the
// chupacabra); the gong meter reads it every frame. False when no program
// part declares it.
#pragma once

bool ChupacabraHasKestrelPowers();
