/*
 * Checks the connection layer under the queries: finding a Database by its alias, borrowing a
 * connection or opening one, transactions, error reporting and the statement log. A query finds
 * its Database by alias when it needs it, so the tests register one under a name and let queries
 * reach it that way. Several tests use a second, plain connection to see from outside what the
 * server really holds. The log test installs a message handler for the whole process and puts the
 * earlier one back afterwards.
 */
#include "DataFixture.h"
#include "SqlLog.h"

namespace {
class DatabaseTest : public DataFixture {};

TEST_F(DatabaseTest, AliasIsMatchedWithoutRegardToCase)
{
    EXPECT_EQ(Database::byAlias("data_base"), db.get());
    EXPECT_EQ(Database::byAlias("DATA_BASE"), db.get());
    // The direct lookup answers an unknown alias with a null pointer, while a query asking for its
    // database raises an error, as checked below.
    EXPECT_EQ(Database::byAlias("outro"), nullptr);
    Query q; // "Data_Base" unless told otherwise
    EXPECT_EQ(q.database(), db.get());
    q.setDatabaseName("Outro");
    EXPECT_THROW(q.database(), Exception);
}

TEST_F(DatabaseTest, AttachedConnectionIsNeverClosed)
{
    // Opened by the test itself, which therefore also has to finish it.
    PGconn *host = TestDatabase::instance().connect();
    {
        Database borrowed(QStringLiteral("Host"));
        borrowed.attach(host);
        EXPECT_TRUE(borrowed.attached());
        Query q;
        q.setDatabaseName("host");
        q.setSqlText("select 1");
        q.open();
        borrowed.close();
        EXPECT_FALSE(borrowed.connected());
        // Attached again after close, so that the destructor is tested as well: neither way of
        // letting go may end the session.
        borrowed.attach(host);
    } // destroyed while attached
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    // PQstatus only reports what the client believes; running a statement proves that the session
    // is still alive on the server.
    PGresult *r = PQexec(host, "select 41 + 1");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "42");
    PQclear(r);
    PQfinish(host);
}

TEST_F(DatabaseTest, OwnConnectionRunsAfterConnect)
{
    Database own(QStringLiteral("Proprio"));
    // SERVER NAME carries a whole libpq connection string here, and the lookup below shows that
    // parameter names ignore case.
    own.setParams({"SERVER NAME=" + TestDatabase::instance().conninfo(), "USER NAME=postgres", "PASSWORD=segredo"});
    EXPECT_EQ(own.param("user name"), "postgres");
    int calls = 0;
    own.afterConnect = [&calls](Database &d) {
        ++calls;
        // The last argument false makes the setting last for the session and not just the
        // transaction, so the query that triggered the connection can read it.
        d.exec("select set_config('maint.empresa', '7', false)");
    };
    Query q;
    q.setDatabaseName("PROPRIO");
    q.setSqlText("select current_setting('maint.empresa') as empresa");
    q.open(); // connects on demand
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(own.attached());
    EXPECT_EQ(q["empresa"].asString(), "7");
    own.close();
    EXPECT_FALSE(own.connected());
}

TEST_F(DatabaseTest, FailedConnectionSaysWhyWithoutThePassword)
{
    Database own(QStringLiteral("Errado"));
    // The name of a database that does not exist is added, so the server refuses the connection
    // and its reply contains a name to look for.
    own.setParams({"SERVER NAME=" + TestDatabase::instance().conninfo() + " dbname=nao_existe",
                   "USER NAME=postgres", "PASSWORD=segredo123"});
    // Stays false: the hook may run only on a connection that was really made.
    bool ran = false;
    own.afterConnect = [&ran](Database &) { ran = true; };
    try {
        own.open();
        FAIL() << "connected";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.detail().contains("nao_existe")) << e.detail().toStdString();
        EXPECT_FALSE(e.message().contains("segredo123"));
        EXPECT_FALSE(e.detail().contains("segredo123"));
    }
    EXPECT_FALSE(ran);
    EXPECT_FALSE(own.connected());
}

TEST_F(DatabaseTest, ServerErrorsCarryMessageDetailAndState)
{
    run("create table t_err (id int primary key)");
    run("insert into t_err values (1)");
    struct Case {
        const char *sql;
        const char *state;
        const char *message;
        const char *detail;
    };
    // Message and detail are compared as separate parts, with an empty detail where the server
    // gives none. The last case shows that a call sends its text as a prepared statement, so two
    // commands in one string are refused.
    const Case cases[] = {
        {"select 1/0", "22012", "division by zero", ""},
        {"insert into t_err values (1)", "23505", "duplicate key value violates unique constraint \"t_err_pkey\"",
         "Key (id)=(1) already exists."},
        {"selec 1", "42601", "syntax error at or near \"selec\"", ""},
        {"select 1; select 2", "42601", "cannot insert multiple commands into a prepared statement", ""},
    };
    for (const Case &c : cases) {
        try {
            run(c.sql);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.sql;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.sqlState(), c.state) << c.sql;
            EXPECT_EQ(e.message(), c.message) << c.sql;
            EXPECT_EQ(e.detail(), c.detail) << c.sql;
        }
    }
    Query q;
    q.setSqlText("select * from nao_existe");
    EXPECT_THROW(q.open(), EDatabaseError);
    EXPECT_FALSE(q.active());
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack)
{
    run("create table t_tx (id int primary key)");
    EXPECT_FALSE(db->inTransaction());
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    // A refused second start must not disturb the transaction already open: the insert below still
    // belongs to it and is undone by the rollback.
    EXPECT_THROW(db->startTransaction(), Exception);
    run("insert into t_tx values (1)");
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(scalar("select count(*) from t_tx").toLongLong(), 0);

    db->startTransaction();
    run("insert into t_tx values (2)");
    db->commit();
    EXPECT_EQ(scalar("select count(*) from t_tx").toLongLong(), 1);

    // A commit after a failed statement must not look like success.
    db->startTransaction();
    run("insert into t_tx values (3)");
    EXPECT_THROW(run("insert into t_tx values (2)"), EDatabaseError);
    // After a failed statement PostgreSQL answers COMMIT by rolling back and reports no error, so
    // the layer has to notice this and raise one itself. Row 3 is lost, and only row 2 is counted
    // below.
    EXPECT_THROW(db->commit(), EDatabaseError);
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(scalar("select count(*) from t_tx").toLongLong(), 1);
}

TEST_F(DatabaseTest, ALostSessionSaysSoInTheUsersWordsAndWritesNothing)
{
    run("create table t_perdida (id int primary key)");
    // Asked for while the session is still alive, so that the other connection knows which process
    // to end.
    const QString pid = scalar("select pg_backend_pid()").toString();
    db->startTransaction();
    run("insert into t_perdida values (1)");
    // Another connection ends this session in the middle of its transaction.
    PGconn *outra = TestDatabase::instance().connect();
    EXPECT_EQ(valorSql(outra, QStringLiteral("select pg_terminate_backend(%1)").arg(pid)), QStringLiteral("t"));
    const QString perdida = QStringLiteral("A conexão com o banco de dados foi perdida durante a operação. "
                                           "Entre no sistema novamente e confira se o que foi feito está gravado.");
    // The first statement discovers the loss, and the second one runs when it is already known;
    // the user must read the same words both times.
    for (const char *sql : {"insert into t_perdida values (2)", "select 1"}) {
        try {
            run(sql);
            ADD_FAILURE() << sql;
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), perdida) << sql;
            EXPECT_FALSE(e.detail().isEmpty()) << sql; // the library's own words, for the technical information
            EXPECT_FALSE(e.sqlState().isEmpty()) << sql;
        }
    }
    // Nobody called commit or rollback, yet the transaction must count as over once its session is
    // gone.
    EXPECT_FALSE(db->inTransaction());
    // Read through the surviving connection: the server undid the insert when the session ended.
    EXPECT_EQ(valorSql(outra, QStringLiteral("select count(*) from t_perdida")), QStringLiteral("0"));
    PQfinish(outra);
}

TEST_F(DatabaseTest, CloseDataSetsClosesTheQueriesOfTheConnection)
{
    Query a, b;
    a.setSqlText("select 1");
    b.setSqlText("select 2");
    a.open();
    b.open();
    // Closes both queries without destroying them; a is opened again right after.
    db->closeDataSets();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    a.open();
    { Query c; c.setSqlText("select 3"); c.open(); } // a destroyed query leaves the list
    db->closeDataSets();
    EXPECT_FALSE(a.active());
}

// What the "maintenance.sql" category received while it lives.
class LogDeSql {
public:
    // Qt takes a plain function as its handler, which cannot capture this object, so the handler
    // reaches it through a static pointer. Only one instance may live at a time. The pointer is
    // set before the handler is installed, because a message may arrive at once.
    LogDeSql()
    {
        atual = this;
        anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (ctx.category && QByteArray(ctx.category) == "maintenance.sql")
                atual->linhas << msg;
        });
    }
    ~LogDeSql()
    {
        // The old handler goes back first; clearing the pointer before that could let a message
        // reach a null object.
        qInstallMessageHandler(anterior);
        atual = nullptr;
    }
    QStringList linhas;

private:
    static inline LogDeSql *atual = nullptr;
    QtMessageHandler anterior;
};

// Slow statements and every server error are logged with their program tag and time;
// fast ones are not, and neither the statement's values nor its text ever are.
TEST_F(DatabaseTest, SlowStatementsAndServerErrorsAreLoggedWithTheirTagAndTime)
{
    // The limit is shared by the whole process, so it is remembered here and set back at the end.
    const int antes = SqlLog::slowStatementMs();
    Query q;
    // Sleeps 50 ms, which is over the limit of 20 and far below 60000. The value is passed as a
    // parameter so that the test can look for it in the log.
    q.setSqlText("select /*PRG# 1707*/ pg_sleep(0.05), cast(:segredo as text) as s");
    q.paramByName("segredo").setValue(QStringLiteral("VALOR-SECRETO"));
    Query erro;
    erro.setSqlText("select /*PRG# 4242*/ cast(:numero as integer) from vexor.dual_nao_existe");
    erro.paramByName("numero").setValue(QStringLiteral("OUTRO-SEGREDO"));
    // The failing statement is expected in the log under each limit, however fast it was, while a
    // limit of -1 turns off the slow lines.
    struct Caso {
        int limiteMs;
        QStringList esperado; // the start of each line, in order
    } casos[] = {
        {20, {"slow statement SELECT PRG# 1707 ", "server error 42P01 SELECT PRG# 4242 "}},
        {60000, {"server error 42P01 SELECT PRG# 4242 "}},
        {-1, {"server error 42P01 SELECT PRG# 4242 "}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.limiteMs);
        SqlLog::setSlowStatementMs(c.limiteMs);
        // Made anew for each case, so its lines begin empty, and destroyed before the next one
        // installs its handler.
        LogDeSql log;
        q.open();
        q.close();
        EXPECT_THROW(erro.open(), EDatabaseError);
        ASSERT_EQ(log.linhas.size(), c.esperado.size()) << log.linhas.join('\n').toStdString();
        for (qsizetype i = 0; i < log.linhas.size(); ++i) {
            const QString &l = log.linhas[i];
            EXPECT_TRUE(l.startsWith(c.esperado[i])) << l.toStdString();
            EXPECT_TRUE(l.endsWith(" ms")) << l.toStdString();
            EXPECT_FALSE(l.contains("SEGREDO") || l.contains("pg_sleep") || l.contains("dual_nao_existe"))
                << l.toStdString();
        }
    }
    // The slow one's time is what it took.
    SqlLog::setSlowStatementMs(0);
    LogDeSql log;
    q.open();
    // With a limit of 0 even fast statements qualify, so the line wanted is picked by its tag.
    const QStringList dele = log.linhas.filter("PRG# 1707");
    ASSERT_EQ(dele.size(), 1) << log.linhas.join('\n').toStdString();
    // The line ends in a number and "ms", so the second word from the end is the time; a sleep of
    // 50 ms cannot take less than 50.
    EXPECT_GE(dele[0].section(' ', -2, -2).toInt(), 50) << dele[0].toStdString();
    SqlLog::setSlowStatementMs(antes);
}
}
