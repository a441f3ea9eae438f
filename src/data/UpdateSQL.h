#pragma once
#include <QObject>
#include <QStringList>

// Insert, modify and delete statements of a cached-updates query. `:FIELD` is the
// row's new value, `:OLD_FIELD` the value as read.
class UpdateSQL : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList insertSql, modifySql, deleteSql;

    // Optional check that the stored row is still the one that was read before a
    // modify or delete: the table and its key fields. When set, the row is locked
    // and compared column by column with the values read; a difference or a missing
    // row throws ERecordChanged and nothing is written.
    void setConflictCheck(const QString &table, const QStringList &keyFields)
    {
        m_table = table;
        m_keys = keyFields;
    }
    const QString &conflictTable() const { return m_table; }
    const QStringList &conflictKeys() const { return m_keys; }

    // A field the query reads through an expression of the checked table's columns
    // (a shortened text, say). Its statement keeps the stored value when the field is
    // unchanged, so it is compared only when the user changed it: the expression over
    // the stored row must still give the value read. After the write the field takes
    // the expression's value, as a new read would give it.
    void setConflictExpression(const QString &field, const QString &expression)
    {
        m_expressions.append({field, expression});
    }
    struct Expression {
        QString field, expression;
    };
    const QList<Expression> &conflictExpressions() const { return m_expressions; }

private:
    QString m_table;
    QStringList m_keys;
    QList<Expression> m_expressions;
};
