// The struggles driven by one face button while a character's animation is
// scrubbed to the progress: "AccumulationGame" (mash the main button to
// charge, press the area button to spend the charge against the opponent's
// energy) and "MantainGame" (keep the progress at or above the energy by a
// steady rhythm until the win time, with an optional ally call on the area
// button). Both share one set of settings per program: only one of them
// runs at a time.
#pragma once

#include "hud/core/ScorerItem.h"
#include "hud/minigames/MiniGameKit.h"

#include <cstdint>
#include <string>

class CSprite2D;

// | name                      | type  | default | description |
// |---------------------------|-------|---------|------------------------------------------------------------------------------------------|
// | PressMantainFailTimeBonus | float | 0       | "Bonus de tiempo por hacerlo bien" | | TarrinCall                |
// text  | ""      | "Callback especifica de llamada a Tarrin"                                                | |
// IgnoreAreaPress           | bool  | true    | "Booleano que especifica si se ha de ignorar la pulsacion de area (pq
// ya se ha pulsado)" |
struct ButtonGameVars {
    float PressMantainFailTimeBonus = 0;
    std::string TarrinCall;
    std::string TarrinCallDefault;
    bool IgnoreAreaPress = true;
};
ButtonGameVars& GetButtonGameVars();

class CPressAccumulationScorer : public cScorerItem {
public:
    CPressAccumulationScorer();
    ~CPressAccumulationScorer() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    void Stop() override;
    virtual void UpdateGame(int layer);
    virtual void DrawPrompt(int layer);
    virtual void Win();
    virtual void Start();
    virtual bool IsPlayingGameAction();

    enum { STATE_CHARGING = 0, STATE_RELEASING = 1, STATE_RESOLVING = 2 };
    enum { kNameMax = 255 };

    uint8_t curArea = 0, curMain = 0;
    uint8_t prevArea = 0, prevMain = 0;
    float velocity = 0;
    float sincePress = 0;
    CSprite2D* sprite = nullptr;
    sCircleEffect* effects = nullptr;
    uint8_t won = 0;

    static std::string EntityName;
    static std::string WinAnm;
    static std::string ProgressAnm;
    static std::string FailAnm;
    static std::string RelaxAnm;
    static bool running;
    static float EnergyLeft;
    static float Progress;
    static float Acceleration;
    static float Frecuency;
    static int32_t GameState;

protected:
    // Samples the two buttons of the layer's slot (main: button 0, area: 1).
    void SampleButtons(int layer);
    // One charging step: direction by the press rhythm, velocity and
    // progress; the progress is kicked off 0 and capped at 1.
    void ChargeStep(float dt);
    // The settings and text members both games share; 0 for other names.
    int SharedProperty(const char* name, bool set, const char** text, double* number);
};

class CPressMantainScorer : public CPressAccumulationScorer {
public:
    CPressMantainScorer();
    ~CPressMantainScorer() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    void Stop() override;
    void UpdateGame(int layer) override;
    void DrawPrompt(int layer) override;
    void Win() override;
    void Start() override;
    void Fail();

    static bool running;
    static float Elapsed;
    static float FirstCheckTime;
    static float FailTime;
    static float WinTime;
    static float TimeToPushArea;
    static float TimeLimitToPushArea;
};

// The holding game's shared values back to their start (the statistics
// manager's per-level reset runs it).
void ResetMiniGameState();
