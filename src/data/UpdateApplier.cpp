#include "UpdateApplier.h"
#include "Database.h"
#include "UpdateSQL.h"

#include <algorithm>

namespace {
const QString changedMessage = QStringLiteral(
    "Registro alterado por outro usuário. Feche e abra o registro novamente para ver a alteração.");
const QString deletedMessage = QStringLiteral(
    "Registro excluído por outro usuário. Feche e abra a consulta novamente para ver a alteração.");
const QString notFoundMessage = QStringLiteral(
    "Registro não encontrado para gravação: ele foi alterado ou excluído por outro usuário.");
}

UpdateApplier::UpdateApplier(Database &db, const UpdateSQL &update, const RowStore &rows)
    : m_db(db), m_update(update), m_rows(rows)
{
    for (const QString &k : update.conflictKeys()) {
        const int c = column(k);
        if (c < 0)
            throw Exception(QStringLiteral("Campo chave '%1' de %2 não está na consulta.").arg(k, update.objectName()));
        m_keyColumns << c;
    }
}

int UpdateApplier::column(const QString &name) const
{
    for (int c = 0; c < m_rows.columnCount(); ++c)
        if (m_rows.column(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

UpdateApplier::Statement UpdateApplier::statement(const QStringList &lines, const QString &what) const
{
    Statement s;
    s.parsed = SqlParams::parse(lines.join(u'\n'));
    if (s.parsed.sql.trimmed().isEmpty())
        throw Exception(QStringLiteral("Não há comando de %1 em %2.").arg(what, m_update.objectName()));
    for (const QString &name : s.parsed.names) {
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

QVector<Value> UpdateApplier::keyValues(int overlay, bool old) const
{
    QVector<Value> keys;
    for (int c : m_keyColumns)
        keys << (old ? m_rows.pendingOriginal(overlay, c) : m_rows.pendingCurrent(overlay)[c]);
    return keys;
}

ResultPtr UpdateApplier::selectRow(const QVector<Value> &keys, bool lock)
{
    // Table and key names come from the update object's code, never from users.
    QString sql = QStringLiteral("SELECT *");
    const auto &expressions = m_update.conflictExpressions();
    for (int i = 0; i < expressions.size(); ++i)
        sql += QStringLiteral(", (%1) AS conflito_expressao_%2").arg(expressions[i].expression).arg(i);
    sql += QStringLiteral(" FROM %1 WHERE ").arg(m_update.conflictTable());
    for (int i = 0; i < keys.size(); ++i)
        sql += QStringLiteral("%1%2 = $%3").arg(i ? QStringLiteral(" AND ") : QString(), m_update.conflictKeys()[i]).arg(i + 1);
    if (lock)
        sql += QStringLiteral(" FOR UPDATE");
    ResultPtr r = m_db.exec(sql, keys);
    mapColumns(r.get());
    return r;
}

void UpdateApplier::mapColumns(const PGresult *r)
{
    if (m_mapped)
        return;
    m_mapped = true;
    const auto &expressions = m_update.conflictExpressions();
    const int n = PQnfields(r) - int(expressions.size()); // the expressions come last
    for (int i = 0; i < expressions.size(); ++i) {
        const int c = column(expressions[i].field);
        if (c < 0)
            throw Exception(QStringLiteral("Campo '%1' de %2 não está na consulta.").arg(expressions[i].field, m_update.objectName()));
        m_expressions.emplace_back(c, n + i);
    }
    const Oid table = n > 0 ? PQftable(r, 0) : 0;
    for (int c = 0; c < m_rows.columnCount(); ++c) {
        const RowStore::Column &col = m_rows.column(c);
        if (table == 0 || col.table != table)
            continue;
        for (int j = 0; j < n; ++j)
            if (PQftablecol(r, j) == col.tableColumn)
                m_map.emplace_back(c, j);
    }
    if (!m_map.empty())
        return;
    // The query does not read the table itself (a view or a kept copy, say): match by
    // name, except the fields read through an expression, which are compared through it.
    for (int c = 0; c < m_rows.columnCount(); ++c) {
        const auto viaExpressao = [c](const std::pair<int, int> &e) { return e.first == c; };
        if (std::any_of(m_expressions.begin(), m_expressions.end(), viaExpressao))
            continue;
        for (int j = 0; j < n; ++j)
            if (m_rows.column(c).name.compare(QString::fromUtf8(PQfname(r, j)), Qt::CaseInsensitive) == 0)
                m_map.emplace_back(c, j);
    }
}

namespace {
Value cellOf(const PGresult *r, int col)
{
    if (PQgetisnull(r, 0, col))
        return {};
    const auto t = pgtypes::columnType(PQftype(r, col), PQfmod(r, col));
    return pgtypes::cellValue(r, 0, col, t.conv);
}
}

void UpdateApplier::checkConflict(int overlay)
{
    const ResultPtr r = selectRow(keyValues(overlay, true), true);
    if (PQntuples(r.get()) == 0)
        throw ERecordChanged(deletedMessage);
    for (const auto &[c, j] : m_map) {
        const Value read = m_rows.pendingOriginal(overlay, c);
        const Value stored = cellOf(r.get(), j);
        if (!pgtypes::equal(read, stored))
            throw ERecordChanged(changedMessage, QStringLiteral("%1: lido '%2', gravado '%3'")
                                                     .arg(m_rows.column(c).name, read.toString(), stored.toString()));
    }
    for (const auto &[c, j] : m_expressions) {
        const Value read = m_rows.pendingOriginal(overlay, c);
        if (pgtypes::equal(read, m_rows.pendingCurrent(overlay)[c]))
            continue; // unchanged: its statement keeps what is stored
        const Value stored = cellOf(r.get(), j);
        if (!pgtypes::equal(read, stored))
            throw ERecordChanged(changedMessage, QStringLiteral("%1: lido '%2', gravado '%3'")
                                                     .arg(m_rows.column(c).name, read.toString(), stored.toString()));
    }
}

void UpdateApplier::requireGuarded(const Statement &modify) const
{
    // A field written without a comparison would overwrite another user's change unseen.
    for (const auto &[c, old] : modify.binds) {
        if (c < 0 || old)
            continue;
        const auto guarded = [c = c](const std::pair<int, int> &m) { return m.first == c; };
        if (std::none_of(m_map.begin(), m_map.end(), guarded)
            && std::none_of(m_expressions.begin(), m_expressions.end(), guarded))
            throw Exception(QStringLiteral("%1 grava o campo %2 sem verificar se outro usuário o alterou.")
                                .arg(m_update.objectName(), m_rows.column(c).name));
    }
}

std::optional<UpdateApplier::Refresh> UpdateApplier::reread(int overlay)
{
    const ResultPtr r = selectRow(keyValues(overlay, false), false);
    if (PQntuples(r.get()) != 1)
        return std::nullopt; // keys the server assigns itself: nothing to compare with later
    Refresh out{overlay, {}};
    for (const auto &[c, j] : m_map)
        out.values.emplace_back(c, cellOf(r.get(), j));
    for (const auto &[c, j] : m_expressions)
        out.values.emplace_back(c, cellOf(r.get(), j));
    return out;
}

std::vector<UpdateApplier::Refresh> UpdateApplier::run()
{
    const bool check = !m_update.conflictTable().isEmpty() && !m_keyColumns.isEmpty();
    std::optional<Statement> insert, modify, remove;
    std::vector<Refresh> refreshed;
    bool guardedOnce = false;
    for (const RowStore::Pending &p : m_rows.pending()) {
        std::optional<Statement> *s = nullptr;
        switch (p.op) {
        case RowOp::Insert:
            if (!insert)
                insert = statement(m_update.insertSql, QStringLiteral("inclusão"));
            s = &insert;
            break;
        case RowOp::Modify:
            if (!modify)
                modify = statement(m_update.modifySql, QStringLiteral("alteração"));
            s = &modify;
            break;
        case RowOp::Delete:
            if (!remove)
                remove = statement(m_update.deleteSql, QStringLiteral("exclusão"));
            s = &remove;
            break;
        case RowOp::None:
            continue;
        }
        if (check && p.op != RowOp::Insert) {
            checkConflict(p.overlay);
            if (p.op == RowOp::Modify && !guardedOnce) {
                requireGuarded(**s);
                guardedOnce = true;
            }
        }
        const ResultPtr r = m_db.exec((*s)->parsed.sql, bind(**s, p.overlay));
        if (p.op != RowOp::Insert && Database::rowsAffected(r.get()) == 0)
            throw EDatabaseError(notFoundMessage);
        if (check && p.op != RowOp::Delete)
            if (auto fresh = reread(p.overlay))
                refreshed.push_back(std::move(*fresh));
    }
    return refreshed;
}

void checkStoredRow(Database &db, const QString &table, const QList<QPair<QString, Value>> &keys,
                    const QList<QPair<QString, Value>> &read)
{
    QStringList columns, where;
    QVector<Value> params;
    for (const auto &[name, value] : read)
        columns << name;
    for (const auto &[name, value] : keys) {
        params << value;
        where << QStringLiteral("%1 = $%2").arg(name).arg(params.size());
    }
    const ResultPtr r = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                                    .arg(columns.join(QStringLiteral(", ")), table, where.join(QStringLiteral(" AND "))),
                                params);
    if (PQntuples(r.get()) == 0)
        throw ERecordChanged(deletedMessage);
    for (int j = 0; j < read.size(); ++j) {
        const Value stored = cellOf(r.get(), j);
        if (!pgtypes::equal(read[j].second, stored))
            throw ERecordChanged(changedMessage, QStringLiteral("%1: lido '%2', gravado '%3'")
                                                     .arg(read[j].first, read[j].second.toString(), stored.toString()));
    }
}
