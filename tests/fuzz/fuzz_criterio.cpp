// The filter builders' criterion rules: any text, no crash and either accepted or
// refused with a message; what the builders write themselves (a quoted literal, a
// quoted name, a typed value of any field type) is always accepted; and a text that
// is accepted is one condition as the server reads it: a scanner of its own, written
// after the server's states, finds no statement end, comment or dollar quote outside
// quoted text, with standard_conforming_strings on or off, and nothing glued after
// an accepted text escapes refusal.
#include "Errors.h"
#include "Fuzz.h"
#include "Param.h"
#include "SqlText.h"

#include <optional>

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

bool letra(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c.unicode() >= 0x80;
}
bool digito(QChar c) { return c >= u'0' && c <= u'9'; }
bool continuaNome(QChar c) { return letra(c) || digito(c) || c == u'$'; }
bool branco(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }

// What the server reads outside quoted text (literals and quoted names blanked out);
// nothing when the text ends inside quotes or is one the server refuses to scan
// (a number glued to a name).
std::optional<QString> foraDeAspas(const QString &c, bool padraoSemBarra)
{
    enum class Estado { Codigo, Texto, Nome };
    Estado e = Estado::Codigo;
    bool barra = false, dobra = true, numero = false;
    QString fora;
    const int n = int(c.size());
    for (int i = 0; i < n; ++i) {
        const QChar ch = c[i];
        if (e == Estado::Codigo) {
            const QChar antes = i > 0 ? c[i - 1] : QChar(u' ');
            if (ch == u'\'') {
                // The prefix letter must start its word.
                auto comeca = [&](int at) { return at < 0 || !continuaNome(c[at]); };
                const bool prefixoE = (antes == u'e' || antes == u'E') && comeca(i - 2);
                const bool prefixoB = (antes == u'b' || antes == u'B' || antes == u'x' || antes == u'X') && comeca(i - 2);
                const bool prefixoU = antes == u'&' && i >= 2 && (c[i - 2] == u'u' || c[i - 2] == u'U') && comeca(i - 3);
                barra = prefixoE || (!prefixoB && !prefixoU && !padraoSemBarra);
                dobra = !prefixoB;
                e = Estado::Texto;
                fora += u' ';
                numero = false;
                continue;
            }
            if (ch == u'"') {
                e = Estado::Nome;
                fora += u' ';
                numero = false;
                continue;
            }
            if (digito(ch) && !continuaNome(antes))
                numero = true;
            else if (numero && letra(ch)) {
                // An exponent, or trailing junk after a number, which the server refuses.
                const QChar p1 = i + 1 < n ? c[i + 1] : QChar(), p2 = i + 2 < n ? c[i + 2] : QChar();
                const bool expoente = (ch == u'e' || ch == u'E') && (digito(p1) || ((p1 == u'+' || p1 == u'-') && digito(p2)));
                if (!expoente)
                    return std::nullopt;
            }
            else if (!digito(ch) && ch != u'.' && ch != u'e' && ch != u'E')
                numero = false;
            fora += ch;
            continue;
        }
        if (e == Estado::Nome) {
            if (ch == u'"') {
                if (i + 1 < n && c[i + 1] == u'"')
                    ++i;
                else
                    e = Estado::Codigo;
            }
            continue;
        }
        // Inside a literal.
        if (barra && ch == u'\\') {
            ++i;
            continue;
        }
        if (ch != u'\'')
            continue;
        if (dobra && i + 1 < n && c[i + 1] == u'\'') {
            ++i;
            continue;
        }
        // The end, unless blanks with a line break lead to another quote.
        int k = i + 1;
        bool linha = false;
        while (k < n && branco(c[k])) {
            linha = linha || c[k] == u'\n' || c[k] == u'\r';
            ++k;
        }
        if (linha && k < n && c[k] == u'\'') {
            i = k;
            continue;
        }
        e = Estado::Codigo;
    }
    if (e != Estado::Codigo)
        return std::nullopt;
    return fora;
}

void confereAceito(const QString &c)
{
    for (const bool semBarra : {true, false}) {
        const std::optional<QString> fora = foraDeAspas(c, semBarra);
        if (!fora)
            continue;
        FUZZ_EXIGE(!fora->contains(u';'), "no statement end outside quotes");
        FUZZ_EXIGE(!fora->contains(QStringLiteral("--")), "no line comment outside quotes");
        FUZZ_EXIGE(!fora->contains(QStringLiteral("/*")), "no block comment outside quotes");
        for (int i = 0; i < fora->size(); ++i)
            if ((*fora)[i] == u'$')
                FUZZ_EXIGE(i > 0 && continuaNome((*fora)[i - 1]), "no dollar quote or parameter outside quotes");
        int nivel = 0;
        for (QChar ch : *fora) {
            nivel += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
            FUZZ_EXIGE(nivel >= 0, "the condition stays inside its parentheses");
        }
        FUZZ_EXIGE(nivel == 0, "parentheses are closed");
    }
    // Glued after an accepted text, these are outside any quote: refused.
    for (const char *fim : {" ; select 1", " -- x", " /* x */", " $$x$$", " )"})
        FUZZ_EXIGE(!aceito(c + QString::fromLatin1(fim)), "what follows an accepted text is read as code");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Leitor l(data, size);
    const uint8_t tipo = l.byte();
    const QString valor = l.texto(120);
    const QString criterio = l.resto();
    if (aceito(criterio))
        confereAceito(criterio);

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
