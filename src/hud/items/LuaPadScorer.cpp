// The script pad item: a script handler, shared by every such item, draws
// pad prompts and texts through the item's methods.
#include "hud/items/InfoScorers.h"

#include "Engine3d/Engine/Font2D.h"
#include "Global/Script/ScriptHooks.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/MiniGames.h"
#include "hud/settings/LoadingSettings.h"

#include <cstring>

namespace {

// The values index kMethods, so both lists must keep the same order; CallFunction also compares
// the found row number with PUSHING_BUTTON and RENDER_TEXT.
enum { STICK_UP, STICK_DOWN, STICK_LEFT, STICK_RIGHT, CENTER_STICK, PUSHING_BUTTON, RENDER_TEXT };

// One letter per argument, in the order CallFunction reads them: f for a float, s for a string.
const struct {
    const char* name;
    const char* letters;
} kMethods[] = {
    {"DrawStickUp", "fff"},    {"DrawStickDown", "fff"}, {"DrawStickLeft", "fff"},      {"DrawStickRight", "fff"},
    {"CenterStick", "fff"},    {"DrawPushingButton", "ffff"}, {"RenderText", "ffsff"},
};

} // namespace

cLuaPadScorer::cLuaPadScorer() = default;
cLuaPadScorer::~cLuaPadScorer() = default;

// Returns 1 for a text and 2 for a number. OnRender reads or replaces the handler shared by all
// these items, while a write to a stick position falls through to the base class.
int cLuaPadScorer::AccessAny(const char* name, bool set, const char** text, double* number, int* integer) {
    if (name && text && !std::strcmp(name, "OnRender")) {
        if (set)
            LuaPadRenderFunction().SetFunc(*text);
        else
            *text = LuaPadRenderFunction().GetName();
        return 1;
    }
    if (name && number && !set && (!std::strcmp(name, "StickXPos") || !std::strcmp(name, "StickYPos"))) {
        float px = 0, py = 0;
        // Index 5 is the letter after "Stick", the only place where the two accepted names differ.
        CPadScorerManager::GetInstance()->GetStickValues(&px, &py);
        *number = name[5] == 'X' ? px : py;
        return 2;
    }
    return cScorerItem::AccessAny(name, set, text, number, integer);
}

int cLuaPadScorer::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    int method = -1;
    for (int i = 0; name && i < int(sizeof(kMethods) / sizeof(kMethods[0])); ++i)
        if (!std::strcmp(name, kMethods[i].name))
            method = i;
    if (method < 0)
        return cScorerItem::CallFunction(name, args, state);
    // A known method called without arguments draws nothing and returns 1, whereas one that has
    // drawn returns 0.
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (!in.Match(kMethods[method].letters))
        return cScorerItem::CallFunction(name, args, state);
    // Every signature starts with x and y; what follows depends on the method.
    float px = 0, py = 0;
    in.ReadFloat(&px);
    in.ReadFloat(&py);
    if (method == RENDER_TEXT) {
        char text[256];
        float burn = 0, alpha = 0;
        if (!in.ReadString(text, sizeof(text)) || !in.ReadFloat(&burn) || !in.ReadFloat(&alpha))
            return 0;
        CFont2D* font = GetFontByName("Horatio");
        if (!font)
            return 0;
        // Clamped before the shift so that the value fits the top byte: 300 gives 255, -5 gives 0
        // and 127.9 gives 127.
        const int a = alpha <= 0 ? 0 : (alpha >= 255 ? 255 : int(alpha));
        font->colour = uint32_t(a) << 24 | 0x00FFFFFFu;
        font->printFlags = TEXT_ALIGN_CENTER;
        font->effectBits = TEXT_FX_DARKNESS | (burn > 0 ? uint32_t(TEXT_FX_BURN) : 0u);
        // Printed as it stands: a script text is never a format.
        font->Printf(px, py, 27, "%s", text);
        return 0;
    }
    CPadScorerManager* pad = CPadScorerManager::GetInstance();
    // The third argument is the speed for the stick prompts but the button number for
    // DrawPushingButton, which reads a fourth as well.
    float third = 0;
    in.ReadFloat(&third);
    const float place[2] = {px, py};
    if (method == PUSHING_BUTTON) {
        float s = 0;
        in.ReadFloat(&s);
        ShowMiniGameButtonFast(nullptr, place, int(third), s);
        return 0;
    }
    // Without a speed the prompt follows the real stick.
    const float s = third;
    const bool real = s <= 0;
    switch (method) {
    case STICK_UP:
        pad->ShowStickUp(place, real, s);
        break;
    case STICK_DOWN:
        pad->ShowStickDown(place, real, s);
        break;
    case STICK_LEFT:
        pad->ShowStickLeft(place, real, s);
        break;
    case STICK_RIGHT:
        pad->ShowStickRight(place, real, s);
        break;
    // Only CENTER_STICK gets here, and it passes false whatever the speed.
    default:
        pad->ShowStickCentre(place, false, s);
        break;
    }
    return 0;
}

void cLuaPadScorer::Render(int) {
    cPy_Function& handler = LuaPadRenderFunction();
    if (GetScorerVars().NoHUD != 0 || !handler.IsSet())
        return;
    // Pushed before the call so that the handler receives the item it has to draw through.
    handler.PushObject(this);
    handler.Call(false);
}
