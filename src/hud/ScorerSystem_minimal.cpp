// Minimal HUD layers: existence and stop counters only.
#include "hud/ScorerSystem.h"

#include "Global/Gvar/Gvar.h"
#include "Main/Debug/DebugOutput.h"

namespace {
// InitScorerSystem fills these slots and DoneScorerSystem empties them all together, so
// HasScorerSystem can judge the whole set by slot 0.
cScorer* g_layers[4] = {nullptr, nullptr, nullptr, nullptr};
void Note(const char* call) {
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: %s\n", call);
}
} // namespace

HudVars& GetHudVars() {
    static HudVars vars;
    return vars;
}

namespace {
// GetHudVars builds its static on the first call, so the storage exists before the variables below
// take addresses inside it, even if another source file's start-up code runs first.
HudVars& H = GetHudVars();
cIGvar StickGameAActiveGvar("StickGameAActive", &H.StickGameAActive, 0, "Stick game A active");
cIGvar StickGameBActiveGvar("StickGameBActive", &H.StickGameBActive, 0, "Stick game B active");
cSGvar PlayerCharNameGvar("PlayerCharName", &H.PlayerCharName, &H.PlayerCharNameDefault, 0, "Player character name");
} // namespace

void BuildScorerPosIndex() {
    Note("BuildScorerPosIndex");
}

bool InitScorerSystem() {
    Note("InitScorerSystem");
    // A filled slot is kept, so a second call creates nothing and pointers handed out by
    // GetScorerLayer stay valid.
    for (cScorer*& layer : g_layers)
        if (!layer)
            layer = new cScorer;
    return true;
}

void DoneScorerSystem() {
    Note("DoneScorerSystem");
    for (cScorer*& layer : g_layers) {
        delete layer;
        // The null makes a repeated tear-down harmless and lets InitScorerSystem build a new layer
        // here.
        layer = nullptr;
    }
}

bool HasScorerSystem() {
    return g_layers[0] != nullptr;
}

cScorer* GetScorerLayer(int layer) {
    // The range test comes before the array access, so -1 or 4 gives null.
    return layer >= 0 && layer < 4 ? g_layers[layer] : nullptr;
}

namespace {
int g_achievementPopup = 0;
}

void ReleaseAchievementPopup() {
    g_achievementPopup = 0;
}
void ShowAchievementPopup(int n) {
    g_achievementPopup = n;
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: ShowAchievementPopup(%d)\n", n);
}
int GetShownAchievementPopup() {
    return g_achievementPopup;
}
void ScorerDrawLayersBack() {}
void ScorerDrawLayersFront() {}
namespace {
int g_hudInputSteps = 0;
}
void HudInputStep(float) {
    ++g_hudInputSteps;
}
int GetHudInputSteps() {
    return g_hudInputSteps;
}
WarGameManager* WarGameManager::GetInstance() {
    return nullptr;
}

bool WarGameExists() {
    return false;
}
void WarGameClose() {}
