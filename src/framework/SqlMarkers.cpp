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
    for (const Param &p : antes)
        if (Param *novo = query.params().find(p.name())) {
            novo->setDataType(p.dataType());
            novo->setValue(p.value());
        }
    query.open();
}

} // namespace SqlMarkers
