/*
 * Rewrites the ordering of SQL texts at their comment markers, splits a search statement into its
 * parts and reopens a query with new lines. The replace functions only build lines; reopenWith
 * takes such lines and runs them. Both replace functions put the ORDER BY marker back before the
 * new ordering, so the next call cuts there and orderings do not pile up.
 */
#include "SqlMarkers.h"

#include "Query.h"
#include "WaitCursor.h"

namespace SqlMarkers {

int lastMarkerLine(const QStringList &lines, const QString &marker)
{
    for (int i = int(lines.size()) - 1; i >= 1; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

QString quoted(const QString &field)
{
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QStringList replaceOrderLines(QStringList lines, const QString &orderLine)
{
    const int at = lastMarkerLine(lines, OrderBy);
    if (at >= 0)
        lines.erase(lines.begin() + at, lines.end());
    bool temWhere = false;
    // Checked after the cut: a WHERE marker that stood behind the ORDER BY marker is gone by now
    // and has to be added again.
    for (const QString &l : lines)
        temWhere = temWhere || l.contains(Where);
    if (!temWhere)
        lines.append(Where);
    lines.append(OrderBy);
    lines.append(orderLine);
    return lines;
}

QStringList replaceOrderText(const QString &sqlText, const QString &field, bool toggle)
{
    const QString f = quoted(field);
    QString suffix;
    if (toggle) {
        // The first click on a field gives ASC, the second finds that text and gives DESC, the
        // third no longer finds it and returns to ASC. Another field starts at ASC.
        suffix = sqlText.contains(QStringLiteral("ORDER BY ") + f + QStringLiteral(" ASC /* ORDER ASC */"))
                     ? QStringLiteral(" DESC /* ORDER DESC */")
                     : QStringLiteral(" ASC /* ORDER ASC */");
    }
    const qsizetype at = sqlText.indexOf(OrderBy);
    QString kept = at >= 0 ? sqlText.left(at) : QStringLiteral("SELECT * FROM (") + sqlText + QStringLiteral(") X");
    QStringList lines = kept.split(QLatin1Char('\n'));
    // The cut leaves the line break before the marker: no empty line in between.
    if (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    lines.append(OrderBy);
    lines.append(QStringLiteral("ORDER BY ") + f + suffix);
    return lines;
}

void reopenWith(Query &query, const QStringList &lines)
{
    WaitCursor espera;
    // The statement keeps its parameters; their values survive the new text.
    const Params antes = query.params();
    query.close();
    query.setSql(lines);
    // Values are matched by name, so a parameter that the new lines no longer contain is dropped.
    for (const Param &p : antes)
        if (Param *novo = query.params().find(p.name())) {
            novo->setDataType(p.dataType());
            novo->setValue(p.value());
        }
    query.open();
}

namespace {
QString semQuebraFinal(QString s)
{
    while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}
}

Partes separa(const QString &texto)
{
    // Found in the text itself: a lower-case copy may differ in length.
    const qsizetype w = texto.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    const qsizetype o = texto.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
    Partes p;
    qsizetype primeiro = texto.size();
    if (w >= 0)
        primeiro = w;
    if (o >= 0 && o < primeiro)
        primeiro = o;
    p.antes = texto.left(primeiro);
    // A "where" found after the "order by" belongs to the ordering text and gives no condition.
    if (w >= 0 && (o < 0 || o > w)) {
        // Skips the five letters and one separator. In "where id = 1 order by nome" the condition
        // starts at 6 and runs up to 13, giving "id = 1 " with its trailing blank, since only line
        // breaks are trimmed; the ordering starts at 13 + 9 = 22, "nome".
        const qsizetype ini = w + 6;
        p.condicao = semQuebraFinal(o >= 0 ? texto.mid(ini, o - ini) : texto.mid(ini));
    }
    if (o >= 0)
        p.ordem = semQuebraFinal(texto.mid(o + 9));
    return p;
}

} // namespace SqlMarkers
