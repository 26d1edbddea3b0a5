// CArray2D: a two-dimensional array of 32-bit cells, row after row (cell of
// column i, row j is number i + j x columns). The engine keeps in-memory
// pictures in one; the array owns its cells.
#pragma once

#include <cstdint>

class CArray2D {
public:
    CArray2D() = default;
    CArray2D(const CArray2D&) = delete;
    CArray2D& operator=(const CArray2D&) = delete;
    ~CArray2D() { Free(); }

    // Frees the old cells and takes columns x rows new, uncleared ones. A
    // negative size or one whose byte count overflows is refused with a log
    // line: the array is then empty and the result null.
    uint32_t* Resize(int columns, int rows);
    void Free();

    // No bounds checks: callers keep column and row inside the array.
    uint32_t Get(int column, int row) const { return m_cells[column + row * m_columns]; }
    void Set(int column, int row, uint32_t value) { m_cells[column + row * m_columns] = value; }
    uint32_t* CellAt(int column, int row) { return &m_cells[column + row * m_columns]; }

    bool Contains(int column, int row) const {
        return m_cells && column >= 0 && row >= 0 && column < m_columns && row < m_rows;
    }
    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    uint32_t* Cells() { return m_cells; }
    const uint32_t* Cells() const { return m_cells; }

private:
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    uint32_t* m_cells = nullptr;
};
