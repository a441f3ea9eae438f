// Rows read as they arrive must be the rows a whole result gives, cell for cell, across
// the blocks they are copied into; a statement that fails or is cancelled half way must
// leave nothing open and the connection usable.
#include "DataFixture.h"
#include "Errors.h"
#include "ResultRows.h"

namespace {

class StreamedRows : public DataFixture {
protected:
    // Every cell of a streamed read against the same statement read whole.
    void compare(const QString &sql, bool binary)
    {
        const ResultPtr whole = db->exec(sql, {}, {}, binary);
        const ResultRows rows = db->execRows(sql, {}, {}, binary);
        ASSERT_NE(rows.columns(), nullptr);
        ASSERT_EQ(rows.rowCount(), PQntuples(whole.get()));
        ASSERT_EQ(PQnfields(rows.columns()), PQnfields(whole.get()));
        for (int c = 0; c < PQnfields(whole.get()); ++c) {
            EXPECT_EQ(PQftype(rows.columns(), c), PQftype(whole.get(), c));
            EXPECT_EQ(PQfformat(rows.columns(), c), binary ? 1 : 0);
        }
        int differing = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < PQnfields(whole.get()); ++c) {
                const bool nulo = PQgetisnull(whole.get(), r, c);
                const int len = PQgetlength(whole.get(), r, c);
                if (rows.isNull(r, c) != nulo || rows.length(r, c) != len
                    || memcmp(rows.value(r, c), PQgetvalue(whole.get(), r, c), size_t(len)) != 0
                    || (!binary && rows.value(r, c)[len] != '\0'))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << sql.toStdString();
    }

    QString activeStatements()
    {
        return scalar(QStringLiteral("select count(*) from pg_stat_activity where state = 'active'"
                                     " and pid <> pg_backend_pid() and query like '%generate_series%'"))
            .toString();
    }
};

TEST_F(StreamedRows, GiveTheCellsOfTheWholeResultAcrossBlocks)
{
    // 300 000 rows of about 150 bytes: every block size up to the largest, and a spare
    // block taken again by the second read.
    const QString muitas = QStringLiteral(
        "select x, case when x % 7 = 0 then null else repeat(chr(65 + x % 26), x % 120) end as texto,"
        " case when x % 5 = 0 then '' end as vazio, (x * 1.25)::numeric(14,2) as valor,"
        " timestamp '2020-01-01' + x * interval '1 minute' as quando, x % 3 = 0 as marca"
        " from generate_series(1, 300000) x");
    compare(muitas, false);
    compare(muitas, true);
    // One cell larger than any block, and a row between small ones.
    compare(QStringLiteral("select x, case when x = 2 then repeat('ç', 20000000) else 'a' end from "
                           "generate_series(1, 3) x"),
            false);
    // No rows: the columns are still known.
    const ResultRows vazia = db->execRows(QStringLiteral("select 1 as um, 'a'::text as dois where false"));
    ASSERT_NE(vazia.columns(), nullptr);
    EXPECT_EQ(vazia.rowCount(), 0);
    EXPECT_EQ(PQnfields(vazia.columns()), 2);
}

TEST_F(StreamedRows, QueryOpensFromStreamedRowsAndRefusesAStatementWithoutRows)
{
    Query q;
    q.setSqlText(QStringLiteral("select x as numero, 'linha ' || x as texto from generate_series(1, 5000) x"));
    q.open();
    EXPECT_EQ(q.recordCount(), 5000);
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("numero")).asInteger(), 5000);
    EXPECT_EQ(q.fieldByName(QStringLiteral("texto")).asString(), QStringLiteral("linha 5000"));

    Query comando;
    comando.setObjectName(QStringLiteral("Q_Comando"));
    comando.setSqlText(QStringLiteral("set local work_mem = '64MB'"));
    try {
        comando.open();
        FAIL() << "a statement without rows opened";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O comando de Q_Comando não retorna registros."));
    }
    EXPECT_FALSE(comando.active());
}

TEST_F(StreamedRows, AFailureAfterSomeRowsThrowsTheServerErrorAndLeavesTheConnectionFree)
{
    Query q;
    q.setSqlText(QStringLiteral("select x, 100 / (x - 40000) from generate_series(1, 60000) x"));
    try {
        q.open();
        FAIL() << "the division by zero was not reported";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
    EXPECT_FALSE(q.active());
    EXPECT_EQ(scalar(QStringLiteral("select 41")).toLongLong(), 41);
}

TEST_F(StreamedRows, TheWaitHookCancelsAStatementWhileRowsAreArriving)
{
    int asked = 0, shown = 0;
    Database::setWaitHook([&] {
        shown = std::max(shown, Database::rowsRead()); // what the progress window shows
        return ++asked >= 3 && shown > 0;
    });
    Query q;
    // Rows keep coming for about twenty seconds unless the statement is cancelled.
    q.setSqlText(QStringLiteral("select x, pg_sleep(0.0002) from generate_series(1, 100000) x"));
    EXPECT_THROW(q.open(), Cancelled);
    Database::setWaitHook({});
    EXPECT_GE(asked, 3);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 100000);
    EXPECT_FALSE(q.active());
    EXPECT_EQ(activeStatements(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select 42")).toLongLong(), 42);
}

} // namespace
