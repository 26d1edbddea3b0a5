/*
 * Binds the fields of one shared settings struct to console variables and measures the collision
 * flags of a character type on a live entity. The variables are given the addresses of fields in
 * g_vars, so console edits and code that writes through GetNavGraphVars work on the same storage.
 * The measurement needs a world: it spawns a walker, runs the AI script on it, reads its flags and
 * deletes it.
 */
#include "AI/Generic/NodesWorldConfig.h"

#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "World/World.h"
#include "character/WalkChar/WalkCharEntity.h"

namespace {

sNavGraphVars g_vars;

// The one name gives both the console name and the field, so a new setting needs a field in
// sNavGraphVars spelled exactly like it.
#define NAV_IVAR(name, text) cIGvar name##Gvar(#name, &g_vars.name, GV_COMMAND, text)
#define NAV_FVAR(name, text) cFGvar name##Gvar(#name, &g_vars.name, GV_COMMAND, text)

NAV_IVAR(ShowAStarAI, "Show info AStar.\n");
NAV_IVAR(ShowNodesAI, "Show info graph.\n");
NAV_IVAR(ShowNumGraph3DAI, "Show num. graph");
NAV_IVAR(BatchBuildGraph3DAI, "To Build Graph 3D.\n");
NAV_IVAR(ViewerIniAI, "To initialize AI in Viewer.\n");
NAV_FVAR(DistNextPosGoTarget3DAI, "Dist. to check new position to go to agents 3D.\n");
cListStrGvar CharGraph3DAIGvar("CharGraph3DAI", GV_COMMAND, "Lista de personajes para creaci\xC3\xB3n grafo 3D.\n");
NAV_FVAR(AltMinTestWalkAI, "Alt. min. to test walk.\n");
NAV_IVAR(ShowNodes2DAI, "0 = No Show, 1 = Show Regions, 2 = Show Portals, 3 = Show Link's Portals, 4 = Show "
                        "Portals + Links.");
NAV_IVAR(ShowNumGraph2DAI, "Show num. graph");
NAV_IVAR(BatchBuildGraph2DAI, "To Build Graph 2D.\n");
NAV_FVAR(AltPerpFloorAI, "Alt. m\xC3\xA1x. to get point perp.\n");
NAV_FVAR(DistTestJumpCharAI, "Dist. to test when jump.\n");
NAV_FVAR(RadiusErrorParabTestJumpCharAI, "Error of radius to test when jump parabolicly.\n");
NAV_FVAR(MarginPosTestJumpCharAI, "Margin of pos. to test when jump from this position.\n");
NAV_FVAR(DistNextPosGoTarget2DAI, "Dist. to check new position to go to agents 2D.\n");
cListStrGvar CharGraph2DAIGvar("CharGraph2DAI", GV_COMMAND, "Lista de personajes para creaci\xC3\xB3n grafo 2D.\n");
NAV_IVAR(ShowInfoRegAI, "Show info region when creation graph.\n");
NAV_IVAR(ShowTestCanGoAI, "Show points to test can go to point.\n");
NAV_IVAR(ShowErrorNodesAI, "Show errors in graph.\n");
NAV_FVAR(MarginCollMapAI, "Margin to test collision with map.\n");
NAV_IVAR(GetInfNodesAI, "Get inf. graph when calculated.");
NAV_FVAR(FactorDistTestColCharAI, "Factor distance to check collision.\n");
NAV_IVAR(CreatingAllGraphs, "Creating all graphs.\n");
NAV_IVAR(AnalyzingAllGraphs, "Analizing all graphs.\n");

} // namespace

sNavGraphVars& GetNavGraphVars() {
    return g_vars;
}

// The body is empty because a reference to it is enough to make a linker take this object from a
// library, and with it the static variables above.
void RegisterNavGraphSettings() {}

int MeasureCharacterType(const char* typeName) {
    cWorld* world = GetWorld();
    cEntity* entity = world ? world->CreateEntity("Joker", 0.0f, 0.0f, 0.0f, EntityType::WalkChar) : nullptr;
    // The type test guards the static_cast below.
    if (!entity || !entity->IsTypeHash(EntityType::WalkChar))
        return -1;
    auto* walker = static_cast<cWalkCharEntity*>(entity);
    walker->SetActClass(typeName);
    cPy_Function call;
    if (call.SetFunc("AISpecific.CreateAIToEnt")) {
        call.PushObject(walker);
        call.Call(true);
    }
    // Read after the script, which may change the flags, and before Delete.
    const int flags = walker->GetMoveCollisionFlags();
    walker->Delete();
    return flags;
}
