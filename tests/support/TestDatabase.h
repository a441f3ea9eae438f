#pragma once
#include <QString>
#include <libpq-fe.h>

// A fresh database cloned from the template the ctest fixture loaded; one per
// test process, dropped when the process ends.
class TestDatabase {
public:
    static TestDatabase &instance();
    QString name() const { return m_name; }
    // libpq connection string of the test database, optionally as another login role.
    QString conninfo(const QString &user = QStringLiteral("postgres")) const;
    // A new connection the caller owns (PQfinish it).
    PGconn *connect(const QString &user = QStringLiteral("postgres")) const;
    // The login of the window suites: a suite user (member of vexor_user, no
    // superuser) named POSTGRES, so that USER is what the fixtures' rights rows name
    // while every write goes through the suite's grants. Created on first use.
    static QString suiteUser();
    // Runs statements as superuser on the test database; throws std::runtime_error on error.
    void exec(const QString &sql) const;
    // One value as another session sees it (see valorSql), on a connection of its own.
    QString valor(const QString &sql) const;
    ~TestDatabase();

private:
    TestDatabase();
    QString adminConninfo(const QString &db) const;
    QString m_host, m_port, m_name;
};

// The first value of a statement's first row as text ("" for null or no row); a
// statement the server refuses fails the running test.
QString valorSql(PGconn *c, const QString &sql);
