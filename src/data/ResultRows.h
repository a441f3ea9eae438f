#pragma once
#include "Database.h"

#include <cstddef>
#include <vector>

// Large blocks of memory that rows are copied into and that are freed together.
// Blocks grow from 64 KB to 32 MB; the big ones ask the system for huge pages, because
// touching fresh memory page by page costs as much as reading the rows themselves.
class RowBlocks {
public:
    RowBlocks() = default;
    RowBlocks(RowBlocks &&other) noexcept;
    RowBlocks &operator=(RowBlocks &&other) noexcept;
    RowBlocks(const RowBlocks &) = delete;
    RowBlocks &operator=(const RowBlocks &) = delete;
    ~RowBlocks();

    char *take(std::size_t n); // n bytes, 8-byte aligned, valid until the blocks go

private:
    struct Block {
        void *base;
        std::size_t size;
        bool mapped;
    };
    void release();
    void grow(std::size_t atLeast);

    std::vector<Block> m_blocks;
    char *m_next = nullptr;
    std::size_t m_left = 0;
    std::size_t m_nextSize = 64 * 1024;
};

// The rows a statement answered: a whole PGresult, or rows that arrived one at a time
// (libpq's single-row mode) and were copied into blocks of their own. The second form
// keeps no per-cell descriptor and no copy the size of the answer in libpq, so a list of
// 100 000 wide rows takes about half the memory, and far fewer fresh pages.
class ResultRows {
public:
    ResultRows() = default;
    explicit ResultRows(ResultPtr whole);

    // Streamed form: the columns of the first result, then every row.
    void setColumns(const PGresult *r);
    void append(const PGresult *singleRow);

    // Column descriptions (PQnfields, PQftype, ...); null when nothing was read.
    const PGresult *columns() const { return m_whole ? m_whole.get() : m_columns.get(); }
    int rowCount() const;
    bool isNull(int row, int col) const;
    const char *value(int row, int col) const; // NUL-terminated in text format
    int length(int row, int col) const;

private:
    // A streamed row: offsets[0..n] from the row's start, then the values, each
    // followed by a NUL. A null cell has the top bit of its offset set and no bytes.
    static constexpr quint32 NullBit = 0x80000000u;
    const quint32 *offsets(int row) const { return reinterpret_cast<const quint32 *>(m_rows[row]); }

    ResultPtr m_whole;
    ResultPtr m_columns;
    std::vector<const char *> m_rows;
    RowBlocks m_blocks;
    std::vector<int> m_lengths; // of the row being added, -1 for null
};
