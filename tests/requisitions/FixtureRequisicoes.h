#pragma once
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A small materials world for the requisition suites, loaded once per suite
// database. Keys are fixed so tests can name them. The test's login is POSTGRES.
//
// Companies     1 ALFA (requisitions expire: 10 days; default type 21; orders' type 20)
//               2 BETA (no expiry; default type 21; orders' type 20)
//               3 GAMA (no movement type for orders)
// Movement types (operation / classification / what they ask for)
//               20 S R industrial order   21 S R nothing        22 S T transfer
//               23 E R (entry)            24 S A (adjustment)   25 S R integration document
//               26 S R fleet order
// Employees     10 POSTGRES (the tester), 11 SUB1 (his subordinate), 12 OUTRO
// Cost object   1 MANUTENÇÃO
// Warehouses    1 CENTRAL, 2 OFICINA (company 1)
// Materials     5001 ROLAMENTO (family 1 without quota), 5002 FILTRO (family 2 with quota)
//               group rights of POSTGRES: requisitar and autoriza_requisicao on both groups
// Orders        801 (number 801), 802 (number 9802), industrial, company 1
namespace FixtureRequisicoes {

inline void carrega()
{
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'ALFA'), (2, 'BETA'), (3, 'GAMA');
insert into vexor_mat.especie (codigo_especie, descricao) values ('REQ', 'REQUISIÇÃO');
insert into vexor_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao, codigo_especie,
    informar_ordem_servico, ordem_servico, informar_documento_integracao) values
  (20, 'REQUISIÇÃO OS MANUTENÇÃO', 'S', 'R', 'REQ', 1, 'I', 0),
  (21, 'REQUISIÇÃO GERAL', 'S', 'R', 'REQ', 0, null, 0),
  (22, 'TRANSFERÊNCIA', 'S', 'T', 'REQ', 0, null, 0),
  (23, 'ENTRADA', 'E', 'R', 'REQ', 0, null, 0),
  (24, 'AJUSTE', 'S', 'A', 'REQ', 0, null, 0),
  (25, 'REQUISIÇÃO INTEGRAÇÃO', 'S', 'R', 'REQ', 0, null, 1),
  (26, 'REQUISIÇÃO OS FROTA', 'S', 'R', 'REQ', 1, 'F', 0);
insert into vexor_mat.parametro_materiais (codigo_empresa, cancelar_requisicao_automatic, dias_requisicao,
    requisicao_saida, tp_mov_os_manut_industrial) values
  (1, 1, 10, 21, 20), (2, 0, null, 21, 20), (3, 0, null, 21, null);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, id_entidade) values
  (10, 'TESTADOR', (select vexor.usuario_atual()), 1, 100),
  (11, 'SUBORDINADO', 'SUB1', 1, 101),
  (12, 'OUTRO', 'OUTRO', 1, 102);
insert into vexor_rh.funcionario_subordinado (codigo_funcionario, codigo_subordinado) values (10, 11);
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa) values (1, 'MANUTENÇÃO', 1);
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values (1, 'CENTRAL', 1), (2, 'OFICINA', 1);
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE');
insert into vexor_mat.familia (codigo_familia, nome, controla_cota_consumo) values (1, 'MECÂNICA', 0), (2, 'FILTROS', 1);
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome) values (1, 1, 'ROLAMENTOS'), (2, 2, 'FILTROS');
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo) values
  (5001, 'ROLAMENTO 6205', 'UN', 1, 1), (5002, 'FILTRO DE AR', 'UN', 2, 2);
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, requisitar, autoriza_requisicao) values
  (1, 1, (select vexor.usuario_atual()), 1, 1), (2, 2, (select vexor.usuario_atual()), 1, 1);
insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico, codigo_empresa)
  values (801, 801, 'TROCA DE ROLAMENTO', 1), (802, 9802, 'REVISÃO DA BOMBA', 1);
select setval('vexor_mat.sq_numero_requisicao', 1000);
)SQL"));
}

// One requisition of company 1 dated `diasAtras` days ago.
struct Requisicao {
    int numero;
    QString solicitante = QStringLiteral("POSTGRES");
    int diasAtras = 1;
    QString atendida = QStringLiteral("null");
    bool cancelada = false;
    int tipo = 21;
    QString ordem = QStringLiteral("null"); // sequencial_ordem_servico
    int itens = 0;                          // items of material 5001 (and 5002 for the second)
};

inline void insere(const QList<Requisicao> &rs)
{
    QString sql;
    for (const Requisicao &r : rs) {
        sql += QStringLiteral("insert into vexor_mat.requisicao (ano_requisicao, numero_requisicao, data, solicitante,"
                              " codigo_empresa, codigo_tipo_movimentacao, sequencial_ordem_servico, atendida,"
                              " data_cancelamento, tipo_requisicao) values (2026, %1,"
                              " date_trunc('day', localtimestamp(0)) - interval '%2 days', '%3', 1, %4, %5, %6, %7, 'A');")
                   .arg(r.numero)
                   .arg(r.diasAtras)
                   .arg(r.solicitante)
                   .arg(r.tipo)
                   .arg(r.ordem, r.atendida, r.cancelada ? QStringLiteral("localtimestamp(0)") : QStringLiteral("null"));
        for (int i = 0; i < r.itens; ++i)
            sql += QStringLiteral("insert into vexor_mat.item_requisicao (ano_requisicao, numero_requisicao, codigo_material,"
                                  " codigo_almoxarifado, quantidade_digitada, codigo_unidade_digitada, quantidade_requisitada,"
                                  " codigo_objeto_custo) values (2026, %1, %2, 1, 4, 'UN', 4, 1);")
                       .arg(r.numero)
                       .arg(5001 + i);
    }
    TestDatabase::instance().exec(sql);
}

inline void configura(int utilizaRequisicao, int funcionarios = 0)
{
    TestDatabase::instance().exec(QStringLiteral("delete from vexor.config_vexor; insert into vexor.config_vexor"
                                                 " (id, utiliza_requisicao, utiliza_requisicao_funcionario) values (1, %1, %2)")
                                      .arg(utilizaRequisicao)
                                      .arg(funcionarios));
}

// The session of every requisition test: the connection as "Data_Base" with
// company 1, scripted dialogs, and errors that reach the application's handler
// collected in `erros`.
class Sessao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { carrega(); }

    void SetUp() override
    {
        TestDatabase::instance().exec(QStringLiteral(
            "delete from vexor_mat.item_requisicao; delete from vexor_mat.requisicao;"
            " update vexor_rh.funcionario set excluir_requisicao = 0, permite_alterar_requisicao = 0;"
            " delete from vexor.usuario_preferencias;"));
        configura(0);
        // The suite user works with the fixture's companies through the rights table.
        TestDatabase::instance().exec(QStringLiteral(
            "insert into vexor.usuario_empresa (usuario, codigo_empresa) select '%1', codigo_empresa"
            " from vexor_fis.empresa on conflict do nothing").arg(TestDatabase::suiteUser()));
        conn = TestDatabase::instance().connect(TestDatabase::suiteUser());
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        s = &ScriptedDialogs::install();
        Guard::setHandler([this](QObject *, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception &x) {
                erros << x.message();
            } catch (const std::exception &x) {
                erros << QString::fromUtf8(x.what());
            } catch (...) {
                erros << QStringLiteral("(outra)");
            }
        });
    }
    void TearDown() override
    {
        Guard::setHandler({});
        s->verifyAllConsumed();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
        db.reset();
        PQfinish(conn);
    }

    QString valor(const QString &sql) const { return TestDatabase::instance().valor(sql); }
    QString daRequisicao(int numero, const QString &coluna) const
    {
        return valor(QStringLiteral("select %1 from vexor_mat.requisicao where numero_requisicao = %2").arg(coluna).arg(numero));
    }
    int requisicoes() const { return valor(QStringLiteral("select count(*) from vexor_mat.requisicao")).toInt(); }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;
    QStringList erros;
};

} // namespace FixtureRequisicoes
