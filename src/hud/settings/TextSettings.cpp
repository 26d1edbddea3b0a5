// The text and status items' settings and the chat line table.
#include "hud/settings/TextSettings.h"

#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyGvar.h"

#include <cstring>

// Built on the first call, so the order in which files initialise their globals does not matter to
// callers. The one object is shared and writable: a change made through the reference is seen at
// once by everything else that reads the settings.
TextSettings& GetTextSettings() {
    static TextSettings settings;
    return settings;
}

namespace {
// Has to come before the gvars, which are initialised after it in file order and take the
// addresses of its fields.
TextSettings& S = GetTextSettings();
// A second TextSettings that nothing in this file writes to, so its strings keep the values from
// the struct's initialisers while S changes. Being a local static, it is ready when the first
// string gvar asks for it. A new default for one of these strings therefore needs only the
// initialiser in the header.
TextSettings& D() {
    static TextSettings defaults;
    return defaults;
}

cFGvar MsgBlinkTimeGvar("MsgBlinkTime", &S.MsgBlinkTime, 0, "tiempo en el que varia el blink del mensaje de sistema");
// String settings with a field pass two addresses, the live text in S and the starting text in
// D(). They must name the same field: here both begin as "Fanfare_03", and only the one in S is
// meant to change.
cSGvar MsgBlinkSoundGvar("MsgBlinkSound", &S.MsgBlinkSound, &D().MsgBlinkSound, 0,
                         "nombre del sonid del blink del mensaje de sistema");
cFGvar MsgBlinkVolumeGvar("MsgBlinkVolume", &S.MsgBlinkVolume, 0, "volumen del sonid del blink del mensaje de sistema");
cFGvar TimeToMsgGvar("TimeToMsg", &S.TimeToMsg, 0, "Tiempo restante hasta que desaparezca el mensaje");
cFGvar MsgFadeDurationGvar("MsgFadeDuration", &S.MsgFadeDuration, 0, "Fade time of the system message");
cBGvar MsgActiveGvar("MsgActive", &S.MsgActive, 0, "Mission scorer name");
cSGvar MsgScorerSpriteGvar("MsgScorerSprite", &S.MsgScorerSprite, &D().MsgScorerSprite, 0, "Msg Scorer Sprite File");
cIGvar MsgScorerSpriteIndexGvar("MsgScorerSpriteIndex", &S.MsgScorerSpriteIndex, 0, "Msg Scorer Sprite Index");
// The flag belongs to the named setting only. The field is an ordinary string, which C++ code can
// still assign through GetTextSettings().
cSGvar MissionScorerNameGvar("MissionScorerName", &S.MissionScorerName, &D().MissionScorerName, GV_READONLY,
                             "Mission scorer name");

cIGvar ShowSubtitlesGvar("ShowSubtitles", &S.ShowSubtitles, 6, "Show the subtitles");
cBGvar ForceShowSubtitlesGvar("ForceShowSubtitles", &S.ForceShowSubtitles, 0, "Show this subtitle always");
cFGvar RemainTalkTimeGvar("RemainTalkTime", &S.RemainTalkTime, 0, "Time left for the current talk line");
cFGvar FullTalkTimeGvar("FullTalkTime", &S.FullTalkTime, 0, "Full time of the current talk line");
cFGvar TimeToOpenTalkTimeGvar("TimeToOpenTalkTime", &S.TimeToOpenTalkTime, 0, "Time to open the talk box");
cFGvar TimeToAbortChatTextGvar("TimeToAbortChatText", &S.TimeToAbortChatText, 0,
                               "This time must be keeped press the action button to abort the current chat.");
cFGvar MaxTalkLineSizePixGvar("MaxTalkLineSizePix", &S.MaxTalkLineSizePix, 0, "Width of the talk lines");
cSGvar ActualTakStringGvar("ActualTakString", &S.ActualTakString, &D().ActualTakString, 0,
                           "Text of the current talk line");
cBGvar UseNamesOnSubtitlesGvar("UseNamesOnSubtitles", &S.UseNamesOnSubtitles, 0, "true if uses names on subtitles.");

cFGvar BarValueGvar("BarValue", &S.BarValue, 0, "Value of the bar");
// Works together with BarValue, the speed factor and the stop value. It starts at 0, which is no
// automatic change, so a bar stays put until a direction is chosen.
cIGvar IsAutoUpdatableGvar("IsAutoUpdatable", &S.IsAutoUpdatable, 0, "Automatic bar change (0 no, 1 down, 2 up)");
cFGvar AutoUpdateSpeedFactorGvar("AutoUpdateSpeedFactor", &S.AutoUpdateSpeedFactor, 0, "Automatic bar change rate");
cFGvar AutoUpdateStopValueGvar("AutoUpdateStopValue", &S.AutoUpdateStopValue, 0, "Automatic bar change limit");
// Has no field in TextSettings. The function is held by the gvar, and C++ code gets at it through
// OnFinishAutoUpdateFunction().
cPyGvar OnFinishAutoUpdateGvar("OnFinishAutoUpdate", "", 0, "Called on finished auto update");
cFGvar BlinkTimeGvar("BlinkTime", &S.BlinkTime, 0, "Blink time");

cIGvar RenderThisFrameAldricOnBookGvar("RenderThisFrameAldricOnBook", &S.RenderThisFrameAldricOnBook, 0,
                                       "Draw the player model into the book this frame");

cFGvar ChatMsgPersistenceGvar("ChatMsgPersistence", &S.ChatMsgPersistence, GV_PRG_CFG,
                              "Time that will be printed the chat message");
// The six quick messages have no field in TextSettings either: each gvar is given its starting
// text directly, so GetTextSettings() cannot reach them.
cSGvar QuickMessageString1Gvar("QuickMessageString1", "Die bastard!", GV_PRG_CFG, "Quick chat messsage");
cSGvar QuickMessageString2Gvar("QuickMessageString2", "This map sucks", GV_PRG_CFG, "Quick chat messsage");
cSGvar QuickMessageString3Gvar("QuickMessageString3", "Good game", GV_PRG_CFG, "Quick chat messsage");
// The escape stands for the single byte 0xB4 and ends at the "s", which is not a hexadecimal
// digit. A letter from a to f in that place would be taken into the escape, so such a text would
// need splitting into two literals.
cSGvar QuickMessageString4Gvar("QuickMessageString4", "That\xB4s no fair", GV_PRG_CFG, "Quick chat messsage");
cSGvar QuickMessageString5Gvar("QuickMessageString5", "There is no rules", GV_PRG_CFG, "Quick chat messsage");
cSGvar QuickMessageString6Gvar("QuickMessageString6", "I\xB4m the one and only", GV_PRG_CFG,
                               "Quick chat messsage\n");

cFGvar CreditsDistanceGvar("CreditsDistance", &S.CreditsDistance, 0, "Cheat to cool credits!");
cFGvar CreditsSpeedGvar("CreditsSpeed", &S.CreditsSpeed, 0, "Cheat to cool credits!");
cIGvar CreditsLinesGvar("CreditsLines", &S.CreditsLines, 0, "Cheat to cool credits!");
cFGvar CreditsTopGvar("CreditsTop", &S.CreditsTop, 0, "Cheat to cool credits!");
cIGvar CheatBraskGvar("CheatBrask", &S.CheatBrask, 0, "Cheat to cool credits!");

// Starts at -1, outside the range from 0 to the full level of 100, so a level that has not been
// set yet can be told from an empty one.
cFGvar ScorerEnergyLevelGvar("ScorerEnergyLevel", &S.ScorerEnergyLevel, 0,
                             "Number indicating the Energy level of the player");
cFGvar ScorerMaxEnergyLevelGvar("ScorerMaxEnergyLevel", &S.ScorerMaxEnergyLevel, 0, "Full energy level");
cFGvar ScorerStaminaLevelGvar("ScorerStaminaLevel", &S.ScorerStaminaLevel, 0, "Stamina of the player");
cFGvar ScorerStaminaMaxLevelGvar("ScorerStaminaMaxLevel", &S.ScorerStaminaMaxLevel, 0, "Full stamina");
cBGvar ScorerStaminaActiveGvar("ScorerStaminaActive", &S.ScorerStaminaActive, 0, "true if the stamina mode is active");
cFGvar ScorerStaminaActivatedTimeGvar("ScorerStaminaActivatedTime", &S.ScorerStaminaActivatedTime, 0,
                                      "Timer of the stamina");
cFGvar ScorerStaminaActivatedMaxTimeGvar("ScorerStaminaActivatedMaxTime", &S.ScorerStaminaActivatedMaxTime, 0,
                                         "Time active of the stamina");

cFGvar NextMissionFirstLineOffsetPCGvar("NextMissionFirstLineOffsetPC", &S.NextMissionFirstLineOffsetPC, 0,
                                        "Mission title line offset");
cFGvar NextMissionSecondLineOffsetPCGvar("NextMissionSecondLineOffsetPC", &S.NextMissionSecondLineOffsetPC, 0,
                                         "Mission second line offset");
cFGvar NextMissionFirstLineOffsetXBoxGvar("NextMissionFirstLineOffsetXBox", &S.NextMissionFirstLineOffsetXBox, 0,
                                          "Console mission title line offset");
cFGvar NextMissionSecondLineOffsetXBoxGvar("NextMissionSecondLineOffsetXBox", &S.NextMissionSecondLineOffsetXBox, 0,
                                           "Console mission second line offset");

cPyGvar OnBonusCodeEnteredGvar("OnBonusCodeEntered", "", 0, "This callback is called when a bonus code is entered");

// Static storage starts as zeros, so the texts are empty from the outset, but the colours would be
// 0 rather than 0x00FFFFFF without g_chatInit.
sChatLine g_chat[CHAT_LINES];
// Exists only for its constructor, which runs the reset while the globals are being initialised.
// It is declared after g_chat and needs no call from elsewhere.
struct ChatInit {
    ChatInit() { ResetChatLines(); }
} g_chatInit;
} // namespace

// Refers to the function inside the gvar, not to a copy, so it must not be used before this file's
// globals are built. The same holds for OnBonusCodeEnteredFunction().
cPy_Function& OnFinishAutoUpdateFunction() {
    return OnFinishAutoUpdateGvar.GetFunction();
}

cPy_Function& OnBonusCodeEnteredFunction() {
    return OnBonusCodeEnteredGvar.GetFunction();
}

// Gives the first of CHAT_LINES entries in the live table. The pointer carries no length, so
// callers must keep their index from 0 to 15, and they must not free it.
sChatLine* GetChatLines() {
    return g_chat;
}

// Used at start-up and whenever the chat has to be emptied. It overwrites the entries in place, so
// pointers from GetChatLines() stay valid.
void ResetChatLines() {
    for (sChatLine& line : g_chat) {
        // The line is a reference to the real entry, so sizeof gives the whole array of 80 bytes.
        // Clearing all of it leaves no tail of an older, longer text behind the terminator.
        std::memset(line.text, 0, sizeof(line.text));
        line.colour = 0x00FFFFFF;
    }
}
