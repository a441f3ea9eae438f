#pragma once
#include <QString>
#include <QStringList>

class Query;

// The comment lines that mark where a window's filter condition and ordering go
// in a main SQL, and the orderings a title click writes behind them. One place,
// so list windows, consult windows and the filter builders cut the same way.
namespace SqlMarkers {

inline const QString Where = QStringLiteral("/* Clausula WHERE */");
inline const QString OrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Index of the last line containing `marker`; a marker on the very first line
// does not count. -1 when there is none.
int lastMarkerLine(const QStringList &lines, const QString &marker);

// `field` as the statements write it: in double quotes.
QString quoted(const QString &field);

// Ordering by lines: the lines from the last ORDER BY marker on are dropped, a
// WHERE marker is added when the text has none, then the ORDER BY marker and
// `orderLine` ("ORDER BY \"F\"" or "ORDER BY \"F\" DESC").
QStringList replaceOrderLines(QStringList lines, const QString &orderLine);

// Ordering by text, for the first list base: the text before the first ORDER BY
// marker is kept (or, without marker, the whole text is wrapped once as
// "SELECT * FROM (" + text + ") X"), then the marker and "ORDER BY " + F + suffix.
// With `toggle` the suffix alternates " ASC /* ORDER ASC */" / " DESC /* ORDER DESC */"
// on repeated clicks of the same field; without, there is no suffix.
QStringList replaceOrderText(const QString &sqlText, const QString &field, bool toggle);

// Puts `lines` into the query and opens it under the hourglass (changing the SQL
// closed it). A failed open leaves the new SQL in place and propagates.
void reopenWith(Query &query, const QStringList &lines);

// A search statement split at its first "where" and first "order by" (case ignored):
// the text before, the condition and the ordering (without their words and trailing
// line breaks). Positions are those of the text itself.
struct Partes {
    QString antes, condicao, ordem;
};
Partes separa(const QString &texto);

} // namespace SqlMarkers
