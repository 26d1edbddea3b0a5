// The chupacabra's stolen-powers flag (the enemy itself is not built yet).
#include "AI/ChupacabraPowers.h"

#include "Global/Gvar/Gvar.h"

namespace {

cBGvar HasChupiKestrelPowersGvar("HasChupiKestrelPowers", false, 0, "If chupacabras has stolen the player powers");

} // namespace

bool ChupacabraHasKestrelPowers() {
    return HasChupiKestrelPowersGvar.GetValue();
}
