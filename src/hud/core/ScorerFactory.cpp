// The item factory: checks the name, makes the kind the type name selects,
// names it and links it into the layer.
#include "Main/Debug/DebugOutput.h"
#include "hud/core/Scorer.h"
#include "hud/items/BookSceneScorer.h"
#include "hud/items/ChatScorer.h"
#include "hud/items/InfoScorers.h"
#include "hud/items/LifeBarScorer.h"
#include "hud/items/MediaItems.h"
#include "hud/items/MenuItems.h"
#include "hud/items/PuzzleScorers.h"
#include "hud/items/RenderScorer.h"
#include "hud/items/SpriteScorer.h"
#include "hud/items/StatusScorers.h"
#include "hud/items/TalkScorer.h"
#include "hud/items/TextItemScorer.h"
#include "hud/items/TextScorer.h"
#include "hud/minigames/MiniGames.h"

#include <cstring>
#include <strings.h>

namespace {

// The kinds in the order the factory tests them; a kind not built yet makes
// nothing.
const char* const kKinds[] = {
    "Hint",        "Label",      "Msg",          "Talk",         "Chat",          "Bar",
    "Sprite",      "AnimSprite", "Text",         "TextScroller", "NetStats",      "Button",
    "Tab",         "Pad",        "Slider",       "GongSlider",   "MusicBoxSlider", "EclipseSlider",
    "PanSlider",   "Video",      "Render",       "Head",         "Mission",       "LifeBar",
    "EnemyStatus", "Focus",      "PressGame",    "SpeedExplodeGame", "StickGameA", "StickGameB",
    "TurnStick",   "SpeedSpecial", "SynchronizedGame", "AccumulationGame", "MantainGame", "Particle",
    "LuaPad",      "ModalMsg",   "Credits",      "TextTyping",   "Gradient",      "Weapon",
    "QTE",         "TeamStatus", "Aim",          "Ammo",         "BookScene",     "UnlockedAchievement",
};
// The functions below use 48 as their bound and NewItem tests index 47, so a change to the table
// must be carried into those numbers too.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 48, "the factory knows 48 kinds");

// Kinds with a class named here are tested first; the rest are offered to six family functions in
// turn, where null means "not mine" and the first item returned wins.
cScorerItem* MakeKind(const char* kind) {
    if (!strcasecmp(kind, "Sprite"))
        return new cSpriteScorer;
    if (!strcasecmp(kind, "Hint"))
        return new cHintScorer;
    if (!strcasecmp(kind, "Label"))
        return new cLabelScorer;
    if (!strcasecmp(kind, "Msg"))
        return new cMsgScorer;
    if (!strcasecmp(kind, "Talk"))
        return new cTalkScorer;
    if (!strcasecmp(kind, "Text"))
        return new cTextScorer;
    if (!strcasecmp(kind, "LifeBar"))
        return new cLifeBarScorer;
    if (!strcasecmp(kind, "Chat"))
        return new cChatScorer;
    if (!strcasecmp(kind, "Render"))
        return new cRenderScorer;
    if (!strcasecmp(kind, "BookScene"))
        return new cBookSceneScorer;
    if (cScorerItem* item = NewMiniGameItem(kind))
        return item;
    if (cScorerItem* item = NewPuzzleItem(kind))
        return item;
    if (cScorerItem* item = NewMediaScorerItem(kind))
        return item;
    if (cScorerItem* item = NewStatusItem(kind))
        return item;
    if (cScorerItem* item = NewInfoItem(kind))
        return item;
    if (cScorerItem* item = NewMenuItem(kind))
        return item;
    // This point is reached by a name that the table knows but that none of the tests above turned
    // into an item.
    DebugPrintfCh(DEBUG_CH_DETAIL, "minimal: HUD item kind %s\n", kind);
    return nullptr;
}

} // namespace

// The position in the table is the kind's number, so "sprite" in any letter case gives 6. A null
// or unknown type gives -1.
int ScorerKindIndex(const char* type) {
    for (int i = 0; i < 48; ++i)
        if (type && !strcasecmp(type, kKinds[i]))
            return i;
    return -1;
}

const char* ScorerKindName(int index) {
    return index >= 0 && index < 48 ? kKinds[index] : nullptr;
}

// With link false the item is returned outside the layer's list and the caller has to place it;
// NewChildItem uses this to hang it under its parent. Null means a refused name, an unknown type
// or a kind that could not be made.
cScorerItem* cScorer::NewItem(const char* itemName, const char* type, bool append, bool link) {
    const char* n = itemName ? itemName : "";
    // The slash separates parent and child in full names, so a linked item may not contain one.
    // Child items arrive with link false and pass.
    if (link && std::strchr(n, '/')) {
        DebugPrintfCh(DEBUG_CH_ERROR, "Invalid Scorer Item Name : '%s'\n", n);
        return nullptr;
    }
    // Items are looked up by name, so a second one with the same name is refused before anything
    // is allocated.
    if (GetItem(n)) {
        DebugPrintfCh(DEBUG_CH_FILE, "Item '%s' duplicated at scorer\n", n);
        return nullptr;
    }
    const int kind = ScorerKindIndex(type);
    if (kind < 0)
        return nullptr;
    // The table's spelling is passed on, not the caller's, so the family functions see one form of
    // each name.
    cScorerItem* item = MakeKind(kKinds[kind]);
    if (!item)
        return nullptr;
    item->name = n;
    // The layer number must be set even for unlinked items, because an item finds its owner
    // through it when it makes or looks up children.
    item->layer = index;
    // The achievement banner's item belongs to whoever made it, never to a layer.
    if (kind == 47 || !link)
        return item;
    LockScorerLayer(index);
    // List order has effects in ProcessInput: automatic focus takes the first fitting item, while
    // the pointer takes the last one under it. Adding C to A, B gives A, B, C with append and C,
    // A, B without.
    if (append && firstItem) {
        cScorerItem* last = firstItem;
        while (last->next)
            last = last->next;
        last->next = item;
    } else {
        item->next = firstItem;
        firstItem = item;
    }
    UnlockScorerLayer(index);
    return item;
}
