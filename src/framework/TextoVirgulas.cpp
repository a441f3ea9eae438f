/*
 * Joins strings into one comma-separated line and splits such a line again; separa gives back what
 * junta was given, except for empty items, which it drops.
 */
#include "TextoVirgulas.h"

namespace TextoVirgulas {

QString junta(const QStringList &items)
{
    QStringList out;
    for (const QString &s : items) {
        bool quote = s.isEmpty();
        // Tabs, line breaks and other control characters count as blanks too; unquoted, they would
        // end the item in separa.
        for (QChar c : s)
            quote = quote || c <= QLatin1Char(' ') || c == QLatin1Char('"') || c == QLatin1Char(',');
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << s;
        }
    }
    return out.join(QLatin1Char(','));
}

QStringList separa(const QString &text)
{
    QStringList items;
    const int n = int(text.size());
    int i = 0;
    auto skipBlanks = [&] {
        while (i < n && text[i] <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                // Two quotes in a row stand for one and the item goes on; a single one closes it.
                // "a""b" gives a"b. With no closing quote the item runs to the end of the text.
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] > QLatin1Char(' ') && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        if (!item.isEmpty())
            items << item;
        skipBlanks();
        // The comma is optional, as blanks alone also part items: a b,c gives three.
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

} // namespace TextoVirgulas
