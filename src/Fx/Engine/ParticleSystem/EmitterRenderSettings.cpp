// Render and world settings registered with the emitters (see EmitterRenderSettings.h).
#include "Fx/Engine/ParticleSystem/EmitterRenderSettings.h"

#include "Global/Gvar/Gvar.h"

namespace {

// These objects have internal linkage, so code elsewhere cannot name them and has to look them up
// by their string. Changing a string therefore breaks such a lookup without a compile error.
cFGvar RT_DOFAutoFocusMin("RT_DOFAutoFocusMin", 0.0f, 0, "Depth Of Field Auto Focus Min Distance");
cIGvar RT_DOFCollisionEntities("RT_DOFCollisionEntities", 1, 0, "Depth Of Field Collision Entities");
cIGvar R_CreditsRTarget("R_CreditsRTarget", 0, 0, "Init Credits render target (0/1)");
cIGvar R_CreditsSizeX("R_CreditsSizeX", 512, 0, "Size X of Credits render target (pow2)");
cIGvar R_CreditsSizeY("R_CreditsSizeY", 256, 0, "Size Y of Credits render target (pow2)");
cIGvar R_CreditsX("R_CreditsX", 0, 0, "Position X of Credits render target");
cIGvar R_CreditsY("R_CreditsY", 0, 0, "Position Y of Credits render target");
cIGvar R_CreditsClear("R_CreditsClear", 1, 0, "Credits render target clear");
cIGvar R_CreditsPhase("R_CreditsPhase", 0, 0, "Credits render target phase");
cIGvar R_CreditsAlpha("R_CreditsAlpha", 0, 0, "Credits render target alpha");
cIGvar R_SplitScreen("R_SplitScreen", 0, 0, "Split Screen");
cIGvar R_SplitScreenCamera("R_SplitScreenCamera", 0, 0, "Split Screen Camera Index");
cIGvar R_SplitScreenUpdate("R_SplitScreenUpdate", 0, 0, "Split Screen Update Target");

} // namespace

int RegisterEmitterRenderSettings() {
    // Counted by hand from the definitions above, so adding or removing one means changing this
    // number too. The function registers nothing itself: the constructors of those objects do the
    // work.
    return 13;
}
