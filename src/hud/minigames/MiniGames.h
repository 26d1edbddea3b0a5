// The gameplay items of the HUD (mini-games, prompts, aim, weapon, ammo and
// team displays) as the HUD core meets them.
//
// Minimal until the mini-games are built: the fourteen kinds are items that
// draw nothing and have no stop of their own; the pad-prompt manager keeps
// stick values (0, 0) and counts its draws.
#pragma once

#include "hud/core/ScorerItem.h"

#include <string>

// Configuration variables (declared in MiniGames_minimal.cpp):
// | name             | type | flags | default                      | description            |
// |------------------|------|-------|------------------------------|------------------------|
// | StickGameAActive | int  | 0     | 0                            | "Stick game A active"  |
// | StickGameBActive | int  | 0     | 0                            | "Stick game B active"  |
// | HUDmgPath        | text | 0     | "2D/HUD/HUDpcmg.alpha.tga"   | "HUD minigames path"   |
struct MiniGameVars {
    int StickGameAActive = 0;
    int StickGameBActive = 0;
    std::string HUDmgPath = "2D/HUD/HUDpcmg.alpha.tga";
    std::string HUDmgPathDefault = "2D/HUD/HUDpcmg.alpha.tga";
};
MiniGameVars& GetMiniGameVars();

// Set by a mini-game that showed its area prompt this frame; the layer
// update clears it.
extern bool MiniGameAreaPromptShown;

// The stick games' shared timer (0 until the stick games are built) and
// whether the player is held in a grip animation (false until then).
float StickGameSharedTimer();
bool IsPlayerInGripAnimation();

// A mini-game kind of the factory: draws nothing yet.
class cMiniGameItem : public cScorerItem {
public:
    explicit cMiniGameItem(const char* kind) : m_kind(kind) {}
    void Render(int) override {}
    const char* Kind() const { return m_kind; }

private:
    const char* m_kind;
};
// The kind's item when the type name is one of the fourteen, else null.
cScorerItem* NewMiniGameItem(const char* type);

class CPadScorerManager {
public:
    static CPadScorerManager* GetInstance();
    // Deletes the singleton (layer reset); the next GetInstance makes a new one.
    static void DeleteInstance();
    static bool Exists();
    void GetStickValues(float* x, float* y) const {
        *x = 0;
        *y = 0;
    }
    void Draw() { ++draws; }
    int draws = 0;

    // The prompts the script pad item asks for: counted with the last call's
    // arguments; the current stick prompt stays at (0, 0).
    enum { PROMPT_STICK_UP, PROMPT_STICK_DOWN, PROMPT_STICK_LEFT, PROMPT_STICK_RIGHT, PROMPT_CENTER_STICK,
           PROMPT_PUSHING_BUTTON };
    struct sPromptCall {
        int kind = -1;
        float x = 0, y = 0;
        int flag = 0;
        float number = 0;
        int button = 0;
    };
    void DrawStickUp(float x, float y, int flag, float number) { Prompt(PROMPT_STICK_UP, x, y, flag, number, 0); }
    void DrawStickDown(float x, float y, int flag, float number) { Prompt(PROMPT_STICK_DOWN, x, y, flag, number, 0); }
    void DrawStickLeft(float x, float y, int flag, float number) { Prompt(PROMPT_STICK_LEFT, x, y, flag, number, 0); }
    void DrawStickRight(float x, float y, int flag, float number) {
        Prompt(PROMPT_STICK_RIGHT, x, y, flag, number, 0);
    }
    void CenterStick(float x, float y, int flag, float number) { Prompt(PROMPT_CENTER_STICK, x, y, flag, number, 0); }
    void DrawPushingButtonPrompt(float x, float y, int button, float number) {
        Prompt(PROMPT_PUSHING_BUTTON, x, y, 1, number, button);
    }
    void GetStickPromptPos(float* x, float* y) const {
        *x = 0;
        *y = 0;
    }
    int promptCalls = 0;
    sPromptCall lastPrompt;

private:
    void Prompt(int kind, float x, float y, int flag, float number, int button) {
        ++promptCalls;
        lastPrompt.kind = kind;
        lastPrompt.x = x;
        lastPrompt.y = y;
        lastPrompt.flag = flag;
        lastPrompt.number = number;
        lastPrompt.button = button;
    }
};
