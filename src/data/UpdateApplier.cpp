/*
 * Applies pending cached rows one by one: picks the statement for the row's operation, binds the
 * row's values, executes it and gathers what the server returned. With the guard on, readModify
 * first turns the modify's assignments into m_guards, which then drive the extra conditions, the
 * RETURNING list and the report of a conflict. Built statements are kept in m_statements, because
 * their text depends on the operation and the changed expression fields, not on the row's values.
 * A guarded modify or delete that touches no row ends in an exception, and returned values go to
 * the caller, not into the row store.
 */
#include "UpdateApplier.h"
#include "Conflito.h"
#include "Database.h"
#include "UpdateSQL.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
const QString notFoundMessage = QStringLiteral(
    "Registro não encontrado para gravação: ele foi alterado ou excluído por outro usuário.");

// Reads row 0, so the result must hold a row. A null cell becomes an invalid Value, whatever its
// type.
Value cellOf(const PGresult *r, int col)
{
    if (PQgetisnull(r, 0, col))
        return {};
    const auto t = pgtypes::columnType(PQftype(r, col), PQfmod(r, col));
    return pgtypes::cellValue(r, 0, col, t.conv);
}
}

UpdateApplier::UpdateApplier(Database &db, const UpdateSQL &update, const RowStore &rows)
    : m_db(db), m_update(update), m_rows(rows)
{
}

int UpdateApplier::column(const QString &name) const
{
    for (int c = 0; c < m_rows.columnCount(); ++c)
        if (m_rows.column(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

UpdateApplier::Statement UpdateApplier::statement(const QString &text, const QString &what) const
{
    Statement s;
    s.parsed = SqlParams::parse(text);
    if (s.parsed.sql.trimmed().isEmpty())
        throw Exception(QStringLiteral("Não há comando de %1 em %2.").arg(what, m_update.objectName()));
    for (const QString &name : s.parsed.names) {
        // `:OLD_PRICE` binds the read value of PRICE. When the rest is no column, the whole name
        // is looked up, so a field really called OLD_X still works.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            const int c = column(name.mid(4));
            if (c >= 0) {
                s.binds.push_back({c, true});
                continue;
            }
        }
        s.binds.push_back({column(name), false}); // a name that is no field is null
    }
    return s;
}

QVector<Value> UpdateApplier::bind(const Statement &s, int overlay) const
{
    QVector<Value> values;
    values.reserve(qsizetype(s.binds.size()));
    const QVector<Value> &current = m_rows.pendingCurrent(overlay);
    for (const auto &[col, old] : s.binds)
        values << (col < 0 ? Value() : old ? m_rows.pendingOriginal(overlay, col) : current[col]);
    return values;
}

void UpdateApplier::readModify()
{
    m_modify = SqlWrite::parse(m_update.modifySql.join(u'\n'));
    m_delete = SqlWrite::parse(m_update.deleteSql.join(u'\n'));
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    auto fieldOf = [this](const QString &name) {
        QString n = name;
        if (n.startsWith(u'"') && n.endsWith(u'"'))
            n = n.mid(1, n.size() - 2);
        return column(n);
    };
    for (const SqlWrite::Assignment &a : std::as_const(m_modify.sets)) {
        Guard g;
        g.column = a.column;
        // A registered expression wins over the plain column, matched by the column's name or by
        // the parameter that feeds it. With several matches the last one stands.
        for (const UpdateSQL::Expression &e : m_update.conflictExpressions())
            if (e.field.compare(a.column, Qt::CaseInsensitive) == 0 || e.field.compare(a.parameter, Qt::CaseInsensitive) == 0) {
                g.field = column(e.field);
                if (g.field < 0)
                    throw Exception(QStringLiteral("Campo '%1' de %2 não está na consulta.").arg(e.field, m_update.objectName()));
                // The parentheses keep an expression such as `a || b` whole when a comparison is
                // put after it.
                g.stored = QStringLiteral("(%1)").arg(e.expression);
                g.whenChanged = true;
            }
        if (g.field < 0) {
            // What was read for the column, else the field that feeds it.
            g.field = fieldOf(a.column);
            const bool parameter = !a.parameter.isEmpty() && !a.parameter.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
            if (g.field < 0 && parameter)
                g.field = column(a.parameter);
            if (g.field < 0)
                throw Exception(QStringLiteral("%1 grava a coluna %2 sem um campo lido com que compará-la.")
                                    .arg(m_update.objectName(), a.column));
            g.stored = a.column;
        }
        // The name is written into the SQL as `:OLD_name`, so it must have a form the parameter
        // parser can read back.
        if (!identifier.match(m_rows.column(g.field).name).hasMatch())
            throw Exception(QStringLiteral("%1: o campo '%2' não pode ser comparado pelo nome.")
                                .arg(m_update.objectName(), m_rows.column(g.field).name));
        m_guards.push_back(g);
    }
}

bool UpdateApplier::changed(int overlay, int field) const
{
    return !pgtypes::equal(m_rows.pendingOriginal(overlay, field), m_rows.pendingCurrent(overlay)[field]);
}

bool UpdateApplier::writesSomething(int overlay) const
{
    // A row posted without a change to anything the modify writes needs no write, and
    // so keeps what another user stored meanwhile.
    const SqlParams p = SqlParams::parse(m_modify.text);
    for (const QString &name : p.names) {
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
            continue;
        const int c = column(name);
        if (c < 0 || changed(overlay, c))
            return true;
    }
    return p.names.isEmpty();
}

QString UpdateApplier::returning(std::vector<int> &fields) const
{
    // Fills fields in the order of the columns, since refresh pairs them by position.
    QStringList columns;
    for (const Guard &g : m_guards) {
        columns << g.stored;
        fields.push_back(g.field);
    }
    return columns.isEmpty() ? QString() : QStringLiteral("\nRETURNING ") + columns.join(QStringLiteral(", "));
}

const UpdateApplier::Statement &UpdateApplier::guarded(RowOp op, int overlay)
{
    // The key names what the text depends on: `M,0,2,` is a modify in which the expression guards
    // 0 and 2 changed. Rows with the same key share one statement.
    QString key = op == RowOp::Insert ? QStringLiteral("I,") : op == RowOp::Modify ? QStringLiteral("M,") : QStringLiteral("D,");
    const bool guard = m_update.guarded();
    if (op == RowOp::Modify && guard)
        for (size_t i = 0; i < m_guards.size(); ++i)
            if (m_guards[i].whenChanged && changed(overlay, m_guards[i].field))
                key += QString::number(i) + u',';
    const auto found = m_statements.find(key);
    if (found != m_statements.end())
        return found->second;

    const QString what = op == RowOp::Insert ? QStringLiteral("inclusão")
                         : op == RowOp::Modify ? QStringLiteral("alteração")
                                               : QStringLiteral("exclusão");
    const QStringList &lines = op == RowOp::Insert ? m_update.insertSql : op == RowOp::Modify ? m_update.modifySql : m_update.deleteSql;
    QString text = lines.join(u'\n');
    std::vector<int> fields;
    bool wholeRow = false;
    if (guard && !text.trimmed().isEmpty()) {
        const SqlWrite &w = op == RowOp::Modify ? m_modify : m_delete;
        if (op == RowOp::Insert) {
            const SqlWrite insert = SqlWrite::parse(text);
            // An insert with a RETURNING of its own runs as written and refreshes nothing.
            if (insert.kind == SqlWrite::Kind::Insert && !insert.returns) {
                // The whole new row: server defaults and rounding become the row as read.
                QStringList columns{QStringLiteral("*")};
                // `*` gives only the table's columns, so fields read through an expression are
                // asked for after it.
                for (const Guard &g : m_guards)
                    if (g.whenChanged)
                        columns << g.stored;
                text = insert.text + QStringLiteral("\nRETURNING ") + columns.join(QStringLiteral(", "));
                for (const Guard &g : m_guards)
                    if (g.whenChanged)
                        fields.push_back(g.field);
                wholeRow = true;
            }
        } else {
            if (w.head.isEmpty() || (op == RowOp::Modify && w.sets.isEmpty()))
                throw Exception(QStringLiteral("%1: a %2 precisa da forma \"UPDATE tabela SET coluna = ... WHERE ...\" "
                                               "ou \"DELETE FROM tabela WHERE ...\" para ser protegida.")
                                    .arg(m_update.objectName(), what));
            // IS NOT DISTINCT FROM takes two nulls as equal, where `=` would give null and refuse
            // a row whose column was null and still is.
            QStringList conditions;
            for (const Guard &g : m_guards) {
                const QString old = QStringLiteral(":OLD_") + m_rows.column(g.field).name;
                if (op == RowOp::Delete || g.whenChanged) {
                    // The commas on both sides keep guard 1 from matching inside `,11,`. A delete
                    // compares each guard, changed or not.
                    if (op == RowOp::Delete || key.contains(u',' + QString::number(&g - m_guards.data()) + u','))
                        conditions << QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(g.stored, old);
                    continue;
                }
                // Still as read: a value another user stored meanwhile refuses the save,
                // even one equal to what this save writes (two raises of 4 to 5 are one lost).
                conditions << QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(g.stored, old);
            }
            // Without the parentheses an OR in the statement's condition would let rows past the
            // guard: `a OR b AND c` reads as `a OR (b AND c)`.
            text = w.head + QStringLiteral(" (") + w.condition + u')';
            if (!conditions.isEmpty())
                text += QStringLiteral("\n  AND ") + conditions.join(QStringLiteral("\n  AND "));
            if (op == RowOp::Modify && !w.returns)
                text += returning(fields);
        }
    }
    // Parsed only now, so the added `:OLD_` names get their numbers and binds too.
    Statement s = statement(text, what);
    s.returning = std::move(fields);
    s.wholeRow = wholeRow;
    return m_statements.emplace(key, std::move(s)).first->second;
}

void UpdateApplier::refuse(RowOp op, int overlay)
{
    const SqlWrite &w = op == RowOp::Modify ? m_modify : m_delete;
    if (w.head.isEmpty())
        throw ERecordChanged(notFoundMessage);
    // Only now, on the way out: was the row deleted, or which column changed?
    QStringList columns{QStringLiteral("1")};
    // The leading 1 keeps the list valid without guards and puts guard i at result column i + 1.
    for (const Guard &g : m_guards)
        columns << g.stored;
    // Asks with the statement's own condition and none of the guards, so a row that failed a guard
    // can still be found.
    const Statement s = statement(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(columns.join(QStringLiteral(", ")), w.table, w.condition),
                                  QStringLiteral("verificação"));
    const ResultPtr r = m_db.exec(s.parsed.sql, bind(s, overlay));
    if (PQntuples(r.get()) == 0)
        throw registroExcluido();
    QStringList detail;
    for (size_t i = 0; i < m_guards.size(); ++i) {
        const Guard &g = m_guards[i];
        const Value read = m_rows.pendingOriginal(overlay, g.field);
        const Value stored = cellOf(r.get(), int(i) + 1);
        if (!pgtypes::equal(read, stored))
            detail << QStringLiteral("%1: lido '%2', gravado '%3'").arg(g.column, read.toString(), stored.toString());
    }
    // Thrown even with an empty detail, for example when the values agree again by the time of
    // this read.
    throw registroAlterado(detail.join(u'\n'));
}

UpdateApplier::Refresh UpdateApplier::refresh(const Statement &s, const PGresult *r, int overlay) const
{
    Refresh fresh{overlay, {}};
    const int listed = int(s.returning.size());
    // With 7 result columns and 2 listed, the first 5 are the whole row and the listed ones sit at
    // 5 and 6. For a modify the whole part is empty.
    const int whole = PQnfields(r) - listed; // the whole row comes first, the listed columns last
    for (int j = 0; j < whole; ++j) {
        // Only fields the query read straight from that column of the table.
        const Oid table = PQftable(r, j);
        // InvalidOid marks a result column that is no plain table column. A field also found among
        // the listed columns takes its value from there.
        for (int c = 0; table != InvalidOid && c < m_rows.columnCount(); ++c) {
            const RowStore::Column &col = m_rows.column(c);
            if (col.table == table && col.tableColumn == PQftablecol(r, j)
                && std::none_of(s.returning.begin(), s.returning.end(), [c](int f) { return f == c; }))
                fresh.values.emplace_back(c, cellOf(r, j));
        }
    }
    for (int j = 0; j < listed; ++j)
        fresh.values.emplace_back(s.returning[size_t(j)], cellOf(r, whole + j));
    return fresh;
}

std::vector<UpdateApplier::Refresh> UpdateApplier::run()
{
    std::vector<Refresh> refreshed;
    bool read = false;
    for (const RowStore::Pending &p : m_rows.pending()) {
        if (p.op == RowOp::None)
            continue;
        // Done only when a row really needs applying, so an unreadable modify raises no error when
        // nothing is pending.
        if (!read) {
            if (m_update.guarded())
                readModify();
            read = true;
        }
        if (p.op == RowOp::Modify && m_update.guarded() && !writesSomething(p.overlay))
            continue;
        const Statement &s = guarded(p.op, p.overlay);
        const ResultPtr r = m_db.exec(s.parsed.sql, bind(s, p.overlay));
        // Zero rows means the row is gone or a guard failed. An insert may store nothing, with `ON
        // CONFLICT DO NOTHING` for instance, without an error here.
        if (p.op != RowOp::Insert && Database::rowsAffected(r.get()) == 0) {
            if (m_update.guarded())
                refuse(p.op, p.overlay);
            throw EDatabaseError(notFoundMessage);
        }
        // cellOf reads row 0 alone, so a result of several rows refreshes nothing.
        if (PQntuples(r.get()) == 1 && (s.wholeRow || !s.returning.empty()))
            refreshed.push_back(refresh(s, r.get(), p.overlay));
    }
    return refreshed;
}

void checkStoredRow(Database &db, const QString &table, const QList<QPair<QString, Value>> &keys,
                    const QList<QPair<QString, Value>> &read)
{
    // The row lock lasts until the transaction ends, so the caller's write must follow in the same
    // transaction to be covered by this check. A null key value finds no row, as `= NULL` is never
    // true.
    QStringList columns, where;
    QVector<Value> params;
    for (const auto &[name, value] : read)
        columns << name;
    for (const auto &[name, value] : keys) {
        // Appended before the text is built, so the new size is the parameter's number: the first
        // key gets $1.
        params << value;
        where << QStringLiteral("%1 = $%2").arg(name).arg(params.size());
    }
    const ResultPtr r = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                                    .arg(columns.join(QStringLiteral(", ")), table, where.join(QStringLiteral(" AND "))),
                                params);
    if (PQntuples(r.get()) == 0)
        throw registroExcluido();
    for (int j = 0; j < read.size(); ++j) {
        const Value stored = cellOf(r.get(), j);
        if (!pgtypes::equal(read[j].second, stored))
            throw registroAlterado(QStringLiteral("%1: lido '%2', gravado '%3'")
                                              .arg(read[j].first, read[j].second.toString(), stored.toString()));
    }
}
