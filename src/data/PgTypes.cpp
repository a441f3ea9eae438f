/*
 * Turns PostgreSQL result cells into Values and Values back into parameter text. columnType picks
 * a field type and a Conv from a column's OID and modifier; cellValue then reads a cell with that
 * Conv, through fromBinary or fromText according to the column's format, and fromBinary hands
 * numerics and text types on to fromText. In the other direction oidOf gives the parameter's type
 * and toText its text. compare and equal order Values by the classes typeOf assigns. The one state
 * kept between calls is the per-thread cache of UTC offsets in localDateTime.
 */
#include "PgTypes.h"

#include <QDateTime>
#include <QtEndian>
#include <charconv>
#include <cstring>
#include <limits>
#include <cmath>

namespace pgtypes {
namespace {
// PostgreSQL fixes these numbers for its built-in types, so no catalog lookup is needed. Types
// created in a database, such as enums, have other OIDs and take columnType's default branch.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
    OidOid = 26, JsonOid = 114, XmlOid = 142, UnknownOid = 705,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700
};

// Reads up to `maxDigits` digits at p; -1 when there is none.
int digits(const char *&p, const char *end, int maxDigits = 9)
{
    // The default of nine digits keeps v within an int: 999999999 still fits, ten digits might
    // not.
    int v = 0, n = 0;
    while (p < end && n < maxDigits && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        ++p;
        ++n;
    }
    // The count, not the value, decides: "0" gives 0 while an empty run gives -1.
    return n ? v : -1;
}

// Leaves p just behind the day so the caller can go on with the time. Text that does not start
// with a digit, such as "infinity", gives a null date, and a missing day arrives as -1, which
// QDate treats as invalid.
QDate parseDate(const char *&p, const char *end)
{
    const int y = digits(p, end);
    if (y < 0 || p >= end || *p != '-')
        return {};
    ++p;
    const int m = digits(p, end, 2);
    if (m < 0 || p >= end || *p != '-')
        return {};
    ++p;
    const int d = digits(p, end, 2);
    return QDate(y, m, d);
}

// Seconds and fraction are optional. A missing minute arrives as -1 and makes the QTime invalid.
QTime parseTime(const char *&p, const char *end)
{
    const int h = digits(p, end, 2);
    if (h < 0 || p >= end || *p != ':')
        return {};
    ++p;
    const int mi = digits(p, end, 2);
    int s = 0, ms = 0;
    if (p < end && *p == ':') {
        ++p;
        s = digits(p, end, 2);
        if (p < end && *p == '.') {
            ++p;
            const char *start = p;
            int frac = digits(p, end, 3);
            // Scales a short fraction to milliseconds: ".5" reads 5 from one digit and becomes
            // 500, ".25" becomes 250.
            for (qsizetype n = p - start; n < 3; ++n)
                frac *= 10;
            ms = frac;
            // QTime holds milliseconds only, so the digits of ".123456" after 123 are dropped.
            // They must still be skipped, because parseOffset expects p to stand on the sign of
            // the zone.
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
    }
    // QTime has no hour 24, so the last millisecond of the day stands in for it.
    if (h == 24) // 24:00:00 is a valid time of day on the server
        return QTime(23, 59, 59, 999);
    return QTime(h, mi, s, ms);
}

// "+03", "-03:30", "+05:30:15"
int parseOffset(const char *&p, const char *end)
{
    // Without a sign nothing is consumed and the offset is zero, which is UTC.
    if (p >= end || (*p != '+' && *p != '-'))
        return 0;
    const int sign = *p == '-' ? -1 : 1;
    ++p;
    int secs = digits(p, end, 2) * 3600;
    if (p < end && *p == ':') {
        ++p;
        secs += digits(p, end, 2) * 60;
        if (p < end && *p == ':') {
            ++p;
            secs += digits(p, end, 2);
        }
    }
    // The sign goes on the whole sum, so "-03:30" is -(3 * 3600 + 30 * 60) = -12600 and not -3
    // hours plus 30 minutes.
    return sign * secs;
}

// A wall-clock time as a QDateTime. Building it in Qt::LocalTime asks the C
// library per value (about 10 us, more than all the rest of a cell); the local
// offset per hour is remembered instead and the value carries it, which keeps
// its date, time and instant.
QDateTime localDateTime(const QDate &d, const QTime &t)
{
    struct Slot {
        // Marks an empty slot, so the first lookup of a present-day hour misses and fills it.
        qint64 key = -1;
        int offset = 0;
    };
    // Each thread has its own table, so no lock is needed. The 4096 slots cover about 170
    // consecutive days; hours further apart can share a slot and replace each other.
    thread_local Slot cache[4096];
    // One key per hour of the calendar: 2000-01-01 10h is 2451545 * 24 + 10 = 58837090, which
    // lands in slot 2146. The full key is compared below, so another hour in the same slot is
    // never taken for this one.
    const qint64 key = d.toJulianDay() * 24 + t.hour();
    Slot &slot = cache[key & 4095];
    if (slot.key != key) {
        // One offset serves the whole hour and is measured at its half hour.
        slot.offset = QDateTime(d, QTime(t.hour(), 30)).offsetFromUtc();
        slot.key = key;
    }
    return QDateTime(d, t, Qt::OffsetFromUTC, slot.offset);
}

QByteArray doubleText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    // Shortest text that reads back as the same double, without exponent so
    // that integer columns take whole values.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return QByteArray(buf, int(r.ptr - buf));
}
}

// The meaning of size depends on the type: the scale for numeric, the length in characters for
// varchar and char, and 0 where it says nothing.
ColumnType columnType(Oid oid, int typmod)
{
    switch (oid) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return {FieldType::Integer, Conv::Int, 0};
    case NumericOid:
        // PostgreSQL stores a numeric's modifier as (precision << 16 | scale) + 4. numeric(10,2)
        // arrives as 655366; taking off 4 and masking the low 16 bits gives scale 2. A column
        // without a declared precision has -1 and stays a Float.
        if (typmod >= 4) {
            const int scale = (typmod - 4) & 0xffff;
            if (scale == 0)
                return {FieldType::Integer, Conv::NumericInt, 0};
            return {FieldType::Float, Conv::Double, scale};
        }
        return {FieldType::Float, Conv::Double, 0};
    case Float4Oid:
    case Float8Oid:
        return {FieldType::Float, Conv::Double, 0};
    case BoolOid:
        return {FieldType::Boolean, Conv::Bool, 0};
    case DateOid:
        return {FieldType::Date, Conv::Date, 0};
    case TimestampOid:
        return {FieldType::DateTime, Conv::DateTime, 0};
    case TimestampTzOid:
        return {FieldType::DateTime, Conv::DateTimeTz, 0};
    case TimeOid:
        return {FieldType::Time, Conv::Time, 0};
    case ByteaOid:
        return {FieldType::Blob, Conv::Bytea, 0};
    case VarcharOid:
    case BpcharOid:
        // The modifier includes a 4-byte header: varchar(40) arrives as 44. Without a declared
        // length it is -1 and the size becomes 0.
        return {FieldType::String, Conv::Text, typmod >= 4 ? typmod - 4 : 0};
    default:
        return {FieldType::String, Conv::Text, 0};
    }
}

// A value that cannot be read does not throw; each Conv has its own fallback, such as the raw text
// for Int and a null Value for dates and times.
Value fromText(const char *s, int len, Conv conv)
{
    const char *end = s + len;
    switch (conv) {
    case Conv::Text:
        return QString::fromUtf8(s, len);
    case Conv::Int:
    case Conv::NumericInt: {
        qlonglong v = 0;
        const auto r = std::from_chars(s, end, v);
        // The whole text must be consumed. "12.0" stops at the point, so NumericInt goes on to
        // Double rather than return a cut-off 12.
        if (r.ec == std::errc() && r.ptr == end)
            return v;
        if (conv == Conv::Int)
            return QString::fromUtf8(s, len);
        [[fallthrough]]; // numeric too large for 64 bits, or NaN
    }
    case Conv::Double: {
        double v = 0;
        const auto r = std::from_chars(s, end, v);
        if (r.ec == std::errc())
            return v;
        return QByteArray(s, len).toDouble();
    }
    case Conv::Bool:
        return len > 0 && (s[0] == 't' || s[0] == 'T');
    case Conv::Date: {
        const char *p = s;
        const QDate d = parseDate(p, end);
        // An "infinity" date has no QDate counterpart and becomes a null Value.
        return d.isValid() ? Value(d) : Value();
    }
    case Conv::DateTime:
    case Conv::DateTimeTz: {
        const char *p = s;
        const QDate d = parseDate(p, end);
        if (!d.isValid())
            return {};
        // Text holding only a date means midnight.
        QTime t(0, 0);
        if (p < end && (*p == ' ' || *p == 'T')) {
            ++p;
            t = parseTime(p, end);
        }
        if (conv == Conv::DateTimeTz) {
            const int offset = parseOffset(p, end);
            // The text carries its own offset, so the instant is fixed first and then shown in
            // local time: "12:00:00-03" is 15:00 UTC. A plain timestamp has no zone, and
            // localDateTime below keeps its clock reading as it is.
            return QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime();
        }
        return localDateTime(d, t);
    }
    case Conv::Time: {
        const char *p = s;
        const QTime t = parseTime(p, end);
        return t.isValid() ? Value(t) : Value();
    }
    case Conv::Bytea: {
        size_t n = 0;
        // libpq finds the end by the NUL, not by len, and returns memory it allocated itself. The
        // bytes are therefore copied into out before PQfreemem releases them.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(s), &n);
        if (!raw)
            return QByteArray();
        QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(n));
        PQfreemem(raw);
        return out;
    }
    }
    return {};
}

// A null Value ends in the default branch and comes out as an empty array, so whoever sends it
// must tell null from an empty string beforehand.
QByteArray toText(const Value &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QByteArray::number(v.toLongLong());
    // Unsigned types have their own path because values above 9223372036854775807 would turn
    // negative through toLongLong.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case QMetaType::QDateTime: {
        // The text carries no zone, matching the TimestampOid that oidOf gives for DateTime, so
        // the value is brought to local time first. Milliseconds are written only when there are
        // some.
        const QDateTime dt = v.toDateTime().toLocalTime();
        const QTime t = dt.time();
        return dt.toString(t.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            .toLatin1();
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")).toLatin1();
    }
    case QMetaType::QByteArray:
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

FieldType typeOf(const Value &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::String;
    default:
        return FieldType::Unknown;
    }
}

// String and Unknown fall to 0.
Oid oidOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return Int8Oid;
    case FieldType::Float:
        // The decimal text from doubleText stays exact as numeric. Declared as float8, 0.1 would
        // be rounded on the server and comparisons with numeric columns would be done in floating
        // point.
        return NumericOid;
    case FieldType::Date:
        return DateOid;
    case FieldType::DateTime:
        return TimestampOid;
    case FieldType::Time:
        return TimeOid;
    case FieldType::Boolean:
        return BoolOid;
    case FieldType::Blob:
        return ByteaOid;
    default:
        return 0;
    }
}

namespace {
bool isNumber(const Value &v)
{
    const FieldType t = typeOf(v);
    // Booleans count as numbers, so true compares equal to 1.
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Boolean;
}
}

// Only the sign of the result has a meaning; the blob and string branches may return other values
// than -1 and 1.
int compare(const Value &a, const Value &b)
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    // Two 64-bit integers are compared exactly. As doubles, 9007199254740993 and 9007199254740992
    // would be equal.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const FieldType ta = typeOf(a), tb = typeOf(b);
    const auto isTemporal = [](FieldType t) { return t == FieldType::Date || t == FieldType::DateTime; };
    if (isTemporal(ta) && isTemporal(tb)) {
        // A date against a date with time counts as the start of its day, so 2024-05-01 sorts
        // before 2024-05-01 08:00.
        const QDateTime x = ta == FieldType::Date ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = tb == FieldType::Date ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == FieldType::Time && tb == FieldType::Time) {
        const QTime x = a.toTime(), y = b.toTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == FieldType::Blob && tb == FieldType::Blob)
        return a.toByteArray().compare(b.toByteArray());
    // Strings, and pairs of different kinds, are ordered by their text: case matters and the
    // locale's collation plays no part.
    return QString::compare(a.toString(), b.toString());
}

bool equal(const Value &a, const Value &b)
{
    // Two nulls are equal here, unlike with SQL's = operator.
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    return compare(a, b) == 0;
}

namespace {
// Days and microseconds of the server's binary dates count from 2000-01-01.
constexpr qint64 EpochJulianDay = 2451545;
constexpr qint64 MicrosPerDay = 86400000000LL;

template <typename T>
T bigEndian(const char *p)
{
    // The server sends numbers in network byte order. Reading through the pointer needs no
    // alignment, which matters because fields can start at any byte.
    return qFromBigEndian<T>(p);
}

// numeric's binary form (base-10000 digits, weight, sign, display scale) as the
// text the server would have sent, so both formats give the same value.
QByteArray numericText(const char *p, int len)
{
    // The header is four 16-bit numbers. Data too short for it, or below for its digit count, is
    // given as NaN rather than read past the end.
    if (len < 8)
        return "NaN";
    const int ndigits = bigEndian<qint16>(p);
    const int weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    const int dscale = bigEndian<qint16>(p + 6);
    if (sign == 0xC000 || len < 8 + 2 * ndigits)
        return "NaN";
    if (sign == 0xD000)
        return "Infinity";
    if (sign == 0xF000)
        return "-Infinity";
    // The server leaves out zero digits at both ends, so an index outside the stored ones means 0:
    // 10000 is the single digit 1 with weight 1.
    auto digit = [&](int i) { return i >= 0 && i < ndigits ? int(bigEndian<qint16>(p + 8 + 2 * i)) : 0; };
    QByteArray out;
    if (sign == 0x4000)
        out += '-';
    if (weight < 0) {
        out += '0';
    } else {
        // Only the first group goes without padding; the later ones need their zeros, or 10005
        // would read "15".
        out += QByteArray::number(digit(0));
        for (int i = 1; i <= weight; ++i)
            out += QByteArray::number(digit(i)).rightJustified(4, '0');
    }
    if (dscale > 0) {
        QByteArray frac;
        // With a weight below -1 the index starts negative and supplies the leading zeros.
        // 0.00001234 is the digit 1234 with weight -2: i = -1 adds "0000", i = 0 adds "1234".
        for (int i = weight + 1; frac.size() < dscale; ++i)
            frac += QByteArray::number(digit(i)).rightJustified(4, '0');
        out += '.';
        out += frac.left(dscale);
    }
    return out;
}

QDateTime fromMicros(qint64 us)
{
    // Rounds down rather than toward zero, so rest stays between 0 and one day. For us = -1, days
    // is -1 and rest is 86399999999, which gives 1999-12-31 23:59:59.999.
    const qint64 days = us >= 0 ? us / MicrosPerDay : -((-us + MicrosPerDay - 1) / MicrosPerDay);
    const qint64 rest = us - days * MicrosPerDay;
    return localDateTime(QDate::fromJulianDay(EpochJulianDay + days), QTime::fromMSecsSinceStartOfDay(int(rest / 1000)));
}
}

// Keep this list in step with fromBinary: a type belongs here only if it has a branch there or if
// its binary form is its plain text, as with json and xml.
bool binaryReadable(Oid oid)
{
    switch (oid) {
    case BoolOid: case ByteaOid: case CharOid: case NameOid: case Int8Oid: case Int2Oid: case Int4Oid:
    case TextOid: case OidOid: case JsonOid: case XmlOid: case UnknownOid: case Float4Oid: case Float8Oid:
    case BpcharOid: case VarcharOid: case DateOid: case TimeOid: case TimestampOid: case TimestampTzOid:
    case NumericOid:
        return true;
    default:
        return false;
    }
}

Value fromBinary(const char *p, int len, Oid oid, Conv conv)
{
    switch (oid) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid: {
        // The width comes from the data, not from the OID. An oid is unsigned, so its four bytes
        // are read as quint32 and values from 2147483648 up stay positive.
        const qlonglong v = len == 2   ? bigEndian<qint16>(p)
                            : len == 4 ? (oid == OidOid ? qlonglong(bigEndian<quint32>(p)) : bigEndian<qint32>(p))
                            : len == 8 ? bigEndian<qint64>(p)
                                       : 0;
        return v;
    }
    case Float4Oid:
    case Float8Oid: {
        if (len == 4) {
            const quint32 bits = bigEndian<quint32>(p);
            float f;
            // Copying the bits is the defined way to reinterpret an integer as a float; a pointer
            // cast would break the aliasing rules.
            std::memcpy(&f, &bits, sizeof f);
            return double(f);
        }
        const quint64 bits = len == 8 ? bigEndian<quint64>(p) : 0;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case NumericOid: {
        const QByteArray text = numericText(p, len);
        // Going through text lets conv decide between integer and double just as for a text
        // result, including the fallback for numbers beyond 64 bits.
        return fromText(text.constData(), int(text.size()), conv);
    }
    case BoolOid:
        return len > 0 && p[0] != 0;
    case DateOid: {
        // The extreme values of the type are the server's infinity and -infinity. Data of the
        // wrong length is mapped to the maximum, so it also ends as a null Value.
        const qint32 days = len == 4 ? bigEndian<qint32>(p) : std::numeric_limits<qint32>::max();
        if (days == std::numeric_limits<qint32>::max() || days == std::numeric_limits<qint32>::min())
            return {}; // infinity
        return QDate::fromJulianDay(EpochJulianDay + days);
    }
    case TimestampOid:
    case TimestampTzOid: {
        const qint64 us = len == 8 ? bigEndian<qint64>(p) : std::numeric_limits<qint64>::max();
        if (us == std::numeric_limits<qint64>::max() || us == std::numeric_limits<qint64>::min())
            return {};
        if (oid == TimestampTzOid) {
            // Rounds microseconds down to milliseconds, also before 2000, then moves the origin:
            // 2451545 - 2440588 = 10957 days, or 946684800000 ms.
            const qint64 ms = (us >= 0 ? us / 1000 : -((-us + 999) / 1000))
                              + (EpochJulianDay - 2440588) * 86400000LL; // 2000-01-01 to 1970-01-01
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
        }
        return fromMicros(us);
    }
    case TimeOid: {
        const qint64 us = len == 8 ? bigEndian<qint64>(p) : 0;
        if (us >= MicrosPerDay) // 24:00:00
            return QTime(23, 59, 59, 999);
        return QTime::fromMSecsSinceStartOfDay(int(us / 1000));
    }
    case ByteaOid:
        return QByteArray(p, len);
    default:
        // The text types send their text as it is.
        return fromText(p, len, conv == Conv::Bytea ? Conv::Text : conv);
    }
}

// libpq gives an SQL NULL as an empty value of length 0, which a binary integer column would read
// as 0. Callers must therefore test for null first.
Value cellValue(const PGresult *r, int row, int col, Conv conv)
{
    const char *p = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    // Format 1 is binary. The length is passed along because binary data may contain zero bytes.
    if (PQfformat(r, col) == 1)
        return fromBinary(p, len, PQftype(r, col), conv);
    return fromText(p, len, conv);
}

} // namespace pgtypes
