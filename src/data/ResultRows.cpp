/*
 * Copies rows that arrive one at a time into large blocks and reads their cells back by offset, or
 * passes each read to a whole PGresult when one was given. Memory is handed out by moving a
 * pointer forward and is freed in whole blocks, so a row pointer stays good until release().
 * Mapped blocks of the largest size pass through a list of spares that all instances in the
 * process share, guarded by a mutex.
 */
#include "ResultRows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;
constexpr std::size_t LargestBlock = 32 * 1024 * 1024;
// Largest blocks kept for the next big answer: a list searched again reads into memory
// it has already touched instead of fresh pages (the old rows stay until the new ones
// are in, so the same list alternates between two sets of blocks).
constexpr std::size_t SpareLimit = 4;

struct Spare {
    std::mutex lock;
    std::vector<void *> blocks; // mapped LargestBlock + HugePage bytes each
};

// Built on first use, which the language makes thread-safe. Up to four blocks of 34 MB, 136 MB in
// all, can stay mapped here between answers.
Spare &spare()
{
    static Spare s;
    return s;
}

void *takeSpare()
{
    Spare &s = spare();
    const std::lock_guard<std::mutex> g(s.lock);
    if (s.blocks.empty())
        return nullptr;
    void *p = s.blocks.back();
    s.blocks.pop_back();
    return p;
}

// Takes ownership only when it returns true; on false the caller still has to unmap the block.
bool keepSpare(void *p)
{
    Spare &s = spare();
    const std::lock_guard<std::mutex> g(s.lock);
    if (s.blocks.size() >= SpareLimit)
        return false;
    s.blocks.push_back(p);
    return true;
}

} // namespace

// ---- RowBlocks ----------------------------------------------------------------

RowBlocks::RowBlocks(RowBlocks &&other) noexcept
    : m_blocks(std::move(other.m_blocks)),
      m_next(std::exchange(other.m_next, nullptr)),
      m_left(std::exchange(other.m_left, 0)),
      m_nextSize(std::exchange(other.m_nextSize, 64 * 1024))
{
    other.m_blocks.clear();
}

RowBlocks &RowBlocks::operator=(RowBlocks &&other) noexcept
{
    if (this != &other) {
        // The blocks held so far must go before the list is overwritten, or nothing would free
        // them.
        release();
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_next = std::exchange(other.m_next, nullptr);
        m_left = std::exchange(other.m_left, 0);
        m_nextSize = std::exchange(other.m_nextSize, 64 * 1024);
    }
    return *this;
}

RowBlocks::~RowBlocks()
{
    release();
}

void RowBlocks::release()
{
    for (const Block &b : m_blocks) {
        if (b.mapped) {
            // Only blocks of exactly this mapped length may become spares, because grow() records
            // a spare with that length without checking it.
            if (b.size != LargestBlock + HugePage || !keepSpare(b.base))
                ::munmap(b.base, b.size);
        }
        else
            std::free(b.base);
    }
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

// Starts a new block; what was left of the previous one stays unused. With m_nextSize at 64 KB, a
// request for 100 KB gets 128 KB and the next block is 256 KB. A request above 32 MB still gets a
// block big enough, but the one after it is back at 32 MB.
void RowBlocks::grow(std::size_t atLeast)
{
    std::size_t size = m_nextSize;
    while (size < atLeast)
        size *= 2;
    m_nextSize = std::min(size * 2, LargestBlock);
    if (size < HugePage * 2) {
        void *p = std::malloc(size);
        if (!p)
            throw std::bad_alloc();
        m_blocks.push_back({p, size, false});
        m_next = static_cast<char *>(p);
        m_left = size;
        return;
    }
    // Mapped one huge page larger than asked, so the usable part starts on a huge page.
    const std::size_t mapped = size + HugePage;
    // A spare still holds the bytes of earlier rows, so memory from take() must not be expected to
    // be zeroed.
    void *p = size == LargestBlock ? takeSpare() : nullptr;
    if (!p)
        p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    m_blocks.push_back({p, mapped, true});
    // Rounds up to a multiple of 2 MB: a mapping at 5 MB is used from 6 MB. At most 2 MB less one
    // byte is skipped, so `size` bytes still fit. The block keeps the unrounded address, which
    // munmap needs.
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + HugePage - 1) & ~std::uintptr_t(HugePage - 1);
    m_next = reinterpret_cast<char *>(start);
    m_left = size;
#ifdef MADV_HUGEPAGE
    ::madvise(m_next, size, MADV_HUGEPAGE); // only a hint: without it the pages are small
#endif
}

char *RowBlocks::take(std::size_t n)
{
    // 13 becomes 16, so the next row also starts aligned for its table of offsets.
    n = (n + 7) & ~std::size_t(7);
    if (n > m_left)
        grow(n);
    char *p = m_next;
    m_next += n;
    m_left -= n;
    return p;
}

// ---- ResultRows ---------------------------------------------------------------

ResultRows::ResultRows(ResultPtr whole) : m_whole(std::move(whole)) {}

void ResultRows::setColumns(const PGresult *r)
{
    // Copies the column descriptions without rows, so they outlive the single-row result they came
    // from.
    m_columns.reset(PQcopyResult(r, PG_COPYRES_ATTRS));
    if (!m_columns)
        throw std::bad_alloc();
}

// Measures first, so that the row gets one unbroken stretch. For the cells "ab" and null the table
// has three offsets, 12 bytes: 12, 15 with NullBit, and 15 as the end.
void ResultRows::append(const PGresult *row)
{
    const int n = PQnfields(row);
    m_lengths.resize(std::size_t(n));
    std::size_t bytes = sizeof(quint32) * std::size_t(n + 1);
    for (int c = 0; c < n; ++c) {
        const int len = PQgetisnull(row, 0, c) ? -1 : PQgetlength(row, 0, c);
        m_lengths[std::size_t(c)] = len;
        bytes += len < 0 ? 0 : std::size_t(len) + 1;
    }
    // The top bit of an offset is the null mark, so a row must stay under 2 GB.
    if (bytes >= NullBit)
        throw std::bad_alloc();
    char *start = m_blocks.take(bytes);
    auto *offs = reinterpret_cast<quint32 *>(start);
    quint32 at = quint32(sizeof(quint32) * std::size_t(n + 1));
    for (int c = 0; c < n; ++c) {
        const int len = m_lengths[std::size_t(c)];
        if (len < 0) {
            offs[c] = at | NullBit;
            continue;
        }
        offs[c] = at;
        std::memcpy(start + at, PQgetvalue(row, 0, c), std::size_t(len));
        start[at + quint32(len)] = '\0';
        at += quint32(len) + 1;
    }
    offs[n] = at;
    m_rows.push_back(start);
}

int ResultRows::rowCount() const
{
    return m_whole ? PQntuples(m_whole.get()) : int(m_rows.size());
}

bool ResultRows::isNull(int row, int col) const
{
    if (m_whole)
        return PQgetisnull(m_whole.get(), row, col) != 0;
    return (offsets(row)[col] & NullBit) != 0;
}

const char *ResultRows::value(int row, int col) const
{
    if (m_whole)
        return PQgetvalue(m_whole.get(), row, col);
    const quint32 at = offsets(row)[col];
    return at & NullBit ? "" : m_rows[row] + at;
}

int ResultRows::length(int row, int col) const
{
    if (m_whole)
        return PQgetlength(m_whole.get(), row, col);
    const quint32 *o = offsets(row);
    if (o[col] & NullBit)
        return 0;
    // The next cell may be null, so its mark is removed first; the last 1 is the NUL. With offsets
    // 12 and 15 the length is 2. An empty text also gives 0, so only isNull() tells it from a
    // null.
    return int((o[col + 1] & ~NullBit) - o[col]) - 1;
}
