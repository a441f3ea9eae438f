/*
 * Presents the server's rows and the local changes to them as one list. Each entry of m_order is
 * either the number of a row as read or the inverted index of an overlay with changed values, and
 * reads by row number go through it to find the cells. The first change to a row read from the
 * server moves it to an overlay, while sorting rearranges m_order alone. Cached changes carry
 * their operation until commit() accepts them or cancel() takes them back.
 */
#include "RowStore.h"

#include <algorithm>
#include <numeric>

void RowStore::reset(ResultRows rows)
{
    // The checks come before clear(), so a result that is refused throws with the previous rows
    // still in place.
    const PGresult *r = rows.columns();
    if (!r)
        throw Exception(QStringLiteral("O comando não retornou registros."));
    for (int c = 0; c < PQnfields(r); ++c) {
        if (PQfformat(r, c) == 1 && !pgtypes::binaryReadable(PQftype(r, c)))
            throw Exception(QStringLiteral("A coluna %1 (tipo %2) não pode ser lida em forma binária.")
                                .arg(QString::fromUtf8(PQfname(r, c)))
                                .arg(PQftype(r, c)));
    }
    clear();
    m_result = std::move(rows);
    // Taken again from m_result, which owns the descriptions now that `rows` has been moved from.
    r = m_result.columns();
    const int cols = PQnfields(r);
    m_columns.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        const pgtypes::ColumnType t = pgtypes::columnType(PQftype(r, c), PQfmod(r, c));
        m_columns.push_back({QString::fromUtf8(PQfname(r, c)), t.type, t.conv, t.size, PQftype(r, c),
                             PQfformat(r, c) == 1, PQftable(r, c), PQftablecol(r, c)});
    }
    m_order.resize(m_result.rowCount());
    std::iota(m_order.begin(), m_order.end(), 0);
}

void RowStore::clear()
{
    m_result = ResultRows();
    m_columns.clear();
    m_order.clear();
    m_order.shrink_to_fit();
    m_overlay.clear();
    m_deleted.clear();
}

Value RowStore::baseValue(int baseRow, int col) const
{
    // Must come first: value() gives "" for a null cell, which could not be told from an empty
    // text.
    if (m_result.isNull(baseRow, col))
        return {};
    const Column &c = m_columns[col];
    const char *p = m_result.value(baseRow, col);
    const int len = m_result.length(baseRow, col);
    return c.binary ? pgtypes::fromBinary(p, len, c.oid, c.conv) : pgtypes::fromText(p, len, c.conv);
}

QVector<Value> RowStore::baseValues(int baseRow) const
{
    QVector<Value> out(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out[c] = baseValue(baseRow, c);
    return out;
}

Value RowStore::value(int row, int col) const
{
    // Inverted, not negated, so that overlay 0 has a negative code too: -1 is overlay 0, -3 is
    // overlay 2.
    const int s = m_order[row];
    return s >= 0 ? baseValue(s, col) : m_overlay[~s].current[col];
}

bool RowStore::isNull(int row, int col) const
{
    const int s = m_order[row];
    return s >= 0 ? m_result.isNull(s, col) : pgtypes::isNull(m_overlay[~s].current[col]);
}

Value RowStore::original(int row, int col) const
{
    const int s = m_order[row];
    return s >= 0 ? baseValue(s, col) : pendingOriginal(~s, col);
}

Value RowStore::pendingOriginal(int overlay, int col) const
{
    const Overlay &o = m_overlay[overlay];
    return o.original.isEmpty() ? Value() : o.original[col];
}

QVector<Value> RowStore::values(int row) const
{
    const int s = m_order[row];
    return s >= 0 ? baseValues(s) : m_overlay[~s].current;
}

RowOp RowStore::op(int row) const
{
    const int s = m_order[row];
    return s >= 0 ? RowOp::None : m_overlay[~s].op;
}

int RowStore::rowOfSlot(int slot) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), slot);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

// The reference is good only until the next overlay is added, since m_overlay may then move.
RowStore::Overlay &RowStore::overlayOf(int row)
{
    int &s = m_order[row];
    if (s < 0)
        return m_overlay[~s];
    Overlay o;
    o.original = baseValues(s);
    o.current = o.original;
    m_overlay.push_back(std::move(o));
    // The row's slot changes here, for example from 5 to -1, so a slot taken before the first
    // change no longer finds the row.
    s = ~int(m_overlay.size() - 1);
    return m_overlay.back();
}

void RowStore::update(int row, const QVector<Value> &values, bool cached)
{
    Overlay &o = overlayOf(row);
    o.current = values;
    if (!cached) {
        o.original = values;
        o.op = RowOp::None;
    } else if (o.op == RowOp::None) {
        // An inserted row stays an insert however often it is edited. `original` is left alone, so
        // after several edits it still has the values as read or last committed.
        o.op = RowOp::Modify;
    }
}

void RowStore::insertRow(int pos)
{
    Overlay o;
    o.current = QVector<Value>(columnCount());
    // Marked at once, so hasPending() already counts the row before it is posted.
    o.op = RowOp::Insert;
    m_overlay.push_back(std::move(o));
    m_order.insert(m_order.begin() + pos, ~int(m_overlay.size() - 1));
}

void RowStore::discardRow(int row)
{
    const int s = m_order[row];
    m_order.erase(m_order.begin() + row);
    // Only the last overlay can be dropped; removing another would shift the indices kept in
    // m_order and m_deleted. The others stay unused until clear().
    if (s < 0 && ~s == int(m_overlay.size()) - 1)
        m_overlay.pop_back();
}

void RowStore::removeRow(int row, bool cached)
{
    // A pending insert has nothing on the server to delete, so it leaves no entry in m_deleted.
    if (op(row) == RowOp::Insert || !cached) {
        discardRow(row);
        return;
    }
    // With A, X, B, C where X is inserted, deleting C stores 2.
    int readBefore = 0; // inserted rows vanish on cancel, so they do not count
    for (int r = 0; r < row; ++r)
        readBefore += op(r) == RowOp::Insert ? 0 : 1;
    Overlay &o = overlayOf(row);
    o.op = RowOp::Delete;
    o.deletedAt = readBefore;
    // overlayOf() has just made this entry negative, so inverting it gives the overlay index; it
    // must be read before the erase.
    m_deleted.push_back(~m_order[row]);
    m_order.erase(m_order.begin() + row);
}

void RowStore::sort(int col, bool ascending)
{
    const int n = rowCount();
    // Each key is converted once here instead of at every comparison. Equal keys keep their
    // present order in both directions.
    std::vector<Value> keys(n);
    for (int r = 0; r < n; ++r)
        keys[r] = value(r, col);
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const int c = pgtypes::compare(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<int> order(n);
    for (int r = 0; r < n; ++r)
        order[r] = m_order[idx[r]];
    m_order.swap(order);
}

std::vector<RowStore::Pending> RowStore::pending() const
{
    std::vector<Pending> out;
    for (int o : m_deleted)
        out.push_back({RowOp::Delete, o});
    for (int s : m_order)
        if (s < 0 && m_overlay[~s].op != RowOp::None)
            out.push_back({m_overlay[~s].op, ~s});
    return out;
}

bool RowStore::hasPending() const
{
    if (!m_deleted.empty())
        return true;
    for (int s : m_order)
        if (s < 0 && m_overlay[~s].op != RowOp::None)
            return true;
    return false;
}

void RowStore::commit()
{
    for (int s : m_order) {
        if (s >= 0)
            continue;
        Overlay &o = m_overlay[~s];
        if (o.op != RowOp::None) {
            o.original = o.current;
            o.op = RowOp::None;
        }
    }
    // The overlays are emptied but not erased, so the other indices stay valid.
    for (int d : m_deleted) {
        m_overlay[d].current.clear();
        m_overlay[d].original.clear();
    }
    m_deleted.clear();
}

void RowStore::cancel()
{
    // Inserted rows go first, because deletedAt does not count them.
    std::erase_if(m_order, [this](int s) { return s < 0 && m_overlay[~s].op == RowOp::Insert; });
    for (int s : m_order) {
        if (s >= 0)
            continue;
        Overlay &o = m_overlay[~s];
        if (o.op == RowOp::Modify) {
            o.current = o.original;
            o.op = RowOp::None;
        }
    }
    // Undone in reverse, as each position was counted with the earlier deletions already gone.
    // From A, B, C, deleting A and then B stores 0 and 0; putting back B and then A restores the
    // order.
    for (auto it = m_deleted.rbegin(); it != m_deleted.rend(); ++it) {
        Overlay &o = m_overlay[*it];
        o.current = o.original;
        o.op = RowOp::None;
        // Kept within range, as uncached removals since then may have left fewer rows.
        const int pos = std::min(o.deletedAt, rowCount());
        m_order.insert(m_order.begin() + pos, ~*it);
    }
    m_deleted.clear();
}
