// The start-up adapter questions, answered by the installed render backend.
//
// The first asks for the adapter's description and its memories the way a
// DXGI adapter reports them (dedicated video memory in millions of bytes,
// system memories in MiB); it fails when the backend does not know the
// dedicated memory. The second makes a small temporary device and reads its
// available texture memory. Descriptions come back upper-cased. A software
// rasterizer reports no dedicated memory and a small texture memory, so the
// probe's rules give it the lowest level.
#pragma once

#include <cstdint>

bool QueryDxgiAdapter(char* description, int size, uint32_t* dedicatedVideo, uint32_t* dedicatedSystem,
                      uint32_t* sharedSystem);
bool QueryD3D9Adapter(uint32_t* textureMiB, char* description, int size);
