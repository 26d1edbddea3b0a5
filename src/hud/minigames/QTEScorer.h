// The quick-time-event item as the script library reaches it: the item
// named "QTE" of a layer, when it is a quick-time-event item.
//
// Minimal until the item is built: no layer holds one, so every question
// finds none.
#pragma once

#include "LuaInterface/Functions/PyFunction.h"

class cQTEScorer {
public:
    void LaunchSequence(const char*) {}
    bool IsSequenceOK() const { return true; }
    void SequenceFailed() {}
    void ClearSequence() {}

    float showTime = 0;
    int errors = 0;
    // Wrong action, wrong sequence, right action, right sequence.
    cPy_Function handlers[4];
    cPy_Function indicators[4];
};

// The layer's "QTE" item when it is a quick-time-event item, else null.
cQTEScorer* FindQTEScorer(int layer);
