// The credits roll and the item factory of the small information items.
#include "hud/items/InfoScorers.h"

#include "Engine3d/Engine/Font2D.h"
#include "Global/Language/Language.h"
#include "hud/core/Scorer.h"
#include "hud/items/TextScorer.h"
#include "hud/settings/TextSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The lines carry the same two-character prefix as the credit texts, because Layout checks for the
// '>' and skips two characters whichever source the text came from.
const char* const kCheatLines[15] = {
    "3>Orla Vantreece",  "3>Piet Manderslow", "3>Idris Quellhaven", "3>Saoirse Blackmere", "3>Tomas Ferrowind",
    "3>Ysolde Harrowgate", "3>Casimir Drael",  "3>Bettina Oakshott", "3>Lorcan Vesh",     "3>Marguerite Tallis",
    "3>Ansel Rookwood",  "3>Dagny Felsmark",  "3>Evander Quist",    "3>Nadia Crowhurst", "3>Ruben Ashvale",
};

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float LayerStep(int index) {
    cScorer* l = GetScorerLayer(index);
    return l ? l->step : 0.0f;
}

} // namespace

const char* CheatBraskLine(int index) {
    // The second modulo brings negative indices into range: -1 gives -1 + 15 = 14, the last line.
    return kCheatLines[((index % 15) + 15) % 15];
}

// Matches the type without regard to case. The caller receives a newly allocated item, or null for
// a null or unknown type.
cScorerItem* NewInfoItem(const char* type) {
    if (!type)
        return nullptr;
    if (!strcasecmp(type, "Credits"))
        return new cCreditsScorer;
    if (!strcasecmp(type, "Mission"))
        return new cMissionScorer;
    if (!strcasecmp(type, "LuaPad"))
        return new cLuaPadScorer;
    if (!strcasecmp(type, "ModalMsg"))
        return new CModalMsg;
    if (!strcasecmp(type, "NetStats"))
        return new cNetStatsScorer;
    return nullptr;
}

// The texts are counted once, at construction. Layout treats the result as the highest credit
// number, itself included.
cCreditsScorer::cCreditsScorer() : lastCredit(CountNumberedTexts("CREDIT_", 0, true)) {}

cCreditsScorer::~cCreditsScorer() {
    // Puts only CheatBrask back to the value a fresh TextSettings has; the other settings keep
    // what the scripts gave them.
    GetTextSettings().CheatBrask = TextSettings().CheatBrask;
}

int cCreditsScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    // These three properties can only be written. Reads, and writes without the matching pointer,
    // go on to the base class.
    if (p && set) {
        if (!strcasecmp(p, "ExitFunc") && text) {
            exitFunc.SetFunc(*text);
            return 1;
        }
        if (!strcasecmp(p, "XOffset") && number) {
            XOffset = float(*number);
            return 2;
        }
        if (!strcasecmp(p, "ForcedAlpha") && number) {
            ForcedAlpha = float(*number);
            return 2;
        }
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

// Advances the roll and lists the rows to draw; with null rows it only advances and answers. The
// result is true while any credit number falls inside the window, even if its text is blank or
// skipped, and Render takes false as the end of the roll.
bool cCreditsScorer::Layout(float dt, std::vector<sCreditRow>* rows) {
    const TextSettings& s = GetTextSettings();
    const float D = s.CreditsDistance;
    const int N = s.CreditsLines;
    scroll += dt * D * s.CreditsSpeed;
    if (rows)
        rows->clear();
    // Guards the divisions by D below.
    if (D <= 0)
        return false;
    // The window holds N consecutive credits and credit 0 enters in its bottom row. With N = 10, D
    // = 20 and scroll = 50, first is 2 - 10 + 1 = -7 and f is 10, so credit 0 is in row 7 and
    // credit 2 in row 9.
    const int first = int(std::trunc(scroll / D)) - N + 1;
    float f = std::fmod(scroll, D);
    // fmod takes the sign of scroll, so a negative remainder is lifted into the range 0 to D that
    // the fades rely on.
    if (f < 0)
        f += D;
    // No alpha may pass 255, whatever the script asks.
    const float forced = Clamp01(ForcedAlpha);
    bool shown = false;
    for (int i = 0; i < N; ++i) {
        const int n = first + i;
        if (n < 0 || n > lastCredit)
            continue;
        shown = true;
        char key[32];
        std::snprintf(key, sizeof(key), "CREDIT_%d", n);
        const char* text = GetLanguageText(key, true);
        if (!text)
            text = "";
        // The font is picked from the credit's own first character, before any replacement below,
        // so a replaced line keeps the "Message" font.
        const char* font = text[0] == '1' ? "Message" : (text[0] == '2' ? "MessageBig" : "HoratioSmall");
        // text[1] is tested before text[2] so that a one-character text is not read past its end.
        if (text[0] == '1' && s.CheatBrask != 0 && text[1] && text[2] != '.')
            text = CheatBraskLine(n);
        // A drawable text is one character, '>', then at least two more characters that do not
        // start with a dot: "3>A" is skipped.
        if (text[0] == 0 || text[1] != '>' || text[2] == '.' || std::strlen(text + 2) < 2)
            continue;
        // The top row fades out while the bottom row fades in. With D = 20 and f = 5 the top has
        // alpha 255 - 63 = 192 and the bottom 63.
        int a = 255;
        if (i == 0)
            a = 255 - int(f * 255.0f / D);
        else if (i == N - 1)
            a = int(f * 255.0f / D);
        if (!rows)
            continue;
        sCreditRow r;
        r.number = n;
        r.row = i;
        r.text = text + 2;
        r.font = font;
        r.alpha = int(float(a) * forced);
        // Squaring makes the outline fade faster than the text: a = 128 gives 128 * 128 / 255 =
        // 64.
        r.outlineAlpha = int(float(a * a / 255) * forced);
        r.x = XOffset + 320.0f;
        // When f wraps from D to 0, first grows by one, so a credit moves to the row above just as
        // its offset resets and the motion has no jump.
        r.y = float(i) * D + s.CreditsTop - f;
        rows->push_back(r);
    }
    return shown;
}

void cCreditsScorer::Render(int layerIndex) {
    std::vector<sCreditRow> rows;
    const bool shown = Layout(LayerStep(layerIndex), &rows);
    for (const sCreditRow& r : rows) {
        CFont2D* font = GetFontByName(r.font);
        if (!font)
            continue;
        font->printFlags = TEXT_ALIGN_CENTER;
        font->colour = uint32_t(r.outlineAlpha) << 24;
        // The colour set above has only alpha bits, so these five passes lay down a black outline
        // one unit wide, with a black copy at the centre. The white text is printed on top.
        const float offsets[5][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, 0}};
        for (const auto& o : offsets)
            font->Printf(r.x + o[0], r.y + o[1], 19, "%s", r.text.c_str());
        font->colour = uint32_t(r.alpha) << 24 | 0x00FFFFFFu;
        font->Printf(r.x, r.y, 19, "%s", r.text.c_str());
    }
    // Tests Layout's answer and not whether rows is empty, so a run of blank credits does not end
    // the roll.
    if (!shown && exitFunc.IsSet())
        exitFunc.Call(true);
}
