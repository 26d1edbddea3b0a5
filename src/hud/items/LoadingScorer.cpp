// The loading screen: state, voice-over timing, narration, title, progress
// bar or spinner and the small texts.
#include "hud/items/LoadingScorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/LoadingScreens.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Engine3d/Render/RenderDevice.h"
#include "Engine3d/Render/Screen2D.h"
#include "FileSys/AbstractFile/FolderOps.h"
#include "Global/Language/Language.h"
#include "Global/TextWrap.h"
#include "Global/Timer.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "Main/Debug/DebugOutput.h"
#include "Sound/SoundStreams.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerVars.h"
#include "hud/minigames/MiniGames.h"
#include "hud/settings/LoadingSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Holds no alpha: each use puts its own alpha in the top byte, so this must stay within 24 bits.
const uint32_t kInk = 0x3F2F1A;

// The narration and the title are laid out from x = -25 (the drop cap) of
// the 640-wide HUD: inside a wide screen, whose visible part reaches left of
// 0, but off the edge of a 4:3 one (or of any whose 2D layer is not widened).
// There they move right until they clear the edge by a margin.
float LoadingTextShift() {
    // The correction scales about the centre, x = 320. At 0.75 the visible left edge is about -107
    // and the shift is 0; at 1 it is 0 and the text moves 33 to the right.
    const float a = GetAspectCorrection(true);
    const float visibleLeft = a > 0 ? 320.0f - 320.0f / a : 0.0f;
    return std::max(0.0f, visibleLeft + 8.0f - -25.0f);
}
const float kPi = 3.14159265f;
// PlayLoadingSpeech starts the voice-over on this stream and DrawLoadingMessage polls the same one
// for its end.
const int kSpeechStream = 6;

double Clock() {
    // Seconds. Frame steps and pause lengths come from this clock, while speechStart is a reading
    // of AppTime; only differences may pass between the two.
    double (*clock)() = GetLoadingScorerHooks().clock;
    return clock ? clock() : double(LoadingMilliseconds()) / 1000.0;
}

double AppTime() {
    double (*t)() = GetHudShellHooks().appTime;
    return t ? t() : 0;
}

bool Paused() {
    bool (*p)() = GetLoadingScorerHooks().paused;
    return p && p();
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

float Smooth(float x) {
    // Eases in and out over 0..1: 0.25 gives about 0.156, 0.5 stays 0.5. The input must already be
    // clamped, as the curve turns back outside that range.
    return x * x * (3 - 2 * x);
}

void Print(CFont2D* font, float x, float y, int align, uint32_t colour, const char* text) {
    if (!font)
        return;
    font->printFlags = align;
    font->colour = colour;
    font->Printf(x, y, 19, "%s", text);
}

// The size a frame is drawn at: its pixels, scaled as the sprite's own size
// setting scales them (a half-size sheet draws at half).
bool FrameSize(CSprite2D* s, int frame, float* w, float* h) {
    int pw = 0, ph = 0;
    // On failure w and h are left untouched, so callers test the result before using them.
    if (!s->GetFrameRect(frame, &pw, &ph) || pw <= 0 || ph <= 0)
        return false;
    *w = float(pw) * (s->unitSize ? 1.0f : s->sizeX);
    *h = float(ph) * (s->unitSize ? 1.0f : s->sizeY);
    return true;
}

// A frame of the sprite with its texture window narrowed to [u0, u1] of the
// frame's width, at (x, y): the sprite's size follows the window, so a
// narrower window draws a narrower piece.
void DrawFramePart(CSprite2D* s, int frame, float x, float y, float u0, float u1) {
    float tl[2] = {0, 0}, br[2] = {1, 1};
    s->GetFrameUV(frame, tl, br);
    s->frame = 0;
    s->pivotX = s->pivotY = 0;
    s->angle = 0;
    s->scaleX = s->scaleY = 1;
    // u0 and u1 are fractions of the frame, mapped into the sheet: for a frame spanning 0.5 to
    // 0.75, a u0 of 1/3 gives about 0.583.
    s->leftU = tl[0] + (br[0] - tl[0]) * u0;
    s->rightU = tl[0] + (br[0] - tl[0]) * u1;
    s->topV = tl[1];
    s->bottomV = br[1];
    s->DrawAt(x, y);
}

void DrawFrame(CSprite2D* s, int frame, float x, float y) {
    float w = 0, h = 0;
    if (FrameSize(s, frame, &w, &h))
        DrawFramePart(s, frame, x, y, 0, 1);
}

// These sprites are shared between draws, so a draw that changes them resets them before and
// after. The frame, unitSize and the size settings are not touched here.
void ResetSprite(CSprite2D* s) {
    s->pivotX = s->pivotY = 0;
    s->scaleX = s->scaleY = 1;
    s->angle = 0;
    s->colour = 0xFFFFFFFF;
    s->mirror = 0;
    s->filterMask = 0;
    s->leftU = s->topV = 0;
    s->rightU = s->bottomV = 1;
}

} // namespace

sLoadingScorerState& GetLoadingScorerState() {
    static sLoadingScorerState state;
    return state;
}

sLoadingScorerHooks& GetLoadingScorerHooks() {
    static sLoadingScorerHooks hooks;
    return hooks;
}

void SetLoadingScreenMode(int mode) {
    GetLoadingScorerState().mode = mode;
}

int GetLoadingScreenMode() {
    return GetLoadingScorerState().mode;
}

void BeginLoadingScreen() {
    sLoadingScorerState& s = GetLoadingScorerState();
    s.lineTimer = 0;
    s.speechLength = 0;
    s.linesShown = 0;
    // One reading serves both, so the first frame's step is measured from here and not from the
    // previous loading screen.
    s.startTime = s.previousFrame = Clock();
    // An alpha of 0 keeps the full-screen fade at the end of RenderLoadingScorer switched off
    // until a colour is set.
    s.fadeColour = 0x00FFFFFF;
    // The state owns this sprite, so an earlier one is released before it is replaced; deleting
    // null does nothing.
    delete s.sprite;
    s.sprite = new CSprite2D(GetMiniGameVars().HUDmgPath.c_str(), nullptr, 3, 0x10060);
    s.inGame = false;
    ++s.begins;
    // The mode is read here, so SetLoadingScreenMode must come before this call for the voice-over
    // to follow the new mode.
    if (s.mode == 0)
        PlayLoadingSpeech();
}

CSprite2D* GetLoadingScreenSprite() {
    CSprite2D* own = GetLoadingScorerState().sprite;
    // The default sprite is only borrowed: FreeLoadingScreenImage deletes the state's own one and
    // drawing then falls back to this.
    return own ? own : GetDefaultLoadingSprite();
}

void FreeLoadingScreenImage() {
    sLoadingScorerState& s = GetLoadingScorerState();
    delete s.sprite;
    s.sprite = nullptr;
}

void SetLoadingTexts(const char* title, const char* message) {
    sLoadingScorerState& s = GetLoadingScorerState();
    // The text is copied and cut to the buffer, so the caller's string need not outlive the call.
    // Null becomes an empty text, which is not drawn.
    std::snprintf(s.title, sizeof(s.title), "%s", title ? title : "");
    std::snprintf(s.message, sizeof(s.message), "%s", message ? message : "");
}

void SetLoadingFileName(const char* path) {
    sLoadingScorerState& s = GetLoadingScorerState();
    std::snprintf(s.fileName, sizeof(s.fileName), "%s", path ? path : "");
}

void SetLoadingProgress(int count, int total) {
    sLoadingScorerState& s = GetLoadingScorerState();
    s.count = count;
    s.total = total;
}

void SetLoadingRenderInGame(bool on) {
    GetLoadingScorerState().inGame = on;
}

void SetLoadingScreenFadeColour(uint32_t colour) {
    GetLoadingScorerState().fadeColour = colour;
}

void PlayLoadingSpeech() {
    sLoadingScorerState& s = GetLoadingScorerState();
    // The voice-over of the level being loaded, not of the one it replaces.
    const sHudShellHooks& shell = GetHudShellHooks();
    const char* (*level)() = shell.loadingLevelPath ? shell.loadingLevelPath : shell.levelPath;
    char file[300];
    ExpandPathTokens(file, level ? level() : "", "!Sounds/Loading/Loading_<N>.ogg", int(sizeof(file)));
    float left = 0;
    // Each step runs only if the one before succeeded. On failure speechLength keeps the 0 from
    // BeginLoadingScreen, and the narration uses its default line speed.
    if (SoundOpenStream(kSpeechStream, file, 1) && SoundPlayStream(kSpeechStream) &&
        SoundGetStreamTimeLeft(kSpeechStream, &left)) {
        s.speechLength = left;
        DebugPrintf("Loading: voice-over %.2f s\n", double(left));
    }
    s.speechEnded = false;
    // Set even when no voice-over plays, because the end-of-speech call in DrawLoadingMessage is
    // timed from here.
    s.speechStart = AppTime();
}

void WrapLoadingNarration(const char* text, float width, sLoadingNarration* out) {
    *out = sLoadingNarration();
    const char* t = text ? text : "";
    // The drop cap: one character, or a five-byte wide one that starts with
    // byte 1 (cut short by the end of the text, it is dropped).
    if (t[0] == 1) {
        size_t n = 0;
        while (n < 5 && t[n])
            ++n;
        if (n == 5)
            std::memcpy(out->dropCap, t, 5);
        // A byte 31 right after the wide drop cap is skipped, so it does not begin the wrapped
        // text.
        if (t[n] == 31)
            ++n;
        t += n;
    } else if (t[0]) {
        out->dropCap[0] = t[0];
        ++t;
    }
    // A leading full stop is used up without being drawn: the text starts after it and no room is
    // kept for a drop cap.
    if (!std::strcmp(out->dropCap, "."))
        out->dropCap[0] = 0;
    if (out->dropCap[0])
        if (CFont2D* big = GetFontByName("HoratioBig")) {
            float size[2] = {0, 0};
            big->PrintfBox(nullptr, size, 0, 0, "%s", out->dropCap);
            out->dropCapWidth = size[0];
        }
    std::snprintf(out->text, sizeof(out->text), "%s", t);
    // Copied before wrapping, because the wrapped lines point into text; rest keeps the plain text
    // for the second pass.
    std::memcpy(out->rest, out->text, sizeof(out->rest));
    // Asks for three lines at the width left beside the drop cap. The first two are kept; the
    // third only shows where the full-width text begins.
    int n = WrapTextToWidth(out->text, out->lines, width - out->dropCapWidth, 3, "HoratioLittle");
    if (n >= 3) {
        // From the third line on the text takes the full width.
        const size_t offset = size_t(out->lines[2] - out->text);
        // The ranges overlap, hence memmove. If the third line starts at byte 58, rest now begins
        // with that byte.
        std::memmove(out->rest, out->rest + offset, sizeof(out->rest) - offset);
        // Replaces lines[2] and fills on from there, so the count adds the two lines kept. The
        // pointers lead into out's own buffers: a plain copy of the struct would still point into
        // the original.
        n = WrapTextToWidth(out->rest, out->lines + 2, width, 60, "HoratioLittle") + 2;
    }
    out->lineCount = n;
}

int DrawLoadingMessage(const char* text, float x, float y, float width) {
    sLoadingScorerState& s = GetLoadingScorerState();
    LoadingSettings& set = GetLoadingSettings();
    // The one buffer is wrapped afresh on each call, so nothing from an earlier text carries over.
    static sLoadingNarration n;
    WrapLoadingNarration(text, width, &n);

    const double now = Clock();
    sHudMenuState menu;
    ReadHudMenu(&menu);
    if ((menu.bookState == 1 || menu.bookState == 6) && !Paused()) {
        const int shown = std::min(std::max(s.linesShown, 0), 7);
        // Early lines come faster: the timer runs at 8 times speed before the first line, 4 times
        // after one, and at normal speed from seven lines on.
        s.lineTimer += float(now - s.previousFrame) * 8.0f / float(shown + 1);
        // At most one line is added per frame, and the remainder is kept so that the pace does not
        // drift.
        if (s.lineTimer > set.LoadingScorerLineSpeed) {
            ++s.linesShown;
            s.lineTimer -= set.LoadingScorerLineSpeed;
        }
    }
    // Spreads the lines over the voice-over: 40 s with 14 lines gives 2 s a line. It needs the
    // line count from the wrap above, and the step above picks it up on the next frame.
    set.LoadingScorerLineSpeed =
        s.speechLength > 0 ? s.speechLength / float(n.lineCount + 6) : set.LoadingScorerLineSpeedDefault;

    // linesShown keeps counting past the end of the text, so the lines drawn are limited here; the
    // scroll below uses the difference to know that the text has ended.
    const int v = std::min(n.lineCount, s.linesShown);
    const float speed = set.LoadingScorerLineSpeed > 0 ? set.LoadingScorerLineSpeed : 1;
    const float r = s.lineTimer / speed;
    int first = 0;
    int firstAlpha = 255;
    float top = y;
    if (v >= 17) {
        first = v - 17;
        firstAlpha = 255 - Clamp255(int(r * 255));
        top = y - 23.0f * float(v - 17);
        if (v == s.linesShown) {
            top -= 23.0f * r;
        } else {
            top -= 23.0f;
            firstAlpha = 0;
        }
    }
    // The drop cap belongs to the first line: it scrolls and fades with it and goes once that line
    // has left.
    if (n.dropCap[0] && first == 0)
        Print(GetFontByName("HoratioBig"), x - 25, top + 70, 0, uint32_t(firstAlpha) << 24 | kInk, n.dropCap);
    CFont2D* little = GetFontByName("HoratioLittle");
    for (int i = first; i < v; ++i) {
        int alpha = 255;
        if (i == first)
            alpha = firstAlpha;
        else if (i == s.linesShown - 2)
            alpha = Clamp255(127 + int(128 * r));
        else if (i == s.linesShown - 1)
            alpha = Clamp255(int(128 * r));
        // Only the first two lines make room for the drop cap, matching the widths used in
        // WrapLoadingNarration.
        const float lx = x - 20 + (i < 2 ? n.dropCapWidth : 0);
        Print(little, lx, top + 23.0f * float(i + 4) - 6, 0, uint32_t(alpha) << 24 | kInk, n.lines[i]);
    }

    const double app = AppTime();
    if (!s.speechEnded) {
        float left = 0;
        if (!SoundGetStreamTimeLeft(kSpeechStream, &left) || left <= 0) {
            s.speechEnded = true;
            // Taking 9 off here against the 10 added below puts the script call 1 s after the
            // stream's end: one that ends at 20 s gives a length of 11 and a call after 21 s.
            s.speechLength = float(app - s.speechStart) - 9;
        }
    }
    if (!Paused() && app - s.speechStart > double(s.speechLength) + 10) {
        cPy_Function& f = EndOfSpeechFunction();
        if (f.IsSet())
            f.Call(true);
    }
    return 1;
}

sLoadingBar LoadingBarGeometry(int count, int total, int barType) {
    sLoadingBar b;
    // A total of 0 would divide by zero: such a bar is empty.
    const int p = total > 0 ? std::min(std::max(int(int64_t(count) * 100 / total), 0), 100) : 0;
    // Whole percent of 213 units: 50 of 200 gives 25, a length of 53.25 and an end piece at x =
    // 90.25.
    b.length = 213.0f * float(p) / 100.0f;
    // The bar type picks the pieces separately. Type 2, for example, keeps the lower line and fill
    // frame 69 but already takes end frame 80 at y = 430.
    b.y = barType > 2 ? 438.0f : 440.0f;
    b.fillFrame = barType > 2 ? 70 : 69;
    b.startFrame = barType == 4 ? 77 : (barType == 5 ? 76 : 75);
    if (barType < 2) {
        b.endFrame = 71;
        b.endY = 436;
    } else {
        b.endFrame = 80;
        b.endY = 430;
    }
    b.endX = 37 + b.length;
    return b;
}

void RenderLoadingScorer() {
    sLoadingScorerState& s = GetLoadingScorerState();
    LoadingSettings& set = GetLoadingSettings();
    if (set.LoadingScorerSkipRender)
        return;
    const double now = Clock();
    if (Paused()) {
        if (!s.paused) {
            s.paused = true;
            s.pauseStart = now;
        }
    } else if (s.paused) {
        s.paused = false;
        // Moves the start by the length of the pause, so a 7 s pause does not bring the
        // end-of-speech call 7 s nearer.
        s.speechStart += now - s.pauseStart;
        s.previousFrame = now;
    }
    ++s.frames;
    bool progress = set.LoadingScorerShowProgress != 0;
    bool hints = set.LoadingScorerShowHints != 0;
    bool level = set.LoadingScorerShowLevel != 0;
    // The mode overrides only these local copies; the settings keep their values.
    if (s.mode == 2)
        progress = hints = level = false;
    if (s.mode == 3) {
        hints = false;
        s.startTime = now;
    }
    sLoadingScorerHooks& hooks = GetLoadingScorerHooks();
    bool loaderProgress = hooks.progressActive && hooks.progressActive();
    if (s.inGame) {
        // Drawn over the game, the screen's own time counts towards the
        // application's time-out; once it fires the loader's bar stops.
        const bool timedOut = hooks.timeOut && hooks.timeOut(float(now - s.previousFrame));
        // A total of 0 also stops the loader's bar here, without waiting for the time-out.
        if ((timedOut || s.total == 0) && hooks.progressOff) {
            hooks.progressOff();
            loaderProgress = false;
        }
        progress = false;
    }
    // The check for the end of the voice-over is inside DrawLoadingMessage, so with hints off or
    // no message text the script call is not made.
    if (hints && !set.LoadingScreenMessage.empty())
        if (const char* text = GetLanguageText(set.LoadingScreenMessage.c_str(), false))
            DrawLoadingMessage(text, LoadingTextShift(), -40, 300);
    if (level && !set.LoadingScreenTitle.empty())
        if (const char* text = GetLanguageText(set.LoadingScreenTitle.c_str(), false)) {
            static char buffer[512];
            char* lines[16];
            // Wrapping works on this copy because the lines point into the buffer they were
            // wrapped from; the language text itself is left alone.
            std::snprintf(buffer, sizeof(buffer), "%s", text);
            const int count = WrapTextToWidth(buffer, lines, 300, 16, "Horatio");
            if (CFont2D* font = GetFontByName("Horatio"))
                for (int i = 0; i < count; ++i) {
                    font->colour = 0xFF000000u | kInk;
                    font->Printf(-20 + LoadingTextShift(), 33 + 34.0f * float(i), 2, "%s", lines[i]);
                }
        }
    CSprite2D* sprite = GetLoadingScreenSprite();
    if (sprite && s.mode == 4 && !(hooks.moviePlaying && hooks.moviePlaying())) {
        // A two-second cycle: in the first second frame 92 makes an eased half turn, in the second
        // frames 85 to 92 play at eight a second. At 1.5 s that is frame 89, and the run ends on
        // the frame the turn starts with.
        const float f = float(std::fmod(now, 2.0));
        ResetSprite(sprite);
        sprite->pivotX = sprite->pivotY = 0.5f;
        sprite->scaleX = sprite->scaleY = 0.5f;
        const float c = std::min(std::max(f, 0.0f), 1.0f);
        sprite->mirror = f <= 1 ? 3 : 0;
        sprite->angle = kPi + kPi * Smooth(Smooth(c));
        const int frame = f <= 1 ? 92 : 85 + std::min(std::max(int(std::floor((f - 1) * 8)), 0), 7);
        sprite->DrawFrameAt(frame, 128, 395);
        ResetSprite(sprite);
    }
    if (sprite && loaderProgress && s.mode == 0) {
        const int type = set.LoadingScorerBarType;
        const sLoadingBar b = LoadingBarGeometry(s.count, s.total, type);
        ResetSprite(sprite);
        sprite->filterMask = 4;
        float fw = 0, fh = 0;
        if (b.length > 0 && FrameSize(sprite, b.fillFrame, &fw, &fh)) {
            // The fill repeats the middle third of its frame, laid from the right end back to x =
            // 37. With a 60-unit frame and a length of 53.25 the pieces are 20, 20 and 13.25, so
            // the cut one is at the left.
            const float piece = fw / 3.0f;
            float end = 37 + b.length;
            while (end > 37) {
                const float w = std::min(piece, end - 37);
                DrawFramePart(sprite, b.fillFrame, end - w, b.y, 1.0f / 3.0f, 1.0f / 3.0f + w / fw);
                end -= w;
            }
        }
        sprite->filterMask = 0;
        // Drawn after the fill, so these pieces lie over its ends.
        DrawFrame(sprite, b.startFrame, -38, 438.5f);
        DrawFrame(sprite, 68, -18, 424);
        DrawFrame(sprite, b.endFrame, b.endX, b.endY);
        ResetSprite(sprite);
    } else if (progress) {
        const char* loading = GetLanguageText("Menu_Loading", false);
        if (loading) {
            const int length = int(std::strlen(loading));
            // Cuts the text at 3, 2, 1 or 0 characters from its end, three steps a second, and the
            // format adds a full stop. Mode 3 shows the whole text without movement.
            int cut = s.mode == 3 ? length : length - 3 + int(std::floor(3 * now)) % 4;
            // Keeps the cut inside texts shorter than three characters.
            cut = std::min(std::max(cut, 0), length);
            char text[600];
            std::snprintf(text, sizeof(text), "%.*s.", cut, loading);
            if (CFont2D* tiny = GetFontByName("HoratioTiny"))
                tiny->PrintfTwoColors(110, 418, 0, 0xFF000000u | kInk, "%s", text);
        }
    }
    if (set.LoadingScorerShowFiles)
        if (CFont2D* m = GetFontByName("Message")) {
            m->PrintfShadow(10, 100, 0xFFFFFF, "%s", s.fileName);
            m->PrintfShadow(10, 120, 0xFFFFFF, "%d / %d", s.count, s.total);
        }
    // The setting is text: an empty or non-numeric one reads as 0 and hides the version.
    const int version = std::atoi(GetRenderVars().RenderGameVersion.c_str());
    if (version != 0 && GetScorerVars().NoHUD == 0)
        if (CFont2D* small = GetFontByName("MessageSmall"))
            small->PrintfShadow(560, 5, 0xFFFFFF, "%s", GetVersionText());
    if (s.mode == 0) {
        if (s.title[0])
            Print(GetFontByName("HoratioLittle"), 320, 390, 4, 0xFFFFFFFF, s.title);
        if (s.message[0])
            Print(GetFontByName("MessageSmall"), 320, 410, 4, 0xFFFFFFFF, s.message);
    }
    if (!s.inGame && hooks.resetInputIdle)
        hooks.resetInputIdle();
    // Updated only now, because DrawLoadingMessage and the time-out hook measure this frame's step
    // from the old value.
    s.previousFrame = now;
    // The splash fades: the colour laid over the whole screen.
    if ((s.fadeColour >> 24) != 0)
        if (CSprite2D* white = GetWhiteSprite()) {
            // Drawn last to cover everything above. The reset comes first, since it would
            // otherwise undo the scale and colour set here.
            ResetSprite(white);
            white->unitSize = 1;
            white->scaleX = 640;
            white->scaleY = 480;
            white->colour = s.fadeColour;
            white->DrawAt(0, 0);
            ResetSprite(white);
        }
}
