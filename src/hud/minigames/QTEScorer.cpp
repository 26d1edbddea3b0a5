// The quick-time-event item and its settings.
#include "hud/minigames/QTEScorer.h"

#include "Engine3d/Engine/Sprite2D.h"
#include "Global/Gvar/Gvar.h"
#include "Global/Timer.h"
#include "Input/IDevice/InputActions.h"
#include "Input/IDevice/PcPad.h"
#include "LuaInterface/Functions/PyGvar.h"
#include "World/WorldClock.h"
#include "hud/core/Scorer.h"
#include "hud/minigames/MiniGameKit.h"

#include <cmath>
#include <cstdlib>

// Plays a sequence of U, D, L and R prompts and judges the player's presses against it. Launching
// only stores the text and marks a restart; Render then resets the state, draws the prompt due by
// world time, turns input into pending presses and judges at most one of them per frame. Prompt
// time and press position advance separately, so a press counts for the next expected letter
// whichever prompt is on screen. Results go out through script handlers, which may themselves
// launch or clear a sequence.
QTEVars& GetQTEVars() {
    static QTEVars vars;
    return vars;
}

// One state for the whole process, not one per item: position, latches and pending presses outlive
// an item until a restart resets them.
sQTEPressState& QTEPressState() {
    static sQTEPressState state;
    return state;
}

namespace {

// Bound through the accessor so that the settings exist before the variables below take their
// addresses.
QTEVars& Q = GetQTEVars();
cIGvar QTEModeGvar("QTEMode", &Q.QTEMode, 0,
                   "Quick Time Event in cutscenes (0: Inactive, 1:Normal, 3:Can't die)");
cIGvar QTEIgnorePostOkActionsGvar("QTEIgnorePostOkActions", &Q.QTEIgnorePostOkActions, 0,
                                  "Presses after a right sequence are ignored (0: they count as wrong)");
cIGvar QTEDebugGvar("QTEDebug", &Q.QTEDebug, 0, "Set to 1 each time a QTE prompt is drawn");
cSGvar QTEBmpFileGvar("QTEBmpFile", &Q.QTEBmpFile, &Q.QTEBmpFileDefault, 0, "QTE sprite sheet without a pad");
cSGvar QTEBmpFilePlusGvar("QTEBmpFilePlus", &Q.QTEBmpFilePlus, &Q.QTEBmpFilePlusDefault, 0,
                          "QTE sprite sheet with a pad");
cIGvar QTESpriteUpGvar("QTESpriteUp", &Q.QTESpriteUp, 0, "Frame of the QTE up picture");
cIGvar QTESpriteDownGvar("QTESpriteDown", &Q.QTESpriteDown, 0, "Frame of the QTE down picture");
cIGvar QTESpriteLeftGvar("QTESpriteLeft", &Q.QTESpriteLeft, 0, "Frame of the QTE left picture");
cIGvar QTESpriteRightGvar("QTESpriteRight", &Q.QTESpriteRight, 0, "Frame of the QTE right picture");
cIGvar QTESpriteFlashGvar("QTESpriteFlash", &Q.QTESpriteFlash, 0, "Frame of the flash behind a QTE prompt");
cFGvar QTEDeltaPosXGvar("QTEDeltaPosX", &Q.QTEDeltaPosX, 0, "Distance of the left and right QTE prompts");
cFGvar QTEDeltaPosYGvar("QTEDeltaPosY", &Q.QTEDeltaPosY, 0, "Distance of the up and down QTE prompts");
cIGvar isQTESuccessGvar("isQTESuccess", &Q.isQTESuccess, 0, "This value becomes zero if QTE fails");
cPyGvar QTEInitFuncGvar("QTEInitFunc", "", 0,
                        "This function is executed everytime a QTE is initialized, even when pause is pressed.");

// These three tables share one index order. Render also passes the index to DrawPrompt as a
// direction, so it must agree with UP, DOWN, LEFT and RIGHT.
const char kLetters[4] = {'U', 'D', 'L', 'R'};
const char* const kLetterTexts[4] = {"U", "D", "L", "R"};
const int kActions[4] = {INACTIVE_QTEUp, INACTIVE_QTEDown, INACTIVE_QTELeft, INACTIVE_QTERight};

float WorldTime() {
    cTimer* t = GetWorldTimer();
    return t ? t->GetTime() : 0.0f;
}

void CallIfSet(cPy_Function& f) {
    if (f.IsSet())
        f.Call(false);
}

} // namespace

cPy_Function& QTEInitFunc() {
    return QTEInitFuncGvar.GetFunction();
}

// Sheet names and direction frames are read once here, so later changes to them reach only a new
// item. The flash frame and the distances are read at each draw. The init function runs last, when
// sheets and frames are ready.
cQTEScorer::cQTEScorer() {
    keyboardSheet = new CSprite2D(Q.QTEBmpFile.c_str(), nullptr, 3, 0x10060);
    padSheet = new CSprite2D(Q.QTEBmpFilePlus.c_str(), nullptr, 3, 0x10060);
    frames[UP] = Q.QTESpriteUp;
    frames[DOWN] = Q.QTESpriteDown;
    frames[LEFT] = Q.QTESpriteLeft;
    frames[RIGHT] = Q.QTESpriteRight;
    CallIfSet(QTEInitFunc());
}

cQTEScorer::~cQTEScorer() {
    delete keyboardSheet;
    delete padSheet;
}

// The text changes at once, but position, errors and start time wait for the next Render that
// passes its mode and action set checks, so the clock doesn't run while the game is inactive. Null
// counts as an empty sequence.
void cQTEScorer::QTELaunchSequence(const char* text) {
    sequence = text ? text : "";
    restartPending = true;
}

void cQTEScorer::QTEClearSequence() {
    sequence.clear();
}

// The flags are set after the handler, so they override what it wrote to them. A sequence launched
// by the handler still plays, because the pending restart clears the failed flag.
void cQTEScorer::QTESequenceFailed() {
    CallIfSet(handlers[WRONG_SEQUENCE]);
    failed = true;
    Q.isQTESuccess = 0;
}

void cQTEScorer::DrawPrompt(CSprite2D* sheet, int direction) {
    float px = 320, py = 240;
    switch (direction) {
    case UP:
        py = 240 - Q.QTEDeltaPosY;
        break;
    case DOWN:
        py = 240 + Q.QTEDeltaPosY;
        break;
    case LEFT:
        px = 320 - Q.QTEDeltaPosX;
        break;
    default:
        px = 320 + Q.QTEDeltaPosX;
        break;
    }
    Q.QTEDebug = 1;
    // The flash: over each quarter second its alpha jumps from 0 to 255,
    // falls evenly to 128 and climbs back.
    const long k = long(WorldTime() * 1024.0f);
    const long r = k % 256;
    // The mask wraps negative values: r = 0 gives 0, r = 1 gives -1, which becomes 255, and r =
    // 128 gives -128, which becomes 128.
    const uint32_t alpha = uint32_t((std::labs(r - 128) - 128) & 0xFF);
    const int rotate = direction == UP || direction == DOWN ? 1 : 0;
    sMiniGameDraw d;
    d.what = "qteFlash";
    d.frame = Q.QTESpriteFlash;
    d.x = px;
    d.y = py;
    d.colour = alpha << 24 | 0xFFFFFFu;
    d.rotate = rotate;
    TraceMiniGameDraw(d);
    d.what = "qte";
    d.frame = frames[direction];
    d.colour = 0xFFFFFFFFu;
    d.rotate = 0;
    TraceMiniGameDraw(d);
    if (sheet) {
        sheet->pivotX = sheet->pivotY = 0.5f;
        sheet->scaleX = sheet->scaleY = 1;
        sheet->colour = alpha << 24 | 0xFFFFFFu;
        sheet->orientation = uint8_t(rotate);
        sheet->DrawFrameAt(Q.QTESpriteFlash, px, py);
        sheet->orientation = 0;
        sheet->colour = 0xFFFFFFFFu;
        sheet->DrawFrameAt(frames[direction], px, py);
    }
    // Runs on each frame the prompt is drawn, even without a sheet.
    CallIfSet(indicators[direction]);
}

void cQTEScorer::Render(int layerIndex) {
    CSprite2D* sheet = GetPCPadConnected() != 0 ? padSheet : keyboardSheet;
    if (sheet)
        sheet->colour = 0xFFFFFFFFu;
    if (Q.QTEMode == 0 || GetCurrentActionSet() != ACTIONSET_INACTIVE)
        return;
    sQTEPressState& s = QTEPressState();
    if (restartPending) {
        complete = false;
        failed = false;
        errors = 0;
        s.inputPos = 0;
        startTime = WorldTime();
        // Only pending presses are dropped. The latches stay, so a button held through the launch
        // must be released before it counts.
        for (bool& p : s.pending)
            p = false;
        restartPending = false;
    }
    if (failed || sequence.empty())
        return;

    const int n = int(sequence.size());
    const float t = WorldTime();
    const float T = showTime;
    // Without a usable show time no prompt shows; presses are still judged.
    if (T > 0 && std::isfinite(T)) {
        // With T = 2 and a start at 10, time 13 gives q = 1.5, the second letter. It shows until
        // 10 + 1.9 * 2 = 13.8, leaving a gap before the next one at 14. The range is checked
        // before the cast to int, which a huge quotient would overflow.
        const double q = double(t - startTime) / double(T);
        if (q >= 0 && q < double(n)) {
            const int d = int(q);
            if (startTime + (float(d) + 0.9f) * T > t)
                for (int i = 0; i < 4; ++i)
                    if (sequence[size_t(d)] == kLetters[i]) {
                        DrawPrompt(sheet, i);
                        break;
                    }
        }
    }

    const int slot = layerIndex < 0 || layerIndex > 3 ? 0 : layerIndex;
    int held = 0;
    for (int i = 0; i < 4; ++i) {
        const cInputAction* a = GetAction(ACTIONSET_INACTIVE, kActions[i]);
        const float v = a ? a->current[slot] : 0.0f;
        if (v > 0.5f) {
            ++held;
            // The latch turns a held button into a single press; it is set again only once the
            // value falls below 0.5. Exactly 0.5 changes nothing.
            if (s.latch[i]) {
                s.latch[i] = false;
                s.pending[i] = true;
            }
        } else if (v < 0.5f) {
            s.latch[i] = true;
        }
    }
    // With two or more buttons down nothing is judged, but pending presses are kept for a later
    // frame.
    if (held >= 2)
        return;

    // An indicator may have launched or cleared a sequence: measure it again.
    if (sequence.empty())
        return;
    if (s.inputPos < int(sequence.size())) {
        // Takes the first pending press in table order and leaves the others for later frames. A
        // wrong press adds an error but doesn't move the position: for "UL", pressing D gives one
        // error and U is still expected.
        for (int i = 0; i < 4; ++i) {
            if (!s.pending[i])
                continue;
            s.pending[i] = false;
            if (sequence[size_t(s.inputPos)] == kLetters[i]) {
                CallIfSet(handlers[RIGHT_ACTION]);
                ++s.inputPos;
            } else {
                if (handlers[WRONG_ACTION].IsSet()) {
                    handlers[WRONG_ACTION].PushString(kLetterTexts[i]);
                    handlers[WRONG_ACTION].Call(false);
                }
                ++errors;
            }
            break;
        }
        // Completion is therefore reported no earlier than the frame after the last right press.
        return;
    }
    if (!complete) {
        CallIfSet(handlers[RIGHT_SEQUENCE]);
        complete = true;
    }
    // Several late presses pending together count as one error. When they are ignored they stay
    // pending until the next restart drops them.
    if (Q.QTEIgnorePostOkActions == 0 && (s.pending[0] || s.pending[1] || s.pending[2] || s.pending[3])) {
        for (bool& p : s.pending)
            p = false;
        if (handlers[WRONG_ACTION].IsSet()) {
            handlers[WRONG_ACTION].PushString("");
            handlers[WRONG_ACTION].Call(false);
        }
        ++errors;
    }
}

cQTEScorer* FindQTEScorer(int layerIndex) {
    cScorer* l = GetScorerLayer(layerIndex);
    cScorerItem* item = l ? l->GetItem("QTE") : nullptr;
    return dynamic_cast<cQTEScorer*>(item);
}

// Only mode 1 can give false, when the item is null or its sequence isn't OK; in mode 3 the answer
// is true even after a failure.
bool QTESequenceAnswersOK(const cQTEScorer* item) {
    return (item && item->QTEIsSequenceOK()) || Q.QTEMode != 1;
}
