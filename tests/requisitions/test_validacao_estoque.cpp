/*
 * Checks stock, quota and account rules of requisition items against a real PostgreSQL database
 * seeded once with fixed rows. Tests call ValidacaoEstoque through a connection opened for that
 * test, and compare the answers with tables of expected codes, messages and figures. The seeded
 * rows and the tables of movements, items and quotas are shared state, so a test that writes them
 * clears them before it ends. The last part saves items from two threads, where the lock, the
 * check and the insert must sit in one transaction for exactly one save to succeed.
 */
#include <QAbstractButton>

#include "Database.h"
#include "Query.h"
#include "Recusa.h"
#include "ScriptedDialogs.h"
#include "TDBEdit.h"
#include "TestDatabase.h"
#include "ValidacaoEstoque.h"

#include <QApplication>
#include <QWidget>
#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <thread>

// Stock and account rules of requisition items, on a small world:
//
// Companies   1 (central warehouse 102), 2 (a branch of 1), 3 (no warehouse at all)
// Warehouses  101 ALMOX MANUTENÇÃO, 102 ALMOX CENTRAL (central), 103 ALMOX OBRA (company 1),
//             201 ALMOX FILIAL (company 2)
// Materials   5001 own warehouse 101, kept in 101 and 102
//             5002 own warehouse 201, kept in 201, 103 (inactive there) and 102
//             5003 kept nowhere
//             5004 may go negative, kept in 101
//             5005 group that allows every account; 5006 group with configured accounts;
//             5007 quota-controlled family, kept in 101 and 102
// Groups      11 own account 3001; 12 every account; 13 accounts per cost object (3002 for 55)
// Accounts    3001 MANUTENÇÃO (charged to cost object 55 only), 3002 CONSUMO (55 and 60),
//             3003 INATIVA, 3004 NÃO FINANCEIRA, 3005 SINTÉTICA (has child 3006),
//             3006 ANALÍTICA FILHA, 3007 SEM CENTRO DE CUSTO; chart of company 1
namespace {

// Gives a test its own connection and validator over the common seeded rows. Tests may add
// movements, items, quotas and configuration, but the seeded codes must keep their meaning,
// because the expected values throughout are worked out from them.
class ValidacaoEstoqueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Google Test calls SetUpTestSuite again on a repeated run in the same process. The static
        // flag keeps the rows, which have fixed codes, from being inserted a second time.
        static bool feito = false;
        if (feito)
            return;
        feito = true;
        // Some rows differ in just one respect so that a refusal has a single cause. Account 3003
        // has an accounting account and fails only on ativo; 3004 is active but has no accounting
        // account; 3005 has one, but of type 'S' and with a child. Material 5002 has a stock
        // record in 103 with ativo 0, which is a different case from having no record there, as
        // for 5003.
        TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values
  (1, 'METALÚRGICA ALFA LTDA'), (2, 'ALFA FILIAL NORTE'), (3, 'GAMA SERVIÇOS');
insert into vexor_fis.filial (codigo_empresa, codigo_empresa_filial) values (1, 2);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values
  (55, 'MANUTENÇÃO MECÂNICA', 1), (60, 'UTILIDADES', 1), (61, 'ADMINISTRAÇÃO', 1);
insert into vexor_ger.empenho (codigo_empenho, descricao, tipo_empenho_financeiro, ativo) values
  (3001, 'MANUTENÇÃO', 1, 1), (3002, 'CONSUMO', 1, 1), (3003, 'INATIVA', 1, 0),
  (3004, 'NÃO FINANCEIRA', 0, 1), (3005, 'SINTÉTICA', 1, 1), (3006, 'ANALÍTICA FILHA', 1, 1),
  (3007, 'SEM CENTRO DE CUSTO', 1, 1);
insert into vexor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, codigo_conta_pai,
                                      tipo, possui_centro_custo) values
  (901, 1, 3001, 'MANUTENÇÃO', null, 'A', 1), (902, 1, 3002, 'CONSUMO', null, 'A', 1),
  (903, 1, 3003, 'INATIVA', null, 'A', 1), (905, 1, 3005, 'SINTÉTICA', null, 'S', 1),
  (906, 1, 3006, 'ANALÍTICA FILHA', 905, 'A', 1), (907, 1, 3007, 'SEM CENTRO DE CUSTO', null, 'A', 0);
insert into vexor_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values
  (901, 55), (902, 55), (902, 60);
insert into vexor_mat.unidade_medida values ('UN', 'Unidade');
insert into vexor_mat.especie (codigo_especie, descricao) values
  ('REQ', 'Requisição'), ('NFE', 'Nota fiscal de entrada'), ('INV', 'Inventário');
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'GERAL', 0), (2, 'EPI', 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, codigo_empenho, permite_todas_contas_consumo) values
  (1, 11, 'COM CONTA PRÓPRIA', 3001, 0), (1, 12, 'TODAS AS CONTAS', null, 1), (1, 13, 'POR OBJETO DE CUSTO', null, 0),
  (2, 21, 'LUVAS', 3002, 0);
insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo) values
  (1, 13, 3002, 55);
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, central) values
  (101, 'ALMOX MANUTENÇÃO', 1, 0), (102, 'ALMOX CENTRAL', 1, 1), (103, 'ALMOX OBRA', 1, 0),
  (201, 'ALMOX FILIAL', 2, 0);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
                                codigo_almoxarifado, permite_estoque_negativo) values
  (5001, 'ROLAMENTO 6205', 'UN', 1, 11, 101, 0), (5002, 'CORREIA A-42', 'UN', 1, 11, 201, 0),
  (5003, 'RETENTOR 40X52', 'UN', 1, 11, null, 0), (5004, 'ÓLEO ISO 68', 'UN', 1, 11, 101, 1),
  (5005, 'CHAVE COMBINADA 13', 'UN', 1, 12, null, 0), (5006, 'GRAXA LÍTIO', 'UN', 1, 13, null, 0),
  (5007, 'LUVA NITRÍLICA', 'UN', 2, 21, null, 0);
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado, ativo) values
  (5001, 101, 1), (5001, 102, 1), (5002, 201, 1), (5002, 103, 0), (5002, 102, 1), (5004, 101, 1),
  (5007, 101, 1), (5007, 102, 1);
insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, codigo_empresa) values
  (2026, 1, localtimestamp(0), 1), (2026, 2, localtimestamp(0), 1), (2026, 3, localtimestamp(0), 1);
)SQL"));
    }

    // The Database must be registered under its name and attached to the open connection before
    // the validator exists and is used. The tests that use this validator never give it a database
    // name.
    void SetUp() override
    {
        m_conn = TestDatabase::instance().connect();
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(m_conn);
        v = std::make_unique<ValidacaoEstoque>();
    }
    // Teardown runs in the reverse order of SetUp. The validator and the Database go first because
    // they work over m_conn, which the fixture opened and therefore finishes itself.
    void TearDown() override
    {
        v.reset();
        db.reset();
        PQfinish(m_conn);
    }

    static void exec(const QString &sql) { TestDatabase::instance().exec(sql); }
    static QString valor(const QString &sql) { return TestDatabase::instance().valor(sql); }
    // Deleting before inserting keeps a single configuration row, so the value read back does not
    // depend on what an earlier test left.
    static void plano(int p) { exec(QStringLiteral("delete from vexor.config_vexor; "
                                                   "insert into vexor.config_vexor (plano_contas_unificado) values (%1)")
                                        .arg(p)); }
    // Movements of a material in a warehouse, each (days ago, 'E'/'S', quantity, unit price).
    static void movimenta(int material, int almox, const QString &linhas)
    {
        // A tuple needs six values, in the order days ago, operation, kind, quantity, unit price
        // and cost object. Negative days give a future date: -10 is ten days ahead. The cast of oc
        // matters when every tuple passes null there, since PostgreSQL would then type the column
        // as text and refuse it for a numeric code.
        exec(QStringLiteral("insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, "
                            "data_saldo, operacao, especie, quantidade, valor_unitario, codigo_objeto_custo) "
                            "select %1, %2, localtimestamp(0) - make_interval(days => d), op, esp, q, pr, oc::bigint "
                            "from (values %3) t(d, op, esp, q, pr, oc)")
                 .arg(material)
                 .arg(almox)
                 .arg(linhas));
    }

    PGconn *m_conn = nullptr;
    std::unique_ptr<Database> db;
    std::unique_ptr<ValidacaoEstoque> v;
};

// Default warehouse ----------------------------------------------------------------

TEST_F(ValidacaoEstoqueTest, DefaultWarehouseIsOwnThenFirstActiveThenCentralThenNone)
{
    // An empty almox means that no warehouse is expected and that the refusal in mensagem is. The
    // cases follow the order of preference, so a change to that order shows up as a different
    // code: for company 1 and material 5001, both 101 and 102 would be valid answers and only the
    // own warehouse 101 passes.
    struct Caso {
        int empresa, material;
        std::optional<int> almox;
        QString nome, mensagem;
    } casos[] = {
        // Own warehouse wins though the central one also keeps the material.
        {1, 5001, 101, "ALMOX MANUTENÇÃO", {}},
        // Own warehouse of another company; 103 inactive; first active of company 1.
        {1, 5002, 102, "ALMOX CENTRAL", {}},
        // Kept in no warehouse of the company: the central one.
        {1, 5003, 102, "ALMOX CENTRAL", {}},
        {2, 5002, 201, "ALMOX FILIAL", {}},
        // No stock record and no central warehouse.
        {3, 5001, std::nullopt, {}, "Este material não possui almoxarifado cadastrado para a empresa 3!"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("empresa %1 material %2").arg(c.empresa).arg(c.material).toStdString());
        const auto r = v->almoxarifadoPadrao(c.empresa, c.material);
        if (c.almox) {
            EXPECT_EQ(r.codigo.toLongLong(), *c.almox);
            EXPECT_EQ(r.nome, c.nome);
            EXPECT_FALSE(r.recusa);
        } else {
            EXPECT_TRUE(r.codigo.isNull());
            // ASSERT leaves the test here when there is no refusal, because the lines below
            // dereference it.
            ASSERT_TRUE(r.recusa);
            EXPECT_EQ(r.recusa->mensagem, c.mensagem);
            EXPECT_EQ(r.recusa->tipo, Dialogs::Kind::Error);
            EXPECT_FALSE(r.recusa->interrompe); // the operation goes on with the warehouse empty
        }
    }
}

// Validation is stricter than the choice of a default. Material 5003 gets the central warehouse
// 102 as its default in the test above, yet the same pair is refused here, because the material
// has no stock record there. An inactive record, as for 5002 in 103, gets its own message instead
// of the general one.
TEST_F(ValidacaoEstoqueTest, WarehouseValidationNamesInactiveAndForeignWarehouses)
{
    struct Caso {
        int material, empresa, almox;
        QString nome, mensagem;
    } casos[] = {
        {5001, 1, 101, "ALMOX MANUTENÇÃO", {}},
        {5002, 1, 103, {},
         "Operação não permitida! Almoxarifado 103 desativado para o Material 5002! Verifique o cadastro de Materiais!"},
        {5002, 1, 201, {},
         "ATENÇÃO: O almoxarifado 201 não pertence a empresa 1, ou não pertence ao material 5002! Por favor, verifique! "},
        {5003, 1, 102, {},
         "ATENÇÃO: O almoxarifado 102 não pertence a empresa 1, ou não pertence ao material 5003! Por favor, verifique! "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.almox);
        const auto r = v->validaAlmoxarifado(c.material, c.empresa, c.almox);
        EXPECT_EQ(r.nome, c.nome);
        // A missing refusal is compared as an empty text, so one line covers both outcomes. A case
        // with an empty mensagem therefore demands that nothing was refused.
        EXPECT_EQ(r.recusa ? r.recusa->mensagem : QString(), c.mensagem);
    }
}

// Stock, reservations and kept balances ---------------------------------------------------

TEST_F(ValidacaoEstoqueTest, AvailabilityCountsOtherUsersOpenReservations)
{
    // Stock is the sum of entries less issues: 10 - 7 = 3 for material 5001. Material 5004 gets 1
    // unit, which the item inserted below reserves in full, so its available figure is exactly 0.
    movimenta(5001, 101, QStringLiteral("(40, 'E', 'NFE', 10, 2.5, null), (3, 'S', 'REQ', 7, 0, 55)"));
    movimenta(5004, 101, QStringLiteral("(5, 'E', 'NFE', 1, 3.0, null)"));
    // Another requisition holds 5 of the 3 left: available -2.
    exec("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, "
         "codigo_almoxarifado, quantidade_requisitada) values (2026, 1, 5001, 101, 5), (2026, 1, 5004, 101, 1)");

    // Nothing here writes the reservation directly. It follows from the row inserted in
    // item_requisicao, and available is stock less reserved: 3 - 5 = -2. A negative figure is
    // reported as it is, not raised to zero.
    const auto p = v->posicaoEstoque(5001, 101);
    EXPECT_DOUBLE_EQ(p.estoque, 3);
    EXPECT_DOUBLE_EQ(p.reservado, 5);
    EXPECT_DOUBLE_EQ(p.disponivel, -2);
    // The codes are passed as Value because they may be null, as a further check below does for
    // the warehouse. An empty result means there is no objection.
    const auto recusa = v->verificaDisponibilidade(qlonglong(5001), qlonglong(101));
    ASSERT_TRUE(recusa);
    EXPECT_EQ(recusa->tipo, Dialogs::Kind::Information);
    EXPECT_EQ(recusa->mensagem,
              "Quantidade de estoque insuficiente! (Saldo Estoque: 3,000; Reservado: 5,000; Disponível: -2,000)");
    // The requisition that holds the reservation sees its own stock as available.
    EXPECT_DOUBLE_EQ(v->posicaoEstoque(5001, 101, qlonglong(2026), qlonglong(1)).disponivel, 3);
    // Nothing available, but the material may go negative.
    EXPECT_DOUBLE_EQ(v->posicaoEstoque(5004, 101).disponivel, 0);
    EXPECT_FALSE(v->verificaDisponibilidade(qlonglong(5004), qlonglong(101)));
    // No warehouse yet: nothing to check.
    EXPECT_FALSE(v->verificaDisponibilidade(qlonglong(5001), Value()));
    // Thousands are grouped in the message.
    EXPECT_EQ(ValidacaoEstoque::mensagemEstoqueInsuficiente({1234.5, 0, 0, false}),
              "Quantidade de estoque insuficiente! (Saldo Estoque: 1.234,500; Reservado: 1.234,500; Disponível: 0,000)");
    // Later tests count on starting from no movements and no items. The race for the last units,
    // for example, needs exactly 10 units of 5001 in warehouse 101. Removing the items also
    // removes their reservations.
    exec("delete from vexor_mat.item_requisicao; delete from vexor_mat.conta_corrente_estoque");
}

// Runs one requisition through its life and reads its reservation after each step. The steps
// depend on each other and cannot be reordered: when the requisition is reopened, the expected
// 6@102 comes from the quantity and the warehouse set two and three steps earlier. The last step
// deletes the item, so nothing is left to clean up.
TEST_F(ValidacaoEstoqueTest, ReservationsFollowItemsAndTheRequisitionStatus)
{
    // Returns quantity and warehouse as one text, such as 4@101. An aggregate without grouping
    // yields a row even when no reservation exists, and coalesce turns its nulls into 0@0.
    auto reservado = [] {
        return valor("select coalesce(sum(quantidade), 0)::int || '@' || coalesce(max(codigo_almoxarifado), 0) "
                     "from vexor_mat.requisicao_reservado where ano_requisicao = 2026 and numero_requisicao = 2");
    };
    // Fulfilment and cancellation must drop the reservation without touching the item, and undoing
    // them must bring it back from the item. A quantity of 0 counts as no reservation at all, so
    // the warehouse also reads 0.
    struct Passo {
        const char *sql;
        const char *esperado;
    } passos[] = {
        {"insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material, "
         "codigo_almoxarifado, quantidade_requisitada) values (2026, 2, 5001, 101, 4)", "4@101"},
        {"update vexor_mat.item_requisicao set quantidade_requisitada = 6 where numero_requisicao = 2", "6@101"},
        {"update vexor_mat.item_requisicao set codigo_almoxarifado = 102 where numero_requisicao = 2", "6@102"},
        {"update vexor_mat.requisicao set atendida = 1 where numero_requisicao = 2", "0@0"},
        {"update vexor_mat.requisicao set atendida = 0 where numero_requisicao = 2", "6@102"},
        {"update vexor_mat.requisicao set data_cancelamento = localtimestamp(0) where numero_requisicao = 2", "0@0"},
        {"update vexor_mat.requisicao set data_cancelamento = null where numero_requisicao = 2", "6@102"},
        {"update vexor_mat.item_requisicao set quantidade_requisitada = 0 where numero_requisicao = 2", "0@0"},
        {"update vexor_mat.item_requisicao set quantidade_requisitada = 2 where numero_requisicao = 2", "2@102"},
        {"delete from vexor_mat.item_requisicao where numero_requisicao = 2", "0@0"},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.sql);
        exec(QString::fromUtf8(p.sql));
        EXPECT_EQ(reservado(), QString::fromUtf8(p.esperado));
    }
}

// Compares the database functions for balance and average cost with a plain sum over the
// movements. The history is changed after it was written, because balances kept per month must
// follow updates and deletes as well as inserts.
TEST_F(ValidacaoEstoqueTest, KeptBalancesAnswerLikeTheWholeHistory)
{
    // Movements over three months and one in the future; then one changed and one deleted.
    movimenta(5002, 102, QStringLiteral("(95, 'E', 'NFE', 10, 2.0, null), (70, 'S', 'REQ', 4, 0, 55),"
                                        "(40, 'E', 'NFE', 30, 4.0, null), (0, 'S', 'REQ', 1, 0, 60),"
                                        "(0, 'E', 'INV', 2, 0, null), (-10, 'E', 'NFE', 100, 9.0, null)"));
    // The update turns the issue of 4 into 5 and the delete removes the inventory entry of 2. What
    // remains is +10, -5, +30, -1 and, ten days ahead, +100.
    exec("update vexor_mat.conta_corrente_estoque set quantidade = 5 "
         " where codigo_material = 5002 and operacao = 'S' and codigo_objeto_custo = 55;"
         "delete from vexor_mat.conta_corrente_estoque where codigo_material = 5002 and especie = 'INV'");
    // The dates fall before the history, on movements, between them and after the future one. The
    // expected balances are 0, 10, 10, 35, 35, 34 and 134 in this order.
    for (int dias : {200, 95, 80, 40, 1, 0, -30}) {
        SCOPED_TRACE(dias);
        const QString d = QStringLiteral("localtimestamp(0) - make_interval(days => %1)").arg(dias);
        // The limit is the start of the next day, so a movement at any hour of the chosen day is
        // counted. The result is compared as text, so the number of decimals must agree too, not
        // just the value.
        const QString porHistorico =
            valor(QStringLiteral("select coalesce(sum(case when operacao = 'E' then quantidade else -quantidade end), 0)"
                                 " from vexor_mat.conta_corrente_estoque where codigo_material = 5002"
                                 " and codigo_almoxarifado = 102 and data_saldo < date_trunc('day', %1) + interval '1 day'")
                      .arg(d));
        EXPECT_EQ(valor(QStringLiteral("select vexor_mat.estoque_atual_almoxarifado(5002, 102, %1)").arg(d)),
                  porHistorico);
        // Only entries with a price above zero weigh in the average. At 40 days that gives (10 * 2
        // + 30 * 4) / 40 = 3.5. The nullif avoids a division by zero before the first entry, where
        // coalesce then gives 0.
        const QString custoHistorico =
            valor(QStringLiteral("select coalesce(round(sum(quantidade * valor_unitario) / nullif(sum(quantidade), 0), 6), 0)"
                                 " from vexor_mat.conta_corrente_estoque where codigo_material = 5002 and operacao = 'E'"
                                 " and valor_unitario > 0 and data_saldo < date_trunc('day', %1) + interval '1 day'")
                      .arg(d));
        EXPECT_EQ(valor(QStringLiteral("select vexor_mat.custo_medio(5002, %1, 1)").arg(d)), custoHistorico);
    }
    // A null date sets no limit, so the future entry counts: 10 - 5 + 30 - 1 + 100 = 134.
    EXPECT_EQ(valor("select vexor_mat.estoque_atual_almoxarifado(5002, 102, null)"), "134.00000");
    // Another company's warehouses do not count in the average cost.
    EXPECT_EQ(valor("select vexor_mat.custo_medio(5002, localtimestamp(0), 2)"), "0");
    // A truncated history leaves no balance behind.
    exec("truncate vexor_mat.conta_corrente_estoque");
    // PostgreSQL fires no row-level delete triggers on TRUNCATE, so this path needs a check of its
    // own beside the delete above. It also leaves the tables empty for the next test.
    EXPECT_EQ(valor("select count(*) from vexor_mat.saldo_estoque_mes"), "0");
}

// Checks which months a quota of type M, B, T, S or A takes in. The monthly issues are 1, 2, 4 and
// 8, so a sum shows exactly which months were counted: 7 can only be January, February and April.
TEST_F(ValidacaoEstoqueTest, QuotaFiguresOfEveryPeriodType)
{
    // Issues to cost object 55 in January, February, April and July; 5 reserved in March.
    const int ano = QDate::currentDate().year();
    // The two issues of 100 must stay out of the sums: one is in warehouse 201, which belongs to
    // company 2, and the other is of kind INV instead of REQ. Requisition 90 is dated in March, so
    // its reservation of 5 belongs to March, whatever day the test runs.
    exec(QStringLiteral(
             "insert into vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo, operacao,"
             " especie, quantidade, codigo_objeto_custo) values"
             " (5007, 101, '%1-01-10', 'S', 'REQ', 1, 55), (5007, 102, '%1-02-10', 'S', 'REQ', 2, 55),"
             " (5007, 101, '%1-04-10', 'S', 'REQ', 4, 55), (5007, 101, '%1-07-10', 'S', 'REQ', 8, 55),"
             " (5007, 201, '%1-01-10', 'S', 'REQ', 100, 55), (5007, 101, '%1-01-11', 'S', 'INV', 100, 55);"
             "insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, codigo_empresa) values"
             " (%1, 90, '%1-03-05', 1);"
             "insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material,"
             " codigo_almoxarifado, codigo_objeto_custo, quantidade_requisitada) values (%1, 90, 5007, 101, 55, 5)")
             .arg(ano));
    // The month only selects the period that contains it. For type B, month 4 means March and
    // April: 4 issued and 5 reserved. For type T, month 7 means the third quarter: 8 issued and
    // nothing reserved.
    struct Caso {
        char tipo;
        int mes;
        double consumido, requisitado;
    } casos[] = {
        {'M', 2, 2, 0}, {'M', 3, 0, 5}, {'B', 2, 3, 0}, {'B', 4, 4, 5},
        {'T', 3, 3, 5}, {'T', 7, 8, 0}, {'S', 6, 7, 5}, {'A', 12, 15, 5},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 mês %2").arg(c.tipo).arg(c.mes).toStdString());
        // The quota row is replaced for each case, so exactly one period type is in force when the
        // figures are read.
        exec(QStringLiteral("delete from vexor_mat.cota_consumo;"
                            "insert into vexor_mat.cota_consumo values (1, 55, 5007, %1, '%2', 20)")
                 .arg(ano)
                 .arg(c.tipo));
        const auto q = v->cotaConsumo(1, 55, 5007, ano, c.mes);
        ASSERT_TRUE(q.existe);
        EXPECT_DOUBLE_EQ(q.cota, 20);
        EXPECT_DOUBLE_EQ(q.consumido, c.consumido);
        EXPECT_DOUBLE_EQ(q.requisitado, c.requisitado);
        // Consumption and open reservations both reduce the balance. For type B and month 4 that
        // is 20 - 4 - 5 = 11.
        EXPECT_DOUBLE_EQ(q.saldo, 20 - c.consumido - c.requisitado);
        // The requisition that holds the reservation does not count it against itself.
        EXPECT_DOUBLE_EQ(v->cotaConsumo(1, 55, 5007, ano, c.mes, qlonglong(ano), qlonglong(90)).requisitado, 0);
    }
    EXPECT_FALSE(v->cotaConsumo(1, 60, 5007, ano, 1).existe);
    exec("delete from vexor_mat.cota_consumo; delete from vexor_mat.item_requisicao;"
         "delete from vexor_mat.conta_corrente_estoque");
}

// Accounts ---------------------------------------------------------------------------------

// The item record as the item window holds it.
std::unique_ptr<Query> registroItem(const Value &material, const Value &conta, const Value &objetoCusto = {})
{
    // The row is built from constants and needs no table behind it. The casts fix the field types,
    // and varchar(100) leaves room for the descriptions that validation writes. The values are set
    // in edit mode and posted, so the caller receives a record that is open but not being edited.
    // A null Value leaves the field null, which stands for an account not yet entered.
    auto q = std::make_unique<Query>();
    q->setSqlText(QStringLiteral(
        "select 0::bigint codigo_material, 0::bigint codigo_empenho, ''::varchar(100) \"Descricao_Empenho\","
        " 0::bigint codigo_objeto_custo, ''::varchar(100) \"Descrição Objeto Custo\" from dual"));
    q->open();
    q->edit();
    q->fieldByName("codigo_material").setValue(material);
    q->fieldByName("codigo_empenho").setValue(conta);
    q->fieldByName("codigo_objeto_custo").setValue(objetoCusto);
    q->post();
    return q;
}

// The same account may pass under one chart and fail under the other. Account 3004 is accepted for
// material 5005 with the separate chart and refused with the unified one, where it has no
// accounting account.
TEST_F(ValidacaoEstoqueTest, AccountValidationUnderBothCharts)
{
    const QString naoCadastrado = QStringLiteral(
        " não cadastrado no grupo de família do material, não visível no módulo financeiro ou não permitido para o usuário!");
    // The expected descricao is filled in on refusals too, as for 3002 with material 5001: the
    // user sees the name of the account that was refused. It stays empty only when there is no
    // account or the code is unknown.
    struct Caso {
        int plano, empresa;
        Value material, conta;
        QString mensagem, descricao;
    } casos[] = {
        {0, 1, 5001, {}, "Informar Empenho!", {}},
        {0, 1, 5001, 3003, "Empenho Desativado!!", "INATIVA"},
        // The group's own account, though not configured per cost object.
        {0, 1, 5001, 3001, {}, "MANUTENÇÃO"},
        {0, 1, 5001, 3002, "Empenho" + naoCadastrado, "CONSUMO"},
        {0, 1, 5005, 3004, {}, "NÃO FINANCEIRA"},
        {0, 1, 5006, 3002, {}, "CONSUMO"},
        {0, 1, 5006, 3001, "Empenho" + naoCadastrado, "MANUTENÇÃO"},
        // Unknown: not "deactivated", refused by the list.
        {0, 1, 5001, 9999, "Empenho" + naoCadastrado, {}},
        {1, 1, 5005, {}, "Informar Conta Contábil!", {}},
        {1, 1, 5005, 3006, {}, "ANALÍTICA FILHA"},
        // A parent account and an account without an accounting account of the company.
        {1, 1, 5005, 3005, "Conta Contábil" + naoCadastrado, "SINTÉTICA"},
        {1, 1, 5005, 3004, "Conta Contábil" + naoCadastrado, "NÃO FINANCEIRA"},
        // The branch uses the chart of the company it belongs to; company 3 has none.
        {1, 2, 5001, 3001, {}, "MANUTENÇÃO"},
        {1, 3, 5001, 3001, "Conta Contábil" + naoCadastrado, "MANUTENÇÃO"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("plano %1 empresa %2 material %3 conta %4")
                         .arg(c.plano)
                         .arg(c.empresa)
                         .arg(c.material.toString(), c.conta.toString())
                         .toStdString());
        plano(c.plano);
        // The setting changes between cases on the same validator, so the value must come from the
        // table at each call and not be remembered from an earlier one.
        EXPECT_EQ(v->planoContasUnificado(), c.plano);
        auto item = registroItem(c.material, c.conta);
        // Validation both returns a result and writes the account's description into the record
        // passed to it. The binding is separate from the verdict: account 3005 under the unified
        // chart is refused, yet vinculo is expected to be present.
        const auto r = v->validaContaContabil(*item, c.empresa, c.plano, true);
        EXPECT_EQ(r.recusa ? r.recusa->mensagem : QString(), c.mensagem);
        if (r.recusa) {
            EXPECT_EQ(r.recusa->tipo, Dialogs::Kind::Warning);
            EXPECT_EQ(r.recusa->campo, "CODIGO_EMPENHO");
        }
        EXPECT_EQ(item->fieldByName("Descricao_Empenho").asString(), c.descricao);
        // The binding runs only under the unified chart, and only for an active account.
        EXPECT_EQ(r.vinculo.has_value(), c.plano == 1 && !c.conta.isNull() && c.descricao != "INATIVA");
    }
    exec("delete from vexor.config_vexor");
    EXPECT_EQ(v->planoContasUnificado(), 0); // no configuration row: the separate chart
}

// Checks the list offered to the user against the same rules that validation applies, so an
// account that can be picked is also one that is accepted.
TEST_F(ValidacaoEstoqueTest, AccountListPerGroupAndChart)
{
    auto lista = [&](int plano, int material, int empresa) {
        Query q;
        q.setSql(ValidacaoEstoque::sqlListaContas(plano));
        // The two charts use different statements, and a statement need not have both parameters.
        // The lookup gives a null pointer for an absent one, which is then skipped.
        if (Param *p = q.params().find("material"))
            p->setValue(material);
        if (Param *p = q.params().find("codigo_empresa"))
            p->setValue(empresa);
        q.open();
        std::set<qlonglong> codigos;
        for (q.first(); !q.eof(); q.next())
            codigos.insert(q.fieldByName("Código").asInteger());
        return codigos;
    };
    EXPECT_EQ(lista(0, 5001, 1), (std::set<qlonglong>{3001}));
    EXPECT_EQ(lista(0, 5006, 1), (std::set<qlonglong>{3002}));
    // The group of 5005 allows every account, so only the inactive 3003 is missing. Under the
    // unified chart, below, 3004 drops out for lack of an accounting account and 3005 because it
    // is a parent.
    EXPECT_EQ(lista(0, 5005, 1), (std::set<qlonglong>{3001, 3002, 3004, 3005, 3006, 3007}));
    EXPECT_EQ(lista(1, 5005, 1), (std::set<qlonglong>{3001, 3002, 3006, 3007}));
    EXPECT_EQ(lista(1, 5005, 2), (std::set<qlonglong>{3001, 3002, 3006, 3007}));
    EXPECT_EQ(lista(1, 5005, 3), (std::set<qlonglong>{}));
}

// Runs the same accounts through both uses of the binding, which differ in their field names and
// in what they report when the record may not change.
TEST_F(ValidacaoEstoqueTest, AccountDecidesTheCostObjectForBothUsers)
{
    using Uso = ValidacaoEstoque::UsoVinculo;
    // An empty editavel means that the result gives no instruction about the field. This happens
    // for the requisition item when the account has several cost objects and the record may not
    // change; the purchase request answers false in the same situation.
    struct Caso {
        bool solicitacao;
        int conta;
        bool podeAlterar;
        Value objetoCusto, descricao;
        std::optional<bool> editavel;
    } casos[] = {
        // One linked cost object: forced and locked.
        {false, 3001, true, qlonglong(55), "MANUTENÇÃO MECÂNICA", false},
        {true, 3001, true, qlonglong(55), "MANUTENÇÃO MECÂNICA", false},
        // Several: the user chooses, while the record may change.
        {false, 3002, true, qlonglong(61), "ESCOLHIDO", true},
        {false, 3002, false, qlonglong(61), "ESCOLHIDO", std::nullopt},
        {true, 3002, false, qlonglong(61), "ESCOLHIDO", false},
        // Not charged to cost objects, or no account: cleared and locked.
        {false, 3007, true, Value(), Value(), false},
        {true, 3007, true, Value(), QString(""), false},
        {true, 9999, true, Value(), QString(""), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 conta %2").arg(c.solicitacao ? "solicitação" : "item").arg(c.conta).toStdString());
        const Uso uso = c.solicitacao ? Uso::solicitacaoCompra() : Uso::itemRequisicao();
        Query registro;
        // The record starts with cost object 61, which is linked to none of these accounts. It is
        // therefore clear whether the binding replaced it with 55, cleared it or left the user's
        // choice alone.
        registro.setSqlText(QStringLiteral("select 61::bigint %1, 'ESCOLHIDO'::varchar(100) \"%2\" from dual")
                                .arg(uso.campoObjetoCusto, uso.campoDescricaoObjetoCusto));
        registro.open();
        const auto r = v->verificaContaContabil(registro, uso, qlonglong(c.conta), 1, c.podeAlterar);
        // The record was only opened, so the binding itself put it into edit mode, even in the
        // cases where the value stays the same. It does not post, which is left to the caller.
        EXPECT_TRUE(registro.isEditing());
        EXPECT_EQ(registro.fieldByName(uso.campoObjetoCusto).value().toLongLong(), c.objetoCusto.toLongLong());
        // A null converts to 0 in the comparison above, so this check is what tells a cleared
        // field from a stored zero.
        EXPECT_EQ(registro.fieldByName(uso.campoObjetoCusto).isNull(), c.objetoCusto.isNull());
        EXPECT_EQ(registro.fieldByName(uso.campoDescricaoObjetoCusto).asString(), c.descricao.toString());
        EXPECT_EQ(r.objetoCustoEditavel, c.editavel);
    }
    // The account data read for the purchase request carries its own tag.
    auto *q = v->findChild<Query *>("Q_ContaContabil");
    // The validator owns the query as a named child object. The last case of the table is a
    // purchase request, so the text checked here is the one from that use.
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->sqlText().startsWith("SELECT /*PRG #1598*/"));
}

TEST_F(ValidacaoEstoqueTest, CostObjectListRestriction)
{
    // With these rows group 13 allows 55 and 61 for account 3002 and 60 for account 3001. The
    // group's configuration and the account's own links (55 and 60 for 3002) now differ, so the
    // result shows which source was used.
    exec("insert into vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo)"
         " values (1, 13, 3002, 61), (1, 13, 3001, 60)");
    auto lista = [&](const QString &restricao) {
        Query q;
        // The restriction is a bare condition on the column "Objeto de Custo", without the word
        // where. The select is wrapped so that the condition can refer to that column name, and an
        // empty restriction leaves the list whole.
        q.setSqlText("select * from (select codigo_objeto_custo \"Objeto de Custo\" from vexor_ger.objeto_custo) T" +
                     (restricao.isEmpty() ? QString() : " where " + restricao));
        q.open();
        std::set<qlonglong> codigos;
        for (q.first(); !q.eof(); q.next())
            codigos.insert(q.field(0).asInteger());
        return codigos;
    };
    const auto varios = v->leContaContabil(qlonglong(3002), 1, "/*PRG# 1707*/");
    const auto um = v->leContaContabil(qlonglong(3001), 1, "/*PRG# 1707*/");
    EXPECT_EQ(varios.possuiObjetoCusto, 2);
    // Under the unified chart the account's own links decide, so 61 is absent although the group
    // allows it.
    EXPECT_EQ(lista(ValidacaoEstoque::restricaoObjetoCusto(1, varios, qlonglong(5006), qlonglong(3002))),
              (std::set<qlonglong>{55, 60}));
    // One linked cost object is forced by the binding; the list is not restricted.
    EXPECT_EQ(ValidacaoEstoque::restricaoObjetoCusto(1, um, qlonglong(5006), qlonglong(3001)), QString());
    // Under the separate chart the group's configuration for this account decides. The 60
    // configured for account 3001 must not show up.
    EXPECT_EQ(lista(ValidacaoEstoque::restricaoObjetoCusto(0, {}, qlonglong(5006), qlonglong(3002))),
              (std::set<qlonglong>{55, 61}));
    // No account yet (or a code that is no number): nothing can be configured for it.
    EXPECT_EQ(lista(ValidacaoEstoque::restricaoObjetoCusto(0, {}, qlonglong(5006), Value())), std::set<qlonglong>{});
    EXPECT_EQ(lista(ValidacaoEstoque::restricaoObjetoCusto(0, {}, "5006 or 1=1", qlonglong(3002))),
              std::set<qlonglong>{});
    // Only the two rows added above are removed. The link to cost object 55 belongs to the seeded
    // rows, and the account tests need it.
    exec("delete from vexor_mat.grupo_objeto_empenho where codigo_objeto_custo in (60, 61)");
}

TEST_F(ValidacaoEstoqueTest, RefusalShownFocusesTheBoundControlAndStops)
{
    auto &s = ScriptedDialogs::install();
    QWidget janela;
    janela.setObjectName("F_Teste");
    // The null account makes validation refuse, and the refusal names the field CODIGO_EMPENHO.
    // That name, not the name of a control, leads to the control to focus.
    auto item = registroItem(qlonglong(5001), Value());
    auto *material = new TDBEdit(&janela, "DBEdit1");
    auto *conta = new TDBEdit(&janela, "DBEdit5");
    material->setDataSource(item.get(), "CODIGO_MATERIAL");
    conta->setDataSource(item.get(), "CODIGO_EMPENHO");
    janela.show();
    QApplication::setActiveWindow(&janela);
    // Focus starts on the other control, so finding it on the account afterwards proves that it
    // was moved. The window must be shown and active for the application to report a focused
    // widget.
    material->setFocus();
    plano(0);
    const auto r = v->validaContaContabil(*item, 1, 0, true);
    ASSERT_TRUE(r.recusa);
    s.expectMessage(Dialogs::Kind::Warning, "Informar Empenho!", Dialogs::Ok);
    // The expected message has to be queued before this call, because the dialog is answered from
    // the script. Abort is thrown after the message, and this stops the caller's operation.
    EXPECT_THROW(mostraRecusa(*r.recusa, &janela), Abort);
    EXPECT_EQ(QApplication::focusWidget(), conta);
    // A refusal that lets the operation go on only shows its message.
    s.expectMessage(Dialogs::Kind::Error, "Este material não possui almoxarifado cadastrado para a empresa 3!",
                    Dialogs::Ok);
    EXPECT_NO_THROW(mostraRecusa(*v->almoxarifadoPadrao(3, 5001).recusa, &janela));
    s.verifyAllConsumed();
}

// Two users at once ----------------------------------------------------------------------------

// One user's save of an item on a connection of its own: lock and check, then
// write the item, in one transaction. The connection is registered here; the
// rules run on the user's thread.
struct Usuario {
    // Opens a separate connection under its own alias, which grava passes to its validator. Two
    // users therefore hold separate transactions and can really block each other, which they could
    // not do over one shared connection.
    explicit Usuario(const QString &alias) : alias(alias)
    {
        db = std::make_unique<Database>(alias);
        db->setParams({QStringLiteral("SERVER NAME=") + TestDatabase::instance().conninfo()});
        db->open();
    }
    // Returns the refusal's message, empty when saved.
    QString grava(const ValidacaoEstoque::ItemReserva &item, std::barrier<> &juntos)
    {
        // The validator is created on the thread that uses it, because a Qt object belongs to the
        // thread it was created in.
        ValidacaoEstoque v;
        v.setDatabaseName(alias);
        // Both read the same figures before either tries.
        v.posicaoEstoque(item.material.toDouble(), item.almoxarifado.toDouble());
        // The barrier holds both threads until each has read the position outside any transaction.
        // Both have then seen the units as free, so the outcome depends on travaEVerifica reading
        // the figures again once it holds the lock.
        juntos.arrive_and_wait();
        db->startTransaction();
        try {
            // The lock taken here lasts until commit or rollback. The insert below must come
            // before that point, or the other user could check against figures that lack this
            // reservation.
            if (auto r = v.travaEVerifica(item)) {
                db->rollback();
                return r->mensagem;
            }
            db->exec(QStringLiteral("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao,"
                                    " codigo_material, codigo_almoxarifado, codigo_objeto_custo, quantidade_requisitada)"
                                    " values ($1, $2, $3, $4, $5, $6)"),
                     {item.anoRequisicao, item.numeroRequisicao, item.material, item.almoxarifado, item.objetoCusto,
                      Value(item.quantidade)});
            db->commit();
        } catch (...) {
            // Ends the transaction before the error goes on, so that its locks do not keep the
            // other user waiting.
            db->rollback();
            throw;
        }
        return {};
    }
    QString alias;
    std::unique_ptr<Database> db;
};

TEST_F(ValidacaoEstoqueTest, TwoUsersCannotBothTakeTheLastUnitsOrTheLastOfAQuota)
{
    const int ano = QDate::currentDate().year();
    // Each warehouse gets 10 units. For 5007 that is enough for a save of 6 in both 101 and 102,
    // so stock cannot be the reason for a refusal in the quota race.
    movimenta(5001, 101, QStringLiteral("(10, 'E', 'NFE', 10, 1.0, null)"));
    movimenta(5007, 101, QStringLiteral("(10, 'E', 'NFE', 10, 1.0, null)"));
    movimenta(5007, 102, QStringLiteral("(10, 'E', 'NFE', 10, 1.0, null)"));
    exec(QStringLiteral("insert into vexor_mat.cota_consumo values (1, 55, 5007, %1, 'M', 10)").arg(ano));
    const int mes = QDate::currentDate().month();

    // In the first race the winner reserves 6 of 10, which leaves 4 for a request of 6; the
    // message shows these figures as seen by the loser. In the second the users take from
    // different warehouses, so serialising on material and warehouse would not be enough: the
    // quota they share must make one wait for the other.
    struct Corrida {
        int material, almoxA, almoxB;
        bool cota;
        QString recusa;
    } corridas[] = {
        // 6 + 6 of 10 in stock.
        {5001, 101, 101, false,
         "Quantidade de estoque insuficiente! (Saldo Estoque: 10,000; Reservado: 6,000; Disponível: 4,000)"},
        // 6 + 6 of a quota of 10, from two warehouses with stock enough.
        {5007, 101, 102, true, "Atençäo! Este material atingiu a cota de consumo para o Objeto de Custo informado! "},
    };
    for (const Corrida &c : corridas) {
        SCOPED_TRACE(c.material);
        Usuario a(QStringLiteral("Data_Base_A")), b(QStringLiteral("Data_Base_B"));
        // The two users save to different requisitions, 1 and 2, which exist in the seeded rows.
        // With the same requisition, its own reservation would be left out of the check and there
        // would be no conflict.
        auto item = [&](int numero, int almox) {
            ValidacaoEstoque::ItemReserva i;
            i.material = qlonglong(c.material);
            i.almoxarifado = qlonglong(almox);
            i.anoRequisicao = qlonglong(2026);
            i.numeroRequisicao = qlonglong(numero);
            i.quantidade = 6;
            i.controlaCota = c.cota;
            i.empresa = qlonglong(1);
            i.objetoCusto = qlonglong(55);
            i.anoCota = ano;
            i.mesCota = mes;
            return i;
        };
        std::barrier juntos(2);
        QString ra, rb;
        // Each thread writes only its own result text, and the texts are read after both joins, so
        // they need no lock.
        std::thread ta([&] { ra = a.grava(item(1, c.almoxA), juntos); });
        std::thread tb([&] { rb = b.grava(item(2, c.almoxB), juntos); });
        ta.join();
        tb.join();
        // Either user may win, so the test asks only that exactly one text is empty. Joining the
        // two then gives the loser's message, whichever thread it came from.
        EXPECT_TRUE(ra.isEmpty() != rb.isEmpty()) << ra.toStdString() << " / " << rb.toStdString();
        EXPECT_EQ(ra + rb, c.recusa);
        // Confirms in the database that a single save of 6 remains and that the refused user left
        // no reservation behind.
        EXPECT_EQ(valor(QStringLiteral("select sum(quantidade)::int from vexor_mat.requisicao_reservado "
                                       "where codigo_material = %1").arg(c.material)),
                  "6");
        exec("delete from vexor_mat.item_requisicao");
    }
    exec("delete from vexor_mat.cota_consumo; delete from vexor_mat.conta_corrente_estoque");
}

// A lock taken outside a transaction would be released before the item is written, so the call
// must fail there instead of giving an answer that protects nothing.
TEST_F(ValidacaoEstoqueTest, LockAndCheckNeedsTheSaveTransaction)
{
    ValidacaoEstoque::ItemReserva i;
    i.material = qlonglong(5001);
    i.almoxarifado = qlonglong(101);
    EXPECT_THROW(v->travaEVerifica(i), Exception);
    // Inside it: a material without a stock record still serialises, and the
    // quota check refuses a cost object without a quota.
    db->startTransaction();
    i.material = qlonglong(5003);
    i.almoxarifado = qlonglong(102);
    i.quantidade = 1;
    // Material 5003 has no stock, so the stock check would object to a quantity of 1. Switching it
    // off lets the quota check give the answer.
    i.verificaEstoque = false;
    i.controlaCota = true;
    i.empresa = qlonglong(1);
    i.objetoCusto = qlonglong(60);
    i.anoCota = 2026;
    i.mesCota = 1;
    const auto r = v->travaEVerifica(i);
    // The rollback comes before the assertion, which may leave the test early, so the transaction
    // is closed either way. The refusal is a returned value and stays valid after it.
    db->rollback();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensagem, "Atençäo! Este material não possui cota para o Objeto de Custo informado! ");
}

} // namespace
