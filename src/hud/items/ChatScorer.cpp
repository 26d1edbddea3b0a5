// The chat log's item and AddChatMsg.
#include "hud/items/ChatScorer.h"

#include "Engine3d/Engine/Font2D.h"
#include "Engine3d/Engine/Sprite2D.h"
#include "World/World.h"
#include "hud/settings/TextSettings.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Without a world the time is 0, so the item can be built and messages added before a world
// exists.
float GameTime() {
    cWorld* world = GetWorld();
    return world ? world->GetTimer().GetTime() : 0.0f;
}

// Index 0 holds the oldest line and CHAT_LINES - 1 the newest. The ranges overlap, hence memmove.
// A null text is stored as an empty line.
void ShiftChat(const char* text, uint32_t colour) {
    sChatLine* lines = GetChatLines();
    std::memmove(lines, lines + 1, sizeof(sChatLine) * (CHAT_LINES - 1));
    std::snprintf(lines[CHAT_LINES - 1].text, sizeof(lines[CHAT_LINES - 1].text), "%.79s", text ? text : "");
    lines[CHAT_LINES - 1].colour = colour;
}

} // namespace

float& ChatReferenceTime() {
    static float reference = 0;
    return reference;
}

void AddChatMsg(const char* text, uint32_t colour) {
    ChatReferenceTime() = GameTime();
    ShiftChat(text, colour);
}

cChatScorer::cChatScorer() {
    sprite = new CSprite2D("2D/white.alpha.tga", nullptr, 3, 0x24);
    font = GetFontByName("HoratioSmall");
    x = localX = 200;
    y = localY = 0;
    // Lines already in the shared log get a full persistence time from the moment this item is
    // built.
    ChatReferenceTime() = GameTime();
}

cChatScorer::~cChatScorer() {
    delete sprite;
}

int cChatScorer::SetProperty(const char* p, bool set, const char** text, double* number, int* value) {
    if (!strcasecmp(p, "NumMsg") && value) {
        if (set)
            numMsg = *value;
        else
            *value = numMsg;
        return 3;
    }
    return cScorerItem::SetProperty(p, set, text, number, value);
}

void cChatScorer::Render(int) {
    const float now = GameTime();
    const float elapsed = now - ChatReferenceTime();
    // The log ages here and not on a timer of its own: it scrolls only while an item is rendered,
    // at most one line per call.
    if (elapsed > GetTextSettings().ChatMsgPersistence) {
        ChatReferenceTime() = now + elapsed;
        ShiftChat("", 0);
    }
    // A script can set any integer, so the count is clamped before it is used to index the log.
    // The clamped value is stored and is what a later read of NumMsg returns.
    numMsg = numMsg < 0 ? 0 : (numMsg > CHAT_LINES ? CHAT_LINES : numMsg);
    if (!font)
        return;
    const sChatLine* lines = GetChatLines();
    // With numMsg 3 the three newest lines land at y, y + 14 and y + 28, the newest at the bottom.
    // The text goes through "%s" so that a percent sign in a message is not read as a format.
    for (int k = CHAT_LINES - numMsg; k < CHAT_LINES; ++k)
        font->PrintfShadow(x, y + float(k - CHAT_LINES + numMsg) * lineStep, lines[k].colour, "%s", lines[k].text);
}
