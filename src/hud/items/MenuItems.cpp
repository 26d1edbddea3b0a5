// The factory rows of the menu widgets.
#include "hud/items/MenuItems.h"

#include <strings.h>

// Compares the name with each widget kind, ignoring letter case, and allocates a new item on a
// match. Null means the name is missing or is no menu widget, so a caller can go on to try other
// kinds.
cScorerItem* NewMenuItem(const char* kind) {
    if (!kind)
        return nullptr;
    if (!strcasecmp(kind, "Bar"))
        return new cBarScorer;
    if (!strcasecmp(kind, "Button"))
        return new cButtonScorer;
    if (!strcasecmp(kind, "AnimSprite"))
        return new cAnimSpriteScorer;
    if (!strcasecmp(kind, "Gradient"))
        return new cGradientScorer;
    if (!strcasecmp(kind, "TextTyping"))
        return new cTextTypingScorer;
    if (!strcasecmp(kind, "TextScroller"))
        return new cTextScrollerScorer;
    if (!strcasecmp(kind, "Slider"))
        return new cSliderScorer;
    if (!strcasecmp(kind, "Tab"))
        return new cTabScorer;
    return nullptr;
}
