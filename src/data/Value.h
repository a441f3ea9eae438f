#pragma once
#include <QDateTime>
#include <QVariant>

// A field or parameter value: null, qlonglong, double, QString, QDate, QDateTime,
// QTime, QByteArray or bool.
using Value = QVariant;
