#pragma once
#include <QObject>
#include <QStringList>

// Insert, modify and delete statements of a cached-updates query. `:FIELD` is the
// row's new value, `:OLD_FIELD` the value as read.
//
// Every modify and delete is guarded: the statement's own condition gets, for each
// column the modify sets, "still as read (or already as this save writes it)", and a
// row it does not touch is refused as changed or deleted by another user. A column
// set to `:FIELD` is compared with that field's old value; a column set to another
// expression with the field of the column's name. The guard rides on the statement
// itself: a save costs no extra round trip.
class UpdateSQL : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList insertSql, modifySql, deleteSql;

    // A field the query reads through an expression of the table's columns (a
    // shortened text, say), written by a modify that keeps the stored value while the
    // field is unchanged. Only a changed field is compared: the expression over the
    // stored row must still give the value read. After the write the field takes the
    // expression's value, as a new read would give it.
    void setConflictExpression(const QString &field, const QString &expression)
    {
        m_expressions.append({field, expression});
    }
    struct Expression {
        QString field, expression;
    };
    const QList<Expression> &conflictExpressions() const { return m_expressions; }

    // Turns the guard off. Only for rows no other user can reach (an in-memory list)
    // or a measurement without it; the reason says which.
    void setUnguarded(const QString &reason) { m_unguarded = reason; }
    bool guarded() const { return m_unguarded.isEmpty(); }
    const QString &unguardedReason() const { return m_unguarded; }

private:
    QList<Expression> m_expressions;
    QString m_unguarded;
};
