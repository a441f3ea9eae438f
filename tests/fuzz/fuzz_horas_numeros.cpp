// The hours and number parsers of the edits: any text, no crash, a finite result;
// hours read back what "HH:MM" says, numbers read back what fixed() wrote.
#include "Fuzz.h"
#include "Rotinas.h"
#include "TNumEdit.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    const uint8_t h = l.byte() % 100, m = l.byte() % 60;
    const QString texto = l.resto();

    const double horas = TextoParaHoras(texto);
    FUZZ_EXIGE(std::isfinite(horas), "hours are finite");
    const QString hhmm = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
    FUZZ_EXIGE(std::abs(TextoParaHoras(hhmm) - (h * 60 + m) / 1440.0) < 1e-12, "HH:MM reads back");

    const double numero = TNumEdit::valueOfText(texto);
    FUZZ_EXIGE(std::isfinite(numero), "a typed number is finite");
    const double v = double(qint64(h) * 1000 + m) / 100.0;
    const QString escrito = QString::number(v, 'f', 2).replace(QLatin1Char('.'), TNumEdit::decimalSeparator());
    FUZZ_EXIGE(std::abs(TNumEdit::valueOfText(escrito) - v) < 1e-9, "a fixed number reads back");
    return 0;
}
