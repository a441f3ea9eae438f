#include "SqlText.h"

#include "Database.h"
#include "Errors.h"
#include "Query.h"
#include "Settings.h"

#include <QLocale>
#include <QSet>

namespace SqlText {

QString literal(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    // A backslash would end a plain literal early where the server reads backslash
    // escapes (standard_conforming_strings off): E'...' reads the same either way.
    if (s.contains(QLatin1Char('\\'))) {
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        return QStringLiteral("E'") + s + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString identifier(const QString &name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QDate parseShortDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].toInt(&okD), m = parts[1].toInt(&okM), y = parts[2].toInt(&okY);
    if (!okD || !okM || !okY || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return {};
    return QDate(y, m, d); // invalid for 31/02
}

QString toDate(const QDate &date)
{
    return QStringLiteral("TO_DATE('") + date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("', 'DD-MM-YYYY')");
}

Kind kindOf(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return Kind::Text;
    case FieldType::Date:
    case FieldType::DateTime:
        return Kind::Date;
    default:
        return Kind::Other;
    }
}

namespace {
// Words that only a statement which writes, changes the schema or the session
// needs; a condition never does.
const QSet<QString> &forbiddenWords()
{
    static const QSet<QString> words = {
        QStringLiteral("insert"),   QStringLiteral("update"),  QStringLiteral("delete"),   QStringLiteral("merge"),
        QStringLiteral("drop"),     QStringLiteral("create"),  QStringLiteral("alter"),    QStringLiteral("truncate"),
        QStringLiteral("grant"),    QStringLiteral("revoke"),  QStringLiteral("copy"),     QStringLiteral("call"),
        QStringLiteral("do"),       QStringLiteral("execute"), QStringLiteral("lock"),     QStringLiteral("vacuum"),
        QStringLiteral("into"),     QStringLiteral("begin"),   QStringLiteral("commit"),   QStringLiteral("rollback"),
        QStringLiteral("savepoint"), QStringLiteral("set"),    QStringLiteral("reset"),    QStringLiteral("prepare"),
    };
    return words;
}

[[noreturn]] void refuse(const QString &what)
{
    throw Exception(QStringLiteral("O critério de seleção deve ser uma única condição de consulta: \"%1\" não é permitido.")
                        .arg(what));
}

bool isSpace(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f' || ch == u'\v';
}

// The server's reading of names: ASCII letters, '_' and any character beyond ASCII
// start one; digits and '$' may follow.
bool isIdentStart(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_' || ch.unicode() >= 0x80;
}

bool isIdentChar(QChar ch)
{
    return isIdentStart(ch) || (ch >= u'0' && ch <= u'9') || ch == u'$';
}

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Reads a criterion token by token as the server's scanner does and refuses
// anything but one condition. `backslashQuotes` reads a plain '...' literal as the
// server does with standard_conforming_strings off (a backslash escapes the next
// character); E'...' always reads so.
class LeituraCriterio {
public:
    LeituraCriterio(const QString &c, bool backslashQuotes) : m_c(c), m_n(int(c.size())), m_barra(backslashQuotes) {}

    void le()
    {
        int profundidade = 0;
        while (m_i < m_n) {
            const QChar ch = m_c[m_i];
            const QChar prox = m_i + 1 < m_n ? m_c[m_i + 1] : QChar();
            if (isSpace(ch)) {
                ++m_i;
            } else if (ch == u'-' && prox == u'-') {
                refuse(QStringLiteral("--"));
            } else if (ch == u'/' && prox == u'*') {
                refuse(QStringLiteral("/*"));
            } else if (ch == u'\'') {
                literal(m_barra, true);
            } else if (ch == u'"') {
                aspas(m_i);
            } else if ((ch == u'e' || ch == u'E') && prox == u'\'') {
                ++m_i;
                literal(true, true);
            } else if ((ch == u'b' || ch == u'B' || ch == u'x' || ch == u'X') && prox == u'\'') {
                // bit strings end at the next quote; a quote right after starts another literal
                ++m_i;
                literal(false, false);
            } else if ((ch == u'u' || ch == u'U') && prox == u'&' && m_i + 2 < m_n
                       && (m_c[m_i + 2] == u'\'' || m_c[m_i + 2] == u'"')) {
                m_i += 2;
                if (m_c[m_i] == u'\'')
                    literal(false, true);
                else
                    aspas(m_i);
            } else if (isIdentStart(ch)) {
                palavra();
            } else if (isDigit(ch) || (ch == u'.' && isDigit(prox))) {
                numero();
            } else if (ch == u'$') {
                // a dollar quote or a parameter number: neither belongs in a condition
                refuse(QStringLiteral("$"));
            } else if (ch == u';') {
                refuse(QStringLiteral(";"));
            } else if (ch == u'(') {
                ++profundidade;
                ++m_i;
            } else if (ch == u')') {
                // the criterion stays inside the parentheses the statement puts around it
                if (--profundidade < 0)
                    refuse(QStringLiteral(")"));
                ++m_i;
            } else {
                ++m_i;
            }
        }
        if (profundidade != 0)
            refuse(QStringLiteral("("));
    }

private:
    void literal(bool barra, bool duplicada)
    {
        for (;;) {
            const int inicio = m_i;
            int j = m_i + 1;
            for (; j < m_n; ++j) {
                const QChar ch = m_c[j];
                if (barra && ch == u'\\') {
                    ++j;
                    continue;
                }
                if (ch == u'\'') {
                    if (duplicada && j + 1 < m_n && m_c[j + 1] == u'\'') {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j >= m_n)
                refuse(m_c.mid(inicio));
            m_i = j + 1;
            // Blanks with a line break and another quote go on with the same literal,
            // read the same way (an E'...' goes on taking backslash escapes).
            int k = m_i;
            bool quebra = false;
            while (k < m_n && isSpace(m_c[k])) {
                quebra = quebra || m_c[k] == u'\n' || m_c[k] == u'\r';
                ++k;
            }
            if (!quebra || k >= m_n || m_c[k] != u'\'')
                break;
            m_i = k;
        }
        m_anterior.clear();
    }

    void aspas(int inicio)
    {
        int j = inicio + 1;
        for (; j < m_n; ++j) {
            if (m_c[j] == u'"') {
                if (j + 1 < m_n && m_c[j + 1] == u'"') {
                    ++j;
                    continue;
                }
                break;
            }
        }
        if (j >= m_n)
            refuse(m_c.mid(inicio));
        m_i = j + 1;
        m_anterior.clear();
    }

    void palavra()
    {
        const int inicio = m_i;
        while (m_i < m_n && isIdentChar(m_c[m_i]))
            ++m_i;
        const QString w = m_c.mid(inicio, m_i - inicio);
        const QString lower = w.toLower();
        if (forbiddenWords().contains(lower))
            refuse(w);
        // row locks (FOR SHARE, FOR KEY SHARE, FOR NO KEY UPDATE) in a sub-select
        if (m_anterior == QLatin1String("for")
            && (lower == QLatin1String("share") || lower == QLatin1String("key") || lower == QLatin1String("no")))
            refuse(QStringLiteral("FOR ") + w);
        m_anterior = lower;
    }

    void numero()
    {
        while (m_i < m_n && isDigit(m_c[m_i]))
            ++m_i;
        if (m_i < m_n && m_c[m_i] == u'.' && !(m_i + 1 < m_n && m_c[m_i + 1] == u'.')) {
            ++m_i;
            while (m_i < m_n && isDigit(m_c[m_i]))
                ++m_i;
        }
        if (m_i + 1 < m_n && (m_c[m_i] == u'e' || m_c[m_i] == u'E')) {
            int j = m_i + 1;
            if (j < m_n && (m_c[j] == u'+' || m_c[j] == u'-'))
                ++j;
            if (j < m_n && isDigit(m_c[j])) {
                m_i = j;
                while (m_i < m_n && isDigit(m_c[m_i]))
                    ++m_i;
            }
        }
        m_anterior.clear();
    }

    const QString &m_c;
    const int m_n;
    const bool m_barra;
    int m_i = 0;
    QString m_anterior; // the word before, lower case
};
}

std::optional<QString> criterionValue(FieldType type, const QString &value)
{
    switch (kindOf(type)) {
    case Kind::Text:
        return literal(value);
    case Kind::Date: {
        const QDate d = parseShortDate(value);
        if (!d.isValid())
            return std::nullopt;
        return toDate(d);
    }
    case Kind::Other:
        break;
    }
    return value;
}

void checkCriterion(const QString &c)
{
    // The server may read plain literals either way (standard_conforming_strings):
    // the text must be one condition under both readings.
    LeituraCriterio(c, false).le();
    LeituraCriterio(c, true).le();
}

double filterTimeoutSeconds()
{
    bool ok = false;
    const double s = Settings::value(QStringLiteral("filter_timeout")).trimmed().toDouble(&ok);
    return ok && s >= 0 ? s : 30;
}

ReadOnlyScope::ReadOnlyScope(Database *db) : m_db(db)
{
    // Rolled back with the scope, like the read-only mode.
    const QString limite =
        QStringLiteral("SET LOCAL statement_timeout = %1").arg(qRound64(filterTimeoutSeconds() * 1000));
    if (db->inTransaction()) {
        db->exec(QStringLiteral("SAVEPOINT somente_leitura"));
        m_savepoint = true;
        try {
            db->exec(QStringLiteral("SET TRANSACTION READ ONLY"));
            db->exec(limite);
        } catch (...) {
            db->exec(QStringLiteral("ROLLBACK TO SAVEPOINT somente_leitura"));
            db->exec(QStringLiteral("RELEASE SAVEPOINT somente_leitura"));
            throw;
        }
    } else {
        db->exec(QStringLiteral("START TRANSACTION READ ONLY"));
        try {
            db->exec(limite);
        } catch (...) {
            db->exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }
}

ReadOnlyScope::~ReadOnlyScope()
{
    // Nothing was written inside, so rolling back loses nothing; a failure here
    // must not replace the exception that may be on its way out.
    try {
        if (m_savepoint) {
            m_db->exec(QStringLiteral("ROLLBACK TO SAVEPOINT somente_leitura"));
            m_db->exec(QStringLiteral("RELEASE SAVEPOINT somente_leitura"));
        } else {
            m_db->exec(QStringLiteral("ROLLBACK"));
        }
    } catch (...) {
    }
}

namespace {
[[noreturn]] void tempoEsgotado(const EDatabaseError &e)
{
    throw EFilterTimeout(QStringLiteral("A consulta passou de %1 segundos e foi interrompida. "
                                        "Restrinja o critério de seleção e tente de novo.")
                             .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(filterTimeoutSeconds())),
                         e.message(), e.sqlState());
}
}

QString userTextMark()
{
    // Installed by whoever makes such a statement, so no statement with typed text
    // exists while the guard is missing.
    Query::setUserTextGuard([](Database &db, const std::function<void()> &run) {
        try {
            ReadOnlyScope somenteLeitura(&db);
            run();
        } catch (const EDatabaseError &e) {
            if (e.sqlState() != QLatin1String("57014") || dynamic_cast<const EFilterTimeout *>(&e))
                throw;
            tempoEsgotado(e);
        }
    });
    return Query::UserTextMark;
}
}
