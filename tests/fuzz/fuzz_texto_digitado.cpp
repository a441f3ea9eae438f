// What the data-bound edits and the grid read from typed text (every field type) and
// the typed-date check of the filters: any text, no crash; a refusal says why; a
// number or date that was read shows as a text that reads back to the same value.
#include "Errors.h"
#include "FieldFormat.h"
#include "Fuzz.h"
#include "SqlText.h"

#include <QDateTime>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    static const FieldType tipos[] = {FieldType::String, FieldType::Integer, FieldType::Float,  FieldType::Date,
                                      FieldType::DateTime, FieldType::Memo,  FieldType::Boolean, FieldType::Blob,
                                      FieldType::Unknown};
    const FieldType t = tipos[l.byte() % (sizeof tipos / sizeof tipos[0])];
    const QString formato = l.texto(30);
    const QString texto = l.resto();
    Value v;
    try {
        v = fieldformat::parse(texto, t, QStringLiteral("CAMPO"));
    } catch (const Exception &e) {
        FUZZ_EXIGE(!e.message().isEmpty(), "a refusal says why");
        return 0;
    }
    if (t == FieldType::Integer || t == FieldType::Float || t == FieldType::Date) {
        if (v.isValid() && !v.isNull() && !(t == FieldType::Float && !std::isfinite(v.toDouble()))) {
            const QString escrito = fieldformat::text(v, t);
            const Value outra = fieldformat::parse(escrito, t, QStringLiteral("CAMPO"));
            if (t == FieldType::Float)
                FUZZ_EXIGE(std::abs(outra.toDouble() - v.toDouble()) <= 1e-9 * std::max(1.0, std::abs(v.toDouble())),
                           "a number reads back");
            else
                FUZZ_EXIGE(outra == v, "the shown text reads back to the value");
        }
    }
    if (v.isValid() && !v.isNull()) {
        if (t == FieldType::Integer || t == FieldType::Float)
            FUZZ_EXIGE(fieldformat::formatNumber(v.toDouble(), formato).size() < 4096, "a formatted number stays short");
        if (t == FieldType::Date || t == FieldType::DateTime)
            FUZZ_EXIGE(fieldformat::formatDateTime(v.toDateTime(), formato).size() < 4096, "a formatted date stays short");
    }
    const QDate d = SqlText::parseShortDate(texto);
    if (d.isValid())
        FUZZ_EXIGE(SqlText::parseShortDate(d.toString(QStringLiteral("dd/MM/yyyy"))) == d, "a typed date reads back");
    return 0;
}
