/*
 * Gives one column typed access to the query's current row. No value is kept here: reads and
 * writes go to the Query by column index, so the Query must outlive its fields. The typed readers
 * turn null into 0, false or an invalid date, so only isNull tells a null from a real zero. Text
 * found in the row goes through fieldformat::parse, which throws when it can't read it.
 */
#include "Field.h"
#include "FieldFormat.h"
#include "PgTypes.h"
#include "Query.h"

#include <QDateTime>
#include <cmath>

Field::Field(Query *dataSet, int index, QString name, FieldType type, int size)
    : m_dataSet(dataSet), m_index(index), m_name(std::move(name)), m_type(type), m_size(size)
{
}

Value Field::value() const
{
    return m_dataSet->currentValue(m_index);
}

void Field::setValue(const Value &v)
{
    m_dataSet->writeCurrent(m_index, v);
}

Value Field::oldValue() const
{
    return m_dataSet->currentOldValue(m_index);
}

bool Field::isNull() const
{
    return pgtypes::isNull(value());
}

QString Field::asString() const
{
    return fieldformat::text(value(), m_type);
}

double Field::asFloat() const
{
    const Value v = value();
    if (pgtypes::isNull(v))
        return 0;
    if (v.typeId() == QMetaType::QString) {
        const Value parsed = fieldformat::parse(v.toString(), FieldType::Float, m_name);
        return parsed.toDouble();
    }
    return v.toDouble();
}

qlonglong Field::asInteger() const
{
    const Value v = value();
    if (pgtypes::isNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3. The
        // text "2,5" throws instead, because parse takes only whole numbers for Integer.
        return std::llround(v.toDouble());
    case QMetaType::QString:
        return fieldformat::parse(v.toString(), FieldType::Integer, m_name).toLongLong();
    default:
        return v.toLongLong();
    }
}

QDateTime Field::asDateTime() const
{
    const Value v = value();
    if (pgtypes::isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QString:
        return fieldformat::parse(v.toString(), FieldType::DateTime, m_name).toDateTime();
    default:
        return v.toDateTime();
    }
}

bool Field::asBoolean() const
{
    const Value v = value();
    if (pgtypes::isNull(v))
        return false;
    if (v.typeId() == QMetaType::QString)
        return fieldformat::parse(v.toString(), FieldType::Boolean, m_name).toBool();
    return v.toBool();
}

void Field::setAsString(const QString &v)
{
    // Parsing comes first, so bad text throws before the row is touched.
    setValue(fieldformat::parse(v, m_type, m_name));
}

QString Field::displayText() const
{
    if (onGetText)
        return onGetText(*this, true);
    return formatValue(value(), m_type, displayFormat);
}

// The value's own type, not the declared one, picks the formatter; text and booleans ignore the
// format. Null leaves first, so a pattern's zero section never shows for it.
QString Field::formatValue(const Value &v, FieldType type, const QString &format)
{
    if (pgtypes::isNull(v))
        return {};
    if (!format.isEmpty()) {
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return fieldformat::formatNumber(v.toDouble(), format);
        case QMetaType::QDate:
            return fieldformat::formatDateTime(v.toDate().startOfDay(), format);
        case QMetaType::QDateTime:
            return fieldformat::formatDateTime(v.toDateTime(), format);
        case QMetaType::QTime:
            // formatDateTime needs a full date-time; the filler date shows only if the format has
            // date tokens.
            return fieldformat::formatDateTime(QDateTime(QDate(1899, 12, 30), v.toTime()), format);
        default:
            break;
        }
    }
    return fieldformat::text(v, type);
}
