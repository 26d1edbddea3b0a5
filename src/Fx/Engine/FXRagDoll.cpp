/*
 * Keeps the owned parts packed in a fixed array below count, and deletes them when cleared.
 */
#include "Fx/Engine/FXRagDoll.h"

bool cFXRagDoll::AddPart(cFXRagDollPart* part) {
    if (!part || count >= kMaxParts)
        return false;
    parts[count++] = part;
    return true;
}

void cFXRagDoll::Clear() {
    for (int i = 0; i < count; ++i) {
        delete parts[i];
        parts[i] = nullptr;
    }
    count = 0;
}
