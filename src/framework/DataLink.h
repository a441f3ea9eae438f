#pragma once
#include "Query.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>


// Binds one control to one field of a query, like a data source with one field:
// it follows the query's current row and state through the query's signals and
// tells its control when to show the value again (dataChanged) and when the row
// may have become editable or read-only (editingChanged).
//
// Auto-edit: a control bound to a query that is browsing may still be typed into
// when the query can be edited (it has an update object); when the control writes
// its value, the link first calls query.edit(), as a data source with AutoEdit
// did. DataLink::setAutoEdit(query, false) turns that off for a query (its
// controls are then read-only unless the query is in edit or insert state).
class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject *parent = nullptr);
    ~DataLink() override;

    void bind(Query *dataSet, const QString &fieldName);
    Query *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_fieldName; }

    // The bound field of the open query; null when unbound, closed or missing.
    Field *field() const;
    // The query is open and has a current row (or is inserting one).
    bool hasRow() const;
    // The query is in edit or insert state.
    bool editing() const;
    // A value may be written: the field is not read-only and the row is being
    // edited or can be put in editing (auto-edit).
    bool canModify() const;
    // Puts a browsing query in edit state (auto-edit); true when the row takes values now.
    bool edit();

    // Write into the field, calling edit() first. A null value clears the field;
    // writeText takes an empty text as null and converts other texts to the
    // field's type (a text the field refuses throws Exception).
    void write(const Value &value);
    void writeText(const QString &text);

    // The value as the control shows it: the field's text for editing (get-text
    // handler with displayText false, else the plain text) or for display.
    QString editText() const;
    QString displayText() const;

    // Set by the control: writes a pending user change into the field (throws
    // when the field refuses it).
    std::function<void()> updateData;

    // Throws Exception (a message for the user) when `value` is a text with a NUL
    // character: the server's texts cannot hold one, and what follows it would be
    // lost without a word. Every typed value of controls and grids passes here.
    static void refuseNul(const Value &value);

    static void setAutoEdit(Query *dataSet, bool on);
    static bool autoEdit(const Query *dataSet);
    // Writes the pending user changes of every control bound to dataSet (call it
    // before posting from code while a control may still hold typed text).
    static void updateRecord(Query *dataSet);

signals:
    void dataChanged();
    void editingChanged();

private:
    void attach();
    // The bound field with its row in editing; throws when it cannot be written.
    Field &fieldForWriting();
    void detach();
    QPointer<Query> m_dataSet;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_fieldWritten = false; // the row signal that follows a field write is not ours
};
