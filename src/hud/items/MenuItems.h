// The menu widgets: the gauge bar, the button, the animated sprite, the
// gradient, the typing text, the text scroller, the slider and the tab panel.
// The factory makes them through NewMenuItem.
#pragma once

#include "Global/Script/ScriptMembers.h"
#include "hud/items/SpriteScorer.h"
#include "hud/items/TextItemScorer.h"

#include <cstdint>
#include <string>
#include <vector>

class CFont2D;
class CSprite2D;

// The kind of that type name, or null when it is not a menu widget.
cScorerItem* NewMenuItem(const char* kind);

// A horizontal gauge whose value, automatic run and stop value are shared by
// every bar (the message settings' BarValue and friends).
class cBarScorer : public cSpriteScorer {
public:
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    // The automatic run and the blink for a world step of dt.
    void Advance(float dt);
    // The fill fraction drawn this frame (0 for a max value of 0 or less).
    float FillFraction() const;

    float maxValue = 0;
    float blinkTimer = 0;
    bool blink = false;
    bool blinkPhase = false;
    int mainIndex = 0;
    int blackIndex = 0;
    float mainUV[4] = {0, 0, 1, 1};
    float blackUV[4] = {0, 0, 1, 1};
    int backIndex = 0;
    uint32_t backColour = 0xFFFFFFFFu;
    uint32_t mainColour = 0xFFFFFFFFu;
    uint32_t blackColour = 0x00FFFFFFu;
};

// A menu button: a text laid out in 10-unit cells inside a nine-piece frame,
// or a sprite with markers and scale smoothing; both pulse while focused.
class cButtonScorer : public cSpriteScorer {
public:
    cButtonScorer();
    ~cButtonScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    bool IsFocused(int layer) const;
    // 128..255 with a period of 0.375 s of the layer's clock.
    static int PulseAlpha(float layerTime);

    std::vector<std::string> entries;
    std::vector<uint8_t> valueFlags;
    CFont2D* font = nullptr;
    float XAlignLeft = 0, XAlignRight = 0, XAlignCenter = 0;
    int Highlight = 0;
    int Glow = 0;
    int FocusSpriteIndex = 1;
    int BorderSpriteIndex = -1;
    int cellsW = 1;
    int cellsH = 0;
    int MaxLineSize = -1;
    int hasText = 0;
    int TextAlign = 1;
    int Marker = 0;
    int IsNameValuePair = 1;
    int RenderAlphaChannel = 0;
    int boxHeight = 0;
    int textHeight = 0;
    float MarkerOffset = 0;
    float HighlightOffset = 0;
    float lineHeight = 0;
    float ScaleSmoothWidth = 0, ScaleSmoothHeight = 0;
    float ScaleSmoothTime = 0;
    uint32_t textColour = 0xFFFFFFFFu;
    uint32_t borderColour = 0xFFFFFFFFu;
    float restScaleX = 1, restScaleY = 1;
    float textWidth = -1;
    float measuredLineHeight = -1;
    int Complex = 1;
    uint32_t highlightColour = 0xFFFFFFFFu;
    float MinX = -1, MaxX = -1;
    CSprite2D* backing = nullptr;
    CSprite2D* decoration = nullptr;
    int HighLightBlendingMode = 3;

protected:
    // Width (and height) of a text in the button's font.
    virtual float Measure(const char* text, float* height);

private:
    void LayOut(const char* text);
    void WordWrap(const char* text, std::string& out);
    void DrawFrame();
    void DrawLines();
    void DrawFocus(int layer);
    std::string m_joined;
};

// Plays a range of a sheet's frames in a loop, one frame per Render at most.
class cAnimSpriteScorer : public cSpriteScorer {
public:
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    // The frame step of layer 0 applied to the loop.
    void Animate(float step);

    int FirstAnimIndex = -1;
    int LastAnimIndex = -1;
    int FirstAnimIndexAfterLoop = -1;
    float TimeBetweenFrames = 0.1f;
    float frameTimer = 0;
};

// The sprite drawn as a quad with a colour at each corner.
class cGradientScorer : public cSpriteScorer {
public:
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    int ColorSelected = 0;
    uint32_t corners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// A text revealed character by character with a cursor and a key click.
class cTextTypingScorer : public cTextScorer {
public:
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    // The text as shown at layer time now (typing, click and cursor applied).
    std::string Typed(float now);

    float timeStamp = 0;
    float TypingTime = 0;
    float TypingSpeed = 0.04f;
    bool CursorAtInit = true;
    bool CursorAtEnd = true;
    int typedCount = -1;
    bool TypingSound = true;
    int clicks = 0;
};

// A window of lines of headings and paragraphs from the language file that
// scrolls one line at a time.
class cTextScrollerScorer : public cAbstractTextScorer {
    SCRIPT_CLASS_DECLARE(cTextScrollerScorer);

public:
    enum { MAX_LINES = 512 };
    cTextScrollerScorer();
    ~cTextScrollerScorer() override;
    void Render(int layer) override;
    void LoadText(const char* key);
    const char* Line(int index) const;

    bool AccessNumLines(int* v, bool set);
    bool AccessFirstLine(int* v, bool set);
    bool AccessLineStep(int* v, bool set);
    bool AccessLineSplitSize(int* v, bool set);
    bool AccessBoldFont(const char** v, bool set);
    bool AccessIndentFont(const char** v, bool set);
    bool AccessText(const char** v, bool set);

    int shownFirstLine = 0;
    float stepEndTime = -1;
    int FirstLine = 0;
    int NumLines = 0;
    int LineStep = 10;
    int LineSplitSize = 80;
    std::vector<std::string> lines;
    std::string indentFontName;
    CFont2D* BoldFont = nullptr;
    CFont2D* IndentFont = nullptr;
    CSprite2D* ornament = nullptr;
    int MaxLines = 0;
    uint32_t BoldColor = 0xFFFFFFFFu;
    uint32_t IndentColor = 0xFFFFFFFFu;
    cPy_Function OnRenderLine;

private:
    void AddLine(const std::string& line);
    void DrawLine(const char* line, float y, int alpha, bool moving);
};

// A horizontal slider whose knob follows the layer's cursor while dragged.
class cSliderScorer : public cScorerItem {
public:
    cSliderScorer();
    ~cSliderScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    void Render(int layer) override;
    void FrameSize(int frame, float* width, float* height);
    // The knob's place along the bar (0 when the range is empty).
    float KnobFraction() const;
    // Input, drag and OnChange for one frame; true when focused.
    bool Update(int layer);

    int HighRes = 0;
    int BackSpriteIndex = 0;
    int SliderSpriteIndex = 0;
    int FocusSpriteIndex = 0;
    int FocusBackSpriteIndex = 0;
    float Value = 0;
    float previousValue = 0;
    float ValueStep = 0;
    float MinValue = 0, MaxValue = 0;
    float MarginSize = 0;
    float MaxValueForced = 0;
    bool acceptDown = false, acceptDownBefore = false;
    bool dragging = false;
    cPy_Function OnChange;
};

// A menu panel with a folder tab, drawn from square tiles of one sheet.
class cTabScorer : public cScorerItem {
public:
    cTabScorer();
    ~cTabScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    void UpdateGrid();
    // The "Menu_Back" width in "HoratioBig" measured at the first tab (negative until then).
    static float& MenuBackWidth();

    float SizeX = 0, SizeY = 0;
    int columns = 0, rows = 0;
    int cell = 14;
    int HighRes = 0;
    int BlendingMode = 3;
    int TabSpriteIndex = 0;
    int TabInit = 0, TabEnd = 0, TabMax = 0;
    int SizeTabQuad = 1;
    int Type = 0;
    int Filled = 1;
    CSprite2D* sheet = nullptr;
    // Tiles drawn by the last Render (tests read them).
    int tilesDrawn = 0;

private:
    void Tile(int column, int row, int frame, int turns = 0, bool mirrored = false);
    void Fill(int c0, int r0, int c1, int r1, int frame);
};
