#pragma once
#include <QObject>
#include <QStringList>

// Insert, modify and delete statements of a cached-updates query. `:FIELD` is the
// row's new value, `:OLD_FIELD` the value as read.
class UpdateSQL : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QStringList insertSql, modifySql, deleteSql;

    // Optional check that the stored row is still the one that was read before a
    // modify or delete: the table and its key fields. When set, the row is locked
    // and compared column by column with the values read; a difference or a missing
    // row throws ERecordChanged and nothing is written.
    void setConflictCheck(const QString &table, const QStringList &keyFields)
    {
        m_table = table;
        m_keys = keyFields;
    }
    const QString &conflictTable() const { return m_table; }
    const QStringList &conflictKeys() const { return m_keys; }

private:
    QString m_table;
    QStringList m_keys;
};
