// "SynchronizedGame": a rhythm struggle along the running animation of a
// named entity. Pending sync events each ask for one face button inside a
// window of the animation's frames: a press inside passes the event, a wrong
// button or a missed window loses, passing a final event (or the asked
// number of events) wins. The item draws a pulsing ring with the button of
// the pending event and a short ring where a right press was made. With the
// bar shown the item itself reloads the events through the script function
// "MiniGames.PreloadSyncEvents" whenever the game starts or the animation
// loops. The game state is one set per program.
#pragma once

#include "Global/Array/RntList.h"
#include "Global/Array/RntVector.h"
#include "hud/core/ScorerItem.h"
#include "hud/minigames/MiniGameKit.h"

#include <cstdint>
#include <string>

class CSprite2D;

struct ButtonEventInfo {
    int32_t kind = 0;
    int32_t endFrame = 0;
    int32_t startFrame = 0;
    uint8_t final = 0;
    int32_t tolerant = 0;
    std::string failAnimation;
};

struct PulsableSegmentInfo {
    float start;
    float end;
    uint8_t pulsed;
};

struct sSyncGameState {
    std::string EntityName;
    std::string WinAnm, LoseAnm;
    bool enabled = false;
    bool showBar = false;
    float offset = 0;
    float shift = 0;
    int32_t lastFrame = 0;
    int32_t Iterations = -1;
    CRntDList<ButtonEventInfo*> events;
    CRntVector<PulsableSegmentInfo> segments;
};
sSyncGameState& GetSyncGameState();

// The shift of this run applied to a window (start, end) in fractions of
// the animation; the shift is turned or pulled so the window stays in 0..1.
void ApplySyncShift(float* start, float* end);

class CSynchronizedGameScorer : public cScorerItem {
public:
    CSynchronizedGameScorer();
    ~CSynchronizedGameScorer() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Render(int layer) override;

    // (kind 0..3, first frame, last frame, final, fail animation, tolerant);
    // false (with a log line) for a kind outside 0..3.
    bool AddSyncEvent(int kind, int startFrame, int endFrame, bool final, const char* failAnimation, int tolerant);
    void Start();
    void Reset();
    void Win();
    void Lose();
    void Update(int layer);
    bool CheckEvent();
    bool EventPassed(ButtonEventInfo* event);
    void PressFeedback(int index);
    void DrawPrompt(int layer);

    enum { kNameMax = 255 };

    sCircleEffect* effects = nullptr;
    uint8_t pressedNow[4] = {};
    uint8_t pressedBefore[4] = {};
    CSprite2D* sprite = nullptr;
};
