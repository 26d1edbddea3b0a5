// The loading screen's switches and texts, the lua pad items' shared render
// handler and the network statistics items' settings.
//
// | name                      | kind   | default | flags |
// |---------------------------|--------|---------|-------|
// | LoadingScorerShowProgress | int    | 1       | 0     |
// | LoadingScorerShowHints    | int    | 1       | 0     |
// | LoadingScorerShowLevel    | int    | 1       | 0     |
// | LoadingScorerShowFiles    | int    | 0       | 0     |
// | LoadingScorerBarType      | int    | 1       | 0     |
// | LoadingScorerLineSpeed    | float  | 1       | 0     |
// | LoadingScorerSkipRender   | bool   | false   | 0     |
// | LoadingScreenTitle, LoadingScreenMessage | text | "" | 0 |
// | EndOfSpeech               | script function | "" | 0 |
// | ShowClientPing            | int    | 0       | program configuration |
// | ClientPingX, ClientPingY  | float  | 20, 120 | program configuration |
// | ShowNetStatus             | int    | 0       | program configuration, command |
#pragma once

#include <string>

class cPy_Function;

struct LoadingSettings {
    int LoadingScorerShowProgress = 1;
    int LoadingScorerShowHints = 1;
    int LoadingScorerShowLevel = 1;
    int LoadingScorerShowFiles = 0;
    int LoadingScorerBarType = 1;
    float LoadingScorerLineSpeed = 1;
    float LoadingScorerLineSpeedDefault = 1;
    bool LoadingScorerSkipRender = false;
    std::string LoadingScreenTitle;
    std::string LoadingScreenMessage;
    int ShowClientPing = 0;
    float ClientPingX = 20;
    float ClientPingY = 120;
    int ShowNetStatus = 0;
};
LoadingSettings& GetLoadingSettings();
cPy_Function& EndOfSpeechFunction();
// The one render handler every lua pad item calls.
cPy_Function& LuaPadRenderFunction();
