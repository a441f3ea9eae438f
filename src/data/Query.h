#pragma once
#include "Database.h"
#include "Field.h"
#include "Param.h"
#include "ResultRows.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class UpdateSQL;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };

// A statement and, once open, its rows. SQL is held as lines so markers such as
// "/* Clausula WHERE */" can be found and replaced. Parameters are `:name` outside
// literals, comments and `::` casts. Rows are kept compactly (the server's result
// plus the rows changed since), never as one heap object per cell.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr, const QString &name = {});
    ~Query() override;

    // Connection alias, "Data_Base" by default.
    void setDatabaseName(const QString &alias);
    QString databaseName() const { return m_alias; }
    Database *database() const; // throws Exception when the alias is unknown

    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text) { setSql(text.split('\n')); }
    QString sqlText() const { return m_sql.join('\n'); }
    void clearSql() { setSql({}); }
    void addSql(const QString &line) { m_sql.append(line); parseParams(); }

    Params &params() { return m_params; }
    Param &paramByName(const QString &name) { return m_params.byName(name); }
    void prepare() {}
    // Rows in the server's binary form: a bytea column comes as its bytes (half the
    // traffic and memory of hex text, no decoding). Every column must be of a type
    // the data layer reads in binary (numbers, texts, dates and times, bool, bytea).
    void setBinaryResults(bool on) { m_binaryResults = on; }
    bool binaryResults() const { return m_binaryResults; }

    // Statements that carry text a user typed into them (a filter criterion) bear this
    // mark. Whatever runs such a statement (the filter, a title click, a refresh, another
    // query given the same text) runs it through the guard installed with
    // setUserTextGuard (read-only under a time limit); while none is installed it is refused.
    static const QString UserTextMark;
    using UserTextGuard = std::function<void(Database &db, const std::function<void()> &run)>;
    static void setUserTextGuard(UserTextGuard guard);
    bool carriesUserText() const;

    void open();   // runs the statement, goes to the first row
    // Runs the statement with the current parameters and gives its rows without opening
    // (a window can read the new rows before it lets go of the ones it shows).
    ResultPtr execute();
    // The same, the rows read as they arrive into compact storage (for many rows).
    ResultRows readRows();
    // Opens with rows that execute() or readRows() read for this same statement and parameters.
    void open(ResultPtr rows);
    void open(ResultRows rows);
    void close();
    void refresh(); // reopens and returns to the same row number when possible
    void execSql(); // a statement without rows
    int rowsAffected() const { return m_rowsAffected; }
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    // Navigation. recNo is 1-based; 0 when empty.
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const;
    void setRecNo(int recNo);
    int currentRow() const { return m_row; } // 0-based, -1 when empty
    void setCurrentRow(int row);
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    // fields separated by ';'. Moves to the first match and returns true; else stays.
    bool locate(const QString &fields, const QVariantList &values, int options = 0);

    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields[i]; }
    const Field &field(int i) const { return *m_fields[i]; }
    Field *findField(const QString &name) const; // without regard to case
    Field &fieldByName(const QString &name) const; // throws Exception "Campo X não encontrado"
    Field &operator[](const QString &name) const { return fieldByName(name); }

    // Direct cell access for grids: O(1), no navigation.
    Value cell(int row, int column) const;
    bool cellIsNull(int row, int column) const;

    // Editing.
    void append();
    void insert();
    void edit();
    void post();   // runs beforePost (which may throw to refuse), keeps the change in the cache
    void cancel();
    void remove(); // delete the current row
    // Reorders the rows locally (grid title click without a new query).
    void sortBy(int column, bool ascending);

    // Cached updates: with an update object, posted changes wait in a cache.
    void setUpdateObject(UpdateSQL *u) { m_update = u; }
    // With an update object posted rows wait in the cache; without one, edits stay in memory only.
    UpdateSQL *updateObject() const { return m_update; }
    bool updatesPending() const;
    void applyUpdates();  // runs the statements row by row; a modify or delete touching no row throws
    void commitUpdates(); // forgets the applied changes: old values := new values
    void cancelUpdates(); // restores the rows as read

    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    using Event = std::function<void(Query &)>;
    Event beforeOpen, afterOpen, beforeClose, afterClose, beforeScroll, afterScroll, beforeInsert, afterInsert,
        beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete,
        onNewRecord;

signals:
    void layoutChanged();           // opened, closed, reordered: everything changed
    void currentChanged(int row);   // the current row moved
    void rowChanged(int row);       // values of one row changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged(DataSetState state);
    void fieldChanged(Field *field); // a value was written into the current row

private:
    friend class Field;
    struct Store;
    void parseParams();
    Value currentValue(int column) const;
    Value currentOldValue(int column) const;
    void writeCurrent(int column, const Value &v);
    void scrolled();
    void checkActive() const;
    void checkBrowse(); // a pending edit is posted (or cancelled when untouched) before moving
    void beginInsert(bool atEnd);
    void buildFields();
    void toBrowse();
    void clearModified();
    ResultPtr runStatement();
    void runGuarded(const std::function<void()> &run);
    bool notifying() const { return m_disabled == 0; }

    QString m_alias = QStringLiteral("Data_Base");
    QStringList m_sql;
    Params m_params;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::unique_ptr<Store> m_store;
    UpdateSQL *m_update = nullptr;
    DataSetState m_state = DataSetState::Inactive;
    int m_row = -1;
    bool m_eof = true, m_bof = true;
    int m_rowsAffected = 0;
    int m_disabled = 0;
    bool m_binaryResults = false;
};
