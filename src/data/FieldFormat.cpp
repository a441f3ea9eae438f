/*
 * Converts between field values and the text users type and read, in Portuguese notation. text and
 * parse are the plain pair; coerce sends strings through parse and uses text to turn other values
 * into strings. formatNumber and formatDateTime apply display patterns, in which the point marks
 * decimals and the comma asks for thousands, while the output swaps the two signs. Null comes out
 * of text as empty and blank input comes back as null. Input that parse can't read ends in bad(),
 * which throws with the field's name. No state is kept between calls.
 */
#include "FieldFormat.h"
#include "Errors.h"
#include "PgTypes.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace fieldformat {
namespace {
QString floatText(double v)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0,3.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e') && std::isfinite(v)) {
        // Users never read an exponent: the same 15 significant digits written out.
        const int expoente = int(std::floor(std::log10(std::fabs(v))));
        // 14 - expoente decimals reach the 15th significant digit. 0.00001234 has exponent -5, so
        // 19 decimals are written and the trailing zeros cut, leaving 0,00001234. From 1e15 up no
        // decimals are written. Zero prints without an exponent, so log10 never gets it.
        s = QString::number(v, 'f', std::clamp(14 - expoente, 0, 330));
        // Without a point the zeros belong to the integer: 1e20 must keep all of its own.
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    s.replace(u'.', u',');
    return s;
}

bool parseNumber(QString s, double &out)
{
    s = s.trimmed();
    // A comma makes every point a thousands separator. Without one the point is the decimal sign,
    // so "1.234" is read as 1.234, not 1234.
    if (s.contains(u',')) { // 1.234,56
        s.remove(u'.');
        s.replace(u',', u'.');
    }
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

QDateTime parseDateTime(const QString &text)
{
    static const char *const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy",
                                          "dd/MM/yy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                          "yyyy-MM-ddTHH:mm:ss"};
    // The first format that fits the whole text wins. Formats without a time give midnight; an
    // invalid result tells the caller that none fitted.
    for (const char *f : formats) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid()) {
            // Qt reads a two-digit year as 19yy, and years before 1950 move up a century: 05/03/24
            // gives 1924, then 2024, while 05/03/75 stays 1975.
            if (QLatin1String(f).endsWith(QLatin1String("yy")) && !QLatin1String(f).endsWith(QLatin1String("yyyy")))
                dt = dt.addYears(dt.date().year() < 1950 ? 100 : 0);
            return dt;
        }
    }
    return {};
}

// Rounds half up on the decimal digits users see (15 significant), so 1,555
// shows as 1,56 even though the nearest double lies just below.
QString roundedText(double a, int decimals)
{
    const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
    // Writes as many decimals as 15 significant digits allow, then rounds on the text. 1.555 has
    // one integer digit, so 14 decimals give 1.55500000000000; the third decimal is 5, the text is
    // cut to 1.55 and the carry makes it 1.56. Expects a without its sign.
    const int precision = std::clamp(15 - intDigits, decimals, 30);
    QString s = QString::number(a, 'f', precision);
    // No spare digit is left to look at; QString::number has already rounded to the wanted
    // decimals.
    if (precision == decimals)
        return s;
    const qsizetype dot = s.indexOf(u'.');
    const bool up = s[dot + 1 + decimals] >= u'5';
    s.truncate(decimals ? dot + 1 + decimals : dot);
    if (up) {
        // Carries through the nines, skipping the point. 9.995 with two decimals is cut to 9.99,
        // becomes 0.00, and the loop runs off the front, so a 1 is prepended: 10.00.
        qsizetype i = s.size() - 1;
        for (; i >= 0; --i) {
            if (s[i] == u'.')
                continue;
            if (s[i] == u'9') {
                s[i] = u'0';
                continue;
            }
            s[i] = QChar(s[i].unicode() + 1);
            break;
        }
        if (i < 0)
            s.prepend(u'1');
    }
    return s;
}

[[noreturn]] void bad(const QString &text, const QString &what, const QString &fieldName)
{
    throw Exception(QStringLiteral("'%1' não é %2 válido para o campo %3.").arg(text, what, fieldName));
}
}

QString text(const Value &v, FieldType type)
{
    if (pgtypes::isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        Q_UNUSED(type);
        return v.toString();
    }
}

Value parse(const QString &s, FieldType type, const QString &fieldName)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return {};
    switch (type) {
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return v;
        // Second chance for whole numbers in users' notation: "1.234,00" gives 1234, "12,5" is
        // refused. The limit keeps the cast inside the range of qlonglong.
        double d = 0;
        if (parseNumber(t, d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return qlonglong(d);
        // bad() never returns, so the case needs no break.
        bad(s, QStringLiteral("um valor inteiro"), fieldName);
    }
    case FieldType::Float: {
        double d = 0;
        if (!parseNumber(t, d))
            bad(s, QStringLiteral("um valor numérico"), fieldName);
        return d;
    }
    case FieldType::Date: {
        const QDateTime dt = parseDateTime(t);
        if (!dt.isValid())
            bad(s, QStringLiteral("uma data"), fieldName);
        return dt.date();
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseDateTime(t);
        if (!dt.isValid())
            bad(s, QStringLiteral("uma data"), fieldName);
        return dt;
    }
    case FieldType::Time: {
        QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            bad(s, QStringLiteral("uma hora"), fieldName);
        return tm;
    }
    case FieldType::Boolean: {
        const QString l = t.toLower();
        if (l == u"true" || l == u"t" || l == u"1" || l == u"s" || l == u"sim" || l == u"y" || l == u"yes")
            return true;
        if (l == u"false" || l == u"f" || l == u"0" || l == u"n" || l == u"não" || l == u"nao" || l == u"no")
            return false;
        bad(s, QStringLiteral("um valor lógico"), fieldName);
    }
    // Blobs and text are built from s, not t, so surrounding blanks survive; only input that is
    // all blanks becomes null.
    case FieldType::Blob:
        return s.toUtf8();
    default:
        return s;
    }
}

Value coerce(const Value &v, FieldType type, const QString &fieldName)
{
    if (pgtypes::isNull(v))
        return {};
    if (v.typeId() == QMetaType::QString)
        return parse(v.toString(), type, fieldName); // empty text is null, as users expect
    switch (type) {
    case FieldType::Integer:
        // A double is rounded, 2.5 to 3, whereas the text "2,5" was already refused by parse.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return qlonglong(std::llround(v.toDouble()));
        return v.toLongLong();
    case FieldType::Float:
        return v.toDouble();
    case FieldType::Date:
        return v.typeId() == QMetaType::QDateTime ? Value(v.toDateTime().date()) : Value(v.toDate());
    case FieldType::DateTime:
        return v.typeId() == QMetaType::QDate ? Value(v.toDate().startOfDay()) : Value(v.toDateTime());
    case FieldType::Time:
        return v.typeId() == QMetaType::QDateTime ? Value(v.toDateTime().time()) : Value(v.toTime());
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo:
        // Strings have left through parse above, so this writes other values in users' notation:
        // 1.5 becomes "1,5".
        return text(v, type);
    case FieldType::Unknown:
        return v;
    }
    return v;
}

QString formatNumber(double v, const QString &pattern)
{
    // Sections: positive;negative;zero. Quoted text is literal.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : pattern) {
            // Quotes stay in the section because the prefix and suffix scan below needs them; here
            // they only stop a quoted ; from splitting.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                cur += c;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
                cur += c;
            } else if (c == u';') {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        // Added even when empty, so sections[0] exists for an empty pattern too.
        sections << cur;
    }
    QString section = sections[0];
    bool sign = v < 0;
    // A negative section brings its own marks, so the minus is dropped: "0.00;(0.00)" shows -5 as
    // (5,00). An empty section falls back to the first.
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        section = sections[1];
        sign = false;
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        section = sections[2];
    }

    // Split into prefix, digit pattern and suffix.
    QString prefix, suffix, digitsPattern;
    // The state only moves forward. "R$ #,##0.00" gives prefix "R$ ", digits "#,##0.00" and no
    // suffix; once the digits have ended, further placeholders are literal suffix text.
    int state = 0; // 0 prefix, 1 digits, 2 suffix
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (state == 0 ? prefix : suffix) += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            if (state == 1)
                state = 2;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#' || c == u',' || c == u'.';
        if (placeholder && state < 2) {
            state = 1;
            digitsPattern += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    const qsizetype dot = digitsPattern.indexOf(u'.');
    const QString intPart = dot < 0 ? digitsPattern : digitsPattern.left(dot);
    const QString decPart = dot < 0 ? QString() : digitsPattern.mid(dot + 1);
    const bool thousands = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));
    const int minDec = int(decPart.count(u'0'));
    // 0 forces a decimal and # allows one: "0.0##" rounds to three, then drops trailing zeros down
    // to one, so 1.5 shows as 1,5.
    const int maxDec = minDec + int(decPart.count(u'#'));

    QString number = roundedText(std::fabs(v), maxDec);
    QString whole = number, frac;
    if (const qsizetype p = number.indexOf(u'.'); p >= 0) {
        whole = number.left(p);
        frac = number.mid(p + 1);
    }
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);
    // With no 0 before the point a zero integer part vanishes: "#.00" shows 0.5 as ,50. This also
    // lets a zero section of plain text, such as "-", show just that text.
    if (whole == u"0" && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (thousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u'.');
    QString out = whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    // Checked on the rounded digits, so -0.001 under "0.00" shows 0,00 without a minus. The sign
    // stands after the prefix: R$ -5,00.
    if (sign && std::any_of(out.begin(), out.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        out.prepend(u'-');
    return prefix + out + suffix;
}

QString formatDateTime(const QDateTime &v, const QString &pattern)
{
    static const char *const months[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                         "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    static const char *const days[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                       "sexta-feira", "sábado", "domingo"};
    const QDate d = v.date();
    const QTime t = v.time();
    QString out;
    // Separators keep the flag and other letters clear it: in "dd/mm/yyyy hh:mm" the first mm is
    // the month, the second the minutes.
    bool afterHour = false; // "mm" right after an hour means minutes
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < n && pattern[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the pattern as literal text.
            out += pattern.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const int len = run(lc);
        switch (lc.unicode()) {
        case 'd':
            // Qt counts weekdays from Monday as 1, hence the - 1. Decoding before left(3) cuts by
            // characters, so sábado gives "sáb".
            if (len >= 4)
                out += QString::fromUtf8(days[d.dayOfWeek() - 1]);
            else if (len == 3)
                out += QString::fromUtf8(days[d.dayOfWeek() - 1]).left(3);
            else
                out += QString::number(d.day()).rightJustified(len, u'0');
            break;
        case 'm':
            if (afterHour && len <= 2)
                out += QString::number(t.minute()).rightJustified(len, u'0');
            else if (len >= 4)
                out += QString::fromUtf8(months[d.month() - 1]);
            else if (len == 3)
                out += QString::fromUtf8(months[d.month() - 1]).left(3);
            else
                out += QString::number(d.month()).rightJustified(len, u'0');
            break;
        case 'y':
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year());
            break;
        case 'h':
            out += QString::number(t.hour()).rightJustified(qMin(len, 2), u'0');
            break;
        case 'n':
            out += QString::number(t.minute()).rightJustified(qMin(len, 2), u'0');
            break;
        case 's':
            out += QString::number(t.second()).rightJustified(qMin(len, 2), u'0');
            break;
        case 'z':
            out += QString::number(t.msec()).rightJustified(len >= 3 ? 3 : 1, u'0');
            break;
        default:
            // Copied from the pattern, not from lc, so literal letters keep their case.
            out += pattern.mid(i, len);
            break;
        }
        if (lc == u'h')
            afterHour = true;
        else if (lc.isLetter())
            afterHour = false;
        i += len;
    }
    return out;
}

} // namespace fieldformat
