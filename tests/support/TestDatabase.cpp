/*
 * Gives each test process a PostgreSQL database of its own, copied from maint_template when
 * instance() is first called and dropped when the static object is destroyed at exit. Both steps
 * go through the postgres database, since a database cannot be dropped from a connection to
 * itself. exec() and valor() open and close a connection for each call, so they see only committed
 * data and no session setting carries over. Failed connections and exec() statements throw, while
 * a failed query in valorSql() is recorded as a test failure.
 */
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <stdexcept>
#include <unistd.h>

namespace {
QString quoted(const QString &v)
{
    QString s = v;
    // Backslashes are doubled first; the other way round, the one put before a quote would be
    // doubled too. For libpq a'b becomes 'a\'b'.
    s.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + s + '\'';
}

void run(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    // Copied before PQclear(), which frees the message with the result.
    const QString err = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(("test database: " + err).toStdString());
}
}

TestDatabase &TestDatabase::instance()
{
    static TestDatabase db;
    return db;
}

TestDatabase::TestDatabase()
{
    m_host = qEnvironmentVariable("MAINT_PGSOCK");
    m_port = qEnvironmentVariable("MAINT_PGPORT", "5432");
    if (m_host.isEmpty())
        throw std::runtime_error("MAINT_PGSOCK is not set: run the tests through ctest");
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    // Program name and process id keep suites that run at once apart. A database left by an
    // earlier process with the same id is dropped below.
    m_name = QStringLiteral("t_%1_%2").arg(exe.toLower()).arg(getpid());
    PGconn *c = PQconnectdb(adminConninfo("postgres").toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string e = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test cluster unreachable: " + e);
    }
    run(c, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(m_name));
    run(c, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE maint_template").arg(m_name));
    PQfinish(c);
}

TestDatabase::~TestDatabase()
{
    PGconn *c = PQconnectdb(adminConninfo("postgres").toUtf8().constData());
    if (PQstatus(c) == CONNECTION_OK) {
        try {
            // FORCE ends sessions still connected, which would otherwise block the drop.
            run(c, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
        } catch (...) {
            // Left for the fixture's cleanup, which removes the whole cluster.
        }
    }
    PQfinish(c);
}

QString TestDatabase::adminConninfo(const QString &db) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=postgres").arg(quoted(m_host), m_port, quoted(db));
}

QString TestDatabase::conninfo(const QString &user) const
{
    return QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
        .arg(quoted(m_host), m_port, quoted(m_name), quoted(user));
}

PGconn *TestDatabase::connect(const QString &user) const
{
    PGconn *c = PQconnectdb(conninfo(user).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string e = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect to the test database: " + e);
    }
    return c;
}

QString TestDatabase::suiteUser()
{
    static const QString nome = [] {
        // Several suites run at once on the cluster: the first one creates it.
        instance().exec(QStringLiteral(
            "DO $$ BEGIN "
            "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'POSTGRES') THEN "
            "CREATE ROLE \"POSTGRES\" LOGIN IN ROLE vexor_user; END IF; "
            "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
        return QStringLiteral("POSTGRES");
    }();
    return nome;
}

QString valorSql(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    QString v;
    // No row and a null both give an empty text.
    if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
        v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    const QString erro = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << erro.toStdString();
    return v;
}

QString TestDatabase::valor(const QString &sql) const
{
    PGconn *c = connect();
    const QString v = valorSql(c, sql);
    PQfinish(c);
    return v;
}

void TestDatabase::exec(const QString &sql) const
{
    PGconn *c = connect();
    try {
        run(c, sql);
    } catch (...) {
        // The caller gets the exception, but the connection is closed first.
        PQfinish(c);
        throw;
    }
    PQfinish(c);
}
