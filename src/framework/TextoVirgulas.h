#pragma once
#include <QString>
#include <QStringList>

// A list of items as one comma text, as orderings are stored: an item with blanks,
// commas or double quotes (or an empty one) goes in double quotes, a quote in it
// doubled; blanks between items are no part of them.
namespace TextoVirgulas {

QString junta(const QStringList &items);
// Empty items are left out.
QStringList separa(const QString &text);

} // namespace TextoVirgulas
