// The modal message: a framed text the player acknowledges, its last line
// held back for a while and then pulsing with a sound.
#include "hud/items/InfoScorers.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Language/Language.h"
#include "Global/Script/ScriptHooks.h"
#include "Global/TextWrap.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerDraw.h"
#include "hud/core/ScorerVars.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A variable that is missing or is not a string reads as "", which Yields takes as "not set".
const char* Text(const char* name) {
    cGvar* g = FindGvar(name);
    return g && g->GetType() == GVAR_TYPE_STRING ? static_cast<cSGvar*>(g)->GetValue() : "";
}

bool Eyefinity() {
    cGvar* g = FindGvar("IsEyefinity");
    return g && g->GetType() == GVAR_TYPE_BOOL && static_cast<cBGvar*>(g)->GetValue();
}

// A missing layer gives a step of 0, so the message's timers stand still instead of failing.
float LayerStep(int index) {
    cScorer* l = GetScorerLayer(index);
    return l ? l->step : 0.0f;
}

const int kMaxLines = 16;

} // namespace

CModalMsg::CModalMsg() {
    white = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 0x80024);
}

CModalMsg::~CModalMsg() {
    delete white;
}

const char* CModalMsg::GetTypeName() const {
    return "CModalMsg";
}

// Null strings become empty ones. An empty title still marks the message as shown and lets its
// wait run, but Lines returns 0 for it, so nothing is drawn.
void CModalMsg::Show(const char* newTitle, float time, const char* newBody) {
    std::snprintf(title, sizeof(title), "%s", newTitle ? newTitle : "");
    std::snprintf(body, sizeof(body), "%s", newBody ? newBody : "");
    // The joined text is cut at its own size (a long title leaves less of the body).
    std::string joined = std::string(title) + "\n\n\n" + body;
    // One byte is kept for the terminator, which the copy below takes along with its + 1. The
    // minimum means that the resize can shorten the string but not pad it.
    joined.resize(std::min(joined.size(), sizeof(text) - 1));
    std::memcpy(text, joined.c_str(), joined.size() + 1);
    // Lines does not count down while NoHUD is set, so the wait starts out already expired;
    // otherwise a script reading TimeForAccept would see it stuck at its full length.
    timeForAccept = GetScorerVars().NoHUD != 0 ? -0.1f : time;
    shown = true;
    // Exactly 0 is the mark for "a pulse starts now": the first frame after the wait finds it and
    // asks for the sound.
    pulseTimer = 0;
    if (onShow.IsSet())
        onShow.Call(false);
}

// The state is cleared before the script hook runs, so a handler that calls Show for a follow-up
// message does not have its new text wiped.
void CModalMsg::Accept() {
    shown = false;
    title[0] = body[0] = text[0] = 0;
    if (onAcceptMsg.IsSet())
        onAcceptMsg.Call(false);
}

// The message gives way to a running save notice or to either of two system texts. Lines asks this
// after its countdown, so the wait goes on while the message is covered.
bool CModalMsg::Yields() {
    return (*Text("SavingMsgStr") && GetScorerVars().SavingMsg > 0) || *Text("PS3NoPadMsg") || *Text("XBSwapDiscMsg");
}

// The result tells which kind of value was handled: 1 text, 2 number, 3 integer, 0 refused. Names
// not known here go to the base class.
int CModalMsg::AccessAny(const char* name, bool set, const char** value, double* number, int* integer) {
    if (name && value && (!std::strcmp(name, "OnShow") || !std::strcmp(name, "OnAccept"))) {
        // The two names accepted above first differ at index 2, 'S' against 'A', so one character
        // is enough to choose the hook.
        cPy_Function& f = name[2] == 'S' ? onShow : onAcceptMsg;
        if (set)
            f.SetFunc(*value);
        else
            *value = f.GetName();
        return 1;
    }
    if (name && !std::strcmp(name, "TimeForAccept")) {
        // The remaining wait is read-only for scripts and needs somewhere to put the result.
        if (set || (!number && !integer))
            return 0;
        if (number)
            *number = timeForAccept;
        else
            *integer = int(timeForAccept);
        return number ? 2 : 3;
    }
    return cScorerItem::AccessAny(name, set, value, number, integer);
}

int CModalMsg::CallFunction(const char* name, const sArgCollection* args, lua_State* state) {
    const bool show = name && !std::strcmp(name, "Show");
    const bool byId = name && !std::strcmp(name, "ShowById");
    const bool accept = name && !std::strcmp(name, "Accept");
    if (!show && !byId && !accept)
        return cScorerItem::CallFunction(name, args, state);
    // Without arguments a known name gives 1 and nothing is run.
    if (!args)
        return 1;
    cScriptArgs in(args);
    if (accept) {
        if (in.Match(""))
            Accept();
        return 0;
    }
    if (!in.Match("sfs"))
        return 0;
    char first[1536], second[512];
    float time = 0;
    if (!in.ReadString(first, sizeof(first)) || !in.ReadFloat(&time) || !in.ReadString(second, sizeof(second)))
        return 0;
    const char* shownTitle = first;
    // ShowById differs from Show only in its first string, which is looked up in the language
    // table. The body is used as passed.
    if (byId) {
        shownTitle = GetLanguageText(first, true);
        if (!shownTitle)
            shownTitle = "";
    }
    Show(shownTitle, time, second);
    return 0;
}

// The result counts the held-back line too, so during the wait it is one more than the size of
// lines. Render places everything by this count, and the box and rows keep their positions when
// the last line appears.
int CModalMsg::Lines(float dt, std::vector<std::string>* lines, int* ackAlpha, bool* sound) {
    lines->clear();
    *ackAlpha = -1;
    *sound = false;
    if (GetScorerVars().NoHUD != 0 || !shown)
        return 0;
    timeForAccept -= dt;
    if (!title[0] || Yields())
        return 0;
    // The wrapping works on a copy, so text stays as Show built it and can be wrapped afresh next
    // frame.
    char wrapped[sizeof(text)];
    std::memcpy(wrapped, text, sizeof(text));
    char* starts[kMaxLines + 1] = {};
    // The array has room for the one line more than kMaxLines that is asked for here; the count is
    // then cut back to 16.
    int n = WrapTextToWidth(wrapped, starts, 500, kMaxLines + 1, "HoratioSmall");
    if (n > kMaxLines)
        n = kMaxLines;
    for (int i = 0; i < n; ++i)
        lines->push_back(starts[i] ? starts[i] : "");
    if (timeForAccept > 0) {
        if (!lines->empty())
            lines->pop_back();
        return n;
    }
    if (pulseTimer == 0)
        *sound = true;
    // The last line's alpha climbs over the first 0.7 of the pulse and then stays full: a timer of
    // 0.35 gives 127, and 0.7 or more gives 255 until the period ends.
    pulseTimer += dt;
    // Back at 0 the next frame plays the pulse: playing here too would sound
    // every pulse twice, a frame apart.
    if (pulseTimer > pulsePeriod)
        pulseTimer = 0;
    *ackAlpha = pulseTimer < 0.7f ? int(pulseTimer / 0.7f * 255.0f) : 255;
    return n;
}

void CModalMsg::Render(int layerIndex) {
    std::vector<std::string> lines;
    int ackAlpha = -1;
    bool sound = false;
    const int n = Lines(LayerStep(layerIndex), &lines, &ackAlpha, &sound);
    if (n <= 0)
        return;
    if (white) {
        white->pivotX = 0.5f;
        white->pivotY = 0;
        DrawBevelBox(white, 320, 240, Eyefinity() ? 214.0f : 370.0f, float(28 * n - 28) / 4.0f, 0, 4, 0x80000000u, 0,
                     0);
    }
    if (sound) {
        const TextSettings& s = GetTextSettings();
        PlayScorerSound(s.MsgBlinkSound.c_str(), s.MsgBlinkVolume, 0);
    }
    CFont2D* small = GetFontByName("HoratioSmall");
    CFont2D* little = GetFontByName("HoratioLittle");
    // This keeps the rows centred on y = 282 for any count. With n = 5, h is 28 and the rows run
    // from 226 to 338; with n = 4, h is 14 and they run from 240 to 324.
    const int h = (28 * (n - 3)) / 2;
    for (int i = 0; i < int(lines.size()); ++i) {
        const float ly = float(240 + 28 * i - h + 14);
        // The test uses n and not the size of lines: during the wait the vector lacks this row and
        // ackAlpha is -1, so the rows present are all drawn as ordinary text.
        const bool ack = ackAlpha >= 0 && i == n - 1;
        if (!ack) {
            if (small)
                small->PrintfTwoColorsShadow(320, ly, TEXT_ALIGN_CENTER, 0xFFFFFFu, "%s", lines[i].c_str());
            continue;
        }
        if (!little)
            continue;
        // The pulsing line takes over the body font's effects, if that font exists, and adds its
        // own. The alpha from Lines goes into the top byte of the colour below.
        little->effectBits = (small ? small->effectBits : 0u) | TEXT_FX_BURN | TEXT_FX_DARKNESS;
        little->printFlags = TEXT_ALIGN_CENTER;
        little->colour = uint32_t(ackAlpha) << 24 | 0x00FFFFFFu;
        little->Printf(320, ly, 27, "%s", lines[i].c_str());
    }
}
