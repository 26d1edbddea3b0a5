// The eclipse rollers: three strips of symbols in a panel; a script starts a
// one-symbol move, the item animates it, snaps it and calls the script back.
#include "Global/Gvar/Gvar.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/Scorer.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/PuzzleShared.h"

#include <string>

using namespace puzzle;

namespace {

// The puzzle's state lives in these variables, shared by all eclipse items and open to the rest of
// the program by name. An item itself owns only its sprites, whose V coordinates hold the roller
// positions.
cIGvar HiddenGvar("EclipseHidden", 0, 0, "Eclipse rollers hidden");
cIGvar MovementAGvar("EclipseMovementA", 0, 0, "Roller A moving");
cIGvar MovementBGvar("EclipseMovementB", 0, 0, "Roller B moving");
cIGvar MovementCGvar("EclipseMovementC", 0, 0, "Roller C moving");
cIGvar UpGvar("EclipseUp", 0, 0, "Eclipse movement up");
cIGvar InitAGvar("EclipseInitA", 1, 0, "Roller A symbol at set-up");
cIGvar InitBGvar("EclipseInitB", 1, 0, "Roller B symbol at set-up");
cIGvar InitCGvar("EclipseInitC", 1, 0, "Roller C symbol at set-up");
cIGvar SetupGvar("EclipseSetup", 0, 0, "Eclipse set-up requested");
cFGvar InitGvar("EclipseInit", 0.0f, 0, "Top coordinate of the moving roller at its start");
cFGvar TimerGvar("EclipseTimer", 1.0f, 0, "Seconds left of the eclipse movement");
cIGvar AuxGvar("EclipseAux", 0, 0, "Eclipse movement start recorded");
cIGvar BlinkingAGvar("EclipseBlinkingA", 0, 0, "Roller A blinking");
cIGvar BlinkingBGvar("EclipseBlinkingB", 0, 0, "Roller B blinking");
cIGvar BlinkingCGvar("EclipseBlinkingC", 0, 0, "Roller C blinking");

// Sprite slots: panel, rollers A, B, C, highlight.
enum { PANEL, ROLLER_A, ROLLER_B, ROLLER_C, HIGHLIGHT };

constexpr float kScaleA = 0.45703039f;
constexpr float kScaleB = 0.57128239f;

// Ties one roller to its variables and its sprite slot. symbols is the number of symbols on the
// strip, so one symbol is 1 / symbols of the texture's height; x is the offset from the panel's
// left position.
struct sRoller {
    cIGvar& movement;
    cIGvar& blinking;
    cIGvar& init;
    int slot;
    float symbols;
    float x;
};

sRoller g_rollers[3] = {
    {MovementAGvar, BlinkingAGvar, InitAGvar, ROLLER_A, 12, 28},
    {MovementBGvar, BlinkingBGvar, InitBGvar, ROLLER_B, 30, 91},
    {MovementCGvar, BlinkingCGvar, InitCGvar, ROLLER_C, 12, 153},
};

// The type is checked before the cast. A missing or non-float variable counts as 1.7777778, a wide
// screen.
float PhysicalAspect() {
    cGvar* g = FindGvar("PhysicalAspectRatio");
    return g && g->GetType() == GVAR_TYPE_FLOAT ? static_cast<cFGvar*>(g)->GetValue() : 1.7777778f;
}

} // namespace

cEclipseSliderScorer::~cEclipseSliderScorer() {
    for (CSprite2D*& s : sprites) {
        delete s;
        s = nullptr;
    }
}

int cEclipseSliderScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    struct sFlag {
        const char* name;
        cIGvar& var;
    };
    const sFlag flags[] = {
        {"Hide", HiddenGvar},         {"Setup", SetupGvar},         {"MovementA", MovementAGvar},
        {"MovementB", MovementBGvar}, {"MovementC", MovementCGvar}, {"BlinkingA", BlinkingAGvar},
        {"BlinkingB", BlinkingBGvar}, {"BlinkingC", BlinkingCGvar}, {"Up", UpGvar},
    };
    // Flags are stored as 0 or 1 because Render compares most of them with exactly 1: a script
    // that sets 5 still starts a move.
    for (const sFlag& f : flags)
        if (Is(p, f.name) && value) {
            if (set)
                f.var.SetValue(*value != 0 ? 1 : 0);
            else
                *value = f.var.GetValue();
            return 3;
        }
    // These are symbol numbers starting at 1, not flags, so they are stored unchanged.
    const sFlag inits[] = {{"InitA", InitAGvar}, {"InitB", InitBGvar}, {"InitC", InitCGvar}};
    for (const sFlag& f : inits)
        if (Is(p, f.name) && value) {
            if (set)
                f.var.SetValue(*value);
            else
                *value = f.var.GetValue();
            return 3;
        }
    static const char* const kFiles[5] = {"File1", "File2", "File3", "File4", "File5"};
    // The index is also the sprite slot: File1 is the panel, File2 to File4 are rollers A to C and
    // File5 is the highlight.
    for (int i = 0; i < 5; ++i) {
        if (!Is(p, kFiles[i]) || !set || !text)
            continue;
        // The name is copied before the old sprite is deleted; a null name becomes an empty one.
        const std::string file = *text ? *text : "";
        const bool roller = i >= ROLLER_A && i <= ROLLER_C;
        delete sprites[i];
        CSprite2D* s = sprites[i] = NewSprite(file.c_str(), 3, roller ? 0x10030 : 0x10020);
        s->scaleX = 0.8f;
        s->scaleY = i == ROLLER_B ? kScaleB : roller ? kScaleA : 0.8f;
        // Shows one symbol of the strip: a thirtieth for roller B, a twelfth for A and C. Must
        // agree with symbols in g_rollers.
        if (roller)
            s->bottomV = i == ROLLER_B ? 1.0f / 30.0f : 1.0f / 12.0f;
        return 1;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

// Does nothing until all five sprites are loaded; moves and set-up requests wait until then too.
// After that it advances a move, applies a set-up request and draws, in that order.
void cEclipseSliderScorer::Render(int layerIndex) {
    for (CSprite2D* s : sprites)
        if (!s)
            return;
    // Moves run on the step of layer 0, whichever layer draws the item; only the highlight below
    // uses the item's own layer.
    const cScorer* layer0 = GetScorerLayer(0);
    const float step = layer0 ? layer0->step : 0.0f;
    static cPy_Function checkUp, checkDown;
    if (!checkUp.IsSet())
        checkUp.SetFunc("PuzzleEclipse.CheckMoveUp");
    if (!checkDown.IsSet())
        checkDown.SetFunc("PuzzleEclipse.CheckMoveDown");

    // One roller moves per frame, served in the order A, C, B.
    static const int kOrder[3] = {0, 2, 1};
    // Start position, timer and start flag exist once for all rollers, so moves are served one at
    // a time. A roller that has to wait keeps its movement flag at 1.
    for (int r : kOrder) {
        sRoller& roller = g_rollers[r];
        if (roller.movement.GetValue() != 1)
            continue;
        CSprite2D* s = sprites[roller.slot];
        const float d = 1.0f / roller.symbols;
        // Records the start on the first frame of a move only, so the snap at the end does not
        // depend on how the frame steps added up.
        if (AuxGvar.GetValue() == 0) {
            AuxGvar.SetValue(1);
            InitGvar.SetValue(s->topV);
        }
        const bool up = UpGvar.GetValue() == 1;
        // A move covers one symbol per unit of time. For roller A, d is 1/12, so a step of 0.5
        // shifts the strip by 1/24; up lowers V.
        s->topV += up ? -step * d : step * d;
        s->bottomV = s->topV + d;
        TimerGvar.SetValue(TimerGvar.GetValue() - step);
        if (TimerGvar.GetValue() < 0) {
            // The variables are reset and the strip is snapped before the script is called, so a
            // callback that starts another move begins from a settled position.
            roller.movement.SetValue(0);
            TimerGvar.SetValue(1.0f);
            AuxGvar.SetValue(0);
            // The snap: exactly one symbol from where the move began.
            s->topV = InitGvar.GetValue() + (up ? -d : d);
            s->bottomV = s->topV + d;
            (up ? checkUp : checkDown).Call(false);
        }
        break;
    }

    // A set-up request is served once and then cleared. InitA = 3 gives roller A bottomV 3/12 and
    // topV 2/12, its third symbol.
    if (SetupGvar.GetValue() == 1) {
        for (sRoller& roller : g_rollers) {
            CSprite2D* s = sprites[roller.slot];
            s->bottomV = float(roller.init.GetValue()) / roller.symbols;
            s->topV = s->bottomV - 1.0f / roller.symbols;
        }
        SetupGvar.SetValue(0);
    }

    // Hiding stops only the drawing; moves, callbacks and set-up above still run.
    if (HiddenGvar.GetValue() != 0)
        return;
    // Screens of 4:3 or narrower place the panel at 20, wider ones at -70, left of the 0
    // coordinate.
    const float x = PhysicalAspect() <= 1.3333334f ? 20.0f : -70.0f;
    // The rollers go first so that the panel is drawn over them.
    for (sRoller& roller : g_rollers)
        sprites[roller.slot]->DrawAt(x + roller.x, 380);
    sprites[PANEL]->DrawAt(x, 280);
    for (sRoller& roller : g_rollers) {
        if (roller.blinking.GetValue() != 1)
            continue;
        const cScorer* owner = GetScorerLayer(layerIndex);
        const float clock = owner ? owner->time : 0.0f;
        CSprite2D* h = sprites[HIGHLIGHT];
        const uint32_t colour = h->colour;
        // A triangle wave: alpha is 255 at clock 0, falls to 0 at 2/3 and is back at 255 at 4/3.
        const int alpha = ToInt(std::fabs(std::fmod(clock * 1.5f, 2.0f) - 1.0f) * 255.0f);
        h->colour = uint32_t(alpha) << 24 | 0xFFFFFFu;
        h->DrawAt(x + roller.x - 13, 373);
        h->colour = colour;
        // One highlight at most: the first blinking roller in the order A, B, C gets it.
        break;
    }
}
