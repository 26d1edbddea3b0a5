// The "Scorer" library's second half: message boxes, pop-ups, fades and
// cinema bars, speech subtitles, chat lines, the quick-time-event item, text
// measurement, screen projection and the functions kept for old scripts
// that do nothing.
//
// As in the first half, arguments that do not fit their letters do nothing
// and return nothing; a layer outside 0..3 likewise.
#include "LuaInterface/Libs/ScorerLib.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Global/TextWrap.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaVector.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/items/ChatScorer.h"
#include "hud/items/LoadingScorer.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/QTEScorer.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>

namespace {

// Works like the first half's check but knows no letter 'b': that letter would fall to the default
// branch and make the function refuse the argument. Flags in this half therefore use 'i'. With
// "sf|v", two or three arguments pass, and one or four fail.
bool Fits(lua_State* L, const char* letters) {
    const int count = lua_gettop(L);
    int index = 1;
    bool required = true;
    for (const char* p = letters; *p; ++p) {
        if (*p == '|') {
            required = false;
            continue;
        }
        if (index > count)
            return !required;
        bool ok = false;
        switch (*p) {
        case 'i':
        case 'd':
        case 'f':
            ok = lua_type(L, index) == LUA_TNUMBER;
            break;
        case 's':
            ok = lua_type(L, index) == LUA_TSTRING;
            break;
        case 'v':
            ok = LuaToVector(L, index) != nullptr;
            break;
        default:
            break;
        }
        if (!ok)
            return false;
        ++index;
    }
    return index > count;
}

int Int(lua_State* L, int index) {
    return LuaNumberToInt(lua_tonumber(L, index));
}

// The fallback stands in for an optional argument that was left out. Callers run Fits first, so a
// present argument of the wrong type has already been refused.
float Float(lua_State* L, int index, float fallback = 0) {
    return lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : fallback;
}

// Gives Lua's own string without cutting or copying it, so the pointer is good only while the
// value stays on the stack, which holds for the length of the calls made here.
const char* Str(lua_State* L, int index) {
    const char* s = lua_tostring(L, index);
    return s ? s : "";
}

// A script colour vector (R, G, B, A of 0..255) packed 0xAARRGGBB.
uint32_t VectorColour(const float* v) {
    // For example (255, 0, 0, 128) becomes 0x80FF0000. Reads four components without a null test,
    // so the caller must have matched the argument as 'v'.
    return ColorComponentByte(v[3]) << 24 | ColorComponentByte(v[0]) << 16 | ColorComponentByte(v[1]) << 8 |
           ColorComponentByte(v[2]);
}

// ---- messages and screen effects -------------------------------------------

int SetMsgTextLua(lua_State* L) {
    if (Fits(L, "sd"))
        SetMsgText(Str(L, 1), Float(L, 2), "MessageBig");
    return 0;
}

int SetMsgBackColorLua(lua_State* L) {
    if (!Fits(L, "iiii|f"))
        return 0;
    // The four numbers arrive as R, G, B, A, so the fourth goes to the top byte: 0, 0, 0, 128
    // gives 0x80000000. The optional fifth argument is 0.5 when left out.
    const uint32_t c = ColorComponentByte(lua_tonumber(L, 4)) << 24 | ColorComponentByte(lua_tonumber(L, 1)) << 16 |
                       ColorComponentByte(lua_tonumber(L, 2)) << 8 | ColorComponentByte(lua_tonumber(L, 3));
    SetMsgBackColor(c, Float(L, 5, 0.5f));
    return 0;
}

int GetMsgTextLinesNumberLua(lua_State* L) {
    if (!Fits(L, "s"))
        return 0;
    return LuaPushResults(L, "f", double(GetMsgTextLinesNumber(Str(L, 1), "Message")));
}

int MatchesCurrentMessageTextLua(lua_State* L) {
    if (!Fits(L, "s"))
        return 0;
    return LuaPushResults(L, "b", MatchesCurrentMessageText(Str(L, 1)) ? 1 : 0);
}

int IsMessageTextActiveLua(lua_State* L) {
    // Arguments are not checked, so this always answers with a boolean whatever the script passes.
    return LuaPushResults(L, "b", IsMessageTextActive() ? 1 : 0);
}

int SetLabelTextLua(lua_State* L) {
    if (Fits(L, "sd"))
        SetLabelText(Str(L, 1), Float(L, 2));
    return 0;
}

int PopUpMessage(lua_State* L) {
    if (!Fits(L, "iffsf"))
        return 0;
    // The layer is looked up only after the letters fit, because the lookup reads argument 1 as a
    // number. Either failure ends silently. Fade and SetCinema follow the same order.
    if (cScorer* layer = GetScorerLayer(Int(L, 1)))
        layer->popUp.Show(Float(L, 2), Float(L, 3), Str(L, 4), Float(L, 5));
    return 0;
}

int Fade(lua_State* L) {
    if (!Fits(L, "ivvf"))
        return 0;
    if (cScorer* layer = GetScorerLayer(Int(L, 1)))
        layer->fade.Start(VectorColour(LuaToVector(L, 2)), VectorColour(LuaToVector(L, 3)), Float(L, 4));
    return 0;
}

int SetCinema(lua_State* L) {
    if (!Fits(L, "iif"))
        return 0;
    if (cScorer* layer = GetScorerLayer(Int(L, 1)))
        layer->cinema.Set(Int(L, 2) != 0, Float(L, 3));
    return 0;
}

int DrawLoadingMessageLua(lua_State* L) {
    if (!Fits(L, "s|fff"))
        return 0;
    // Left-out arguments become 0, 0 and 300 in that order. Since they are positional, a script
    // that wants to change the last one must give the two before it.
    DrawLoadingMessage(Str(L, 1), Float(L, 2), Float(L, 3), Float(L, 4, 300));
    return LuaPushResults(L, "i", 1);
}

int AddChatMsgLua(lua_State* L) {
    if (!Fits(L, "siii"))
        return 0;
    // Nothing masks the three values: each lands shifted where it belongs.
    const uint32_t c = uint32_t(Int(L, 2)) * 65536u + uint32_t(Int(L, 3)) * 256u + uint32_t(Int(L, 4));
    // 255, 128, 0 gives 0xFF8000. A value above 255 carries into the next byte: 1, 2, 300 gives
    // 0x1032C, where the middle byte is 3 instead of 2. The top byte is 0 for values within
    // 0..255.
    AddChatMsg(Str(L, 1), c);
    return 0;
}

// Keeps retired names callable: without an entry in the table, a script calling one would stop
// with an error for calling nil.
int DoNothing(lua_State*) {
    return 0;
}

// ---- speech -------------------------------------------------------------------

int SetSpeechText(lua_State* L) {
    if (!Fits(L, "sf|v"))
        return 0;
    // White unless a colour vector is given. Only its first three components are used, so an alpha
    // value has no effect on speech text.
    int r = 255, g = 255, b = 255;
    if (const float* v = lua_gettop(L) >= 3 ? LuaToVector(L, 3) : nullptr) {
        r = int(ColorComponentByte(v[0]));
        g = int(ColorComponentByte(v[1]));
        b = int(ColorComponentByte(v[2]));
    }
    SetMessageBig(Str(L, 1), Float(L, 2), r, g, b);
    return 0;
}

int SetSpeechCallbackLua(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    bool hasObject = false;
    // Null can mean two things: no values were given, or there were too many. The argument count
    // in the next test separates them, so a callback with only a name is still set, with null for
    // its values.
    const sArgCollection* args = lua_gettop(L) >= 2 ? ReadArgCollection(L, 2, &hasObject) : nullptr;
    if (lua_gettop(L) >= 2 && !args)
        return 0; // 16 values or more
    SetSpeechCallback(Str(L, 1), args);
    return 0;
}

int CancelSpeechLua(lua_State*) {
    CancelSpeech(0);
    return 0;
}

int ParseLanguageEntryId(lua_State* L) {
    if (!Fits(L, "s"))
        return 0;
    // Static because of its size, which would weigh on the stack. All calls share it, so the text
    // must be pushed before another call overwrites it.
    static char text[6401];
    SetSubtitleFromKey(Str(L, 1), text, int(sizeof(text)));
    // An empty result is replaced by a single dot, so with a string argument the script never gets
    // an empty text.
    return LuaPushResults(L, "s", text[0] ? text : ".");
}

int SpeechTime(lua_State* L) {
    if (!Fits(L, "s"))
        return 0;
    // Two seconds plus 0.3 for each space: "one two three" has two spaces and gives 2.6. Two
    // spaces in a row count twice, and an empty text gives 2.
    double t = 2;
    for (const char* p = Str(L, 1); *p; ++p)
        if (*p == ' ')
            t += 0.3;
    lua_pushnumber(L, t);
    return 1;
}

// ---- quick-time events --------------------------------------------------------

cQTEScorer* Qte() {
    return FindQTEScorer(0);
}

int QTELaunchSequence(lua_State* L) {
    // Wrong arguments are turned into a null item, so one test covers both failures and the lookup
    // is skipped when the letters don't fit. The other QTE setters that take arguments use the
    // same form.
    if (cQTEScorer* q = Fits(L, "s") ? Qte() : nullptr)
        q->QTELaunchSequence(Str(L, 1));
    return 0;
}

int QTEIsSequenceOK(lua_State* L) {
    cQTEScorer* q = Qte();
    if (!q)
        return 0;
    // The boolean is pushed only when the item exists; without one the script gets nil, which also
    // tests as false.
    return LuaPushResults(L, "b", QTESequenceAnswersOK(q) ? 1 : 0);
}

int QTESequenceFailed(lua_State*) {
    if (cQTEScorer* q = Qte())
        q->QTESequenceFailed();
    return 0;
}

int QTEClearSequence(lua_State*) {
    if (cQTEScorer* q = Qte())
        q->QTEClearSequence();
    return 0;
}

int QTESetShowTime(lua_State* L) {
    if (cQTEScorer* q = Fits(L, "f") ? Qte() : nullptr)
        q->showTime = Float(L, 1);
    return 0;
}

int QTEGetErrorsCurrentSequence(lua_State* L) {
    cQTEScorer* q = Qte();
    if (!q)
        return 0;
    return LuaPushResults(L, "f", double(q->errors));
}

int QTEResetErrorsCurrentSequence(lua_State*) {
    if (cQTEScorer* q = Qte())
        q->errors = 0;
    return 0;
}

// Lua passes a C function nothing but the state, so the slot can't be an argument. As a template
// parameter it gives each slot its own function, which kMessageFunctions then lists under separate
// names.
template <int Slot> int QTESetHandler(lua_State* L) {
    if (cQTEScorer* q = Fits(L, "s") ? Qte() : nullptr)
        q->handlers[Slot].SetFunc(Str(L, 1));
    return 0;
}

int QTESetIndicatorsFunctions(lua_State* L) {
    cQTEScorer* q = Fits(L, "ssss") ? Qte() : nullptr;
    if (!q)
        return 0;
    // Given up, down, right, left; the item keeps up, down, left, right.
    static const int kOrder[4] = {cQTEScorer::UP, cQTEScorer::DOWN, cQTEScorer::RIGHT, cQTEScorer::LEFT};
    // Lua arguments count from 1, hence i + 1. The third argument (i = 2) lands in the RIGHT slot
    // and the fourth in LEFT, whatever numbers those constants have.
    for (int i = 0; i < 4; ++i)
        q->indicators[kOrder[i]].SetFunc(Str(L, i + 1));
    return 0;
}

// ---- text, screen and sound -----------------------------------------------------

int SplitString(lua_State* L) {
    if (!Fits(L, "ssf"))
        return 0;
    // The wrapper takes a writable buffer, and a string owned by Lua must not be changed, so it
    // works on a copy. Text beyond 1023 characters is cut off.
    char text[1024];
    std::snprintf(text, sizeof(text), "%s", Str(L, 1));
    char* lines[16];
    // 16 is the size of the lines array and the limit passed on; the two must change together.
    const int n = WrapTextToWidth(text, lines, Float(L, 3), 16, Str(L, 2));
    lua_newtable(L);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, lines[i]);
        // lua_rawseti pops the string it stores, so the table is on top again for the next round
        // and is the one result at the end. Entries start at 1, as Lua's length operator and
        // ipairs expect; with no lines the table is empty.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int GetTextArea(lua_State* L) {
    if (!Fits(L, "ss"))
        return 0;
    // These zeros are the answer when no font has the given name, so a script always gets two
    // numbers for matching arguments.
    float size[2] = {0, 0};
    if (CFont2D* font = GetFontByName(Str(L, 1)))
        font->PrintfBox(nullptr, size, 0, 0, "%s", Str(L, 2));
    return LuaPushResults(L, "ff", double(size[0]), double(size[1]));
}

int Get2DPos(lua_State* L) {
    if (!Fits(L, "v"))
        return 0;
    const float* v = LuaToVector(L, 1);
    ScreenPoint s;
    float inverseDepth = 0;
    // Only the first three components of the vector form the point. The inverse depth is required
    // by the call but not returned; scripts get just the two screen coordinates.
    ProjectToScreen(V3D(v[0], v[1], v[2]), &s, &inverseDepth, true);
    return LuaPushResults(L, "ff", double(s.x), double(s.y));
}

int GetValidRectLua(lua_State* L) {
    float l = 0, t = 0, r = 0, b = 0;
    GetValidRect(&l, &t, &r, &b);
    return LuaPushResults(L, "ffff", double(l), double(t), double(r), double(b));
}

int PlayScorerSoundLua(lua_State* L) {
    if (Fits(L, "sff"))
        PlayScorerSound(Str(L, 1), Float(L, 2), 0);
    return 0;
}

// The null pair must stay last. The four QTESetOn names share one template and differ only in
// slot, and several names point to DoNothing.
const luaL_Reg kMessageFunctions[] = {
    {"SetMsgText", SetMsgTextLua},
    {"SetMsgBackColor", SetMsgBackColorLua},
    {"GetMsgTextLinesNumber", GetMsgTextLinesNumberLua},
    {"MatchesCurrentMessageText", MatchesCurrentMessageTextLua},
    {"IsMessageTextActive", IsMessageTextActiveLua},
    {"SetLabelText", SetLabelTextLua},
    {"PopUpMessage", PopUpMessage},
    {"Fade", Fade},
    {"SetCinema", SetCinema},
    {"DrawLoadingMessage", DrawLoadingMessageLua},
    {"AddChatMsg", AddChatMsgLua},
    {"SetConsole", DoNothing},
    {"SetSpeechText", SetSpeechText},
    {"SetSpeechCallback", SetSpeechCallbackLua},
    {"CancelSpeech", CancelSpeechLua},
    {"ParseLanguageEntryId", ParseLanguageEntryId},
    {"SpeechTime", SpeechTime},
    {"QTELaunchSequence", QTELaunchSequence},
    {"QTEIsSequenceOK", QTEIsSequenceOK},
    {"QTESequenceFailed", QTESequenceFailed},
    {"QTEClearSequence", QTEClearSequence},
    {"QTESetShowTime", QTESetShowTime},
    {"QTEGetErrorsCurrentSequence", QTEGetErrorsCurrentSequence},
    {"QTEResetErrorsCurrentSequence", QTEResetErrorsCurrentSequence},
    {"QTESetOnWrongAction", QTESetHandler<cQTEScorer::WRONG_ACTION>},
    {"QTESetOnWrongSequence", QTESetHandler<cQTEScorer::WRONG_SEQUENCE>},
    {"QTESetOnRightAction", QTESetHandler<cQTEScorer::RIGHT_ACTION>},
    {"QTESetOnRightSequence", QTESetHandler<cQTEScorer::RIGHT_SEQUENCE>},
    {"QTESetIndicatorsFunctions", QTESetIndicatorsFunctions},
    {"SplitString", SplitString},
    {"GetTextArea", GetTextArea},
    {"Get2DPos", Get2DPos},
    {"GetValidRect", GetValidRectLua},
    {"PlayScorerSound", PlayScorerSoundLua},
    {"AddDebugLabel", DoNothing},
    {"AddDebugLink", DoNothing},
    {"ClearDebugLabels", DoNothing},
    {nullptr, nullptr},
};

} // namespace

// LuaOpenScorerLib calls this right after registering its own functions, so both arrays end up
// under the same "Scorer" name.
void LuaOpenScorerMessageFunctions(lua_State* state) {
    LuaOpenFiniteLibrary(state, "Scorer", kMessageFunctions);
}
