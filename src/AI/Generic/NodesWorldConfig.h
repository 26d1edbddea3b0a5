// The navigation graphs' settings and the measurement of a character type.
//
// Every setting is for the console and scripts only: none is written to or
// read from the configuration files, so each starts at its default.
#pragma once

struct sNavGraphVars {
    int ShowAI = 0;
    int ShowAStarAI = 0;
    int ShowNodesAI = 0;
    int ShowNumGraph3DAI = -1;
    int BatchBuildGraph3DAI = 0;
    int ViewerIniAI = 0;
    float DistNextPosGoTarget3DAI = 0.0f;
    float AltMinTestWalkAI = 25.0f;
    int ShowNodes2DAI = 0;
    int ShowNumGraph2DAI = -1;
    int BatchBuildGraph2DAI = 0;
    float AltPerpFloorAI = 20000.0f;
    float DistTestJumpCharAI = 200.0f;
    float RadiusErrorParabTestJumpCharAI = 25.0f;
    float MarginPosTestJumpCharAI = 45.0f;
    float DistNextPosGoTarget2DAI = 0.0f;
    int ShowInfoRegAI = -1;
    int ShowTestCanGoAI = 0;
    int ShowErrorNodesAI = 0;
    float MarginCollMapAI = 2.5f;
    int GetInfNodesAI = 0;
    float FactorDistTestColCharAI = 6.0f;
    int CreatingAllGraphs = 0;
    int AnalyzingAllGraphs = 0;
};

sNavGraphVars& GetNavGraphVars();

// Keeps the settings in the program (the game's wiring calls it once).
void RegisterNavGraphSettings();

// The movement collision flags of a character type, measured on a
// temporary walking character "Joker" at the origin that gets the type's
// action class and AI ("AISpecific.CreateAIToEnt") and is queued for
// deletion before the call returns; -1 when it cannot be made.
int MeasureCharacterType(const char* typeName);
