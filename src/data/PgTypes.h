#pragma once
#include "Param.h"
#include "Value.h"

#include <libpq-fe.h>

// Conversions between PostgreSQL's text format and Value.
namespace pgtypes {

enum class Conv : quint8 { Text, Int, NumericInt, Double, Bool, Date, DateTime, DateTimeTz, Time, Bytea };

struct ColumnType {
    FieldType type;
    Conv conv;
    int size;
};

// Field type of a result column from its type OID and modifier; numeric with
// scale 0 is an integer.
ColumnType columnType(Oid oid, int typmod);

// A value in text format (NUL-terminated, as PQgetvalue gives it).
Value fromText(const char *text, int length, Conv conv);

// A value in the server's binary format for a column of type `oid`.
Value fromBinary(const char *data, int length, Oid oid, Conv conv);
// Whether fromBinary reads columns of this type.
bool binaryReadable(Oid oid);

// The cell of a result in whichever format the result came (not null-checked).
Value cellValue(const PGresult *r, int row, int col, Conv conv);

// Parameter text sent to the server; a QByteArray goes as raw bytes (binary bytea).
QByteArray toText(const Value &v);

// Type a value stands for when its parameter does not say.
FieldType typeOf(const Value &v);

// Explicit parameter type OID for a field type; 0 lets the server infer it.
Oid oidOf(FieldType t);

inline bool isNull(const Value &v) { return !v.isValid() || v.isNull(); }

// Order of two values of one column: nulls first, then by type.
int compare(const Value &a, const Value &b);
bool equal(const Value &a, const Value &b);

} // namespace pgtypes
