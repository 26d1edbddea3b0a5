// The settings of the HUD's text and small status items (system message,
// label, talk line, bar, book scene, chat, credits, status and mission
// displays) and the chat line table. The items read the values directly;
// scripts and the console reach them by name (declared in TextSettings.cpp).
#pragma once

#include <cstdint>
#include <string>

class cPy_Function;

struct TextSettings {
    // system message and label
    float MsgBlinkTime = 10;
    std::string MsgBlinkSound = "Fanfare_03";
    float MsgBlinkVolume = 0.5f;
    float TimeToMsg = 0;
    float MsgFadeDuration = 0.5f;
    bool MsgActive = true;
    std::string MsgScorerSprite = "2D/HUD/HUD.alpha.tga";
    int MsgScorerSpriteIndex = 74;
    std::string MissionScorerName = "Mission";
    // talk line and subtitles
    int ShowSubtitles = 1;
    bool ForceShowSubtitles = false;
    float RemainTalkTime = 0;
    float FullTalkTime = 0;
    float TimeToOpenTalkTime = 0.2f;
    float TimeToAbortChatText = 0.5f;
    float MaxTalkLineSizePix = 300;
    std::string ActualTakString;
    bool UseNamesOnSubtitles = false;
    // bar
    float BarValue = 0;
    int IsAutoUpdatable = 0;
    float AutoUpdateSpeedFactor = 1;
    float AutoUpdateStopValue = 0;
    float BlinkTime = 0.1f;
    // book scene
    int RenderThisFrameAldricOnBook = 0;
    // chat
    float ChatMsgPersistence = 1;
    // credits
    float CreditsDistance = 18;
    float CreditsSpeed = 1;
    int CreditsLines = 19;
    float CreditsTop = 150;
    int CheatBrask = 0;
    // energy, stamina and focus
    float ScorerEnergyLevel = -1;
    float ScorerMaxEnergyLevel = 100;
    float ScorerStaminaLevel = 0;
    float ScorerStaminaMaxLevel = 100;
    bool ScorerStaminaActive = false;
    float ScorerStaminaActivatedTime = 0;
    float ScorerStaminaActivatedMaxTime = 0;
    // mission
    float NextMissionFirstLineOffsetPC = 60;
    float NextMissionSecondLineOffsetPC = 80;
    float NextMissionFirstLineOffsetXBox = 4;
    float NextMissionSecondLineOffsetXBox = 24;
};
TextSettings& GetTextSettings();
// The script-function settings: the bar's finish call and the bonus-code call.
cPy_Function& OnFinishAutoUpdateFunction();
cPy_Function& OnBonusCodeEnteredFunction();

// The chat's lines, oldest first.
struct sChatLine {
    char text[80];
    uint32_t colour;
};
const int CHAT_LINES = 16;
sChatLine* GetChatLines();
// Every line empty in colour 0x00FFFFFF.
void ResetChatLines();
