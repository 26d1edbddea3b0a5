// The chupacabra's stolen-powers flag, read by name: the setting is declared
// with the chupacabra, in the enemy library above this one.
#include "AI/ChupacabraPowers.h"

#include "Global/Gvar/Gvar.h"

bool ChupacabraHasKestrelPowers() {
    const auto* flag = dynamic_cast<const cBGvar*>(FindGvar("HasChupiKestrelPowers"));
    return flag && flag->GetValue();
}
