#pragma once
#include "Database.h"
#include "PgTypes.h"
#include "ResultRows.h"

#include <QVector>
#include <vector>

enum class RowOp : quint8 { None, Insert, Modify, Delete };

// The rows of an open query: the server's rows as they came, an order vector
// and an overlay for the rows changed, inserted or deleted since. Cells of
// untouched rows are converted on demand, so a big result costs no more than the
// rows as read plus one int per row.
class RowStore {
public:
    struct Column {
        QString name;
        FieldType type;
        pgtypes::Conv conv;
        int size;
        Oid oid;
        bool binary;     // the cells came in the server's binary form
        Oid table;       // table the column was read from, 0 when computed
        int tableColumn; // its attribute number there
    };

    void reset(ResultRows rows);
    void clear();

    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int c) const { return m_columns[c]; }
    int rowCount() const { return int(m_order.size()); }

    Value value(int row, int col) const;
    bool isNull(int row, int col) const;
    Value original(int row, int col) const; // as read or last committed; null for inserted rows
    QVector<Value> values(int row) const;
    RowOp op(int row) const;

    // A row's identity, stable while rows move (sort, inserts, deletes).
    int slot(int row) const { return m_order[row]; }
    int rowOfSlot(int slot) const; // -1 when the row is gone

    // `cached` keeps the change in the update cache; otherwise it is final.
    void update(int row, const QVector<Value> &values, bool cached);
    void insertRow(int pos); // an empty row, to be posted or discarded
    void discardRow(int row); // drops an inserted row that was never posted
    void removeRow(int row, bool cached);
    void sort(int col, bool ascending);

    // The update cache: deleted rows first, then changed and inserted rows in row order.
    struct Pending {
        RowOp op;
        int overlay;
    };
    std::vector<Pending> pending() const;
    bool hasPending() const;
    const QVector<Value> &pendingCurrent(int overlay) const { return m_overlay[overlay].current; }
    Value pendingOriginal(int overlay, int col) const;
    void setCurrent(int overlay, int col, const Value &v) { m_overlay[overlay].current[col] = v; }
    int rowOfOverlay(int overlay) const { return rowOfSlot(~overlay); }

    void commit(); // original := current, forget deletions
    void cancel(); // back to the rows as read or last committed

private:
    struct Overlay {
        QVector<Value> current, original; // original empty for inserted rows
        RowOp op = RowOp::None;
        int deletedAt = -1; // position among the rows read, to put a deleted row back
    };
    Value baseValue(int baseRow, int col) const;
    QVector<Value> baseValues(int baseRow) const;
    Overlay &overlayOf(int row); // creates the overlay of a row read from the server

    ResultRows m_result;
    std::vector<Column> m_columns;
    std::vector<int> m_order; // >= 0: row of m_result; < 0: ~index into m_overlay
    std::vector<Overlay> m_overlay;
    std::vector<int> m_deleted; // overlay indices, in order of deletion
};
