// Configuration variables of the world (see WorldGvars.h).
#include "World/WorldGvars.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/World.h"

namespace {

// Backs the world's configuration variables with storage and registers each under its text name.
// Fields of V reach other code through GetWorldGvars, the file-local numbers only through their
// variable objects or an accessor such as SplitScreenVar, and the helpers further down reach
// variables by name with FindGvar. V and D must stay above the variable objects, which take
// addresses inside them while being constructed, and objects in one source file are constructed
// from top to bottom.
WorldGvars V;
WorldGvars D;

// Constant initialisers, so these values are in place before any constructor runs, including those
// of the variables that receive their addresses.
int g_breakGlasses = 1, g_gameSkill = 1, g_fragLimit = 20, g_showHelperTypePath = 0;
float g_atmosphere = 6726.0f, g_gravity = 4900.0f, g_forceMoveBody = 0.00005f, g_timeStaying = 15.0f,
      g_areaSlotTime = 0.2f;

cIGvar GridUseTopLimitGvar("GridUseTopLimit", &V.GridUseTopLimit, &D.GridUseTopLimit, 0,
                           "1 if the grid will be limited by the toplimit gvar (usually used in outdoors)");
cIGvar UseCollGridGvar("UseCollGrid", &V.UseCollGrid, &D.UseCollGrid, 0, "1 if grid activated.");
cSGvar ShowDummyGvar("ShowDummy", &V.ShowDummy, &D.ShowDummy, GV_COMMAND, "Show dummys in map.\n");
cFGvar GridScaleXGvar("GridScaleX", &V.GridScaleX, &D.GridScaleX, 0, "X Scale of the entity grid cell");
cFGvar GridScaleYGvar("GridScaleY", &V.GridScaleY, &D.GridScaleY, 0, "Y Scale of the entity grid cell");
cFGvar GridScaleZGvar("GridScaleZ", &V.GridScaleZ, &D.GridScaleZ, 0, "Z Scale of the entity grid cell\n");
cFGvar TopLimitGvar("TopLimit", &V.TopLimit, &D.TopLimit, 0, "The hi map limit, after the atmosphere");
cFGvar AtmosphereLimitGvar("AtmosphereLimit", &g_atmosphere, 0, "The atmosphere end");
cFGvar GravityGvar("Gravity", &g_gravity, 0, "Global Gravity\n");
cIGvar BreakGlassesGvar("BreakGlasses", &g_breakGlasses, 0, "Glasses can be broken");
cFGvar ForceMoveBodyGvar("ForceMoveBody", &g_forceMoveBody, GV_PRG_CFG, "Force to move body.\n");
cSGvar PathScriptConfigGvar("PathScriptConfig", "Scripts/Config/", 0, "");
cIGvar ListenerAllwaysInCamGvar("ListenerAllwaysInCam", &V.ListenerAllwaysInCam, &D.ListenerAllwaysInCam,
                                GV_PRG_CFG | GV_CONSOLE, "1 if the listener is in the camera allways.");
// Starts at 1, which is Normal on the scale given in the description.
cIGvar GameSkillGvar("GameSkill", &g_gameSkill, GV_PRG_CFG | GV_COMMAND,
                     "Game Skill. (0 = Easy,1 = Normal,2 = Hard, 3 = Hardcore).\n");
cIGvar FraglimitGvar("Fraglimit", &g_fragLimit, GV_PRG_CFG | GV_COMMAND, "Number of frags to win a match...\n");
cSGvar ServerMapListGvar("ServerMapList", "[]", GV_PRG_CFG | GV_COMMAND, "List of maps to play the game.");
cSGvar ServerTypeGvar("ServerType", "DeathMatch", GV_PRG_CFG | GV_COMMAND, "Type of server game.\n");
cPyGvar EscapeEventGvar("EscapeEvent", "", 0, "EscapeEvent(id) <MainMenu> event when input is not in ´menu´ mode.");
cPyGvar MainMissionEventGvar("MainMissionEvent", "", 0,
                             "MainMissionEvent(id) <Mission menu> event when input is not in ´menu´ mode.");
cPyGvar ChangeCamEventGvar("ChangeCamEvent", "", 0, "On Camera Change");
cPyGvar ChatEventGvar("ChatEvent", "", 0, "ChatEvent(id) only for racer input modes.   The chat key has been pressed.");
// The number is pasted into the object name and also turned into text: QCHAT(1, "") defines
// QChatEvent1Gvar, registered as "QChatEvent1". The tail is joined to the description by literal
// concatenation, so it has to be a string literal.
#define QCHAT(n, tail)                                                                                                 \
    cPyGvar QChatEvent##n##Gvar("QChatEvent" #n, "", 0,                                                                \
                                "QChatEvent" #n                                                                        \
                                "(id) only for racer input modes. The quick chat message has been pressed." tail)
QCHAT(1, "");
QCHAT(2, "");
QCHAT(3, "");
QCHAT(4, "");
QCHAT(5, "");
QCHAT(6, "\n");
#undef QCHAT
cFGvar TimeStayingInPreviousGvar("TimeStayingInPrevious", &g_timeStaying, 0, "Time Staying In The Previous Sector.");
cFGvar AreaSlotTimeGvar("AreaSlotTime", &g_areaSlotTime, 0, "time to process the area stablisment.");
cIGvar ShowHelperTypePathGvar("ShowHelperTypePath", &g_showHelperTypePath, 0,
                              "Shows an specific heper type mask path.");

// This variable and the next have no pointer in WorldGvars; their functions are handed out by the
// two accessors near the end.
cPyGvar OnSelectionFilterGvar("OnSelectionFilter", "", 0, "Returns zero if no selection active.");
cPyGvar OnTargetSelectedGvar("OnTargetSelected", "", 0, "Every selected valid target ");

int g_splitScreen = 0;
cIGvar SplitScreenGvar("SplitScreen", &g_splitScreen, 0, "Is split Screen");

} // namespace

// Returns the integer that SplitScreenGvar was given, so assigning through the reference changes
// the value without going through the variable object.
int& SplitScreenVar() {
    return g_splitScreen;
}

// EscapeEvent doubles as the "already filled" mark. A new event pointer has to be set below the
// test, together with the others, and code in this file that needs the event pointers should come
// through here instead of reading V directly.
WorldGvars& GetWorldGvars() {
    // The grid and the traces ask every step: the event pointers are written on the first call only.
    if (V.EscapeEvent == &EscapeEventGvar)
        return V;
    V.EscapeEvent = &EscapeEventGvar;
    V.MainMissionEvent = &MainMissionEventGvar;
    V.ChangeCamEvent = &ChangeCamEventGvar;
    V.ChatEvent = &ChatEventGvar;
    // The array counts from 0 and the names from 1, so QChatEvent[0] is the variable
    // "QChatEvent1".
    cPyGvar* q[6] = {&QChatEvent1Gvar, &QChatEvent2Gvar, &QChatEvent3Gvar,
                     &QChatEvent4Gvar, &QChatEvent5Gvar, &QChatEvent6Gvar};
    for (int i = 0; i < 6; ++i)
        V.QChatEvent[i] = q[i];
    return V;
}

void ClearWorldEventFunctions() {
    // Going through the accessor guarantees that the six pointers are filled before the loop
    // dereferences them, even if nobody asked for them earlier.
    WorldGvars& g = GetWorldGvars();
    for (cPyGvar* q : g.QChatEvent)
        q->GetFunction().Clear();
    // This variable is not defined here, so it is looked up by name and skipped when the lookup
    // finds nothing.
    if (cGvar* damage = FindGvar("OnGeneralDamage")) {
        const char* none = "";
        damage->AccessString("Value", &none, true);
    }
}

// Tries integer access first, then falls back to float access and cuts the fraction toward zero:
// 2.9 gives 2 and -2.9 gives -2. An unknown name gives 0, which a caller cannot tell from a stored
// 0.
int ReadIntGvar(const char* name) {
    int value = 0;
    cGvar* g = FindGvar(name);
    if (g && !g->AccessInt("Value", &value, false)) {
        double number = 0;
        if (g->AccessFloat("Value", &number, false))
            value = int(number);
    }
    return value;
}

// Mirror of ReadIntGvar with the integer as fallback. The result narrows to float, so an integer
// above 16777216 may be rounded: 16777217 comes back as 16777216.
float ReadFloatGvar(const char* name) {
    double value = 0;
    cGvar* g = FindGvar(name);
    if (g && !g->AccessFloat("Value", &value, false)) {
        int integer = 0;
        if (g->AccessInt("Value", &integer, false))
            value = integer;
    }
    return float(value);
}

// Reads, adds in double precision and writes back, so 2.25 plus 0.5 stores 2.75. Unlike the
// readers it has no integer fallback: if the float read is refused, nothing is written.
void AddToFloatGvar(const char* name, float amount) {
    cGvar* g = FindGvar(name);
    double value = 0;
    if (g && g->AccessFloat("Value", &value, false)) {
        value += amount;
        g->AccessFloat("Value", &value, true);
    }
}

// An unknown name is ignored, and the result of the write is dropped, so the caller does not learn
// whether the value was taken.
void WriteIntGvar(const char* name, int value) {
    if (cGvar* g = FindGvar(name))
        g->AccessInt("Value", &value, true);
}

cPy_Function& SelectionFilterFunction() {
    return OnSelectionFilterGvar.GetFunction();
}

cPy_Function& TargetSelectedFunction() {
    return OnTargetSelectedGvar.GetFunction();
}

// Gives out the variable object instead of its number, so callers can use the variable's own
// interface; the pointer is never null.
cIGvar* GameSkillVar() {
    return &GameSkillGvar;
}
