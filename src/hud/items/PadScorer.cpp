// The pad picture item: input values, fades and the quads it draws.
#include "hud/items/PadScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Math/Matrix.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/items/SpriteScorer.h"
#include "hud/minigames/MiniGames.h"

#include <cmath>
#include <cstring>

// The flag is a local static so that it exists as soon as anyone asks for it. The variable below
// takes its address during static initialisation, when the order between source files is not
// fixed.
bool& ShowScorerPad() {
    static bool on = false;
    return on;
}

namespace {

cBGvar ShowScorerPadGvar("ShowScorerPad", &ShowScorerPad(), 0, "show the Scorer Pad");

// The action names in the table below belong to this set; BuildQuads draws nothing while another
// set is current.
constexpr int kWalkSet = 3;

// The "Walk" action of each pad code; the right stick's directions and
// codes 18 and 19 have none.
const char* const kCodeActions[24] = {
    "Forward",
    "Backward",
    "StrafeTurnLeft",
    "StrafeTurnRight",
    "TakeSpecial",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "TakeSpecialPlus",
    "Jump",
    "RangedAttack",
    "DirectionalAttack",
    "AreaAttack",
    "Special",
    "Parry",
    "SpecialPlus",
    "Grip",
    nullptr,
    nullptr,
    "DigitalUp",
    "DigitalDown",
    "DigitalLeft",
    "DigitalRight",
};

uint32_t Channel(uint32_t c, int shift) {
    return (c >> shift) & 0xFFu;
}

// The corners of a w x h rectangle about the centre, turned by angle.
void Rect(float w, float h, float angle, float out[8]) {
    // The corners go top left, top right, bottom left, bottom right. Render's index list and its
    // texture coordinates rely on this order. With y growing downwards a positive angle turns
    // clockwise, so a quarter turn makes an upward arrow point right.
    const float c[8] = {-0.5f * w, -0.5f * h, 0.5f * w, -0.5f * h, -0.5f * w, 0.5f * h, 0.5f * w, 0.5f * h};
    const float cs = std::cos(angle), sn = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = c[2 * i] * cs - c[2 * i + 1] * sn;
        out[2 * i + 1] = c[2 * i] * sn + c[2 * i + 1] * cs;
    }
}

} // namespace

// The range is tested before the table is read. Codes without an action and actions that cannot be
// read both count as 0, which callers see as "not pressed".
float cPadScorer::CodeValue(int code, int player) {
    if (code < 0 || code >= 24 || !kCodeActions[code])
        return 0;
    float v = 0;
    return GetActionValue("Walk", kCodeActions[code], player, &v) ? v : 0.0f;
}

cPadScorer::cPadScorer() {
    sprite = new CSprite2D(GetMiniGameVars().HUDmgPath.c_str(), nullptr, 3, 0x10060);
}

cPadScorer::~cPadScorer() {
    delete sprite;
}

// Both arrays must keep the same order, because a name's index in one picks the field in the
// other.
bool cPadScorer::AccessBool(const char* p, bool* value, bool set) {
    bool* fields[6] = {&bShowRStick, &bShowLStick, &bShowButtons, &bShowCross, &bShowLTriggers, &bShowRTriggers};
    static const char* const kNames[6] = {"bShowRStick", "bShowLStick",    "bShowButtons",
                                          "bShowCross",  "bShowLTriggers", "bShowRTriggers"};
    for (int i = 0; i < 6; ++i)
        if (p && !std::strcmp(p, kNames[i])) {
            if (set)
                *fields[i] = *value;
            else
                *value = *fields[i];
            return true;
        }
    return cScorerItem::AccessBool(p, value, set);
}

bool cPadScorer::AccessFloat(const char* p, double* value, bool set) {
    if (p && !std::strcmp(p, "TimeOut")) {
        if (set)
            TimeOut = float(*value);
        else
            *value = TimeOut;
        return true;
    }
    return cScorerItem::AccessFloat(p, value, set);
}

// Script properties arrive here and are passed to the typed accessors. The result names the kind
// handled, 2 for a number and 3 for an integer, and flags are handed back as 1 or 0.
int cPadScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (p && !std::strcmp(p, "TimeOut") && number)
        return AccessFloat(p, number, set) ? 2 : 0;
    if (p && !std::strncmp(p, "bShow", 5) && value) {
        bool b = *value != 0;
        // A name may start with bShow and still be none of the six flags; the base class then gets
        // the untouched request.
        if (!AccessBool(p, &b, set))
            return cScorerItem::SetProperty(p, set, text, number, value);
        if (!set)
            *value = b ? 1 : 0;
        return 3;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

bool cPadScorer::VectorProperty(const char* p, bool set, float* vx, float* vy, float* vz, float* vw) {
    if (!p)
        return false;
    struct Named {
        const char* name;
        float* pos;
        uint32_t* colour;
    };
    // Each entry has either a position or a colour and leaves the other null. The loop below picks
    // its branch by that, so a new entry must keep to it.
    const Named kFields[9] = {
        {"PosRStick", PosRStick, nullptr},
        {"PosLStick", PosLStick, nullptr},
        {"PosButtons", PosButtons, nullptr},
        {"PosCross", PosCross, nullptr},
        {"PosLTriggers", PosLTriggers, nullptr},
        {"PosRTriggers", PosRTriggers, nullptr},
        {"btnOn", nullptr, &btnOn},
        {"btnOff", nullptr, &btnOff},
        {"btnOut", nullptr, &btnOut},
    };
    for (const Named& f : kFields) {
        if (std::strcmp(p, f.name) != 0)
            continue;
        // A position uses only the first two components. Reading one sets the third to 0 and
        // leaves the fourth as it was. A colour uses all four, in the order red, green, blue,
        // alpha: 0xFF404040 reads as 64, 64, 64, 255.
        if (f.pos) {
            if (set) {
                f.pos[0] = *vx;
                f.pos[1] = *vy;
            } else {
                *vx = f.pos[0];
                *vy = f.pos[1];
                *vz = 0;
            }
        } else if (set) {
            *f.colour = PackScorerColor(*vx, *vy, *vz, *vw);
        } else {
            *vx = float(Channel(*f.colour, 16));
            *vy = float(Channel(*f.colour, 8));
            *vz = float(Channel(*f.colour, 0));
            *vw = float(Channel(*f.colour, 24));
        }
        return true;
    }
    return cScorerItem::VectorProperty(p, set, vx, vy, vz, vw);
}

// The fallback of 1 also keeps a frame of zero width from causing a division by zero. A frame 64
// wide and 32 high gives 0.5.
float cPadScorer::FrameAspect(int frame) {
    int fw = 0, fh = 0;
    if (!sprite || !sprite->GetFrameRect(frame, &fw, &fh) || fw <= 0 || fh <= 0)
        return 1.0f;
    return float(fh) / float(fw);
}

// A pressed input shows btnOn and refills its timer. On release the colour jumps to btnOff and
// then blends to btnOut over TimeOut. With the default colours, TimeOut 0.5 and dt 0.1, the first
// released frame has t = 0.8 and an alpha of 0.8 * 255 + 0.2 * 64, cut to 216.
uint32_t cPadScorer::FadeColour(int timer, bool pressed, float dt) {
    float& t = fadeTimers[timer];
    if (pressed) {
        t = 1.0f;
        return btnOn;
    }
    // A TimeOut of 0 or less takes the whole timer at once, which gives btnOut in the first
    // released frame and avoids the division.
    t -= TimeOut > 0 ? dt / TimeOut : 1.0f;
    if (t < 0)
        return btnOut;
    uint32_t c = 0;
    for (int shift : {24, 16, 8, 0}) {
        const float v = t * float(Channel(btnOff, shift)) + (1.0f - t) * float(Channel(btnOut, shift));
        // Each channel is limited before it is shifted into place, so a blend outside 0 to 255
        // cannot disturb the other channels.
        c |= (uint32_t(v < 0 ? 0 : v > 255 ? 255 : int(v)) & 0xFFu) << shift;
    }
    return c;
}

// Quads are appended in drawing order, later ones on top. When the picture is not shown the call
// returns before touching the fade timers, so a fade stops and goes on from the same point later.
void cPadScorer::BuildQuads(int player, float dt, std::vector<sPadQuad>* out) {
    if (!ShowScorerPad() || GetCurrentActionSet() != kWalkSet)
        return;
    // Sizes are based on a 32 unit grid: with w = 64, sx is 2, and a position of 60 lies 120 to
    // the right of x.
    const float W = w, H = h, sx = W / 32.0f, sy = H / 32.0f;
    const float Px = x, Py = y;
    auto value = [&](int code) { return CodeValue(code, player); };
    auto frameQuad = [&](int frame, float cx, float cy, float qw, float qh, float angle, uint32_t colour) {
        sPadQuad q{frame, cx, cy, {}, colour};
        // The quad is turned at a width of 1 and stretched afterwards. The stretch therefore
        // follows the screen axes, even for an arrow that has been turned on its side.
        Rect(1.0f, FrameAspect(frame), angle, q.corners);
        for (int i = 0; i < 4; ++i) {
            q.corners[2 * i] *= qw;
            q.corners[2 * i + 1] *= qh;
        }
        out->push_back(q);
    };
    // A stick is a fixed base, a cap that tilts over it and, while it is pushed in, a mark above
    // it. The order of the pushes puts the cap over the base.
    auto stick = [&](float cx, float cy, int cap, float dx, float dy, bool pressed) {
        sPadQuad base{2, cx, cy, {}, 0xFFFFFFFFu};
        Rect(W, H, 0, base.corners);
        out->push_back(base);
        sPadQuad top{cap, cx, cy, {}, 0};
        const float sq[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
        // Full deflection turns the cap by about 0.63 radians, or 36 degrees. Vertical movement
        // turns it about the x axis and horizontal movement about the y axis.
        const V3D angles(dy * -0.62831853f, dx * 0.62831853f, 0);
        for (int i = 0; i < 4; ++i) {
            V3D r;
            // The corners lie 0.5 in front of the turning point, so the cap slides sideways as it
            // tilts. Only x and y of the result are used, which gives a flat view without
            // perspective.
            V3DRotateEuler(&r, V3D(sq[2 * i], sq[2 * i + 1], 0.5f), angles);
            top.corners[2 * i] = W * r.x * 0.75f;
            top.corners[2 * i + 1] = H * r.y * 0.75f;
        }
        // The cap's grey follows the tilt like a simple light: 192 at rest, 255 with dx and dy
        // both 1, and 129 with both -1.
        const float g = 192.0f + std::trunc((dx + dy) * 31.5f);
        const uint32_t grey = uint32_t(g < 0 ? 0 : g > 255 ? 255 : int(g));
        top.colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
        out->push_back(top);
        if (pressed) {
            sPadQuad press{57, cx, cy - H / 3.0f, {}, 0xFFFFFFFFu};
            Rect(0.75f * W, 0.75f * H, 0, press.corners);
            out->push_back(press);
        }
    };
    // Each axis is the difference of two opposite codes, right minus left and down minus up, so
    // equal opposite inputs cancel out to the centre.
    if (bShowLStick)
        stick(sx * PosLStick[0] + Px, sy * PosLStick[1] + Py, 67, value(3) - value(2), value(1) - value(0),
              value(4) > 0.5f);
    if (bShowRStick)
        stick(PosRStick[0] + Px, PosRStick[1] + Py, 66, value(8) - value(7), value(6) - value(5), value(9) > 0.5f);
    if (bShowButtons) {
        const float bx = PosButtons[0], by = PosButtons[1];
        // The four buttons sit 10 grid units around PosButtons. The first argument of FadeColour
        // is the button's own timer, so two buttons sharing one would disturb each other's fade.
        frameQuad(30, sx * (bx + 10) + Px, sy * by + Py, W / 2, H / 2, 0, FadeColour(3, value(11) > 0.5f, dt));
        frameQuad(28, sx * (bx - 10) + Px, sy * by + Py, W / 2, H / 2, 0, FadeColour(0, value(12) > 0.5f, dt));
        frameQuad(31, sx * bx + Px, sy * (by - 10) + Py, W / 2, H / 2, 0, FadeColour(1, value(13) > 0.5f, dt));
        frameQuad(29, sx * bx + Px, sy * (by + 10) + Py, W / 2, H / 2, 0, FadeColour(2, value(10) > 0.5f, dt));
    }
    // A pair uses two timers, the given one and the next: 4 and 5 for the left side, 6 and 7 for
    // the right. The trigger lights from 0.05 on, so a slight pull already shows, while the
    // shoulder button needs more than 0.5.
    auto triggers = [&](const float* pos, int shoulderFrame, int shoulderCode, int triggerFrame, int triggerCode,
                        int timer) {
        const float tx = sx * pos[0] + Px;
        frameQuad(shoulderFrame, tx, sy * (pos[1] - 10) + Py, W * 3 / 4, H * 3 / 4, 0,
                  FadeColour(timer, value(shoulderCode) > 0.5f, dt));
        frameQuad(triggerFrame, tx, sy * (pos[1] + 10) + Py, W * 3 / 4, H * 3 / 4, 0,
                  FadeColour(timer + 1, value(triggerCode) > 0.05f, dt));
    };
    if (bShowRTriggers)
        triggers(PosRTriggers, 4, 16, 12, 17, 6);
    if (bShowLTriggers)
        triggers(PosLTriggers, 3, 14, 11, 15, 4);
    // The cross has no fade: its arrows are present only while pressed, and several can show at
    // once. One upward arrow frame serves all four directions, turned by a half turn for down,
    // three quarters for left and a quarter for right.
    if (bShowCross) {
        const float cx = sx * PosCross[0] + Px, cy = sy * PosCross[1] + Py;
        frameQuad(5, cx, cy, W, H, 0, 0xFFFFFFFFu);
        if (value(20) > 0.5f)
            frameQuad(57, cx, sy * (PosCross[1] - 3) + Py, W / 3, H / 3, 0, btnOn);
        if (value(21) > 0.5f)
            frameQuad(57, cx, sy * (PosCross[1] + 3) + Py, W / 3, H / 3, 3.1415927f, btnOn);
        if (value(22) > 0.5f)
            frameQuad(57, sx * (PosCross[0] - 3) + Px, cy, W / 3, H / 3, 4.712389f, btnOn);
        if (value(23) > 0.5f)
            frameQuad(57, sx * (PosCross[0] + 3) + Px, cy, W / 3, H / 3, 1.5707964f, btnOn);
    }
}

void cPadScorer::Render(int layerIndex) {
    const cScorer* owner = GetScorerLayer(layerIndex);
    // The time comes from the layer's clock. The quads are built before the sprite is tested, so
    // the fades advance even when there is nothing to draw with.
    const float dt = owner ? owner->time - owner->prevTime : 0.0f;
    std::vector<sPadQuad> quads;
    BuildQuads(layerIndex, dt, &quads);
    if (!sprite || quads.empty())
        return;
    // The corners are already final offsets from the centre, so the sprite's own pivot, scale and
    // unit must not act on them again. They are neutral during the loop and put back after it.
    const float pivotX = sprite->pivotX, pivotY = sprite->pivotY, scaleX = sprite->scaleX, scaleY = sprite->scaleY;
    const uint8_t unit = sprite->unitSize;
    sprite->pivotX = sprite->pivotY = 0;
    sprite->scaleX = sprite->scaleY = 1;
    sprite->unitSize = 1;
    // The four strip corners become two triangles that share the edge between corners 1 and 2,
    // both running in the same direction.
    static const int kOrder[6] = {0, 1, 2, 1, 3, 2};
    for (const sPadQuad& q : quads) {
        // The whole texture is the starting value, so the coordinates are defined even if the
        // frame lookup writes nothing.
        float tl[2] = {0, 0}, br[2] = {1, 1};
        sprite->GetFrameUV(q.frame, tl, br);
        const float uv[8] = {tl[0], tl[1], br[0], tl[1], tl[0], br[1], br[0], br[1]};
        V3D points[6];
        float uvs[12];
        uint32_t colours[6];
        for (int i = 0; i < 6; ++i) {
            const int k = kOrder[i];
            points[i] = V3D(q.corners[2 * k], q.corners[2 * k + 1], 0);
            uvs[2 * i] = uv[2 * k];
            uvs[2 * i + 1] = uv[2 * k + 1];
            colours[i] = q.colour;
        }
        sprite->x = q.cx;
        sprite->y = q.cy;
        sprite->Draw(points, uvs, colours, 6, 4);
    }
    sprite->pivotX = pivotX;
    sprite->pivotY = pivotY;
    sprite->scaleX = scaleX;
    sprite->scaleY = scaleY;
    sprite->unitSize = unit;
}
