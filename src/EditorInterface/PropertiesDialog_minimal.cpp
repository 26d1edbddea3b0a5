// Minimal dialogs and track timing manager (see PropertiesDialog.h).
#include "EditorInterface/PropertiesDialog.h"

namespace {
int g_clears = 0;
CTrackTimingManager* g_tracks = nullptr;
} // namespace

// Only counts the call; DialogCallbackClears reports how many there were.
void ClearDialogCallbacks() {
    ++g_clears;
}

int DialogCallbackClears() {
    return g_clears;
}

CTrackTimingManager* CTrackTimingManager::GetInstance() {
    if (!g_tracks)
        g_tracks = new CTrackTimingManager;
    return g_tracks;
}

bool CTrackTimingManager::HasInstance() {
    return g_tracks != nullptr;
}

// Nulling the pointer makes HasInstance false again and lets the next GetInstance build a new
// manager.
void CTrackTimingManager::DestroyInstance() {
    delete g_tracks;
    g_tracks = nullptr;
}
