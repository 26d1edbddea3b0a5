// The "Scorer" script library (see ScorerLib.h).
//
// Every function checks its arguments against its letters before reading
// them: a wrong set, or a layer outside 0..3, does nothing and returns
// nothing (a few rows answer 1 all the same, as scripts expect). Names and
// texts are cut to 127 characters.
#include "LuaInterface/Libs/ScorerLib.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Input/IDevice/InputActions.h"
#include "LuaInterface/LuaArgs.h"
#include "LuaInterface/LuaAux.h"
#include "LuaInterface/LuaMachine.h"
#include "LuaInterface/LuaVector.h"
#include "Main/Debug/DebugOutput.h"
#include "World/ScheduledFuncs/ScheduledFuncStack.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerPos.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Pi divided by 180: 90 degrees times this gives about 1.5708 radians.
constexpr double kDegToRad = 0.017453292519943295;

// A text argument as the engine keeps it: at most 127 characters.
struct Text128 {
    char s[128];
    // A null pointer becomes an empty string, and snprintf always ends the text with a zero, so s
    // can be used without further checks. A temporary Text128 lives until the end of the full
    // expression, which covers the call it is passed to.
    explicit Text128(const char* t) { std::snprintf(s, sizeof(s), "%s", t ? t : ""); }
};

// The test is on the exact Lua type, without Lua's usual conversions: the number 5 is no 's' and
// the string "5" is no 'i'. Letter 'b' also takes numbers, which ArgBool later compares with 0. An
// unknown letter never fits, so a mistyped letter string makes its function refuse calls that
// reach that letter.
bool LetterFits(lua_State* L, char letter, int index) {
    switch (letter) {
    case 'i':
    case 'd':
    case 'f':
        return lua_type(L, index) == LUA_TNUMBER;
    case 's':
        return lua_type(L, index) == LUA_TSTRING;
    case 'b':
        return lua_type(L, index) == LUA_TBOOLEAN || lua_type(L, index) == LUA_TNUMBER;
    case 'v':
        return LuaToVector(L, index) != nullptr;
    default:
        return false;
    }
}

// The arguments against letters ("|" before the optional ones): each present
// argument of its kind, every required one present, none beyond the letters.
bool Fits(lua_State* L, const char* letters) {
    const int count = lua_gettop(L);
    int index = 1;
    bool required = true;
    for (const char* p = letters; *p; ++p) {
        if (*p == '|') {
            required = false;
            continue;
        }
        // The arguments have run out before the letters, which is fine only past the '|'. With
        // "iss|i", three arguments end here with true, while two end here with false.
        if (index > count)
            return !required;
        if (!LetterFits(L, *p, index))
            return false;
        ++index;
    }
    // All letters are used up, so a surplus argument fails: five arguments against "iss|i" leave
    // index at 5, which is not above count. An explicit nil counts as an argument too and fails
    // its type test. Empty letters accept only a call without arguments.
    return index > count;
}

// The layer of argument 1 when the arguments fit, else null.
cScorer* Layer(lua_State* L, const char* letters) {
    // Argument 1 is read as the layer number, so the letters passed here must begin with 'i'.
    // Wrong arguments and a missing layer both give null, and callers can't tell them apart;
    // SetOnCancel and SetOnExit call Fits themselves for that reason.
    if (!Fits(L, letters))
        return nullptr;
    return GetScorerLayer(LuaNumberToInt(lua_tonumber(L, 1)));
}

bool ArgBool(lua_State* L, int index, bool fallback) {
    if (lua_type(L, index) == LUA_TNONE)
        return fallback;
    // Numbers need their own branch because lua_toboolean counts 0 as true. With it, 0 means false
    // and every other number means true. The fallback applies only when the argument is absent.
    if (lua_type(L, index) == LUA_TNUMBER)
        return lua_tonumber(L, index) != 0;
    return lua_toboolean(L, index) != 0;
}

// An object result: nil when there is none.
int PushItem(lua_State* L, cScorerItem* item) {
    // static_cast leaves a null item null, so the null test is left to the push.
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(item));
}

// Reads arguments 2 to 4 unchecked, so the caller must have matched them against "iss|i" first.
// The optional fourth is a number that counts as true when its integer form is not 0; left out, it
// is false.
cScorerItem* MakeItem(lua_State* L, cScorer* layer) {
    const Text128 name(lua_tostring(L, 2)), type(lua_tostring(L, 3));
    const bool append = lua_type(L, 4) == LUA_TNUMBER && LuaNumberToInt(lua_tonumber(L, 4)) != 0;
    return layer->NewItem(name.s, type.s, append, true);
}

int NewItem(lua_State* L) {
    cScorer* layer = Layer(L, "iss|i");
    return layer ? PushItem(L, MakeItem(L, layer)) : 0;
}

int Add(lua_State* L) {
    cScorer* layer = Layer(L, "iss|i");
    // Creates the item just as NewItem does but answers 1 or 0 instead of the object. A bad layer
    // or wrong arguments return nothing, so 0 means that the creation itself failed.
    return layer ? LuaPushResults(L, "i", MakeItem(L, layer) ? 1 : 0) : 0;
}

int GetItem(lua_State* L) {
    cScorer* layer = Layer(L, "is");
    return layer ? PushItem(L, layer->GetItem(Text128(lua_tostring(L, 2)).s)) : 0;
}

int Set(lua_State* L) {
    // The type of argument 4 picks the path: a string is set as text, even one like "12", and a
    // number is set as a number. Both letter strings start with the same three kinds, so the reads
    // below hold for either.
    const bool asText = Fits(L, "isss");
    if (!asText && !Fits(L, "issd"))
        return 0;
    cScorer* layer = GetScorerLayer(LuaNumberToInt(lua_tonumber(L, 1)));
    if (!layer)
        return 0;
    cScorerItem* item = layer->GetItem(Text128(lua_tostring(L, 2)).s);
    if (!item)
        return 0;
    const Text128 property(lua_tostring(L, 3));
    if (asText) {
        const Text128 value(lua_tostring(L, 4));
        const char* text = value.s;
        // The null pointers tell AccessAny which forms of the value are on offer: here only text,
        // below only the two number forms. Its return value goes to the script unchanged. The text
        // points into the local buffer and is valid only during this call.
        return LuaPushResults(L, "i", item->AccessAny(property.s, true, &text, nullptr, nullptr));
    }
    // The property receives the number both as a double and as an int, and converting a double
    // outside the int range is undefined behaviour. Conversion drops the fraction, so the limits
    // lie just outside the range: 2147483647.9 passes and becomes 2147483647, while 2147483648 is
    // refused. NaN and infinities are refused as well.
    double number = lua_tonumber(L, 4);
    // The integer form must exist: a value no int can hold is refused.
    if (!std::isfinite(number) || number >= 2147483648.0 || number <= -2147483649.0) {
        DebugPrintfCh(DEBUG_CH_SCRIPT, "Scorer.Set: '%s' of '%s': %g is out of range\n", property.s,
                      lua_tostring(L, 2), number);
        return 0;
    }
    int integer = int(number);
    return LuaPushResults(L, "i", item->AccessAny(property.s, true, nullptr, &number, &integer));
}

int Get(lua_State* L) {
    cScorer* layer = Layer(L, "iss");
    if (!layer)
        return 0;
    cScorerItem* item = layer->GetItem(Text128(lua_tostring(L, 2)).s);
    if (!item)
        return 0;
    const char* text = nullptr;
    double number = 0;
    int integer = 0;
    // AccessAny's return value says which of the three outputs it filled: 1 text, 2 double, 3
    // integer. Anything else returns nothing, so the script sees nil. The third argument false
    // asks for a read; Set passes true.
    switch (item->AccessAny(Text128(lua_tostring(L, 3)).s, false, &text, &number, &integer)) {
    case 1:
        return LuaPushResults(L, "s", text ? text : "");
    case 2:
        return LuaPushResults(L, "d", number);
    case 3:
        return LuaPushResults(L, "i", integer);
    default:
        return 0;
    }
}

int Clear(lua_State* L) {
    cScorer* layer = Layer(L, "i|b");
    if (!layer)
        return 0;
    layer->Clear(ArgBool(L, 2, false));
    return LuaPushResults(L, "i", 1);
}

int Show(lua_State* L) {
    cScorer* layer = Layer(L, "i");
    if (!layer)
        return 0;
    layer->visible = true;
    return LuaPushResults(L, "i", 1);
}

int Hide(lua_State* L) {
    cScorer* layer = Layer(L, "i");
    if (!layer)
        return 0;
    layer->visible = false;
    return LuaPushResults(L, "i", 1);
}

int SetCursor(lua_State* L) {
    cScorer* layer = Layer(L, "is");
    if (!layer)
        return 0;
    const Text128 name(lua_tostring(L, 2));
    // Cleared before the search, so a name that matches no item leaves the layer without a cursor
    // item, and the script still gets 1.
    layer->cursorItem = nullptr;
    // The first match in list order wins, ignoring case. Marked items are skipped, and an item
    // whose name has no text is tested for null first because strcasecmp must not get a null
    // pointer.
    for (cScorerItem* i = layer->firstItem; i; i = i->next)
        if (!i->IsMarked() && i->name.c_str() && !strcasecmp(i->name.c_str(), name.s)) {
            layer->cursorItem = i;
            break;
        }
    return LuaPushResults(L, "i", 1);
}

int SetDefault(lua_State* L) {
    cScorer* layer = Layer(L, "is|b");
    if (!layer)
        return 0;
    const bool notify = ArgBool(L, 3, true);
    // Remembers the flag so that a false third argument silences the change for this one call
    // only. Passing true does not force notification: a layer that already had it off keeps it
    // off.
    const bool was = layer->notifyOnChange;
    if (!notify)
        layer->notifyOnChange = false;
    layer->SetDefault(Text128(lua_tostring(L, 2)).s);
    // Must come after SetDefault, which would otherwise run with the old flag; without this line
    // one silent change would mute the layer for good.
    layer->notifyOnChange = was;
    return LuaPushResults(L, "i", 1);
}

int PushName(lua_State* L, const CName& name) {
    // A missing name and an empty one both return nothing, so scripts can test GetDefault and
    // GetActual against nil.
    if (!name.c_str() || !*name.c_str())
        return 0;
    return LuaPushResults(L, "s", name.c_str());
}

int GetDefault(lua_State* L) {
    cScorer* layer = Layer(L, "i");
    return layer ? PushName(L, layer->defaultName) : 0;
}

int GetActual(lua_State* L) {
    cScorer* layer = Layer(L, "i");
    return layer ? PushName(L, layer->focusedName) : 0;
}

// The handler of argument 2 on a valid layer; whether the layer was valid.
bool SetHandler(lua_State* L, cPy_Function cScorer::*handler) {
    // The member pointer names the cScorer field to fill, which lets one function serve five
    // handlers. The function name is cut to 127 characters like other names.
    cScorer* layer = Layer(L, "is");
    if (!layer)
        return false;
    (layer->*handler).SetFunc(Text128(lua_tostring(L, 2)).s);
    return true;
}

int SetOnCancel(lua_State* L) {
    // Checked here as well as inside SetHandler so that arguments of the right kinds answer 1 even
    // when the layer is outside 0..3. SetOnNext and SetOnPrev return nothing in that case.
    if (!Fits(L, "is"))
        return 0;
    SetHandler(L, &cScorer::onCancel);
    return LuaPushResults(L, "i", 1);
}

int SetOnExit(lua_State* L) {
    if (!Fits(L, "is"))
        return 0;
    SetHandler(L, &cScorer::onExit);
    return LuaPushResults(L, "i", 1);
}

int SetOnNext(lua_State* L) {
    return SetHandler(L, &cScorer::onNext) ? LuaPushResults(L, "i", 1) : 0;
}

int SetOnPrev(lua_State* L) {
    return SetHandler(L, &cScorer::onPrev) ? LuaPushResults(L, "i", 1) : 0;
}

int SetOnSpecialHint(lua_State* L) {
    cScorer* layer = Layer(L, "iss");
    if (!layer)
        return 0;
    layer->onSpecialHint.SetFunc(Text128(lua_tostring(L, 2)).s);
    layer->specialHintText = Text128(lua_tostring(L, 3)).s;
    return LuaPushResults(L, "i", 1);
}

int SetMPFunc(lua_State* L) {
    // The result is dropped on purpose of the interface: scripts get no value whether or not the
    // layer was valid.
    SetHandler(L, &cScorer::scoreboardFunc);
    return 0;
}

int SetPlayOnAcceptSound(lua_State* L) {
    if (cScorer* layer = Layer(L, "ib"))
        layer->acceptSoundOn = ArgBool(L, 2, true);
    return 0;
}

int SetPlayOnCancelSound(lua_State* L) {
    if (cScorer* layer = Layer(L, "ib"))
        layer->cancelSoundOn = ArgBool(L, 2, true);
    return 0;
}

int SetIgnoreInputFrames(lua_State* L) {
    if (cScorer* layer = Layer(L, "ii"))
        layer->inputHoldOff = LuaNumberToInt(lua_tonumber(L, 2));
    return 0;
}

int GetMenuAccept(lua_State* L) {
    if (!Fits(L, "i"))
        return 0;
    const int n = LuaNumberToInt(lua_tonumber(L, 1));
    // The range check must come before current[n] is read. The argument is an index into the
    // action's values and not a layer, so Fits is used here without Layer.
    if (n < 0 || n > 3)
        return 0;
    const cInputAction* accept = GetAction(0, 10);
    // Exactly 0.5 counts as not pressed, and a missing action answers 0.
    return LuaPushResults(L, "i", accept && accept->current[n] > 0.5f ? 1 : 0);
}

// The position in this array is the blend mode number given to the layer, so the order must not
// change: "AddAlpha" is 2 and "Blend" is 3.
const char* const kBlendNames[7] = {"None", "AddOne", "AddAlpha", "Blend", "InvBlend", "Filter", "PreMul"};

int AddSprite(lua_State* L) {
    cScorer* layer = Layer(L, "isssbb");
    if (!layer)
        return 0;
    const Text128 name(lua_tostring(L, 2)), file(lua_tostring(L, 3)), blend(lua_tostring(L, 4));
    // -1 stands for "no name matched". An unknown blend name does not stop the call: it is logged
    // and replaced by 3, the position of "Blend", so the sprite is still added.
    int mode = -1;
    for (int i = 0; i < 7; ++i)
        if (!strcasecmp(blend.s, kBlendNames[i]))
            mode = i;
    if (mode < 0) {
        DebugPrintfCh(DEBUG_CH_SCRIPT, "Scorer.AddSprite: blend mode '%s' unknown for '%s', Blend used\n", blend.s,
                      name.s);
        mode = 3;
    }
    layer->AddSprite(name.s, file.s, mode, ArgBool(L, 5, false), ArgBool(L, 6, false));
    return 0;
}

uint32_t ColourByte(float v) {
    // Keeps the low eight bits, so values wrap instead of stopping at the ends: 300 becomes 44 and
    // -1 becomes 255.
    return uint32_t(LuaNumberToInt(v)) & 0xFFu;
}

int RenderSprite(lua_State* L) {
    cScorer* layer = Layer(L, "ivsi|vffv");
    if (!layer)
        return 0;
    CSprite2D* sprite = layer->FindSprite(Text128(lua_tostring(L, 3)).s);
    if (!sprite)
        return 0;
    const float* pos = LuaToVector(L, 2);
    const int frame = LuaNumberToInt(lua_tonumber(L, 4));
    uint32_t colour = 0xFFFFFFFFu;
    // The script gives R, G, B, A and the sprite takes 0xAARRGGBB, so component 3 moves to the
    // top: (255, 128, 0, 255) becomes 0xFFFF8000. Without the argument the colour stays opaque
    // white.
    if (const float* c = lua_type(L, 5) != LUA_TNONE ? LuaToVector(L, 5) : nullptr)
        colour = ColourByte(c[3]) << 24 | ColourByte(c[0]) << 16 | ColourByte(c[1]) << 8 | ColourByte(c[2]);
    const float scale = lua_type(L, 6) == LUA_TNUMBER ? float(lua_tonumber(L, 6)) : 1.0f;
    const double degrees = lua_type(L, 7) == LUA_TNUMBER ? lua_tonumber(L, 7) : 0.0;
    // The default pivot is 0.5 on both axes; only the first two components of the optional vector
    // are used.
    float pivot[2] = {0.5f, 0.5f};
    if (const float* p = lua_type(L, 8) != LUA_TNONE ? LuaToVector(L, 8) : nullptr) {
        pivot[0] = p[0];
        pivot[1] = p[1];
    }
    // The sprite object is found by name and reused between calls, so every field is written each
    // time, defaults included. Skipping one would let the colour, scale, angle or pivot of an
    // earlier call show through. They are written even if the frame is refused below.
    sprite->colour = colour;
    sprite->scaleX = sprite->scaleY = scale;
    sprite->angle = float(degrees * kDegToRad);
    sprite->pivotX = pivot[0];
    sprite->pivotY = pivot[1];
    // A frame the sheet does not have draws nothing.
    const int frames = sprite->GetFrameCount();
    // With four frames, 3 is drawn and 4 is not. Frame 0 always passes, and when the count is 0 or
    // less the upper limit is not applied.
    if (frame < 0 || (frame > 0 && frames > 0 && frame >= frames))
        return 0;
    sprite->DrawFrameAt(frame, pos[0], pos[1]);
    return 0;
}

int SetMarkerSpriteLua(lua_State* L) {
    // The layer serves only as a validity test here; SetMarkerSprite is given the name alone.
    if (!Layer(L, "is"))
        return 0;
    SetMarkerSprite(Text128(lua_tostring(L, 2)).s);
    return LuaPushResults(L, "i", 1);
}

int PreloadTexture(lua_State* L) {
    if (!Fits(L, "s|i"))
        return 0;
    // Only a number above 0 turns this on; leaving it out, 0 and negative numbers all mean false.
    const bool frameTable = lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) > 0;
    PreloadScorerTexture(Text128(lua_tostring(L, 1)).s, frameTable);
    return 0;
}

int AddModel(lua_State* L) {
    cScorer* layer = Layer(L, "isssif|fi");
    if (!layer)
        return 0;
    const Text128 name(lua_tostring(L, 2)), model(lua_tostring(L, 3)), anims(lua_tostring(L, 4));
    const int count = LuaNumberToInt(lua_tonumber(L, 5));
    const float a = float(lua_tonumber(L, 6));
    // Arguments 7 and 8 are optional and are read by type: an absent 7 gives 0, and 8 counts as
    // true only when it is above 0. Argument 6 is required, so it needs no such test.
    const float b = lua_type(L, 7) == LUA_TNUMBER ? float(lua_tonumber(L, 7)) : 0.0f;
    const bool talk = lua_type(L, 8) == LUA_TNUMBER && lua_tonumber(L, 8) > 0;
    layer->AddModel(name.s, model.s, anims.s, count, a, b, talk);
    return LuaPushResults(L, "i", 1);
}

int AddScheduledFunc(lua_State* L) {
    // Fits can't be used because the number of values after the fourth argument is open. The first
    // four are checked by hand, with the same strict types, and the rest go to ReadArgCollection
    // from index 5.
    if (lua_gettop(L) < 4 || lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TNUMBER ||
        lua_type(L, 3) != LUA_TSTRING || lua_type(L, 4) != LUA_TSTRING)
        return 0;
    cScorer* layer = GetScorerLayer(LuaNumberToInt(lua_tonumber(L, 1)));
    if (!layer)
        return 0;
    const float delay = float(lua_tonumber(L, 2));
    const char* tag = lua_tostring(L, 3);
    const char* function = lua_tostring(L, 4);
    bool hasObject = false;
    const sArgCollection* args = ReadArgCollection(L, 5, &hasObject);
    if (!args)
        return 0; // too many values, already logged
    // Object parameters only cause a warning in the log; the call is still scheduled below.
    if (hasObject) {
        DebugPrintf("WARNING : Scheduled functions using object parameters must be avoided.\n");
        DebugPrintf("Game.AddScheduledFunc( %2.2f, '%s', '%s', ...)\n", double(delay), tag, function);
    }
    // The due time is on the layer's own clock: with layer time 12 and a delay of 1.5 the call is
    // due at 13.5. World time is handed over separately and is not part of that sum.
    layer->scheduled.Add(layer->time + delay, function, args, tag, GetWorldTime());
    return 0;
}

int DeleteScheduledFuncs(lua_State* L) {
    if (cScorer* layer = Layer(L, "is"))
        layer->scheduled.RemoveByName(Text128(lua_tostring(L, 2)).s);
    return 0;
}

int ExistsScheduledFunc(lua_State* L) {
    cScorer* layer = Layer(L, "is");
    // A valid layer gives a boolean, while wrong arguments or a bad layer give nothing; a script
    // that only tests for truth sees both as "no".
    return layer ? LuaPushResults(L, "b", int(layer->scheduled.Exists(Text128(lua_tostring(L, 2)).s))) : 0;
}

int PushPos(lua_State* L, cScorerPos* pos) {
    return LuaPushResults(L, "o", static_cast<cBaseScriptType*>(pos));
}

int GetScorerPos(lua_State* L) {
    return Fits(L, "s") ? PushPos(L, FindScorerPos(Text128(lua_tostring(L, 1)).s)) : 0;
}

int FirstScorerPosLua(lua_State* L) {
    // The empty letters make the function refuse a call with any argument at all, even nil.
    return Fits(L, "") ? PushPos(L, FirstScorerPos()) : 0;
}

int FirstVisibleScorerPosLua(lua_State* L) {
    return Fits(L, "") ? PushPos(L, FirstVisibleScorerPos()) : 0;
}

// The null pair ends the list and must stay last. These names share the table "Scorer" with those
// in kMessageFunctions, so a new name must be unused in both arrays.
const luaL_Reg kScorerFunctions[] = {
    {"NewItem", NewItem},
    {"Add", Add},
    {"GetItem", GetItem},
    {"Set", Set},
    {"Get", Get},
    {"Clear", Clear},
    {"Show", Show},
    {"Hide", Hide},
    {"SetCursor", SetCursor},
    {"SetDefault", SetDefault},
    {"GetDefault", GetDefault},
    {"GetActual", GetActual},
    {"SetOnCancel", SetOnCancel},
    {"SetOnExit", SetOnExit},
    {"SetOnNext", SetOnNext},
    {"SetOnPrev", SetOnPrev},
    {"SetOnSpecialHint", SetOnSpecialHint},
    {"SetMPFunc", SetMPFunc},
    {"SetPlayOnAcceptSound", SetPlayOnAcceptSound},
    {"SetPlayOnCancelSound", SetPlayOnCancelSound},
    {"SetIgnoreInputFrames", SetIgnoreInputFrames},
    {"GetMenuAccept", GetMenuAccept},
    {"AddSprite", AddSprite},
    {"RenderSprite", RenderSprite},
    {"SetMarkerSprite", SetMarkerSpriteLua},
    {"PreloadTexture", PreloadTexture},
    {"AddModel", AddModel},
    {"AddScheduledFunc", AddScheduledFunc},
    {"DeleteScheduledFuncs", DeleteScheduledFuncs},
    {"ExistsScheduledFunc", ExistsScheduledFunc},
    {"GetScorerPos", GetScorerPos},
    {"FirstScorerPos", FirstScorerPosLua},
    {"FirstVisibleScorerPos", FirstVisibleScorerPosLua},
    {nullptr, nullptr},
};

} // namespace

void LuaOpenScorerLib(lua_State* state) {
    // Both halves and the constants go under the one name "Scorer". The table is opened here
    // first, and the later calls then add to it.
    LuaOpenFiniteLibrary(state, "Scorer", kScorerFunctions);
    LuaOpenScorerMessageFunctions(state);
    LuaSetLibraryConstant(state, "Scorer", "SPR2D_FILTER_BLUR", SPR2D_FILTER_BLUR);
    LuaSetLibraryConstant(state, "Scorer", "SPR2D_FILTER_GLOW", SPR2D_FILTER_GLOW);
    LuaSetLibraryConstant(state, "Scorer", "SPR2D_FILTER_ALPHALUMINANCE", SPR2D_FILTER_ALPHALUMINANCE);
    LuaSetLibraryConstant(state, "Scorer", "SPR2D_FILTER_DESATURATE", SPR2D_FILTER_DESATURATE);
}

// Stores only the opener; the functions and constants become visible to scripts when
// LuaOpenScorerLib is run with a state.
void LuaInstallScorerLibrary() {
    LuaSetLibraryOpener(LUA_LIB_Scorer, LuaOpenScorerLib);
}
