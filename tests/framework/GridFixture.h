/*
 * Gives grid tests a database connection, a query and a 700 by 300 grid, built again for each
 * test. SetUp() leaves the query closed and not yet tied to the grid: a test calls openSmall(),
 * which joins the two and opens the five rows, or prepares a larger result itself from
 * seriesSql(). show() is a separate step, for tests that need the window on screen.
 */
#pragma once
#include "DBGrid.h"
#include "Database.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A grid over a small query on "Data_Base". Rows, ordered by CODIGO:
//   1  "Bomba centrífuga"  1234.50  05/03/2024 00:00:00  flag 0  N
//   2  "motor elétrico"      10.00  06/03/2024 14:30:00  flag 1  A
//   3  "Mancal"               null  null                 flag 0  E
//   7  "Válvula"              0.50  01/01/2024 08:00:00  flag 0  F
//  25  "Álcool"              -2.25  31/12/2023 23:59:59  flag 1  P
class GridFixture : public ::testing::Test {
protected:
    static QString smallSql()
    {
        // The row for 25 is listed before the one for 7, so the ascending order comes from the
        // order by and not from the order of the values.
        return QStringLiteral(
            "select codigo, nome, valor, data, flag, situacao from (values"
            " (1, 'Bomba centrífuga', 1234.5::numeric(12,2), timestamp '2024-03-05 00:00:00', 0, 'N'),"
            " (2, 'motor elétrico', 10::numeric(12,2), timestamp '2024-03-06 14:30:00', 1, 'A'),"
            " (3, 'Mancal', null, null, 0, 'E'),"
            " (25, 'Álcool', -2.25, timestamp '2023-12-31 23:59:59', 1, 'P'),"
            " (7, 'Válvula', 0.5, timestamp '2024-01-01 08:00:00', 0, 'F')"
            ") t(codigo, nome, valor, data, flag, situacao) order by codigo");
    }
    static QString seriesSql(int rows)
    {
        // Row 3 reads 'Item 3', 4.50, 01/01/2024 03:00, flag 1; flag is 1 on multiples of three.
        // The space in "g % 3" keeps arg() from taking it for a place marker.
        return QStringLiteral("select g as codigo, 'Item ' || g as nome, (g * 1.5)::numeric(14,2) as valor,"
                              " timestamp '2024-01-01' + g * interval '1 hour' as data, (g % 3 = 0)::int as flag"
                              " from generate_series(1, %1) g order by g")
            .arg(rows);
    }

    void SetUp() override
    {
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        query = std::make_unique<Query>(nullptr, QStringLiteral("Q_Teste"));
        grid = std::make_unique<TDBGrid>(nullptr, QStringLiteral("grdTeste"));
        grid->resize(700, 300);
    }
    void TearDown() override
    {
        // The grid was given a raw pointer to the query, so it goes first; the connection is
        // finished last, once nothing attached to it is left.
        grid.reset();
        query.reset();
        db.reset();
        PQfinish(m_conn);
    }

    // The columns of the small query: check box on FLAG, then the others.
    void openSmall(bool withColumns = true)
    {
        grid->setQuery(query.get());
        if (withColumns) {
            grid->addCheckColumn(QStringLiteral("FLAG"), QStringLiteral("..."));
            grid->addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
            grid->addColumn(QStringLiteral("NOME"), QStringLiteral("Descrição"));
            grid->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
            grid->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"));
            GridColumn hidden;
            hidden.fieldName = QStringLiteral("SITUACAO");
            hidden.caption = QStringLiteral("Situação");
            hidden.visible = false;
            grid->addColumn(hidden);
        }
        query->setSqlText(smallSql());
        query->open();
    }
    void show()
    {
        grid->show();
        // ASSERT_TRUE leaves only this helper on failure; the calling test carries on with its
        // next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    int col(const char *field) const { return grid->columnOfField(QString::fromLatin1(field)); }
    qlonglong codigoAtual() const { return query->fieldByName(QStringLiteral("CODIGO")).asInteger(); }

    std::unique_ptr<Database> db;
    std::unique_ptr<Query> query;
    std::unique_ptr<TDBGrid> grid;

private:
    PGconn *m_conn = nullptr;
};
