// The server's last word on stock, quota and approval: whatever path writes an
// item, its approval or its requisition's date, and whoever sends it (a suite
// user's own SQL included), no transaction commits an available stock below
// zero, an overdrawn quota period or an approval above the request. Every path
// locks stock rows before quota rows, so any two of them on one material wait
// for each other instead of deadlocking. The kept figures stay equal to their
// definitions throughout.
#include "AprovacaoRequisicao.h"
#include "Database.h"
#include "Errors.h"
#include "Query.h"
#include "Recusa.h"
#include "TestDatabase.h"
#include "ValidacaoEstoque.h"

#include <QDate>
#include <QStringList>
#include <atomic>
#include <barrier>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Company 1, warehouse 1; cost object 55; family 1 controls quotas.
// 7001: 20 in stock, monthly quota 20 for cost object 55 this year.
// 7002: 20 in stock, no quota. 7003 may go negative, nothing in stock.
void mundo()
{
    // Seeds once per process: SetUp calls this before each test, but limpa removes only
    // requisitions and REQ movements, so the master rows stay and a second run would insert them
    // again.
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    // Both receipts are dated 2020, so the 20 units are there whichever month a requisition falls
    // in. 7002 does get a quota row, but its 1000 a month lies far above its 20 in stock, so stock
    // is the limit that binds for it. 7003 gets neither a receipt nor a quota row.
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'METALÚRGICA ALFA LTDA');
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values (55, 'MANUTENÇÃO', 1);
insert into vexor_mat.especie (codigo_especie, descricao) values ('REQ', 'REQUISIÇÃO'), ('NFE', 'NOTA')
  on conflict do nothing;
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE')
  on conflict do nothing;
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'MECÂNICA', 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS');
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'CENTRAL', 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                permite_estoque_negativo) values
  (7001, 'ROLAMENTO', 'UN', 1, 1, 0), (7002, 'RETENTOR', 'UN', 1, 1, 0), (7003, 'GRAXA', 'UN', 1, 1, 1);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado) values (7001, 1), (7002, 1), (7003, 1);
insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao, especie,
                                              quantidade, valor_unitario) values
  (7001, 1, '2020-01-10', 'E', 'NFE', 20, 10), (7002, 1, '2020-01-10', 'E', 'NFE', 20, 4);
insert into vexor_mat.cota_consumo (codigo_empresa, codigo_objeto_custo, codigo_material, ano, tipo_cota, quantidade)
values (1, 55, 7001, extract(year from localtimestamp)::int, 'M', 20),
       (1, 55, 7002, extract(year from localtimestamp)::int, 'M', 1000);
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, autoriza_requisicao, requisitar)
values (1, 1, 'APROVADOR', 1, 1);
)SQL"));
}

// A login role of the suite (member of vexor_user), as the windows' users are.
QString usuarioSuite()
{
    // Kept in a static, so CREATE ROLE runs once per process. The process id keeps test processes
    // on one server apart, and the quotes keep the capitals, which an unquoted name would lose.
    static const QString nome = [] {
        const QString n = QStringLiteral("LIMITES_%1").arg(getpid());
        TestDatabase::instance().exec(QStringLiteral("CREATE ROLE \"%1\" LOGIN IN ROLE vexor_user").arg(n));
        return n;
    }();
    return nome;
}

// Requisition `numero` of this year dated `data`, with items (material, quantity,
// approved). Everything of earlier rounds goes first.
QString sqlRequisicao(int numero, const QString &data, const QList<std::tuple<int, int, int>> &itens)
{
    // Only builds the text, so preparaRodada can join several requisitions into one call. `data`
    // is spliced in as an SQL expression, not a quoted literal, which lets the server's clock give
    // the date. The key year stays 2026 whatever `data` says.
    QString sql = QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, "
                                 "codigo_empresa, atendida) values (2026, %1, %2, 1, 0);")
                      .arg(numero)
                      .arg(data);
    for (const auto &[material, quantidade, aprovada] : itens)
        sql += QStringLiteral("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, "
                              "codigo_material, codigo_almoxarifado, codigo_objeto_custo, quantidade_requisitada, "
                              "quantidade_aprovada) values (2026, %1, %2, 1, 55, %3, %4);")
                   .arg(numero)
                   .arg(material)
                   .arg(quantidade)
                   .arg(aprovada);
    return sql;
}

void requisicao(int numero, const QString &data, const QList<std::tuple<int, int, int>> &itens)
{
    TestDatabase::instance().exec(sqlRequisicao(numero, data, itens));
}

// Only REQ movements are deleted, because the NFE receipts are the seeded stock. Quantities a test
// has changed on receipts or quotas are not put back, so a test that needs particular figures for
// 7001 sets them itself.
void limpa()
{
    TestDatabase::instance().exec(QStringLiteral(
        "delete from vexor_mat.item_requisicao; delete from vexor_mat.requisicao;"
        "delete from vexor_mat.conta_corrente_estoque where especie = 'REQ';"));
}

QString valor(const QString &sql)
{
    return TestDatabase::instance().valor(sql);
}

// A statement of a suite user's own connection: its SQLSTATE, empty when it committed.
QString estadoSql(const QString &sql)
{
    // PQexec runs a text of several statements up to the first error and returns the last result,
    // which is how a case with its own begin and commit reports an error raised by the commit.
    PGconn *c = TestDatabase::instance().connect(usuarioSuite());
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const char *estado = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    // Copied before PQclear, which frees the memory `estado` points into. The field is null when
    // the result holds no error.
    const QString s = estado ? QString::fromLatin1(estado) : QString();
    PQclear(r);
    PQfinish(c);
    return s;
}

class LimitesServidorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mundo();
        limpa();
    }
    void TearDown() override
    {
        // Whatever ran, the kept figures are what their definitions compute.
        EXPECT_EQ(valor(QStringLiteral("select count(*) from vexor.figuras_divergentes()")), "0")
            << valor(QStringLiteral("select string_agg(figura || ' ' || chave, '; ') from vexor.figuras_divergentes()"))
                   .toStdString();
        // Comes after the check, which has to see the rows the test left. EXPECT_EQ does not
        // return on failure, so the cleaning still runs.
        limpa();
    }
};

// Each case starts from the same figures, sends one SQL text as a suite user and compares the
// SQLSTATE: VX001 for stock, VX002 for quota, VX003 for an approval above the request. No window
// code takes part, so a refusal can only come from the server.
TEST_F(LimitesServidorTest, NoPathCommitsOverdrawnStockOrQuotaOrAnApprovalAboveTheRequest)
{
    const QString hoje = QStringLiteral("date_trunc('day', localtimestamp(0))");
    // First day of the previous month: on 15 March it gives 1 February.
    const QString mesPassado = QStringLiteral("date_trunc('month', localtimestamp(0)) - interval '1 month'");
    struct Caso {
        const char *nome;
        QString sql;
        QString estado; // empty: committed
    };
    // Worked from the figures set in each round. Item over stock: 20 - 21 = -1 of 7002. New item:
    // 3 + 16 = 19 of 20, so it fits. Date change: 4 + 17 = 21 against a quota of 20. The 30-then-1
    // case passes because only the state at commit counts. Reopening: cancelling frees 3, another
    // item takes 19, and 19 + 3 = 22 exceeds 20; that last update stands after the commit, so it
    // is refused alone.
    const QList<Caso> casos = {
        {"approved above requested", "update vexor_mat.item_requisicao set quantidade_aprovada = 1000 "
                                     "where numero_requisicao = 1", "VX003"},
        {"approved as requested", "update vexor_mat.item_requisicao set quantidade_aprovada = 4 "
                                  "where numero_requisicao = 1 and codigo_material = 7001", ""},
        {"item asks more than is available", "update vexor_mat.item_requisicao set quantidade_requisitada = 21 "
                                             "where numero_requisicao = 1 and codigo_material = 7002", "VX001"},
        {"new item takes the last units", "insert into vexor_mat.item_requisicao (ano_requisicao, "
                                          "numero_requisicao, codigo_material, codigo_almoxarifado, "
                                          "codigo_objeto_custo, quantidade_requisitada) values (2026, 2, 7002, 1, "
                                          "55, 16)", ""},
        {"item over the quota", "update vexor_mat.item_requisicao set quantidade_requisitada = 21 "
                                "where numero_requisicao = 1 and codigo_material = 7001", "VX002"},
        {"date moves the items into a month whose quota is taken",
         "update vexor_mat.requisicao set data = " + hoje + " where numero_requisicao = 3", "VX002"},
        {"several statements, the last one puts it right",
         "begin; update vexor_mat.item_requisicao set quantidade_requisitada = 30 where numero_requisicao = 1 "
         "and codigo_material = 7002; update vexor_mat.item_requisicao set quantidade_requisitada = 1 "
         "where numero_requisicao = 1 and codigo_material = 7002; commit",
         ""},
        {"material that may go negative", "insert into vexor_mat.item_requisicao (ano_requisicao, "
                                          "numero_requisicao, codigo_material, codigo_almoxarifado, "
                                          "codigo_objeto_custo, quantidade_requisitada) values (2026, 2, 7003, 1, "
                                          "55, 50)", ""},
        {"a cancelled requisition reopened takes its units again",
         "begin; update vexor_mat.requisicao set data_cancelamento = localtimestamp where numero_requisicao = 1;"
         "insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, "
         "codigo_almoxarifado, codigo_objeto_custo, quantidade_requisitada) values (2026, 2, 7002, 1, 55, 19);"
         "commit; update vexor_mat.requisicao set data_cancelamento = null where numero_requisicao = 1",
         "VX001"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        limpa();
        // This month: 4 of 7001 and 3 of 7002 on requisition 1; last month: 17 of 7001 on requisition 3.
        requisicao(1, hoje, {{7001, 4, 0}, {7002, 3, 0}});
        requisicao(2, hoje, {});
        requisicao(3, mesPassado, {{7001, 17, 0}});
        // Gives 7001 far more stock than quota (100 against 20), so its refusals are about quota,
        // while 7002 stays at 20 in stock and is refused for stock. These values outlive the test,
        // since limpa leaves them.
        TestDatabase::instance().exec(QStringLiteral(
            "update vexor_mat.cota_consumo set quantidade = 20 where codigo_material = 7001;"
            "update vexor_mat.conta_corrente_estoque set quantidade = case codigo_material when 7001 then 100 else 20 "
            "end where especie = 'NFE'"));
        EXPECT_EQ(estadoSql(c.sql).toStdString(), c.estado.toStdString());
    }
}

// Follows a refusal from the failed statement to the user's text: SQLSTATE, message and detail are
// joined and given to mensagem_erro on the server. 7002 has 20 in stock and the change from 4 to
// 25 reserves 25, so the available stock is 20 - 25 = -5.
TEST_F(LimitesServidorTest, TheErrorWindowsMessageHasTheFiguresAndWhatToDo)
{
    requisicao(1, QStringLiteral("localtimestamp(0)"), {{7002, 4, 0}});
    Database db(QStringLiteral("Data_Base"));
    db.setParams({QStringLiteral("SERVER NAME=") + TestDatabase::instance().conninfo(usuarioSuite())});
    db.open();
    Query q(nullptr, QStringLiteral("Q_Item"));
    q.setSqlText(QStringLiteral("update vexor_mat.item_requisicao set quantidade_requisitada = 25 "
                                "where numero_requisicao = 1"));
    try {
        q.execSql();
        // Without this line an accepted update would skip the catch block and its checks
        // unnoticed.
        ADD_FAILURE() << "over the stock was committed";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.sqlState(), "VX001");
        Query m(nullptr, QStringLiteral("Q_Mensagem"));
        m.setSqlText(QStringLiteral("select vexor_pkg_erro.mensagem_erro(:texto) mensagem"));
        m.paramByName(QStringLiteral("texto")).setAsString(e.sqlState() + QStringLiteral(": ") + e.message()
                                                           + QStringLiteral("\nDETAIL:  ") + e.detail());
        m.open();
        EXPECT_EQ(m.fieldByName(QStringLiteral("mensagem")).asString(),
                  "Quantidade de estoque insuficiente para o material 7002 no almoxarifado 1: estoque 20, reservado "
                  "25 (25 desta requisição), disponível -5. Reduza a quantidade requisitada ou aguarde a entrada "
                  "do material. Nada foi gravado.");
    }
    EXPECT_EQ(valor(QStringLiteral("select quantidade_requisitada::int from vexor_mat.item_requisicao")), "4");
}

// Every writing path of the windows, on a connection of its own ---------------------------------

struct Sessao {
    // Each session needs an alias of its own, because the window classes are told their connection
    // only by name, through setDatabaseName.
    Sessao(const QString &alias, const QString &usuario) : alias(alias)
    {
        db = std::make_unique<Database>(alias);
        db->setParams({QStringLiteral("SERVER NAME=") + TestDatabase::instance().conninfo(usuario)});
        db->open();
    }
    QString alias;
    std::unique_ptr<Database> db;
};

AprovacaoRequisicao::Requisicao req(int numero)
{
    AprovacaoRequisicao::Requisicao r;
    r.ano = qlonglong(2026);
    r.numero = qlonglong(numero);
    r.empresa = qlonglong(1);
    r.mes = QDate::currentDate().month();
    return r;
}

ValidacaoEstoque::ItemReserva reserva(int numero, int material, double quantidade)
{
    // Two different years go in: anoRequisicao is part of the requisition's key and stays 2026,
    // while anoCota and mesCota pick the quota period and follow today's date.
    ValidacaoEstoque::ItemReserva i;
    i.material = qlonglong(material);
    i.almoxarifado = qlonglong(1);
    i.anoRequisicao = qlonglong(2026);
    i.numeroRequisicao = qlonglong(numero);
    i.quantidade = quantidade;
    i.controlaCota = true;
    i.empresa = qlonglong(1);
    i.objetoCusto = qlonglong(55);
    i.anoCota = QDate::currentDate().year();
    i.mesCota = QDate::currentDate().month();
    return i;
}

// One path: runs in the session's transaction; a refusal of the window's own
// checks rolls back. Each works on its own requisition (the number below).
using Caminho = std::function<void(Sessao &, int lado)>;
// `nome` labels a failure and also decides the role: the test compares it with "withdrawal", so
// renaming that entry changes the user it runs as.
struct Passo {
    const char *nome;
    Caminho corre;
};

// Locks and checks first and writes second, inside the transaction the caller has opened. With
// `insere` false the requested and the approved quantity get the same value, so the approval
// cannot exceed the request.
void item(Sessao &s, int numero, int material, double quantidade, bool insere)
{
    ValidacaoEstoque v;
    v.setDatabaseName(s.alias);
    // A result that tests true is a refusal; Abort carries it to the caller, which rolls back.
    if (v.travaEVerifica(reserva(numero, material, quantidade)))
        throw Abort();
    const QString sql =
        insere ? QStringLiteral("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, "
                                "codigo_material, codigo_almoxarifado, codigo_objeto_custo, quantidade_requisitada) "
                                "values (2026, $1, $2, 1, 55, $3)")
               : QStringLiteral("update vexor_mat.item_requisicao set quantidade_requisitada = $3, "
                                "quantidade_aprovada = $3 where ano_requisicao = 2026 and numero_requisicao = $1 "
                                "and codigo_material = $2");
    s.db->exec(sql, {qlonglong(numero), qlonglong(material), quantidade});
}

const QList<Passo> &caminhos()
{
    // Item save and the header date change each raise this month's quota use by 3. The approvals
    // write 3 where 3 was already requested, the withdrawal turns a reserved 3 into an issue, and
    // the delete gives 3 back.
    static const QList<Passo> lista = {
        // The same path in both sessions saves a new item each in a requisition of its own.
        {"item save", [](Sessao &s, int lado) { item(s, lado == 0 ? 10 : 17, 7001, 3, true); }},
        {"record window approve",
         [](Sessao &s, int) {
             // Asks for the quota balance before touching the item, then goes through item(),
             // which locks and checks again in the same transaction. The approver's name is
             // written last, and a refusal on the way rolls everything back.
             ValidacaoEstoque v;
             v.setDatabaseName(s.alias);
             const auto c = v.travaCota(qlonglong(1), qlonglong(55), qlonglong(7001), qlonglong(1),
                                        QDate::currentDate().year(), QDate::currentDate().month(), qlonglong(2026),
                                        qlonglong(11));
             if (c.saldo < 3)
                 throw Abort();
             item(s, 11, 7001, 3, false);
             s.db->exec(QStringLiteral("update vexor_mat.requisicao set autorizante = 'APROVADOR' "
                                       "where ano_requisicao = 2026 and numero_requisicao = 11"));
         }},
        {"approval window, one item",
         [](Sessao &s, int) {
             AprovacaoRequisicao a;
             a.setDatabaseName(s.alias);
             AprovacaoRequisicao::Item i;
             i.material = qlonglong(7001);
             i.objetoCusto = qlonglong(55);
             i.almoxarifado = qlonglong(1);
             i.controlaCota = true;
             i.requisitada = 3.0; // as the approver read the item
             i.aprovada = 0.0;
             if (a.aprovaItem(req(12), i, 3, QStringLiteral("APROVADOR")))
                 throw Abort();
         }},
        {"approval window, all items",
         [](Sessao &s, int) {
             // Requisition 13 has items of 7001 and 7002, so this path touches two materials in
             // one transaction.
             AprovacaoRequisicao a;
             a.setDatabaseName(s.alias);
             if (a.aprovaTodos(req(13), QStringLiteral("APROVADOR")).recusa)
                 throw Abort();
         }},
        {"withdrawal",
         [](Sessao &s, int) {
             // The stock module's issue (its own rights: the superuser here).
             ValidacaoEstoque v;
             v.setDatabaseName(s.alias);
             v.travaRequisicao(qlonglong(2026), qlonglong(14));
             const ResultPtr atende = s.db->exec(QStringLiteral(
                 "update vexor_mat.requisicao set atendida = 1 where ano_requisicao = 2026 and numero_requisicao = 14"
                 " and coalesce(atendida, 0) = 0"));
             // The condition on `atendida` lets one withdrawal through: when both sessions run
             // this path, the second finds atendida = 1, updates no row and returns, so the 3
             // units are issued once.
             if (Database::rowsAffected(atende.get()) == 0)
                 return;
             // This movement and `quantidade_retirada` below record the same 3 units, so they have
             // to commit together. Its REQ mark is what lets the cleaning delete it.
             s.db->exec(QStringLiteral(
                 "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, "
                 "operacao, especie, ano_documento, documento, quantidade, codigo_objeto_custo) "
                 "values (7001, 1, localtimestamp(0), 'S', 'REQ', 2026, 14, 3, 55)"));
             s.db->exec(QStringLiteral(
                 "update vexor_mat.item_requisicao set quantidade_retirada = 3, data_atendimento = localtimestamp(0) "
                 " where ano_requisicao = 2026 and numero_requisicao = 14"));

         }},
        {"header date change",
         [](Sessao &s, int) {
             ValidacaoEstoque v;
             v.setDatabaseName(s.alias);
             v.travaRequisicao(qlonglong(2026), qlonglong(15));
             // Requisition 15 moves from last month to today with its 3 units of 7001: this
             // month's quota use rises from 15 to 18, while the quantity reserved from stock stays
             // the same.
             s.db->exec(QStringLiteral("update vexor_mat.requisicao set data = date_trunc('day', localtimestamp(0)) "
                                       "where ano_requisicao = 2026 and numero_requisicao = 15"));
         }},
        {"item delete",
         [](Sessao &s, int) {
             // Asks for no lock itself, so the locking order here rests on what the server does
             // for the DELETE. Run in both sessions, the second finds no row left.
             s.db->exec(QStringLiteral("delete from vexor_mat.item_requisicao "
                                       "where ano_requisicao = 2026 and numero_requisicao = 16"));
         }},
    };
    return lista;
}

// Before each round: 20 of 7001 in stock and a monthly quota of 20, of which the
// paths' requisitions hold 3 each this month (requisition 15 last month, so its
// date change takes 3 more).
void preparaRodada()
{
    // The figures the statements below set: requisitions 11, 12, 13, 14 and 16 hold 5 x 3 = 15 of
    // 7001 this month, and requisition 15 holds 3 from last month, so 18 are reserved. The quota
    // becomes 15 + 3 = 18 and the stock 18 + 3 = 21, leaving room for 3 more in each. Two item
    // saves would need 15 + 6 = 21 of the quota, so only one can commit.
    const QString hoje = QStringLiteral("date_trunc('day', localtimestamp(0))");
    // Requisitions 10 and 17 start without items because item save inserts into them; 14 starts
    // approved in full, 3 of 3, for the withdrawal to issue.
    TestDatabase::instance().exec(
        QStringLiteral("delete from vexor_mat.item_requisicao; delete from vexor_mat.requisicao;"
                       "delete from vexor_mat.conta_corrente_estoque where especie = 'REQ';")
        + sqlRequisicao(10, hoje, {}) + sqlRequisicao(17, hoje, {}) + sqlRequisicao(11, hoje, {{7001, 3, 0}})
        + sqlRequisicao(12, hoje, {{7001, 3, 0}}) + sqlRequisicao(13, hoje, {{7001, 3, 0}, {7002, 2, 0}})
        + sqlRequisicao(14, hoje, {{7001, 3, 3}})
        + sqlRequisicao(15, QStringLiteral("date_trunc('month', localtimestamp(0)) - interval '1 month'"),
                        {{7001, 3, 0}})
        + sqlRequisicao(16, hoje, {{7001, 3, 0}})
        // Room for one of the two paths that take more, not for both.
        + QStringLiteral("update vexor_mat.cota_consumo set quantidade = 15 + 3 where codigo_material = 7001;"
                         "update vexor_mat.conta_corrente_estoque set quantidade = 18 + 3 where codigo_material = 7001 "
                         "and especie = 'NFE'"));
}

// Runs the paths in pairs, each with itself included, at the same time in two sessions. A session
// may commit, be refused by the window's checks or be refused by the server with a VX state. Who
// gets the locks first varies, so each pair has several rounds.
TEST_F(LimitesServidorTest, AnyTwoWritingPathsOnOneMaterialNeitherDeadlockNorOverdraw)
{
    const auto &lista = caminhos();
    const int rodadas = 3;
    int corridas = 0;
    for (int a = 0; a < lista.size(); ++a) {
        for (int b = a; b < lista.size(); ++b) {
            SCOPED_TRACE(std::string(lista[a].nome) + " / " + lista[b].nome);
            for (int r = 0; r < rodadas; ++r) {
                preparaRodada();
                // Withdrawal runs as the superuser because suite users may not insert stock
                // movements; the privilege test below expects 42501 for that.
                const auto usuario = [](const Passo &p) {
                    return QString::fromLatin1(p.nome) == QLatin1String("withdrawal") ? QStringLiteral("postgres")
                                                                                       : usuarioSuite();
                };
                Sessao sa(QStringLiteral("Data_Base_A"), usuario(lista[a]));
                Sessao sb(QStringLiteral("Data_Base_B"), usuario(lista[b]));
                std::barrier juntos(2);
                QString falhaA, falhaB;
                auto roda = [&juntos](Sessao &s, const Passo &p, int lado, QString &falha) {
                    // Holds each thread until both have arrived, so neither gets a head start and
                    // the transactions can overlap.
                    juntos.arrive_and_wait();
                    s.db->startTransaction();
                    // An exception leaving a thread's function would end the process, so refusals
                    // and database errors are caught here and a fault goes back in `falha`, which
                    // the main thread checks after the joins.
                    try {
                        p.corre(s, lado);
                        // Keeps the locks a little longer, so the other session is likely to run
                        // into them.
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                        // Stays within the try because a check deferred to the end of the
                        // transaction raises its refusal here, not at the statement.
                        s.db->commit();
                    } catch (const Abort &) {
                        s.db->rollback();
                    } catch (const EDatabaseError &e) {
                        s.db->rollback();
                        // The server's own refusal is a refusal; anything else is a fault.
                        if (!e.sqlState().startsWith(QLatin1String("VX")))
                            falha = e.sqlState() + QStringLiteral(": ") + e.message();
                    }
                };
                // Same path twice: the second session runs it on the same rows.
                std::thread ta([&] { roda(sa, lista[a], 0, falhaA); });
                // `lado` 1 sends this session's item save to requisition 17 instead of 10; the
                // other paths ignore it.
                std::thread tb([&] { roda(sb, lista[b], 1, falhaB); });
                ta.join();
                tb.join();
                EXPECT_EQ(falhaA.toStdString(), "");
                EXPECT_EQ(falhaB.toStdString(), "");
                // Asked after both sessions have ended, so it sees just what was committed. For
                // two item saves, a quota use of 18 against 18 passes, and 21 would fail.
                EXPECT_EQ(valor(QStringLiteral("select vexor_mat_pkg_requisicao_reservado.saldo_disponivel(7001, 1, "
                                               "null) >= 0 and (select f.consumido + f.requisitado <= f.cota from "
                                               "vexor_mat.figuras_cota_periodo(1, 55, 7001, localtimestamp(0)) f)")),
                          "t");
                ++corridas;
            }
        }
    }
    // Seven paths give 7 x 8 / 2 = 28 pairs, since `b` starts at `a`. An eighth path would make it
    // 36, so a change to caminhos needs this number changed too.
    EXPECT_EQ(corridas, 28 * rodadas);
}

// Another module's change of a row the order list names: a change of nothing the
// list shows touches no list row; a rename reaches the rows.
TEST_F(LimitesServidorTest, OtherModulesUpdatesTouchListRowsOnlyWhenTheyChangeWhatTheListShows)
{
    TestDatabase::instance().exec(QStringLiteral(
        "insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,"
        " codigo_empresa) values (901, 901, 'TROCA DE ROLAMENTO', 1) on conflict do nothing"));
    // xmin is the id of the transaction that wrote the row version, so it changes whenever the row
    // is written again, even with equal values. Comparing it finds a rewrite that the other
    // columns would hide.
    const QString linha = QStringLiteral("select xmin::text || ' ' || razao_social_empresa from "
                                         "vexor_man.ordem_servico_lista where sequencial_ordem_servico = 901");
    const QString antes = valor(linha);
    TestDatabase::instance().exec(
        QStringLiteral("update vexor_fis.empresa set telefone = telefone where codigo_empresa = 1"));
    EXPECT_EQ(valor(linha).toStdString(), antes.toStdString());
    TestDatabase::instance().exec(
        QStringLiteral("update vexor_fis.empresa set razao_social = 'ALFA METAIS' where codigo_empresa = 1"));
    EXPECT_TRUE(valor(linha).endsWith(QLatin1String(" ALFA METAIS"))) << valor(linha).toStdString();
    // The seed runs once per process, so the company's name has to be put back for later tests.
    TestDatabase::instance().exec(QStringLiteral(
        "update vexor_fis.empresa set razao_social = 'METALÚRGICA ALFA LTDA' where codigo_empresa = 1;"
        "delete from vexor_man.ordem_servico where sequencial_ordem_servico = 901"));
}

// Least privilege -----------------------------------------------------------------------------

TEST_F(LimitesServidorTest, SuiteUsersWriteOnlyWhatTheWindowsWrite)
{
    // The cases share this requisition with no cleaning between them, so their order counts: the
    // item delete comes after the item update.
    requisicao(1, QStringLiteral("localtimestamp(0)"), {{7002, 4, 0}});
    struct Caso {
        const char *nome;
        QString sql;
        bool permitido;
    };
    // PostgreSQL checks rights before it looks at rows, so a refused case gives 42501 even when
    // its table is empty. objeto_industria appears twice because its cost object may be written
    // and its description may not, a right given per column. The permitted statements must also
    // keep the limits: the item goes to 5, within the 20 in stock.
    const QList<Caso> casos = {
        {"become an approver", "update vexor_mat.grupo_usuario set autoriza_requisicao = 1", false},
        {"raise a quota", "update vexor_mat.cota_consumo set quantidade = 9999", false},
        {"allow negative stock", "update vexor_mat.material set permite_estoque_negativo = 1", false},
        {"a right of an employee", "update vexor_rh.funcionario set excluir_requisicao = 1", false},
        {"a company permission", "insert into vexor.usuario_empresa (usuario, codigo_empresa) values ('X', 1)", false},
        {"the configuration", "update vexor.config_vexor set plano_contas_unificado = 1", false},
        {"a stock movement", "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, "
                             "data_saldo, operacao, especie, quantidade) values (7002, 1, localtimestamp, 'E', "
                             "'NFE', 100)", false},
        {"a reservation", "update vexor_mat.requisicao_reservado set quantidade = 0", false},
        {"a kept balance", "delete from vexor_mat.saldo_estoque_mes", false},
        {"an order list row", "delete from vexor_man.ordem_servico_lista", false},
        {"equipment other than its cost object", "update vexor_man.objeto_industria set descricao = 'X'", false},
        // What the windows write.
        {"an item", "update vexor_mat.item_requisicao set quantidade_requisitada = 5", true},
        {"a requisition header", "update vexor_mat.requisicao set observacoes = 'ok'", true},
        {"an item delete", "delete from vexor_mat.item_requisicao", true},
        {"equipment moved to a cost object", "update vexor_man.objeto_industria set codigo_objeto_custo = "
                                             "codigo_objeto_custo", true},
        {"a register", "update vexor_man.risco_servico_os set descricao = descricao", true},
        {"a requisition number", "select nextval('vexor_mat.sq_numero_requisicao')", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(estadoSql(c.sql).toStdString(), c.permitido ? "" : "42501");
    }
}

} // namespace
