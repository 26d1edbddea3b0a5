// The menu book's live picture of the player: while the item exists it owns
// the render state the level had (sky, wind, environment preset, particle
// switches), switches to the book's preset and asks the render device for a
// fresh picture whenever a watched render setting changes.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class cBookSceneScorer : public cScorerItem {
public:
    cBookSceneScorer();
    ~cBookSceneScorer() override;

    void Render(int layer) override;

    // The item's rectangle in normalised screen units (x0, y0, x1, y1).
    void ScreenRect(float out[4]) const;

    int savedNoWind = 0;
    int savedRenderSky = 0;
    char savedPreset[256] = "";
    bool stateSaved = false;
    int lastSettings[4] = {0, 0, 0, 0};

private:
    void EnterSceneState();
    void LeaveSceneState();
    void ReadSettings(int out[4]) const;
};

// The current book scene (null when none).
cBookSceneScorer* CurrentBookScene();
// "RenderThisFrameAldricOnBook".
int& RenderThisFrameAldricOnBook();
// Makes the "SceneInBook" preset when the manager lacks it.
void EnsureSceneInBookPreset();
