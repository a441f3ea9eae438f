/*
 * Cuts a write statement into table, assignments, head and condition by the positions of its
 * top-level keywords. Keywords are searched in a masked copy while the pieces are cut from the
 * original text, which works because masking keeps the characters at their positions. Parenthesis
 * depth, computed once along with the words, also decides which commas part the assignments. A
 * statement whose shape is not recognized stays Kind::Other with only its text and its returns
 * flag.
 */
#include "SqlWrite.h"
#include "SqlParams.h"

#include <QRegularExpression>
#include <vector>

namespace {
struct Word {
    QString upper;
    qsizetype start, end;
};

// The top-level words of a masked statement (outside any parentheses).
std::vector<Word> topWords(const QString &masked, qsizetype length, std::vector<int> &depth)
{
    // Both parentheses of a pair get the depth of their inside: in `f(y, z)` the f has 0 and
    // everything from ( to ) has 1. The extra last entry keeps the index `length` valid.
    depth.assign(size_t(length) + 1, 0);
    int d = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (masked[i] == u'(')
            ++d;
        depth[size_t(i)] = d;
        if (masked[i] == u')')
            --d;
    }
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_$]*"));
    std::vector<Word> out;
    auto it = word.globalMatch(QStringView(masked).left(length));
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype s = m.capturedStart();
        if (depth[size_t(s)] != 0)
            continue;
        // A name after a dot or a parameter's colon is no keyword.
        if (s > 0 && (masked[s - 1] == u'.' || masked[s - 1] == u':'))
            continue;
        out.push_back({m.captured().toUpper(), s, m.capturedEnd()});
    }
    return out;
}

// The result points into `words`, so it is valid only while that vector lives unchanged. `upper`
// must be in capitals.
const Word *find(const std::vector<Word> &words, const QString &upper, qsizetype from)
{
    for (const Word &w : words)
        if (w.start >= from && w.upper == upper)
            return &w;
    return nullptr;
}
} // namespace

SqlWrite SqlWrite::parse(const QString &sql)
{
    SqlWrite out;
    const QString masked = maskSql(sql);
    qsizetype length = masked.size();
    while (length > 0 && (masked[length - 1].isSpace() || masked[length - 1] == u';'))
        --length;
    out.text = sql.left(length);
    std::vector<int> depth;
    const std::vector<Word> words = topWords(masked, length, depth);
    if (words.empty())
        return out;
    const QString &first = words.front().upper;
    const Word *returning = find(words, QStringLiteral("RETURNING"), 0);
    out.returns = returning != nullptr;
    const qsizetype end = returning ? returning->start : length;
    if (first == QLatin1String("INSERT")) {
        out.kind = Kind::Insert;
        return out;
    }
    const Word *tableStart = nullptr;
    const Word *tableEnd = nullptr;
    if (first == QLatin1String("UPDATE")) {
        tableStart = &words.front();
        tableEnd = find(words, QStringLiteral("SET"), tableStart->end);
    } else if (first == QLatin1String("DELETE")) {
        tableStart = find(words, QStringLiteral("FROM"), 0);
        tableEnd = tableStart ? find(words, QStringLiteral("WHERE"), tableStart->end) : nullptr;
        if (tableStart && !tableEnd)
            tableEnd = returning;
    }
    if (!tableStart || !tableEnd)
        return out;
    out.kind = first == QLatin1String("UPDATE") ? Kind::Update : Kind::Delete;
    // Between the keywords, without the comments around it (a program tag, say).
    qsizetype from = tableStart->end, to = tableEnd->start;
    while (from < to && masked[from].isSpace())
        ++from;
    while (to > from && masked[to - 1].isSpace())
        --to;
    out.table = sql.mid(from, to - from);
    // For a DELETE tableEnd may be the WHERE itself, so the search begins at its start, not its
    // end.
    const Word *where = find(words, QStringLiteral("WHERE"), tableEnd->start);
    if (where && where->start < end) {
        // From `UPDATE t SET a = :A WHERE id = :ID RETURNING a` the head is everything through
        // WHERE and the condition is `id = :ID`.
        out.head = sql.left(where->end);
        out.condition = sql.mid(where->end, end - where->end).trimmed();
    }
    if (out.kind != Kind::Update)
        return out;

    // SET a = x, b = f(y, z) ... up to WHERE: split on the commas outside parentheses.
    const qsizetype setEnd = tableEnd->end;
    const qsizetype setsEnd = where && where->start < end ? where->start : end;
    QList<QPair<qsizetype, qsizetype>> pieces;
    from = setEnd;
    // The step at setsEnd closes the last piece and is tested first, since masked may have no
    // character there.
    for (qsizetype i = setEnd; i <= setsEnd; ++i) {
        if (i == setsEnd || (masked[i] == u',' && depth[size_t(i)] == 0)) {
            pieces.append({from, i});
            from = i + 1;
        }
    }
    static const QRegularExpression parameter(QStringLiteral("^:([A-Za-z_][A-Za-z0-9_]*)$"));
    for (const auto &[s, e] : pieces) {
        // The search may run past this piece into a later one, so an `=` at or after e counts as
        // none.
        const qsizetype eq = masked.indexOf(u'=', s);
        if (eq < 0 || eq >= e || masked.mid(s, eq - s).trimmed().startsWith(u'(')) {
            out.sets.clear(); // `(a, b) = (...)` or something else: no column list to guard
            return out;
        }
        Assignment a;
        a.column = sql.mid(s, eq - s).trimmed();
        a.expression = sql.mid(eq + 1, e - eq - 1).trimmed();
        // Only a lone parameter matches: `:A` gives A, `:A + 1` gives nothing.
        const auto m = parameter.match(maskSql(a.expression).trimmed());
        if (m.hasMatch())
            a.parameter = m.captured(1);
        out.sets.append(a);
    }
    return out;
}
