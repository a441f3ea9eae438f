#pragma once
#include "Param.h"

#include <QString>
#include <functional>

class Query;

// One column of a Query. The field reads and writes the query's current row.
class Field {
public:
    Field(Query *dataSet, int index, QString name, FieldType type, int size);

    Query *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    bool isBlob() const { return m_type == FieldType::Blob || m_type == FieldType::Memo; }
    bool isNumeric() const { return m_type == FieldType::Integer || m_type == FieldType::Float; }

    // Current row's value; setting it needs edit or insert state (else Exception).
    Value value() const;
    void setValue(const Value &v);
    Value oldValue() const; // as read (or as last committed); null for inserted rows
    Value newValue() const { return value(); }
    bool isNull() const;
    void clear() { setValue(Value()); }

    // Text as users write it: decimal comma, dates as dd/MM/yyyy; empty when null.
    QString asString() const;
    double asFloat() const;
    qlonglong asInteger() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    // Converted to the field's type; empty text is null; bad text throws Exception.
    void setAsString(const QString &v);
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qlonglong v) { setValue(v); }
    void setAsDateTime(const QDateTime &v) { setValue(v); }

    // Text for display: onGetText when set, else displayFormat applied, else asString.
    QString displayText() const;
    static QString formatValue(const Value &v, FieldType type, const QString &displayFormat);

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &s) { m_label = s; }
    QString displayFormat;  // e.g. "#,##0.00", "dd/mm/yyyy hh:nn"
    QString editMask;
    int displayWidth = 0;
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    bool modified = false; // set when a value is written in the current edit (used for blobs)

    std::function<QString(const Field &, bool displayText)> onGetText;
    std::function<void(Field &)> onChange;   // after a value was written
    std::function<void(Field &, const Value &)> onValidate; // before; throw to refuse

private:
    friend class Query;
    Query *m_dataSet;
    int m_index;
    QString m_name, m_label;
    FieldType m_type;
    int m_size;
};
