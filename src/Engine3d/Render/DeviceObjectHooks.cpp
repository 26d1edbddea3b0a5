// The installed create and release calls of device objects owned above the
// render layer, run in the order they were installed (released in reverse).
#include "Engine3d/Render/DeviceObjectHooks.h"

namespace {

struct HookPair {
    DeviceObjectsCreated created;
    DeviceObjectsDeleting deleting;
};
HookPair g_hooks[8];
int g_hookCount = 0;

} // namespace

void AddDeviceObjectHooks(DeviceObjectsCreated created, DeviceObjectsDeleting deleting) {
    for (int i = 0; i < g_hookCount; ++i)
        if (g_hooks[i].created == created && g_hooks[i].deleting == deleting)
            return;
    if (g_hookCount < 8)
        g_hooks[g_hookCount++] = HookPair{created, deleting};
}

void ClearDeviceObjectHooks() {
    g_hookCount = 0;
}

void RunDeviceObjectsCreated(IDirect3DDevice9* device) {
    for (int i = 0; i < g_hookCount; ++i)
        if (g_hooks[i].created)
            g_hooks[i].created(device);
}

void RunDeviceObjectsDeleting() {
    for (int i = g_hookCount - 1; i >= 0; --i)
        if (g_hooks[i].deleting)
            g_hooks[i].deleting();
}
