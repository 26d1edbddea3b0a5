// The stick struggles: the analog stick moves a position in -1..+1 that
// places the time inside one of two animations of a named entity, so the
// player scrubs the animation back and forth.
//  - "StickGameA" (push and pull): phase 1 pulls back through animation 1 to
//    its end, phase 2 pushes forward through animation 2; each finished
//    phase 1 uses up an iteration. The grip button loses at once.
//  - "StickGameB" (hold at both ends): sideways; each end must be held for
//    HoldTime; both ends done use up an iteration. The entity's linked entity
//    (a web) follows its animation and loses one thread per end. After the
//    last iteration the area button confirms; the script ends the game by
//    writing ReallyFinish.
// The game state is one set per program, shared by every item of both
// kinds, so a game survives its item being rebuilt while StickGameAActive or
// StickGameBActive is 1.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>

class CSprite2D;
class cEntity;
class cPy_Function;

struct sStickGameState {
    uint32_t iterations = 0;
    float position = 0;
    float timeLeft = 0;
    float anim1Length = 0, anim2Length = 0;
    float animSpeed = 0;
    float returnToRelaxSpeed = 0;
    float fade = 0;
    std::string relaxAnimation, animation1, animation2, winAnimation, animation1End, animation2End, loseAnimation;
    float anim1Speed = 0, anim2Speed = 0;
    bool phase = false;
    bool lockedAtEnd = false;
    float HoldTime = 0.5f;
    float holdTimer = 0;
    bool endAnimPlaying = false;
    bool confirmed = false;
    bool side1Done = false, side2Done = false;
    bool reallyFinish = false;
};
sStickGameState& GetStickGameState();
// The entity the stick games drive (a reference: null once it is gone).
cEntity* GetStickGameEntity();
void SetStickGameEntity(cEntity* entity);
cPy_Function& StickGameFinishCallback();

// The web's threads, hidden one per finished end.
extern const char* const kStickWebNodes[3];

class CStickGameScorer : public cScorerItem {
public:
    CStickGameScorer();
    ~CStickGameScorer() override;

    bool AccessBool(const char* name, bool* value, bool set) override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    virtual void UpdateStick(float step) = 0;
    virtual void UpdateAnimation(float step) = 0;
    virtual void ResetGame();
    virtual void DrawHint() = 0;
    virtual bool CheckFinish() = 0;

    enum { kNameMax = 127 };

    uint8_t active = 0;
    CSprite2D* sprite = nullptr;

protected:
    // The names and numbers both games take; 0 for other names.
    virtual int GameProperty(const char* name, bool set, const char** text, double* number, int* value);
    void BaseReset();
};

class CStickGameScorerA : public CStickGameScorer {
public:
    CStickGameScorerA();
    void UpdateStick(float step) override;
    void UpdateAnimation(float step) override;
    void ResetGame() override;
    void DrawHint() override;
    bool CheckFinish() override;

    float stickAccumulator = 0;
    uint8_t gripDown = 0, gripDownBefore = 0;

protected:
    int GameProperty(const char* name, bool set, const char** text, double* number, int* value) override;

private:
    void ResetA();
};

class CStickGameScorerB : public CStickGameScorer {
public:
    CStickGameScorerB();
    void UpdateStick(float step) override;
    void UpdateAnimation(float step) override;
    void ResetGame() override;
    void DrawHint() override {}
    bool CheckFinish() override;

protected:
    int GameProperty(const char* name, bool set, const char** text, double* number, int* value) override;

private:
    void ResetB();
};
