// Spoken lines as subtitles: the big message (the current line wrapped in
// at most 40 lines, its time and colour, a one-shot speech-ended callback)
// and the talk item that counts it down, scrolls it, lets "Use" skip it and
// draws it. The movie player draws the same message over a video.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class CFont2D;
class CSprite2D;
struct sArgCollection;

void SetMessageBig(const char* text, float time, int r, int g, int b);
// The key's language text "speaker>line" becomes the message (a text
// without '>' is all line); output, when given, gets the message text.
void SetSubtitleFromKey(const char* key, char* output, int capacity);
// Null or "" clears the callback; args (optional) travel with the call.
void SetSpeechCallback(const char* functionName, const sArgCollection* args);
void CancelSpeech(float timeLeft);
// The message over a video: the box grows upward from y.
void DrawMessageBig(CSprite2D* sheet, float x, float y);
bool IsMessageBigShown();

struct sBigMessage {
    char text[6401];
    char* lines[41]; // one more for the wrap's rest, never shown
    int lineCount;
    uint8_t r, g, b;
};
sBigMessage& GetBigMessage();
cPy_Function& SpeechCallback();

class cTalkScorer : public cScorerItem {
public:
    cTalkScorer();
    ~cTalkScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;
    virtual void RenderMessage(int layer, float x0, float y0);
    // The scroll offset in lines for the time left with that many lines.
    float ScrollOffset(float remain, int lines) const;

    CSprite2D* sprite = nullptr;
    int useIndex = -1, nextBackIndex = -1, nextIndex = -1;
    float abortTimer = 0;
    CSprite2D* tabSprite = nullptr;
    float openPhase = 0;
    int tabSpriteIndex = 0;
    int tabBlendingMode = 0;
    bool tabVisible = false;
    CFont2D* font = nullptr;
    float lineHeight = 0;
    int maxViewLines = 3;
};
