// Node effects: clocks, the kind table, copies and the spring's settings (see NodeFXKinds.h).
#include "Fx/Engine/NodeFX/NodeFXKinds.h"

#include "Engine3d/Engine/MotorApp.h"
#include "Engine3d/Engine/Nodo3D.h"
#include "Engine3d/Util/Arch_dat/IniFile.h"
#include "Global/Gvar/Gvar.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace {

float (*g_menuSeconds)() = nullptr;

// Each numeric variable below is given the address of its field here and of the same field in
// g_defaults, so a new setting needs a field and a variable naming it in both.
NodeFXSpringVars g_vars;
NodeFXSpringVars g_defaults;

cFGvar BounceGvar("NodeFXSpringBounce", &g_vars.Bounce, &g_defaults.Bounce, 0, "NodeFX Spring bounce");
cFGvar GravityGvar("NodeFXSpringGravity", &g_vars.Gravity, &g_defaults.Gravity, 0, "NodeFX Spring gravity");
cFGvar WindGvar("NodeFXSpringWind", &g_vars.Wind, &g_defaults.Wind, 0, "NodeFX Spring wind factor");
cFGvar TransferGvar("NodeFXSpringTransfer", &g_vars.Transfer, &g_defaults.Transfer, 0,
                    "NodeFX Spring transfer factor");
cFGvar Damp2Gvar("NodeFXSpringDamp2", &g_vars.Damp2, &g_defaults.Damp2, 0, "NodeFX Spring damp 2 (global damp)");
cFGvar Damp1Gvar("NodeFXSpringDamp1", &g_vars.Damp1, &g_defaults.Damp1, 0, "NodeFX Spring damp 1 (spring elas)");
cFGvar SprngGvar("NodeFXSpringSprng", &g_vars.Sprng, &g_defaults.Sprng, 0, "NodeFX Spring coef 1 (spring coef)");
cFGvar RotGvar("NodeFXSpringRot", &g_vars.Rot, &g_defaults.Rot, 0, "NodeFX Spring rotation coef.");
cFGvar PivGvar("NodeFXSpringPiv", &g_vars.Piv, &g_defaults.Piv, 0, "NodeFX Spring rotation pivot point");
cFGvar RotXGvar("NodeFXSpringRotX", &g_vars.RotX, &g_defaults.RotX, 0, "NodeFX Spring rotation x (deg)");
cIGvar MSecGvar("NodeFXSpringMSec", &g_vars.MSec, &g_defaults.MSec, 0, "NodeFX Spring calc. period (msec)");
cIGvar DebugGvar("NodeFXSpringDebug", &g_vars.Debug, &g_defaults.Debug, 0, "NodeFX Spring override (0/1)");

struct Kind {
    const char* name;
    bool wheel;
    // The number handed to the constructor. For springs it picks the row of the tuning table, so
    // the two orders must agree.
    int kind;
};
const Kind kKinds[] = {{"Wheel", true, 0},   {"Roll", true, 1},  {"Spring", false, 0}, {"Cloth", false, 1},
                       {"Hair", false, 2},   {"Bust", false, 3}, {"Cartel", false, 4}, {"Tentacle", false, 5}};

} // namespace

// The text settings live beside the others but are read through these.
cSGvar NodeFXSpringMovDampGvar("NodeFXSpringMovDamp", "1 1 1", 0, "NodeFX Spring move damp");
cSGvar NodeFXSpringBoxMinGvar("NodeFXSpringBoxMin", "-100 -100 -100", 0, "NodeFX Spring cbox min");
cSGvar NodeFXSpringBoxMaxGvar("NodeFXSpringBoxMax", " 100  100  100", 0, "NodeFX Spring cbox max");
cSGvar NodeFXSpringMaskGvar("NodeFXSpringMask", "*", 0, "NodeFX Spring override filter (ie: Node*)");

// Hands out the live settings, so a write through the reference takes effect at the next Apply.
NodeFXSpringVars& GetNodeFXSpringVars() {
    return g_vars;
}

void SetNodeFXMenuClock(float (*seconds)()) {
    g_menuSeconds = seconds;
}

uint32_t GetEffectTimeMs(uint32_t flags) {
    if (flags & NODEFX_MENU_TIMER) {
        const float s = g_menuSeconds ? g_menuSeconds() : 0.0f;
        // The test keeps negative and NaN seconds away from the unsigned conversion; 1.25 s gives
        // 1250 ms.
        return s > 0.0f ? uint32_t(s * 1000.0f) : 0u;
    }
    if (flags & NODEFX_SYSTEM_TIMER)
        return uint32_t(RenderClock().timeMsInt);
    return uint32_t(RenderClock().gameTimeMs);
}

INodeFX* CreateNodeFXKind(const char* typeName, CNodo3D* node) {
    // The property is read into 32 bytes, as the scene files were written for.
    char type[32] = "";
    if (!typeName) {
        // With neither a name nor properties there is nothing to choose a kind by, so the node
        // gets no effect.
        if (!node || !node->properties)
            return nullptr;
        if (!node->properties->GetStringCopy("NodeEffect", "Type", type, sizeof type, nullptr))
            return nullptr;
        // Points into the local buffer, which is enough because the name is used only for the
        // search below.
        typeName = type;
    }
    for (const Kind& k : kKinds) {
        // The whole name must match, apart from case. A name that matches no row falls through to
        // null.
        if (strcasecmp(k.name, typeName) != 0)
            continue;
        // A failed allocation gives null, just as an unknown name does, so callers have one case
        // to handle.
        if (k.wheel)
            return new (std::nothrow) CNodeFX_Wheel(k.kind, node);
        return new (std::nothrow) CNodeFX_Spring(k.kind, node);
    }
    return nullptr;
}

INodeFX* CloneNodeFXKind(const INodeFX* effect) {
    if (!effect)
        return nullptr;
    // GetType is the only check before the static casts, so a class may return one of these two
    // types only if it really is, or derives from, that class.
    switch (effect->GetType()) {
    case INodeFX::TYPE_WHEEL:
        return new (std::nothrow) CNodeFX_Wheel(*static_cast<const CNodeFX_Wheel*>(effect));
    case INodeFX::TYPE_SPRING:
        // The copy takes the parameters but starts with cleared motion, so instances do not share
        // a swing.
        return new (std::nothrow) CNodeFX_Spring(*static_cast<const CNodeFX_Spring*>(effect));
    default:
        return nullptr;
    }
}

void InstallNodeFXFactory() {
    // Replaces any pair set earlier; nodes created before this call do not gain an effect by it.
    SetNodeFXFactory(CreateNodeFXKind, CloneNodeFXKind);
}
