// The text items: the abstract text item (text, named font, alignment,
// effect and colour as script properties, measuring), the label (the
// script's label text or the client connection's state), the hint (the
// focused item's hint in a box) and the system message box.
#pragma once

#include "Global/Name.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>

class CFont2D;
class CSprite2D;

// Text effect bits of the font styles.
enum {
    TEXT_FX_OSCILE = 0x10000,
    TEXT_FX_SHADOW = 0x20000,
    TEXT_FX_OUTLINE = 0x40000,
    TEXT_FX_BURN = 0x100000,
    TEXT_FX_DARKNESS = 0x200000,
    TEXT_FX_SHINE = 0x400000,
};
// Alignments: 0 left, 1 right, 4 centre.
const int TEXT_ALIGN_CENTER = 4;

// The effect of a name (any letter case), false when unknown; the name of a
// value, null when no name has it.
bool TextEffectByName(const char* name, int* value);
const char* TextEffectName(int value);
// A script colour component as a byte: truncated, kept to 0..255, 0 for
// what is not a number.
uint32_t ColorComponentByte(double value);

class cAbstractTextScorer : public cScorerItem {
public:
    cAbstractTextScorer();

    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    virtual void OnFontChanged() {}

    // The item's box from its text measured at (X, Y) with the font's
    // alignment set to align.
    void MeasureText(int align);
    const char* Text() const { return text.c_str() ? text.c_str() : ""; }
    const char* FontName() const { return fontName.c_str() ? fontName.c_str() : ""; }

    uint32_t colour = 0xFFFFFFFF;
    int align = 0;
    int effect = 0;
    CFont2D* font = nullptr;
    CName fontName;
    CName text;
};

// The tab box behind label and hint texts.
struct sTextTab {
    CSprite2D* sprite = nullptr;
    int frame = 0;
    int blendMode = 0;
    ~sTextTab();
    // 0 when the name is none of the tab's.
    int Property(const char* name, bool set, const char** text, int* value);
};

class cLabelScorer : public cAbstractTextScorer {
public:
    cLabelScorer();
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    sTextTab tab;
};

class cHintScorer : public cAbstractTextScorer {
public:
    cHintScorer();
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    sTextTab tab;
};

class cMsgScorer : public cAbstractTextScorer {
public:
    cMsgScorer();
    ~cMsgScorer() override;
    void Render(int layer) override;
    void OnFontChanged() override;

    CSprite2D* boxSprite = nullptr;
    int boxFrame = 0;
    float openFraction = 0;
    float lineHeight = 0;
};

// The label text (49 characters kept) shown until endTime on the world
// timer (0 or less: until replaced).
void SetLabelText(const char* text, float endTime);
const char* GetLabelText();
// What the label shows in client mode for a connection state (null: nothing).
const char* ConnectionStateText(int state);
float GetLabelEndTime();

// The system message. Returns the line count (width 300, at most 50 lines).
int SetMsgText(const char* text, float endTime, const char* fontName);
int GetMsgTextLinesNumber(const char* text, const char* fontName);
bool MatchesCurrentMessageText(const char* text);
void SetMsgBackColor(uint32_t colour, float time);
bool IsMessageTextActive();
struct sMsgState {
    char text[2500];
    char wrap[2500];
    char* lines[51]; // one more for the wrap's rest, never shown
    int lineCount;
    float blinkAccumulator;
    float lastRealTime;
    uint32_t backColour;
    uint32_t previousBackColour;
    float backColourTime;
};
sMsgState& GetMsgState();
