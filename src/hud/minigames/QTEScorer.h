// The quick-time event: the HUD item "QTE" shows a launched sequence of
// directions one after another around the screen's centre and judges the
// player's presses against it, calling the script's handlers on each right
// or wrong press and on a right or failed sequence. It works only while the
// "Inactive" action set is current. The script library's QTE functions act
// on the item named "QTE" of HUD layer 0.
#pragma once

#include "Global/Name.h"
#include "LuaInterface/Functions/PyFunction.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>

class CSprite2D;

// | name                   | type     | default                        | description |
// |------------------------|----------|--------------------------------|-------------|
// | QTEMode                | int      | 1                              | "Quick Time Event in cutscenes (0: Inactive, 1:Normal, 3:Can't die)" |
// | QTEIgnorePostOkActions | int      | 1                              | presses after completion are ignored |
// | QTEDebug               | int      | 1                              | set each time a prompt is drawn |
// | QTEBmpFile             | text     | "2D/Veldane/PCQTE.alpha.tga"   | keyboard sheet |
// | QTEBmpFilePlus         | text     | "2D/Veldane/X360QTE.alpha.tga" | pad sheet |
// | QTESpriteUp/Down/Left/Right | int | 1, 2, 3, 4                    | direction frames |
// | QTESpriteFlash         | int      | 5                              | flash frame |
// | QTEDeltaPosX, QTEDeltaPosY | float | 240, 140                      | prompt distances from the centre |
// | isQTESuccess           | int      | 1                              | "This value becomes zero if QTE fails" |
// | QTEInitFunc            | function | none                           | called after each item is made |
struct QTEVars {
    int QTEMode = 1;
    int QTEIgnorePostOkActions = 1;
    int QTEDebug = 1;
    std::string QTEBmpFile = "2D/Veldane/PCQTE.alpha.tga";
    std::string QTEBmpFileDefault = "2D/Veldane/PCQTE.alpha.tga";
    std::string QTEBmpFilePlus = "2D/Veldane/X360QTE.alpha.tga";
    std::string QTEBmpFilePlusDefault = "2D/Veldane/X360QTE.alpha.tga";
    int QTESpriteUp = 1, QTESpriteDown = 2, QTESpriteLeft = 3, QTESpriteRight = 4;
    int QTESpriteFlash = 5;
    float QTEDeltaPosX = 240, QTEDeltaPosY = 140;
    int isQTESuccess = 1;
};
QTEVars& GetQTEVars();
cPy_Function& QTEInitFunc();

// The press state all quick-time events share (one runs at a time).
struct sQTEPressState {
    int32_t inputPos = 0;
    bool pending[4] = {false, false, false, false}; // up, down, left, right
    bool latch[4] = {true, true, true, true};
};
sQTEPressState& QTEPressState();

class cQTEScorer : public cScorerItem {
public:
    enum { WRONG_ACTION, WRONG_SEQUENCE, RIGHT_ACTION, RIGHT_SEQUENCE };
    enum { UP, DOWN, LEFT, RIGHT };

    cQTEScorer();
    ~cQTEScorer() override;
    void Render(int layer) override;

    void QTELaunchSequence(const char* text);
    void QTEClearSequence();
    bool QTEIsSequenceOK() const { return complete; }
    void QTESequenceFailed();

    CSprite2D* keyboardSheet = nullptr;
    CSprite2D* padSheet = nullptr;
    int32_t frames[4] = {1, 2, 3, 4}; // up, down, left, right
    std::string sequence;
    float showTime = 0.5f;
    bool complete = false;
    float startTime = 0;
    bool restartPending = true;
    int32_t errors = 0;
    bool failed = false;
    // Wrong action, wrong sequence, right action, right sequence.
    cPy_Function handlers[4];
    // Up, down, left, right.
    cPy_Function indicators[4];

private:
    void DrawPrompt(CSprite2D* sheet, int direction);
};

// The layer's "QTE" item when it is a quick-time-event item, else null.
cQTEScorer* FindQTEScorer(int layer);
// The script's question: the item's sequence is complete, or QTEMode is not 1.
bool QTESequenceAnswersOK(const cQTEScorer* item);
