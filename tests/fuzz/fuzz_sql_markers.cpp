// The WHERE / ORDER BY markers of list statements: any lines and field name, no
// crash; an ordering always ends with the marker and its ORDER BY line, keeps one
// WHERE marker place, and ordering twice by lines gives the same text as once. The
// search window's statement split: its parts are pieces of the text, in order.
#include "Fuzz.h"
#include "SqlMarkers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    const QString campo = l.texto(40);
    const bool alterna = l.byte() & 1;
    const QString sql = l.resto();
    const QStringList linhas = sql.split(QLatin1Char('\n'));

    const int at = SqlMarkers::lastMarkerLine(linhas, SqlMarkers::OrderBy);
    FUZZ_EXIGE(at == -1 || (at >= 1 && linhas[at].contains(SqlMarkers::OrderBy)), "marker line found where it is");

    const QString ordem = QStringLiteral("ORDER BY ") + SqlMarkers::quoted(campo);
    const QStringList uma = SqlMarkers::replaceOrderLines(linhas, ordem);
    FUZZ_EXIGE(uma.size() >= 2 && uma.last() == ordem && uma[uma.size() - 2] == SqlMarkers::OrderBy, "ends in the ordering");
    FUZZ_EXIGE(uma.join(QLatin1Char('\n')).contains(SqlMarkers::Where), "a WHERE marker stays");
    if (!ordem.contains(SqlMarkers::OrderBy))
        FUZZ_EXIGE(SqlMarkers::replaceOrderLines(uma, ordem) == uma, "ordering twice is ordering once");

    const QStringList texto = SqlMarkers::replaceOrderText(sql, campo, alterna);
    FUZZ_EXIGE(texto.size() >= 2 && texto[texto.size() - 2] == SqlMarkers::OrderBy, "text ordering ends in the marker");
    FUZZ_EXIGE(texto.last().startsWith(QStringLiteral("ORDER BY ") + SqlMarkers::quoted(campo)), "text ordering by the field");

    const SqlMarkers::Partes p = SqlMarkers::separa(sql);
    FUZZ_EXIGE(sql.startsWith(p.antes), "the part before is the start of the statement");
    FUZZ_EXIGE(sql.contains(p.condicao) && sql.contains(p.ordem), "condition and ordering are pieces of it");
    FUZZ_EXIGE(p.antes.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive) < 0, "split at the first where");
    if (const qsizetype o = sql.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive); o >= 0)
        FUZZ_EXIGE(sql.mid(o + 9).startsWith(p.ordem), "the ordering is what follows its words");
    return 0;
}
