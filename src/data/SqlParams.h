#pragma once
#include <QString>
#include <QStringList>

// A statement with its `:name` parameters turned into $1..$n. Names inside
// literals, quoted identifiers, comments and dollar quotes are left alone, as are
// `::type` casts and `:=`. A name that occurs again (in any case) reuses its $k.
struct SqlParams {
    QString sql;       // the statement as sent to the server
    QStringList names; // names[k - 1] is $k, in order of first occurrence

    static SqlParams parse(const QString &text);
};

// The statement with its literals, quoted identifiers and comments blanked out,
// at the same positions: what is left is keywords, names, operators and parameters.
QString maskSql(const QString &text);
