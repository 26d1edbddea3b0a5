// The abstract text item, the label, the hint and the system message.
#include "hud/items/TextScorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/TextHelpers.h"
#include "Global/TextWrap.h"
#include "Net/Game/GameClient.h"
#include "Net/NetModes.h"
#include "Net/NetStatus.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Used in both directions by TextEffectByName and TextEffectName. Combinations are entries of
// their own: a value is matched as a whole, not bit by bit, so a mix not listed here has no name.
const struct {
    const char* name;
    int value;
} kEffects[] = {
    {"None", 0},
    {"Oscile", TEXT_FX_OSCILE},
    {"Shadow", TEXT_FX_SHADOW},
    {"Outline", TEXT_FX_OUTLINE},
    {"Burn", TEXT_FX_BURN},
    {"Darkness", TEXT_FX_DARKNESS},
    {"Burn&Darkness", TEXT_FX_BURN | TEXT_FX_DARKNESS},
    {"Shine", TEXT_FX_SHINE},
    {"Shine&Darkness", TEXT_FX_SHINE | TEXT_FX_DARKNESS},
};

bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// Reads or writes one byte of a packed colour, with alpha at shift 24, red at 16, green at 8 and
// blue at 0. Writing keeps the low byte of the value: 341 (0x155) at shift 8 turns 0xFF102030 into
// 0xFF105530. Returns 3 for an integer property, or 0 without a value.
int ByteProp(uint32_t& colour, int shift, bool set, int* value) {
    if (!value)
        return 0;
    if (set)
        colour = (colour & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
    else
        *value = int((colour >> shift) & 0xFFu);
    return 3;
}

// Without a world timer the time is 0, so a label or message with a positive end time does not
// expire.
float WorldTime() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetTime() : 0.0f;
}

// Prints text with the shadowed two-colour form at (x, y).
void DrawShadowText(CFont2D* font, float x, float y, int align, uint32_t colour, const char* text) {
    if (font)
        font->PrintfTwoColorsShadow(x, y, align, colour, "%s", text);
}

void TextSize(CFont2D* font, const char* text, float* w, float* h) {
    // Without a font the size comes back as 0 by 0, so callers need no check of their own.
    float size[2] = {0, 0};
    if (font)
        font->PrintfBox(nullptr, size, 0, 0, "%s", text);
    *w = size[0];
    *h = size[1];
}

// A frame of the sheet stretched over a rectangle, sampled between 0.1 and
// 0.9 of the frame so its border does not show.
void DrawStretchedFrame(CSprite2D* s, int frame, float x, float y, float w, float h, uint32_t colour) {
    if (!s || w <= 0 || h <= 0)
        return;
    float tl[2] = {0, 0}, br[2] = {1, 1};
    s->GetFrameUV(frame, tl, br);
    // A frame spanning 0.25 to 0.5 is sampled from 0.275 to 0.475.
    const float u0 = tl[0] + (br[0] - tl[0]) * 0.1f, u1 = tl[0] + (br[0] - tl[0]) * 0.9f;
    const float v0 = tl[1] + (br[1] - tl[1]) * 0.1f, v1 = tl[1] + (br[1] - tl[1]) * 0.9f;
    // The corners run top left, top right, bottom right, bottom left, in the same order as the
    // points; the two must stay in step.
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    const V3D points[4] = {V3D(0, 0, 0), V3D(w, 0, 0), V3D(w, h, 0), V3D(0, h, 0)};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    s->x = x;
    s->y = y;
    // The unit size is 1 for this draw only and is put back, since the sprite is used again. Its x
    // and y keep the new values.
    const uint8_t unit = s->unitSize;
    s->unitSize = 1;
    s->Draw(points, uv, colours, 4, 6);
    s->unitSize = unit;
}

// One label for all layers; text beyond 49 characters is cut.
char g_label[50] = "";
float g_labelEnd = 0;
sMsgState g_msg = {};
// The state starts zeroed, and this static object then sets the background defaults before main
// runs.
struct MsgInit {
    MsgInit() {
        g_msg.backColour = g_msg.previousBackColour = 0x80000000u;
        g_msg.backColourTime = 0.5f;
    }
} g_msgInit;

} // namespace

// Leaves value untouched when the name is null or unknown, so a failed property write keeps the
// old effect.
bool TextEffectByName(const char* name, int* value) {
    for (const auto& e : kEffects)
        if (name && Is(name, e.name)) {
            *value = e.value;
            return true;
        }
    return false;
}

const char* TextEffectName(int value) {
    for (const auto& e : kEffects)
        if (e.value == value)
            return e.name;
    return nullptr;
}

uint32_t ColorComponentByte(double value) {
    // NaN is the one value not equal to itself and gives 0. The range is tested before the cast
    // because converting a double outside the target's range is undefined. Fractions are cut:
    // 127.9 gives 127.
    if (!(value == value) || value <= 0)
        return 0;
    if (value >= 255)
        return 255;
    return uint32_t(value);
}

// ---- abstract text item ----------------------------------------------------

cAbstractTextScorer::cAbstractTextScorer() : font(GetFontByName("MessageBig")), fontName("MessageBig") {}

// Replaces the item's position and size with the box of its text. The alignment goes to the font
// first, as the measuring depends on it. A repeated call starts from the position the last one
// stored, not from the original one.
void cAbstractTextScorer::MeasureText(int alignment) {
    if (!font)
        return;
    font->printFlags = alignment;
    float pos[2] = {x, y}, size[2] = {0, 0};
    font->PrintfBoxEx(pos, size, x, y, 1, "%s", Text());
    x = pos[0];
    y = pos[1];
    w = size[0];
    h = size[1];
    UpdateLocalPos();
}

// Returns 1 for a text property, 3 for an integer one and 0 when the needed pointer is null or the
// value is refused. Names not known here go to the base item.
int cAbstractTextScorer::SetProperty(const char* p, bool set, const char** t, double* number, int* value) {
    if (Is(p, "Text")) {
        if (!t)
            return 0;
        if (set)
            text = *t ? *t : "";
        else
            *t = Text();
        return 1;
    }
    if (Is(p, "Red"))
        return ByteProp(colour, 16, set, value);
    if (Is(p, "Green"))
        return ByteProp(colour, 8, set, value);
    if (Is(p, "Blue"))
        return ByteProp(colour, 0, set, value);
    if (Is(p, "Alpha"))
        return ByteProp(colour, 24, set, value);
    if (set && Is(p, "Font")) {
        CFont2D* f = t ? GetFontByName(*t) : nullptr;
        // An unknown font is refused and the old one kept. Pointer and name change together,
        // because drawing uses the pointer while wrapping is given the name.
        if (!f)
            return 0;
        font = f;
        fontName = *t;
        // Called after both are set, so that an override measures with the new font; the system
        // message takes its line height here.
        OnFontChanged();
        return 1;
    }
    if (set && (Is(p, "CentralText") || Is(p, "GetExtens"))) {
        if (!value)
            return 0;
        // These two act as commands: 1 measures, and another value is accepted without effect.
        // CentralText measures as centred but does not change the item's align.
        if (*value == 1)
            MeasureText(Is(p, "CentralText") ? TEXT_ALIGN_CENTER : align);
        return 3;
    }
    if (Is(p, "Align")) {
        if (!t)
            return 0;
        static const char* const names[] = {"Left", "Right", "Center"};
        static const int codes[] = {0, 1, TEXT_ALIGN_CENTER};
        // One loop serves both directions. An unknown name falls out of it with 0 and leaves align
        // as it was.
        for (int i = 0; i < 3; ++i) {
            if (set && *t && Is(*t, names[i])) {
                align = codes[i];
                return 1;
            }
            if (!set && align == codes[i]) {
                *t = names[i];
                return 1;
            }
        }
        return 0;
    }
    if (Is(p, "Effect")) {
        if (!t)
            return 0;
        if (set)
            return TextEffectByName(*t, &effect) ? 1 : 0;
        // An effect missing from the table cannot be read back by name, so the read fails and the
        // caller's pointer is not touched.
        const char* n = TextEffectName(effect);
        if (!n)
            return 0;
        *t = n;
        return 1;
    }
    return cScorerItem::SetProperty(p, set, t, number, value);
}

bool cAbstractTextScorer::VectorProperty(const char* p, bool set, float* r, float* g, float* b, float* a) {
    if (!Is(p, "Color"))
        return cScorerItem::VectorProperty(p, set, r, g, b, a);
    // All four components are needed, for reading as well as for writing.
    if (!r || !g || !b || !a)
        return false;
    if (set) {
        // Components run from 0 to 255 and not from 0 to 1: red 255, green 128, blue 0 and alpha
        // 255 pack to 0xFFFF8000.
        colour = ColorComponentByte(*a) << 24 | ColorComponentByte(*r) << 16 | ColorComponentByte(*g) << 8 |
                 ColorComponentByte(*b);
    } else {
        *r = float((colour >> 16) & 0xFF);
        *g = float((colour >> 8) & 0xFF);
        *b = float(colour & 0xFF);
        *a = float(colour >> 24);
    }
    return true;
}

// ---- tab box -----------------------------------------------------------------

sTextTab::~sTextTab() {
    delete sprite;
}

// Returns 0 for a name that is not the tab's, on which the owning item tries its text properties.
int sTextTab::Property(const char* p, bool set, const char** t, int* value) {
    if (set && Is(p, "TabSprite")) {
        if (!t)
            return 0;
        // The tab owns its sprite. The new one takes the blend mode held now, so TabBlendingMode
        // has to be set before TabSprite to affect it. The colour starts again as opaque white, so
        // the tab colours have to come after.
        delete sprite;
        sprite = new CSprite2D(*t ? *t : "", nullptr, blendMode, 0x10060);
        sprite->colour = 0xFFFFFFFF;
        return 1;
    }
    if (!value)
        return 0;
    if (Is(p, "TabBlendingMode") || Is(p, "TabSpriteIndex")) {
        // Both fields are only stored here. The frame is read at each draw and takes effect at
        // once.
        int& field = Is(p, "TabBlendingMode") ? blendMode : frame;
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    }
    static const char* const names[] = {"TabRed", "TabGreen", "TabBlue", "TabAlpha"};
    static const int shifts[] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i)
        if (Is(p, names[i])) {
            // The tab colour lives in the sprite itself, so without one there is nothing to read
            // or write.
            if (!sprite)
                return 0;
            return ByteProp(sprite->colour, shifts[i], set, value);
        }
    return 0;
}

// ---- label ---------------------------------------------------------------------

const char* ConnectionStateText(int state) {
    switch (state) {
    case 0: return "Connecting...";
    case 2: return "Waiting server response";
    case 3: return "Server timeout";
    case 4: return "Disconnected from server";
    // State 1 and unknown states have no text, and the label then draws nothing.
    default: return nullptr;
    }
}

// The end is a point in world time, not a duration; 0 or less keeps the label until it is
// replaced.
void SetLabelText(const char* t, float endTime) {
    StrCopyN(g_label, t ? t : "", sizeof(g_label));
    g_labelEnd = endTime;
}

const char* GetLabelText() {
    return g_label;
}

float GetLabelEndTime() {
    return g_labelEnd;
}

cLabelScorer::cLabelScorer() {
    tab.sprite = new CSprite2D("2D/white.alpha.tga", 32);
}

// The tab gets the first try; 0 from it means the name was not its own or the call failed, and the
// text item is asked.
int cLabelScorer::SetProperty(const char* p, bool set, const char** t, double* number, int* value) {
    if (int r = tab.Property(p, set, t, value))
        return r;
    return cAbstractTextScorer::SetProperty(p, set, t, number, value);
}

void cLabelScorer::Render(int layerIndex) {
    cScorer* layerObj = GetScorerLayer(layerIndex);
    if (layerObj) {
        // The label gives way to the layer's mission item, named in the text settings, as long as
        // that is visible.
        cScorerItem* mission = layerObj->GetItem(GetTextSettings().MissionScorerName.c_str());
        if (mission && mission->visible)
            return;
    }
    // A current label comes before the connection state, which is shown once the label is empty or
    // has expired.
    if (g_label[0] && (g_labelEnd <= 0 || WorldTime() < g_labelEnd)) {
        // Frame 0 or less means no box. The box leaves 6 at the sides and 4 above and below, hence
        // the 12 and 8 added to the size.
        if (tab.frame > 0 && font) {
            float size[2] = {0, 0};
            font->PrintfBox(nullptr, size, x, y, "%s", g_label);
            DrawFrameBox(tab.sprite, tab.frame, x - 6, y - 4, size[0] + 12, size[1] + 8);
        }
        DrawShadowText(font, x, y, align, colour, g_label);
        return;
    }
    if (!IsClientActive())
        return;
    if (const char* stateText = ConnectionStateText(GetClientConnectionState()))
        DrawShadowText(font, x, y, align, colour, stateText);
}

// ---- hint ------------------------------------------------------------------------

cHintScorer::cHintScorer() {
    tab.sprite = new CSprite2D("2D/white.alpha.tga", 32);
}

int cHintScorer::SetProperty(const char* p, bool set, const char** t, double* number, int* value) {
    if (int r = tab.Property(p, set, t, value))
        return r;
    return cAbstractTextScorer::SetProperty(p, set, t, number, value);
}

void cHintScorer::Render(int layerIndex) {
    cScorer* l = GetScorerLayer(layerIndex);
    if (!l)
        return;
    const char* focusedName = l->focusedName.c_str();
    cScorerItem* focused = focusedName && *focusedName ? l->GetItem(focusedName) : nullptr;
    // Writes only when the text differs, so an unchanged hint is not assigned again on each frame.
    // Null and empty count as the same.
    auto assign = [](CName& to, const CName& from) {
        const char* a = to.c_str() ? to.c_str() : "";
        const char* b = from.c_str() ? from.c_str() : "";
        if (std::strcmp(a, b) != 0)
            to = b;
    };
    // Besides drawing, this keeps the layer's hint in step with the focus: a focused item with an
    // accept handler supplies it, and otherwise it is cleared.
    if (focused && focused->onAccept.IsSet()) {
        // The callback runs on each frame while such an item has focus, and before specialHintText
        // is read, so it can set that text itself. A result other than 1 falls back to the item's
        // hint.
        if (l->onSpecialHint.IsSet() && l->onSpecialHint.Call(false) == 1)
            assign(l->hintText, l->specialHintText);
        else
            assign(l->hintText, focused->hint);
        l->hintWidth = int(focused->hintWidth);
    } else if (l->hintText.c_str() && *l->hintText.c_str()) {
        l->hintText = "";
    }
    const char* hintNow = l->hintText.c_str();
    // The hint waits until more than HintAppearsTime has passed since the focus changed.
    if (!hintNow || !*hintNow || !(l->time > l->focusTime + GetScorerVars().HintAppearsTime))
        return;
    char buffer[1024];
    // Wrapping works on the buffer it is given and the lines point into it, so the layer's text is
    // copied first.
    StrCopyN(buffer, hintNow, sizeof(buffer));
    // One line more than shown, so the last shown line ends where it wraps.
    char* lines[3] = {nullptr, nullptr, nullptr};
    int n = WrapTextToWidth(buffer, lines, float(l->hintWidth), 3, FontName());
    if (n > 2)
        n = 2;
    if (n <= 0)
        return;
    float widest = 0, step = 0;
    for (int i = 0; i < n; ++i) {
        float lw, lh;
        TextSize(font, lines[i], &lw, &lh);
        if (lw > widest)
            widest = lw;
        if (lh >= step)
            step = lh + 2;
    }
    // The last line stays at y and the box grows upward. With two lines and a step of 18, the
    // lines are at y - 18 and y, and the box runs from y - 34 to y + 10, centred on x.
    if (tab.frame > 0)
        DrawFrameBox(tab.sprite, tab.frame, x - (widest + 16) / 2, y - step * float(n - 1) - 16, widest + 16,
                     float(n) * step + 8);
    for (int i = 0; i < n; ++i)
        DrawShadowText(font, x, y - step * float(n - 1 - i), TEXT_ALIGN_CENTER, colour, lines[i]);
}

// ---- system message ------------------------------------------------------------

sMsgState& GetMsgState() {
    return g_msg;
}

int SetMsgText(const char* t, float endTime, const char* fontName) {
    TextSettings& s = GetTextSettings();
    const char* src = t ? t : "";
    // Compares only as much as can be stored, so setting the same text again does not restart the
    // blink, even if it was cut. For a new text the accumulator is filled up, so the next advance
    // of the clock in Render passes the limit and plays the sound at once.
    if (std::strncmp(src, g_msg.text, sizeof(g_msg.text) - 1) != 0)
        g_msg.blinkAccumulator = s.MsgBlinkTime;
    StrCopyN(g_msg.text, src, sizeof(g_msg.text));
    // The lines point into this second copy, which the wrap works on, while text stays whole for
    // the comparison above.
    std::memcpy(g_msg.wrap, g_msg.text, sizeof(g_msg.wrap));
    // As with the hint, one line more than the 50 shown is asked for, so that the last shown line
    // ends where it wraps.
    g_msg.lineCount = WrapTextToWidth(g_msg.wrap, g_msg.lines, 300, 51, fontName);
    if (g_msg.lineCount > 50)
        g_msg.lineCount = 50;
    // A point in world time; a negative value means no end.
    s.TimeToMsg = endTime;
    return g_msg.lineCount;
}

int GetMsgTextLinesNumber(const char* t, const char* fontName) {
    if (!t || !*t)
        return 0;
    // Wraps a copy of its own with the same width and limits as SetMsgText, so the count matches
    // without disturbing the current message.
    char copy[2500];
    char* lines[51];
    StrCopyN(copy, t, sizeof(copy));
    const int n = WrapTextToWidth(copy, lines, 300, 51, fontName);
    return n > 50 ? 50 : n;
}

bool MatchesCurrentMessageText(const char* t) {
    const float end = GetTextSettings().TimeToMsg;
    if (end >= 0 && WorldTime() > end)
        return false;
    if (!t || g_msg.lineCount <= 0 || !g_msg.lines[0])
        return false;
    // Only the first wrapped line is looked for, anywhere in t, so a longer text containing that
    // line also matches.
    return std::strstr(t, g_msg.lines[0]) != nullptr;
}

void SetMsgBackColor(uint32_t c, float time) {
    // The old colour has to be saved before it is overwritten.
    g_msg.previousBackColour = g_msg.backColour;
    g_msg.backColour = c;
    g_msg.backColourTime = time;
}

bool IsMessageTextActive() {
    // Looks at the text alone and not at its end time, so an expired message still counts until it
    // is replaced.
    return g_msg.lineCount != 0 && g_msg.lines[0] && g_msg.lines[0][0];
}

cMsgScorer::cMsgScorer() {
    TextSettings& s = GetTextSettings();
    boxSprite = new CSprite2D(s.MsgScorerSprite.c_str(), nullptr, 6, 0x10060);
    boxSprite->colour = 0xFFFFFFFF;
    boxFrame = s.MsgScorerSpriteIndex;
    align = TEXT_ALIGN_CENTER;
    colour = 0xFFFFFFFF;
    s.MsgActive = true;
    // The base constructor picks the font without this call, so the line height is first measured
    // here.
    OnFontChanged();
}

cMsgScorer::~cMsgScorer() {
    delete boxSprite;
}

void cMsgScorer::OnFontChanged() {
    float lw;
    TextSize(font, "W", &lw, &lineHeight);
}

void cMsgScorer::Render(int layerIndex) {
    TextSettings& s = GetTextSettings();
    if (GetScorerVars().NoHUD != 0)
        return;
    if (!s.MsgActive) {
        // While messages are inactive the end time moves along with the world clock, so the
        // message keeps the time it had left.
        if (cTimer* t = GetWorldTimer())
            s.TimeToMsg += t->GetDelta();
        return;
    }
    cScorer* l = GetScorerLayer(layerIndex);
    // The share of the opening done in this frame: a step of 0.02 with an opening time of 0.5 adds
    // 0.04, so the box is open after about 25 frames. An opening time of 0 opens it at once;
    // without a layer it does not advance.
    const float open = s.TimeToOpenTalkTime > 0 ? (l ? l->step : 0) / s.TimeToOpenTalkTime : 1.0f;
    openFraction += open;
    if (openFraction >= 1)
        openFraction = 1;
    // A message comes before the network status below. The opening fraction advances here as well,
    // so a status following directly on a message may start fully open.
    if (s.TimeToMsg < 0 || WorldTime() < s.TimeToMsg) {
        const double now = GetHudShellHooks().appTime ? GetHudShellHooks().appTime() : 0.0;
        const float reading = float(now);
        // The blink runs on app time, not world time. The first reading has nothing to compare
        // with and counts as no time passed.
        const float step = g_msg.lastRealTime > 0 ? reading - g_msg.lastRealTime : 0.0f;
        g_msg.lastRealTime = reading;
        g_msg.blinkAccumulator += step;
        float v;
        // One cycle lasts MsgBlinkTime. With 3, the text fades in over the first second, stays
        // opaque for two, then the sound plays and it starts again from transparent. With 0.5 it
        // would reach only half opacity.
        if (g_msg.blinkAccumulator > s.MsgBlinkTime) {
            PlayScorerSound(s.MsgBlinkSound.c_str(), s.MsgBlinkVolume, 0);
            g_msg.blinkAccumulator = 0;
            v = 0;
        } else {
            v = g_msg.blinkAccumulator < 0 ? 0 : g_msg.blinkAccumulator > 1 ? 1 : g_msg.blinkAccumulator;
        }
        // Checked after the blink, so its timing and sound go on without a font.
        if (!font)
            return;
        font->printFlags = align;
        font->colour = uint32_t(int(v * 255)) << 24 | 0xFFFFFFu;
        font->effectBits = TEXT_FX_BURN | TEXT_FX_DARKNESS;
        // The text is placed at the middle of its row: with a line height of 20, the first two
        // lines are at y + 10 and y + 30.
        for (int i = 0; i < g_msg.lineCount; ++i)
            font->Printf(x, y + (float(i) + 0.5f) * lineHeight, 27, "%s", g_msg.lines[i]);
        return;
    }
    const char* status = GetNetStatusText();
    if (!status || !*status) {
        // With nothing to show, the box closes so that the next status opens from zero, and the
        // blink is primed as for a new message.
        openFraction = 0;
        g_msg.blinkAccumulator = s.MsgBlinkTime;
        return;
    }
    char copy[512];
    char* lines[51];
    StrCopyN(copy, status, sizeof(copy));
    int n = WrapTextToWidth(copy, lines, 300, 51, FontName());
    if (n > 50)
        n = 50;
    const float boxHeight = float(n) * lineHeight + 8;
    const float bw = openFraction * 338, bh = openFraction * boxHeight;
    // The box grows from a fixed centre. Two lines of 20 make a height of 48 around y + 20: half
    // open it runs from y + 8 to y + 32, fully open from y - 4 to y + 44.
    DrawStretchedFrame(boxSprite, boxFrame, x - bw / 2, y + boxHeight / 2 - 4 - bh / 2, bw, bh, 0x80000000u);
    // The text waits for the full box. The exact comparison works because the fraction is clamped
    // to 1 above.
    if (openFraction == 1)
        for (int i = 0; i < n; ++i)
            DrawShadowText(font, x, y + (float(i) + 0.5f) * lineHeight, align, colour, lines[i]);
}
