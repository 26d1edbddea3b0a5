// The chat item: the last lines of the program-wide chat log, scrolled up
// one line each time the newest message has outlived ChatMsgPersistence.
#pragma once

#include "hud/core/ScorerItem.h"

#include <cstdint>

class CFont2D;

// Shifts the log by one (the oldest line is lost) and puts the text (at
// most 79 characters) and colour at the newest place; stamps the scroll
// clock with the world's game time.
void AddChatMsg(const char* text, uint32_t colour);
// The game time the next scroll is measured from.
float& ChatReferenceTime();

class cChatScorer : public cScorerItem {
public:
    cChatScorer();
    ~cChatScorer() override;
    int SetProperty(const char* name, bool set, const char** text, double* number, int* value) override;
    void Render(int layer) override;

    CSprite2D* sprite = nullptr;
    int numMsg = 16;
    CFont2D* font = nullptr;
    float lineStep = 14;
};
