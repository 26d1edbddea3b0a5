// The memory debug overlays: the block pools' bars and texts and the memory
// manager's page map, drawn with the shared white sprite and the fixed-width
// debug font on the 640 x 480 screen.
#pragma once

#include <cstdint>

class CMemPool;

// Installs the block pools' overlay drawer (PrintFixMemPools draws through it).
void InstallMemoryOverlays();
// One cell per 32 KB page from (x, y): 480 columns and 20 rows of 1 x 1
// cells, dark for an empty page, greener the more of the page is in use.
void DrawMemPoolPageMap(CMemPool* pool, float x, float y);
// The colour of a page-map cell for a page's live bytes.
uint32_t PageMapCellColour(uint32_t usage);
