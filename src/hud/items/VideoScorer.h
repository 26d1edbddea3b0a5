// The video item: the movie player's picture on a sprite loaded as a video
// texture, placed like a sprite item or stretched over the virtual screen
// (Outside), with fades. Its Play properties hand a play request to the
// player through the "PlayVideo" command.
#pragma once

#include "Global/Name.h"
#include "hud/core/ScorerItem.h"

#include <cstdint>
#include <string>

class CSprite2D;

class cVideoScorer : public cScorerItem {
public:
    cVideoScorer();
    ~cVideoScorer() override;

    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    bool VectorProperty(const char* name, bool set, float* x, float* y, float* z, float* w) override;
    void Render(int layer) override;

    // Loads the sprite with the video-texture flag added to flags.
    void LoadSprite(uint32_t flags, const char* file);

    bool FixPosition = false;
    uint8_t BlendingMode = 3;
    CSprite2D* sprite = nullptr;
    CName File;
    std::string request;
    sItemFade fade;
};

// The scale the Outside case gives the sprite: (640, 480) corrected for the
// camera aspect, unless the end slate plays on a single display.
void VideoOutsideScale(float aspect, bool menuView, bool eyefinity, bool endSlate, float* sx, float* sy);
