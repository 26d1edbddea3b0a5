// The layers' fade, cinema bars and pop-up, the HUD-wide screen effects, the
// auto-save icon and the entity debug print.
#include "hud/core/ScorerOverlays.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/ModeloHandle.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/CameraState.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/ScreenEffectValues.h"
#include "Entities/Entity.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Random.h"
#include "Global/SaveVars/SaveVars.h"
#include "World/World.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/LoadingScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Draws full-screen colour fades, cinema bars, a message box and the save icon, and hands the
// renderer its screen-effect values. The update methods take a step s, move their stored times by
// it and then draw from the result, so a second call in one frame would run them twice as fast.
// Fades, bars and pop-ups keep their state per object, while noise, blur and eagle view share one
// ScreenEffectVars object whose fields are also bound to named variables. Positions are on a 640
// by 480 virtual screen.
const double kPi = 3.14159265358979323846;
// The variables below take the addresses of its fields while file-level objects are being built,
// so this reference must be initialised first. Inside one file that follows the order of
// declaration; g_pivotEntity stands above its variable for the same reason.
ScreenEffectVars& E = GetScreenEffectVars();
std::string g_pivotEntity;

cIGvar NoiseFactorBeginGvar("NoiseFactorBegin", &E.NoiseFactorBegin, 0, "Noise opacity at the start of a transition");
cIGvar NoiseFactorGvar("NoiseFactor", &E.NoiseFactor, 0, "Noise opacity");
cFGvar NoiseTimeGvar("NoiseTime", &E.NoiseTime, 0, "Time elapsed in the noise transition");
cFGvar NoiseEndTimeGvar("NoiseEndTime", &E.NoiseEndTime, 0, "Length of the noise transition");
cFGvar RadialBlurFactorBeginGvar("RadialBlurFactorBegin", &E.RadialBlurFactorBegin, 0, "Radial blur at the start");
cFGvar RadialBlurFactorEndGvar("RadialBlurFactorEnd", &E.RadialBlurFactorEnd, 0, "Radial blur at the end");
cFGvar RadialBlurTimeGvar("RadialBlurTime", &E.RadialBlurTime, 0, "Time elapsed in the radial blur transition");
cFGvar RadialBlurEndTimeGvar("RadialBlurEndTime", &E.RadialBlurEndTime, 0, "Length of the radial blur transition");
cSGvar RadialBlurPivotEntityGvar("RadialBlurPivotEntity", &g_pivotEntity, nullptr, 0,
                                 "Entity (and #node) at the centre of the radial blur");
cFGvar EagleViewFactorBeginGvar("EagleViewFactorBegin", &E.EagleViewFactorBegin, 0, "Eagle view at the start");
cFGvar EagleViewFactorEndGvar("EagleViewFactorEnd", &E.EagleViewFactorEnd, 0, "Eagle view at the end");
cFGvar EagleViewTimeGvar("EagleViewTime", &E.EagleViewTime, 0, "Time elapsed in the eagle view transition");
cFGvar EagleViewEndTimeGvar("EagleViewEndTime", &E.EagleViewEndTime, 0, "Length of the eagle view transition");

// The type is checked before the cast because FindGvar returns the common base. A missing
// variable, or one that is not a string, reads as an empty text.
const char* TextGvar(const char* name) {
    cGvar* g = FindGvar(name);
    if (g && g->GetType() == GVAR_TYPE_STRING)
        return static_cast<cSGvar*>(g)->GetValue();
    return "";
}

// The white sprite is shared, so the whole transform is set again here and nothing is left over
// from its last user. With a unit size of 1 the scale is the size in virtual pixels, and the zero
// pivot makes x, y the top left corner.
void FillScreen(float x, float y, float w, float h, uint32_t colour) {
    CSprite2D* white = GetWhiteSprite();
    if (!white)
        return;
    white->pivotX = white->pivotY = 0;
    white->unitSize = 1;
    white->aspectCorrection = 1;
    white->angle = 0;
    white->scaleX = w;
    white->scaleY = h;
    white->colour = colour;
    white->DrawAt(x, y);
}

// Ease-in, ease-out curve for f in 0..1: 0, 0.5 and 1 map to themselves, 0.25 gives 0.15625.
// Outside that range it does not clamp, so callers limit f first.
float Smooth(float f) {
    return f * f * (3 - 2 * f);
}

// The output order is R, G, B, A although alpha is the top byte of the packed colour;
// sScorerFade::Advance relies on this order when it packs the result again.
void Unpack(uint32_t c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF);
    out[1] = float((c >> 8) & 0xFF);
    out[2] = float(c & 0xFF);
    out[3] = float((c >> 24) & 0xFF);
}

// A linear transition of the effect strength: End while none runs.
float Transition(float begin, float end, float& time, float& endTime, float s) {
    // An end time of 0 means that no transition is running, which also keeps the division below
    // away from zero.
    if (endTime <= 0)
        return end;
    time += s;
    const float f = time / endTime;
    if (f >= 1) {
        // Clearing both times ends the transition, and later calls then take the early return with
        // the end value. The two are references to the shared variables, so scripts see them drop
        // to 0.
        time = 0;
        endTime = 0;
        return end;
    }
    return begin + f * (end - begin);
}

} // namespace

void sScorerFade::Start(uint32_t fromColour, uint32_t toColour, float time) {
    Unpack(fromColour, from);
    Unpack(toColour, to);
    if (time > 0) {
        timeLeft = duration = time;
    } else {
        // No time left makes Advance return the end colour at once; the duration only has to be
        // positive here, as it is the divisor.
        timeLeft = 0;
        duration = 0.1f;
    }
}

uint32_t sScorerFade::Advance(float s) {
    timeLeft = std::fmax(timeLeft - s, 0.0f);
    // The share of the start colour still left, running from 1 down to 0. Fading from opaque black
    // to alpha 0 over 2 s, a first step of 0.5 s leaves 1.5 s, so f is 0.75 and the alpha is
    // int(191.25) = 191.
    const float f = duration > 0 ? timeLeft / duration : 0;
    const float k = 1 - f;
    const uint32_t a = uint32_t(int(k * to[3] + f * from[3])) & 0xFF;
    if (a == 0)
        return 0;
    uint32_t c = a << 24;
    // Index 0 is red and goes to bit 16, green to bit 8 and blue to bit 0, the reverse of Unpack.
    for (int i = 0; i < 3; ++i)
        c |= (uint32_t(int(k * to[i] + f * from[i])) & 0xFF) << (16 - 8 * i);
    return c;
}

// A finished fade keeps drawing its end colour on every call, so a fade to an opaque colour covers
// the screen until another Start. One that ends at alpha 0 costs no drawing.
void sScorerFade::Update(float s) {
    const uint32_t c = Advance(s);
    if (c >> 24)
        FillScreen(0, 0, 640, 480, c);
}

void sCinemaBars::Set(bool turnOn, float t) {
    // A time of 0 jumps to the final state: time equals duration, so Advance gets a share of 1 and
    // returns the full height or none.
    if (t == 0) {
        on = turnOn;
        time = duration = 1;
        return;
    }
    // Asking again for the current state must not restart the movement.
    if (turnOn == on)
        return;
    // The share of the old movement still to run. At rest it is 0 and the new movement starts from
    // its beginning; when reversed at the midpoint it is 0.5, Smooth keeps it at 0.5, and the new
    // movement starts half done.
    const float e = duration > 0 ? 1 - time / duration : 0;
    time = t * Smooth(e);
    duration = t;
    on = turnOn;
}

float sCinemaBars::Advance(float s) {
    time = std::fmin(time + s, duration);
    float k = duration > 0 ? time / duration : 1;
    // Closing runs the same curve backwards, so time counts upwards in both directions.
    if (!on)
        k = 1 - k;
    return Smooth(k) * GetScorerVars().CinemaBlackBandHeight;
}

void sCinemaBars::Update(float s) {
    const float h = Advance(s);
    // Bars of one virtual pixel or less are not drawn, which also skips both fills while the bars
    // are off.
    if (h > 1) {
        FillScreen(0, 0, 640, h, 0xFF000000u);
        FillScreen(0, 480 - h, 640, h, 0xFF000000u);
    }
}

// Sheet and frame index are read from the text settings once, here, so a later change to the
// settings does not reach an existing box. The object owns the sprite, which is why copying is
// disabled.
cPopUpMessage::cPopUpMessage() {
    const TextSettings& t = GetTextSettings();
    sprite = new CSprite2D(t.MsgScorerSprite.c_str(), nullptr, 6, 0x10060);
    sprite->colour = 0xFFFFFFFF;
    spriteIndex = t.MsgScorerSpriteIndex;
}

cPopUpMessage::~cPopUpMessage() {
    delete sprite;
}

// Alpha is left alone: a message that replaces one still on screen goes on from the current
// opening instead of growing from nothing again.
void cPopUpMessage::Show(float px, float py, const char* message, float time) {
    timeLeft = time;
    text = message ? message : "";
    x = px;
    y = py;
}

// "Saved\nSlot 2" gives "Saved" and "Slot 2"; further line feeds stay in the second line. Texts
// too long for a buffer are cut and still terminated, and size2 must be at least 1 because the
// terminator is written without a check.
void cPopUpMessage::Lines(char* line1, int size1, char* line2, int size2) const {
    const char* t = text.c_str() ? text.c_str() : "";
    const char* feed = std::strchr(t, '\n');
    if (feed) {
        std::snprintf(line1, size_t(size1), "%.*s", int(feed - t), t);
        std::snprintf(line2, size_t(size2), "%s", feed + 1);
    } else {
        std::snprintf(line1, size_t(size1), "%s", t);
        line2[0] = 0;
    }
}

void cPopUpMessage::Update(int, float s) {
    // A box whose time is up is still updated until alpha has run down to 0, so that it can close.
    if (timeLeft <= 0 && alpha <= 0)
        return;
    timeLeft = std::fmax(timeLeft - s, 0.0f);
    char line1[512], line2[512];
    Lines(line1, sizeof(line1), line2, sizeof(line2));
    // Six per second opens or closes the box in a sixth of a second, about ten steps of 1/60 s.
    alpha += timeLeft > 0 ? 6 * s : -6 * s;
    alpha = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    CFont2D* little = GetFontByName("HoratioLittle");
    CFont2D* message = GetFontByName("Message");
    float size1[2] = {0, 0}, size2[2] = {0, 0};
    // Given an output size, PrintfBox measures the line here, and the box is built around that
    // size plus 10 virtual pixels of margin.
    if (little)
        little->PrintfBox(nullptr, size1, 0, 0, "%s", line1);
    float W = (size1[0] + 10) * alpha, H = (size1[1] + 10) * alpha;
    const bool two = line2[0] != 0;
    if (two && message) {
        message->PrintfBox(nullptr, size2, 0, 0, "%s", line2);
        W = std::fmax(W, size2[0]);
        H += size2[1];
    }
    const float h2 = two ? size2[1] : 0;
    const float bw = W * alpha, bh = H * alpha;
    DrawCornerBox(sprite, spriteIndex, x - bw / 2, y - bh / 2, bw, bh, 0xDF000000u, 0.1f, 0.1f);
    // Text appears only in the fully open box, so it never sticks out of one that is still growing
    // or shrinking.
    if (alpha != 1)
        return;
    // The remaining time drives a triangle wave between 128 and 255 that repeats every 254/762 s,
    // three times a second. With 1 s left, 762 % 254 is 0 and b is 128.
    const int b = 255 - std::abs(int(timeLeft * 762) % 254 - 127);
    // The multiplication copies b into all four bytes, so opacity pulses together with brightness.
    const uint32_t colour = uint32_t(b) * 0x01010101u;
    if (little) {
        // The two lines are centred h2 apart around y; with a single line h2 is 0 and it sits on y
        // itself.
        little->printFlags = TEXT_ALIGN_CENTER;
        little->colour = colour;
        little->Printf(x, y - h2 / 2, 19, "%s", line1);
    }
    if (two && message) {
        message->printFlags = TEXT_ALIGN_CENTER;
        message->colour = colour;
        message->Printf(x, y + h2 / 2, 19, "%s", line2);
    }
}

void cPopUpMessage::PassToLoadingScreen() const {
    if (!Showing()) {
        SetLoadingTexts("", "");
        return;
    }
    char line1[512], line2[512];
    Lines(line1, sizeof(line1), line2, sizeof(line2));
    SetLoadingTexts(line1, line2);
}

// A function-local static is built on first use, so variables set up before main can bind to it in
// whatever order the files are initialised.
ScreenEffectVars& GetScreenEffectVars() {
    static ScreenEffectVars vars;
    return vars;
}

// The pointer belongs to the stored string and is good only until the pivot text changes.
const char* RadialBlurPivotEntity() {
    return g_pivotEntity.c_str();
}

void SetRadialBlurPivotEntity(const char* text) {
    g_pivotEntity = text ? text : "";
}

void ResetScreenEffects() {
    // Assigning in place keeps the object's address, which the bound variables hold.
    GetScreenEffectVars() = ScreenEffectVars();
    g_pivotEntity.clear();
}

// Like Transition, but eased and in whole numbers. From 0 to 200 over 1 s, a step of 0.25 s gives
// int(0.15625 * 200) = 31. Without a running transition f stays 1 and NoiseFactor is returned.
int AdvanceNoise(float s) {
    ScreenEffectVars& v = GetScreenEffectVars();
    float f = 1;
    if (v.NoiseEndTime > 0) {
        v.NoiseTime += s;
        f = v.NoiseTime / v.NoiseEndTime;
        if (f >= 1) {
            v.NoiseTime = 0;
            v.NoiseEndTime = 0;
            f = 1;
        } else {
            f = Smooth(f);
        }
    }
    return int((1 - f) * float(v.NoiseFactorBegin) + f * float(v.NoiseFactor));
}

void UpdateScreenEffects(int, float s) {
    ScreenEffectVars& v = GetScreenEffectVars();
    const int noise = AdvanceNoise(s);
    if (noise > 1)
        if (CSprite2D* n = GetNoiseSprite()) {
            n->pivotX = n->pivotY = 0;
            n->unitSize = 0;
            n->sizeX = 320;
            n->sizeY = 240;
            n->scaleX = n->scaleY = 1;
            n->angle = 0;
            n->colour = uint32_t(noise & 0xFF) << 24 | 0xFFFFFFu;
            // A new random texture offset between 0 and 2 per call makes the noise flicker; the
            // span of 2 added below stays constant, so the grain keeps its size.
            const float u = float(Rand() & 0x7FFF) * 2.0f / 32767.0f;
            const float w = float(Rand() & 0x7FFF) * 2.0f / 32767.0f;
            n->leftU = u;
            n->topV = w;
            n->rightU = u + 2;
            n->bottomV = w + 2;
            n->DrawAt(0, 0);
        }

    ScreenEffectValues& rt = GetScreenEffectValues();
    const float blur = Transition(v.RadialBlurFactorBegin, v.RadialBlurFactorEnd, v.RadialBlurTime,
                                  v.RadialBlurEndTime, s);
    if (!g_pivotEntity.empty())
        if (cWorld* world = GetWorld()) {
            // "Door#Hinge" splits into entity "Door" and node "Hinge". Without a '#' the position
            // is npos, and substr then takes the whole text as the entity name.
            const size_t hash = g_pivotEntity.find('#');
            const std::string entityName = g_pivotEntity.substr(0, hash);
            const std::string node = hash == std::string::npos ? std::string() : g_pivotEntity.substr(hash + 1);
            cEntity* e = world->FindEntity(entityName.c_str());
            if (e && e->IsTypeHash(EntityType::Obj)) {
                V3D p;
                e->GetPosition(&p);
                CModeloHandle* model = node.empty() ? nullptr : e->GetModelHandle();
                // A missing model, an unknown node or a failed matrix read falls back to the
                // entity's own position. If the entity is not found or is not an Obj, the previous
                // pivot stays in place.
                const int index = model ? model->FindNode(node.c_str()) : -1;
                M4D m;
                if (index >= 0 && model->GetNodeMatrix(&m, index, nullptr))
                    p = m.GetTranslation();
                rt.RT_RadialBlurPivot[0] = p.x;
                rt.RT_RadialBlurPivot[1] = p.y;
                rt.RT_RadialBlurPivot[2] = p.z;
                rt.RT_RadialBlurPivot[3] = 0;
            }
        }
    if (blur <= 0) {
        rt.RT_RadialBlurPivot2D[0] = -1;
        rt.RT_RadialBlurPivot2D[1] = -1;
    }
    rt.RT_RadialBlurValue = blur;
    rt.RT_EagleViewValue = Transition(v.EagleViewFactorBegin, v.EagleViewFactorEnd, v.EagleViewTime,
                                      v.EagleViewEndTime, s);
}

bool SaveIconPlace(float* x, float* y) {
    const ScorerVars& v = GetScorerVars();
    bool draw = IsSaveBusy();
    // Without a save in progress, the forced icon still needs an empty DLC warning and menu page 1
    // or 6. The outputs are written only when the result is true.
    if (!draw && v.ForceShowSaveIcon && SaveDLCWarningText()[0] == 0) {
        sHudMenuState menu;
        draw = ReadHudMenu(&menu) && (menu.page == 1 || menu.page == 6);
    }
    if (!draw)
        return false;
    if (v.ForceShowSaveIcon) {
        // Moves the forced icon with the display shape: d is 0 at 16:9, giving 170, 110, and about
        // 1.01 at 4:3, giving roughly 200, 135.
        const float d = (16.0f / 9.0f - GetRenderVars().PhysicalAspectRatio) * 2.2727273f;
        *x = 170 + 30 * d;
        *y = 110 + 25 * d;
    } else {
        *x = 550;
        *y = 200;
    }
    return true;
}

void DrawAutoSaveIcon() {
    float x = 0, y = 0;
    if (SaveIconPlace(&x, &y))
        DrawSaveIcon(GetHudSprite(), x, y);
}

void DrawSaveIcon(CSprite2D* sprite, float x, float y) {
    if (!sprite || GetScorerVars().NoHUD != 0)
        return;
    double (*appTime)() = GetHudShellHooks().appTime;
    // Without a time hook the icon is drawn standing still, as at time 0.
    const double t = appTime ? appTime() : 0;
    // Folds an angle into the range above -pi up to and including pi: 3pi/2 becomes 5pi/2, fmod
    // leaves pi/2, and the result is -pi/2. Working in double keeps the turn smooth when the time
    // is large.
    auto wrap = [](double a) {
        a = std::fmod(a + kPi, 2 * kPi);
        if (a <= 0)
            a += 2 * kPi;
        return float(a - kPi);
    };
    // A triangle wave of opaque grey, 255 at the start of a cycle and 223 in its middle.
    auto grey = [](double cycles) {
        const double f = cycles - std::floor(cycles);
        const uint32_t g = uint32_t(std::fabs((f - 0.5) * 64) + 223) & 0xFF;
        return 0xFF000000u | g << 16 | g << 8 | g;
    };
    sprite->pivotX = sprite->pivotY = 0.5f;
    sprite->scaleX = sprite->scaleY = 1;
    sprite->colour = grey(5 * t);
    sprite->angle = wrap(t * kPi / 2);
    sprite->DrawFrameAt(110, x, y);
    // The second frame pulses at its own rate and turns the opposite way, a quarter turn per unit
    // of time like the first.
    sprite->colour = grey(2 * t);
    sprite->angle = wrap(-t * kPi / 2);
    sprite->DrawFrameAt(111, x, y);
    // The sprite belongs to the caller, so the rotation is taken off again; pivot, scale and
    // colour stay as set here.
    sprite->angle = 0;
}

void DrawEntityDebugData(cEntity* entity) {
    const char* path = TextGvar("DebugShowData");
    if (!entity || !path[0])
        return;
    V3D p;
    entity->GetPosition(&p);
    DrawEntityDebugValue(p, path, entity);
}

void DrawEntityDebugValue(const V3D& position, const char* path, cBaseScriptType* object) {
    ScreenPoint s;
    float inverseDepth = 0;
    if (!object || !path || !ProjectToScreen(position, &s, &inverseDepth, true) || inverseDepth <= 0)
        return;
    CFont2D* font = GetFontByName("Terminal8");
    if (!font)
        return;
    // The zeros matter because an accessor may leave a component unwritten: cScorerPos does not
    // set the fourth one for "Pos" or "LocalPos", which then prints as 0.
    double a = 0, b = 0, c = 0, d = 0;
    double number = 0;
    int integer = 0;
    bool flag = false;
    const char* text = nullptr;
    // The member's type is found by trying each reader in turn, and the first to accept the path
    // decides the format. The final false asks for a read, not a write.
    if (object->AccessVector4(path, &a, &b, &c, &d, false)) {
        font->Printf(s.x, s.y - 15, 9, "%f", a);
        font->Printf(s.x, s.y - 5, 9, "%f", b);
        font->Printf(s.x, s.y + 5, 9, "%f", c);
        font->Printf(s.x, s.y + 15, 9, "%f", d);
    } else if (object->AccessFloat(path, &number, false)) {
        font->Printf(s.x, s.y, 9, "%f", number);
    } else if (object->AccessInt(path, &integer, false)) {
        font->Printf(s.x, s.y, 9, "%d", integer);
    } else if (object->AccessBool(path, &flag, false)) {
        font->Printf(s.x, s.y, 9, "%s", flag ? "true" : "false");
    } else if (object->AccessString(path, &text, false)) {
        font->Printf(s.x, s.y, 9, "%s", text ? text : "");
    } else if (const char* dot = std::strchr(path, '.')) {
        // Reached only when no reader took the whole path. "a.b.c" fetches object "a" and calls
        // again with "b.c", printing at the same position; a missing or null inner object prints
        // nothing.
        const std::string member(path, size_t(dot - path));
        cBaseScriptType* inner = nullptr;
        if (object->AccessObject(member.c_str(), &inner, false) && inner)
            DrawEntityDebugValue(position, dot + 1, inner);
    }
}
