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

void checkWord(const QString &word)
{
    if (forbiddenWords().contains(word.toLower()))
        refuse(word);
}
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
    const int n = int(c.size());
    QString word;
    for (int i = 0; i < n; ++i) {
        const QChar ch = c[i];
        const bool wordChar = ch.isLetterOrNumber() || ch == QLatin1Char('_');
        if (wordChar) {
            word += ch;
            continue;
        }
        if (!word.isEmpty()) {
            checkWord(word);
            word.clear();
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            // A literal or quoted name; a doubled quote stays inside. An
            // E'...' literal read this way only ends earlier, never later.
            int j = i + 1;
            for (; j < n; ++j) {
                if (c[j] == ch) {
                    if (j + 1 < n && c[j + 1] == ch)
                        ++j;
                    else
                        break;
                }
            }
            if (j >= n)
                refuse(c.mid(i));
            i = j;
        } else if (ch == QLatin1Char(';')) {
            refuse(QStringLiteral(";"));
        } else if (ch == QLatin1Char('$')) {
            // dollar quoting would hide text from this reading
            refuse(QStringLiteral("$"));
        } else if (ch == QLatin1Char('-') && i + 1 < n && c[i + 1] == QLatin1Char('-')) {
            refuse(QStringLiteral("--"));
        } else if (ch == QLatin1Char('/') && i + 1 < n && c[i + 1] == QLatin1Char('*')) {
            refuse(QStringLiteral("/*"));
        }
    }
    if (!word.isEmpty())
        checkWord(word);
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

void openReadOnly(Query &query)
{
    try {
        ReadOnlyScope scope(query.database());
        query.open();
    } catch (const EDatabaseError &e) {
        if (e.sqlState() != QLatin1String("57014"))
            throw;
        throw EFilterTimeout(QStringLiteral("A consulta passou de %1 segundos e foi interrompida. "
                                            "Restrinja o critério de seleção e tente de novo.")
                                 .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(filterTimeoutSeconds())),
                             e.message(), e.sqlState());
    }
}
}
