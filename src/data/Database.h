#pragma once
#include "Errors.h"
#include "Param.h"
#include "Value.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>
#include <libpq-fe.h>
#include <memory>

class Query;
class ResultRows;

// Owns a PGresult.
struct ResultDeleter {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// One database connection, registered by alias (matched without regard to case).
// It either attaches a PGconn* it never closes, or opens its own connection from
// its parameter list ("NAME=value" lines) and then runs afterConnect.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(const QString &aliasName, QObject *parent = nullptr);
    ~Database() override;

    static Database *byAlias(const QString &aliasName);

    QString aliasName() const { return m_alias; }

    // Connection parameters as "NAME=value" lines. For an own connection:
    // "SERVER NAME" is a libpq connection string (host=... dbname=...), "USER NAME"
    // and "PASSWORD" the login.
    QStringList params() const { return m_params; }
    void setParams(const QStringList &lines) { m_params = lines; }
    QString param(const QString &name) const; // value of NAME=..., empty when missing

    void attach(PGconn *handle); // not owned; afterConnect does not run
    void detach();               // forgets an attached handle, never closes it
    void open();                 // own connection, then afterConnect
    void close();                // closes an own connection, detaches an attached one
    bool connected() const { return m_conn != nullptr; }
    bool attached() const { return m_attached; }
    PGconn *handle(); // connects on demand (open()) when not connected

    std::function<void(Database &)> afterConnect;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // One statement through the extended protocol. Parameters are $1..$n, sent as
    // text of unknown type (QByteArray as binary bytea) so the statement's context
    // decides their type. `types` says what a value means: where the context leaves
    // a typed parameter as plain text (`select :x`), it is sent with that type.
    // Server errors throw EDatabaseError. With binaryResults the rows come in the
    // server's binary form (bytea as its bytes, not hex text); pgtypes::cellValue
    // reads either form.
    ResultPtr exec(const QString &sql, const QVector<Value> &params = {}, const QVector<FieldType> &types = {},
                   bool binaryResults = false);
    // The same for a statement that answers rows, read as they arrive (single-row mode)
    // into compact storage: the form for lists that may hold many rows.
    ResultRows execRows(const QString &sql, const QVector<Value> &params = {}, const QVector<FieldType> &types = {},
                        bool binaryResults = false);
    // Long work: while a hook is set, exec sends its statement without blocking and
    // calls the hook about every 50 ms until the answer is there. When the hook returns
    // true the statement is cancelled on the server and exec throws Cancelled.
    using WaitHook = std::function<bool()>;
    static void setWaitHook(WaitHook hook);
    static bool hasWaitHook();
    // Rows a streamed statement (execRows) has read so far, for the hook to show.
    static int rowsRead();

    // Rows touched by the statement of a result (PQcmdTuples).
    static int rowsAffected(const PGresult *r);

    // Datasets on this connection (Query registers itself), closed by closeDataSets().
    void registerDataSet(Query *q);
    void unregisterDataSet(Query *q);
    void closeDataSets();

private:
    QVector<Oid> paramOids(const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types);
    void checkResult(PGresult *r) const;
    PGresult *execWatched(PGconn *c, const QByteArray &text, int n, const Oid *oids, const char *const *values,
                          const int *lengths, const int *formats, int resultFormat);
    PGresult *awaitResult(PGconn *c); // after a PQsend*: waits, polling the hook
    // Waits until libpq has a result ready, polling the hook; true once cancelled.
    void awaitInput(PGconn *c, bool &cancelled);
    void askHook(PGconn *c, bool &cancelled); // cancels the statement when the hook says so
    void send(PGconn *c, const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types,
              bool binaryResults);
    [[noreturn]] void throwConnectionError(const QString &what) const;

    QString m_alias;
    QStringList m_params;
    PGconn *m_conn = nullptr;
    bool m_attached = false;
    QList<Query *> m_dataSets;
    QHash<QString, QVector<Oid>> m_inferred; // statement + typed params -> OIDs to send
    bool m_busy = false; // a watched statement is running (the hook may process events)
};

