// Device objects that modules above the render layer own (the vertex
// declarations of the vertex lists): the program installs their create and
// release calls, and the render device runs them when it creates its device
// objects and when it deletes them (before a reset and at shutdown).
#pragma once

#include "platform/d3d9/D3D9.h"

typedef void (*DeviceObjectsCreated)(IDirect3DDevice9* device);
typedef void (*DeviceObjectsDeleting)();

// Up to eight pairs; a pair already installed is not added twice.
void AddDeviceObjectHooks(DeviceObjectsCreated created, DeviceObjectsDeleting deleting);
void ClearDeviceObjectHooks();
void RunDeviceObjectsCreated(IDirect3DDevice9* device);
void RunDeviceObjectsDeleting();
