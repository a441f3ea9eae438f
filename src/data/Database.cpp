/*
 * Runs SQL on a PostgreSQL connection through libpq, opening the connection on first use and
 * turning server errors into exceptions. A statement first has its parameter types settled by
 * paramOids, is encoded, then goes out either in one blocking call or, under a wait hook,
 * asynchronously with the hook asked while the answer is pending. execRows takes the asynchronous
 * path in both cases and collects rows one by one. While an answer is awaited m_busy makes exec
 * and execRows refuse a new statement, because the hook may run code that calls back in. The hook,
 * the row counter, the slow threshold and the alias registry are shared by the whole process; the
 * inferred types belong to one connection.
 */
#include "Database.h"

#include "PgTypes.h"
#include "Query.h"
#include "ResultRows.h"
#include "SqlLog.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <exception>
#include <poll.h>

namespace {
Database::WaitHook &waitHook()
{
    static Database::WaitHook hook;
    return hook;
}

// Rows gathered so far by the running execRows, and 0 again once it ends or throws.
int s_rowsRead = 0;
// In milliseconds: 0 logs each statement that does not throw, a negative value turns the slow log
// off.
int s_slowStatementMs = 500;
Q_LOGGING_CATEGORY(lcSql, "maintenance.sql")

// The statement being run on this thread, timed, for the log: slow ones and every
// server error are logged by their program tag and first word, never by their text
// (a filter may carry the user's words) nor their parameter values.
class StatementScope {
public:
    // Scopes nest: exec may run a SAVEPOINT through itself while settling types, so the enclosing
    // scope is remembered and put back at the end.
    explicit StatementScope(const QString &sql) : m_sql(sql), m_outer(s_current), m_exceptions(std::uncaught_exceptions())
    {
        s_current = this;
        m_clock.start();
    }
    // More uncaught exceptions than at construction means this statement is failing; it is then
    // not reported as slow on top of its error.
    ~StatementScope()
    {
        s_current = m_outer;
        const qint64 ms = m_clock.elapsed();
        if (std::uncaught_exceptions() == m_exceptions && s_slowStatementMs >= 0 && ms >= s_slowStatementMs)
            qCInfo(lcSql).noquote() << "slow statement" << label() << ms << "ms";
    }
    // Finds the statement through s_current, so the error paths need not be handed its SQL.
    // Outside a scope nothing is logged.
    static void serverError(const QString &sqlState)
    {
        if (s_current)
            qCWarning(lcSql).noquote() << "server error" << (sqlState.isEmpty() ? QStringLiteral("-") : sqlState)
                                       << s_current->label() << s_current->m_clock.elapsed() << "ms";
    }

private:
    QString label() const
    {
        static const QRegularExpression tag(QStringLiteral("/\\*\\s*PRG#\\s*(\\d+)\\s*\\*/"));
        static const QRegularExpression word(QStringLiteral("^\\s*([A-Za-z]+)"));
        const auto t = tag.match(m_sql);
        return word.match(m_sql).captured(1).toUpper() + QStringLiteral(" PRG# ") +
               (t.hasMatch() ? t.captured(1) : QStringLiteral("-"));
    }
    // A reference, not a copy: the caller's string must outlive the scope.
    const QString &m_sql;
    StatementScope *m_outer;
    int m_exceptions;
    QElapsedTimer m_clock;
    static thread_local StatementScope *s_current;
};
thread_local StatementScope *StatementScope::s_current = nullptr;

// In order of construction, which byAlias relies on. Being local to the function, the list exists
// before its first use even from another static object.
QList<Database *> &registry()
{
    static QList<Database *> list;
    return list;
}

QString field(const PGresult *r, int code)
{
    const char *v = PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

constexpr Oid TextOid = 25;

const QString lostMessage = QStringLiteral(
    "A conexão com o banco de dados foi perdida durante a operação. Entre no sistema novamente e confira "
    "se o que foi feito está gravado.");

// Parameter arrays for libpq; keeps the encoded texts alive.
struct Encoded {
    // Owns the bytes that values points into, so an Encoded must live until libpq has taken the
    // parameters.
    QVector<QByteArray> texts;
    QVector<const char *> values;
    QVector<int> lengths, formats;
    QVector<Oid> oids;

    // Byte arrays go in binary format under the blob type, whatever the explicit list says.
    // Everything else goes as text with its explicit OID, or 0 to let the server infer the type.
    Encoded(const QVector<Value> &params, const QVector<Oid> &explicitOids)
    {
        const qsizetype n = params.size();
        texts.resize(n);
        values.resize(n);
        lengths.resize(n);
        formats.resize(n);
        oids.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            const Value &v = params[i];
            const bool blob = v.typeId() == QMetaType::QByteArray;
            oids[i] = blob ? pgtypes::oidOf(FieldType::Blob) : (i < explicitOids.size() ? explicitOids[i] : 0);
            formats[i] = blob ? 1 : 0;
            // A null pointer is libpq's SQL NULL. The OID is already set above, so a null still
            // reaches the server with its type.
            if (pgtypes::isNull(v)) {
                values[i] = nullptr;
                lengths[i] = 0;
                continue;
            }
            texts[i] = pgtypes::toText(v);
            values[i] = texts[i].constData();
            lengths[i] = int(texts[i].size());
        }
    }
};
}

// Only registers the alias; the connection waits for open() or the first handle().
Database::Database(const QString &aliasName, QObject *parent)
    : QObject(parent), m_alias(aliasName)
{
    setObjectName(aliasName);
    registry().append(this);
}

Database::~Database()
{
    registry().removeOne(this);
    close();
}

// Searches from the newest, so of two databases with the same alias the later one is found until
// it is destroyed. Returns null when none matches.
Database *Database::byAlias(const QString &aliasName)
{
    const auto &list = registry();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->m_alias.compare(aliasName, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

// Splits at the first '=' only: "SERVER NAME=host=db port=5432" yields "host=db port=5432". The
// value is returned untrimmed, and the first matching line wins.
QString Database::param(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// Borrows a connection: close() and the destructor will forget it without finishing it.
// afterConnect is not run for it.
void Database::attach(PGconn *handle)
{
    close();
    m_conn = handle;
    m_attached = true;
}

// Does nothing to a connection opened here; only a borrowed one is let go.
void Database::detach()
{
    if (m_attached) {
        m_conn = nullptr;
        m_attached = false;
        m_inferred.clear();
    }
}

void Database::open()
{
    if (m_conn)
        return;
    // The server name is a whole libpq connection string; user and password
    // given apart override what it says.
    const QByteArray server = param(QStringLiteral("SERVER NAME")).toUtf8();
    const QByteArray user = param(QStringLiteral("USER NAME")).toUtf8();
    const QByteArray password = param(QStringLiteral("PASSWORD")).toUtf8();
    QVector<const char *> keys{"dbname"}, values{server.constData()};
    if (!user.isEmpty()) {
        keys << "user";
        values << user.constData();
    }
    if (!password.isEmpty()) {
        keys << "password";
        values << password.constData();
    }
    // UTF8 must match the toUtf8 and fromUtf8 conversions used for statements, parameters and
    // messages.
    keys << "client_encoding" << "application_name";
    values << "UTF8" << "maintenance";
    keys << nullptr;
    values << nullptr;
    // The final 1 makes libpq expand the dbname value as a connection string. Later keywords
    // override earlier ones, so user and password have to follow dbname in the arrays.
    PGconn *c = PQconnectdbParams(keys.constData(), values.constData(), 1);
    if (PQstatus(c) != CONNECTION_OK) {
        // The message lives in the connection and must be copied before PQfinish, which is
        // required even after a failed connect.
        const QString message = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        PQfinish(c);
        throw EDatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados."), message, QStringLiteral("08001"));
    }
    // Set before the callback, whose statements on this object would otherwise find no connection
    // and call open() again.
    m_conn = c;
    m_attached = false;
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            // A session whose setup failed is dropped, so the next use connects and sets up afresh
            // instead of working half configured.
            close();
            throw;
        }
    }
}

void Database::close()
{
    if (!m_conn)
        return;
    if (!m_attached)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_attached = false;
    // Types were inferred against this session's schema and settings; another connection may
    // resolve them differently.
    m_inferred.clear();
}

PGconn *Database::handle()
{
    if (!m_conn)
        open();
    return m_conn;
}

// Nesting is refused here because the server answers a second BEGIN with a mere warning, and the
// inner COMMIT would then end the outer work.
void Database::startTransaction()
{
    if (inTransaction())
        throw Exception(QStringLiteral("Já existe uma transação em andamento no banco de dados '%1'.").arg(m_alias));
    exec(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    if (m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        // COMMIT of a failed transaction silently rolls back; say so instead.
        exec(QStringLiteral("ROLLBACK"));
        throw EDatabaseError(QStringLiteral("A transação foi desfeita por um erro anterior; nada foi gravado."),
                             {}, QStringLiteral("25P02"));
    }
    exec(QStringLiteral("COMMIT"));
}

// On an idle connection this is a quiet no-op, so a caller may still call it after commit() has
// rolled back and thrown.
void Database::rollback()
{
    if (m_conn && PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return;
    exec(QStringLiteral("ROLLBACK"));
}

// A failed transaction counts as open, since it still needs its ROLLBACK. A lost connection
// reports an unknown status and gives false.
bool Database::inTransaction() const
{
    if (!m_conn)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// Always throws. A dead connection gives the user's message with state 08006; otherwise libpq's
// own text is used, or `what` when there is none.
void Database::throwConnectionError(const QString &what) const
{
    const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    StatementScope::serverError(PQstatus(m_conn) == CONNECTION_BAD ? QStringLiteral("08006") : QString());
    if (PQstatus(m_conn) == CONNECTION_BAD)
        throw EDatabaseError(lostMessage, message.simplified(), QStringLiteral("08006"));
    throw EDatabaseError(message.isEmpty() ? what : message);
}

// On an error it frees the result before throwing, so callers must not hold it in a ResultPtr at
// that point. On success the result stays theirs.
void Database::checkResult(PGresult *r) const
{
    if (!r)
        throwConnectionError(QStringLiteral("Sem resposta do servidor."));
    switch (PQresultStatus(r)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY:
        return;
    default:
        break;
    }
    QString message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    if (message.isEmpty())
        message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    QString detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    QString state = field(r, PG_DIAG_SQLSTATE);
    PQclear(r);
    if (PQstatus(m_conn) == CONNECTION_BAD) {
        // The session ended (terminated, server restarted, network gone): say so in
        // the user's words; the library's text stays for the technical information.
        detail = message.simplified();
        // A state sent by the server is kept, and 08006 only fills an empty one.
        message = lostMessage;
        if (state.isEmpty())
            state = QStringLiteral("08006");
    }
    StatementScope::serverError(state);
    throw EDatabaseError(message, detail, state);
}

// Gives one OID per parameter, 0 leaving the choice to the server, or an empty list when no value
// has a type worth stating. The statement is prepared untyped first; value types are tried only
// where the server fell back to text, or for the whole list when it could not parse the statement
// at all.
QVector<Oid> Database::paramOids(const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types)
{
    // Only typed values that the server could take as plain text need a look.
    QString signature;
    bool typed = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        // A null keeps the type its parameter declares; a value tells its own.
        FieldType t = i < types.size() ? types[i] : FieldType::Unknown;
        if (t == FieldType::Unknown)
            t = pgtypes::typeOf(params[i]);
        // Blobs count as 0 here because Encoded types them itself; a statement with only blobs and
        // untyped values skips the trial.
        const Oid oid = t == FieldType::Blob ? 0 : pgtypes::oidOf(t);
        typed = typed || oid != 0;
        signature += QString::number(oid) + u',';
    }
    if (!typed)
        return {};
    // OIDs 0 and 1700 give the prefix "0,1700,", so the same SQL with other parameter types gets
    // its own entry.
    const QString key = signature + sql;
    const auto found = m_inferred.constFind(key);
    if (found != m_inferred.cend())
        return *found;

    PGconn *c = handle();
    const QByteArray text = sql.toUtf8();
    // The trailing comma would add an empty last part; skipping it keeps one entry per parameter.
    const QStringList oids = signature.split(u',', Qt::SkipEmptyParts);
    const int n = int(params.size());
    QVector<Oid> zeros(n, 0), typedOids(n, 0);
    for (int i = 0; i < n; ++i) {
        if (params[i].typeId() == QMetaType::QByteArray && !pgtypes::isNull(params[i]))
            zeros[i] = pgtypes::oidOf(FieldType::Blob);
        typedOids[i] = oids[i].toUInt() ? oids[i].toUInt() : zeros[i];
    }
    // A failed trial must not spoil the caller's transaction.
    const bool inTx = inTransaction();
    // This nested exec has no parameters, so its own paramOids returns at once and the recursion
    // ends there.
    if (inTx)
        exec(QStringLiteral("SAVEPOINT maint_param_types"));
    // Long work can be waiting here already (on a lock, say): the trial is watched too.
    auto prepare = [&](const QVector<Oid> &types) {
        PGresult *r = !waitHook() ? PQprepare(c, "", text.constData(), n, types.constData())
                      : PQsendPrepare(c, "", text.constData(), n, types.constData()) ? awaitResult(c)
                                                                                       : nullptr;
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        // Rolling back to a savepoint keeps it in place, so the second trial can fall back to it
        // as well.
        if (!ok && inTx)
            PQclear(PQexec(c, "ROLLBACK TO SAVEPOINT maint_param_types"));
        return std::pair<ResultPtr, bool>(ResultPtr(r), ok);
    };
    auto finish = [&] {
        if (inTx)
            PQclear(PQexec(c, "RELEASE SAVEPOINT maint_param_types"));
    };

    QVector<Oid> result = zeros;
    auto [first, firstOk] = prepare(zeros);
    if (firstOk) {
        // The server chose text: either the context wants text (`nome = :x`) or
        // it had none (`select :x`). Only the latter accepts the value's type.
        ResultPtr described(!waitHook() ? PQdescribePrepared(c, "")
                            : PQsendDescribePrepared(c, "") ? awaitResult(c)
                                                             : nullptr);
        if (described && PQresultStatus(described.get()) != PGRES_COMMAND_OK)
            described.reset(); // the session ended in between: the statement itself will say so
        QVector<Oid> wanted = zeros;
        bool any = false;
        for (int i = 0; i < n; ++i) {
            // With an integer, `select :x` comes back as text and is retried as integer, which
            // works. `nome = :x` on a text column also comes back as text, but the integer retry
            // is refused and the untyped form stays.
            if (typedOids[i] != zeros[i] && described && PQparamtype(described.get(), i) == TextOid) {
                wanted[i] = typedOids[i];
                any = true;
            }
        }
        // All or nothing: if the server refuses the retyped list, none of its types is used.
        if (any && prepare(wanted).second)
            result = wanted;
    } else if (prepare(typedOids).second) {
        result = typedOids; // no context at all: `:a + :b`
    } else {
        // The savepoint is released before the throw, leaving the caller's transaction as it was.
        finish();
        checkResult(first.release()); // the server's own complaint
    }
    finish();
    // Bounds the cache for programs that build many different texts; the new entry goes in after
    // the clearing and survives it.
    if (m_inferred.size() > 1000)
        m_inferred.clear();
    m_inferred.insert(key, result);
    return result;
}

// Applies to each Database at once. The hook returns true to cancel the running statement; an
// empty hook brings back the blocking calls.
void Database::setWaitHook(WaitHook hook)
{
    waitHook() = std::move(hook);
}

bool Database::hasWaitHook()
{
    return bool(waitHook());
}

void SqlLog::setSlowStatementMs(int ms)
{
    s_slowStatementMs = ms;
}

int SqlLog::slowStatementMs()
{
    return s_slowStatementMs;
}

int Database::rowsRead()
{
    return s_rowsRead;
}

ResultPtr Database::exec(const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types,
                         bool binaryResults)
{
    // The wait hook may run event handlers; none of them may start a statement meanwhile.
    if (m_busy)
        throw Exception(QStringLiteral("O banco de dados '%1' ainda está respondendo a outro comando.").arg(m_alias));
    // Connecting comes before the scope, so its time is not charged to the statement.
    PGconn *c = handle();
    const StatementScope logged(sql);
    const QVector<Oid> oids = paramOids(sql, params, types);
    const Encoded e(params, oids);
    const QByteArray text = sql.toUtf8();
    PGresult *r = waitHook() ? execWatched(c, text, int(params.size()), e.oids.constData(), e.values.constData(),
                                           e.lengths.constData(), e.formats.constData(), binaryResults ? 1 : 0)
                             : PQexecParams(c, text.constData(), int(params.size()), e.oids.constData(),
                                            e.values.constData(), e.lengths.constData(), e.formats.constData(),
                                            binaryResults ? 1 : 0);
    checkResult(r);
    return ResultPtr(r);
}

// Returns without waiting for an answer; the caller must read results until null before the
// connection takes another statement. The encoded parameters may die here because libpq has copied
// them into its own buffer.
void Database::send(PGconn *c, const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types,
                    bool binaryResults)
{
    const QVector<Oid> oids = paramOids(sql, params, types);
    const Encoded e(params, oids);
    const QByteArray text = sql.toUtf8();
    if (!PQsendQueryParams(c, text.constData(), int(params.size()), e.oids.constData(), e.values.constData(),
                           e.lengths.constData(), e.formats.constData(), binaryResults ? 1 : 0))
        throwConnectionError(QStringLiteral("Não foi possível enviar o comando ao servidor."));
}

PGresult *Database::execWatched(PGconn *c, const QByteArray &text, int n, const Oid *oids, const char *const *values,
                                const int *lengths, const int *formats, int resultFormat)
{
    if (!PQsendQueryParams(c, text.constData(), n, oids, values, lengths, formats, resultFormat))
        throwConnectionError(QStringLiteral("Não foi possível enviar o comando ao servidor."));
    return awaitResult(c);
}

// Returns once PQgetResult can answer without blocking. With a hook the wait is cut into 50 ms
// slices so it is asked even while the server is silent; without one, poll waits for as long as it
// takes.
void Database::awaitInput(PGconn *c, bool &cancelled)
{
    // Input is read only when what libpq holds is not enough: every read moves the bytes
    // still unparsed to the front of its buffer.
    while (PQisBusy(c)) {
        pollfd p{PQsocket(c), POLLIN, 0};
        ::poll(&p, 1, waitHook() ? 50 : -1);
        askHook(c, cancelled);
        // Harmless after a mere timeout: with nothing to read it succeeds and the loop waits
        // again.
        if (!PQconsumeInput(c))
            throwConnectionError(QStringLiteral("A conexão com o servidor foi perdida."));
    }
}

// Sends at most one cancel per statement, since `cancelled` also stops further questions. The
// request travels on its own connection, and the caller keeps reading until the statement really
// ends.
void Database::askHook(PGconn *c, bool &cancelled)
{
    if (cancelled || !waitHook() || !waitHook()())
        return;
    // The server answers the cancel request with an error for the statement.
    cancelled = true;
    if (PGcancel *k = PQgetCancel(c)) {
        char erro[256];
        PQcancel(k, erro, int(sizeof erro));
        PQfreeCancel(k);
    }
}

namespace {

// Also when the answer came before the cancel arrived: the user asked to stop, and
// whoever started the work undoes what it wrote.
bool endsCancelled(bool cancelled, const PGresult *r)
{
    const bool failed = r && PQresultStatus(r) == PGRES_FATAL_ERROR;
    // 57014 is the server's state for a cancelled query. After a cancel, success or 57014 counts
    // as cancelled, while another error such as 23505 gives false and is reported as itself.
    return cancelled && (!failed || QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) == "57014");
}

} // namespace

// Expects a request already sent. The result belongs to the caller and is null when the server
// gave none.
PGresult *Database::awaitResult(PGconn *c)
{
    m_busy = true;
    bool cancelled = false;
    try {
        awaitInput(c, cancelled);
    } catch (...) {
        m_busy = false;
        throw;
    }
    m_busy = false;
    // One statement gives one result; read to the end so the connection is free again.
    PGresult *r = nullptr;
    while (PGresult *next = PQgetResult(c)) {
        if (r)
            PQclear(next);
        else
            r = next;
    }
    // Checked after the loop has drained the connection, so it can take the ROLLBACK that usually
    // follows.
    if (endsCancelled(cancelled, r)) {
        PQclear(r);
        throw Cancelled();
    }
    return r;
}

ResultRows Database::execRows(const QString &sql, const QVector<Value> &params, const QVector<FieldType> &types,
                              bool binaryResults)
{
    if (m_busy)
        throw Exception(QStringLiteral("O banco de dados '%1' ainda está respondendo a outro comando.").arg(m_alias));
    PGconn *c = handle();
    const StatementScope logged(sql);
    send(c, sql, params, types, binaryResults);
    // Must come right after the send and before the first PQgetResult, or libpq gathers the whole
    // answer in memory first.
    PQsetSingleRowMode(c);
    ResultRows rows;
    ResultPtr failure; // the first result that is not a row, kept until the statement ends
    bool cancelled = false;
    s_rowsRead = 0;
    m_busy = true;
    try {
        for (;;) {
            // Rows may keep arriving without a pause: the hook is asked now and then too.
            s_rowsRead = rows.rowCount();
            // True at 1023, 2047, 3071 rows and so on, once in 1024. awaitInput alone asks the
            // hook only when it has to wait.
            if ((s_rowsRead & 1023) == 1023)
                askHook(c, cancelled);
            awaitInput(c, cancelled);
            PGresult *r = PQgetResult(c);
            if (!r)
                break;
            // In this mode each row is a result of its own, and a successful query ends with an
            // empty PGRES_TUPLES_OK.
            if (PQresultStatus(r) == PGRES_SINGLE_TUPLE && !failure) {
                if (!rows.columns())
                    rows.setColumns(r);
                rows.append(r);
                PQclear(r);
            } else if (PQresultStatus(r) == PGRES_TUPLES_OK && !failure) {
                if (!rows.columns())
                    rows.setColumns(r); // no rows: the columns come with the end
                PQclear(r);
            } else if (!failure) {
                // The loop goes on after a failure, because the connection is free only once
                // PQgetResult returns null.
                failure.reset(r);
            } else {
                PQclear(r);
            }
        }
    } catch (...) {
        // Left set, the flag would make this database refuse all later statements.
        m_busy = false;
        s_rowsRead = 0;
        throw;
    }
    m_busy = false;
    s_rowsRead = 0;
    // Comes before the failure check so that a cancelled query surfaces as Cancelled and not as a
    // server error. Rows already read are dropped.
    if (endsCancelled(cancelled, failure.get()))
        throw Cancelled();
    if (failure) {
        checkResult(failure.release()); // throws for an error; a command's end is not rows
        return ResultRows();
    }
    return rows;
}

// Commands without a row count give an empty string, which converts to 0.
int Database::rowsAffected(const PGresult *r)
{
    return QByteArray(PQcmdTuples(const_cast<PGresult *>(r))).toInt();
}

void Database::registerDataSet(Query *q)
{
    if (!m_dataSets.contains(q))
        m_dataSets.append(q);
}

void Database::unregisterDataSet(Query *q)
{
    m_dataSets.removeOne(q);
}

void Database::closeDataSets()
{
    // Works on a copy, so the loop stays valid even if closing a query changes the list.
    const QList<Query *> open = m_dataSets;
    for (Query *q : open)
        q->close();
}
