#pragma once
#include <QList>
#include <QString>

// The shape of a write statement, as far as the conflict guard needs it: its kind,
// its table, what an UPDATE sets each column to, and where its condition stands.
// Literals, quoted names and comments never count as keywords.
struct SqlWrite {
    enum class Kind { Other, Insert, Update, Delete };
    struct Assignment {
        QString column, expression;
        QString parameter; // the field when the expression is just `:FIELD`
    };

    Kind kind = Kind::Other;
    QString table;          // as written after UPDATE or DELETE FROM, alias included
    QList<Assignment> sets; // UPDATE only; empty when a column list cannot be read
    QString head;           // the statement up to and including WHERE; empty without one
    QString condition;      // what follows WHERE, without RETURNING or a final ';'
    QString text;           // the whole statement without a final ';'
    bool returns = false;   // it has its own RETURNING

    static SqlWrite parse(const QString &sql);
};
