// The mission badge: up to three state dots over a frame, a blink, a solid
// phase and, while the first state is set, where the next mission is.
#include "hud/items/InfoScorers.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Language/Language.h"
#include "Global/SaveVars/SaveVars.h"
#include "hud/core/Scorer.h"
#include "hud/core/ScorerLayout.h"
#include "hud/core/ScorerVars.h"
#include "hud/settings/TextSettings.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

struct sDot {
    float dx, dy;
    uint32_t colour;
};
// Offsets from the badge's x and y, indexed by state number. The colours carry no alpha because
// Step adds the current one.
const sDot kDots[3] = {{23.5f, 40.0f, 0xFFFF20u}, {17.0f, 32.5f, 0xFF4020u}, {31.0f, 32.5f, 0x2577FFu}};

float LayerTime(int index) {
    cScorer* l = GetScorerLayer(index);
    return l ? l->time : 0.0f;
}

float LayerStep(int index) {
    cScorer* l = GetScorerLayer(index);
    return l ? l->step : 0.0f;
}

int ByteOf(uint32_t colour, int shift) {
    return int((colour >> shift) & 0xFFu);
}

// Clears the byte at shift, then stores the low eight bits of v, so 300 is stored as 44 and the
// other three bytes stay as they were.
void SetByte(uint32_t* colour, int shift, int v) {
    *colour = (*colour & ~(0xFFu << shift)) | (uint32_t(v) & 0xFFu) << shift;
}

} // namespace

// One state for all mission items: a status, timer or station text set through one item shows in
// any other.
sMissionState& GetMissionState() {
    static sMissionState state;
    return state;
}

cMissionScorer::cMissionScorer() {
    caption = GetLanguageText("NextMissionMapText", true);
    font = GetFontByName("Horatio");
    // Owned by the item: the TabSprite property replaces it and the destructor deletes it.
    tabSprite = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 32);
}

cMissionScorer::~cMissionScorer() {
    delete tabSprite;
}

// Zero drops the station text; another value looks up the text for the forced map or, without one,
// the saved map. The early returns for a missing map, "Orbit" or the current level leave the
// previous text in place.
void cMissionScorer::UpdateStation(int value) {
    sMissionState& m = GetMissionState();
    if (value == 0) {
        m.stationText = nullptr;
        return;
    }
    const char* map = forcedMap.c_str() && *forcedMap.c_str() ? forcedMap.c_str() : GetSaveVarValue("Mission.Map");
    if (!map || !*map || !std::strcmp(map, "Orbit"))
        return;
    const char* (*level)() = GetHudShellHooks().levelPath;
    const char* path = level ? level() : nullptr;
    // The map name is compared with what follows the path's first seven characters, so the length
    // test has to come first.
    if (path && std::strlen(path) >= 7 && !std::strcmp(map, path + 7))
        return;
    char key[32];
    std::snprintf(key, sizeof(key), "Station_%s", map);
    m.stationText = GetLanguageText(key, true);
}

// Returns 1 for a text, 2 for a number, 3 for an integer and 0 when the access is refused. Unknown
// names go to the sprite's properties.
int cMissionScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!p)
        return 0;
    sMissionState& m = GetMissionState();
    auto intProp = [&](int& field) {
        if (!value)
            return 0;
        if (set)
            field = *value;
        else
            *value = field;
        return 3;
    };
    auto floatProp = [&](float& field) {
        if (!number)
            return 0;
        if (set)
            field = float(*number);
        else
            *number = field;
        return 2;
    };
    auto byteProp = [&](uint32_t* colour, int shift) {
        if (!value || !colour)
            return 0;
        if (set)
            SetByte(colour, shift, *value);
        else
            *value = ByteOf(*colour, shift);
        return 3;
    };
    // Only the first eight letters are compared. The station text is not refreshed here, so a
    // forced map takes effect at the next write of Status0.
    if (!strncasecmp(p, "ForceMap", 8)) {
        if (!set || !text)
            return 0;
        forcedMap = *text ? *text : "";
        return 1;
    }
    if (!strcasecmp(p, "BackIndex"))
        return intProp(backFrame);
    if (!strcasecmp(p, "PrimaryIndex"))
        return intProp(primaryFrame);
    if (!strcasecmp(p, "SecondaryIndex"))
        return intProp(secondaryFrame);
    if (!strcasecmp(p, "BlinkTime")) {
        const int r = floatProp(m.blinkTime);
        // Restarts the toggle interval from the new countdown value; an old lastToggle would make
        // the first toggle come too early or too late.
        if (r && set)
            m.lastToggle = m.blinkTime;
        return r;
    }
    if (!strcasecmp(p, "SolidTime"))
        return floatProp(m.solidTime);
    for (int i = 0; i < 3; ++i) {
        char key[8];
        std::snprintf(key, sizeof(key), "Status%d", i);
        if (!strcasecmp(p, key)) {
            const int r = intProp(m.states[i]);
            if (r && set) {
                // LastStatus compares these times to find the latest state set.
                m.stateTimes[i] = LayerTime(layer);
                if (i == 0)
                    UpdateStation(m.states[0]);
            }
            return r;
        }
    }
    if (!strcasecmp(p, "LastStatus")) {
        if (set || !value)
            return 0;
        // Picks the nonzero state with the latest time; a tie keeps the lower index. With times 5,
        // 9 and 7 and the second state at 0, the result is 2. It is also 0 when no state is set.
        int best = 0;
        bool any = false;
        for (int i = 0; i < 3; ++i)
            if (m.states[i] != 0 && (!any || m.stateTimes[i] > m.stateTimes[best])) {
                best = i;
                any = true;
            }
        *value = best;
        return 3;
    }
    if (!strcasecmp(p, "StatusClear")) {
        if (!set || !value)
            return 0;
        for (int i = 0; i < 3; ++i) {
            m.states[i] = 0;
            m.stateTimes[i] = 0;
        }
        return 3;
    }
    if (!strcasecmp(p, "TabSprite")) {
        if (!set || !text)
            return 0;
        // The new sprite takes the blending mode stored at this moment and starts white, so
        // TabBlendingMode must be set before TabSprite, and the tab colour bytes after it.
        delete tabSprite;
        tabSprite = new CSprite2D(*text ? *text : "", nullptr, tabBlendMode, 0x10060);
        tabSprite->colour = 0xFFFFFFFFu;
        return 1;
    }
    if (!strcasecmp(p, "TabBlendingMode")) {
        if (!set || !value)
            return 0;
        tabBlendMode = *value;
        return 3;
    }
    if (!strcasecmp(p, "TabSpriteIndex"))
        return intProp(tabFrame);
    const struct {
        const char* name;
        bool tab;
        int shift;
    } bytes[] = {{"TabRed", true, 16},   {"TabGreen", true, 8},   {"TabBlue", true, 0}, {"TabAlpha", true, 24},
                 {"TextRed", false, 16}, {"TextGreen", false, 8}, {"TextBlue", false, 0}};
    for (const auto& b : bytes)
        if (!strcasecmp(p, b.name))
            return byteProp(b.tab ? (tabSprite ? &tabSprite->colour : nullptr) : &textColour, b.shift);
    return cSpriteScorer::SetProperty(p, set, text, number, value);
}

// Advances the shared timers by dt and returns what the badge shows. With draw false nothing is
// drawn, but the timers still run.
sMissionDraw cMissionScorer::Step(float dt, bool draw) {
    sMissionState& m = GetMissionState();
    sMissionDraw out;
    if (m.solidTime > 0) {
        out.alpha = 255;
        m.solidTime -= dt;
    } else {
        out.alpha = 128;
    }
    if (sprite)
        sprite->colour = uint32_t(out.alpha) << 24 | 0x00FFFFFFu;
    if (m.blinkTime > 0) {
        m.blinkTime -= dt;
        // blinkTime counts down, so the difference is the time since the last toggle. From 1.0
        // with steps of 0.1, 0.9 is too soon and 0.8 toggles.
        if (m.lastToggle - m.blinkTime > 0.15f) {
            m.hidden = !m.hidden;
            m.lastToggle = m.blinkTime;
        }
    } else {
        m.hidden = false;
    }
    // Leaves before the text branch, so the station text survives the hidden phases of a blink.
    if (m.hidden) {
        out.hidden = true;
        return out;
    }
    // Once the solid time is over or the first state is cleared, the else branch drops the station
    // text, and it takes a new write of Status0 to bring it back.
    if (m.states[0] != 0 && m.solidTime > 0 && m.stationText && caption) {
        const ScorerVars& v = GetScorerVars();
        const TextSettings& s = GetTextSettings();
        out.text = true;
        out.textX = float(v.ScorerMarginH) + 6.0f;
        out.textY1 = y + s.NextMissionFirstLineOffsetPC;
        out.textY2 = y + s.NextMissionSecondLineOffsetPC;
        out.tab = tabFrame > 0;
        if (draw && font) {
            if (out.tab && tabSprite) {
                // The frame fits both lines: the wider one plus 6 units on either side, and the
                // two heights plus 2. Widths of 80 and 100 give a frame 112 wide.
                float a[2] = {0, 0}, b[2] = {0, 0};
                font->PrintfBox(nullptr, a, 0, 0, "%s", caption);
                font->PrintfBox(nullptr, b, 0, 0, "%s", m.stationText);
                DrawFrameBox(tabSprite, tabFrame, out.textX - 6.0f, out.textY1 - 2.0f,
                                (a[0] > b[0] ? a[0] : b[0]) + 12.0f, a[1] + b[1] + 2.0f);
            }
            font->PrintfTwoColors(out.textX, out.textY1, 0, textColour, "%s", caption);
            font->PrintfTwoColors(out.textX, out.textY2, 0, textColour, "%s", m.stationText);
        }
    } else {
        m.stationText = nullptr;
    }
    if (draw && sprite) {
        // The back frame is placed by its corner, while the dots are placed by their centre, hence
        // the pivot going back to 0.5 before the loop.
        SetSpritePivot(0, 0);
        if (backFrame != 0)
            sprite->DrawFrameAt(backFrame, x, y);
        SetSpritePivot(0.5f, 0.5f);
    }
    const uint32_t alpha = uint32_t(out.alpha) << 24;
    for (int i = 0; i < 3; ++i) {
        if (m.states[i] == 0)
            continue;
        // Packed without gaps: with the first and third states set, entries 0 and 1 are filled, so
        // the index is not the state number.
        out.dotColours[out.dots++] = alpha | kDots[i].colour;
        if (draw && sprite) {
            sprite->colour = alpha | kDots[i].colour;
            sprite->DrawFrameAt(i == 0 ? primaryFrame : secondaryFrame, x + kDots[i].dx, y + kDots[i].dy);
        }
    }
    if (draw && sprite) {
        // The dots have changed the sprite's colour, so it is set again for this last piece, which
        // is drawn over them whatever the states are.
        sprite->colour = alpha | 0xC8D2FFu;
        sprite->DrawFrameAt(4, x + 24.0f, y + 16.0f);
    }
    return out;
}

void cMissionScorer::Render(int layerIndex) {
    // Without a layer the step is 0: the badge is still drawn, but its timers stand still.
    Step(LayerStep(layerIndex), true);
}
