#pragma once
#include "RowStore.h"
#include "SqlParams.h"
#include "SqlWrite.h"

#include <map>
#include <utility>
#include <vector>

class Database;
class UpdateSQL;

// Locks the stored row of `table` with the given key values and throws ERecordChanged,
// as a conflicting cached row does, unless each column still holds the value read.
// For writes outside a query's update object (a whole text the query reads shortened).
// Table and column names come from code, never from users.
void checkStoredRow(Database &db, const QString &table, const QList<QPair<QString, Value>> &keys,
                    const QList<QPair<QString, Value>> &read);

// Runs the cached rows of a query through its update object's statements. A modify
// or delete carries the guard in its own condition (see UpdateSQL) and gives back
// what it stored; one that touches no row throws ERecordChanged. It never changes the
// cache: a failure leaves everything to apply again.
class UpdateApplier {
public:
    // Values the server holds after a write, for the columns the statements write.
    struct Refresh {
        int overlay;
        std::vector<std::pair<int, Value>> values;
    };

    UpdateApplier(Database &db, const UpdateSQL &update, const RowStore &rows);
    std::vector<Refresh> run();

private:
    // One column the modify writes: its stored value (or expression over the row),
    // and the field holding what was read.
    struct Guard {
        QString column, stored;
        int field = -1;
        bool whenChanged = false; // kept as stored while the field is unchanged
    };
    struct Statement {
        SqlParams parsed;
        std::vector<std::pair<int, bool>> binds; // column (-1: none) and whether it is the old value
        std::vector<int> returning;              // field of each returned column (after the whole row)
        bool wholeRow = false;                   // RETURNING * comes first
    };
    Statement statement(const QString &text, const QString &what) const;
    QVector<Value> bind(const Statement &s, int overlay) const;
    int column(const QString &name) const;
    void readModify();
    bool changed(int overlay, int field) const;
    bool writesSomething(int overlay) const;
    const Statement &guarded(RowOp op, int overlay);
    QString returning(std::vector<int> &fields) const;
    [[noreturn]] void refuse(RowOp op, int overlay);
    Refresh refresh(const Statement &s, const PGresult *r, int overlay) const;

    Database &m_db;
    const UpdateSQL &m_update;
    const RowStore &m_rows;
    SqlWrite m_modify, m_delete;
    std::vector<Guard> m_guards;
    std::map<QString, Statement> m_statements; // by kind and the expression fields changed
};
