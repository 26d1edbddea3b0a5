// Input handlers and the free-camera flag (see InputHandlers.h).
#include "Input/IDevice/InputHandlers.h"

namespace {
// Keeps a fixed table of cancel callbacks and calls them all on a reset. Function and context
// together identify an entry, so one function can be registered for several contexts. Entries 0 to
// g_count - 1 are in use.
struct Handler {
    InputHandlerCancel cancel;
    void* context;
};
constexpr int kMaxHandlers = 32;
Handler g_handlers[kMaxHandlers];
int g_count = 0;
int g_resets = 0;
bool g_freeCamera = false;
} // namespace

bool RegisterInputHandler(InputHandlerCancel cancel, void* context) {
    if (!cancel || g_count >= kMaxHandlers)
        return false;
    for (int i = 0; i < g_count; ++i)
        if (g_handlers[i].cancel == cancel && g_handlers[i].context == context)
            return false;
    g_handlers[g_count++] = {cancel, context};
    return true;
}

void UnregisterInputHandler(InputHandlerCancel cancel, void* context) {
    for (int i = 0; i < g_count; ++i) {
        if (g_handlers[i].cancel == cancel && g_handlers[i].context == context) {
            // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves
            // C, B.
            g_handlers[i] = g_handlers[--g_count];
            return;
        }
    }
}

void ResetInputHandlers() {
    ++g_resets;
    // A cancel may unregister its handler: walk a copy.
    Handler copy[kMaxHandlers];
    // The count is fixed too: a handler registered by a cancel waits for the next reset, while one
    // unregistered during the walk is still called.
    const int n = g_count;
    for (int i = 0; i < n; ++i)
        copy[i] = g_handlers[i];
    for (int i = 0; i < n; ++i)
        copy[i].cancel(copy[i].context);
}

int InputHandlerResets() {
    return g_resets;
}

void SetInputFreeCamera(bool on) {
    g_freeCamera = on;
}

bool IsInputFreeCamera() {
    return g_freeCamera;
}
