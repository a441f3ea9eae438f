#pragma once
#include "Database.h"
#include "Errors.h"
#include "Guard.h"
#include "Query.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A small purchasing world for the purchase request suites, loaded once per
// suite database. Keys are fixed so tests can name them. The tester's login is
// the employee 10 (cost object 1, also allowed cost object 2, may change the
// account).
//
// Companies      1 ALFA, 2 BETA
// Cost objects   1 MANUTENÇÃO, 2 ESTOQUE CENTRAL (warehouse 1's), 3 DIRETORIA (not the tester's), 4 DESATIVADO
// Warehouses     1 CENTRAL, 2 OFICINA (company 1), 3 DEPÓSITO BETA (company 2)
// Identifications 1 LIVRE (no confirmation), 2 COM CONFIRMAÇÃO, 3 NÃO COMPRA
// Groups         (1,1) ROLAMENTOS: stock account 900, consumption account 500, tester may request purchases
//                (2,2) DESATIVADO: inactive; (3,3) RESTRITO: tester may not request purchases
// Accounts       500 CONSUMO (accounting account charged to cost objects 1, 2, 4), 501 DESATIVADA
//                (inactive), 502 SEM CONTA (no accounting account), 503 SEM RATEIO (not charged to
//                cost objects), 900 ESTOQUE (group's stock account), 901 ESTOQUE ALFA (the
//                group's stock account of company 1 when group accounts are per company)
// Materials      6001 ROLAMENTO (identification 1, stock in 1 and 2)
//                6002 FILTRO (identification 2, stock in 1 only)
//                6003 NÃO LIBERADO (no release date)   6004 SEM COMPRA (identification 3)
//                6005 DIRETO (direct application)      6006 SEM UNIDADE (no default purchase unit)
//                6007 GRUPO INATIVO (group 2,2)        6008 RESTRITO (group 3,3)
//                6009 BLOQUEADO (blocked)              6010 LEAD (lead time 10 days)
//                6011 BOMBA (group (4,4) BOMBAS, whose only account 504 goes to cost object 2)
// Company rights  without superuser rights the tester may use company 1 only
// Stock          every material in warehouse 1; 6001 also in 2 and 3
// Orders         801 open, 802 closed
namespace FixtureSolicitacoes {

inline void carrega()
{
    TestDatabase::instance().exec(QStringLiteral(R"SQL(
insert into vexor_fis.empresa (codigo_empresa, razao_social) values (1, 'ALFA'), (2, 'BETA');
insert into vexor_ger.objeto_custo (codigo_objeto_custo, descricao, codigo_empresa, ativo) values
  (1, 'MANUTENÇÃO', 1, 1), (2, 'ESTOQUE CENTRAL', 1, 1), (3, 'DIRETORIA', 1, 1), (4, 'DESATIVADO', 1, 0);
insert into vexor_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, codigo_objeto_custo,
    alterar_empenho_solicit_compra) values
  (10, 'TESTADOR', (select vexor.usuario_atual()), 1, 1, 1),
  (12, 'OUTRO', 'OUTRO', 1, 3, 0);
insert into vexor_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) values (2, 10), (4, 10);
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, tipo_empenho_financeiro, ativo) values
  (500, 'CONSUMO', 1, 1, 1), (501, 'DESATIVADA', 1, 1, 0), (900, 'ESTOQUE', 1, 1, 1), (504, 'BOMBAS', 1, 1, 1);
insert into vexor_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa, codigo_objeto_custo) values
  (1, 'CENTRAL', 1, 2), (2, 'OFICINA', 1, null), (3, 'DEPÓSITO BETA', 2, null);
insert into vexor_mat.unidade_medida (codigo_unidade_medida, descricao) values ('UN', 'UNIDADE'), ('CX', 'CAIXA');
insert into vexor_mat.identificacao (codigo_identificacao, descricao, confirma, compra) values
  (1, 'LIVRE', 0, 1), (2, 'COM CONFIRMAÇÃO', 1, 1), (3, 'NÃO COMPRA', 0, 0);
insert into vexor_mat.familia (codigo_familia, nome) values (1, 'MECÂNICA'), (2, 'VELHOS'), (3, 'RESTRITOS'), (4, 'HIDRÁULICA');
insert into vexor_mat.grupo (codigo_familia, codigo_grupo, nome, ativo, codigo_empenho, conta_contabil) values
  (1, 1, 'ROLAMENTOS', 1, 500, 900), (2, 2, 'DESATIVADO', 0, null, null), (3, 3, 'RESTRITO', 1, null, null),
  (4, 4, 'BOMBAS', 1, 504, 900);
insert into vexor_mat.grupo_usuario (codigo_familia, codigo_grupo, usuario, solicita_compra) values
  (1, 1, (select vexor.usuario_atual()), 1), (2, 2, (select vexor.usuario_atual()), 1),
  (3, 3, (select vexor.usuario_atual()), 0), (4, 4, (select vexor.usuario_atual()), 1);
insert into vexor_mat.material (codigo_material, nome, codigo_unidade_medida, codigo_familia, codigo_grupo,
    codigo_identificacao, codigo_almoxarifado, aplicacao_direta, data_visto, lead_time) values
  (6001, 'ROLAMENTO 6205', 'UN', 1, 1, 1, 1, 0, '2026-01-02', null),
  (6002, 'FILTRO DE AR', 'UN', 1, 1, 2, 1, 0, '2026-01-02', null),
  (6003, 'NÃO LIBERADO', 'UN', 1, 1, 1, 1, 0, null, null),
  (6004, 'SEM COMPRA', 'UN', 1, 1, 3, 1, 0, '2026-01-02', null),
  (6005, 'DIRETO', 'UN', 1, 1, 1, 1, 1, '2026-01-02', null),
  (6006, 'SEM UNIDADE', 'UN', 1, 1, 1, 1, 0, '2026-01-02', null),
  (6007, 'GRUPO INATIVO', 'UN', 2, 2, 1, 1, 0, '2026-01-02', null),
  (6008, 'RESTRITO', 'UN', 3, 3, 1, 1, 0, '2026-01-02', null),
  (6009, 'BLOQUEADO', 'UN', 1, 1, 1, 1, 0, '2026-01-02', null),
  (6010, 'LEAD', 'UN', 1, 1, 1, 1, 0, '2026-01-02', 10),
  (6011, 'BOMBA', 'UN', 4, 4, 1, 1, 0, '2026-01-02', null);
insert into vexor_mat.historico_bloqueio_material (codigo_material, tipo) values (6009, 'B');
insert into vexor_mat.conversao_unidade (codigo_material, unidade_medida_conversao, unidade_default)
  select codigo_material, 'CX', 1 from vexor_mat.material where codigo_material <> 6006;
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado)
  select codigo_material, 1 from vexor_mat.material;
insert into vexor_mat.estoque (codigo_material, codigo_almoxarifado) values (6001, 2), (6001, 3);
-- Without superuser rights (set role vexor_user) the tester may use company 1 only.
insert into vexor.usuario_empresa (usuario, codigo_empresa) values ((select vexor.usuario_atual()), 1);
insert into vexor_man.ordem_servico (sequencial_ordem_servico, numero_ordem_servico, descricao_ordem_servico,
    codigo_empresa, data_encerramento) values
  (801, 801, 'TROCA DE ROLAMENTO', 1, null), (802, 802, 'ORDEM ENCERRADA', 1, localtimestamp(0));
-- Accounting accounts of company 1: 500 charged to cost objects 1, 2 and 4; 503
-- not charged to cost objects; 900 the stock account. 502 is a commitment
-- without an accounting account.
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, tipo_empenho_financeiro, ativo) values
  (502, 'SEM CONTA', 1, 1, 1), (503, 'SEM RATEIO', 1, 1, 1);
insert into vexor_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, possui_centro_custo) values
  (9500, 1, 500, 'CONSUMO', 1), (9503, 1, 503, 'SEM RATEIO', 0), (9504, 1, 504, 'BOMBAS', 1), (9900, 1, 900, 'ESTOQUE', 0), (9901, 1, 901, 'ESTOQUE ALFA', 0);
insert into vexor_ger.empenho (codigo_empenho, descricao, codigo_empresa, tipo_empenho_financeiro, ativo) values
  (901, 'ESTOQUE ALFA', 1, 1, 1);
insert into vexor_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values
  (9500, 1), (9500, 2), (9500, 4), (9504, 2);
insert into vexor_mat.grupo_conta_contabil (codigo_familia, codigo_grupo, codigo_empresa, conta_estoque) values (1, 1, 1, 9901);
select setval('vexor_mat.sq_solicitacao_compra', 7000);
)SQL"));
}

// The session of every purchase request test: the connection as "Data_Base"
// with company 1, scripted dialogs, and errors that reach the application's
// handler collected in `erros`.
class Sessao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { carrega(); }

    void SetUp() override
    {
        TestDatabase::instance().exec(QStringLiteral(
            "delete from vexor_mat.solicitacao_compra; delete from vexor_mat.ordem_compra;"
            " delete from vexor.config_vexor; insert into vexor.config_vexor (id) values (1);"));
        conn = TestDatabase::instance().connect();
        valorSql(conn, QStringLiteral("select vexor.set_nls_parameters()"));
        valorSql(conn, QStringLiteral("select vexor_pkg_vexor.set_empresa(1)"));
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        db->attach(conn);
        s = &ScriptedDialogs::install();
        // The library shows numbers and dates in the Brazilian way.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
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

    static void exec(const QString &sql) { TestDatabase::instance().exec(sql); }
    QString valor(const QString &sql) const { return TestDatabase::instance().valor(sql); }
    void configura(const QString &colunas) { exec(QStringLiteral("update vexor.config_vexor set ") + colunas); }

    // A stored request of company 1, warehouse 1, dated today.
    void solicitacao(int numero, int material, double quantidade, const QString &aprovado,
                     const QString &extra = {}) const
    {
        exec(QStringLiteral("insert into vexor_mat.solicitacao_compra (ano_solicitacao, numero_solicitacao, codigo_empresa,"
                            " codigo_material, codigo_almoxarifado, data, quantidade, aprovado, tipo, codigo_funcionario,"
                            " codigo_objeto_custo_orcamento, previsao_entrega) values (2026, %1, 1, %2, 1,"
                            " date_trunc('day', localtimestamp(0)), %3, %4, 1, 10, 1, localtimestamp(0) + interval '5 days')")
                 .arg(numero)
                 .arg(material)
                 .arg(quantidade)
                 .arg(aprovado.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + aprovado + QLatin1Char('\''))
             + extra);
    }

    PGconn *conn = nullptr;
    std::unique_ptr<Database> db;
    ScriptedDialogs *s = nullptr;
    QStringList erros;
};

} // namespace FixtureSolicitacoes
