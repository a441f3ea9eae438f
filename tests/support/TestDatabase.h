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
    // Runs statements as superuser on the test database; throws std::runtime_error on error.
    void exec(const QString &sql) const;
    ~TestDatabase();

private:
    TestDatabase();
    QString adminConninfo(const QString &db) const;
    QString m_host, m_port, m_name;
};
