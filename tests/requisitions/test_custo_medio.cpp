// The average cost of a material (vexor_mat.custo_medio) answers from kept
// figures that the server's triggers keep in step with the stock movements. Each
// change of the movements is checked against the weighted average computed from
// the movements themselves, as a user of the suite (not the superuser) makes it.
#include "TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The meaning of the figure: weighted average unit price of the priced entries up
// to the end of the day, in the company's warehouses (0 or null: all).
const char *Esperado = R"(
  select coalesce(round(sum(c.quantidade * c.valor_unitario) / nullif(sum(c.quantidade), 0), 6), 0)
    from vexor_mat.conta_corrente_estoque c
    join vexor_mat.almoxarifado a on a.codigo_almoxarifado = c.codigo_almoxarifado
   where c.codigo_material = %1 and c.operacao = 'E' and c.valor_unitario > 0
     and c.data_saldo < date_trunc('day', coalesce(%2, 'infinity'::timestamp)) + interval '1 day'
     and (coalesce(%3, 0) = 0 or a.codigo_empresa = %3))";

// Roles belong to the whole PostgreSQL server and not to one database, so the process id keeps
// runs on the same server from creating the same role twice.
QString usuario()
{
    return QStringLiteral("CUSTO_%1").arg(getpid());
}

// Every test works through its own connection as an ordinary user, while TestDatabase makes the
// changes that need more rights. The movements are shared by the tests, so each test must clear or
// allow for what others left behind.
class CustoMedio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Companies 91 and 92 divide the warehouses: 9201 and 9202 belong to the first, 9203 to
        // the second. Unit, kind and company rows may exist already and are then kept. The role
        // gets no right to truncate, which is why the tests do that through TestDatabase.
        TestDatabase::instance().exec(QStringLiteral(R"(
          insert into vexor_mat.unidade_medida values ('UN', 'Unidade') on conflict do nothing;
          insert into vexor_mat.especie values ('NFE', 'Nota'), ('REQ', 'Requisição') on conflict do nothing;
          insert into vexor_mat.familia (codigo_familia, nome) values (901, 'Teste');
          insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (901, 9011, 'Teste');
          insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo)
          values (9101, 'Rolamento 6205', 'UN', 901, 9011), (9102, 'Graxa', 'UN', 901, 9011);
          insert into vexor_fis.empresa (codigo_empresa, razao_social) values (91, 'Usina'), (92, 'Filial')
          on conflict do nothing;
          insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa)
          values (9201, 'Central', 91), (9202, 'Manutenção', 91), (9203, 'Filial', 92);
          create role "%1" login in role vexor_user;
          -- A user of the stock module, which books the movements.
          grant insert, update, delete on vexor_mat.conta_corrente_estoque to "%1";)")
                                          .arg(usuario()));
    }

    void SetUp() override { conn = TestDatabase::instance().connect(usuario()); }
    void TearDown() override { PQfinish(conn); }

    void exec(const QString &sql) { valorSql(conn, sql); }

    // Every material, day and company of interest: the routine against the meaning.
    void confere(const char *passo)
    {
        SCOPED_TRACE(passo);
        // 2 materials, 5 days and 4 companies make 40 comparisons per call. The days lie before,
        // between and after the movements; a null day means no limit, and company 0 or null means
        // all of them. The values are SQL expressions that are pasted into the query text.
        for (const char *material : {"9101", "9102"})
            for (const char *dia : {"localtimestamp(0) - interval '40 days'", "localtimestamp(0) - interval '30 days'",
                                    "localtimestamp(0) - interval '10 days'", "localtimestamp(0)", "null::timestamp"})
                for (const char *empresa : {"0", "91", "92", "null::float8"}) {
                    const QString esperado = valorSql(conn, QString::fromLatin1(Esperado).arg(material, dia, empresa));
                    const QString obtido = valorSql(
                        conn, QStringLiteral("select vexor_mat.custo_medio(%1, %2, %3)").arg(material, dia, empresa));
                    // Compared as numbers, because the same figure may be written differently,
                    // such as 0 and 0.000000.
                    EXPECT_EQ(obtido.toDouble(), esperado.toDouble())
                        << material << " " << dia << " " << empresa << ": " << obtido.toStdString() << " vs "
                        << esperado.toStdString();
                }
    }

    // Builds a priced entry at nine in the morning, diasAtras days ago. With 0 and a run before
    // nine the entry lies later today, but it still counts because the figure runs to the end of
    // the day. The text ends without a semicolon, so a caller can append more rows to it.
    static QString entrada(const char *material, const char *almox, int diasAtras, const char *qtd, const char *preco)
    {
        return QStringLiteral("insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, "
                              "data_saldo, operacao, especie, quantidade, valor_unitario) values "
                              "(%1, %2, date_trunc('day', localtimestamp(0)) - interval '%3 days' + interval '9 hours', "
                              "'E', 'NFE', %4, %5)")
            .arg(material, almox)
            .arg(diasAtras)
            .arg(qtd, preco);
    }

    PGconn *conn = nullptr;
};

TEST_F(CustoMedio, FiguraSegueCadaMudancaDosMovimentos)
{
    // The expected figures come from whatever movements exist, but the first check is meant for
    // the case with none, where the average is 0.
    TestDatabase::instance().exec("truncate vexor_mat.conta_corrente_estoque");
    confere("nothing bought");
    struct Passo {
        const char *nome;
        QString sql;
    };
    // Each step builds on the rows left by those before it, so the order cannot be changed freely:
    // the price correction looks for the 5.00 of the first purchase. After two purchases company
    // 91 stands at (10 x 5 + 5 x 8) / 15 = 6. The backdated one makes it (90 + 3 x 2.333333) / 18
    // = 5.388889, and is alone in the figure of 30 days ago.
    const QList<Passo> passos = {
        {"first purchase", entrada("9101", "9201", 20, "10", "5.00")},
        {"second purchase the same day, other warehouse", entrada("9101", "9202", 20, "5", "8.00")},
        {"purchase of today in the other company", entrada("9101", "9203", 0, "4", "11.50")},
        {"backdated purchase before all others", entrada("9101", "9201", 35, "3", "2.333333")},
        {"several materials and days in one statement",
         entrada("9102", "9201", 12, "7", "1.10") + " , (9101, 9202, localtimestamp(0) - interval '5 days', 'E', "
                                                     "'NFE', 2, 20), (9102, 9203, localtimestamp(0), 'E', 'NFE', 1, 3)"},
        {"an issue and an unpriced entry do not count",
         "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, "
         "especie, quantidade, valor_unitario) values (9101, 9201, localtimestamp(0) - interval '15 days', 'S', 'REQ', "
         "6, 0), (9101, 9201, localtimestamp(0) - interval '15 days', 'E', 'REQ', 6, 0)"},
        {"price corrected",
         "update vexor_mat.conta_corrente_estoque set valor_unitario = 6.25 where codigo_material = 9101 and "
         "valor_unitario = 5.00"},
        {"unpriced entry gets a price",
         "update vexor_mat.conta_corrente_estoque set valor_unitario = 4 where codigo_material = 9101 and "
         "operacao = 'E' and valor_unitario = 0"},
        {"entry moved to an earlier day",
         "update vexor_mat.conta_corrente_estoque set data_saldo = data_saldo - interval '30 days' where "
         "codigo_material = 9102 and codigo_almoxarifado = 9203"},
        {"entry deleted", "delete from vexor_mat.conta_corrente_estoque where codigo_material = 9101 and "
                          "codigo_almoxarifado = 9202 and quantidade = 5"},
    };
    // All days and companies are checked after each step, since a backdated change also alters the
    // figures of later days.
    for (const Passo &p : passos) {
        exec(p.sql);
        confere(p.nome);
    }
    // A warehouse that changes company takes its history along (an administrator's change).
    TestDatabase::instance().exec("update vexor_mat.almoxarifado set codigo_empresa = 92 where codigo_almoxarifado = 9202");
    // For 9101, warehouse 9202 still holds 2 at 20, which joins the 4 at 11.50 of company 92: (46
    // + 40) / 6 = 14.333333, where it was 11.5 before.
    confere("warehouse moved to the other company");
    // Puts the warehouse back where the suite's setup had it, for the tests that follow.
    TestDatabase::instance().exec("update vexor_mat.almoxarifado set codigo_empresa = 91 where codigo_almoxarifado = 9202");
    TestDatabase::instance().exec("truncate vexor_mat.conta_corrente_estoque");
    confere("movements emptied");
}

// The routine reads the kept figures only, never the movements, and users cannot
// write the figures themselves.
TEST_F(CustoMedio, RespondeDaFiguraGuardada)
{
    // The sum below counts on this being the only priced entry of 9101 in company 91.
    exec(entrada("9101", "9201", 3, "10", "7.5"));
    // The statistics view counts scans within the current transaction, so both readings and the
    // calls between them must share one.
    exec("begin");
    const QString antes = valorSql(conn, "select coalesce(seq_scan, 0) + coalesce(idx_scan, 0) from "
                                         "pg_stat_xact_user_tables where relid = 'vexor_mat.conta_corrente_estoque'::regclass");
    // Days 0 to 3 back include the purchase made three days ago and give 7.5 each; the other 96
    // days come before it and give 0.
    EXPECT_EQ(valorSql(conn, "select sum(vexor_mat.custo_medio(9101, localtimestamp(0) - (g || ' days')::interval, "
                             "91)) from generate_series(0, 99) g")
                  .toDouble(),
              4 * 7.5);
    const QString depois = valorSql(conn, "select coalesce(seq_scan, 0) + coalesce(idx_scan, 0) from "
                                          "pg_stat_xact_user_tables where relid = 'vexor_mat.conta_corrente_estoque'::regclass");
    exec("commit");
    EXPECT_EQ(antes, depois) << "the movements were read";

    // Called directly because the refusal is the expected result. SQLSTATE 42501 is PostgreSQL's
    // insufficient_privilege, which shows that the rights stopped the insert and not the values in
    // the row.
    PGresult *r = PQexec(conn, "insert into vexor_mat.custo_medio_dia values (9101, 91, current_date, 1, 1000)");
    EXPECT_EQ(PQresultStatus(r), PGRES_FATAL_ERROR);
    EXPECT_STREQ(PQresultErrorField(r, PG_DIAG_SQLSTATE), "42501");
    PQclear(r);
}

// Two users booking the same material at once: the second waits for the first and
// its figure includes both purchases.
TEST_F(CustoMedio, DoisUsuariosAoMesmoTempo)
{
    // Leaves only the two purchases below in the average.
    exec("delete from vexor_mat.conta_corrente_estoque where codigo_material = 9102");
    PGconn *outro = TestDatabase::instance().connect(usuario());
    // The open transaction holds its locks until the commit further down, which is what the second
    // user runs into.
    exec("begin");
    exec(entrada("9102", "9201", 0, "10", "2"));
    // Asked beforehand, because this connection cannot take another query while its insert is
    // waiting.
    const QString pid = valorSql(outro, "select pg_backend_pid()");
    // Sends without waiting for the answer. A blocking call would never return, since the commit
    // it waits for is issued later by this same thread.
    ASSERT_EQ(PQsendQuery(outro, entrada("9102", "9201", 0, "30", "4").toUtf8().constData()), 1);
    QString espera;
    // Polls through a third connection, up to 100 times at 50 ms, about five seconds, and stops as
    // soon as the wait on a lock is seen.
    for (int i = 0; i < 100 && espera != "Lock"; ++i) {
        usleep(50000);
        espera = TestDatabase::instance().valor("select wait_event_type from pg_stat_activity where pid = " + pid);
    }
    // EXPECT and not ASSERT, so that a failure still reaches the commit and the closing of the
    // second connection.
    EXPECT_EQ(espera, "Lock") << "the second booking waits for the first";
    exec("commit");
    // libpq wants the results read until it returns null; each one belongs to the caller and is
    // cleared here.
    while (PGresult *r = PQgetResult(outro)) {
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(outro);
    // (10 x 2 + 30 x 4) / 40 = 3.5. If one booking had overwritten the other, the figure would be
    // 2 or 4.
    EXPECT_EQ(valorSql(conn, "select vexor_mat.custo_medio(9102, localtimestamp(0), 91)").toDouble(), 3.5);
    confere("after both");
}

} // namespace
