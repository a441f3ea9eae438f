#pragma once
#include "RowStore.h"
#include "SqlParams.h"

#include <optional>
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

// Runs the cached rows of a query through its update object's statements,
// with the optional check that each stored row is still the one that was read.
// It never changes the cache: a failure leaves everything to apply again.
class UpdateApplier {
public:
    // Values the server holds after a write, for the columns read from the checked table.
    struct Refresh {
        int overlay;
        std::vector<std::pair<int, Value>> values;
    };

    UpdateApplier(Database &db, const UpdateSQL &update, const RowStore &rows);
    std::vector<Refresh> run();

private:
    struct Statement {
        SqlParams parsed;
        std::vector<std::pair<int, bool>> binds; // column (-1: none) and whether it is the old value
    };
    Statement statement(const QStringList &lines, const QString &what) const;
    QVector<Value> bind(const Statement &s, int overlay) const;
    int column(const QString &name) const;
    QVector<Value> keyValues(int overlay, bool old) const;
    ResultPtr selectRow(const QVector<Value> &keys, bool lock);
    void mapColumns(const PGresult *r);
    void checkConflict(int overlay);
    void requireGuarded(const Statement &modify) const;
    std::optional<Refresh> reread(int overlay);

    Database &m_db;
    const UpdateSQL &m_update;
    const RowStore &m_rows;
    QVector<int> m_keyColumns;
    std::vector<std::pair<int, int>> m_map; // query column -> column of the checked table's row
    std::vector<std::pair<int, int>> m_expressions; // query column -> column of its expression
    bool m_mapped = false;
};
