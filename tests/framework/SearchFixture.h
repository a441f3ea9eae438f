/*
 * Loads a five-row staff table once per suite, then gives each test its own connection, attached
 * database and scripted dialogs. The tables are shared by the tests of a suite, so a row that one
 * of them adds is still there for the next. The helpers run or read queries and return plain
 * values, which lets a test compare what a search found with what the server answers.
 */
#pragma once
#include "Database.h"
#include "Errors.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// "Data_Base" on the suite's database with a small staff table:
//   1 JOSÉ DA SILVA    15/01/2020  3500.00  Manutenção
//   2 MARIA D'ÁVILA    01/06/2019  4200.50  Elétrica
//   3 JOÃO PEREIRA     10/03/2021  2800.00  Mecânica
//   4 ANA CONCEIÇÃO    30/11/2018  5100.00  Manutenção
//   5 PEDRO SANTOS     (none)      1999.99  (none)
// and fd_grava(), a function that writes a row into fd_log.
class SearchFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The doubled quote in 'MARIA D''ÁVILA' stores a single one. fd_grava() returns true so
        // that it can stand in a condition, and each call leaves a row in fd_log: comparing
        // count("fd_log") before and after shows whether a piece of SQL was really executed.
        TestDatabase::instance().exec(QStringLiteral(
            "drop table if exists fd_func; drop table if exists fd_log;"
            "create table fd_func (codigo integer primary key, nome varchar(60), admissao timestamp(0),"
            "  salario numeric(12,2), setor varchar(30));"
            "insert into fd_func values"
            " (1, 'JOSÉ DA SILVA', '2020-01-15', 3500.00, 'Manutenção'),"
            " (2, 'MARIA D''ÁVILA', '2019-06-01', 4200.50, 'Elétrica'),"
            " (3, 'JOÃO PEREIRA', '2021-03-10', 2800.00, 'Mecânica'),"
            " (4, 'ANA CONCEIÇÃO', '2018-11-30', 5100.00, 'Manutenção'),"
            " (5, 'PEDRO SANTOS', null, 1999.99, null);"
            "create table fd_log (n integer);"
            "create or replace function fd_grava() returns boolean language plpgsql volatile as"
            " $$ begin insert into fd_log values (1); return true; end $$;"));
    }

    void SetUp() override
    {
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        s = &ScriptedDialogs::install();
    }
    void TearDown() override
    {
        s->verifyAllConsumed();
        db.reset();
        PQfinish(m_conn);
    }

    Value scalar(const QString &sql)
    {
        // Takes column 0 of the row the query stands on after open(), so the statement should
        // return a single row.
        Query q;
        q.setSqlText(sql);
        q.open();
        return q.field(0).value();
    }
    qlonglong count(const QString &table) { return scalar(QStringLiteral("select count(*) from ") + table).toLongLong(); }
    // The server's message for a statement that fails.
    QString serverError(const QString &sql)
    {
        try {
            Query q;
            q.setSqlText(sql);
            q.open();
        } catch (const Exception &e) {
            return e.message();
        }
        // Reached only when the statement ran without an error; the test is marked as failed and
        // the caller gets an empty message.
        ADD_FAILURE() << "statement did not fail: " << sql.toStdString();
        return {};
    }
    static QStringList column(Query &q, const QString &field)
    {
        QStringList out;
        // Reads by row number instead of stepping through the query; an empty result gives an
        // empty list.
        for (int r = 0; r < q.recordCount(); ++r)
            out << q.cell(r, q.fieldByName(field).index()).toString();
        return out;
    }

    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;

private:
    PGconn *m_conn = nullptr;
};
