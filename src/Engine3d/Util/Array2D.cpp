// CArray2D: sizes are checked before the cells are taken, so an overflowing
// byte count fails instead of wrapping to a small block.
#include "Engine3d/Util/Array2D.h"

#include "Global/Malloc2/Malloc2.h"
#include "Main/Debug/DebugOutput.h"

#include <cstddef>
#include <limits>

// Replaces the cell block with one of the requested size, giving up the old block first, so its
// contents are lost even if the request fails. The dimensions are set only once the request has
// succeeded, which keeps them in step with the cells.
uint32_t* CArray2D::Resize(int columns, int rows) {
    Free();
    if (columns < 0 || rows < 0) {
        DebugPrintf("ERROR : CArray2D::Resize: negative size %d x %d\n", columns, rows);
        return nullptr;
    }
    // Widened before multiplying: 65536 x 65536 gives 4294967296 here and is refused below, where
    // a 32-bit product would wrap to 0.
    const uint64_t count = uint64_t(columns) * uint64_t(rows);
    if (count > std::numeric_limits<size_t>::max() / sizeof(uint32_t) ||
        count > uint64_t(std::numeric_limits<int32_t>::max())) {
        DebugPrintf("ERROR : CArray2D::Resize: %d x %d cells is too large\n", columns, rows);
        return nullptr;
    }
    // An empty size is valid and keeps its dimensions, so null alone does not mean failure.
    if (count == 0) {
        m_columns = columns;
        m_rows = rows;
        return nullptr;
    }
    m_cells = static_cast<uint32_t*>(MEM_ALLOC(size_t(count) * sizeof(uint32_t), MEMORY_TYPE_Unknown));
    if (!m_cells) {
        DebugPrintf("ERROR : CArray2D::Resize: no memory for %d x %d cells\n", columns, rows);
        return nullptr;
    }
    m_columns = columns;
    m_rows = rows;
    return m_cells;
}

void CArray2D::Free() {
    m_columns = 0;
    m_rows = 0;
    if (m_cells)
        MemFree(m_cells);
    m_cells = nullptr;
}
