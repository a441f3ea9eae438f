#pragma once
#include "Param.h"
#include "Value.h"

// Text of field values the way the users write them (dd/MM/yyyy, decimal comma)
// and the display formats of the windows ("#,##0.00", "dd/mm/yyyy hh:nn").
namespace fieldformat {

// Plain text of a value: integers as digits, floats with a decimal comma,
// dates as dd/MM/yyyy (a date-time at midnight shows the date only).
QString text(const Value &v, FieldType type);

// Reads user text as a value of the type; empty text is null. Bad text throws Exception.
Value parse(const QString &text, FieldType type, const QString &fieldName);

// Converts a value written into a field to the field's type.
Value coerce(const Value &v, FieldType type, const QString &fieldName);

// Delphi-style patterns: numbers with 0 # , . and literal text, up to three
// sections (positive;negative;zero); dates with d m y h n s z tokens.
QString formatNumber(double v, const QString &pattern);
QString formatDateTime(const QDateTime &v, const QString &pattern);

} // namespace fieldformat
