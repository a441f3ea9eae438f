#pragma once
#include "Value.h"

#include <QList>
#include <QString>

enum class FieldType { Unknown, String, Memo, Integer, Float, Date, DateTime, Time, Boolean, Blob };

// A statement parameter `:name`. Values are sent as text of unknown type so the
// server infers the type from where the parameter stands (an indexed numeric key
// stays indexed); blobs go as bytea.
class Param {
public:
    Param() = default;
    explicit Param(QString name, FieldType type = FieldType::Unknown) : m_name(std::move(name)), m_type(type) {}

    const QString &name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType t) { m_type = t; }
    const Value &value() const { return m_value; }
    void setValue(const Value &v) { m_value = v; }
    void setAsString(const QString &v) { m_value = v; m_type = FieldType::String; }
    void setAsFloat(double v) { m_value = v; m_type = FieldType::Float; }
    void setAsInteger(qlonglong v) { m_value = v; m_type = FieldType::Integer; }
    void setAsDateTime(const QDateTime &v) { m_value = v; m_type = FieldType::DateTime; }
    void setAsDate(const QDate &v) { m_value = v; m_type = FieldType::Date; }
    void setAsBlob(const QByteArray &v) { m_value = v; m_type = FieldType::Blob; }
    void clear() { m_value = Value(); }
    bool isNull() const { return m_value.isNull() || !m_value.isValid(); }
    QString asString() const { return m_value.toString(); }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    Value m_value;
};

// Parameters of a statement, in order of first occurrence, matched by name
// without regard to case; a name that occurs several times is one parameter.
class Params {
public:
    int count() const { return int(m_items.size()); }
    Param &operator[](int i) { return m_items[i]; }
    const Param &operator[](int i) const { return m_items[i]; }
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    Param &byName(const QString &name); // throws Exception when missing
    Param &add(const QString &name, FieldType type = FieldType::Unknown);
    void clear() { m_items.clear(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QList<Param> m_items;
};
