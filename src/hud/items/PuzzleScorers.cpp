// The factory rows of the puzzle items.
#include "hud/items/PuzzleScorers.h"

#include <strings.h>

// Turns a kind name, in any letter case, into a new item that the caller owns; strcasecmp needs a
// non-null name.
cScorerItem* NewPuzzleItem(const char* kind) {
    if (!strcasecmp(kind, "GongSlider"))
        return new cGongSliderScorer;
    if (!strcasecmp(kind, "MusicBoxSlider"))
        return new cMusicBoxSliderScorer;
    if (!strcasecmp(kind, "EclipseSlider"))
        return new cEclipseSliderScorer;
    if (!strcasecmp(kind, "PanSlider"))
        return new cPanSliderScorer;
    return nullptr;
}
