// Hanging from edges: the hold test's callers (the hang event and its move
// search, the catching natives), the class traversal hooks and the corner
// shot. The natives are registered by name before main.
#pragma once

#include "Global/Math/Vector.h"

#include <string>

class cActionMove;
class cEntity;
class cWalkCharEntity;

// A hold kind text and the buffers that carry it.
enum { HOLD_KIND_SIZE = 32 };

// A character hangs while a hang loop ("Hang...") is its action controller's default loop.
bool IsHanging(const cWalkCharEntity* w);

// The hold test of the character's class, mode 0..2; false without one installed.
bool CallClimbTest(cWalkCharEntity* w, int mode, const V3D& at, float yaw, V3D* hold, float* holdYaw, char* kind);

// Every second look-up tries the name's alternate ending in "0" (one counter for all characters).
std::string TryActionVariant(const char* name, cWalkCharEntity* w);
void ResetActionVariantCounter();

// A hang decision: the chosen action, its displacement, the hold at its end and how to play it.
struct sHangChoice {
    cActionMove* action = nullptr;
    V3D displacement;
    V3D hold;
    float holdYaw = 0.0f;
    char kind[HOLD_KIND_SIZE] = {};
    bool farJump = false;
    bool fall = false;
    // Set by DispatchHangLook when the released look's end action is to play.
    std::string endName;
};

void BeginTurnBlend(cWalkCharEntity* w, float yaw);
void StartHangLook(cWalkCharEntity* w, const char* dir, const char* kind);
bool FindHangMove(cWalkCharEntity* w, const char* dir, const char* kind, sHangChoice* out);
bool FindCornerMove(cWalkCharEntity* w, const char* dir, const char* kind, float* yawOffset, sHangChoice* out);
bool FindJumpHold(cWalkCharEntity* w, const char* dir, V3D* hold, float* holdYaw);
bool FindHoldAtOffset(cWalkCharEntity* w, const V3D& offset, float yawDelta, V3D* hold, float* holdYaw);
bool TestBackDropLanding(cWalkCharEntity* w, const V3D& offset);
bool DispatchHangLook(cWalkCharEntity* w, const char* kind, sHangChoice* out);
bool UpdateHangLook(cWalkCharEntity* w, const char* kind, const char* dir, bool held, sHangChoice* out);

// The natives, callable directly (name and parameter as the frame events pass them).
void HangEvent(const char* name, const char* parameter);
void FallEvent(cWalkCharEntity* w);
void ClimbWall(const char* name, float yawDegrees, const V3D& at, const char* suffix);
void StickyHang(cWalkCharEntity* w, float speed, float t, float duration);

// The class hooks: the hurdle test ("Veldane") and the ledge test ("Six") with their debug views.
bool HurdleClimbTest(cWalkCharEntity* w, int mode, float x, float y, float z, float yaw, V3D* position,
                     float* yawOut, char* kind, int reserved);
void HurdleDebug(cWalkCharEntity* w);
bool LedgeClimbTest(cWalkCharEntity* w, int mode, float x, float y, float z, float yaw, V3D* position,
                    float* yawOut, char* kind, int reserved);
void LedgeDebug(cWalkCharEntity* w);

// The corner shot: target, the first entity the curve meets and where.
struct sCornerShot {
    cEntity* target = nullptr;
    cEntity* hitEntity = nullptr;
    V3D hitPoint;
    bool clear = false;
};
bool CornerShotTest(cWalkCharEntity* w, sCornerShot* out);
void CornerShotDrawTrace(cWalkCharEntity* w);
void OstrunSlot(cWalkCharEntity* w, float step);
// Halos on the squad's fallen, or on the final antagonist (named kFinalAntagonist) with GhostHealHack 1.
void GhostHealDrawHalos();
constexpr const char* kFinalAntagonist = "Antagonist";

// The natives by name (each file also registers its own before main); the
// installation links them into the game and hooks the ragdoll hand-over's pushes.
void RegisterHangNatives();
void RegisterCatchNatives();
void RegisterHookNatives();
void InstallWalkCharTraversal();

// Traversal lines (TraversalLines.cpp): hanging on wall lines, balance beams
// and the equilibrium walk. The hang event hands a character on a line here.
class cLineHelperSegment;
// The world's segment at the index with both ends, or null (an index outside the world's segments included).
cLineHelperSegment* TraversalSegment(int index);
void UpdateHangWall(cWalkCharEntity* w);
bool TryLineMove(cWalkCharEntity* w, const char* pattern, const char* first, const char* second, bool soft,
                 bool allowJump);
void UpdateBalance(cWalkCharEntity* w);
bool SwitchBalanceWall(cWalkCharEntity* w, bool up, bool parallel);
// The pad prompt: the "Grip" text of the language key, rebuilt with the keyboard name without a pad.
std::string GripPromptText(const char* key);
void StopLoopEvent(const char* name, const char* parameter);
// The "AnmSetActionIf" worker: when the stick test of the text's first character holds
// (U D L R forward/side beyond 0.75, u d l r not), plays the rest of the text with
// force and blend 1.0, or the default loop when that cannot play.
void SetActionIfStick(cWalkCharEntity* w, const char* parameter);
void FarJumpInLine(const char* name);
void RuneDamage(const char* name, const char* function);
void ShakeFallEvent(const char* name, const char* parameter);
void HangJumpSwitchTrack(cWalkCharEntity* w, bool hadOld, bool hasNew);
void BalanceEndTurn(const char* name);
void CheckEquilibrium(const char* name, const char* parameter);
void RestoreEquilibrium(const char* name, const char* parameter, bool turn);
void EquilibriumHangFall(const char* name, const char* parameter);
void RegisterLineNatives();

// Turns and input commands (WalkCharTurns.cpp).
void DoCharTurn(cWalkCharEntity* w, float yawDelta, const char* action);
// Degrees from the parameter's first four characters; *rest points after them.
float TurnAngleDegrees(const char* parameter, const char** rest);
void CharTurnEvent(const char* name, const char* parameter);
void CharTurnAction(const char* name, const char* parameter);
void CharTurn180Event(const char* name, const char* parameter, bool run);
void FPTurnEvent(const char* name, const char* parameter);
void CheckUsrActAction(const char* name, const char* parameter, float time);
void CharXtraAnim(const char* name, const char* parameter);
void OverrideControlsFor(int player);
struct sPreHitNotice {
    std::string attacker, victim;
    float f[7] = {};
    int i[5] = {};
};
void PreHit(const sPreHitNotice& notice);
void RegisterTurnNatives();
