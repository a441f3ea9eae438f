// The filter builders' criterion rules: any text, no crash and either accepted or
// refused with a message; what the builders write themselves (a quoted literal, a
// quoted name, a typed value of any field type) is always accepted.
#include "Errors.h"
#include "Fuzz.h"
#include "Param.h"
#include "SqlText.h"

namespace {
bool aceito(const QString &c)
{
    try {
        SqlText::checkCriterion(c);
        return true;
    } catch (const Exception &e) {
        FUZZ_EXIGE(!e.message().isEmpty(), "a refusal says why");
        return false;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    const uint8_t tipo = l.byte();
    const QString valor = l.texto(120);
    const QString criterio = l.resto();
    aceito(criterio);

    FUZZ_EXIGE(aceito(SqlText::literal(valor)), "a literal is a safe criterion");
    FUZZ_EXIGE(aceito(SqlText::identifier(valor)), "a quoted name is a safe criterion");
    FUZZ_EXIGE(aceito(SqlText::identifier(valor) + QStringLiteral(" = ") + SqlText::literal(criterio)),
               "name = literal is a safe criterion");
    static const FieldType tipos[] = {FieldType::String, FieldType::Integer, FieldType::Float, FieldType::Date,
                                      FieldType::DateTime, FieldType::Memo, FieldType::Boolean, FieldType::Unknown};
    const FieldType t = tipos[tipo % (sizeof tipos / sizeof tipos[0])];
    if (const auto v = SqlText::criterionValue(t, valor); v && SqlText::kindOf(t) != SqlText::Kind::Other)
        FUZZ_EXIGE(aceito(*v), "a typed text or date value is a safe criterion");
    const QDate d = SqlText::parseShortDate(valor);
    if (d.isValid())
        FUZZ_EXIGE(aceito(SqlText::toDate(d)), "a date is a safe criterion");
    return 0;
}
