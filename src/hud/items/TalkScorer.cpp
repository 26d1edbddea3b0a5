// The big message and the talk item.
#include "hud/items/TalkScorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Language/Language.h"
#include "Global/TextHelpers.h"
#include "Global/TextWrap.h"
#include "Input/IDevice/InputActions.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The one message that all talk items share. SetMessageBig and SetSubtitleFromKey write it;
// RenderMessage and DrawMessageBig read it. Text and lines must change together, so both writers
// finish with WrapBig. The time left is kept in the text settings instead.
sBigMessage g_big = {};

bool Is(const char* a, const char* b) {
    return !strcasecmp(a, b);
}

// An empty text has no lines: nothing to show, not one empty line.
void WrapBig() {
    if (!g_big.text[0]) {
        g_big.lineCount = 0;
        g_big.lines[0] = g_big.text;
        return;
    }
    // Wrapping happens when the text is set, not when it is drawn, so a new MaxTalkLineSizePix
    // applies from the next message on. The count is then held to 40 lines.
    g_big.lineCount = WrapTextToWidth(g_big.text, g_big.lines, GetTextSettings().MaxTalkLineSizePix, 41, "MessageBig");
    if (g_big.lineCount > 40)
        g_big.lineCount = 40;
}

// A lone "." marks a message that runs its time without showing any text.
bool IsDot() {
    return g_big.lineCount == 1 && g_big.lines[0] && !std::strcmp(g_big.lines[0], ".");
}

// The height of a "W" plus 2 pixels of spacing. Without the font the size stays 0 and the result
// is 2.
float BigLineHeight() {
    float size[2] = {0, 0};
    if (CFont2D* f = GetFontByName("MessageBig"))
        f->PrintfBox(nullptr, size, 0, 0, "W");
    return size[1] + 2;
}

int ByteProp(uint32_t& colour, int shift, bool set, int* value) {
    if (!value)
        return 0;
    if (set)
        colour = (colour & ~(0xFFu << shift)) | ((uint32_t(*value) & 0xFFu) << shift);
    else
        *value = int((colour >> shift) & 0xFFu);
    return 3;
}

} // namespace

sBigMessage& GetBigMessage() {
    return g_big;
}

cPy_Function& SpeechCallback() {
    static cPy_Function callback;
    return callback;
}

// Needs subtitles switched on or forced, at least one line, and a text other than ".". The timer
// in RenderMessage runs regardless of this result.
bool IsMessageBigShown() {
    const TextSettings& s = GetTextSettings();
    return (s.ShowSubtitles != 0 || s.ForceShowSubtitles) && g_big.lineCount != 0 && !IsDot();
}

// Clears ForceShowSubtitles, so a caller that wants to force the text must set the flag after this
// call. A null text counts as empty.
void SetMessageBig(const char* text, float time, int r, int g, int b) {
    TextSettings& s = GetTextSettings();
    s.RemainTalkTime = 0;
    s.ForceShowSubtitles = false;
    const char* t = text ? text : "";
    StrCopyN(g_big.text, t, sizeof(g_big.text));
    s.ActualTakString = std::strcmp(t, ".") ? g_big.text : "";
    WrapBig();
    // Both times start equal because ScrollOffset works with their ratio; CancelSpeech later
    // changes only the remaining one.
    s.RemainTalkTime = s.FullTalkTime = time;
    g_big.r = uint8_t(r);
    g_big.g = uint8_t(g);
    g_big.b = uint8_t(b);
}

// Fills the shared text but starts no timer and sets no colour; SetMessageBig does that.
void SetSubtitleFromKey(const char* key, char* output, int capacity) {
    const char* found = key ? GetLanguageText(key, false) : nullptr;
    char whole[6401];
    StrCopyN(whole, found ? found : "", sizeof(whole));
    const char* line = whole;
    char speaker[6401] = "";
    // Text before the first '>' is the speaker, itself looked up as a language key and used as
    // written if there is no entry. The mark is overwritten with a terminator, so the spoken line
    // starts right after it.
    if (char* mark = std::strchr(whole, '>')) {
        *mark = 0;
        const char* name = GetLanguageText(whole, false);
        StrCopyN(speaker, name ? name : whole, sizeof(speaker));
        line = mark + 1;
    }
    const size_t speakerLength = std::strlen(speaker), lineLength = std::strlen(line);
    // The 2 counts the ": " between name and line. A text too long for the buffer becomes "." and
    // so is hidden rather than cut.
    if (!std::strcmp(line, ".") || speakerLength + lineLength + 2 >= 6400)
        StrCopyN(g_big.text, ".", sizeof(g_big.text));
    else if (GetTextSettings().UseNamesOnSubtitles && speaker[0])
        std::snprintf(g_big.text, sizeof(g_big.text), "%s%s%s", speaker, ": ", line);
    else
        StrCopyN(g_big.text, line, sizeof(g_big.text));
    if (output && capacity > 0) {
        // The strict comparison leaves room for the terminator: a capacity of 6 takes "Hello",
        // while 5 yields ".".
        if (std::strlen(g_big.text) < size_t(capacity))
            StrCopyN(output, g_big.text, size_t(capacity));
        else
            StrCopyN(output, ".", size_t(capacity));
    }
    WrapBig();
}

// A null or empty name clears the function. Arguments are copied only once a function is set, so
// the name has to come first.
void SetSpeechCallback(const char* functionName, const sArgCollection* args) {
    cPy_Function& f = SpeechCallback();
    f.SetFunc(functionName && *functionName ? functionName : "");
    if (args && f.IsSet())
        f.CopyArgs(args);
}

// Does not end the speech itself: with 0 the next RenderMessage finds the time used up and makes
// the callback.
void CancelSpeech(float timeLeft) {
    GetTextSettings().RemainTalkTime = timeLeft;
}

void DrawMessageBig(CSprite2D* sheet, float x, float y) {
    if (!IsMessageBigShown())
        return;
    CFont2D* font = GetFontByName("MessageBig");
    const float h = BigLineHeight();
    const float width = GetTextSettings().MaxTalkLineSizePix;
    const int n = g_big.lineCount;
    // y is the bottom of the text and the box grows upwards, with a 4-pixel margin. Two lines of
    // height 20 at y = 400 give a box from 356 to 404, with the lines printed at 370 and 390.
    DrawCornerBox(sheet, 74, x - width / 2 - 4, y - float(n) * h - 4, width + 8, float(n) * h + 8, 0x80000000u, 0.1f,
                  0.1f);
    if (!font)
        return;
    font->printFlags = TEXT_ALIGN_CENTER;
    font->colour = 0x00FFFFFF;
    for (int i = 0; i < n; ++i)
        font->Printf(x, y + (float(i - n) + 0.5f) * h, 3, "%s", g_big.lines[i]);
}

cTalkScorer::cTalkScorer() : font(GetFontByName("MessageBig")), lineHeight(BigLineHeight()) {
    tabSprite = new CSprite2D("2D/white.alpha.tga", 0x20);
}

cTalkScorer::~cTalkScorer() {
    delete sprite;
    delete tabSprite;
}

// "TabBlendingMode" is used when "TabSprite" is next loaded, so it must be set before it. The tab
// colours must come after, since a new sprite starts out white.
int cTalkScorer::SetProperty(const char* p, bool set, const char** t, double* number, int* value) {
    if (set && (Is(p, "Sprite") || Is(p, "TabSprite"))) {
        if (!t)
            return 0;
        const bool tab = Is(p, "TabSprite");
        CSprite2D*& s = tab ? tabSprite : sprite;
        delete s;
        s = new CSprite2D(*t ? *t : "", nullptr, tab ? tabBlendingMode : 3, 0x10060);
        s->colour = 0xFFFFFFFF;
        return 1;
    }
    struct IntField {
        const char* name;
        int* field;
        bool readable;
    } fields[] = {{"MaxViewLines", &maxViewLines, true},     {"NextIndex", &nextIndex, true},
                  {"NextBackIndex", &nextBackIndex, true},   {"UseIndex", &useIndex, true},
                  {"TabBlendingMode", &tabBlendingMode, false}, {"TabSpriteIndex", &tabSpriteIndex, true}};
    for (const IntField& f : fields)
        if (Is(p, f.name) && value && (set || f.readable)) {
            if (set)
                *f.field = *value;
            else
                *value = *f.field;
            return 3;
        }
    if (Is(p, "TabVisible") && value) {
        if (set)
            tabVisible = *value != 0;
        else
            *value = tabVisible ? 1 : 0;
        return 3;
    }
    static const char* const names[] = {"TabRed", "TabGreen", "TabBlue", "TabAlpha"};
    static const int shifts[] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i)
        if (Is(p, names[i]) && tabSprite)
            return ByteProp(tabSprite->colour, shifts[i], set, value);
    return cScorerItem::SetProperty(p, set, t, number, value);
}

void cTalkScorer::Render(int layerIndex) {
    // With NoHUD set, this returns before the timer as well, so time does not run down and the
    // callback does not fire from here.
    if (GetScorerVars().NoHUD != 0)
        return;
    RenderMessage(layerIndex, x, y);
}

// Gives the scroll position in lines, falling as time runs out. With n = 10, maxViewLines = 4 and
// a full time of 20, remain 20 gives 8, held to 6, which puts the first four lines just above y0;
// remain 10 gives 3; remain 4 gives 0, which puts the last four there.
float cTalkScorer::ScrollOffset(float remain, int n) const {
    const float full = GetTextSettings().FullTalkTime;
    if (n <= maxViewLines || full <= 0)
        return 0;
    const float m = remain * float(n) / full - float(maxViewLines) / 2;
    const float top = float(n - maxViewLines);
    return m < 0 ? 0 : m > top ? top : m;
}

void cTalkScorer::RenderMessage(int layerIndex, float x0, float y0) {
    TextSettings& s = GetTextSettings();
    // The end is handled on the render after the time ran out, whether it elapsed, was cancelled
    // or was aborted, so the callback has this single place. The branch also runs while no message
    // is active.
    if (s.RemainTalkTime <= 0.01f) {
        s.RemainTalkTime = 0;
        abortTimer = s.TimeToAbortChatText;
        if (SpeechCallback().IsSet())
            SpeechCallback().Call(true);
        openPhase = 0;
        if (!s.ActualTakString.empty())
            s.ActualTakString.clear();
        return;
    }
    cScorer* l = GetScorerLayer(layerIndex);
    // Without a layer the step is 0 and the message stands still.
    const float dt = l ? l->step : 0.0f;
    s.RemainTalkTime -= dt;
    const float remain = s.RemainTalkTime;
    const int n = g_big.lineCount;
    const float offset = ScrollOffset(remain, n);
    const float open = s.TimeToOpenTalkTime;
    // The phase grows to 1 over the opening time and shrinks over the last stretch of the same
    // length. The text is drawn only at 1, so a 3-second message with an opening time of 0.5 shows
    // from about 0.5 to 2.5 seconds.
    if (remain > open)
        openPhase += open > 0 ? dt / open : 1.0f;
    else
        openPhase = open > 0 ? remain / open : 0.0f;
    if (openPhase >= 1 && IsMessageBigShown()) {
        openPhase = 1;
        if (font) {
            font->printFlags = TEXT_ALIGN_CENTER;
            font->colour = 0xFF000000u | uint32_t(g_big.r) << 16 | uint32_t(g_big.g) << 8 | g_big.b;
            font->effectBits = TEXT_FX_DARKNESS;
            for (int i = 0; i < n; ++i)
                font->Printf(x0, y0 + (offset + float(i - n) + 0.5f) * lineHeight, 27, "%s", g_big.lines[i]);
        }
    }
    float use = 0;
    // Use must be held without a break for TimeToAbortChatText, as letting go refills the timer.
    // Aborting only zeroes the time, leaving the callback to the next render.
    if (GetActionValue("Walk", "Use", layerIndex, &use) && use > 0.5f) {
        abortTimer -= dt;
        if (abortTimer <= 0)
            s.RemainTalkTime = 0;
    } else {
        abortTimer = s.TimeToAbortChatText;
    }
}
