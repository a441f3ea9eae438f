#pragma once

// What the data layer logs of its statements, to the category "maintenance.sql":
// a statement slower than the limit (info) and every server error (warning), each
// with its program tag, first word and time; never its text or parameter values.
namespace SqlLog {
// Milliseconds; default 500; negative: no statement is logged as slow.
void setSlowStatementMs(int ms);
int slowStatementMs();
}
