// No quick-time-event item exists yet: an item named "QTE" of another kind
// is never taken for one.
#include "hud/minigames/QTEScorer.h"

cQTEScorer* FindQTEScorer(int) {
    return nullptr;
}
