// The statement parameter scanner: any text, no crash; names are unique without
// regard to case and each one has its $k in the statement; a text without a colon
// is sent as it is.
#include "Fuzz.h"
#include "SqlParams.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SqlParams p = SqlParams::parse(texto);
    QSet<QString> vistos;
    for (qsizetype k = 0; k < p.names.size(); ++k) {
        FUZZ_EXIGE(!p.names[k].isEmpty(), "a parameter has a name");
        FUZZ_EXIGE(!vistos.contains(p.names[k].toUpper()), "a repeated name reuses its number");
        vistos.insert(p.names[k].toUpper());
        FUZZ_EXIGE(p.sql.contains(QLatin1Char('$') + QString::number(k + 1)), "each name has its $k");
    }
    if (!texto.contains(QLatin1Char(':')))
        FUZZ_EXIGE(p.sql == texto && p.names.isEmpty(), "nothing to replace without a colon");
    FUZZ_EXIGE(SqlParams::parse(texto).sql == p.sql, "the same text, the same statement");
    return 0;
}
