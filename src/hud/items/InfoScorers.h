// Five small HUD items: the credits roll, the mission badge, the script pad
// (prompts drawn by a script handler), the modal message the player must
// acknowledge and the network traffic bars.
#pragma once

#include "Global/Name.h"
#include "hud/core/ScorerItem.h"
#include "hud/items/SpriteScorer.h"

#include <cstdint>
#include <string>
#include <vector>

class CFont2D;
class CSprite2D;
struct sNetTransport;

// The kind's item for "Credits", "Mission", "LuaPad", "ModalMsg" and
// "NetStats", else null.
cScorerItem* NewInfoItem(const char* type);

// One row of the credits window as the next render draws it.
struct sCreditRow {
    int number = 0;
    int row = 0;
    std::string text;          // the shown part ("" for an empty row)
    const char* font = "";     // style name
    int alpha = 0;             // of the white text
    int outlineAlpha = 0;      // of the five black prints
    float x = 0, y = 0;
};

// The fifteen lines shown instead of the '1' credits while CheatBrask is on.
const char* CheatBraskLine(int index);

class cCreditsScorer : public cScorerItem {
public:
    cCreditsScorer();
    ~cCreditsScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    // Advances the roll by dt seconds and lays the window out into rows
    // (drawn rows only); false when no credit number is in the window.
    bool Layout(float dt, std::vector<sCreditRow>* rows);

    float scroll = 0;
    float XOffset = 0;
    float ForcedAlpha = 1;
    int lastCredit = -1;
    cPy_Function exitFunc;
};

// The mission state every mission item shares.
struct sMissionState {
    bool hidden = false;
    float blinkTime = 0;
    float lastToggle = 0;
    float solidTime = 0;
    int states[3] = {};
    float stateTimes[3] = {};
    const char* stationText = nullptr;
};
sMissionState& GetMissionState();

// What one mission render drew: the alpha, whether the badge was hidden by
// the blink, the two text lines and the dots.
struct sMissionDraw {
    int alpha = 0;
    bool hidden = false;
    bool text = false;
    bool tab = false;
    float textX = 0, textY1 = 0, textY2 = 0;
    int dots = 0;
    uint32_t dotColours[3] = {};
};

class cMissionScorer : public cSpriteScorer {
public:
    cMissionScorer();
    ~cMissionScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    // The render's steps with dt as the frame step; draws when draw is set.
    sMissionDraw Step(float dt, bool draw);

    const char* caption = nullptr;
    CFont2D* font = nullptr;
    CName forcedMap;
    int backFrame = 0;
    int primaryFrame = 0;
    int secondaryFrame = 0;
    uint32_t textColour = 0;
    CSprite2D* tabSprite = nullptr;
    int tabFrame = 0;
    int tabBlendMode = 0;

private:
    void UpdateStation(int value);
};

class cLuaPadScorer : public cScorerItem {
public:
    cLuaPadScorer();
    ~cLuaPadScorer() override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Render(int layer) override;
};

class CModalMsg : public cScorerItem {
public:
    CModalMsg();
    ~CModalMsg() override;
    const char* GetTypeName() const override;
    int AccessAny(const char* name, bool set, const char** text, double* number, int* integer) override;
    int CallFunction(const char* name, const sArgCollection* args, lua_State* state) override;
    void Render(int layer) override;

    void Show(const char* title, float time, const char* body);
    void Accept();
    // Nothing drawn this frame because a system message takes the screen.
    static bool Yields();
    // The lines Render draws after advancing by dt (none when nothing is
    // drawn); ackAlpha is the acknowledgement line's alpha, -1 when it is held back.
    int Lines(float dt, std::vector<std::string>* lines, int* ackAlpha, bool* sound);

    float timeForAccept = 0;
    CSprite2D* white = nullptr;
    cPy_Function onShow;
    cPy_Function onAcceptMsg;
    bool shown = false;
    char title[1536] = "";
    char body[512] = "";
    char text[2048] = "";
    float pulsePeriod = 5;
    float pulseTimer = 0;
};

class cNetStatsScorer : public cScorerItem {
public:
    cNetStatsScorer();
    ~cNetStatsScorer() override;
    void Render(int layer) override;
    // Takes the transport's recorded datagrams into the slots at application
    // time now (the recorded sizes set back to 0 either way).
    void TakeDatagrams(sNetTransport& transport, float now);
    // The interval bar of a slot: its height f and colour.
    static float IntervalBar(float previous, float last, uint32_t* colour);

    float receivedHeight[16] = {};
    float sentHeight[16] = {};
    float previousReceive[16] = {};
    float lastReceive[16] = {};
    int lastReceivedSize[16] = {};
    int lastSentSize[16] = {};
    CSprite2D* white = nullptr;
};
